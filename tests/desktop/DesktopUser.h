#pragma once
// A user at a desktop with a window manager (tests/support/run_under_wm.sh
// runs the desktop tests on Xvfb managed by openbox). The main window
// starts as the program does (a new user's settings, which name only the
// port device, as scripts/run.sh writes them) against the simulator
// program; the user goes through the tool bar and the menus with the mouse
// and the keys, and answers each modal dialog with its buttons once the
// window manager has given it the focus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QByteArray>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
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
#include <string>
#include <typeinfo>
#include <vector>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "frequency/tool/FranaForms.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/WmTitle.h"

namespace tavi::test {

// The widget's own class, also where it declares no meta-object.
inline std::string ClassOf(const QObject* o) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
  const std::string cls = status == 0 && name ? name : o->metaObject()->className();
  std::free(name);
  return cls;
}

// The program's shown window that has the X server's input focus, else
// null (the focus on another client's window, the window manager's own,
// or none).
inline QWidget* XFocusWindow() {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return nullptr;
  xcb_window_t focus = XCB_NONE;
  if (xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
    focus = f->focus;
    std::free(f);
  }
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->internalWinId() && xcb_window_t(top->internalWinId()) == focus) return top;
  return nullptr;
}

// Which window the window manager names active and which has the X
// server's input focus, for a failure's message.
inline std::string WmFocusText(const QWidget* main) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return "no X connection";
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_window_t active = XCB_NONE;
  const xcb_atom_t atom = wmtitle::Atom(c, "_NET_ACTIVE_WINDOW");
  if (xcb_get_property_reply_t* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
    if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
      active = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
  }
  xcb_window_t focus = XCB_NONE;
  if (xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
    focus = f->focus;
    std::free(f);
  }
  const auto mainId = xcb_window_t(main->winId());
  auto name = [mainId](xcb_window_t w) {
    if (w == mainId) return std::string("the main window");
    if (w == XCB_NONE) return std::string("none");
    // Another of the program's windows by its class (a dialog), else its id.
    for (const QWidget* top : QApplication::topLevelWidgets())
      if (top->internalWinId() && xcb_window_t(top->internalWinId()) == w)
        return std::string(top->metaObject()->className()) + (top->isVisible() ? "" : " (hidden)");
    return "window 0x" + QByteArray::number(w, 16).toStdString();
  };
  return "the window manager's active window is " + name(active) + ", the X input focus on " + name(focus);
}

// What Qt holds in front (its active window, the dialog in front, the
// widget with the keyboard focus) beside what the window manager and the
// X server hold: a failed wait for a window in front tells which side
// lost it.
inline std::string FrontText(const QWidget* main) {
  auto name = [](const QWidget* x) {
    return x ? std::string(x->metaObject()->className()) + " '" + x->objectName().toStdString() + "'"
             : std::string("none");
  };
  return "Qt's active window is " + name(QApplication::activeWindow()) + ", the dialog in front " +
         name(QApplication::activeModalWidget()) + ", the keyboard focus on " + name(QApplication::focusWidget()) +
         "; " + WmFocusText(main);
}

// What the X server and the window manager hold of one of the program's
// windows, for a failure's message: whether the X server shows it, whether
// the window manager has taken it in (the state it sets on each window it
// manages), the states it names for it (a window it refused the focus asks
// for attention), and whether the window manager runs or stands still.
inline std::string WmWindowText(const QWidget* w) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c || !w || !w->internalWinId()) return "the window has no X window";
  const auto id = xcb_window_t(w->internalWinId());
  std::string out = "its X window ";
  if (xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr)) {
    out += a->map_state == XCB_MAP_STATE_VIEWABLE ? "shown" : a->map_state == XCB_MAP_STATE_UNVIEWABLE ? "mapped unseen" : "unmapped";
    std::free(a);
  } else {
    out += "gone";
  }
  const xcb_atom_t wmState = wmtitle::Atom(c, "WM_STATE");
  std::vector<uint32_t> managed;
  if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, wmState, 0, 2), nullptr)) {
    if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
      managed.push_back(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
  }
  out += managed.empty() ? ", not taken in by the window manager"
                         : managed[0] == 1 ? ", managed" : managed[0] == 3 ? ", managed iconic" : ", withdrawn";
  std::string states;
  const xcb_atom_t netState = wmtitle::Atom(c, "_NET_WM_STATE");
  if (xcb_get_property_reply_t* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, id, netState, XCB_ATOM_ATOM, 0, 32), nullptr)) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; r->format == 32 && i < xcb_get_property_value_length(r) / 4; ++i) {
      if (xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr)) {
        states += " " + std::string(xcb_get_atom_name_name(n), size_t(xcb_get_atom_name_name_length(n)))
                            .substr(std::string("_NET_WM_STATE_").size());
        std::free(n);
      }
    }
    std::free(r);
  }
  out += ", states:" + (states.empty() ? std::string(" none") : states);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::vector<uint32_t> pid = wmtitle::Cardinals(c, root, "_OPENBOX_PID");
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid.empty() ? 0 : pid.front()));
  const QByteArray line = !pid.empty() && stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
  const qsizetype close = line.lastIndexOf(')');
  const char run = close > 0 && close + 2 < line.size() ? line[close + 2] : '?';
  out += run == 'T' || run == 't' ? "; openbox stands still" : run == '?' ? "; openbox not found" : "; openbox runs";
  return out;
}

