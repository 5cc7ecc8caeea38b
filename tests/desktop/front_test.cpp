// Windows that open after a question come in front, on a desktop with a
// window manager (tests/support/run_under_wm.sh runs this program on Xvfb
// managed by openbox): an action asks something modally (which axis, a
// warning, a choice), the user answers with the dialog's buttons, the
// dialog goes and the window manager hands the focus back to the main
// window, and then the new window must be the work area's active window,
// on top of the others, holding the focus, with the main window the active
// one. Without a window manager the focus never leaves the main window, so
// an offscreen test cannot see a window that loses it again.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QString>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

#include "frequency/tool/FranaForms.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"

namespace tavi::test {
namespace {

// One step of the user: a tool bar button clicked, or a command chosen in
// the menus with the keys; the dialogs on the way answered; the window of
// the class that comes up.
struct Step {
  const char* tool;                // the tool bar button, or null
  std::vector<const char*> menu;   // else the menus' and the command's action names
  std::vector<User::Answer> answers;
  const char* cls;
  // The user goes on as soon as the window is there (it may still be
  // reading its controller), else once the main window has kept the focus
  // for a moment.
  bool atOnce = false;
};

struct FrontCase {
  const char* name;
  std::vector<const char*> simArgs;
  int axes;
  std::vector<Step> before;  // the windows the user opens first
  Step open;                 // the window that must come in front
};

class FrontAfterQuestion : public OnTheDesktop<::testing::TestWithParam<FrontCase>> {
 protected:
  // Takes the step; the window it brought up: a new child of the class, or
  // the one of the class that was open already.
  QMdiSubWindow* Take(const Step& step) {
    const QList<QMdiSubWindow*> was = w->MdiArea()->subWindowList();
    for (const User::Answer& a : step.answers) user.Will(a);
    if (step.tool)
      ClickTool(step.tool);
    else
      ChooseMenu(step.menu);
    user.StepDone();
    // The user goes on once the window manager has given the focus back.
    if (step.atOnce)
      WaitFor([this] { return QApplication::activeWindow() == w.get(); }, 20000);
    else
      QuietInFront(w.get());
    QMdiSubWindow* old = nullptr;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) {
      if (!s->widget() || ClassOf(s->widget()) != step.cls) continue;
      if (!was.contains(s)) return s;
      old = s;
    }
    return old;
  }

  // What the user meets once the focus is back in the main window: the new
  // window active, on top, holding the focus. Empty when all holds.
  std::string NotInFront(QMdiSubWindow* sub) {
    if (!sub) return "the window did not open";
    // The window manager gives the focus back to the main window once the
    // last dialog has gone; all that follows from that has happened a
    // moment later.
    if (!QuietInFront(w.get())) return "the main window did not get the focus back and keep it";
    Shot(sub);
    std::string out;
    QMdiArea* area = w->MdiArea();
    auto name = [](const QWidget* x) { return x ? ClassOf(x) + " '" + x->objectName().toStdString() + "'" : "none"; };
    if (QApplication::activeWindow() != w.get()) out += "the active window is " + name(QApplication::activeWindow()) + "; ";
    if (area->activeSubWindow() != sub)
      out += "the active child is " + name(area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr) + "; ";
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !sub->isAncestorOf(focus)) out += "the focus is in " + name(focus) + "; ";
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    if (stack.isEmpty() || stack.last() != sub)
      out += "on top is " + name(stack.isEmpty() || !stack.last()->widget() ? nullptr : stack.last()->widget()) + "; ";
    if (!sub->isVisible() || sub->isMinimized()) out += "not shown; ";
    // Nothing covers its title bar.
    const QPoint title = sub->mapTo(area->viewport(), QPoint(sub->width() / 2, 4));
    QWidget* hit = area->viewport()->childAt(title);
    if (hit != sub && !sub->isAncestorOf(hit)) out += "its title bar is covered by " + name(hit) + "; ";
    return out;
  }

