/*
 * Turns raw alarm codes and network register values into the texts and colours of monitor cells.
 * ReadNetVals copies the values of an axis under its lock, NetworkTexts formats the copy with the
 * table of the asking window, and NetRowLook then picks the look of a row from the finished text.
 * An empty text therefore carries meaning: it is how a row that does not apply to the network type
 * becomes disabled. The two tables differ in their operation modes, so a window must keep passing
 * its own.
 */
#include "monitor/MonitTexts.h"

#include <QHostAddress>

#include "alarm/ErrDef.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

constexpr int kMsgAutoRate = 873;  // "自動追従"
constexpr int kMsgUndef = 874;     // "(未定義)"
constexpr int kMsgDhcp = 976;      // "自動割付(DHCP)"

// kNetMaxType is the only bound checked before kTypeNames and the 11-entry rate arrays are
// indexed, so a new type needs an entry in all of them.
constexpr int kNetNone = 0, kNetMecha = 5, kNetEip = 7, kNetPnio = 8, kNetM3Sv = 9, kNetMaxType = 10;

constexpr const char16_t* kTypeNames[] = {u"",          u"CC-Link",     u"DeviceNet",   u"PROFIBUS",
                                          u"CompoNet",  u"MECHATROLINK", u"EtherCAT",   u"EtherNet/IP",
                                          u"PROFINET IO", u"M-III SV Mode", u"M-III I/O Mode"};

// Takes the length from the array itself, so a rate or mode added to a list is counted without a
// second edit.
template <class T, int N>
constexpr int Len(T (&)[N]) {
  return N;
}

// ---- The status monitor's tables ---------------------------------------------------------

constexpr const char16_t* kStCcLink[] = {u"156Kbps", u"625Kbps", u"2.5Mbps", u"5Mbps", u"10Mbps"};
constexpr const char16_t* kStDnet[] = {u"自動追従", u"125Kbps", u"250Kbps", u"500Kbps"};
// FBRS is the index, so the repeated text must stay: without it FBRS 3 would read as undefined.
constexpr const char16_t* kStMecha[] = {u"M-I 4M(17)", u"M-II 10M(17)", u"M-II 10M(32)", u"M-II 10M(32)"};
constexpr const char16_t* kStEip[] = {u"自動ﾈｺﾞｼｴｰｼｮﾝ", u"10Mbps 半二重", u"10Mbps 全二重", u"100Mbps 半二重",
                                      u"100Mbps 全二重"};
constexpr const char16_t* kStPnio[] = {u"100Mbps"};
constexpr const char16_t* kStM3Sv[] = {u"M-III 100M(32)", u"M-III 100M(48)"};
constexpr const char16_t* kStM3Io[] = {u"M-III 100M(16)", u"M-III 100M(32)", u"M-III 100M(48)"};
// The position in the list is the FMOD value, and the number inside each text repeats it.
constexpr const char16_t* kStModes[] = {u"0:ﾘﾓｰﾄI/O",  u"1:簡易直値",  u"2:ﾊｰﾌ直値",
                                        u"3:ﾌﾙ直値",   u"4:ﾘﾓｰﾄI/O2", u"5:簡易直値2",
                                        u"6:ﾊｰﾌ直値2", u"7:ﾘﾓｰﾄI/O3", u"8:ﾊｰﾌ直値3"};

// ---- The network monitor's tables ---------------------------------------------------------

constexpr const char16_t* kNmCcLink[] = {u"156Kbps", u"625Kbps", u"2.5Mbps", u"5Mbps", u"10Mbps"};
constexpr const char16_t* kNmDnet[] = {u"自動追従", u"125Kbps", u"250Kbps", u"500Kbps"};
constexpr const char16_t* kNmMecha[] = {u"M-I 4M(17)", u"M-II 10M(17)", u"M-II 10M(32)", u"M-II 10M(32)"};
constexpr const char16_t* kNmEip[] = {u"自動ﾈｺﾞｼｴｰｼｮﾝ", u"10Mbps 半二重", u"10Mbps 全二重", u"100Mbps 半二重",
                                      u"100Mbps 全二重"};
constexpr const char16_t* kNmPnio[] = {u"100Mbps"};
constexpr const char16_t* kNmM3Sv[] = {u"M-III 100M(32)", u"M-III 100M(48)"};
constexpr const char16_t* kNmM3Io[] = {u"M-III 100M(16)", u"M-III 100M(32)", u"M-III 100M(48)"};
constexpr const char16_t* kNmModes[] = {u"0:ﾘﾓｰﾄI/O", u"1:ﾌﾙ機能", u"2:ﾌﾟﾚｽ直値"};

// The dotted IPv4 text of an address whose first octet is its high byte.
QString AddressText(uint32_t address) { return QHostAddress(address).toString(); }

// A null list with count -1 stands for "follows the line by itself".
constexpr int kAuto = -1;

}  // namespace

// The entries stand in NTYP order. The null lists of types 4 and 6 are not dereferenced because
// NetworkTexts tests for kAuto first, and type 0 returns before any lookup.
const SNetTextTable& StatusNetTable() {
  static const SNetTextTable t{
      {nullptr, kStCcLink, kStDnet, nullptr, nullptr, kStMecha, nullptr, kStEip, kStPnio, kStM3Sv, kStM3Io},
      {0, Len(kStCcLink), Len(kStDnet), kAuto, kAuto, Len(kStMecha), kAuto, Len(kStEip), Len(kStPnio),
       Len(kStM3Sv), Len(kStM3Io)},
      kStModes,
      Len(kStModes),
      0x1F7u,  // every mode but 3
  };
  return t;
}

