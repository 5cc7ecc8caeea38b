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
#include <QByteArray>
#include <QByteArrayView>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QScreen>
#include <QString>
#include <QTest>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/MsgText.h"
#include "frequency/tool/FranaForms.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"
#include "tests/support/InSight.h"

namespace tavi::test {
namespace {

struct FrontCase {
  const char* name;
  std::vector<const char*> simArgs;
  int axes;
  std::vector<Step> before;  // the windows the user opens first
  Step open;                 // the window that must come in front
  // Once the line is up the controllers answer this many ms late, as on a
  // loaded machine: a window reads its controller for seconds, its
  // controls disabled meanwhile, while the user goes on.
  int lateMs = 0;
  // The user starts once the first question after the connection has been
  // answered: the next one (the MANU mode choice) comes while the window
  // opens and reads.
  bool afterFirstQuestion = false;
};


class FrontAfterQuestion : public OnTheDesktop<::testing::TestWithParam<FrontCase>> {
 protected:
  QMdiSubWindow* Take(const Step& step) { return TakeStep(*this, step); }
  // Whether the user has answered a box since the connection (the first
  // question after it, message 1892).
  bool BoxMet() const {
    for (const std::string& m : user.met)
      if (m.rfind("box: ", 0) == 0) return true;
    return false;
  }

  // What the user meets once the focus is back in the main window: the new
  // window active, on top, holding the focus. Empty when all holds.
  std::string NotInFront(QMdiSubWindow* sub) {
    if (!sub) return "the window did not open";
    // The window manager gives the focus back to the main window once the
    // last dialog has gone; all that follows from that has happened a
    // moment later.
    if (const ::testing::AssertionResult back = QuietInFront(w.get()); !back)
      return std::string("the main window did not get the focus back and keep it: ") + back.message();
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
  Start(c.lateMs > 0 ? WithControl(args) : args, c.axes);
  if (HasFatalFailure()) return;
  if (c.afterFirstQuestion) {
    ASSERT_TRUE(WaitFor([this] { return BoxMet(); }, 20000))
        << "no question after the connection: " << ::testing::PrintToString(user.met);
    // The user goes on once the window manager has given the focus back.
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == w.get() && !QApplication::activeModalWidget(); },
                        20000))
        << "the main window did not get the focus back: " << FrontText(w.get());
  }
  if (c.lateMs > 0) {
    ASSERT_TRUE(SimControl(QStringLiteral("fault late ms=%1 count=-1").arg(c.lateMs))) << "no simulator control";
  }
  for (const Step& step : c.before) {
    QMdiSubWindow* sub = Take(step);
    ASSERT_NE(sub, nullptr) << step.cls << " did not open: " << ::testing::PrintToString(user.met);
  }
  const size_t metBefore = user.met.size();
  QMdiSubWindow* sub = Take(c.open);
  EXPECT_EQ(NotInFront(sub), "") << c.open.cls << " after " << ::testing::PrintToString(user.met)
                                 << ", left alone " << ::testing::PrintToString(user.others);
  if (c.afterFirstQuestion) {
    const std::vector<std::string> since(user.met.begin() + long(metBefore), user.met.end());
    EXPECT_NE(std::find(since.begin(), since.end(), "tavi::TSlctModeManuForm"), since.end())
        << "the MANU mode choice did not come while the window opened: " << ::testing::PrintToString(user.met);
  }
}

// A register controller that the tuning tools serve, two axes: the axis
// dialogs ask.
const std::vector<const char*> kTwoAxes = {"--axes", "2", "--type", "AA02", "--actuator", "0,2,300"};
const std::vector<const char*> kOneAxis = {"--axes", "1", "--type", "AA02", "--actuator", "0,2,300"};
// The first axis's position editor, as the user opens it first.
const Step kEditor0{"tbPnt", {}, {ChooseAxis(0)}, "tavi::TEditPntForm"};
const Step kMonit1{"tbMoni", {}, {ChooseAxis(1)}, "tavi::TMonitAxisForm"};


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
    // The position editor once more, after the status monitor: the first
    // axis, whose editor is open, is not offered, and the other axis's
    // editor opens at once in front of both.
    {"OpenEditorBack", kTwoAxes, 2, {kEditor0, kMonit1}, kEditor0},
    // On a slow line: the editor of the other axis (the only one offered)
    // in front of the two, holding the focus while it reads with its
    // controls disabled.
    {"EditorReadingOnSlowLine", kTwoAxes, 2, {kEditor0, kMonit1}, {"tbPnt", {}, {}, "tavi::TEditPntForm"}, 200},
    // The MANU mode choice the program asks after the connection comes
    // while the editor the user has just opened reads: once it has gone the
    // editor has the focus again, not the main window's tool bar.
    {"StartQuestionWhileEditorReads", kOneAxis, 1, {}, {"tbPnt", {}, {}, "tavi::TEditPntForm"}, 200, true},
    // The press run window after its question, over the alarm list.
    {"PressRunWindow", {"--axes", "1", "--press", "--fieldbus"}, 1,
     {{"tbErr", {}, {}, "tavi::TErrorForm"}}, {"tbPrgMoni", {}, {}, "tavi::TSrvPrssCtrlForm"}},
};

