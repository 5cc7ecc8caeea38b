// The grid cell chooser's list on the desktop (tests/support/run_under_wm.sh:
// Xvfb managed by openbox), the program started as a new user starts it
// against a servo press: the press program table opened from the axis
// tree, a double click on program 0's press mode, and the list opened with
// Alt+Down typed on the keyboard. It shows nine of the ten modes whole and
// a scroll bar for the tenth, as the user sees it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollBar>

#include <string>
#include <vector>

#include "press/PrssItem.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/PressTable.h"
#include "tests/support/ListLines.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"

namespace tavi::test {
namespace celllist_test {
namespace {

class CellChooserOnTheDesktop : public OnTheDesktop<::testing::Test> {};

TEST_F(CellChooserOnTheDesktop, ThePressModeListOpensWithNineLines) {
  TPrgrmTblSrvPrssForm* form = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenPressProgramTable(*this, &form));

  // In the chooser, once it has the keys: Alt+Down opens the list; Escape
  // closes it, and the chooser is cancelled.
  SListLines shown;
  bool scrolls = false, opened = false;
  user.Will([&](QDialog* d) {
    if (ClassOf(d) != "tavi::TInputGridDlgForm") return false;
    auto* list = d->findChild<QComboBox*>(QStringLiteral("cbSlctVal"));
    QAbstractItemView* view = list ? list->view() : nullptr;
    xcb_connection_t* c = wmtitle::Connection();
    if (view && c && QApplication::focusWidget() == list && xkeys::Type(c, xkeys::kDown, {xkeys::kAltLeft}) &&
        WaitFor([view] { return view->isVisible() && LinesShown(view).whole > 0; }, 5000)) {
      opened = true;
      shown = LinesShown(view);
      scrolls = view->verticalScrollBar()->isVisible();
      ShotOfScreen(QStringLiteral("cell-chooser-list"));
      xkeys::Type(c, xkeys::kEscape);
      WaitFor([view] { return !view->isVisible(); }, 5000);
    }
    return Click(d, "btCancel");
  });
  ASSERT_NO_FATAL_FAILURE(DoubleClickProgramCell(form, kPiMode));
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return !user.met.empty() && user.met.back() == "tavi::TInputGridDlgForm"; }))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  ASSERT_TRUE(opened) << "the list did not open on Alt+Down: " << FrontText(w.get());
  EXPECT_EQ(shown.whole, 9);
  EXPECT_FALSE(shown.cut) << "a line is cut at the list's edge";
  EXPECT_TRUE(scrolls) << "no scroll bar for the tenth mode";
}

}  // namespace
}  // namespace celllist_test
}  // namespace tavi::test
