#include "common/DialogFocus.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

namespace tavi {

namespace {

xcb_connection_t* XConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The window the X server's keyboard focus is on (none, or the pointer's
// root, where no window has it).
xcb_window_t XFocus(xcb_connection_t* c) {
  xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_NONE);
  std::free(r);
  return focus;
}

// The program's shown window the X window belongs to, else null.
QWidget* ShownWindowOf(xcb_window_t id) {
  if (id == XCB_NONE || id == XCB_INPUT_FOCUS_POINTER_ROOT) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !top->internalWinId()) continue;
    if (xcb_window_t(top->internalWinId()) == id) return top;
  }
  return nullptr;
}

// The X server's report that the window has the focus, as it sends it when
// the window manager moves the focus there, to the program alone (no event
// mask: to the client that made the window).
void TellFocusIn(xcb_connection_t* c, xcb_window_t w) {
  xcb_focus_in_event_t e;
  std::memset(&e, 0, sizeof e);
  e.response_type = XCB_FOCUS_IN;
  e.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  e.event = w;
  e.mode = XCB_NOTIFY_MODE_NORMAL;
  // An event goes out as 32 bytes.
  char bytes[32] = {};
  static_assert(sizeof e <= sizeof bytes);
  std::memcpy(bytes, &e, sizeof e);
  xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, bytes);
  xcb_flush(c);
}

class CDialogFocus final : public QObject {
 public:
  explicit CDialogFocus(QObject* owner) : QObject(owner) {
    check_.setSingleShot(true);
    check_.setInterval(0);
    connect(&check_, &QTimer::timeout, this, [this] { Check(); });
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
      if (!w || !w->isVisible()) check_.start();
    });
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    // Checked once the dialog's hiding is done and what it started (the
    // next dialog, the window behind it) has come up.
    if (e->type() == QEvent::Hide && o->isWidgetType()) {
      const auto* w = static_cast<const QWidget*>(o);
      if (w->isWindow() && w->isModal()) check_.start();
    }
    return false;
  }

 private:
  void Check() {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    xcb_connection_t* c = XConnection();
    if (!c) return;
    const xcb_window_t focus = XFocus(c);
    if (QWidget* shown = ShownWindowOf(focus); shown && shown != active) TellFocusIn(c, focus);
  }

  QTimer check_;
};

}  // namespace

void KeepFocusAfterDialogs(QObject* owner) { new CDialogFocus(owner); }

}  // namespace tavi
