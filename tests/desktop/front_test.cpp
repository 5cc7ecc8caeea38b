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
// The main window starts as the program does (a new user's settings, which
// name only the port device, as scripts/run.sh writes them) against the
// simulator program, and the user goes through the tool bar and the menus
// with the mouse and the keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/MainForm.h"
#include "common/MsgBox.h"
#include "frequency/tool/FranaForms.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"

namespace tavi::test {
namespace {

// The widget's own class, also where it declares no meta-object.
std::string ClassOf(const QObject* o) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
  const std::string cls = status == 0 && name ? name : o->metaObject()->className();
  std::free(name);
  return cls;
}

// Waits until the main window has the focus with no dialog in front of it,
// and keeps it for a moment (a question the program asks by itself, such as
// the enable switch's after the connection, may come up meanwhile and is
// answered first).
bool QuietInFront(QWidget* main) {
  auto quiet = [main] { return QApplication::activeWindow() == main && !QApplication::activeModalWidget(); };
  QElapsedTimer total;
  total.start();
  while (total.elapsed() < 60000) {
    if (!WaitFor(quiet, 20000)) return false;
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 500 && quiet()) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (quiet()) return true;
  }
  return false;
}

// The user at the screen: answers each modal dialog with its buttons once
// it has come up and the window manager has given it the focus (or after a
// while on a slow display), as a user answers what is in front of them.
// A question in a message box the program asks by itself is declined (No,
// else OK), as the census does: nothing the case does not ask for goes on;
// the other dialogs are answered as the case says.
class User {
 public:
  using Answer = std::function<bool(QDialog*)>;  // false: not the dialog it answers
  User() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(20);
  }
  // Answers for every dialog to come, and for those of the step the user
  // takes now; tried in turn on each.
  void Always(Answer a) { always_.push_back(std::move(a)); }
  void Will(Answer a) { now_.push_back(std::move(a)); }
  void StepDone() { now_.clear(); }
  // What was answered, in order: the dialog's class (a box: its text).
  std::vector<std::string> met;
  // Dialogs without an answer (a progress dialog that ends by itself).
  std::vector<std::string> others;
  // Those of them still open after a long while, closed by the watch.
  std::vector<std::string> closed;

 private:
  void Look() {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) {
      waiting_ = nullptr;
      return;
    }
    if (waiting_ != d) {
      waiting_ = d;
      since_.start();
      answered_ = false;
    }
    if (answered_) {
      // A dialog no answer fits (a progress dialog ends by itself): left
      // alone for as long as the slowest of them takes on a loaded machine
      // (the connection check of a whole line), then closed so that the
      // case goes on to fail, and said so.
      if (since_.elapsed() > 90000) {
        closed.push_back(ClassOf(d));
        d->reject();
      }
      return;
    }
    // Once it has the focus: the window manager has shown and activated it.
    if (QApplication::activeWindow() != d && since_.elapsed() < 5000) return;
    answered_ = true;
    // Answered from an event of its own: the answer may bring up further
    // dialogs (the warning after the choice), which this watch answers too.
    QTimer::singleShot(0, d, [this, d] { Reply(d); });
  }
  void Reply(QDialog* d) {
    if (auto* box = qobject_cast<QMessageBox*>(d)) {
      met.push_back("box: " + box->text().toStdString());
      QAbstractButton* b = box->button(QMessageBox::No);
      if (!b) b = box->button(QMessageBox::Ok);
      if (!b) b = box->defaultButton();
      if (b) b->click();
      return;
    }
    met.push_back(ClassOf(d));
    for (const auto* list : {&now_, &always_})
      for (const Answer& a : *list)
        if (a(d)) return;
    others.push_back(ClassOf(d));
  }

  QTimer timer_;
  std::vector<Answer> always_, now_;
  QPointer<QDialog> waiting_;
  bool answered_ = false;
  QElapsedTimer since_;
};

