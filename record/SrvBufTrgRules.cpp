/*
 * Decides what the trigger settings offer and which texts their edits may hold, using constant
 * tables and functions that keep no state. For registers, a catalog row selects a word set and a
 * double-word set, and TrgRegAvail and TrgRegList answer from those. For typed values,
 * TrgValueKeyOk builds the text an edit would leave through EditCandidate and passes it to
 * ChkTrgrValue, which relies on ParseTrgrValue. The remaining functions convert between cycle,
 * seconds and records and format the displayed times and peaks.
 */
#include "record/SrvBufTrgRules.h"

#include <cmath>
#include <initializer_list>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/CntlrModel.h"
#include "data/PioSig.h"
#include "data/RtcCalendar.h"
#include "data/files/ParaSet.h"

namespace tavi {

// TrgRegMnem uses the id as the index, so entries must stay in id order without gaps. The word
// enum below repeats the same order and has to change together with this table.
const STrgReg MonitTrgrRegWordTbl[kQntTrgRegWord] = {
    {0, u"DSS1"},  {1, u"DSS2"},  {2, u"DSSE"},  {3, u"POSS"},  {4, u"ZONS"},  {5, u"DIPM"},  {6, u"DOPM"},
    {7, u"SIPM"},  {8, u"SSSE"},  {9, u"DRG1"},  {10, u"DRG2"}, {11, u"DRGE"}, {12, u"POSR"}, {13, u"SRGE"},
    {14, u"SPOW"}, {15, u"DPOW"}, {16, u"PPOW"}, {17, u"CTLF"}, {18, u"PPST"}, {19, u"PPJD"}, {20, u"PPCT"},
};

// The same rule holds here: position, id and the double-word enum must agree, or a set would offer
// one register under the mnemonic of another.
const STrgReg MonitTrgrRegDwordTbl[kQntTrgRegDword] = {
    {0, u"PNOW"},  {1, u"DEVI"},  {2, u"VNOW"},  {3, u"CNOW"},  {4, u"CNWF"},  {5, u"CPCN"},  {6, u"PDNW"},
    {7, u"PCNW"},  {8, u"OLLV"},  {9, u"RADC"},  {10, u"STIM"}, {11, u"STAT"}, {12, u"ALMC"}, {13, u"TDRD"},
    {14, u"TMOT"}, {15, u"FBST"}, {16, u"VSNS"}, {17, u"VMSN"}, {18, u"TEMP"}, {19, u"VFSN"}, {20, u"TAKT"},
    {21, u"VLSN"}, {22, u"CPOW"}, {23, u"PCTE"}, {24, u"PCMD"}, {25, u"VCMD"}, {26, u"ACMD"}, {27, u"DCMD"},
    {28, u"INP"},  {29, u"FBFC"}, {30, u"VMOT"}, {31, u"MLTP"}, {32, u"ALMP"},
};

namespace {

// A register set: the ids offered, and those offered in maker mode or
// offline only.
struct SRegSet {
  std::initializer_list<uint16_t> On;
  std::initializer_list<uint16_t> Maker;
};

// Word registers by mnemonic index.
enum : uint16_t { DSS1, DSS2, DSSE, POSS, ZONS, DIPM, DOPM, SIPM, SSSE, DRG1, DRG2, DRGE, POSR, SRGE, SPOW, DPOW,
                  PPOW, CTLF, PPST, PPJD, PPCT };
// Double-word registers.
enum : uint16_t { PNOW, DEVI, VNOW, CNOW, CNWF, CPCN, PDNW, PCNW, OLLV, RADC, STIM, STAT, ALMC, TDRD, TMOT, FBST,
                  VSNS, VMSN, TEMP, VFSN, TAKT, VLSN, CPOW, PCTE, PCMD, VCMD, ACMD, DCMD, INP, FBFC, VMOT, MLTP,
                  ALMP };

// Indexed by the first number of a kRowSets pair, so a new set goes at the end. The empty W0 makes
// a row offer no word register.
const SRegSet kWordSets[] = {
    {{}, {}},  // W0
    {{DSS1, DSS2, DSSE, POSS, ZONS, DIPM, DOPM, SIPM, SSSE, DRG1, DRG2, DRGE, POSR, SRGE, SPOW, DPOW, PPOW, CTLF},
     {}},  // W1
    {{DSS1, DSS2, DSSE, POSS, ZONS, DIPM, DOPM, SIPM, SSSE, DRG1, DRG2, DRGE, POSR, DPOW, PPOW, CTLF},
     {PPST, PPJD, PPCT}},  // W2
};

// The base lists shared by D1, D2 and D4; an id added here reaches all three sets. D3, D5 and D6
// are written out in full and need their own change.
#define TAVI_D1_ON PNOW, DEVI, VNOW, CNOW, CPCN, OLLV, STIM, STAT, ALMC, VSNS, VMSN, TEMP, VFSN, TAKT, PCMD, VCMD, ACMD, DCMD, INP
#define TAVI_D1_MAKER PDNW, PCNW, RADC, FBST, VLSN, CPOW
const SRegSet kDwordSets[] = {
    {{}, {}},                                              // D0
    {{TAVI_D1_ON}, {TAVI_D1_MAKER}},                       // D1
    {{TAVI_D1_ON, CNWF}, {TAVI_D1_MAKER, TDRD, TMOT}},     // D2
    {{PNOW, DEVI, VNOW, CNOW, CNWF, CPCN, OLLV, STIM, STAT, ALMC, TEMP, PCMD, VCMD, ACMD, DCMD, INP, FBFC, MLTP},
     {PDNW, PCNW, RADC, TDRD, TMOT, FBST, VMOT, ALMP}},    // D3
    {{TAVI_D1_ON, MLTP}, {TAVI_D1_MAKER}},                 // D4
    {{PNOW, DEVI, VNOW, CNOW, CNWF, CPCN, PDNW, PCNW, OLLV, RADC, STIM, STAT, ALMC, TDRD, TMOT, VSNS, VMSN, TEMP,
      VFSN, TAKT, CPOW, PCMD, VCMD, ACMD, DCMD, INP},
     {}},                                                  // D5
    {{PNOW, DEVI, VNOW, CNOW, CPCN, PDNW, PCNW, OLLV, RADC, STIM, STAT, ALMC, VSNS, VMSN, TEMP, VFSN, TAKT, VLSN,
      CPOW, PCMD, VCMD, ACMD, DCMD, INP},
     {}},                                                  // D6
};
#undef TAVI_D1_ON
#undef TAVI_D1_MAKER

// Word and double-word set of each channel catalog row.
constexpr uint8_t kRowSets[34][2] = {
    {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 2}, {1, 2}, {0, 0}, {0, 0}, {0, 0},  // 0-9
    {1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {2, 3},  // 10-19
    {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 2}, {1, 2}, {1, 1}, {1, 1}, {1, 2}, {1, 2},  // 20-29
    {1, 5}, {1, 5}, {1, 6}, {1, 1},                                                  // 30-33
};

bool Contains(std::initializer_list<uint16_t> l, uint16_t id) {
  for (uint16_t v : l) {
    if (v == id) return true;
  }
  return false;
}

bool IsDword(uint16_t kind) { return kind == kTrgDword; }

}  // namespace

std::vector<STrgChoice> TrgKindList(bool makerMode, bool offline, bool timeSup) {
  std::vector<STrgChoice> out{{1294, kTrgPioIn}, {1295, kTrgPioOut}};
  if (makerMode || offline) {
    out.push_back({1296, kTrgWord});
    out.push_back({1297, kTrgDword});
  }
  if (timeSup || offline) out.push_back({1298, kTrgTime});
  return out;
}

std::vector<STrgChoice> TrgCondList(uint16_t kind, bool maskSup) {
  switch (kind) {
    case kTrgPioIn:
    case kTrgPioOut:
      return {{1299, 1}, {1300, 2}};
    case kTrgWord:
    case kTrgDword:
      if (maskSup) {
        return {{1301, 3}, {1302, 4}, {1303, 5}, {1306, 8}, {1307, 9}, {1308, 10}, {1309, 11}, {1310, 12},
                {1311, 13}};
      }
      return {{1301, 3}, {1302, 4}, {1303, 5}, {1304, 6}, {1305, 7}};
    default:
      return {};
  }
}

// The position depends on maskSup: condition 8 is at position 3 with mask conditions and gives -1
// without them, while 6 and 7 are found only without them.
int TrgCondPos(uint16_t kind, bool maskSup, uint16_t cond) {
  const auto l = TrgCondList(kind, maskSup);
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].Value == cond) return static_cast<int>(i);
  }
  return -1;
}

