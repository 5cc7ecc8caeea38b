#pragma once
// The user's hand on a window's frame in the main window's work area: the
// frame's border taken with the mouse and dragged, the mouse moved on the
// X server (tests/support/XMouse.h). The frame is drawn by Qt inside the
// main window, so the border is the frame's margin around its form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>

#include <functional>

#include "tests/app/AppTestUtil.h"
#include "tests/support/WmTitle.h"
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
    if (e->type() == QEvent::MouseMove) movedTo = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return false;
  }
  int releases = 0;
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
// once the program has been told of the release.
inline ::testing::AssertionResult DragFrameBorder(QMdiSubWindow* sub, Grip grip, QPoint by) {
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
  const bool onBorder = WaitFor(
      [&] {
        // To the border, or a pixel beside it where the pointer is there
        // already (it would not move).
        const QPoint at = QCursor::pos() == from ? from - QPoint(1, 1) : from;
        ++moves;
        return MoveOnScreen(c, seen, at) && sub->cursor().shape() == arrow;
      },
      10000);
  if (!onBorder)
    return ::testing::AssertionFailure() << "the pointer on the frame's border shows no resize arrow but "
                                         << sub->cursor().shape() << " after " << moves
                                         << " moves; the pointer seen at " << seen.movedTo.x() << ","
                                         << seen.movedTo.y() << ", the border at " << from.x() << "," << from.y();
  bool ok = xmouse::Press(c);
  constexpr int kSteps = 6;
  for (int i = 1; ok && i <= kSteps; ++i) {
    const QPoint at = from + by * i / kSteps;
    ok = xmouse::MoveTo(c, at.x(), at.y());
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

// A click of the left button on the widget's middle, as the hand clicks.
inline ::testing::AssertionResult ClickOnScreen(QWidget* w) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return ::testing::AssertionFailure() << "not on an X display";
  const QPoint at = w->mapToGlobal(w->rect().center());
  CMouseSeen seen;
  if (!(xmouse::MoveTo(c, at.x(), at.y()) && xmouse::Press(c) && xmouse::Release(c)))
    return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
  if (!WaitFor([&] { return seen.releases > 0; }, 10000))
    return ::testing::AssertionFailure() << "the program was not told of the click";
  return ::testing::AssertionSuccess();
}

}  // namespace tavi::test
