// The alarm cell and the network texts of the status and network monitors.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "monitor/MonitTexts.h"

namespace tavi {
namespace {

TEST(AlarmCell, ColoursAndTextFollowTheCode) {
  // The colour depends on the code alone: 0 is white, 1 to 127 yellow, 128 and up red with white
  // text. The text is upper-case hex padded to three digits, so 127 gives "07F" while 0x1234 keeps
  // its four. The family flag changes only the text, and only for a code that has a category:
  // 0x0A7 becomes "A(0A7)", 0x020 stays "020".
  struct Case {
    int32_t code;
    bool family;
    const char* text;
    CellBg bg;
    CellFg fg;
  } cases[] = {
      {0, false, "000", CellBg::White, CellFg::Black},
      {1, false, "001", CellBg::Yellow, CellFg::Black},
      {127, false, "07F", CellBg::Yellow, CellFg::Black},
      {128, false, "080", CellBg::Red, CellFg::White},
      {0x0E1, false, "0E1", CellBg::Red, CellFg::White},
      {0x0A7, true, "A(0A7)", CellBg::Red, CellFg::White},       // category A on the QV family
      {0x0E1, true, "その他(0E1)", CellBg::Red, CellFg::White},  // the table puts 0E1 under "その他"
      {0x020, true, "020", CellBg::Yellow, CellFg::Black},  // a code without a category
      {0x1234, false, "1234", CellBg::Red, CellFg::White},
  };
  for (const Case& c : cases) {
    const SAlarmCell a = AlarmCell(c.code, c.family);
    EXPECT_EQ(a.text.toStdString(), c.text) << c.code;
    EXPECT_EQ(a.bg, c.bg) << c.code;
    EXPECT_EQ(a.fg, c.fg) << c.code;
  }
}

// Station address 12 is fixed so that the address test can look for "12". Fields not set here keep
// their SNetVals defaults, and that test counts on mac starting out false.
SNetVals Net(int32_t ntyp, int32_t fbrs, int32_t fmod) {
  SNetVals v;
  v.ntyp = ntyp;
  v.nadr = 12;
  v.fbrs = fbrs;
  v.fmod = fmod;
  return v;
}

// Texts of rows rate and mode under both windows' tables.
TEST(NetworkTexts, RatesAndModesByWindow) {
  // undef stands for a number the table does not list for that type. autoRate belongs to types 4
  // and 6 here, whatever the rate number: 0, 9 and 12 all give it.
  const QString undef = MsgText(874), autoRate = MsgText(873);
  struct Case {
    SNetVals v;
    // Rate numbers are not interchangeable between the windows: for type 5, "M-II 10M(32)" is rate
    // 2 in the status table but rate 3 in the network monitor's. Type 9 has an empty mode text,
    // which is different from undef.
    const SNetTextTable* table;
    QString rate, mode;
  } cases[] = {
      {Net(1, 4, 0), &StatusNetTable(), "10Mbps", "0:ﾘﾓｰﾄI/O"},
      {Net(1, 5, 9), &StatusNetTable(), undef, undef},
      {Net(2, 0, 8), &StatusNetTable(), "自動追従", "8:ﾊｰﾌ直値3"},
      {Net(5, 2, 3), &StatusNetTable(), "M-II 10M(32)", undef},  // MECHATROLINK has no mode 3
      {Net(1, 0, 3), &StatusNetTable(), "156Kbps", "3:ﾌﾙ直値"},
      {Net(8, 77, 1), &StatusNetTable(), "100Mbps", "1:簡易直値"},
      {Net(9, 1, 1), &StatusNetTable(), "M-III 100M(48)", ""},
      {Net(10, 3, 0), &StatusNetTable(), undef, "0:ﾘﾓｰﾄI/O"},
      {Net(6, 9, 0), &StatusNetTable(), autoRate, "0:ﾘﾓｰﾄI/O"},
      {Net(5, 0, 1), &NetworkMonitTable(), "M-I 4M(17)", undef},  // MECHATROLINK: modes 0 and 2 only
      {Net(5, 3, 2), &NetworkMonitTable(), "M-II 10M(32)", "2:ﾌﾟﾚｽ直値"},
      {Net(2, 0, 1), &NetworkMonitTable(), "自動追従", "1:ﾌﾙ機能"},
      {Net(2, 4, 3), &NetworkMonitTable(), undef, undef},
      {Net(6, 0, 0), &NetworkMonitTable(), autoRate, "0:ﾘﾓｰﾄI/O"},
      {Net(4, 12, 2), &NetworkMonitTable(), autoRate, "2:ﾌﾟﾚｽ直値"},
      {Net(9, 0, 2), &NetworkMonitTable(), "M-III 100M(32)", ""},
  };
  for (const Case& c : cases) {
    const auto t = NetworkTexts(c.v, *c.table);
    EXPECT_EQ(t[kNetBaud], c.rate) << c.v.ntyp << "/" << c.v.fbrs;
    EXPECT_EQ(t[kNetMode], c.mode) << c.v.ntyp << "/" << c.v.fmod;
    // The type name is expected to be the same under either table, as it depends on ntyp only.
    EXPECT_EQ(t[kNetType], NetTypeName(c.v.ntyp));
  }
}

TEST(NetworkTexts, AddressTypeAndMac) {
  SNetVals v = Net(7, 0, 0);
  // Byte by byte: C0 = 192, A8 = 168, 01 = 1, 0A = 10.
  v.ipad = 0xC0A8010Au;
  auto t = NetworkTexts(v, StatusNetTable());
  EXPECT_EQ(t[kNetType], QStringLiteral("EtherNet/IP"));
  EXPECT_EQ(t[kNetAdr], QStringLiteral("192.168.1.10"));  // first octet from the high byte
  EXPECT_TRUE(t[kNetMac].isEmpty());                      // no MAC without SUP2 bit 5
  v.ipad = 0;
  EXPECT_EQ(NetworkTexts(v, NetworkMonitTable())[kNetAdr], MsgText(976));  // "自動割付(DHCP)"
  v.mac = true;
  // One byte per element, first element leftmost. Each prints as two upper-case hex digits, so
  // 0x00 must keep both zeros.
  const uint32_t dev[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0xF5};
  std::copy(dev, dev + 6, v.dev);
  EXPECT_EQ(NetworkTexts(v, StatusNetTable())[kNetMac], QStringLiteral("00:1B:2C:3D:4E:F5"));
  // Type 8 leaves the address empty even though Net() set station 12; type 3 below shows that same
  // number.
  EXPECT_TRUE(NetworkTexts(Net(8, 0, 0), StatusNetTable())[kNetAdr].isEmpty());  // PROFINET IO
  EXPECT_EQ(NetworkTexts(Net(3, 0, 0), StatusNetTable())[kNetAdr], QStringLiteral("12"));
  // No network, or a type past the list: every text empty.
  for (int32_t ntyp : {0, 11, -1, 1000}) {
    // 0 and 11 lie just outside the named types 1 to 10. The mac flag is set so that an empty MAC
    // text can only come from the type.
    SNetVals n = Net(ntyp, 0, 0);
    n.mac = true;
    for (const QString& s : NetworkTexts(n, NetworkMonitTable())) EXPECT_TRUE(s.isEmpty()) << ntyp;
  }
}

TEST(NetworkTexts, RowLookFollowsTheLinkBit) {
  // An empty value decides first: the label is disabled and the cell stays Face and Black whatever
  // the link bit. With a value the label is enabled, and the link bit picks Black on White or Grey
  // on Face.
  struct Case {
    const char* value;
    bool link;
    bool labelEnabled;
    CellBg bg;
    CellFg fg;
  } cases[] = {
      {"", true, false, CellBg::Face, CellFg::Black},
      {"", false, false, CellBg::Face, CellFg::Black},
      {"CC-Link", true, true, CellBg::White, CellFg::Black},
      {"CC-Link", false, true, CellBg::Face, CellFg::Grey},
  };
  for (const Case& c : cases) {
    const SNetRowLook l = NetRowLook(QString::fromUtf8(c.value), c.link);
    EXPECT_EQ(l.labelEnabled, c.labelEnabled);
    EXPECT_EQ(l.bg, c.bg);
    EXPECT_EQ(l.fg, c.fg);
  }
}

}  // namespace
}  // namespace tavi