// With this mask a MECHATROLINK axis in mode 1 gets the undefined text, although the other types
// that show a mode print its name.
const SNetTextTable& NetworkMonitTable() {
  static const SNetTextTable t{
      {nullptr, kNmCcLink, kNmDnet, nullptr, nullptr, kNmMecha, nullptr, kNmEip, kNmPnio, kNmM3Sv, kNmM3Io},
      {0, Len(kNmCcLink), Len(kNmDnet), kAuto, kAuto, Len(kNmMecha), kAuto, Len(kNmEip), Len(kNmPnio),
       Len(kNmM3Sv), Len(kNmM3Io)},
      kNmModes,
      Len(kNmModes),
      0x5u,  // modes 0 and 2
  };
  return t;
}

SAlarmCell AlarmCell(int32_t code, bool family) {
  SAlarmCell c;
  if (code >= 128 || code < 0) {
    c.bg = CellBg::Red;
    c.fg = CellFg::White;
  } else if (code >= 1) {
    c.bg = CellBg::Yellow;
  }
  // Three digits are a minimum: 225 gives "0E1", while -1 is printed as unsigned and gives
  // "FFFFFFFF".
  const QString hex = QString::asprintf("%03X", static_cast<unsigned>(code));
  // Without the family flag the category stays -1, which fails the range test below and leaves the
  // plain hex text.
  const int ctg = family ? GetErrCtgry(code) : -1;
  if (ctg >= 0 && ctg < kQntErrCtgry)
    c.text = MsgTextErr(ErrCtgryTbl[ctg].NameShort) + u'(' + hex + u')';
  else
    c.text = hex;
  return c;
}

QString NetTypeName(int32_t ntyp) {
  if (ntyp < 0 || ntyp > kNetMaxType) return QString();
  return QString::fromUtf16(kTypeNames[ntyp]);
}

std::array<QString, kQntNetRow> NetworkTexts(const SNetVals& v, const SNetTextTable& table) {
  std::array<QString, kQntNetRow> t;
  // Folding out-of-range types into "none" first keeps every later index by type inside the
  // tables.
  const int type = (v.ntyp < 0 || v.ntyp > kNetMaxType) ? kNetNone : v.ntyp;
  if (type == kNetNone) return t;
  t[kNetType] = NetTypeName(type);

  // EtherNet/IP shows IPAD, where 0 means automatic assignment; PROFINET IO keeps an empty address
  // row; the other types show NADR in decimal.
  if (type == kNetEip)
    t[kNetAdr] = v.ipad == 0 ? MsgText(kMsgDhcp) : AddressText(v.ipad);
  else if (type != kNetPnio)
    t[kNetAdr] = QString::number(v.nadr);

  // The order of the tests matters: kAuto has no list to read, and PROFINET IO ignores FBRS. For
  // the rest FBRS must lie inside the list, so DeviceNet with four rates shows "500Kbps" for 3 and
  // the undefined text for 4.
  const int cnt = table.rateCnt[type];
  if (cnt == kAuto)
    t[kNetBaud] = MsgText(kMsgAutoRate);
  else if (type == kNetPnio && cnt > 0)
    t[kNetBaud] = QString::fromUtf16(table.rates[type][0]);  // one rate whatever FBRS holds
  else if (v.fbrs >= 0 && v.fbrs < cnt)
    t[kNetBaud] = QString::fromUtf16(table.rates[type][v.fbrs]);
  else
    t[kNetBaud] = MsgText(kMsgUndef);

  // M-III SV Mode has no operation mode to show, so its row stays empty.
  if (type != kNetM3Sv) {
    const bool listed = v.fmod >= 0 && v.fmod < table.modeCnt;
    // The mask applies to MECHATROLINK only. In the status table FMOD 3 is listed, but 0x1F7 >> 3
    // is 0x3E with bit 0 clear, so type 5 shows it as undefined. The test against 32 keeps the
    // shift within the width of the mask.
    const bool mechaOk = type != kNetMecha || (listed && v.fmod < 32 && (table.mechaModes >> v.fmod & 1u));
    t[kNetMode] = listed && mechaOk ? QString::fromUtf16(table.modes[v.fmod]) : MsgText(kMsgUndef);
  }

  if (v.mac)
    t[kNetMac] = QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", v.dev[0], v.dev[1], v.dev[2], v.dev[3],
                                   v.dev[4], v.dev[5]);
  return t;
}

// Emptiness is tested before the link, so an empty row looks the same whether the link is up or
// down. A filled row with the link up keeps the defaults, black on white.
SNetRowLook NetRowLook(const QString& value, bool link) {
  SNetRowLook l;
  if (value.isEmpty()) {
    l.labelEnabled = false;
    l.bg = CellBg::Face;
  } else if (!link) {
    l.bg = CellBg::Face;
    l.fg = CellFg::Grey;
  }
  return l;
}

SNetVals ReadNetVals(int axis) {
  SNetVals v;
  auto lng = [axis](MapItemRef it) { return MapItemLong(axis, it); };
  constexpr MapItemRef kNadr{7, 46}, kFbrs{7, 47}, kIpad{7, 54};
  // Held until the return, so type, address, rate and mode belong together and cannot mix two
  // updates of the image.
  LockGuard g(CsDat(axis));  // one instant of the image
  v.ntyp = lng(mi::NTYP);
  v.nadr = lng(kNadr);
  v.fbrs = lng(kFbrs);
  v.fmod = lng(mi::FMOD);
  // The cast keeps the bit pattern when the first octet is 128 or more and the signed value would
  // be negative.
  v.ipad = static_cast<uint32_t>(lng(kIpad));
  v.mac = (static_cast<uint32_t>(lng(mi::SUP2)) >> 5) & 1u;
  for (int i = 0; i < 6; ++i) v.dev[i] = static_cast<uint32_t>(lng(MapItemRef{5, 16 + i}));
  return v;
}

}  // namespace tavi
