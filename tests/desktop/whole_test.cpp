// Windows whole on the screen as they open, on a desktop with a window
// manager (tests/support/run_under_wm.sh, at 1280 x 800 unless given
// another size): the program started as a new user starts it, each window
// opened through the main window's menus and its questions answered with
// their buttons (tests/desktop/DesktopUser.h), and then what the user sees
// of it, without scrolling anything: every control of every page of the
// tuning window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <string>
#include <vector>

#include "chart/CustomChart.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/ChartInSight.h"
#include "tests/support/InSight.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace {

std::string Name(const QWidget* w) { return w->objectName().isEmpty() ? ClassOf(w) : w->objectName().toStdString(); }

// The controls of a window the user does not wholly see as it stands: cut
// by the frame, the work area or a part that would have to be scrolled;
// and the parts of its charts out of sight.
std::vector<std::string> ControlsCut(QWidget* window) {
  std::vector<std::string> cut;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                         qobject_cast<QComboBox*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<QScrollBar*>(c) ||
                         qobject_cast<QGroupBox*>(c);
    if (!control || !c->isVisible() || c->objectName().isEmpty() || qobject_cast<QComboBox*>(c->parentWidget()))
      continue;
    if (!WhollyInSight(c)) cut.push_back(Name(c));
  }
  for (auto* canvas : window->findChildren<CChartCanvas*>())
    if (canvas->isVisible())
      for (const QString& part : ChartPartsOutOfSight(canvas)) cut.push_back(part.toStdString());
  return cut;
}

class WholeOnTheDesktop : public OnTheDesktop<::testing::Test> {};

// The tuning window opened from the menus on its axis: the frame inside
// the work area, and on each of its pages every control and chart in sight
// without scrolling (no scroll bar shows).
TEST_F(WholeOnTheDesktop, TuningWindowEveryPageWithoutScrolling) {
  Start({QStringLiteral("--type"), QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}, 1);
  if (HasFatalFailure()) return;
  user.Will(TuneOnline(0));
  ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
  if (HasFatalFailure()) return;
  user.StepDone();
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  TVozAzuTuningForm* t = nullptr;
  for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TVozAzuTuningForm*>(s->widget())) t = f;
  ASSERT_NE(t, nullptr) << "the tuning window did not open: " << ::testing::PrintToString(user.met);
  auto* sub = qobject_cast<QMdiSubWindow*>(t->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(sub->geometry()))
      << sub->width() << "x" << sub->height() << " in " << w->MdiArea()->viewport()->width() << "x"
      << w->MdiArea()->viewport()->height();
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    t->ShowPage(page);
    WaitFor([] { return false; }, 100);
    for (auto* body : t->findChildren<QScrollArea*>(QStringLiteral("scrollBody"))) {
      EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
      EXPECT_FALSE(body->verticalScrollBar()->isVisible());
    }
    EXPECT_EQ(ControlsCut(t), std::vector<std::string>{});
    ShotOfScreen(QStringLiteral("tuning-page%1").arg(page));
  }
}

}  // namespace
}  // namespace tavi::test