// The second family's screen of a connected axis, opened from the tool
// bar: once it has read its controller it uses the room the work area
// gives it, its whole face in sight without scrolling (the transfer
// history's last row too), wholly inside the area.
class DesktopUser : public OnTheDesktop<::testing::Test> {
 protected:
  QMdiSubWindow* Take(const Step& step) { return TakeStep(*this, step); }
  // The program against one axis of the second family, with an actuator
  // the tuning library takes; its screen opened from the tool bar, once it
  // has read its controller and the main window has the focus.
  void OpenQvScreen() {
    Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("EC00"),
           QStringLiteral("--actuator"), QStringLiteral("0,2,300")},
          1);
    if (HasFatalFailure()) return;
    qvSub = Take({"tbPnt", {}, {ChooseAxis(0), PositionPassword()}, "tavi::TEditPntQVForm", true});
    ASSERT_NE(qvSub, nullptr) << "the screen did not open: " << ::testing::PrintToString(user.met);
    qv = qobject_cast<TEditPntQVForm*>(qvSub->widget());
    ASSERT_NE(qv, nullptr);
    ASSERT_TRUE(WaitFor([this] { return qv->Steps().AxisXfer < 0 && qv->Steps().StepXfer() == 0; }, 30000))
        << "the screen did not read its controller";
    ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  }
  QMdiSubWindow* qvSub = nullptr;
  TEditPntQVForm* qv = nullptr;
};

TEST_F(DesktopUser, SecondFamilyScreenUsesTheRoomItHas) {
  OpenQvScreen();
  if (HasFatalFailure()) return;
  QMdiSubWindow* sub = qvSub;
  TEditPntQVForm* f = qv;
  // What the controller's values ask of the face is fitted by the frame
  // after the read; judged once the frame has taken it.
  ASSERT_TRUE(FrameSettled(sub)) << "the frame keeps changing";
  const QSize screen = w->screen()->size();
  const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
  if (!dir.isEmpty())
    w->screen()->grabWindow(0).save(
        QStringLiteral("%1/qv-screen-%2x%3.png").arg(dir).arg(screen.width()).arg(screen.height()));
  QMdiArea* area = w->MdiArea();
  EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
      << "the frame " << sub->width() << "x" << sub->height() << " leaves the work area " << area->viewport()->width()
      << "x" << area->viewport()->height();
  auto* body = f->findChild<QScrollArea*>(QStringLiteral("scrollBody"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->verticalScrollBar()->maximum(), 0)
      << "the face scrolls by " << body->verticalScrollBar()->maximum() << " px in a frame of " << sub->height()
      << " px, in a work area " << area->viewport()->height() << " px high";
  EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0) << "the face scrolls sideways";
  QTableWidget* history = f->History();
  EXPECT_TRUE(WhollyInSight(history)) << "the transfer history is not wholly in sight";
  for (const char* name : {"tbtnSaveCtl", "StatusPanel0"})
    EXPECT_TRUE(WhollyInSight(f->findChild<QWidget*>(QString::fromLatin1(name)))) << name;
}

