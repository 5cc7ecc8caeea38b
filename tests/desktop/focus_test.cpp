// The keyboard after the program's dialogs (tests/support/run_under_wm.sh:
// Xvfb managed by openbox), the program started as a new user starts it
// against the simulator as its README starts it.
//
// When a dialog goes, the window manager hands the focus back to a window
// of its choice; when the window behind the dialog goes at once as well
// (a box answered as a dialog ends its work, a dialog closing after its
// restart), openbox finds none it may give it to and keeps it on a window
// of its own, and when a dialog goes before the window manager gave it
// the focus, the program may not read that the main window has it again.
// Either way the keys the user types next must go to the window and the
// field the user was working in: keys typed on the X server's keyboard
// (tests/support/XKeys.h) reach the program's window and do there what
// they do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "common/MsgText.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/TuningPages.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"
#include "tuning/tact/TactCalc.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace {

// How often the pair of dialogs comes: the window manager and the program
// race, and the focus was lost in some rounds of ten (two to nine), not in
// all.
constexpr int kRounds = 20;

// How long the window manager may take to hand the focus on, on a loaded
// machine.
constexpr int kFocusMs = 20000;

std::string NameOf(const QWidget* w) {
  return w ? ClassOf(w) + " '" + w->objectName().toStdString() + "'" : std::string("nothing");
}

// A key typed on the X server's keyboard, with Alt held where asked.
::testing::AssertionResult TypeOnKeyboard(uint32_t key, bool alt = false) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return ::testing::AssertionFailure() << "no X connection";
  const bool ok = alt ? xkeys::Type(c, key, {xkeys::kAltLeft}) : xkeys::Type(c, key);
  if (!ok) return ::testing::AssertionFailure() << "the X server took no key from XTEST";
  return ::testing::AssertionSuccess();
}

// The window manager held still while the program's dialogs shown now
// close, as a busy machine holds it back: it reads their going, and the
// focus that went with them, only once all of them have gone (or after a
// minute). Where a class is given, it is held until a dialog of that class
// that comes up meanwhile (the window manager never shows it) has gone as
// well, and `then` runs as that dialog comes up. It is let go at the
// latest with the object.
class CWmHeld {
 public:
  explicit CWmHeld(const char* thenCls = nullptr, std::function<void()> then = {})
      : thenCls_(thenCls), then_(std::move(then)) {
    xcb_connection_t* c = wmtitle::Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<uint32_t> pid = wmtitle::Cardinals(c, root, "_OPENBOX_PID");
    if (pid.empty() || ::kill(pid_t(pid.front()), SIGSTOP) != 0) {
      ADD_FAILURE() << "openbox could not be held";
      return;
    }
    pid_ = pid_t(pid.front());
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->isModal()) up_.emplace_back(top);
    watch_.start(20);
    since_.start();
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      if (thenCls_ && !thenSeen_)
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->isVisible() && top->isModal() && ClassOf(top) == thenCls_) {
            up_.emplace_back(top);
            thenSeen_ = true;
            if (then_) then_();
          }
      const bool gone =
          std::all_of(up_.begin(), up_.end(), [](const QPointer<QWidget>& d) { return !d || !d->isVisible(); });
      if ((gone && (!thenCls_ || thenSeen_)) || since_.elapsed() > 60000) Release();
    });
  }
  ~CWmHeld() { Release(); }
  void Release() {
    watch_.stop();
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = 0;
  }
  bool Released() const { return pid_ == 0; }

 private:
  const char* thenCls_;
  std::function<void()> then_;
  bool thenSeen_ = false;
  pid_t pid_ = 0;
  std::vector<QPointer<QWidget>> up_;
  QTimer watch_;
  QElapsedTimer since_;
};

// The box whose text starts with the text, answered with Return typed
// on the keyboard once the window manager has given it the focus; where
// held is given, the window manager held still from then on while the
// box and the dialogs behind it go.
User::Answer ReturnOn(const QString& text, std::unique_ptr<CWmHeld>* held = nullptr) {
  return [text, held](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box || !box->text().startsWith(text)) return false;
    if (!WaitFor([d] { return XFocusWindow() == d; }, kFocusMs))
      ADD_FAILURE() << "the box \"" << text.toStdString() << "\" never had the keys: "
                    << (MainForm ? FrontText(MainForm) : std::string("no main window"));
    if (held) *held = std::make_unique<CWmHeld>();
    EXPECT_TRUE(TypeOnKeyboard(xkeys::kReturn));
    return true;
  };
}

