// The second family's screen offers its transfers only while something is
// left to transfer, on a desktop with a window manager
// (tests/support/run_under_wm.sh runs this program on Xvfb managed by
// openbox): the program started as a new user starts it against a
// second-family controller, the screen opened from the tool bar. Once it
// has read its controller nothing is untransferred: the manual-operation
// box's 転送 is off like the tool bar's transfer button. A speed typed in
// turns both on; 転送 clicked sends it, both are off while the transfer
// runs, and off again once the controller holds the speed.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <string>

#include "common/MsgText.h"
#include "position/qv/QvRules.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/QvScreen.h"

namespace tavi::test {
namespace untransferred_test {
namespace {

constexpr int kMsgSend = 1642;  // the manual-operation box's 転送
constexpr int kMsgCancel = 70;
constexpr int kMsgChanged = 412;  // the question before the transfer

class UntransferredOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // The manual-operation box's button with the text 転送, as the user finds it.
  static QToolButton* SendButton(QWidget* screen) {
    for (QToolButton* b : screen->findChildren<QToolButton*>())
      if (b->text() == MsgText(kMsgSend) && b->isVisible()) return b;
    return nullptr;
  }
  static bool Idle(TEditPntQVForm* f) { return QvIdle(f); }
};

TEST_F(UntransferredOnTheDesktop, SendIsOnOnlyWhileSomethingIsLeftToTransfer) {
  TEditPntQVForm* f = nullptr;
  OpenQvScreen(*this, &f);
  if (HasFatalFailure()) return;
  QToolButton* send = SendButton(f);
  auto* toCtl = f->findChild<QToolButton*>(QStringLiteral("tbtnSaveCtl"));
  ASSERT_TRUE(send && toCtl);
  ShotOfScreen(QStringLiteral("qv-send-read"));
  // Read: nothing left to transfer.
  EXPECT_FALSE(f->Screen().Untransferred);
  EXPECT_FALSE(send->isEnabled()) << "転送 on with nothing to transfer";
  EXPECT_FALSE(toCtl->isEnabled());

  // The outward speed halved, typed into its field and entered.
  QLineEdit* vel = f->Field(kQvTagVel, 1);
  const int32_t was = f->Screen().Scr[kQvPhys][1].Vel;
  ASSERT_TRUE(vel->isEnabled());
  // In the field's own decimals.
  const QString shown = vel->text().trimmed();
  const int decimals = shown.contains(u'.') ? int(shown.section(u'.', 1).size()) : 0;
  const QString text = QString::number(shown.toDouble() / 2, 'f', decimals);
  // The first click into a field asks for the loads first: cancelled, the
  // field keeps the focus.
  bool loadsAsked = false;
  user.Will([&](QDialog* d) {
    if (ClassOf(d) != "tavi::TSetLoadCrrier_QVForm") return false;
    loadsAsked = true;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == MsgText(kMsgCancel)) QTest::mouseClick(b, Qt::LeftButton);
    return true;
  });
  QTest::mouseClick(vel, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return loadsAsked; }, 20000)) << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return vel->hasFocus(); })) << ::testing::PrintToString(user.met);
  user.StepDone();
  // Typing replaces the field's value.
  QTest::keyClicks(KeyTarget(), text);
  QTest::keyClick(KeyTarget(), Qt::Key_Return);
  ASSERT_TRUE(f->Screen().Untransferred) << "the speed " << text.toStdString() << " was not taken: "
                                         << ::testing::PrintToString(user.met);
  ASSERT_NE(f->Screen().Scr[kQvPhys][1].Vel, was);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_TRUE(toCtl->isEnabled());
  ShotOfScreen(QStringLiteral("qv-send-changed"));

  // 転送 clicked: off while the transfer runs, off again once it is done.
  bool onWhileBusy = false, busySeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Idle(f)) return;
    busySeen = true;
    onWhileBusy = onWhileBusy || send->isEnabled() || toCtl->isEnabled();
  });
  watch.start(1);
  user.Will(YesTo(kMsgChanged));  // "the data have changed; transfer them?"
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Idle(f) && !f->Screen().Untransferred; }, 60000))
      << ::testing::PrintToString(user.met);
  watch.stop();
  user.StepDone();
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  ShotOfScreen(QStringLiteral("qv-send-done"));
  EXPECT_TRUE(busySeen);
  EXPECT_FALSE(onWhileBusy) << "a transfer button on while the transfer ran";
  EXPECT_FALSE(send->isEnabled()) << "転送 on once everything was transferred";
  EXPECT_FALSE(toCtl->isEnabled());
  EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("tbtnSaveFile"))->isEnabled());
}

}  // namespace
}  // namespace untransferred_test
}  // namespace tavi::test