// What is in front as it changes while a wait runs (what Qt, the window
// manager and the X server hold, and what they hold of the window waited
// for), each change with the ms since the wait began: a wait that gives up
// tells which side failed, and when.
class CFrontRecord {
 public:
  explicit CFrontRecord(const QWidget* main) : main_(main) { clock_.start(); }
  void Look(const QWidget* window) {
    const std::string now = FrontText(main_) + (window ? "; the window waited for: " + WmWindowText(window) : "");
    if (now == last_) return;
    last_ = now;
    text_ += "\n  +" + std::to_string(clock_.elapsed()) + " ms: " + now;
  }
  const std::string& Text() const { return text_; }

 private:
  const QWidget* main_;
  QElapsedTimer clock_;
  std::string last_;
  std::string text_;
};

// The longest the main window may take to come back in front after a step:
// the window the step opens may read its controller for many seconds on a
// loaded machine or a slow line first.
constexpr int kQuietInFrontMs = 60000;

// Waits until what the step brought about is there (done, when given: the
// window it opens) with the main window holding the focus and no dialog in
// front of it, and until that has held for a moment (a question the program
// asks by itself, such as the enable switch's after the connection, may
// come up meanwhile and is answered first). Fails telling what was in
// front and whether done held.
inline ::testing::AssertionResult QuietInFront(QWidget* main, const std::function<bool()>& done = {}) {
  auto inFront = [main] { return QApplication::activeWindow() == main && !QApplication::activeModalWidget(); };
  auto quiet = [&] { return inFront() && (!done || done()); };
  QElapsedTimer total;
  total.start();
  int broken = 0;
  while (total.elapsed() < kQuietInFrontMs) {
    if (!WaitFor(quiet, int(kQuietInFrontMs - total.elapsed()))) break;
    // Quiet for half a second: it held.
    if (!PumpUntil([&] { return !quiet(); }, 500)) return ::testing::AssertionSuccess();
    ++broken;
  }
  auto name = [](const QWidget* x) { return x ? ClassOf(x) + " '" + x->objectName().toStdString() + "'" : "none"; };
  auto failure = ::testing::AssertionFailure();
  failure << "after " << total.elapsed() << " ms the active window is " << name(QApplication::activeWindow())
          << ", the dialog in front " << name(QApplication::activeModalWidget());
  if (done) failure << ", what the step brings about is " << (done() ? "there" : "not there");
  if (broken > 0) failure << "; in front and quiet " << broken << " times, each for less than half a second";
  failure << "; " << WmFocusText(main);
  return failure;
}

// The user at the screen: answers each modal dialog with its buttons once
// it has come up and the window manager has given it the focus (or after a
// while on a slow display), as a user answers what is in front of them.
// A question in a message box the program asks by itself is declined (No,
// else OK), as the census does: nothing the case does not ask for goes on;
// the other dialogs, and the questions a case answers, are answered as the
// case says.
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
  // Those of them still open after a long while, closed by the watch (a
  // dialog the case did not expect: the case fails naming it).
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
        closed.push_back(ClassOf(d) + " '" + d->windowTitle().toStdString() + "'");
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
    auto* box = qobject_cast<QMessageBox*>(d);
    met.push_back(box ? "box: " + box->text().toStdString() : ClassOf(d));
    for (const auto* list : {&now_, &always_})
      for (const Answer& a : *list)
        if (a(d)) return;
    if (box) {
      QAbstractButton* b = box->button(QMessageBox::No);
      if (!b) b = box->button(QMessageBox::Ok);
      if (!b) b = box->defaultButton();
      if (b) b->click();
      return;
    }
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
inline bool Click(QDialog* d, const char* name) {
  auto* b = d->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// A question whose text starts with the message answered Yes (the step's
// own question; the others are declined).
inline User::Answer YesTo(int message) {
  return [message](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box || !box->text().startsWith(MsgText(message))) return false;
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    if (!yes) return false;
    QTest::mouseClick(yes, Qt::LeftButton);
    return true;
  };
}

