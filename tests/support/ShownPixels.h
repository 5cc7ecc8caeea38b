#pragma once
// What the screen shows of a part of a widget, read from the screen's own
// pixels as the user sees them (an X display): how much of it is in a
// colour, where its text stands across it, and whether its edge is raised
// (a light line along its top, a dark one along its bottom).
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/EventWait.h"

namespace tavi::test {

// The screen's pixels over r, a rectangle in the widget's coordinates.
inline QImage ShownArea(const QWidget* w, const QRect& r) {
  QScreen* screen = w->screen();
  const QPoint at = w->mapToGlobal(r.topLeft()) - screen->geometry().topLeft();
  return screen->grabWindow(0, at.x(), at.y(), r.width(), r.height()).toImage();
}

// How many pixels the screen shows otherwise than the widget paints them
// itself, over r (in the widget's coordinates): more than tol apart in a
// channel.
inline int UnlikeOwnPainting(QWidget* w, const QRect& r, int tol = 8) {
  if (r.isEmpty()) return 0;
  const QImage shown = ShownArea(w, r).convertToFormat(QImage::Format_RGB32);
  const QImage own = w->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != own.size()) return r.width() * r.height();
  int n = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = own.pixel(x, y);
      n += std::abs(qRed(a) - qRed(b)) > tol || std::abs(qGreen(a) - qGreen(b)) > tol ||
           std::abs(qBlue(a) - qBlue(b)) > tol;
    }
  return n;
}

// Waits until shown() holds (true): the screen shows what the window
// paints. The wait is bounded by the window standing still, not by a
// clock: while its own painting (painting(), what the check compares)
// changes between looks, as a live chart's or a status monitor's does with
// each poll, however slowly a busy machine gets there, nothing is judged;
// it fails once the painting has stayed the same for stillMs and the
// screen still does not show it.
inline bool ShownOnceStill(const std::function<bool()>& shown, const std::function<QImage()>& painting,
                           int stillMs = 20000) {
  return PumpWhileMoving(shown, [&painting] {
    const QImage i = painting();
    return std::to_string(i.width()) + "x" + std::to_string(i.height()) + "/" +
           std::to_string(qHashBits(i.constBits(), size_t(i.sizeInBytes())));
  }, stillMs);
}

// Within tol of the colour in every channel.
inline bool Within(QRgb p, const QColor& c, int tol) {
  return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
         std::abs(qBlue(p) - c.blue()) <= tol;
}

// How many pixels of the part of the image are within tol of the colour.
inline int CountOf(const QImage& image, const QColor& c, int tol, QRect part = {}) {
  part = part.isNull() ? image.rect() : part.intersected(image.rect());
  int n = 0;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x) n += Within(image.pixel(x, y), c, tol);
  return n;
}

// Their share of the part's pixels, 0 to 1.
inline double ShareOf(const QImage& image, const QColor& c, int tol, QRect part = {}) {
  part = part.isNull() ? image.rect() : part.intersected(image.rect());
  const int all = part.width() * part.height();
  return all > 0 ? double(CountOf(image, c, tol, part)) / all : 0.0;
}

// Where the text stands across the part: the first and last column of a
// pixel that stands out from the colour behind it.
struct SInk {
  int left = -1, right = -1;
  bool Any() const { return left >= 0; }
  double Centre() const { return (left + right) / 2.0; }
};

inline SInk InkOf(const QImage& image, const QColor& behind, QRect part) {
  part = part.intersected(image.rect());
  SInk ink;
  for (int x = part.left(); x <= part.right(); ++x)
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const QRgb p = image.pixel(x, y);
      const int d = std::abs(qRed(p) - behind.red()) + std::abs(qGreen(p) - behind.green()) +
                    std::abs(qBlue(p) - behind.blue());
      if (d < 240) continue;
      if (ink.left < 0) ink.left = x;
      ink.right = x;
      break;
    }
  return ink;
}

// A raised edge: the top line (but its ends) in the palette's light
// colour and the bottom line in its dark one, nearly all of their pixels.
inline bool RaisedEdge(const QImage& image, const QPalette& pal) {
  const int w = image.width(), h = image.height();
  if (w < 4 || h < 4) return false;
  const QRect top(1, 0, w - 2, 1), bottom(1, h - 1, w - 2, 1);
  return ShareOf(image, pal.color(QPalette::Light), 8, top) > 0.9 &&
         ShareOf(image, pal.color(QPalette::Dark), 8, bottom) > 0.9;
}

}  // namespace tavi::test