QString TrgRegMnem(uint16_t kind, uint16_t id) {
  if (kind == kTrgWord && id < kQntTrgRegWord) return QString::fromUtf16(MonitTrgrRegWordTbl[id].Mnem);
  if (kind == kTrgDword && id < kQntTrgRegDword) return QString::fromUtf16(MonitTrgrRegDwordTbl[id].Mnem);
  return {};
}

// Picks the set through kRowSets, then looks in On before Maker, so an id listed in both would
// count as offered. For example, row 19 maps to W2 and D3, so word id 18 (PPST) gives 2, while in
// row 1, which maps to W1, it gives 0.
int TrgRegAvail(int catalogRow, uint16_t kind, uint16_t id) {
  if (catalogRow < 0 || catalogRow >= 34) return 0;
  if (kind != kTrgWord && kind != kTrgDword) return 0;
  // The row and the kind must be checked before this, since the row indexes the table directly and
  // any kind but the double word would be taken as a word.
  const SRegSet& set = IsDword(kind) ? kDwordSets[kRowSets[catalogRow][1]] : kWordSets[kRowSets[catalogRow][0]];
  if (Contains(set.On, id)) return 1;
  if (Contains(set.Maker, id)) return 2;
  return 0;
}

std::vector<uint16_t> TrgRegList(int catalogRow, uint16_t kind, bool makerOrOffline) {
  std::vector<uint16_t> out;
  const int n = IsDword(kind) ? kQntTrgRegDword : kind == kTrgWord ? kQntTrgRegWord : 0;
  for (int id = 0; id < n; ++id) {
    const int a = TrgRegAvail(catalogRow, kind, static_cast<uint16_t>(id));
    if (a == 1 || (a == 2 && makerOrOffline)) out.push_back(static_cast<uint16_t>(id));
  }
  return out;
}

