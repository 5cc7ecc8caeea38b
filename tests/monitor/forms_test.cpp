// The network monitor, the field-bus monitor's grids and the output test's
// layout on an axis whose register image the test fills.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "common/MsgText.h"
#include "data/PioSig.h"
#include "monitor/ui/MonitFBForm.h"
#include "monitor/ui/MonitNetworkForm.h"
#include "monitor/ui/TestDOForm.h"
#include "tests/data/DataTestUtil.h"

namespace tavi {
namespace {

// Checks the network monitor, the field-bus monitor and the output test window by reading their
// labels, grids and boxes, with a register image in place of a controller. Each test fills the
// image for axis 0 first and then builds the form, because the values are expected right after
// construction. Later changes reach an open form through a direct timer call or a change of the
// display choice.
constexpr MapItemRef kNadr{7, 46}, kFbrs{7, 47}, kIpad{7, 54};

class MonitForms : public test::DataTest {
 protected:
  // A failed map installation ends the set-up with a fatal failure, and gtest then skips the test
  // body, so no form is built on an axis without a map.
  void SetUp() override {
    test::DataTest::SetUp();
    ASSERT_EQ(test::InstallMap(0, test::TypicalMap()), 0);
    SetAxisModel(0, 11);
  }
  // Writes all six items on every call, so a case in a loop inherits nothing from the one before.
  // The node address is fixed at 5, which is the "5" expected for the networks without an IP
  // address.
  void Net(int32_t ntyp, int32_t fbrs, int32_t fmod, uint32_t ipad = 0, uint32_t sup2 = 0) {
    test::SetItemLong(0, mi::NTYP, ntyp);
    test::SetItemLong(0, kFbrs, fbrs);
    test::SetItemLong(0, mi::FMOD, fmod);
    test::SetItemLong(0, kNadr, 5);
    test::SetItemLong(0, kIpad, static_cast<int32_t>(ipad));
    test::SetItemLong(0, mi::SUP2, static_cast<int32_t>(sup2));
  }
};

TEST_F(MonitForms, NetworkMonitorValuesAndLinkShading) {
  struct Case {
    int32_t ntyp, fbrs, fmod;
    uint32_t ipad;
    QString type, adr, rate, mode;
  } cases[] = {
      {11, 0, 0, 0, "", "", "", ""},
      {7, 0, 0, 0, "EtherNet/IP", MsgText(976), "自動ﾈｺﾞｼｴｰｼｮﾝ", "0:ﾘﾓｰﾄI/O"},
      {7, 4, 2, 0x0A000001u, "EtherNet/IP", "10.0.0.1", "100Mbps 全二重", "2:ﾌﾟﾚｽ直値"},
      {5, 1, 1, 0, "MECHATROLINK", "5", "M-II 10M(17)", MsgText(874)},
      {5, 1, 2, 0, "MECHATROLINK", "5", "M-II 10M(17)", "2:ﾌﾟﾚｽ直値"},
      {2, 0, 0, 0, "DeviceNet", "5", "自動追従", "0:ﾘﾓｰﾄI/O"},
      {6, 3, 1, 0, "EtherCAT", "5", MsgText(873), "1:ﾌﾙ機能"},
  };
  for (const Case& c : cases) {
    Net(c.ntyp, c.fbrs, c.fmod, c.ipad);
    // Bit 5 is the link. It has to be set again in each round, since the end of the loop clears
    // it, and before the form is built.
    test::SetItemLong(0, mi::STAT, 1 << 5);
    TMonitNetworkForm f(nullptr, 0);
    EXPECT_EQ(f.Value(0)->text(), c.type) << c.ntyp;
    EXPECT_EQ(f.Value(1)->text(), c.adr) << c.ntyp;
    EXPECT_EQ(f.Value(2)->text(), c.rate) << c.ntyp;
    EXPECT_EQ(f.Value(3)->text(), c.mode) << c.ntyp;
    EXPECT_TRUE(f.Value(4)->text().isEmpty());  // no MAC without SUP2 bit 5
    EXPECT_FALSE(f.Label(4)->isEnabled());
    EXPECT_EQ(f.Label(0)->isEnabled(), !c.type.isEmpty());
    if (c.type.isEmpty()) continue;
    EXPECT_EQ(f.Value(0)->palette().color(QPalette::Window), QColor(Qt::white));
    test::SetItemLong(0, mi::STAT, 0);  // the link drops: values greyed
    // Calling the timer handler directly makes the open form read the changed status without
    // waiting for a timer event.
    f.Timer1Timer();
    EXPECT_EQ(f.Value(0)->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
  }
}

TEST_F(MonitForms, NetworkMonitorShowsTheMacWhenReported) {
  Net(7, 0, 2, 0xC0A80001u, 1u << 5);
  // One address byte per item, from {5, 16} to {5, 21}, shown as two hexadecimal digits each.
  for (int i = 0; i < 6; ++i) test::SetItemLong(0, MapItemRef{5, 16 + i}, 0x10 + i);
  TMonitNetworkForm f(nullptr, 0);
  EXPECT_EQ(f.Value(4)->text(), QStringLiteral("10:11:12:13:14:15"));
  EXPECT_TRUE(f.Label(4)->isEnabled());
  EXPECT_EQ(f.Value(1)->text(), QStringLiteral("192.168.0.1"));
}

// CC-Link in mode 4: the two live outputs come from the first four
// registers of the controller's block.
TEST_F(MonitForms, FieldBusCcLinkModeFourReadsTheFirstRegisters) {
  Net(1, 0, 4);
  // The first value fills two registers, so the second starts at 0xC102. With two decimals 12345
  // shows as 123.45, while 678 has none.
  SetRegImgLong(0, 0xC100, 12345);
  SetRegImgLong(0, 0xC102, 678);
  TMonitFBForm f(nullptr, 0);
  ASSERT_EQ(f.LoadError(), 0);
  QTableWidget* out = f.OutputGrid();
  ASSERT_EQ(out->rowCount(), 3);
  EXPECT_EQ(out->item(1, 0)->text(), MsgText(1432));
  EXPECT_EQ(out->item(1, 1)->text(), QStringLiteral("123.45"));
  EXPECT_EQ(out->item(2, 0)->text(), MsgText(1580));
  EXPECT_EQ(out->item(2, 1)->text(), QStringLiteral("678"));
  // The form is never shown, so isVisible would be false for any child; isVisibleTo asks whether
  // the grid would appear along with the form.
  EXPECT_FALSE(f.InputGrid()->isVisibleTo(&f));  // only place holders from the PLC
}

TEST_F(MonitForms, FieldBusDisplayChoiceAndDataFormat) {
  Net(7, 0, 2);
  test::SetItemLong(0, mi::FPIO, 2 << 26);  // words swapped
  SetRegImgVal(0, 0xC000 + 7, 0x8001);      // control signals (one word)
  SetRegImgLong(0, 0xC000, 0x00020001);     // target position, swapped: 0x00010002
  TMonitFBForm f(nullptr, 0);
  ASSERT_EQ(f.LoadError(), 0);
  QTableWidget* in = f.InputGrid();
  // The swapped value 0x00010002 is 65538, shown with two decimals. The signals in row 6 fill a
  // single word, so swapping words leaves them alone.
  EXPECT_EQ(in->item(1, 1)->text(), QStringLiteral("655.38"));
  EXPECT_EQ(in->item(6, 1)->text(), QStringLiteral("1000 0000 0000 0001"));
  // Changing the choice redraws the cells at once; no timer call comes between.
  f.DspType()->setCurrentIndex(1);
  EXPECT_EQ(in->item(6, 1)->text(), QStringLiteral("8001"));
}

TEST_F(MonitForms, OutputTestLayoutByCount) {
  // Without the output functions region: design captions, one column for six.
  TTestDOForm six(nullptr, 0, 6);
  // The column keeps all eight boxes visible and only disables the two beyond the count. isHidden
  // reads the widget's own hide state, so it works on a form that is not shown.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(six.OutBox(i)->isEnabled(), i < 6) << i;
    EXPECT_FALSE(six.OutBox(i)->isHidden()) << i;
    EXPECT_EQ(six.OutBox(i)->x(), six.OutBox(0)->x());
  }
  for (int i = 8; i < 16; ++i) EXPECT_TRUE(six.OutBox(i)->isHidden()) << i;
  const QLabel* attent = six.findChild<QLabel*>(QStringLiteral("LblAttent"));
  EXPECT_GE(six.width(), attent->width() + 20);
  // One pixel of slack covers the whole-number halving of the two widths.
  EXPECT_LE(std::abs(six.OutBox(0)->x() + six.OutBox(0)->width() / 2 - six.width() / 2), 1);  // centred

  TTestDOForm twelve(nullptr, 0, 12);
  for (int i = 8; i < 16; ++i) {
    EXPECT_FALSE(twelve.OutBox(i)->isHidden()) << i;
    EXPECT_EQ(twelve.OutBox(i)->isEnabled(), i < 12) << i;
    // Box i stands in a second column, to the right of box i - 8.
    EXPECT_GT(twelve.OutBox(i)->x(), twelve.OutBox(i - 8)->x());
  }
}

TEST_F(MonitForms, OutputTestCaptionsFromTheOutputFunctions) {
  test::SetItemVal(0, MapItemRef{16, 0}, 0x0505);
  test::SetItemVal(0, MapItemRef{16, 1}, 0x0905);
  test::SetItemVal(0, MapItemRef{16, 2}, 0x7105);
  TTestDOForm f(nullptr, 0, 3);
  const QString a = QString::fromUtf16(PioOutSigTbl[5].Mnem), b = QString::fromUtf16(PioOutSigTbl[9].Mnem);
  EXPECT_EQ(f.OutBox(0)->text(), QStringLiteral("OUT 0 : ") + a);
  EXPECT_EQ(f.OutBox(1)->text(), QStringLiteral("OUT 1 : ") + a + u'/' + b);
  EXPECT_EQ(f.OutBox(2)->text(), QStringLiteral("OUT 2 : ") + a + QStringLiteral("/????"));
  // Two functions on one port: every offered box widens by " : WWWWW/WWWWW".
  const QFontMetrics fm(f.font());
  // Box 0 has a single name and still gets the full extra width, while box 5 lies beyond the count
  // of 3 and keeps the design width, which makes it the reference.
  EXPECT_EQ(f.OutBox(0)->width() - f.OutBox(5)->width(), fm.horizontalAdvance(QStringLiteral(" : WWWWW/WWWWW")));
}

}  // namespace
}  // namespace tavi
