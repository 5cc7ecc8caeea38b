#include "app/QuietScrollStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>

#include <algorithm>

namespace tavi {

namespace {

// Rows of one piece: below the length at which a fill is split.
constexpr int kPieceRows = 64;

// Everything of the option a scroll bar's painting depends on.
QByteArray StateOf(const QStyleOptionSlider& bar) {
  QByteArray state;
  QDataStream out(&state, QIODevice::WriteOnly);
  out << bar.rect << int(bar.state) << int(bar.direction) << bar.palette.cacheKey() << int(bar.subControls)
      << int(bar.activeSubControls) << int(bar.orientation) << bar.minimum << bar.maximum << bar.sliderPosition
      << bar.sliderValue << bar.singleStep << bar.pageStep << bar.upsideDown;
  return state;
}

}  // namespace

TQuietScrollStyle::TQuietScrollStyle(QStyle* base) : QProxyStyle(base) {}

void TQuietScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  const QRect r = option->rect;
  const bool unscaled = painter->deviceTransform().type() <= QTransform::TxTranslate &&
                        (!painter->device() || painter->device()->devicePixelRatio() == 1.0);
  // A transient bar fades in and out: its pixels change without its state.
  if (!unscaled || control != CC_ScrollBar || !bar || !widget || r.isEmpty() ||
      proxy()->styleHint(SH_ScrollBar_Transient, option, widget)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  Painted& last = painted_[widget];
  const QByteArray state = StateOf(*bar);
  if (state != last.state) {
    last.state = state;
    last.image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    last.image.fill(Qt::transparent);
    const bool vertical = bar->orientation == Qt::Vertical;
    // A vertical bar in pieces, each drawn on its rows of the image alone.
    const int piece = vertical ? kPieceRows : r.height();
    for (int top = 0; top < r.height(); top += piece) {
      const int rows = std::min(piece, r.height() - top);
      QImage part(last.image.scanLine(top), r.width(), rows, last.image.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
      QPainter p(&part);
      p.translate(-r.left(), -r.top() - top);
      QProxyStyle::drawComplexControl(control, option, &p, widget);
    }
  }
  // Put in place in pieces as well: a taller image is blended as a long fill.
  for (int top = 0; top < r.height(); top += kPieceRows) {
    const int rows = std::min(kPieceRows, r.height() - top);
    painter->drawImage(QPoint(r.left(), r.top() + top), last.image, QRect(0, top, r.width(), rows));
  }
}

void PaintScrollBarsQuietly(QAbstractScrollArea* area) {
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  if (!base) return;
  auto* style = new TQuietScrollStyle(base);
  style->setParent(area);
  area->verticalScrollBar()->setStyle(style);
  area->horizontalScrollBar()->setStyle(style);
}

}  // namespace tavi