// The second family's load dialog, which the screen brings up by itself
// while the controller's loads wait to be confirmed: each time the user
// enters a field (a click into it, a Tab into it, a click into the field
// that has the focus already), never when the focus only comes back to a
// field, as the window manager hands it back to the main window once the
// dialog has gone. Cancel, or Escape, closes it and writes nothing.
class QvLoadDialogUser : public DesktopUser {
 protected:
  // The load dialog of the screen active, with the focus in it, within ms;
  // else null, and *record tells what was in front meanwhile.
  TSetLoadCrrier_QVForm* DialogInFront(TEditPntQVForm* f, int ms, std::string* record) {
    TSetLoadCrrier_QVForm* d = nullptr;
    CFrontRecord front(w.get());
    WaitFor(
        [&] {
          front.Look(f->LoadDialog());
          d = qobject_cast<TSetLoadCrrier_QVForm*>(QApplication::activeModalWidget());
          return d && d->isVisible() && QApplication::activeWindow() == d && QApplication::focusWidget() &&
                 d->isAncestorOf(QApplication::focusWidget());
        },
        ms);
    *record = front.Text();
    return d && QApplication::activeWindow() == d ? d : nullptr;
  }
  // Requests that change a controller: writes of coils and registers.
  int Writes() {
    int n = 0;
    for (const QByteArray& f : run.sim.Received())
      if (f.size() > 2 && QByteArrayView("\x05\x06\x0F\x10").contains(f[1])) ++n;
    return n;
  }
};

TEST_F(QvLoadDialogUser, CancelledItStaysClosedUntilTheUserEntersAFieldAgain) {
  run.sim.traceLine = true;  // the requests the controller receives, to count the writes
  OpenQvScreen();
  if (HasFatalFailure()) return;
  TEditPntQVForm* f = qv;
  // The loads wait: the read left the focus off the fields.
  ASSERT_TRUE(f->LoadButton()->isEnabled()) << "the tuning library does not take the actuator";
  ASSERT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
  const int writes = Writes();

  QLineEdit* speed = f->Field(kQvTagVel, 1);
  QLineEdit* decel = f->Field(kQvTagDcl, 1);
  QLineEdit* retAcc = f->Field(kQvTagAcc, 0);
  for (QLineEdit* e : {speed, decel, retAcc}) ASSERT_TRUE(WhollyInSight(e));
  auto click = [](QLineEdit* e) { QTest::mouseClick(e, Qt::LeftButton); };
  auto tab = [] { QTest::keyClick(KeyTarget(), Qt::Key_Tab); };
  struct Way {
    const char* how;
    const char* shot;  // the screenshots' name: 1-qv-load-dialog-<shot>-open, -closed
    std::function<void()> enter;
    QLineEdit* entered;
    bool escape;  // else the Cancel button
  };
  const Way ways[] = {
      {"a click into the outward speed", "click-cancel", [&] { click(speed); }, speed, false},
      {"a click into the outward speed, which has the focus", "click-again-escape", [&] { click(speed); }, speed, true},
      {"Tab into the outward deceleration", "tab-cancel", tab, decel, false},
      {"a click into the return acceleration", "click-other-escape", [&] { click(retAcc); }, retAcc, true},
      // The tool bar's button takes no focus: the field keeps it.
      {"the tool bar's load button", "button-cancel", [&] { QTest::mouseClick(f->LoadButton(), Qt::LeftButton); },
       retAcc, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.how);
    way.enter();
    std::string front;
    TSetLoadCrrier_QVForm* d = DialogInFront(f, 10000, &front);
    ASSERT_NE(d, nullptr) << "the load dialog did not come up in front within 10 s: it is "
                          << (f->LoadDialog() ? "open" : "not open") << "; in front meanwhile:" << front;
    EXPECT_TRUE(d->windowTitle().contains(MsgText(1158))) << d->windowTitle().toStdString();
    QPointer<TSetLoadCrrier_QVForm> alive(d);
    const QString shot = QStringLiteral("1-qv-load-dialog-") + QString::fromLatin1(way.shot);
    ShotOfScreen(shot + QStringLiteral("-open"));
    if (way.escape) {
      QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    } else {
      QPushButton* cancel = nullptr;
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == MsgText(70)) cancel = b;
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitFor([&] { return !alive || !alive->isVisible(); }, 5000)) << "the dialog did not close";
    // The window manager gives the focus back to the main window, and the
    // screen to the field the user had entered; the dialog stays closed.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w.get(); }, 20000))
        << "the main window did not get the focus back: " << FrontText(w.get());
    WaitFor([] { return false; }, 1500);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "the load dialog came up again by itself";
    ASSERT_EQ(f->LoadDialog(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), w.get());
    EXPECT_EQ(QApplication::focusWidget(), way.entered) << "the focus did not come back to the field";
    ShotOfScreen(shot + QStringLiteral("-closed"));
  }
  EXPECT_EQ(Writes(), writes) << "the controller was written to";
}

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Desktop, FrontAfterQuestion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrontCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi::test
