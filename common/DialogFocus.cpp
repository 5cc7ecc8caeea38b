#include "common/DialogFocus.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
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

xcb_window_t RootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

// The window manager's own window (the one it names on the root window as
// its check window), where it keeps the focus while no client has it.
xcb_window_t WmOwnWindow(xcb_connection_t* c) {
  static const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return XCB_NONE;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, RootOf(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t own = XCB_NONE;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    own = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
  std::free(r);
  return own;
}

// Whether the focus is on no client's window: none, the pointer's root,
// the root window or the window manager's own window.
bool OnNoClient(xcb_connection_t* c, xcb_window_t focus) {
  return focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == RootOf(c) ||
         focus == WmOwnWindow(c);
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

// A shown window the window manager has mapped.
bool IsUp(const QWidget* w) { return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

class CDialogFocus final : public QObject {
 public:
  explicit CDialogFocus(QWidget* owner) : QObject(owner), main_(owner) {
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
      if (w->isWindow() && w->isModal()) {
        gone_ = true;
        if (QWidget* p = w->parentWidget()) owner_ = p->window();
        check_.start();
      }
    }
    return false;
  }

 private:
  // The window the keys belong to once the dialog has gone: the dialog
  // still in front, else the window the last dialog belonged to, else the
  // main window.
  QWidget* Heir() const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    for (QWidget* w = owner_; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
      if (w->isVisible()) return w;
    return main_;
  }

  void Check() {
    const bool gone = gone_;
    gone_ = false;
    if (QApplication::activePopupWidget()) return;
    xcb_connection_t* c = XConnection();
    if (!c) return;
    const xcb_window_t focus = XFocus(c);
    // A dialog has gone and the window manager has given the focus to no
    // window (one that goes with the window behind it, two windows gone at
    // once, leaves it so): the window the keys belong to asks for it, as
    // the window manager gives it to a window that comes up. A focus on
    // another program's window stays there.
    if (gone && OnNoClient(c, focus)) {
      QWidget* heir = Heir();
      if (IsUp(heir)) heir->activateWindow();
      return;
    }
    if (QApplication::activeModalWidget()) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    if (QWidget* shown = ShownWindowOf(focus); shown && shown != active) TellFocusIn(c, focus);
  }

  QPointer<QWidget> main_;
  QPointer<QWidget> owner_;
  bool gone_ = false;
  QTimer check_;
};

}  // namespace

void KeepFocusAfterDialogs(QWidget* owner) { new CDialogFocus(owner); }

}  // namespace tavi