// The axis dialog: the axis clicked in the list of offered axes, moved over
// with the single-arrow button, and OK.
inline User::Answer ChooseAxis(int axis) {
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
inline User::Answer TuneOnline(int axis) {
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

// The frequency tool's data source: the controller, OK.
inline User::Answer FranaFromController() {
  return [](QDialog* d) {
    auto* f = qobject_cast<TFranaSlctDatForm*>(d);
    if (!f) return false;
    if (f->rbCtl->isEnabled()) QTest::mouseClick(f->rbCtl, Qt::LeftButton);
    QTest::mouseClick(f->btnOk, Qt::LeftButton);
    return true;
  };
}

// The position password asked before the first position screen: typed
// into its box, OK.
inline User::Answer PositionPassword() {
  return [](QDialog* d) {
    auto* p = qobject_cast<TPasswordForm*>(d);
    if (!p) return false;
    QTest::keyClicks(p->Edit, EnvSetting.PosPass);
    QTest::mouseClick(p->bbOk, Qt::LeftButton);
    return true;
  };
}

// A dialog of the class answered with the named button.
inline User::Answer Press(const char* cls, const char* button) {
  return [cls, button](QDialog* d) { return ClassOf(d) == cls && Click(d, button); };
}

// The program on the desktop and the user's hands on its main window.
class DesktopProgram {
 public:
  // The program against the simulator with these options, as a new user
  // starts it (device: see ProgramRun::Start), or one whose settings hold
  // these lines as well; the MANU mode choice after the connection scan
  // answered with its button.
  void Start(const QStringList& simArgs, int axes, const QString& device = {}, const QString& settings = {}) {
    SetMsgBoxHook({});  // real boxes, answered by the user
    // The MANU mode as offered, each time the program asks; the warning
    // before a recording engine starts accepted.
    user.Always(Press("tavi::TSlctModeManuForm", "Button1"));
    user.Always(Press("tavi::TLowSpeedWarnForm", "btnYes"));
    ASSERT_TRUE(run.Start(simArgs, settings, device)) << "the simulator did not start";
    // The questions after the scan come while the case goes on.
    const auto counts = [this] {
      return ScanMark{int(std::count(user.met.begin(), user.met.end(), "tavi::TSlctModeManuForm")), scans.scansEnded};
    };
    ASSERT_TRUE(WaitScanFound(*w, counts, {}, axes, [this] { return AxisNodes(); }, 60000, &run.sim.late, false))
        << "dialogs met " << ::testing::PrintToString(user.met)
        << ", closed unanswered " << ::testing::PrintToString(user.closed);
    // The program maximises its window after the scan; the window manager
    // frames it.
    ASSERT_TRUE(WaitFor([&] { return w->isMaximized() && QApplication::activeWindow() == w.get(); }, 20000))
        << "the main window is not maximised and active: maximised " << w->isMaximized() << "; "
        << FrontText(w.get()) << " " << ::testing::PrintToString(user.met);
    ASSERT_TRUE(WaitFor([&] { return w->frameGeometry().top() < w->geometry().top(); }, 20000))
        << "no window manager frames the main window";
    user.others.clear();  // the connection check's progress
  }
  // The simulator's arguments with a control FIFO of its own, as its
  // README starts it for raising events while the program runs.
  QStringList WithControl(QStringList args) {
    control = QStringLiteral("/tmp/tavi-sim-control-%1").arg(::getpid());
    return args << QStringLiteral("--control") << control;
  }
  // A line to that FIFO ("fault late ms=200 count=-1", "alarm station=1
  // code=B0"); false when the simulator does not read one.
  bool SimControl(const QString& line) {
    const int fd = ::open(control.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const QByteArray text = line.toLatin1() + '\n';
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
  }
  // The questions the program asks by itself after the connection have
  // been answered: where it offers the MANU mode (register controllers)
  // its choice comes last, after the enable switch's question.
  bool StartQuestionsAnswered() const {
    auto* mode = w->findChild<QWidget*>(QStringLiteral("cbSlctMode"));
    return !mode || mode->isHidden() ||
           std::count(user.met.begin(), user.met.end(), "tavi::TSlctModeManuForm") > 0;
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
  // widget that has the focus; an item without one clicked with the mouse
  // in its open menu.
  void ChooseMenu(const std::vector<const char*>& path) {
    // The menu bar takes its keys only in the active window: the user
    // types once the window manager has given the main window the focus
    // (a busy machine may take seconds after a dialog closed).
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == w.get(); }, 20000))
        << "the main window did not get the focus for the menu " << path[0] << ": " << FrontText(w.get());
    for (size_t i = 0; i < path.size(); ++i) {
      QAction* a = w->Act(QString::fromLatin1(path[i]));
      ASSERT_NE(a, nullptr) << path[i];
      if (i + 1 == path.size()) {
        ASSERT_TRUE(WaitFor([a] { return a->isEnabled(); }, 10000)) << path[i];
      }
      const QKeySequence seq = QKeySequence::mnemonic(a->text());
      if (seq.isEmpty()) {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(i > 0 && open && open->actions().contains(a)) << path[i] << " has no underlined letter";
        QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(a).center());
      } else {
        const Qt::Key key = Qt::Key(seq[0].key());
        QWidget* target = i == 0 ? QApplication::focusWidget() : QApplication::activePopupWidget();
        if (!target) target = w.get();
        QTest::keyClick(target, key, i == 0 ? Qt::AltModifier : Qt::NoModifier);
      }
      if (QMenu* m = a->menu()) {
        ASSERT_TRUE(WaitFor([m] { return QApplication::activePopupWidget() == m; }, 20000))
            << "the menu " << path[i] << " did not open";
      }
    }
  }

  // The screen as the user sees it, into TAVI_SHOTS_DIR when given, as
  // <name>-<screen width>x<screen height>.png.
  static void ShotOfScreen(const QString& name) {
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (dir.isEmpty()) return;
    WaitFor([] { return false; }, 300);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen->size();
    screen->grabWindow(0).save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(s.width()).arg(s.height()));
  }

  QString control;
  ScanEndCounter scans;
  ProgramRun run;
  std::unique_ptr<TMainForm>& w = run.w;
  User user;
};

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