  // The screen as the user sees it, into TAVI_SHOTS_DIR when given.
  void Shot(QMdiSubWindow* sub) const {
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (dir.isEmpty() || !sub || !sub->widget()) return;
    const QString name = QString::fromStdString(ClassOf(sub->widget())).remove(QStringLiteral("tavi::"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/front-%1.png").arg(name));
  }
};

TEST_P(FrontAfterQuestion, TheNewWindowIsActiveOnTopWithTheFocus) {
  const FrontCase& c = GetParam();
  QStringList args;
  for (const char* a : c.simArgs) args << QString::fromLatin1(a);
  Start(args, c.axes);
  if (HasFatalFailure()) return;
  for (const Step& step : c.before) {
    QMdiSubWindow* sub = Take(step);
    ASSERT_NE(sub, nullptr) << step.cls << " did not open: " << ::testing::PrintToString(user.met);
  }
  QMdiSubWindow* sub = Take(c.open);
  EXPECT_EQ(NotInFront(sub), "") << c.open.cls << " after " << ::testing::PrintToString(user.met)
                                 << ", left alone " << ::testing::PrintToString(user.others);
}

// A register controller that the tuning tools serve, two axes: the axis
// dialogs ask.
const std::vector<const char*> kTwoAxes = {"--axes", "2", "--type", "AA02", "--actuator", "0,2,300"};
// The first axis's position editor, as the user opens it first.
const Step kEditor0{"tbPnt", {}, {ChooseAxis(0)}, "tavi::TEditPntForm"};
const Step kMonit1{"tbMoni", {}, {ChooseAxis(1)}, "tavi::TMonitAxisForm"};

// The frequency tool's data source: the controller, OK.
User::Answer FranaFromController() {
  return [](QDialog* d) {
    auto* f = qobject_cast<TFranaSlctDatForm*>(d);
    if (!f) return false;
    if (f->rbCtl->isEnabled()) QTest::mouseClick(f->rbCtl, Qt::LeftButton);
    QTest::mouseClick(f->btnOk, Qt::LeftButton);
    return true;
  };
}

const FrontCase kCases[] = {
    // The position editor over the main window, whose tool bar had the focus.
    {"PositionEditor", kTwoAxes, 2, {}, kEditor0},
    // The off-board tuning window over the editor the user came from; the
    // warning before its recording engine answered too.
    {"TuningWindow", kTwoAxes, 2, {kEditor0},
     {nullptr, {"MenuPara", "MenuParaTool", "ParaRavEriZevi"}, {TuneOnline(0)}, "tavi::TVozAzuTuningForm"}},
    {"ParameterEditor", kTwoAxes, 2, {kEditor0}, {"tbPara", {}, {ChooseAxis(1)}, "tavi::TEditParaModbusForm"}},
    {"StatusMonitor", kTwoAxes, 2, {kEditor0}, kMonit1},
    {"AlarmList", kTwoAxes, 2, {kEditor0}, {"tbErr", {}, {ChooseAxis(1)}, "tavi::TErrorForm"}},
    {"VelocityMonitor", kTwoAxes, 2, {kEditor0}, {"tbVelCur", {}, {ChooseAxis(1)}, "tavi::TMonitVelCurForm"}},
    {"ServoMonitor", kTwoAxes, 2, {kEditor0},
     {nullptr, {"MenuMoni", "MoniSrvBuf"}, {ChooseAxis(1)}, "tavi::TMonitSrvBufForm"}},
    {"FrequencyTool", kTwoAxes, 2, {kEditor0},
     {nullptr, {"MenuPara", "MenuParaTool", "ParaFrana"}, {FranaFromController()}, "tavi::TFranaMainForm"}},
    // A new position table in the format offered.
    {"NewPositionTable", kTwoAxes, 2, {kEditor0},
     {"tbNew", {}, {Press("tavi::TSlctPosFrmtForm", "Button1")}, "tavi::TEditPntForm"}},
    // The editor reading its controller behind the window opened meanwhile
    // stays behind when it has read.
    {"EditorReadingBehind", kTwoAxes, 2, {{"tbPnt", {}, {ChooseAxis(0)}, "tavi::TEditPntForm", true}}, kMonit1},
    // The open editor of the chosen axis comes back in front of the window
    // opened after it.
    {"OpenEditorBack", kTwoAxes, 2, {kEditor0, kMonit1}, kEditor0},
    // The press run window after its question, over the alarm list.
    {"PressRunWindow", {"--axes", "1", "--press", "--fieldbus"}, 1,
     {{"tbErr", {}, {}, "tavi::TErrorForm"}}, {"tbPrgMoni", {}, {}, "tavi::TSrvPrssCtrlForm"}},
};

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Desktop, FrontAfterQuestion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrontCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi::test