// The 11 leaves room for the sign of -2147483648; a word has no sign and needs 5 for 65535.
int TrgValueMaxLen(uint16_t kind, bool hex) {
  if (IsDword(kind)) return hex ? 8 : 11;
  return hex ? 4 : 5;
}

// Writes the result only on success, so a caller's variable keeps its old content when the text is
// refused.
bool ParseTrgrValue(const QString& text, bool hex, uint16_t kind, int32_t* value) {
  if (text.isEmpty()) return false;
  int32_t v = 0;
  if (hex) {
    if (text.size() > (IsDword(kind) ? 8 : 4) || HexToInt(text, &v) != 0) return false;
  } else {
    // The sign does not count as a digit, so a negative double word may have 10 digits after it.
    const int digits = int(text.size()) - (text.startsWith(u'-') ? 1 : 0);
    if (digits > (IsDword(kind) ? 10 : 5) || DecToInt(text, &v) != 0) return false;
    // Writing the number back and comparing enforces the one accepted spelling: "007" comes back
    // as "7" and "-0" as "0", so both fail.
    if (QString::number(v) != text) return false;
  }
  if (!IsDword(kind) && (v < 0 || v >= 0x10000)) return false;
  *value = v;
  return true;
}

bool ChkTrgrValue(const QString& text, bool hex, uint16_t kind) {
  int32_t v = 0;
  return ParseTrgrValue(text, hex, kind, &v);
}