// The X server's input focus put on the window, as the window manager
// puts it there.
void XFocusOn(const QWidget* w) {
  if (xcb_connection_t* c = wmtitle::Connection()) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(w->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
  }
}

// The question whose text starts with the text answered Yes once the
// window manager has given it the focus, the window manager held still
// from then on while the question goes and a dialog of the class comes up
// and goes after it; the window manager had handed the focus back to the
// main window as the question went, and the program reads that only once
// the dialog is up (it goes on to the dialog without looking at the
// window system meanwhile, and a busy machine delays the rest).
User::Answer YesThenHeldUntil(const QString& text, const char* cls, std::unique_ptr<CWmHeld>* held) {
  return [text, cls, held](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
    if (!yes || !box->text().startsWith(text)) return false;
    if (!WaitFor([d] { return XFocusWindow() == d; }, kFocusMs))
      ADD_FAILURE() << "the question \"" << text.toStdString() << "\" never had the keys: "
                    << (MainForm ? FrontText(MainForm) : std::string("no main window"));
    *held = std::make_unique<CWmHeld>(cls, [] {
      if (MainForm) XFocusOn(MainForm);
    });
    QTest::mouseClick(yes, Qt::LeftButton);
    return true;
  };
}

// The key presses a widget receives.
class CKeysSeen final : public QObject {
 public:
  explicit CKeysSeen(QWidget* w) : w_(w) {
    if (w) w->installEventFilter(this);
  }
  ~CKeysSeen() override {
    if (w_) w_->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    return false;
  }
  int keys = 0;

 private:
  QPointer<QWidget> w_;
};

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
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &first; }, kFocusMs))
        << "round " << round << ": the first dialog did not get the focus: " << FrontText(w.get());
    first.hide();
    {
      QDialog next(w.get());
      next.setModal(true);
      next.show();
      QCoreApplication::processEvents();
      next.hide();
    }
    if (!WaitFor([&] { return QApplication::activeWindow() == w.get() && XFocusWindow() == w.get(); }, kFocusMs)) {
      lost.push_back("round " + std::to_string(round) + ": " + FrontText(w.get()));
      // The next round starts from the main window.
      w->activateWindow();
      WaitFor([&] { return QApplication::activeWindow() == w.get(); }, 5000);
    }
  }
  EXPECT_EQ(lost, std::vector<std::string>{}) << "of " << kRounds << " rounds";
}

// ---- Sequences of the program's own dialogs --------------------------------------------------

class KeysAfterDialogs;

// A sequence the user goes through, and the menu the keys open afterwards.
struct KeysCase {
  const char* name;
  // Starts the program and goes through the dialogs; the field the user
  // was working in, else null (the main window's own choice).
  QWidget* (*sequence)(KeysAfterDialogs&);
  const char* menu;  // the menu Alt and its letter must open afterwards
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class KeysAfterDialogs : public OnTheDesktop<::testing::TestWithParam<KeysCase>> {
 public:
  // What the step brings about has happened; false, with the dialogs met,
  // after a minute.
  bool Reached(const std::function<bool()>& done, const char* what) {
    if (WaitFor(done, 60000)) return true;
    ADD_FAILURE() << what << " did not happen: " << ::testing::PrintToString(user.met) << "; " << FrontText(w.get());
    return false;
  }
  bool Met(const std::string& dialog) const {
    return std::find(user.met.begin(), user.met.end(), dialog) != user.met.end();
  }
  static std::string BoxOf(int message) { return "box: " + MsgText(message).toStdString(); }
  // The main window in front once the questions after the connection have
  // been answered.
  void Settled() {
    EXPECT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); }))
        << ::testing::PrintToString(user.met);
  }
  // Then the first axis clicked in the axis tree with the button given:
  // the tree, where the user works.
  QTreeWidget* OnTheAxis(Qt::MouseButton button = Qt::LeftButton) {
    Settled();
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QTreeWidgetItem* axis = tree->topLevelItem(0)->child(0);
    const QPoint at = tree->viewport()->mapTo(w.get(), tree->visualItemRect(axis).center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
    if (button != Qt::LeftButton) QTest::mouseClick(w->windowHandle(), button, {}, at);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    return tree;
  }
  // The dialog of the class answered once by a click on the button, once
  // the button takes it (the dialog reads its controller first).
  User::Answer ClickOnceEnabled(const char* cls, const char* button) {
    auto done = std::make_shared<bool>(false);
    return [cls, button, done](QDialog* d) {
      if (*done || ClassOf(d) != cls) return false;
      QPointer<QAbstractButton> b = d->findChild<QAbstractButton*>(QString::fromLatin1(button));
      if (!b || !WaitFor([b] { return !b || (b->isVisible() && b->isEnabled()); }, 60000) || !b) return false;
      *done = true;
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    };
  }
  // The window manager held while the dialogs up when it is held go.
  std::unique_ptr<CWmHeld> held;
  User::Answer HoldWmAt(const char* cls) {
    return [this, cls](QDialog* d) {
      if (ClassOf(d) != cls) return false;
      held = std::make_unique<CWmHeld>();
      return true;
    };
  }
};

