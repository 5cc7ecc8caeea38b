// The manufacturing information editor offscreen against the simulated
// controller: the serial numbers shown, written, refused, and the edits'
// filter.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "alarm/ErrDef.h"
#include "axis/EditInfoProductForm.h"
#include "common/MsgText.h"
#include "data/RegMap.h"
#include "tests/mainte/MainteRig.h"

namespace tavi::test {
namespace {

// Each test gets one simulated axis whose serials are set before the map is installed and the link
// started, because the dialog is expected to show them as soon as it is built.
class InfoProduct : public MainteRig {
 protected:
  sim::CSimAxis& Controller(bool ignoreWrites = false) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.MfgWriteIgnored = ignoreWrites;
    sim::CSimAxis& a = bus.AddAxis(c);
    // Serial numbers with bytes a controller may hold unset.
    const uint32_t cts[4] = {0x00534E2Du, 0x303432FFu, 0xFFFFFFFFu, 0x00000000u};
    // Items 0 to 3 hold the first serial, most significant byte first: 00 "SN-" then "042" FF. The
    // unset bytes count as blanks and the ends are trimmed, which leaves "SN-042".
    for (int i = 0; i < 4; ++i) a.SetItemLong(5, i, 0, cts[i]);
    // Items 4 to 7 hold the second serial, "ACT " four times; only the last blank is trimmed.
    for (int i = 0; i < 4; ++i) a.SetItemLong(5, 4 + i, 0, 0x41435420u);
    InstallSimMap(0, a);
    StartLink();
    return a;
  }
  QLineEdit* Edit(TEditInfoProductForm& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }
};

TEST_F(InfoProduct, ShowsTheSerialNumbersTrimmed) {
  Controller();
  TEditInfoProductForm d(nullptr, 0, 0);
  EXPECT_EQ(Edit(d, "edtCts")->text(), QStringLiteral("SN-042"));
  EXPECT_EQ(Edit(d, "edtAcs")->text(), QStringLiteral("ACT ACT ACT ACT"));
}

TEST_F(InfoProduct, WritesPaddedSerialsAndReadsThemBack) {
  sim::CSimAxis& a = Controller();
  TEditInfoProductForm d(nullptr, 0, 0);
  d.show();
  Edit(d, "edtCts")->setText(QStringLiteral("AB"));
  Edit(d, "edtAcs")->setText(QStringLiteral("0123456789ABCDEF"));
  // The peak is recorded from before the click, so the check does not depend on where the bar
  // stands at the end.
  int highest = 0;
  auto* bar = d.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
  d.findChild<QPushButton*>(QStringLiteral("btnWrt"))->click();
  EXPECT_TRUE(Boxed(MsgTextAbs(1890)));
  EXPECT_FALSE(d.close());  // refused while the write runs
  ASSERT_TRUE(PumpUntil([&] { return Boxed(MsgTextAbs(1883)); }, 5000));
  EXPECT_EQ(a.ItemLong(5, 0), 0x41422020u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(a.ItemLong(5, i), 0x20202020u) << i;
  EXPECT_EQ(a.ItemLong(5, 4), 0x30313233u);
  EXPECT_EQ(a.ItemLong(5, 7), 0x43444546u);
  EXPECT_EQ(SerialText(0, false), QStringLiteral("AB"));
  EXPECT_GE(highest, 8);
  // Both serials go out under a single store.
  EXPECT_EQ(a.Stores(), 1);
  EXPECT_EQ(d.StepNo(), 0);
}

TEST_F(InfoProduct, AControllerThatKeepsTheOldSerialGivesTheWriteError) {
  // This controller drops the write, so the failure shows only when the serial is read back and
  // still differs.
  sim::CSimAxis& a = Controller(true);
  TEditInfoProductForm d(nullptr, 0, 0);
  d.show();
  Edit(d, "edtCts")->setText(QStringLiteral("NEW"));
  d.findChild<QPushButton*>(QStringLiteral("btnWrt"))->click();
  ASSERT_TRUE(PumpUntil([&] { return Boxed(ComposeTextMsgErr(0x126, 0, -1)); }, 5000));
  EXPECT_FALSE(Boxed(MsgTextAbs(1883)));
  EXPECT_EQ(a.ItemLong(5, 0), 0x00534E2Du);
}

TEST_F(InfoProduct, CharactersBeyondZAreRemovedAsTyped) {
  Controller();
  TEditInfoProductForm d(nullptr, 0, 0);
  QLineEdit* e = Edit(d, "edtCts");
  e->clear();
  QTest::keyClicks(e, QStringLiteral("A~B"));
  EXPECT_EQ(e->text(), QStringLiteral("AB"));
  // With the caret inside the text, a refused key must leave it at 1, neither moved past the
  // removed character nor sent to the end.
  e->setCursorPosition(1);
  QTest::keyClicks(e, QStringLiteral("{"));
  EXPECT_EQ(e->text(), QStringLiteral("AB"));
  EXPECT_EQ(e->cursorPosition(), 1);
}

}  // namespace
}  // namespace tavi::test