QString TrgValueText(int32_t value, bool hex, uint16_t kind) {
  // The unsigned cast makes a negative value show its 32-bit pattern: -1 becomes FFFFFFFF instead
  // of -1.
  if (hex) return QString::number(static_cast<uint32_t>(value), 16).toUpper();
  if (IsDword(kind)) return QString::number(value);
  return QString::number(static_cast<uint32_t>(value));
}

QString TrgSwitchRadix(const QString& text, bool toHex, uint16_t kind) {
  int32_t v = 0;
  if (text.isEmpty()) return text;
  if (toHex) {
    if (DecToInt(text, &v) != 0) return text;
  } else if (HexToInt(text, &v) != 0) {
    return text;
  }
  return TrgValueText(v, toHex, kind);
}

QString EditCandidate(const QString& text, int selStart, int selLen, QChar key, const QString& ins) {
  QString c = text;
  // Clamping first keeps the remove and insert positions inside the text, even if the selection
  // belongs to a longer, older text.
  selStart = std::clamp(selStart, 0, int(text.size()));
  selLen = std::clamp(selLen, 0, int(text.size()) - selStart);
  if (selLen > 0) {
    c.remove(selStart, selLen);
  } else if (key == u'\b') {
    // The decrement also moves the insert position. Backspace on "1234" with the caret at 2 gives
    // "134"; at 0 nothing is removed.
    if (selStart > 0) c.remove(--selStart, 1);
  } else if (key == QChar(0x7F)) {
    c.remove(selStart, 1);
  }
  c.insert(selStart, ins);
  return c;
}

// Judges the text as it would be after the edit, not the key alone, so a digit that takes a word
// past 65535 is refused. An empty result is accepted, otherwise the edit could not be cleared.
bool TrgValueKeyOk(const QString& text, int selStart, int selLen, QChar key, const QString& paste, bool hex,
                   uint16_t kind) {
  const bool minusOk = !hex && IsDword(kind);
  QString ins;
  if (key == QChar(0)) {  // Ctrl+V
    // The selected characters are about to go, so their room counts as free: 4 characters in an
    // 8-digit hex edit with 2 selected leave 8 - 4 + 2 = 6. A longer paste is cut, not refused.
    const int room = TrgValueMaxLen(kind, hex) - int(text.size()) + selLen;
    ins = paste.left(std::max(room, 0)).toLower();
    for (int i = 0; i < ins.size(); ++i) {
      const QChar ch = ins[i];
      const bool ok = hex ? (ch.isDigit() || (ch >= u'a' && ch <= u'f')) : (ch.isDigit() || (minusOk && i == 0 && ch == u'-'));
      if (!ok) return false;
    }
    ins = ins.toUpper();
  } else if (key == u'.') {
    return false;
  } else if (key == u'-' && !minusOk) {
    return false;
  } else if (key != u'\b' && key != QChar(0x7F)) {
    ins = QString(key).toUpper();
  }
  const QString cand = EditCandidate(text, selStart, selLen, key, ins);
  if (key == QChar(0x7F)) return cand.isEmpty() || ChkTrgrValue(cand, hex, kind);
  // A lone minus passes as the start of a negative number, though it is no value yet. After
  // Delete, handled just above, it does not pass.
  return cand.isEmpty() || cand == u"-" || ChkTrgrValue(cand, hex, kind);
}

uint16_t SrvBufCycleMax(int paraSet) {
  if (paraSet == 40 || paraSet == 49) return 1000;
  if (paraSet == 68) return 60000;
  // Sets without registered definitions, or with a maximum of 0, fall through to 60000.
  if (const SParaDef* defs = ParaDefOfSet(paraSet)) {
    const uint16_t m = static_cast<uint16_t>(defs[111].Max);
    if (m != 0) return m;
  }
  return 60000;
}

