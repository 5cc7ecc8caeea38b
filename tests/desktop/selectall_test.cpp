// The click that enters an edit selects its whole text, on a desktop with a
// window manager (tests/support/run_under_wm.sh runs this program on Xvfb
// managed by openbox): the program started as a new user starts it, each
// window opened through the main window, and each edit clicked with the X
// server's mouse as the first click after another control had the focus,
// as a user clicks into a field to change its value. The edit then shows
// its whole text selected, the value typed on the X server's keyboard
// replaces it, and the window takes the typed value.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "common/MsgText.h"
#include "position/tune/ui/SmplTuneDlgs.h"
#include "position/tune/ui/SmplTunePanel.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"
#include "tests/support/XMouse.h"

namespace tavi::test {
namespace selectall_test {
namespace {

constexpr uint32_t kTab = 0xff09;

// The user's hands on the X server's mouse and keyboard; each step returns
// once the program has been told of it (the release of the button or the
// key reached one of its windows).
class CHands final : public QObject {
 public:
  CHands() { qApp->installEventFilter(this); }
  ~CHands() override { qApp->removeEventFilter(this); }

  // A click of the left button on the widget (at its middle unless given).
  ::testing::AssertionResult Click(QWidget* w) { return Click(w, w->rect().center()); }
  ::testing::AssertionResult Click(QWidget* w, QPoint at) {
    xcb_connection_t* c = wmtitle::Connection();
    if (!c) return ::testing::AssertionFailure() << "not on an X display";
    const QPoint on = w->mapToGlobal(at);
    const int seen = mouseUps_;
    if (!(xmouse::MoveTo(c, on.x(), on.y()) && xmouse::Press(c) && xmouse::Release(c)))
      return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
    if (!WaitFor([&] { return mouseUps_ > seen; }, 10000))
      return ::testing::AssertionFailure() << "the program was not told of the click on " << Name(w);
    return ::testing::AssertionSuccess();
  }
  // Keys typed one after the other: digits, '.', letters (their X key
  // symbols are their characters), or a key by its symbol.
  ::testing::AssertionResult Type(const QString& text) {
    for (QChar ch : text)
      if (auto r = Key(ch.toLower().unicode()); !r) return r << " (typing \"" << text.toStdString() << "\")";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Key(uint32_t symbol) {
    xcb_connection_t* c = wmtitle::Connection();
    if (!c) return ::testing::AssertionFailure() << "not on an X display";
    const int seen = keyUps_;
    if (!xkeys::Type(c, symbol)) return ::testing::AssertionFailure() << "the X server took no key 0x" << std::hex << symbol;
    if (!WaitFor([&] { return keyUps_ > seen; }, 10000))
      return ::testing::AssertionFailure() << "the program was not told of the key 0x" << std::hex << symbol;
    return ::testing::AssertionSuccess();
  }

  static std::string Name(const QWidget* w) {
    return w ? ClassOf(w) + " '" + w->objectName().toStdString() + "'" : std::string("nothing");
  }

 private:
  // Each input event comes to the program's window first, once.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o->isWindowType()) {
      if (e->type() == QEvent::MouseButtonRelease) ++mouseUps_;
      if (e->type() == QEvent::KeyRelease) ++keyUps_;
    }
    return false;
  }
  int mouseUps_ = 0;
  int keyUps_ = 0;
};

// One edit of a window: clicked after `before` had the focus, the keys
// typed, then the key that commits them (none where the window's button
// does).
struct SEditCase {
  const char* edit;
  const char* before;
  const char* typed;
  uint32_t commit;
};

// The case in its window as the user goes through it; fails saying what the
// user saw.
::testing::AssertionResult EnterAndType(CHands& hands, QWidget* window, const SEditCase& c) {
  auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
  auto* before = window->findChild<QWidget*>(QString::fromLatin1(c.before));
  if (!edit || !before) return ::testing::AssertionFailure() << "no " << c.edit << " or " << c.before;
  if (!WaitFor([&] { return edit->isVisible() && edit->isEnabled() && window->isActiveWindow(); }, 20000))
    return ::testing::AssertionFailure() << c.edit << " is not there to click: visible " << edit->isVisible()
                                         << ", enabled " << edit->isEnabled() << "; "
                                         << "the active window " << CHands::Name(QApplication::activeWindow());
  if (auto r = hands.Click(before); !r) return r;
  if (!WaitFor([&] { return before->hasFocus() || before->isAncestorOf(QApplication::focusWidget()); }, 10000))
    return ::testing::AssertionFailure() << c.before << " did not take the focus: it is on "
                                         << CHands::Name(QApplication::focusWidget());
  const QString was = edit->text();
  if (auto r = hands.Click(edit); !r) return r;
  if (!edit->hasFocus())
    return ::testing::AssertionFailure() << "the click left the focus on " << CHands::Name(QApplication::focusWidget());
  // What the click selected is told beside what the typing then made of it.
  std::string selected;
  if (edit->selectedText() != was)
    selected = "the click into it, showing \"" + was.toStdString() + "\", selected \"" +
               edit->selectedText().toStdString() + "\" with the caret at " + std::to_string(edit->cursorPosition());
  if (auto r = hands.Type(QString::fromLatin1(c.typed)); !r) return r;
  const QString typed = edit->text();
  if (c.commit)
    if (auto r = hands.Key(c.commit); !r) return r;
  if (!selected.empty())
    return ::testing::AssertionFailure() << selected << "; typing \"" << c.typed << "\" made \""
                                         << typed.toStdString() << "\"";
  return ::testing::AssertionSuccess();
}

// Two register controllers the tuning tools serve, with an actuator setting.
const QStringList kTunedAxes = {QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--type"),
                                QStringLiteral("AA02"), QStringLiteral("--actuator"), QStringLiteral("0,2,300")};

class SelectAllOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // The position editor of the first axis from the tool bar, with its
  // simple-tuning panel.
  CSmplTunePanel* OpenEditorPanel() {
    user.Will(ChooseAxis(0));
    ClickTool("tbPnt");
    if (HasFatalFailure()) return nullptr;
    user.StepDone();
    auto active = [this] {
      QMdiSubWindow* sub = w->MdiArea()->activeSubWindow();
      return sub && sub->widget() && ClassOf(sub->widget()) == "tavi::TEditPntForm";
    };
    EXPECT_TRUE(QuietInFront(w.get(), active)) << ::testing::PrintToString(user.met);
    if (!active()) return nullptr;
    auto* panel = dynamic_cast<CSmplTunePanel*>(
        w->MdiArea()->activeSubWindow()->widget()->findChild<QWidget*>(QStringLiteral("pnlSmplTune")));
    EXPECT_TRUE(panel && panel->isVisible()) << "no tuning panel";
    return panel;
  }