// Takes the step; the window it brought up: a new child of the class, or
// the one of the class that was open already.
inline QMdiSubWindow* TakeStep(DesktopProgram& p, const Step& step) {
  const QList<QMdiSubWindow*> was = p.w->MdiArea()->subWindowList();
  for (const User::Answer& a : step.answers) p.user.Will(a);
  if (step.tool)
    p.ClickTool(step.tool);
  else
    p.ChooseMenu(step.menu);
  p.user.StepDone();
  // The window the step brings up: a new one of the class, or the one
  // that was open already, brought to the top.
  auto opened = [&] {
    QMdiArea* area = p.w->MdiArea();
    for (QMdiSubWindow* s : area->subWindowList())
      if (s->widget() && ClassOf(s->widget()) == step.cls && (!was.contains(s) || s == area->activeSubWindow()))
        return true;
    return false;
  };
  // The user goes on once the window manager has given the focus back
  // (and, unless the user goes on at once, the window is there).
  if (step.atOnce) {
    if (!WaitFor([&p] { return QApplication::activeWindow() == p.w.get(); }, 20000))
      ADD_FAILURE() << "the main window did not get the focus back after the step to " << step.cls << ": " << FrontText(p.w.get());
  } else if (const ::testing::AssertionResult back = QuietInFront(p.w.get(), opened); !back) {
    ADD_FAILURE() << "the main window did not get the focus back after the step to " << step.cls << ": "
                  << back.message();
  }
  QMdiSubWindow* old = nullptr;
  for (QMdiSubWindow* s : p.w->MdiArea()->subWindowList()) {
    if (!s->widget() || ClassOf(s->widget()) != step.cls) continue;
    if (!was.contains(s)) return s;
    old = s;
  }
  return old;
}

// A test of the program on the desktop (Base: ::testing::Test or
// ::testing::TestWithParam<...>): it fails where it does not run on an X
// display, and closes the program's windows at its end.
template <class Base>
class OnTheDesktop : public Base, public DesktopProgram {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "runs on an X display with a window manager: tests/support/run_under_wm.sh";
  }
  void TearDown() override {
    EXPECT_EQ(user.closed, std::vector<std::string>{}) << "dialogs nobody answered, closed after 90 s";
    EndMainWindow(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace tavi::test
