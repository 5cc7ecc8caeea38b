#pragma once
// The title bar openbox draws over a window of its own
// (tests/support/run_under_wm.sh): the label its caption is drawn in, read
// from the frame's windows, and the font openbox draws it in, read from
// the rc file openbox reads. Openbox draws the caption inside the label
// with a blank edge of 2 pixels at each side and elides its middle with
// "..." when it is wider than that. Its points are the X server's: the
// resource Xft.dpi when set, else the screen's height in pixels over its
// height in millimetres (Xvfb's screen has 100 dots an inch, where the
// program's own fonts count 96).
#include <xcb/xcb.h>

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QMap>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtGui/qguiapplication_platform.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavi::test {

struct SWmTitle {
  QString fault;        // empty when the label and the font were found
  int labelWidth = 0;   // the label's width on the screen
  QFont font;           // openbox's font of an active window's title
  double dpi = 96;      // the resolution openbox draws it at
  QString rcFile;       // where that font was read
  // The caption's width in that font and the room the label gives it.
  // Openbox sets each character at the size the points give, to a
  // fraction of a pixel, and moves on by its advance rounded to a whole
  // pixel (the program's fonts round the size instead): the same fonts
  // (the title font and those that stand in for the characters it lacks)
  // laid out large, and their advances taken at that size.
  int TextWidth(const QString& caption) const {
    const double pixels = font.pointSizeF() * dpi / 72;
    QFont large = font;
    large.setPixelSize(int(pixels * 10));
    QTextLayout layout(caption, large);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    double width = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      QRawFont raw = run.rawFont();
      raw.setPixelSize(pixels);
      for (const QPointF& advance : raw.advancesForGlyphIndexes(run.glyphIndexes())) width += std::round(advance.x());
    }
    return int(width);
  }
  int TextRoom() const { return labelWidth - 4; }
};

namespace wmtitle {

inline xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// A window property's 32-bit values (none when it is not set).
inline std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, const char* name) {
  std::vector<uint32_t> out;
  const xcb_atom_t a = Atom(c, name);
  if (a == XCB_ATOM_NONE) return out;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_ATOM_CARDINAL, 0, 64), nullptr);
  if (r && r->format == 32) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

inline QByteArray Text(xcb_connection_t* c, xcb_window_t w, const char* name) {
  QByteArray out;
  const xcb_atom_t a = Atom(c, name);
  if (a == XCB_ATOM_NONE) return out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
  if (r) out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  std::free(r);
  return out;
}

struct SChild {
  xcb_window_t id;
  int x, y, w, h;
};

// The children of a window that are on the screen (mapped), with where
// they stand in it.
inline std::vector<SChild> ShownChildren(xcb_connection_t* c, xcb_window_t w, xcb_window_t* parent = nullptr) {
  std::vector<SChild> out;
  xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
  if (!t) return out;
  if (parent) *parent = t->parent;
  const xcb_window_t* kids = xcb_query_tree_children(t);
  for (int i = 0; i < xcb_query_tree_children_length(t); ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
    if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE) out.push_back({kids[i], g->x, g->y, g->width, g->height});
    std::free(a);
    std::free(g);
  }
  std::free(t);
  return out;
}

// The rc file openbox reads: the one named on the root window, else the
// first in its own configuration folders (as its environment gives them).
inline QString OpenboxRc(xcb_connection_t* c, xcb_window_t root) {
  const QByteArray named = Text(c, root, "_OB_CONFIG_FILE");
  if (!named.isEmpty()) return QString::fromLocal8Bit(named);
  QMap<QString, QString> env;
  const std::vector<uint32_t> pid = Cardinals(c, root, "_OPENBOX_PID");
  if (!pid.empty()) {
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid.front()));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& kv : f.readAll().split('\0'))
        if (const int eq = int(kv.indexOf('=')); eq > 0)
          env.insert(QString::fromLocal8Bit(kv.left(eq)), QString::fromLocal8Bit(kv.mid(eq + 1)));
  }
  QStringList dirs;
  dirs << (env.value(QStringLiteral("XDG_CONFIG_HOME")).isEmpty() ? env.value(QStringLiteral("HOME")) + "/.config"
                                                                    : env.value(QStringLiteral("XDG_CONFIG_HOME")));
  const QString more = env.value(QStringLiteral("XDG_CONFIG_DIRS"));
  dirs << (more.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : more.split(u':', Qt::SkipEmptyParts));
  for (const QString& d : dirs)
    if (QFile::exists(d + "/openbox/rc.xml")) return d + "/openbox/rc.xml";
  return {};
}

