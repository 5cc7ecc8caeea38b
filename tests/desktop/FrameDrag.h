#pragma once
// The user's hand on a window's frame in the main window's work area: the
// frame's border taken with the mouse and dragged, the mouse moved on the
// X server (tests/support/XMouse.h). The frame is drawn by Qt inside the
// main window, so the border is the frame's margin around its form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/app/AppTestUtil.h"
#include "tests/support/EventWait.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"
#include "tests/support/XMouse.h"

namespace tavi::test {

// Where the frame is taken: its bottom right corner, the middle of its
// right edge or of its bottom edge.
enum class Grip { Corner, Right, Bottom };

// A point of the frame's border at the grip, in the frame's coordinates:
// in the middle of the margin between the frame's contents and its edge.
inline QPoint GripPoint(const QMdiSubWindow* sub, Grip grip) {
  const QRect form = sub->contentsRect();
  const int x = (form.right() + 1 + sub->width() - 1) / 2;
  const int y = (form.bottom() + 1 + sub->height() - 1) / 2;
  switch (grip) {
    case Grip::Right:
      return {x, form.center().y()};
    case Grip::Bottom:
      return {form.center().x(), y};
    case Grip::Corner:
      break;
  }
  return {x, y};
}

// What the program was told of the mouse: the buttons released, and
// where the pointer last moved to on the screen.
class CMouseSeen final : public QObject {
 public:
  CMouseSeen() { qApp->installEventFilter(this); }
  ~CMouseSeen() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) ++releases;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) ++presses;
    if (e->type() == QEvent::MouseMove) movedTo = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return false;
  }
  int releases = 0;
  int presses = 0;
  QPoint movedTo{-1, -1};
};

// The pointer moved to the point on the screen; returns once the program
// has been told (Qt takes a move to where the pointer already is for none,
// and two moves it has not read yet for the last).
inline bool MoveOnScreen(xcb_connection_t* c, CMouseSeen& seen, QPoint at) {
  return xmouse::MoveTo(c, at.x(), at.y()) && WaitFor([&] { return seen.movedTo == at; }, 10000);
}

// The frame's border taken at the grip with the left button, the mouse
// moved by `by` in a few steps as a hand moves it, and released; returns
// once the program has been told of the release. A frame with a fixed
// border (sizeable false) shows no resize arrow: the hand tries all the
// same.
inline ::testing::AssertionResult DragFrameBorder(QMdiSubWindow* sub, Grip grip, QPoint by, bool sizeable = true) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return ::testing::AssertionFailure() << "not on an X display";
  const QPoint from = sub->mapToGlobal(GripPoint(sub, grip));
  CMouseSeen seen;
  // The hand moves onto the border until the pointer shows the resize
  // arrow, then presses: the frame takes the kind of resize from where the
  // pointer moves over it (and, just after a resize, knows its new borders
  // only a moment later).
  const Qt::CursorShape arrow = grip == Grip::Corner  ? Qt::SizeFDiagCursor
                                : grip == Grip::Right ? Qt::SizeHorCursor
                                                      : Qt::SizeVerCursor;
  int moves = 0;
  QPoint at = from;  // where the hand takes the border
  const bool onBorder = WaitFor(
      [&] {
        // To the border, or a pixel beside it where the pointer is there
        // already (it would not move).
        at = QCursor::pos() == from ? from - QPoint(1, 1) : from;
        ++moves;
        return MoveOnScreen(c, seen, at) && (!sizeable || sub->cursor().shape() == arrow);
      },
      10000);
  if (!sizeable && sub->cursor().shape() == arrow)
    return ::testing::AssertionFailure() << "the pointer on the fixed border shows the resize arrow";
  if (!onBorder)
    return ::testing::AssertionFailure() << "the pointer on the frame's border shows no resize arrow but "
                                         << sub->cursor().shape() << " after " << moves
                                         << " moves; the pointer seen at " << seen.movedTo.x() << ","
                                         << seen.movedTo.y() << ", the border at " << from.x() << "," << from.y();
  bool ok = xmouse::Press(c);
  constexpr int kSteps = 6;
  for (int i = 1; ok && i <= kSteps; ++i) {
    const QPoint to = at + by * i / kSteps;
    ok = xmouse::MoveTo(c, to.x(), to.y());
    QCoreApplication::processEvents();
  }
  ok = xmouse::Release(c) && ok;
  if (!ok) return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
  if (!WaitFor([&] { return seen.releases > 0; }, 10000))
    return ::testing::AssertionFailure() << "the program was not told of the release";
  return ::testing::AssertionSuccess();
}