// Clicks a button of the dialog by its name; false when it has none shown
// and enabled.
bool Click(QDialog* d, const char* name) {
  auto* b = d->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// The axis dialog: the axis clicked in the list of offered axes, moved over
// with the single-arrow button, and OK.
User::Answer ChooseAxis(int axis) {
  return [axis](QDialog* d) {
    if (ClassOf(d) != "tavi::TSelectForm") return false;
    auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    if (!list) return false;
    for (int i = 0; i < list->count(); ++i) {
      if (!list->item(i)->text().contains(QString::number(axis))) continue;
      const QRect r = list->visualItemRect(list->item(i));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
      Click(d, "bSelectOne");
      break;
    }
    return Click(d, "bOK");
  };
}

// The tuning tool's axis dialog: online work on the axis, OK.
User::Answer TuneOnline(int axis) {
  return [axis](QDialog* d) {
    if (ClassOf(d) != "tavi::TSlctAxisRavEriZeviForm") return false;
    Click(d, "rbOnLine");
    if (auto* c = d->findChild<QComboBox*>(QStringLiteral("cmbNoAxis"))) {
      const int i = c->findText(QString::number(axis));
      if (i >= 0) c->setCurrentIndex(i);
    }
    return Click(d, "btnOk");
  };
}

// A dialog of the class answered with the named button.
User::Answer Press(const char* cls, const char* button) {
  return [cls, button](QDialog* d) { return ClassOf(d) == cls && Click(d, button); };
}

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
  // Once the line is up the controllers answer this many ms late, as on a
  // loaded machine: a window reads its controller for seconds, its
  // controls disabled meanwhile, while the user goes on.
  int lateMs = 0;
  // The user starts once the first question after the connection has been
  // answered: the next one (the MANU mode choice) comes while the window
  // opens and reads.
  bool afterFirstQuestion = false;
};

class FrontAfterQuestion : public ::testing::TestWithParam<FrontCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "runs on an X display with a window manager: tests/support/run_under_wm.sh";
  }
  void TearDown() override {
    EndMainWindow(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The program against the simulator with these options, as a new user
  // starts it; the MANU mode choice after the connection scan answered with
  // its button.
  void Start(const QStringList& simArgs, int axes) {
    SetMsgBoxHook({});  // real boxes, answered by the user
    // The MANU mode as offered, each time the program asks; the warning
    // before a recording engine starts accepted.
    user.Always(Press("tavi::TSlctModeManuForm", "Button1"));
    user.Always(Press("tavi::TLowSpeedWarnForm", "btnYes"));
    ASSERT_TRUE(run.Start(simArgs)) << "the simulator did not start";
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() >= axes; }, 60000))
        << "not every axis connected: " << AxisNodes() << " " << ::testing::PrintToString(user.met)
        << ", closed unanswered " << ::testing::PrintToString(user.closed);
    // The program maximises its window after the scan; the window manager
    // frames it.
    ASSERT_TRUE(WaitFor([&] { return w->isMaximized() && QApplication::activeWindow() == w.get(); }, 20000))
        << "the main window is not maximised and active";
    ASSERT_TRUE(WaitFor([&] { return w->frameGeometry().top() < w->geometry().top(); }, 20000))
        << "no window manager frames the main window";
    user.others.clear();  // the connection check's progress
  }
  // A line to the simulator's control FIFO, which args asked for ("fault
  // late ms=200 count=-1").
  QStringList WithControl(QStringList args) {
    control = QStringLiteral("/tmp/tavi-sim-control-%1").arg(::getpid());
    return args << QStringLiteral("--control") << control;
  }
  bool SimControl(const QString& line) {
    const int fd = ::open(control.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const QByteArray text = line.toLatin1() + '\n';
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
  }
  // Whether the user has answered a box since the connection (the first
  // question after it, message 1892).
  bool BoxMet() const {
    for (const std::string& m : user.met)
      if (m.rfind("box: ", 0) == 0) return true;
    return false;
  }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }

  // The tool bar's button clicked with the mouse.
  void ClickTool(const char* name) {
    auto* b = w->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(WaitFor([b] { return b->isEnabled(); }, 10000)) << name << " stays disabled";
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // A command chosen in the menus with the keys: Alt and the menu's
  // underlined letter, then each item's underlined letter, typed into the
  // widget that has the focus.
  void ChooseMenu(const std::vector<const char*>& path) {
    for (size_t i = 0; i < path.size(); ++i) {
      QAction* a = w->Act(QString::fromLatin1(path[i]));
      ASSERT_NE(a, nullptr) << path[i];
      if (i + 1 == path.size()) {
        ASSERT_TRUE(WaitFor([a] { return a->isEnabled(); }, 10000)) << path[i];
      }
      const QKeySequence seq = QKeySequence::mnemonic(a->text());
      ASSERT_FALSE(seq.isEmpty()) << path[i] << " has no underlined letter";
      const Qt::Key key = Qt::Key(seq[0].key());
      QWidget* target = i == 0 ? QApplication::focusWidget() : QApplication::activePopupWidget();
      if (!target) target = w.get();
      QTest::keyClick(target, key, i == 0 ? Qt::AltModifier : Qt::NoModifier);
      if (QMenu* m = a->menu()) {
        ASSERT_TRUE(WaitFor([m] { return QApplication::activePopupWidget() == m; }, 5000))
            << "the menu " << path[i] << " did not open";
      }
    }
  }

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

  ProgramRun run;
  QString control;
  std::unique_ptr<TMainForm>& w = run.w;
  User user;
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
        << "the main window did not get the focus back";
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

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Desktop, FrontAfterQuestion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrontCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi::test
