// The keyboard after the program's dialogs (tests/support/run_under_wm.sh:
// Xvfb managed by openbox), the program started as a new user starts it
// against the simulator as its README starts it.
//
// A dialog closes and the program's next dialog comes up at once; the
// program reads the window manager's handing back of the focus to the
// main window only then, and the next dialog goes again within that one
// pass of the event loop, before the window manager has given it the focus
// (a box closed as soon as it came; a busy machine makes the same race
// common with any two dialogs). The X
// server's focus is on the main window then; the program's keyboard must
// be there too: the main window active for Qt, not the gone dialog, not
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/desktop/DesktopUser.h"

namespace tavi::test {
namespace {

// How often the pair of dialogs comes: the window manager and the program
// race, and the focus was lost in some rounds of ten (two to nine), not in
// all.
constexpr int kRounds = 20;

class FocusAfterDialogs : public OnTheDesktop<::testing::Test> {};

// Twenty rounds of a dialog and a next one gone at once: after each, the
// main window active for Qt, as it is for the window manager and the X
// server.
TEST_F(FocusAfterDialogs, ADialogGoneBeforeTheWindowManagerFocusedItLeavesTheKeyboardWithTheMainWindow) {
  Start({QStringLiteral("--axes"), QStringLiteral("1")}, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  std::vector<std::string> lost;
  for (int round = 1; round <= kRounds; ++round) {
    QDialog first(w.get());
    first.setModal(true);
    first.show();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &first; }, 20000))
        << "round " << round << ": the first dialog did not get the focus: " << FrontText(w.get());
    first.hide();
    {
      QDialog next(w.get());
      next.setModal(true);
      next.show();
      QCoreApplication::processEvents();
      next.hide();
    }
    if (!WaitFor([&] { return QApplication::activeWindow() == w.get(); }, 10000)) {
      // Lost by the program where the X server's focus is on one of its
      // windows; where the window manager has left it on a window of its
      // own (it may, beside load, once it has managed a window already
      // gone), the round is told, not laid on the program.
      if (QWidget* x = XFocusWindow(); x && x != QApplication::activeWindow())
        lost.push_back("round " + std::to_string(round) + ": " + FrontText(w.get()));
      else
        std::printf("round %d: the window manager left the focus off the program: %s\n", round,
                    FrontText(w.get()).c_str());
    }
    // Whatever came of the round, the next starts from the main window.
    if (QApplication::activeWindow() != w.get()) {
      w->activateWindow();
      WaitFor([&] { return QApplication::activeWindow() == w.get(); }, 5000);
    }
  }
  EXPECT_EQ(lost, std::vector<std::string>{}) << "of " << kRounds << " rounds";
}

}  // namespace
}  // namespace tavi::test