bool CycleTextOk(const QString& text, uint16_t cycleMax) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  // Checking for digits first shuts out signs, which toInt would take; toInt then reports overflow
  // through ok.
  for (QChar ch : t) {
    if (!ch.isDigit()) return false;
  }
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok && v >= 1 && v <= cycleMax;
}

uint16_t PreTrgRecords(double seconds, int cycle, int maxRecords) {
  if (cycle <= 0 || seconds <= 0) return 0;
  const double x = seconds * 1000.0 / cycle;
  // The cap comes before the conversion, because a double too large for 16 bits must not be cast.
  // maxRecords itself has to fit 16 bits.
  if (x > maxRecords) return static_cast<uint16_t>(maxRecords);
  // Rounds up so the records cover at least the asked time: 0.01 s at 4 ms is 2.5, hence 3. The
  // small subtraction stops a floating-point excess over a whole number from adding a record.
  return static_cast<uint16_t>(std::ceil(x - 1e-8));
}

QString PreTrgText(int cycle, int records) {
  QString t;
  IntDecToText(static_cast<int32_t>(cycle) * records, 3, u'.', &t);
  return t;
}

bool PreTrgTextOk(const QString& text, const QString& cycleText, int maxRecords) {
  const QString t = text.trimmed();
  double v = 0;
  if (t.isEmpty() || DecToDbl(t, &v) != 0 || v < 0) return false;
  bool ok = false;
  const int c = cycleText.trimmed().toInt(&ok);
  if (!ok || c <= 0) return false;
  // Uses the rounding of PreTrgRecords, so a time accepted here is not shortened by the cap there
  // when cycle and maxRecords are the same.
  return std::ceil(v * 1000.0 / c - 1e-8) <= maxRecords;
}

QString FormatMntrTime(uint32_t ms) {
  // Hours are not wrapped, the smaller units are: 3661005 ms gives 1, 1, 1 and 5.
  return FormatMsg(MsgText(1339), {ms / 3600000u, (ms / 60000u) % 60u, (ms / 1000u) % 60u, ms % 1000u});
}

QString TrgTimeEmptyText() { return QStringLiteral("--/--/-- --:--:--"); }

QString TrgTimeText(uint32_t count, bool zeroIsEmpty) {
  SRtcDateTime t;
  if ((count == 0 && zeroIsEmpty) || CnvSecToDateRtc(count, &t) != 0) return TrgTimeEmptyText();
  return QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

QString PeakText(double value, int decimals) {
  return QString::asprintf(decimals == 3 ? "%4.3f" : "%4.2f", value);
}

// portFnc is read only outside maker mode and offline, and must then hold 16 codes of the
// direction that kind selects. A function assigned to two ports appears twice.
std::vector<STrgSignal> TrgSignalList(uint16_t kind, bool makerOrOffline, const int16_t portFnc[16]) {
  std::vector<STrgSignal> out;
  const int dir = kind == kTrgPioOut ? 1 : 0;
  const int n = dir ? kQntPioOutFnc : kQntPioInFnc;
  auto mnem = [dir](int code) {
    QString m, d;
    PioSigText(dir, code, &m, &d);
    return m;
  };
  if (makerOrOffline) {
    // Starts at 1 because code 0 is not a selectable function; the port loop below skips it
    // likewise.
    for (int code = 1; code < n; ++code) out.push_back({mnem(code), static_cast<uint16_t>(code)});
    return out;
  }
  for (int port = 0; port < 16; ++port) {
    const int code = portFnc[port];
    if (code > 0 && code < n) out.push_back({mnem(code), static_cast<uint16_t>(code)});
  }
  return out;
}

}  // namespace tavi
