#pragma once
// A style for the scroll bars of a view that is repainted often, such as
// the communication log: the log's range grows at every hand-over of lines,
// and Qt then repaints both of its scroll bars. Qt's raster painting splits
// every fill and line longer than about 96 device pixels across the rows
// over its global thread pool and waits for the pooled threads, so each
// repaint woke several threads for a few small fills. This style keeps the
// last painting of each scroll bar in an image and puts it in place again
// while the bar's state is the same (the horizontal bar, whose range does
// not change, nearly always); a changed vertical bar is painted into that
// image in pieces 64 rows high, none of them long enough to be split. The
// pixels are those the wrapped style paints at once. Drawn to scale (a
// high-density screen, a scaled rendering), for a transient bar (one that
// fades) and for everything else, the wrapped style paints as it would.
//
//   PaintScrollBarsQuietly(memo);   // memo's two scroll bars
#include <QHash>
#include <QImage>
#include <QProxyStyle>

class QAbstractScrollArea;

namespace tavi {

class TQuietScrollStyle : public QProxyStyle {
 public:
  // Takes `base` over, as QProxyStyle does.
  explicit TQuietScrollStyle(QStyle* base);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;

 private:
  struct Painted {
    QByteArray state;  // what the painting depends on
    QImage image;
  };
  mutable QHash<const QWidget*, Painted> painted_;
};

// Gives both scroll bars of `area` a TQuietScrollStyle over a new instance
// of the application's style, owned by `area`. Nothing changes when that
// style cannot be made by its name.
void PaintScrollBarsQuietly(QAbstractScrollArea* area);

}  // namespace tavi
