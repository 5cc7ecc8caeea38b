// The restart dialog: it cannot be ended by the user, ends by itself with
// OK, keeps SoftRstForm while open, and runs the sequence against the
// simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "common/MsgText.h"
#include "parameter/ui/SoftRstForm.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

class SoftRstFormTest : public SimLinkFixture {};

TEST_F(SoftRstFormTest, EmptyMaskEndsWithOkAndCannotBeClosedMeanwhile) {
  int32_t mask = 0;
  auto* f = new TSoftRstForm(nullptr, &mask);
  EXPECT_EQ(SoftRstForm.data(), f);
  auto* label = f->findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), MsgText(986));
  f->SetLabelText(FormatMsg(MsgText(214), {4, 5}));
  EXPECT_GE(f->width(), label->geometry().right() + 10);
  bool stillOpen = false;
  QTimer::singleShot(600, [&] {
    if (!SoftRstForm) return;
    SoftRstForm->reject();
    SoftRstForm->close();
    QTest::keyClick(SoftRstForm.data(), Qt::Key_Escape);
    stillOpen = SoftRstForm && SoftRstForm->isVisible();
  });
  const uint32_t start = TimeGetMs();
  EXPECT_EQ(f->ShowModal(), 1);
  const uint32_t took = DiffTimeMs(TimeGetMs(), start);
  EXPECT_TRUE(stillOpen);
  EXPECT_GE(took, 2000u);  // five ticks of 500 ms
  EXPECT_LT(took, 6000u);
  EXPECT_TRUE(SoftRstForm.isNull());
  EXPECT_EQ(mask, 0);
}

TEST_F(SoftRstFormTest, RestartsAnAxisOfTheSimulator) {
  sim::CSimAxis& ctl = AddAxis(3);
  StartLink();
  int32_t mask = 1 << 3;
  ASSERT_EQ(SendSoftRstServoOff(3, 1), 0);
  auto* f = new TSoftRstForm(nullptr, &mask);
  f->SetLabelText(FormatMsg(MsgText(211), {3}));
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(mask, 1 << 3);
  EXPECT_EQ(ctl.SoftResets(), 1);
  EXPECT_TRUE(IsInitDatRcvd(3));
}

}  // namespace
}  // namespace tavi::test