// The axis name written: the tree's menu on the axis, 設定 in the name
// dialog, Return on the question and on the box that says it is done; the
// name dialog closes itself with the box.
QWidget* AxisNameWritten(KeysAfterDialogs& p) {
  p.Start({QStringLiteral("--axes"), QStringLiteral("1")}, 1);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  QTreeWidget* tree = p.OnTheAxis(Qt::RightButton);
  if (!p.Reached([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, "the tree's menu"))
    return nullptr;
  p.user.Will(Press("tavi::TSetNameAxisForm", "btnSetNameAxis"));
  p.user.Will(ReturnOn(MsgText(2104)));             // "軸名称を設定します。よろしいですか？"
  p.user.Will(ReturnOn(MsgText(2103), &p.held));  // "軸名称の設定が完了しました。"
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QAction* name = p.w->Act(QStringLiteral("MenuEdtNameAxis"));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(name).center());
  p.Reached([&p] { return p.Met(p.BoxOf(2103)) && !QApplication::activeModalWidget(); }, "the name written");
  p.user.StepDone();
  return tree;
}

// The old-protocol start of a new user: the scan finds the controller on
// the old protocol, and the box that says so, answered with Return, goes
// with the connection check's window.
QWidget* OldProtocolStart(KeysAfterDialogs& p) {
  const QString box = FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)});  // "ﾌﾟﾛﾄｺﾙTで接続しました。"
  p.user.Will(ReturnOn(box, &p.held));
  p.Start({QStringLiteral("--protocol"), QStringLiteral("ascii"), QStringLiteral("--axes"), QStringLiteral("1")}, 1);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  p.Reached([&] { return p.Met("box: " + box.toStdString()); }, "the box of the old protocol");
  p.user.StepDone();
  return nullptr;
}

// The I/O customisation written from the parameter menu, and the
// controller restarted after it: the restart's dialog and the
// customisation's go together.
QWidget* IoCustomisationRestart(KeysAfterDialogs& p) {
  p.Start({QStringLiteral("--axes"), QStringLiteral("3"), QStringLiteral("--type"), QStringLiteral("AC3E"),
           QStringLiteral("--ship-area"), QStringLiteral("--free-io-pattern")},
          3);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  QWidget* field = p.OnTheAxis();
  p.user.Will(ChooseAxis(0));
  p.user.Will(p.ClickOnceEnabled("tavi::TPioCustomForm", "tbSaveCtl"));
  p.user.Will(YesTo(456));   // the assignments sent to the controller
  p.user.Will(YesTo(213));   // "ｺﾝﾄﾛｰﾗを再起動しますか?"
  p.user.Will(YesTo(212));   // the servo off for the restart
  p.user.Will(p.HoldWmAt("tavi::TSoftRstForm"));
  p.ChooseMenu({"MenuPara", "ParaIoCstm"});
  if (::testing::Test::HasFatalFailure()) return nullptr;
  p.Reached([&p] { return p.Met("tavi::TSoftRstForm") && !QApplication::activeModalWidget(); }, "the restart");
  p.user.StepDone();
  return field;
}