// Returns once the frame has taken what its window asks after a change:
// once a turn of the event loop has passed in which neither a widget of
// the frame was laid out nor the frame resized. Whatever a layout pass or
// a resize leads to is posted before the next turn's mark, so a quiet turn
// follows the fitting (false: still busy after the program's bound).
inline bool FrameSettled(QMdiSubWindow* sub) {
  class CBusy final : public QObject {
   public:
    explicit CBusy(QMdiSubWindow* s) : sub_(s) { qApp->installEventFilter(this); }
    ~CBusy() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
      if ((e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) && o->isWidgetType() &&
          (o == sub_ || sub_->isAncestorOf(static_cast<QWidget*>(o))))
        busy = true;
      return false;
    }
    QMdiSubWindow* sub_;
    bool busy = true;  // the change itself
  } watch(sub);
  bool quiet = false;
  std::function<void()> mark = [&] {
    quiet = !watch.busy;
    watch.busy = false;
    if (!quiet) QMetaObject::invokeMethod(&watch, mark, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&watch, mark, Qt::QueuedConnection);
  const bool settled = WaitFor([&] { return quiet; }, 20000);
  // No mark left behind to run after the watch.
  QCoreApplication::removePostedEvents(&watch);
  return settled;
}

// The middle of the icon at the left of the frame's title bar, which opens
// its window menu, in the frame's coordinates (as the frame lays its title
// bar out).
inline QPoint WindowMenuIcon(const QMdiSubWindow* sub) {
  QStyleOptionTitleBar bar;
  bar.initFrom(sub);
  bar.subControls = QStyle::SC_All;
  bar.titleBarFlags = sub->windowFlags();
  bar.titleBarState = sub->windowState();
  const int border = sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &bar, sub) ? 0 : 4;
  bar.rect = QRect(border, border, sub->width() - 2 * border, sub->contentsMargins().top() - border);
  return sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarSysMenu, sub).center();
}

// The window menu's Size, as the frame names it (in the language of Qt's
// texts the program has).
inline QAction* WindowMenuSize(const QMdiSubWindow* sub) {
  const QString size = QCoreApplication::translate("QMdiSubWindow", "&Size");
  for (QAction* a : sub->systemMenu() ? sub->systemMenu()->actions() : QList<QAction*>())
    if (a->text() == size) return a;
  return nullptr;
}

