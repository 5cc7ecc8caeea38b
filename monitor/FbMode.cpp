/*
 * Describes the data fields a fieldbus axis exchanges in each operating mode and formats and
 * checks their values. Static tables list the possible fields and, per descriptor kind and mode,
 * which of them appear in what order. BuildModeData copies the chosen entries; LoadModeData calls
 * it and then replaces the static limits and decimals with those of the axis, taken beforehand by
 * ReadFbAxisVals. FormatMemberValue, RangeText and FbValueOutOfRange then work on the resulting
 * items, whose limits are integers in the unit of the last decimal.
 */
#include "monitor/FbMode.h"

#include <algorithm>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "monitor/MonitTexts.h"

namespace tavi {

namespace {

// A static item: name message, words, kind, minimum, maximum, decimals,
// shown, range.
struct SItemSrc {
  int16_t Name;
  int8_t Words;
  // Picks the display in FormatMemberValue: 0 and 3 signed, 4 to 6 unsigned, 2 bits, otherwise
  // hexadecimal. Kinds 3, 4 and 6 also get their decimals from the axis in LoadModeData.
  int8_t Kind;
  // An integer without its decimal point: 999999 with two decimals means 9999.99. For many inputs
  // the limits are just a start value that LoadModeData overwrites.
  int32_t Min;
  int32_t Max;
  int8_t Dec;
  uint8_t Shown;
  uint8_t Range;
};

// clang-format off
constexpr SItemSrc kInItems[] = {
    {1571, 2, 3, -999999, 999999, 2, 1, 1},     // 0 target position
    {2418, 2, 6, 1, 99999, 2, 1, 1},            // 1 positioning band
    {2191, 2, 3, -9999999, 9999999, 3, 1, 1},   // 2 zone boundary +
    {2192, 2, 3, -9999999, 9999999, 3, 1, 1},   // 3 zone boundary -
    {1363, 2, 5, 1, 999999, 2, 1, 1},           // 4 speed
    {1363, 1, 4, 1, 999999, 2, 1, 1},           // 5 speed, one word
    {1413, 1, 5, 1, 999, 2, 1, 1},              // 6 acceleration and deceleration
    {1364, 1, 5, 1, 999, 2, 1, 1},              // 7 acceleration
    {1365, 1, 5, 1, 999, 2, 1, 1},              // 8 deceleration
    {1572, 1, 5, 0, 768, 0, 1, 1},              // 9 position number
    {1573, 1, 5, 0, 64, 0, 1, 1},               // 10 program number
    {1574, 1, 5, 0, 300, 0, 1, 1},              // 11 push current limit
    {1575, 1, 5, 0, 300, 0, 1, 1},              // 12 load current threshold
    {1576, 1, 2, 0, 0, 0, 1, 0},                // 13 control signals
    {1577, 1, 2, 0, 0, 0, 1, 0},                // 14 control signals 1
    {1578, 1, 2, 0, 0, 0, 1, 0},                // 15 control signals 2
    {1579, 1, 1, 0, 0, 0, 0, 0},                // 16 occupied word (place holder)
    {1613, 2, 3, -9999999, 9999999, 3, 1, 1},   // 17 position zone +
    {1614, 2, 3, -9999999, 9999999, 3, 1, 1},   // 18 position zone -
    {1615, 1, 5, 1, 1000, 2, 1, 1},             // 19 press load
    {1616, 1, 5, 1, 1000, 2, 1, 1},             // 20 load zone +
    {1617, 1, 5, 1, 1000, 2, 1, 1},             // 21 load zone -
};
// Outputs are displayed but not range-checked: Range is 0, so the 0 and -1 given as limits are not
// used for a check.
constexpr SItemSrc kOutItems[] = {
    {1432, 2, 3, 0, -1, 0, 1, 0},  // 0 current position
    {1580, 2, 5, 0, -1, 0, 1, 0},  // 1 commanded current
    {1434, 2, 0, 0, -1, 2, 1, 0},  // 2 current speed
    {1433, 2, 0, 0, -1, 2, 1, 0},  // 3 current load
    {268, 1, 1, 0, -1, 0, 1, 0},   // 4 alarm code
    {1581, 1, 1, 0, -1, 0, 1, 0},  // 5 program alarm code
    {1582, 1, 0, 0, -1, 0, 1, 0},  // 6 completed position (simple alarm code)
    {951, 2, 5, 0, -1, 0, 1, 0},   // 7 total moves
    {952, 2, 5, 0, -1, 0, 1, 0},   // 8 total distance
    {548, 1, 5, 0, -1, 0, 1, 0},   // 9 overload level
    {1583, 1, 0, 0, -1, 0, 1, 0},  // 10 running program
    {1584, 1, 2, 0, -1, 0, 1, 0},  // 11 status signals
    {1585, 1, 2, 0, -1, 0, 1, 0},  // 12 status signals 1
    {1586, 1, 2, 0, -1, 0, 1, 0},  // 13 status signals 2
    {1579, 1, 1, 0, -1, 0, 0, 0},  // 14 occupied word (place holder)
    {1603, 2, 5, 0, -1, 1, 1, 0},  // 15 feedback current
};
// clang-format on

using Ids = std::vector<int>;
// The ids are indexes into kInItems and kOutItems, and their order is the order of the fields in
// the exchanged data. Renumbering an item table therefore means changing these lists and the
// switch in LoadModeData too.
struct SModeSrc {
  Ids In, Out;
};

// Place holders keep unused words in the layout, so the fields behind them hold their position.
const Ids kHold4In{16, 16, 16, 16};
const Ids kDirect1In{0, 9, 13};
const Ids kDirect2In{0, 1, 5, 6, 11, 13};
const Ids kFullIn{0, 1, 4, 2, 3, 7, 8, 11, 12, 14, 15};

// Modes by descriptor kind.
const std::vector<SModeSrc>& ModesOf(int kind) {
  // The position in the list is the mode number. Mode 3 comes to sixteen words in each direction:
  // here eight place holders fill the output, where the next two kinds carry more values.
  static const std::vector<SModeSrc> k0{
      {kHold4In, {14, 14, 14, 14}},
      {kDirect1In, {0, 6, 11}},
      {kDirect2In, {0, 1, 2, 4, 11}},
      {kFullIn, {0, 1, 2, 4, 14, 14, 14, 14, 14, 14, 14, 14, 11}},
      {kHold4In, {14, 14, 0, 1}},
  };
  static const std::vector<SModeSrc> k1{
      {kHold4In, {14, 14, 14, 14}},
      {kDirect1In, {0, 6, 11}},
      {kDirect2In, {0, 1, 2, 4, 11}},
      {kFullIn, {0, 1, 2, 4, 14, 14, 14, 7, 8, 12, 13}},
      {kHold4In, {14, 14, 0, 1}},
  };
  // Modes 6 and 7 repeat modes 2 and 4 with the current load (3) in place of the commanded current
  // (1).
  static const std::vector<SModeSrc> k2{
      {kHold4In, {14, 14, 14, 14}},
      {kDirect1In, {0, 6, 11}},
      {kDirect2In, {0, 1, 2, 4, 11}},
      {kFullIn, {0, 1, 2, 4, 14, 3, 7, 8, 12, 13}},
      {kHold4In, {14, 14, 0, 1}},
      {kDirect1In, {0, 6, 11}},
      {kDirect2In, {0, 3, 2, 4, 11}},
      {kHold4In, {14, 14, 0, 3}},
      {kDirect2In, {0, 1, 2, 4, 11}},
  };
  static const std::vector<SModeSrc> k3{
      {kHold4In, {14, 14, 14, 14}},
      {{0, 1, 4, 16, 16, 16, 16, 7, 8, 16, 10, 14, 15}, {0, 15, 2, 3, 14, 14, 5, 4, 9, 10, 12, 13}},
      {{0, 4, 7, 8, 19, 16, 17, 18, 20, 21, 14, 15}, {0, 15, 2, 3, 14, 14, 14, 14, 9, 4, 12, 13}},
  };
  static const std::vector<SModeSrc> none;
  switch (kind) {
    case 0: return k0;
    case 1: return k1;
    case 2: return k2;
    case 3: return k3;
    default: return none;
  }
}

constexpr int kDescPress = 3;  // the press controllers' description
constexpr int32_t kNetCcLink = 1;

QString ModeName(int kind, int mode) {
  // The press kind shares just the name of mode 0 with the status table; its other modes have
  // messages of their own.
  if (kind == kDescPress) {
    if (mode == 0) return QString::fromUtf16(StatusNetTable().modes[0]);
    return MsgText(mode == 1 ? 1587 : 1618);
  }
  const SNetTextTable& t = StatusNetTable();
  return mode >= 0 && mode < t.modeCnt ? QString::fromUtf16(t.modes[mode]) : QString();
}

SFbOperateModeMemberData Item(const SItemSrc& s) {
  SFbOperateModeMemberData m;
  m.Name = MsgTextAbs(s.Name);
  m.Words = s.Words;
  m.Kind = s.Kind;
  m.Min = s.Min;
  m.Max = s.Max;
  m.Decimals = s.Dec;
  // Word order can matter only for a field of two words.
  m.WordSwap = s.Words == 2 ? 1 : 0;
  m.Shown = s.Shown;
  m.Range = s.Range;
  return m;
}

// A divisor of 1 or less returns the value as it is and so skips the conversion to double.
int32_t DivRound(int64_t v, int64_t d) { return d <= 1 ? static_cast<int32_t>(v) : RoundToInt(double(v) / double(d)); }

inline int BitVal(uint32_t v, int n) { return static_cast<int>((v >> n) & 1u); }

}  // namespace

// Fills the fields of one mode with their static limits. The result is reset first, so on an error
// the caller holds an empty description, not that of an earlier mode.
int BuildModeData(const SFbMonitDesc* desc, int32_t mode, int32_t ntyp, SFbOperateModeData* out) {
  *out = SFbOperateModeData{};
  if (!desc) return kFbErrNoDesc;
  const std::vector<SModeSrc>& modes = ModesOf(desc->Kind);
  // The smaller count bounds the mode, so it is valid for both the descriptor and the table. An
  // unknown kind has an empty table, and each mode then gives kFbErrMode.
  const int count = std::min<int>(desc->ModeCnt, static_cast<int>(modes.size()));
  if (mode < 0 || mode >= count) return kFbErrMode;
  const SModeSrc& m = modes[size_t(mode)];
  out->InIds = m.In;
  out->OutIds = m.Out;
  // On this network modes 4 and 7 go without the two leading place holders: {14, 14, 0, 1} becomes
  // {0, 1}.
  if (ntyp == kNetCcLink && desc->Kind != kDescPress) {
    if (mode == 4) out->OutIds = {0, 1};
    if (mode == 7) out->OutIds = {0, 3};
  }
  // Filled in id order, so In[k] belongs to InIds[k]; LoadModeData relies on this pairing.
  for (int id : out->InIds) out->In.push_back(Item(kInItems[id]));
  for (int id : out->OutIds) out->Out.push_back(Item(kOutItems[id]));
  out->Name = ModeName(desc->Kind, mode);
  return 0;
}

SFbAxisVals ReadFbAxisVals(int axis) {
  SFbAxisVals v;
  auto lng = [axis](MapItemRef it) { return MapItemLong(axis, it); };
  // Held until the return, so the values are read as one set under the axis lock and later work
  // needs no lock.
  LockGuard g(CsDat(axis));
  v.spio = static_cast<uint32_t>(lng(mi::SPIO));
  v.atyp = static_cast<uint32_t>(lng(mi::ATYP));
  v.sup2 = static_cast<uint32_t>(lng(mi::SUP2));
  v.limm = lng(mi::LIMM);
  v.liml = lng(mi::LIML);
  v.maxv = static_cast<uint32_t>(lng(mi::MAXV));
  v.maxa = static_cast<uint32_t>(lng(mi::MAXA));
  v.maxd = static_cast<uint32_t>(lng(mi::MAXD));
  v.maxp = lng(mi::MAXP);
  v.mxpg = lng(mi::MXPG);
  v.mxpp = static_cast<uint32_t>(lng(mi::MXPP));
  v.hasMxpp = HasMapItem(axis, mi::MXPP);
  v.dpow = lng(mi::DPOW);
  v.mini = lng(mi::MINI);
  v.ntyp = lng(mi::NTYP);
  v.fmod = lng(mi::FMOD);
  v.fpio = static_cast<uint32_t>(lng(mi::FPIO));
  v.rotIndex = IsRotIndexMode(axis) != 0;
  return v;
}

// Builds the mode's fields and fits them to the axis. Limits are first brought to the axis's
// position decimals, then assigned by item id, and the decimals are set last by kind. An error
// code of BuildModeData is passed on before the axis values are applied.
int LoadModeData(const SFbMonitDesc* desc, const SFbAxisVals& v, SFbView* out) {
  *out = SFbView{};
  int32_t limm = v.limm, liml = v.liml;
  if (!v.rotIndex) {
    limm -= 15;  // keep 0.15 mm from each soft limit
    liml += 15;
  }
  if (const int rc = BuildModeData(desc, v.fmod, v.ntyp, &out->data)) return rc;
  out->mode = v.fmod;
  // Two bits, so the format is 0 to 3, the cases FormatMemberValue tells apart.
  out->dataFormat = static_cast<int>((v.fpio >> 26) & 3u);
  // Doubles as the number of decimals of the one-word speed: 0 or 1.
  out->velUnit = BitVal(v.spio, 25);
  const int dec = ((BitVal(v.atyp, 12) && BitVal(v.sup2, 6)) || BitVal(v.sup2, 20)) ? 3 : 2;
  out->posDecimals = dec;
  // 1 or 10. A soft limit of 30000 (300.00) less 15 is 29985, and with three decimals becomes
  // 299850.
  const int32_t scale = Pow10Int(dec - 2);
  // Multiplied in 64 bits, so the product itself can't overflow before it is narrowed.
  limm = static_cast<int32_t>(int64_t(limm) * scale);
  liml = static_cast<int32_t>(int64_t(liml) * scale);
  // An unset minimum becomes 1, so a positioning band of 0 stays out of range.
  const int32_t mini = v.mini == 0 ? 1 : v.mini;
  // Fills the added third decimal: a limit of 35999 scales to 359990 and becomes 359999, so
  // 359.991 to 359.999 remain allowed.
  if (v.rotIndex && dec == 3) limm += 9;

  auto& in = out->data.In;
  for (size_t k = 0; k < in.size(); ++k) {
    SFbOperateModeMemberData& it = in[k];
    switch (out->data.InIds[k]) {
      case 0: it.Min = liml; it.Max = limm; break;
      // The band may be as wide as the travel between the two limits just computed.
      case 1: it.Min = mini; it.Max = limm - liml; break;
      case 2: case 3: case 17: case 18:
        // The table holds these zones with three decimals; an axis with two divides them by 10, so
        // 9999999 becomes 999999.9 before rounding.
        it.Min = DivRound(it.Min, Pow10Int(3 - dec));
        it.Max = DivRound(it.Max, Pow10Int(3 - dec));
        break;
      case 4: it.Max = static_cast<int32_t>(v.maxv); break;
      // The maximum has two decimals, this word none or one: 80000 (800.00) becomes 800 with unit
      // 0 and 8000 with unit 1.
      case 5: it.Max = DivRound(v.maxv, Pow10Int(2 - out->velUnit)); break;
      // One field sets both acceleration and deceleration, so the lower maximum holds.
      case 6: it.Max = static_cast<int32_t>(std::min(v.maxa, v.maxd)); break;
      case 7: it.Max = static_cast<int32_t>(v.maxa); break;
      case 8: it.Max = static_cast<int32_t>(v.maxd); break;
      // A count becomes the highest number, counted from 0: 768 positions allow up to 767. A count
      // of 0 stays 0 and does not turn into -1.
      case 9: it.Max = v.maxp == 0 ? 0 : v.maxp - 1; break;
      case 10: it.Max = v.mxpg == 0 ? 0 : v.mxpg - 1; break;
      case 11:
        // Rescales from parts of 100 to parts of 255, rounding down: 70 gives 17850 / 100 = 178.
        // The 64-bit product keeps a large value from wrapping; without the item the limit is
        // dpow, held to 178.
        it.Max = v.hasMxpp ? static_cast<int32_t>(uint64_t(v.mxpp) * 255u / 100u) : std::min<int32_t>(v.dpow, 178);
        break;
      case 12: it.Max = v.dpow; break;
      default: break;
    }
  }
  // Outputs are included: the current position is of kind 3 and has 0 decimals in the table until
  // this step.
  for (auto* items : {&out->data.In, &out->data.Out})
    for (SFbOperateModeMemberData& it : *items) {
      if (it.Kind == 3 || it.Kind == 6) it.Decimals = dec;
      if (it.Kind == 4) it.Decimals = out->velUnit;
    }
  return 0;
}

// Undoes the byte and word order of the data format, then shows the value by its kind. With raw
// 0x12345678 and word swap set, format 1 gives 0x34127856, format 2 gives 0x56781234 and format 3
// gives 0x78563412.
QString FormatMemberValue(const SFbOperateModeMemberData& item, int dataFormat, uint32_t raw, int dspBits) {
  const bool two = item.Words == 2;
  // Drops the upper half of a one-word field, which might hold bits of a neighbouring value.
  uint32_t v = two ? raw : (raw & 0xFFFFu);
  auto swapBytes = [&] {
    if (two)
      v = ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
    else
      v = ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu);
  };
  auto swapWords = [&] {
    if (two && item.WordSwap) v = (v << 16) | (v >> 16);
  };
  switch (dataFormat) {
    case 1: swapBytes(); break;
    case 2: swapWords(); break;
    case 3: swapWords(); swapBytes(); break;
    default: break;
  }
  const int d = std::max(0, item.Decimals);
  auto hex = [&] { return QString::asprintf(two ? "%08X" : "%04X", v); };
  // The inner call writes the precision into the format: with d = 2 it yields %.02lf.
  auto fixed = [&](double x) { return QString::asprintf(QString::asprintf("%%.0%dlf", d).toLatin1().constData(), x); };
  switch (item.Kind) {
    case 0:
    case 3: {
      // A single word is sign-extended from 16 bits: 0xFFFF is -1 and shows as -0.01 with two
      // decimals.
      const int32_t s = two ? static_cast<int32_t>(v) : static_cast<int16_t>(v);
      if (d > 0) return fixed(double(s) / double(Pow10Int(d)));
      return QString::number(s);
    }
    case 4:
    case 5:
    case 6:
      if (d > 0) return fixed(double(v) / double(Pow10Int(d)));
      return QString::number(v);
    case 2: {
      // A nonzero dspBits shows a bit field in hexadecimal; 0 spells out the bits, highest first,
      // in groups of four.
      if (dspBits != 0) return hex();
      QString s;
      const int bits = two ? 32 : 16;
      for (int b = bits - 1; b >= 0; --b) {
        s += (v >> b) & 1u ? u'1' : u'0';
        if (b % 4 == 0 && b > 0) s += u' ';
      }
      return s;
    }
    default: return hex();
  }
}