  CHands hands;
};

// The loads of the simple-tuning panel's load dialog (搬送負荷設定), each
// edit clicked and typed over, then OK; the write to the controller the
// panel then offers declined.
TEST_F(SelectAllOnTheDesktop, SimpleTuningLoadsAreTakenAsTyped) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  CSmplTunePanel* panel = OpenEditorPanel();
  ASSERT_NE(panel, nullptr);
  const SEditCase cases[] = {
      {"edtLoadCrrier_0", "edtLoadCrrier_1", "2.5", 0},
      {"edtLoadCrrier_1", "edtLoadCrrier_0", "1.25", 0},
      {"edtLoadCrrier_2", "edtLoadCrrier_3", "3", 0},
      {"edtLoadCrrier_3", "edtLoadCrrier_2", "0.75", 0},
  };
  const std::array<int32_t, 4> grams = {2500, 1250, 3000, 750};
  bool seen = false;
  std::vector<std::string> failures;
  user.Will([&](QDialog* d) {
    if (ClassOf(d) != "tavi::TSetLoadCrrier_SmplTuneForm") return false;
    // Offered again after its box: OK refused what was typed.
    if (seen) {
      failures.push_back("OK refused the loads typed");
      return Click(d, "btnCancel");
    }
    seen = true;
    for (const SEditCase& c : cases)
      if (auto r = EnterAndType(hands, d, c); !r) failures.push_back(std::string(c.edit) + ": " + r.message());
    return Click(d, "btnOk");
  });
  ASSERT_TRUE(WaitFor([&] { return panel->btnSetLoad_SmplTune->isEnabled(); }, 10000));
  QTest::mouseClick(panel->btnSetLoad_SmplTune, Qt::LeftButton);
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return seen; })) << ::testing::PrintToString(user.met);
  user.StepDone();
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(panel->ActSetCur().Load, grams) << ::testing::PrintToString(user.met);
}

}  // namespace
}  // namespace selectall_test
}  // namespace tavi::test