// The resolution the X server's fonts are drawn at, in dots an inch.
inline double ServerDpi(xcb_connection_t* c, const xcb_screen_t* screen) {
  const QByteArray resources = Text(c, screen->root, "RESOURCE_MANAGER");
  for (const QByteArray& line : resources.split('\n'))
    if (line.startsWith("Xft.dpi:")) {
      bool ok = false;
      const double dpi = line.mid(8).trimmed().toDouble(&ok);
      if (ok && dpi > 0) return dpi;
    }
  return screen->height_in_millimeters ? screen->height_in_pixels * 25.4 / screen->height_in_millimeters : 96;
}

// The rc file's font of an active window's title; false without one.
inline bool TitleFont(const QString& rc, QFont* font) {
  QFile f(rc);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader x(&f);
  bool inTitle = false, found = false;
  QString name = QStringLiteral("sans"), weight, slant;
  double size = 8;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"font") {
      inTitle = x.attributes().value(QStringLiteral("place")) == QStringLiteral("ActiveWindow");
      found = found || inTitle;
    } else if (x.isEndElement() && x.name() == u"font") {
      inTitle = false;
    } else if (inTitle && x.isStartElement()) {
      const QString field = x.name().toString(), value = x.readElementText().trimmed();
      if (field == u"name") name = value;
      if (field == u"size") size = value.toDouble();
      if (field == u"weight") weight = value;
      if (field == u"slant") slant = value;
    }
  }
  if (!found) return false;
  *font = QFont(name);
  font->setPointSizeF(size);
  font->setBold(weight == u"bold");
  font->setItalic(slant == u"italic");
  return true;
}

}  // namespace wmtitle

// The title bar of a shown window of its own, framed by openbox.
inline SWmTitle WmTitleOf(const QWidget* window) {
  using namespace wmtitle;
  SWmTitle t;
  xcb_connection_t* c = Connection();
  if (!c) {
    t.fault = QStringLiteral("not on an X display");
    return t;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t root = screen->root;
  t.rcFile = OpenboxRc(c, root);
  if (t.rcFile.isEmpty() || !TitleFont(t.rcFile, &t.font)) {
    t.fault = QStringLiteral("no title font of openbox found (rc file '%1')").arg(t.rcFile);
    return t;
  }
  t.dpi = ServerDpi(c, screen);
  // Openbox puts the window into its frame, the frame's title window holds
  // the icon, the buttons and the label: of the title's shown children
  // that are lower than the title bar (its resize edges take its height),
  // the label is the one that is not square (the icon and the buttons are).
  const std::vector<uint32_t> ext = Cardinals(c, xcb_window_t(window->winId()), "_NET_FRAME_EXTENTS");
  xcb_window_t frame = XCB_WINDOW_NONE;
  ShownChildren(c, xcb_window_t(window->winId()), &frame);
  if (ext.size() != 4 || frame == XCB_WINDOW_NONE || frame == root) {
    t.fault = QStringLiteral("the window has no frame");
    return t;
  }
  const int border = int(ext[0]), titleH = int(ext[2]) - 2 * border;
  for (const SChild& title : ShownChildren(c, frame)) {
    if (title.y != border || title.h != titleH) continue;
    for (const SChild& e : ShownChildren(c, title.id))
      if (e.h < titleH && 2 * e.h > titleH && e.w != e.h && e.w > t.labelWidth) t.labelWidth = e.w;
  }
  if (t.labelWidth == 0) t.fault = QStringLiteral("no title label in the frame");
  return t;
}

}  // namespace tavi::test
