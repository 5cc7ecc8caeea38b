#pragma once
// Closing a window of the work area the way its user does: with the close
// button of its frame's title bar.
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace tavi::test {

// Clicks the close button of the frame's title bar. False when the frame
// shows no such button.
inline bool ClickFrameClose(QMdiSubWindow* sub) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = sub->windowState() | QStyle::State_Active;
  opt.state |= QStyle::State_Active;
  opt.text = sub->windowTitle();
  const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
  opt.rect = QRect(0, 0, sub->width(), height);
  const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
  if (!button.isValid()) return false;
  // The frame follows the pointer to know which button it is over; the move
  // goes to the frame itself (one sent through the platform's window did not
  // always reach it).
  QMouseEvent move(QEvent::MouseMove, QPointF(button.center()), QPointF(sub->mapToGlobal(button.center())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(sub, &move);
  QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
  return true;
}

}  // namespace tavi::test