QString RangeText(const SFbOperateModeMemberData& item) {
  // Format 0, because the limits are ordinary integers and not in the order of the network data.
  return FormatMsg(MsgText(1600), {FormatMemberValue(item, 0, static_cast<uint32_t>(item.Min)),
                                  FormatMemberValue(item, 0, static_cast<uint32_t>(item.Max))});
}

// Compares without floating point by dropping the decimal point: 12.34 becomes 1234, the unit of
// Min and Max. The text must therefore carry the item's full number of decimals, as
// FormatMemberValue writes it. Text that is no number counts as out of range.
bool FbValueOutOfRange(const SFbOperateModeMemberData& item, const QString& text) {
  if (!item.Range) return false;
  QString t = text;
  const int dot = t.indexOf(u'.');
  if (dot >= 0) t.remove(dot, 1);
  bool ok = false;
  int64_t n = 0;
  if (item.Kind == 0 || item.Kind == 3) {
    n = t.toLongLong(&ok);
    if (!ok) return true;
  } else {
    // Unsigned kinds take digits alone, so a sign is refused; ten digits cover 32 bits and fit the
    // 64-bit conversion.
    if (t.isEmpty() || t.size() > 10) return true;
    for (QChar c : t)
      if (c < u'0' || c > u'9') return true;
    n = t.toLongLong(&ok);
  }
  return n < item.Min || n > item.Max;
}

QString FbModeLine(const SFbView& v) { return MsgTextAbs(2368) + QStringLiteral(" : ") + v.data.Name; }

QString FbDataFormatLine(int dataFormat) {
  QString name;
  switch (dataFormat) {
    case 0: name = MsgText(1590); break;
    case 1: name = MsgText(1591); break;
    case 2: name = MsgText(1592); break;
    default: name = MsgText(1591) + QStringLiteral(" + ") + MsgText(1592); break;
  }
  return MsgTextAbs(2404) + QStringLiteral(" : ") + QString::number(dataFormat) + u':' + name;
}

QString FbVelUnitLine(int velUnit) {
  return MsgText(1593) + QStringLiteral(" : ") + QString::number(velUnit) + u':' + MsgText(velUnit ? 1595 : 1594);
}

// These are the modes whose input list holds the one-word speed (item 5), the field whose decimals
// the unit sets.
bool FbVelUnitShown(int descKind, int32_t mode) { return descKind != kDescPress && (mode == 2 || mode == 6 || mode == 8); }

int FbModeErrorMsg(int code) {
  if (code == kFbErrNoDesc) return 2121;
  if (code == kFbErrMode) return 2122;
  return 2123;
}

}  // namespace tavi