// The shipping-area save of a user who has it offered: the question and
// the box that says it is done answered with Return; the dialog closes
// with the box.
QWidget* ShippingAreaSave(KeysAfterDialogs& p) {
  p.Start({QStringLiteral("--axes"), QStringLiteral("1")}, 1, {}, QStringLiteral("EnbSaveShipArea:1\r\n"));
  if (::testing::Test::HasFatalFailure()) return nullptr;
  QWidget* field = p.OnTheAxis();
  p.user.Will(ChooseAxis(0));
  p.user.Will(Press("tavi::TSaveShipParaAreaForm", "btOk"));
  p.user.Will(ReturnOn(MsgText(830)));            // "現在のﾊﾟﾗﾒｰﾀを出荷時ﾊﾟﾗﾒｰﾀｴﾘｱへ書込みます。..."
  p.user.Will(ReturnOn(MsgText(827), &p.held));  // "出荷時ﾊﾟﾗﾒｰﾀｴﾘｱへの書込みが完了しました。"
  p.ChooseMenu({"MenuSetting", "MenuSettingCtl", "ParaSaveShipArea"});
  if (::testing::Test::HasFatalFailure()) return nullptr;
  p.Reached([&p] { return p.Met(p.BoxOf(827)) && !QApplication::activeModalWidget(); }, "the save");
  p.user.StepDone();
  return field;
}

// The cycle-time window's S-motion parameters written, and the controller
// restarted after them: the tuning tool tuned as a new user tunes it (the
// first linear actuator, 300 mm, a typed load, by hand from the standard
// band, the gains written), the cycle-time window opened from the
// test-run page, its first pattern run with S-motion, and S字ﾓｰｼｮﾝ written
// with every question answered Yes. The button the user clicked is the
// field. The cycle-time window is a frame of the main window's work area,
// so no window of its own goes with the restart's dialog, and the window
// manager hands the focus back to the main window by itself once that
// dialog has gone. Here it has handed it back as the question before the
// restart went, the program reads that only once the restart's dialog is
// up (Qt then takes it as meant for that dialog), and the window manager
// is held while that dialog comes up and goes: it never gives it the
// focus, and the X server's focus stays on the main window.
QWidget* CycleTimeSMotionRestart(KeysAfterDialogs& p) {
  p.Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("AC30"),
           QStringLiteral("--plant"), QStringLiteral("14.2")},
          1);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  p.Settled();
  p.user.Will(TuneOnline(0));
  p.user.Always(Press("tavi::TSlctModeMonitRavEriZeviForm", "btnYes"));  // the mode it offers
  p.ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
  if (::testing::Test::HasFatalFailure()) return nullptr;
  TVozAzuTuningForm* t = nullptr;
  if (!p.Reached([&] { return (t = TuningWindow(*p.w)) && !QApplication::activeModalWidget(); }, "the tuning window"))
    return nullptr;
  p.user.StepDone();
  // The model, the load, the method and one step of an adjuster.
  if (!TuneByHandToTestRun(p, t)) return nullptr;
  // The user goes on once the main window is back in front.
  p.Settled();
  // The cycle-time window, its first pattern (as the test-run page filled
  // it) with S-motion: the cell chosen, F2, 1 and Return; then run.
  QTest::mouseClick(t->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc"), Qt::LeftButton);
  tact::TTactTimeCalcForm* calc = nullptr;
  if (!p.Reached([&] { return (calc = tact::TactTimeCalcForm()) && calc->isVisible(); }, "the cycle-time window"))
    return nullptr;
  QTableWidget* grid = calc->Grid();
  const QRect cell = grid->visualRect(grid->model()->index(1, tact::kColSMotion));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::keyClick(grid, Qt::Key_F2);
  if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  EXPECT_EQ(grid->item(1, tact::kColSMotion)->text(), QStringLiteral("1"));
  QTest::mouseClick(calc->Button(QStringLiteral("Execute")), Qt::LeftButton);
  if (!p.Reached([&] { return calc->PatternList()->count() > 0 && !QApplication::activeModalWidget(); },
                 "the pattern run"))
    return nullptr;
  // Back on the plan's page, S字ﾓｰｼｮﾝ written; the question before the
  // restart and the restart's dialog go while the window manager is held.
  QTabBar* tabs = calc->Pages()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  QPushButton* smotion = calc->Button(QStringLiteral("SetPara_SMotion"));
  EXPECT_TRUE(smotion->isVisible() && smotion->isEnabled()) << "S字ﾓｰｼｮﾝ is not there to click";
  p.user.Will(YesThenHeldUntil(RavConfText(11), "tavi::TSoftRstForm", &p.held));  // "ｺﾝﾄﾛｰﾗを再起動しますか？"
  p.user.Will(YesToEvery());
  QTest::mouseClick(smotion, Qt::LeftButton);
  p.Reached([&p] { return p.held && p.held->Released() && !QApplication::activeModalWidget(); }, "the restart");
  p.user.StepDone();
  return smotion;
}

