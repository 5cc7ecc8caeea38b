#pragma once
// What a table cell shows: how many of its pixels are red text (the mark
// of a changed value) and how many are the selection colour behind the
// current cell, read from the pixels painted. GrabbedCell paints the
// view's viewport as it stands (QWidget::grab, any platform); ShownCell
// reads the screen as the user sees it (the screen's grab, on an X
// display).
#include <QAbstractItemView>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <ostream>

namespace tavi::test {

struct SCellPaint {
  int red = 0;        // pixels of red text
  int selection = 0;  // pixels in the selection colour
  int pixels = 0;     // pixels read
};

inline std::ostream& operator<<(std::ostream& os, const SCellPaint& p) {
  return os << p.red << " red and " << p.selection << " selection-coloured of " << p.pixels << " pixels";
}

// Red well above green and blue: the text's own pixels, not the edges it
// blends into the colour behind.
inline bool IsRedText(QRgb p) { return qRed(p) >= 180 && qGreen(p) <= 90 && qBlue(p) <= 90; }

// Within a few steps of each other in every channel: the style may shade
// the selection colour it is given.
inline bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
         std::abs(qBlue(a) - qBlue(b)) <= 16;
}

// The selection colour the view paints with as it stands: that of an
// active window, or of an inactive one.
inline QRgb SelectionColour(const QAbstractItemView* v) {
  const QPalette::ColorGroup g = !v->isEnabled()       ? QPalette::Disabled
                                 : v->isActiveWindow() ? QPalette::Active
                                                       : QPalette::Inactive;
  return v->palette().color(g, QPalette::Highlight).rgb();
}

// The cell's pixels inside its grid lines.
inline SCellPaint PaintIn(const QImage& image, const QRect& cell, QRgb selection) {
  SCellPaint p;
  const QRect r = cell.adjusted(1, 1, -1, -1).intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      ++p.pixels;
      p.red += IsRedText(c);
      p.selection += Near(c, selection);
    }
  return p;
}

inline SCellPaint GrabbedCell(QAbstractItemView* v, const QModelIndex& index) {
  const QImage image = v->viewport()->grab().toImage();
  const qreal dpr = image.devicePixelRatio();
  const QRect r = v->visualRect(index);
  return PaintIn(image, QRect((r.topLeft() * dpr), r.size() * dpr), SelectionColour(v));
}

inline SCellPaint ShownCell(QAbstractItemView* v, const QModelIndex& index) {
  QScreen* screen = v->screen();
  const QRect r = v->visualRect(index);
  const QPoint at = v->viewport()->mapToGlobal(r.topLeft()) - screen->geometry().topLeft();
  const QImage image = screen->grabWindow(0, at.x(), at.y(), r.width(), r.height()).toImage();
  return PaintIn(image, QRect(QPoint(0, 0), image.size()), SelectionColour(v));
}

}  // namespace tavi::test