// The keys the program has handled: each key's press and release as
// delivered (first to the window, which hands it on to the widget with
// the focus), counted once the delivery has ended.
class CKeysHandled final : public QObject {
 public:
  CKeysHandled() { qApp->installEventFilter(this); }
  ~CKeysHandled() override {
    qApp->removeEventFilter(this);
    QCoreApplication::removePostedEvents(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (e->type() == QEvent::KeyPress) {
      if (!pressed.contains(key)) {
        pressed.insert(key);
        // What the press leads to runs within its delivery: the mark comes
        // after it.
        QMetaObject::invokeMethod(this, [this, key] { ++pressHandled[key]; }, Qt::QueuedConnection);
      }
      if (o->isWidgetType() && !pressedTo.contains(key)) pressedTo.insert(key, o);
    } else if (!released.contains(key)) {
      released.insert(key);
      QMetaObject::invokeMethod(this, [this, key] { ++handled[key]; }, Qt::QueuedConnection);
    }
    return false;
  }
  // The key typed anew: its press and release not yet seen.
  void Expect(int key) {
    pressed.remove(key);
    pressedTo.remove(key);
    pressHandled.remove(key);
    released.remove(key);
    handled.remove(key);
  }
  bool Handled(int key) const { return handled.value(key) > 0; }
  // How far the program has got with the key, for following its handling
  // and for a failure's message.
  std::string Stage(int key) const {
    if (!pressed.contains(key)) return "not told of the key";
    return std::string(pressHandled.value(key) > 0 ? "handled its press" : "handling its press") +
           (handled.value(key) > 0  ? ", handled its release"
            : released.contains(key) ? ", handling its release"
                                     : ", not told of its release");
  }
  // The widget the key's press went to first, for a failure's message.
  std::string PressedTo(int key) const {
    const QObject* o = pressedTo.value(key);
    if (!o) return pressed.contains(key) ? "no widget" : "no widget (the program was told of no press)";
    return std::string(o->metaObject()->className()) + " '" + o->objectName().toStdString() + "'";
  }

 private:
  QSet<int> pressed;
  QHash<int, QPointer<QObject>> pressedTo;
  QHash<int, int> pressHandled;
  QSet<int> released;
  QHash<int, int> handled;
};

// The widget with the keyboard focus, for a failure's message.
inline std::string FocusText() {
  const QWidget* f = QApplication::focusWidget();
  return f ? std::string(f->metaObject()->className()) + " '" + f->objectName().toStdString() + "'" : "none";
}

// The frame sized with the keys through its window menu: the menu opened
// with a click on the icon at the left of the title bar, Size chosen by its
// underlined letter, the arrow keys typed (each moves the frame's bottom
// right corner 5 px; steps.x() to the right, below 0 to the left, steps.y()
// down, below 0 up), and Enter. Each key is typed once the program has
// handled the one before and has been told of the pointer where the frame
// put it (the frame takes the pointer to its corner as it sizes, and a move
// it has not been told of yet would size it again); each is judged once the
// program has handled it. Returns once the frame has let the mouse go
// again.
inline ::testing::AssertionResult SizeFrameByKeys(QMdiSubWindow* sub, QPoint steps) {
  constexpr int kStep = 5;  // a frame's step for an arrow key
  constexpr int kHandledMs = 20000;  // a key's handling standing still, however busy the machine
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return ::testing::AssertionFailure() << "not on an X display";
  QAction* size = WindowMenuSize(sub);
  if (!size) return ::testing::AssertionFailure() << "the frame's window menu has no Size";
  const QKeySequence letter = QKeySequence::mnemonic(size->text());
  if (letter.isEmpty()) return ::testing::AssertionFailure() << "Size has no underlined letter";
  const QPoint icon = sub->mapToGlobal(WindowMenuIcon(sub));
  CMouseSeen seen;
  CKeysHandled keys;
  // The hand comes onto the icon from beside it: the frame takes what lies
  // under the pointer from the moves before the press (the first one after
  // a drag of its border ends the drag's kind only).
  const QPoint at = QCursor::pos() == icon ? icon + QPoint(1, 0) : icon;
  const QPoint beside = QCursor::pos() == at + QPoint(1, 1) ? at + QPoint(2, 1) : at + QPoint(1, 1);
  if (!MoveOnScreen(c, seen, beside) || !MoveOnScreen(c, seen, at) || !xmouse::Press(c) ||
      !xmouse::Release(c))
    return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
  if (!WaitFor([&] { return QApplication::activePopupWidget() == sub->systemMenu(); }, 10000))
    return ::testing::AssertionFailure() << "a click on the title bar's icon at " << at.x() << "," << at.y()
                                         << " did not open the window menu";
  if (!size->isEnabled()) {
    xkeys::Type(c, xkeys::kEscape);
    return ::testing::AssertionFailure() << "the window menu's Size is disabled";
  }
  // The key typed once the program has been told of the pointer where it
  // is, and handled.
  const auto type = [&](uint32_t symbol, int key) {
    if (!WaitFor([&] { return seen.movedTo == QCursor::pos(); }, kHandledMs)) return false;
    keys.Expect(key);
    return xkeys::Type(c, symbol) && WaitFor([&] { return keys.Handled(key); }, kHandledMs);
  };
  // Size, chosen on its letter's press: the menu closes and the frame
  // holds the mouse and the focus while the keys size it. That state is
  // what is judged (the letter's release may never reach the program once
  // the menu closed on its press), waited for while the program moves on
  // with the key: a stage of its handling, the menu, the popup in front,
  // the mouse's holder or the focus changing.
  const int key = letter[0].key();
  const uint32_t symbol = key >= Qt::Key_A && key <= Qt::Key_Z ? uint32_t(key - Qt::Key_A + 'a') : uint32_t(key);
  const auto sizing = [&] {
    return QWidget::mouseGrabber() == sub && !sub->systemMenu()->isVisible() && QApplication::focusWidget() == sub;
  };
  const auto state = [&] {
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* grabber = QWidget::mouseGrabber();
    return keys.Stage(key) + "; the letter went to " + keys.PressedTo(key) + "; the window menu " +
           (sub->systemMenu()->isVisible() ? "open" : "closed") +
           ", the popup in front: " + (popup ? popup->metaObject()->className() : "none") +
           ", the mouse held by: " + (grabber == sub ? "the frame" : grabber ? grabber->metaObject()->className() : "none") +
           ", the focus on " + FocusText();
  };
  keys.Expect(key);
  if (!xkeys::Type(c, symbol)) return ::testing::AssertionFailure() << "the X server refused the keys (no XTEST?)";
  std::string stood;
  if (!PumpWhileMoving(sizing, state, kHandledMs, &stood))
    return ::testing::AssertionFailure() << "Size did not start: the program " << stood;
  const auto arrows = [&](int n, uint32_t more, uint32_t less, int moreKey, int lessKey,
                          QSize unit) -> ::testing::AssertionResult {
    for (int i = 0; i < std::abs(n); ++i) {
      const QSize before = sub->size(), want = before + unit * (n > 0 ? 1 : -1);
      const std::string focus = FocusText();
      const int k = n > 0 ? moreKey : lessKey;
      if (!type(n > 0 ? more : less, k))
        return ::testing::AssertionFailure() << "the program did not handle an arrow key";
      if (sub->size() != want)
        return ::testing::AssertionFailure()
               << "an arrow key did not size the frame from " << before.width() << "x" << before.height() << " to "
               << want.width() << "x" << want.height() << ": it is " << sub->width() << "x" << sub->height()
               << "; the key went to " << keys.PressedTo(k) << ", the focus before it on " << focus;
    }
    return ::testing::AssertionSuccess();
  };
  ::testing::AssertionResult sized =
      arrows(steps.x(), xkeys::kRight, xkeys::kLeft, Qt::Key_Right, Qt::Key_Left, QSize(kStep, 0));
  if (sized) sized = arrows(steps.y(), xkeys::kDown, xkeys::kUp, Qt::Key_Down, Qt::Key_Up, QSize(0, kStep));
  const std::string focus = FocusText();
  if (!type(xkeys::kReturn, Qt::Key_Return))
    return ::testing::AssertionFailure() << "the program did not handle Enter"
                                         << (sized ? "" : std::string(" (") + sized.message() + ")");
  if (QWidget::mouseGrabber() == sub)
    return ::testing::AssertionFailure() << "Enter did not end the sizing: it went to " << keys.PressedTo(Qt::Key_Return)
                                         << ", the focus before it on " << focus
                                         << (sized ? "" : std::string(" (") + sized.message() + ")");
  // The hand leaves the corner the keys took the pointer to, over the
  // title: the frame knows the pointer has left its icon too.
  const QPoint title = sub->mapToGlobal(QPoint(sub->width() / 2, sub->contentsMargins().top() / 2));
  if (!MoveOnScreen(c, seen, QCursor::pos() == title ? title + QPoint(1, 0) : title))
    return ::testing::AssertionFailure() << "the program was not told of the pointer over the title";
  return sized;
}

// A click of the left button on the widget, at the point given in its
// coordinates (its middle unless given), as the hand clicks.
inline ::testing::AssertionResult ClickOnScreen(QWidget* w, std::optional<QPoint> on = {}) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return ::testing::AssertionFailure() << "not on an X display";
  const QPoint at = w->mapToGlobal(on.value_or(w->rect().center()));
  CMouseSeen seen;
  if (!(xmouse::MoveTo(c, at.x(), at.y()) && xmouse::Press(c) && xmouse::Release(c)))
    return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
  if (!WaitFor([&] { return seen.releases > 0; }, 10000)) {
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* grabber = QWidget::mouseGrabber();
    return ::testing::AssertionFailure() << "the program was not told of the click at " << at.x() << "," << at.y()
                                         << " (told of " << seen.presses << " presses, the pointer last at "
                                         << seen.movedTo.x() << "," << seen.movedTo.y() << ")"
                                         << "; the popup in front: "
                                         << (popup ? popup->metaObject()->className() : "none")
                                         << ", the mouse held by: "
                                         << (grabber ? grabber->metaObject()->className() : "none");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tavi::test