const KeysCase kKeysCases[] = {
    {"AxisNameWritten", AxisNameWritten, "MenuSetting"},
    {"OldProtocolStart", OldProtocolStart, "MenuFile"},
    {"IoCustomisationRestart", IoCustomisationRestart, "MenuMoni"},
    {"ShippingAreaSave", ShippingAreaSave, "MenuSetting"},
    // Down goes to the window and button the user was working in, never to
    // the main tool bar's MANU mode choice.
    {"CycleTimeSMotionRestart", CycleTimeSMotionRestart, nullptr},
};

// After the sequence the keys go to the main window and the field the user
// was working in: Alt and the menu's letter typed on the keyboard open the
// menu; Escape closes it, a second leaves the menu bar, and the keys are
// in the field again.
TEST_P(KeysAfterDialogs, GoToTheWindowAndFieldTheUserWasWorkingIn) {
  const KeysCase& c = GetParam();
  QWidget* field = c.sequence(*this);
  if (HasFatalFailure()) return;
  ASSERT_NE(held, nullptr) << "the sequence did not come to its last dialog: " << ::testing::PrintToString(user.met);
  // The user types once the window manager has given the main window the
  // focus; where it never does, the keys go where the focus is.
  auto keysThere = [&] {
    return XFocusWindow() == w.get() && QApplication::activeWindow() == w.get() &&
           !QApplication::activeModalWidget() && (!field || QApplication::focusWidget() == field);
  };
  const bool there = WaitFor(keysThere, kFocusMs);
  held.reset();
  const std::string before = FrontText(w.get());
  ShotOfScreen(QStringLiteral("keys-%1").arg(QLatin1String(c.name)));
  if (field) {
    EXPECT_EQ(QApplication::focusWidget(), field)
        << "the keyboard focus is on " << NameOf(QApplication::focusWidget()) << ", not on " << NameOf(field);
  }
  if (!c.menu) {
    // Down typed: nothing the user did not choose takes it, the MANU mode
    // choice above all.
    auto* mode = w->findChild<QComboBox*>(QStringLiteral("cbSlctMode"));
    const int modeWas = mode ? mode->currentIndex() : -1;
    const size_t metWas = user.met.size();
    CKeysSeen seen(field);
    ASSERT_TRUE(TypeOnKeyboard(xkeys::kDown));
    EXPECT_TRUE(WaitFor([&] { return seen.keys > 0; }, 5000))
        << "Down did not reach " << NameOf(field) << "; when it was typed: " << before;
    WaitFor([&] { return user.met.size() > metWas; }, 1000);  // a question it may bring up
    EXPECT_EQ(mode ? mode->currentIndex() : -1, modeWas) << "Down switched the MANU mode";
    EXPECT_EQ(std::vector<std::string>(user.met.begin() + long(metWas), user.met.end()), std::vector<std::string>{})
        << "Down brought up a question; when it was typed: " << before;
    return;
  }
  QAction* menuAction = w->Act(QString::fromLatin1(c.menu));
  ASSERT_NE(menuAction, nullptr);
  const QKeySequence letter = QKeySequence::mnemonic(menuAction->text());
  ASSERT_FALSE(letter.isEmpty());
  ASSERT_TRUE(TypeOnKeyboard(uint32_t(std::tolower(letter[0].key())), true));
  EXPECT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == menuAction->menu(); }, 5000))
      << "Alt+" << char(letter[0].key()) << " opened " << NameOf(QApplication::activePopupWidget())
      << (there ? "" : " (the focus never came back)") << "; when it was typed: " << before;
  if (QApplication::activePopupWidget() != menuAction->menu()) return;
  // Escape closes the menu, a second leaves the menu bar.
  ASSERT_TRUE(TypeOnKeyboard(xkeys::kEscape));
  EXPECT_TRUE(WaitFor([] { return !QApplication::activePopupWidget(); }, 5000)) << "Escape did not close the menu";
  ASSERT_TRUE(TypeOnKeyboard(xkeys::kEscape));
  if (field) {
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == field; }, 5000))
        << "after the menu the keyboard focus is on " << NameOf(QApplication::focusWidget());
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, KeysAfterDialogs, ::testing::ValuesIn(kKeysCases),
                         [](const ::testing::TestParamInfo<KeysCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi::test
