#include "common/DialogFrame.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavi {

namespace {

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// A property of the window as raw bytes (empty when it is not set).
QByteArray PropertyOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  QByteArray out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 256), nullptr);
  if (r) out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  std::free(r);
  return out;
}

// The window manager's name as it gives it on the window it names on the
// root window (the window manager standard's check).
QByteArray WindowManagerName(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const QByteArray check = PropertyOf(c, root, AtomNamed(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() < int(sizeof(xcb_window_t))) return {};
  xcb_window_t wm = XCB_WINDOW_NONE;
  std::memcpy(&wm, check.constData(), sizeof wm);
  return PropertyOf(c, wm, AtomNamed(c, "_NET_WM_NAME"), AtomNamed(c, "UTF8_STRING"));
}

// The window's types with the tool bar type first, written before the
// window is mapped (openbox reads them as it frames the window).
void NameToolBarTypeFirst(xcb_connection_t* c, xcb_window_t w) {
  const xcb_atom_t prop = AtomNamed(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t toolBar = AtomNamed(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
  if (prop == XCB_ATOM_NONE || toolBar == XCB_ATOM_NONE) return;
  const QByteArray had = PropertyOf(c, w, prop, XCB_ATOM_ATOM);
  std::vector<xcb_atom_t> types{toolBar};
  for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= had.size(); at += sizeof(xcb_atom_t)) {
    xcb_atom_t a = XCB_ATOM_NONE;
    std::memcpy(&a, had.constData() + at, sizeof a);
    if (a != toolBar) types.push_back(a);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
  xcb_flush(c);
}

class CDialogFrame final : public QObject {
 public:
  explicit CDialogFrame(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* o, QEvent* e) override {
    // A widget hears of its showing before its window is mapped.
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    const auto* w = static_cast<const QWidget*>(o);
    if (!w->isWindow() || w->windowType() != Qt::Dialog || !w->isModal()) return false;
    if (w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !w->internalWinId() || WindowManagerName(c) != "Openbox") return false;
    NameToolBarTypeFirst(c, xcb_window_t(w->internalWinId()));
    return false;
  }
};

}  // namespace

void KeepDialogFramesPlain(QObject* owner) { new CDialogFrame(owner); }

}  // namespace tavi
