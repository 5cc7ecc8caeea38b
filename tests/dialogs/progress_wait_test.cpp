/*
 * Checks the two boxes shown while work goes on: a progress box that the job advances and ends,
 * and a wait box that closes on a timer tick. Both can be asked to end before they are shown, and
 * the tests make sure that the request is kept until the modal loop runs. ExecWith keeps a box
 * that fails to close from hanging the run. Blinking is tested by calling the tick handler
 * directly, without waiting for real time.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "common/MsgText.h"
#include "common/dialogs/ProgressWait.h"
#include "DlgTestUtil.h"

namespace tavi {
namespace {

using test::ExecWith;
using test::kWatchdogResult;

// ---- Progress box ------------------------------------------------------

TEST(ProgressBarTest, TheJobAdvancesAndEndsTheShownBox) {
  // Created with new because the box frees itself after its end. The global pointer then turns
  // null, which the tests check, so it must not be used after the modal run without a look at
  // isNull().
  ProgressBarForm = new TProgressBarForm(nullptr, QApplication::font());
  ProgressBarForm->StartProgress(MsgText(187), 10);
  auto* gauge = ProgressBarForm->findChild<QProgressBar*>(QStringLiteral("CGauge"));
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->maximum(), 10);
  EXPECT_EQ(ProgressBarForm->windowTitle(), MsgText(187));
  int seen = -1;
  const int rc = ExecWith(ProgressBarForm.data(), [&] {
    ProgressBarForm->SetProgress(4);
    seen = gauge->value();
    ProgressBarForm->SetProgress(99);  // beyond the maximum: kept at it
    EXPECT_EQ(gauge->value(), 10);
    // Escape would normally reject a QDialog; here the box has to stay until EndProgress.
    QTest::keyClick(ProgressBarForm.data(), Qt::Key_Escape);  // not the user's to end
    EXPECT_TRUE(ProgressBarForm->isVisible());
    ProgressBarForm->EndProgress();
  });
  EXPECT_EQ(rc, QDialog::Accepted);
  EXPECT_EQ(seen, 4);
  EXPECT_TRUE(ProgressBarForm.isNull());  // the box frees itself
}

TEST(ProgressBarTest, AnEndBeforeTheBoxIsShownStillEndsIt) {
  ProgressBarForm = new TProgressBarForm(nullptr, QApplication::font());
  ProgressBarForm->StartProgress(MsgText(191), 5);
  ProgressBarForm->SetProgress(5);
  ProgressBarForm->EndProgress();  // the job was quicker than the box
  // The owner shows it from a one-shot timer, as the press windows do.
  int rc = -1;
  // The box is executed after EndProgress was called, so it must remember the end and close with
  // Accepted. The inner watchdog fires after 5000 ms, before the 6000 ms wait runs out, so a stuck
  // box shows up as a wrong rc.
  QTimer::singleShot(0, [&rc] { rc = ExecWith(ProgressBarForm.data(), nullptr); });
  QTRY_VERIFY_WITH_TIMEOUT(rc != -1, 6000);
  EXPECT_EQ(rc, QDialog::Accepted);
  EXPECT_TRUE(ProgressBarForm.isNull());
}

TEST(ProgressBarTest, ANewStartForgetsAnEarlierEnd) {
  ProgressBarForm = new TProgressBarForm(nullptr, QApplication::font());
  ProgressBarForm->StartProgress(MsgText(187), 5);
  ProgressBarForm->EndProgress();
  ProgressBarForm->StartProgress(MsgText(191), 5);
  // Here the watchdog's result is the expected one: the second StartProgress cleared the earlier
  // end, so nothing closes the box within 300 ms.
  const int rc = ExecWith(ProgressBarForm.data(), nullptr, 300);
  EXPECT_EQ(rc, kWatchdogResult);  // waited for the second job's end
  // No EndProgress came for the second job, so the test cleans up itself. Deleting a null pointer
  // does nothing, should the box be gone already.
  delete ProgressBarForm.data();
}

// ---- Wait box ----------------------------------------------------------

TEST(WaitFormTest, ShowsItsTextUnderTheProductTitle) {
  TWaitForm box(nullptr, QStringLiteral("<b>") + MsgText(1219));
  auto* text = box.findChild<QLabel*>(QStringLiteral("Panel2"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("<b>") + MsgText(1219));
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_EQ(box.windowTitle(), MsgText(0));
  EXPECT_NE(box.findChild<QTimer*>(QStringLiteral("Timer1")), nullptr);
}

TEST(WaitFormTest, ClosesAtTheNextTickAfterItIsAskedNeverAtOnce) {
  TWaitForm box(nullptr, MsgText(1219));
  WaitForm = &box;
  bool openAfterRequest = false;
  QElapsedTimer clock;
  const int rc = ExecWith(&box, [&] {
    clock.start();
    WaitForm->ReqClose();
    // Handles what is pending right after the request. A box that closed at once would no longer
    // be visible on the next line.
    QCoreApplication::processEvents();
    openAfterRequest = box.isVisible();
  });
  const qint64 took = clock.elapsed();
  EXPECT_TRUE(openAfterRequest);
  EXPECT_EQ(rc, QDialog::Rejected);
  EXPECT_LT(took, 2000);  // one tick, with room for a slow machine
}

TEST(WaitFormTest, AskedBeforeItIsShownItStillCloses) {
  TWaitForm box(nullptr, MsgText(1219));
  // The request comes before exec(), so it has to survive the showing of the box.
  box.ReqClose();
  EXPECT_EQ(ExecWith(&box, nullptr), QDialog::Rejected);
}

TEST(WaitFormTest, UntilToldNeverBlinks) {
  TWaitForm box(nullptr, MsgText(1219));
  auto* text = box.findChild<QLabel*>(QStringLiteral("Panel2"));
  // Shown with show() and not exec(): no event loop runs in between, so the ticks are exactly the
  // calls made here.
  box.show();
  for (int i = 0; i < 4; ++i) {
    box.Timer1Timer();
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(box.isVisible());
  }
  box.ReqClose();
  box.Timer1Timer();
  EXPECT_FALSE(box.isVisible());
}

TEST(WaitFormTest, TimedBoxBlinksAndEnds) {
  // 1500 ms last three ticks: the first hides the text, the second shows it again, and the third
  // closes the box without a ReqClose.
  TWaitForm box(nullptr, MsgText(1219), 1500);
  auto* text = box.findChild<QLabel*>(QStringLiteral("Panel2"));
  box.show();
  box.Timer1Timer();
  EXPECT_TRUE(text->isHidden());
  EXPECT_TRUE(box.isVisible());
  box.Timer1Timer();
  EXPECT_FALSE(text->isHidden());
  EXPECT_TRUE(box.isVisible());
  box.Timer1Timer();
  EXPECT_FALSE(box.isVisible());
}

}  // namespace
}  // namespace tavi
