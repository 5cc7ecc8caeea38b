/*
 * Paints one small picture whose kind is fixed when the widget is made. The setters store range,
 * value, state or colours and ask for a repaint, and paintEvent turns the stored values into a
 * bar, an arrow or a lamp. Set the range before the value, because a value is clamped to the range
 * in force and is not restored when the range grows later.
 */
#include "tuning/window/ui/TuneIndicator.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavi {

TTuneIndicator::TTuneIndicator(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

void TTuneIndicator::SetRange(int minValue, int maxValue) {
  min_ = minValue;
  // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds. The span
  // is then 0 and the gauge is drawn empty.
  max_ = std::max(minValue, maxValue);
  value_ = std::clamp(value_, min_, max_);
  update();
}

void TTuneIndicator::SetValue(int value) {
  value_ = std::clamp(value, min_, max_);
  update();
}

void TTuneIndicator::SetState(int state) {
  state_ = state;
  update();
}

void TTuneIndicator::SetColors(const QColor& fore, const QColor& back) {
  if (fore == fore_ && back == back_) return;
  fore_ = fore;
  back_ = back;
  update();
}

void TTuneIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A one-pixel outline reaches one pixel past the right and bottom of its rectangle, so the
  // rectangle is made one smaller to keep the frame visible.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  switch (kind_) {
    case Kind::Gauge: {
      p.fillRect(r, back_.isValid() ? QBrush(back_) : palette().base());
      p.setPen(palette().mid().color());
      p.drawRect(r);
      const int span = max_ - min_;
      // Multiplying before dividing keeps the fraction in whole numbers. With r 100 wide, range
      // 100..400 and value 250 the bar is 99 * 150 / 300 = 49 pixels.
      const int w = span > 0 ? (r.width() - 1) * (value_ - min_) / span : 0;
      if (w > 0) p.fillRect(QRect(r.left() + 1, r.top() + 1, w, r.height() - 1), fore_);
      break;
    }
    case Kind::ArrowLeft:
    case Kind::ArrowRight: {
      if (state_ == 0) break;
      p.setRenderHint(QPainter::Antialiasing);
      if (state_ == 3) {  // no arrow: a bar across
        p.fillRect(QRectF(r.left() + 1, r.center().y() - 1, r.width() - 2, 3), fore_);
        break;
      }
      QPainterPath path;
      const qreal y = r.center().y() + 0.5;
      if (kind_ == Kind::ArrowLeft) {
        path.moveTo(r.left(), y);
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom());
      } else {
        path.moveTo(r.right(), y);
        path.lineTo(r.left(), r.top());
        path.lineTo(r.left(), r.bottom());
      }
      path.closeSubpath();
      p.fillPath(path, state_ == 2 ? QBrush(fore_, Qt::BDiagPattern) : QBrush(fore_));
      break;
    }
    case Kind::Led:
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(palette().dark().color());
      p.setBrush(state_ ? fore_ : palette().button().color());
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      break;
  }
}

}  // namespace tavi

#include "moc_TuneIndicator.cpp"
