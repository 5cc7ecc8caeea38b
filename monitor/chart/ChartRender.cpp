/*
 * Draws a chart model either into an RGB32 image, with the series written straight to pixel
 * memory, or through a painter for printing. Both routes draw background, grid, axes and legend
 * from a computed layout, then run WalkSeries, which maps values to pixels with one AxisMap per
 * direction and reduces the points to spans and segments. A sink receives these: RasterSink plots
 * them, VectorSink collects them into one polyline. A layout passed in has to belong to the same
 * chart, as its legend items name series by number.
 */
#include "monitor/chart/ChartRender.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "monitor/chart/ChartModel.h"

namespace tavi {

namespace {

constexpr int kTickLength = 4;
constexpr double kFar = 1.0e7;  // pixel coordinates are held within this

// ---- Mapping values to pixels ---------------------------------------------

struct AxisMap {
  double min = 0, origin = 0, scale = 0;  // pixel = origin + (v - min) x scale
  // The limit keeps later conversions to int in range however far outside the axis a value lies.
  // NaN passes through std::clamp, which is why both walks test for a finite pixel.
  double Pixel(double v) const { return std::clamp(origin + (v - min) * scale, -kFar, kFar); }
};

// An axis whose min equals max gets scale 0, which avoids a division by zero and puts finite
// values on the left edge. A range of 0 to 99 on a plot 198 wide gives scale 2, so the value 10
// lies 20 pixels in.
AxisMap HorizontalMap(const SChartAxisState& a, const QRectF& plot) {
  const double span = a.max - a.min;
  return {a.min, plot.left(), span == 0 || !std::isfinite(span) ? 0.0 : plot.width() / span};
}

// The scale is negative because pixel rows grow downwards: min lies on the plot's bottom edge and
// max on its top edge.
AxisMap VerticalMap(const SChartAxisState& a, const QRectF& plot) {
  const double span = a.max - a.min;
  return {a.min, plot.bottom(), span == 0 || !std::isfinite(span) ? 0.0 : -plot.height() / span};
}

// On/off pattern of a pen style, one bit a pixel over a cycle.
struct Pattern {
  uint32_t mask = 1;
  int length = 1;
  bool On(int64_t phase) const { return mask >> (uint64_t(phase) % uint64_t(length)) & 1; }
};

Pattern PatternOf(uint8_t style) {
  switch (style) {
    case kPenDash: return {0x3F, 8};          // 6 on, 2 off
    case kPenDot: return {0x3, 4};            // 2 on, 2 off
    case kPenDashDot: return {0x33F, 12};     // 6 on, 2 off, 2 on, 2 off
    // 6 on, 2 off, then twice 2 on, 2 off.
    case kPenDashDotDot: return {0x333F, 16};
    default: return {};
  }
}

Qt::PenStyle QtPenStyle(uint8_t style) {
  switch (style) {
    case kPenDash: return Qt::DashLine;
    case kPenDot: return Qt::DotLine;
    case kPenDashDot: return Qt::DashDotLine;
    case kPenDashDotDot: return Qt::DashDotDotLine;
    case kPenClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Liang-Barsky: cuts the segment to the rectangle; false when nothing is
// left.
bool ClipSegment(const QRectF& r, double* x0, double* y0, double* x1, double* y1) {
  // A point of the segment is start + t x (dx, dy), and t0 and t1 close in on the part inside.
  // From x = -10 to 10 with the left edge at 0, t is -10 / -20 = 0.5, so the start moves to x = 0.
  const double dx = *x1 - *x0, dy = *y1 - *y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 - r.left(), r.right() - *x0, *y0 - r.top(), r.bottom() - *y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p means that the segment enters across this edge, which can raise t0; a positive
    // one means that it leaves, which can lower t1.
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = *x0, ay = *y0;
  *x0 = ax + t0 * dx;
  *y0 = ay + t0 * dy;
  *x1 = ax + t1 * dx;
  *y1 = ay + t1 * dy;
  return true;
}

// ---- Sinks: where the walk over a series puts its lines ------------------

// Straight into an RGB32 image.
class RasterSink {
 public:
  // The colour holds red in its low byte and is turned round to opaque ARGB: 0x0000FF becomes
  // 0xFFFF0000. The stride counts pixels, not bytes, and a width above 2 is drawn as 2. The sink
  // keeps a raw pointer, so the image must keep its buffer while the sink is in use.
  RasterSink(QImage* image, const QRect& clip, ChartColor color, int width, uint8_t style)
      : bits_(reinterpret_cast<uint32_t*>(image->bits())),
        stride_(image->bytesPerLine() / 4),
        clip_(clip),
        argb_(0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF)),
        wide_(width >= 2),
        pattern_(PatternOf(style)),
        solid_(style == kPenSolid) {}

  // Column col from row top to row bottom.
  void Span(int col, double top, double bottom) {
    if (col < clip_.left() || col > clip_.right()) return;
    // Rounds to the nearest row, then cuts to the clip; for a span wholly outside, y0 ends up
    // greater than y1 and the loop does nothing.
    const int y0 = std::max(int(std::floor(top + 0.5)), clip_.top());
    const int y1 = std::min(int(std::floor(bottom + 0.5)), clip_.bottom());
    const bool second = wide_ && col + 1 <= clip_.right();
    uint32_t* p = bits_ + int64_t(y0) * stride_ + col;
    for (int y = y0; y <= y1; ++y, p += stride_) {
      // The pattern follows the image row, so dashes in neighbouring columns line up.
      if (!solid_ && !pattern_.On(y)) continue;
      p[0] = argb_;
      if (second) p[1] = argb_;
    }
  }

  void Segment(double x0, double y0, double x1, double y1) {
    // One less than width and height, so that the rounded ends are still a column and row of the
    // clip. Plot writes its first pixel without a test and depends on this.
    const QRectF r(clip_.left(), clip_.top(), clip_.width() - 1, clip_.height() - 1);
    if (!ClipSegment(r, &x0, &y0, &x1, &y1)) return;
    int ax = int(std::floor(x0 + 0.5)), ay = int(std::floor(y0 + 0.5));
    const int bx = int(std::floor(x1 + 0.5)), by = int(std::floor(y1 + 0.5));
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const bool steep = -dy > dx;
    // Bresenham with one error term for both directions: dy is held negative, and a step may move
    // x, y or both. From (0,0) to (3,1) it plots (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
      // Plotting comes before the end test, so a segment of zero length still reaches one pixel.
      if (solid_ || pattern_.On(phase_)) Plot(ax, ay, steep);
      // The phase runs on into the next segment, so a line of short segments does not start its
      // dash anew at the joints.
      ++phase_;
      if (ax == bx && ay == by) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        ax += sx;
      }
      if (e2 <= dx) {
        err += dx;
        ay += sy;
      }
    }
  }

 private:
  void Plot(int x, int y, bool steep) {
    bits_[int64_t(y) * stride_ + x] = argb_;
    if (!wide_) return;
    // The second pixel of a 2-pixel pen goes across the line's direction.
    const int x2 = steep ? x + 1 : x, y2 = steep ? y : y + 1;
    // The second pixel lies right of or below the first, so the right and bottom limits are enough
    // to test.
    if (x2 <= clip_.right() && y2 <= clip_.bottom()) bits_[int64_t(y2) * stride_ + x2] = argb_;
  }

  uint32_t* bits_;
  int64_t stride_;
  QRect clip_;
  uint32_t argb_;
  bool wide_;
  Pattern pattern_;
  bool solid_;
  int64_t phase_ = 0;
};

// Into a polyline of a painter (printing): every span and segment adds its
// ends.
class VectorSink {
 public:
  // Half a pixel is added so that the line runs through the middle of the column.
  void Span(int col, double top, double bottom) {
    line_ << QPointF(col + 0.5, top) << QPointF(col + 0.5, bottom);
  }
  void Segment(double x0, double y0, double x1, double y1) {
    // A segment that begins where the line ends adds just its far end, so joints are not doubled.
    if (line_.isEmpty() || line_.last() != QPointF(x0, y0)) line_ << QPointF(x0, y0);
    line_ << QPointF(x1, y1);
  }
  const QPolygonF& Line() const { return line_; }

 private:
  QPolygonF line_;
};

// ---- Walking a series -------------------------------------------------------

// A series whose X only grows: per pixel column the span of its points,
// joined to the column before; real segments where points are sparse.
template <typename Sink>
void WalkSorted(const CChartSeries& s, const AxisMap& mx, const AxisMap& my, double xmin, double xmax,
                Sink& sink) {
  const int64_t n = s.Count();
  if (n == 0) return;
  // Starts one point before the window, so that the line coming in from the left is drawn; last
  // takes in one point past the right edge for the same reason. With X = 0 to 99 and a window of
  // 10 to 20, the walk covers points 9 to 21.
  int64_t i = std::max<int64_t>(s.LowerBoundX(xmin) - 1, 0);
  const double* xs = s.XData();
  const int64_t last = std::min<int64_t>(std::upper_bound(xs, xs + n, xmax) - xs + 1, n);
  bool havePrev = false;
  double prevX = 0, prevY = 0;  // pixel of the last point drawn
  int prevCol = 0;
  while (i < last) {
    const double px = mx.Pixel(s.X(i)), py = my.Pixel(s.Y(i));
    // A point without a finite pixel clears havePrev, so no segment is asked for across the gap.
    if (!std::isfinite(px) || !std::isfinite(py)) {
      havePrev = false;
      ++i;
      continue;
    }
    const int col = int(std::floor(px));
    int64_t j = i + 1;
    // With scale 0 the points share one column, so the rest is taken as a single span.
    if (mx.scale == 0) {
      j = last;
    } else if (j < last && int(std::floor(mx.Pixel(s.X(j)))) == col) {
      // The X value at the column's right edge, by the inverse of Pixel. The binary search then
      // jumps over the column's points instead of mapping them one by one.
      const double bound = mx.min + (col + 1 - mx.origin) / mx.scale;
      j = std::lower_bound(xs + i + 1, xs + last, bound) - xs;
      while (j < last && int(std::floor(mx.Pixel(s.X(j)))) == col) ++j;  // rounding at the edge
    }
    // Two or more points in a column become one vertical span from lowest to highest, so the
    // number of lines follows the plot's width rather than the number of points.
    if (j - i >= 2) {
      double lo, hi;
      s.RangeMinMaxY(i, j, &lo, &hi);
      double top = my.Pixel(hi), bottom = my.Pixel(lo);
      // On an axis with min above max the larger value lies lower on the plot, so the ends change
      // places.
      if (top > bottom) std::swap(top, bottom);
      // Next to the previous column, stretching the span to the last Y joins the two; farther away
      // a real segment is needed.
      if (havePrev && prevCol >= col - 1) {
        top = std::min(top, prevY);
        bottom = std::max(bottom, prevY);
      } else if (havePrev) {
        sink.Segment(prevX, prevY, px, py);
      }
      sink.Span(col, top, bottom);
      // The line goes on from the column's last point, not from its highest or lowest.
      prevX = mx.Pixel(s.X(j - 1));
      prevY = my.Pixel(s.Y(j - 1));
      prevCol = col;
      havePrev = true;
      i = j;
    } else {
      if (havePrev) sink.Segment(prevX, prevY, px, py);
      prevX = px;
      prevY = py;
      prevCol = col;
      havePrev = true;
      ++i;
    }
  }
}

// Any other series: the points in their order, skipping those that fall on
// the pixel last drawn.
template <typename Sink>
void WalkUnsorted(const CChartSeries& s, const AxisMap& mx, const AxisMap& my, Sink& sink) {
  bool havePrev = false;
  double prevX = 0, prevY = 0;
  const int64_t n = s.Count();
  for (int64_t i = 0; i < n; ++i) {
    const double px = mx.Pixel(s.X(i)), py = my.Pixel(s.Y(i));
    if (!std::isfinite(px) || !std::isfinite(py)) {
      havePrev = false;
      continue;
    }
    // The last point is exempt, so that the line reaches its end even within the same pixel.
    if (havePrev && std::floor(px) == std::floor(prevX) && std::floor(py) == std::floor(prevY) && i + 1 < n) continue;
    if (havePrev) sink.Segment(prevX, prevY, px, py);
    prevX = px;
    prevY = py;
    havePrev = true;
  }
}

// Picks the axes and the walk. The column search of WalkSorted relies on pixels growing with the
// index, so it needs ascending X and a scale that is not negative; a reversed horizontal axis
// therefore goes to WalkUnsorted.
template <typename Sink>
void WalkSeries(const CChartModel& chart, const CChartSeries& s, const QRectF& plot, Sink& sink) {
  const SChartAxisState& h = chart.Axis(s.style.horizAxis == 0 ? kAxisTop : kAxisBottom);
  const SChartAxisState& v = chart.Axis(s.style.vertAxis == 1 ? kAxisRight : kAxisLeft);
  const AxisMap mx = HorizontalMap(h, plot), my = VerticalMap(v, plot);
  // A lone point has no neighbour to join, so it is drawn as a segment of zero length.
  if (s.Count() == 1) {
    const double px = mx.Pixel(s.X(0)), py = my.Pixel(s.Y(0));
    if (std::isfinite(px) && std::isfinite(py)) sink.Segment(px, py, px, py);
  } else if (s.XAscending() && mx.scale >= 0)
    WalkSorted(s, mx, my, std::min(h.min, h.max), std::max(h.min, h.max), sink);
  else
    WalkUnsorted(s, mx, my, sink);
}

// ---- The parts around the series -----------------------------------------

QPen GridPen(ChartColor color, bool dots) {
  // Width 0 is Qt's cosmetic pen: one device pixel wide even under the scaling in
  // PaintChartVector.
  QPen pen(ToQColor(color), 0);
  pen.setStyle(dots ? Qt::DotLine : Qt::SolidLine);
  return pen;
}

void DrawGrid(QPainter& p, const CChartModel& chart, const SChartLayout& L) {
  const QRect& r = L.plot;
  // The layout's slots run left, bottom, right, top; this table gives the model's axis for a slot.
  const int axisOf[4] = {kAxisLeft, kAxisBottom, kAxisRight, kAxisTop};
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& al = L.axes[k];
    const SChartAxisState& a = chart.Axis(axisOf[k]);
    if (!al.shown) continue;
    const bool vertical = k == 0 || k == 2;
    // left + width is used instead of QRect::right(), which is one less.
    const auto line = [&](double pixel) {
      if (vertical)
        p.drawLine(QLineF(r.left(), pixel, r.left() + r.width(), pixel));
      else
        p.drawLine(QLineF(pixel, r.top(), pixel, r.top() + r.height()));
    };
    if (a.minorGrid) {
      p.setPen(GridPen(a.minorGridColor, a.minorGridSmallDots));
      for (double m : al.minorPixels) line(m);
    }
    if (a.grid) {
      p.setPen(GridPen(a.gridColor, a.gridSmallDots));
      for (const auto& t : al.ticks) line(t.pixel);
    }
  }
}

void DrawAxes(QPainter& p, const CChartModel& chart, const SChartLayout& L) {
  const QRect& r = L.plot;
  const QFontMetrics fm(L.font);
  p.setFont(L.font);
  const QPen tickPen(QColor(0x80, 0x80, 0x80), 0);
  const QPen textPen(Qt::black);
  const int axisOf[4] = {kAxisLeft, kAxisBottom, kAxisRight, kAxisTop};
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& al = L.axes[k];
    if (!al.shown) continue;
    for (const auto& t : al.ticks) {
      const int w = fm.horizontalAdvance(t.text);
      p.setPen(tickPen);
      QRectF text;
      switch (k) {
        case 0:
          p.drawLine(QLineF(r.left() - kTickLength, t.pixel, r.left(), t.pixel));
          // Left labels end at labelEdge, so the text width is taken off; right labels start
          // there.
          text = QRectF(al.labelEdge - w, t.pixel - fm.height() / 2.0, w, fm.height());
          break;
        case 2:
          p.drawLine(QLineF(r.left() + r.width(), t.pixel, r.left() + r.width() + kTickLength, t.pixel));
          text = QRectF(al.labelEdge, t.pixel - fm.height() / 2.0, w, fm.height());
          break;
        case 1:
          p.drawLine(QLineF(t.pixel, r.top() + r.height(), t.pixel, r.top() + r.height() + kTickLength));
          text = QRectF(t.pixel - w / 2.0, al.labelEdge, w, fm.height());
          break;
        default:
          p.drawLine(QLineF(t.pixel, r.top() - kTickLength, t.pixel, r.top()));
          text = QRectF(t.pixel - w / 2.0, al.labelEdge - fm.height(), w, fm.height());
          break;
      }
      p.setPen(textPen);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t.text);
    }
    if (al.titleRect.isNull()) continue;
    const QString& title = chart.Axis(axisOf[k]).title;
    p.setPen(textPen);
    if (k == 0 || k == 2) {
      p.save();
      const QRect tr = al.titleRect;
      // The origin moves to the title's centre and the axes turn by 90 degrees, so the text box
      // below swaps width and height. The left title reads upwards, the right one downwards.
      p.translate(tr.center().x() + 1, tr.center().y());
      p.rotate(k == 0 ? -90 : 90);
      p.drawText(QRectF(-tr.height() / 2.0, -tr.width() / 2.0, tr.height(), tr.width()), Qt::AlignCenter, title);
      p.restore();
    } else {
      p.drawText(al.titleRect, Qt::AlignCenter, title);
    }
  }
  // The frame goes over the ends of grid lines and ticks; without a brush it leaves the inside of
  // the plot as it is.
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height()));
}

void DrawLegend(QPainter& p, const CChartModel& chart, const SChartLayout& L) {
  if (L.legend.isNull()) return;
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::white);
  p.drawRect(L.legend);
  p.setFont(L.font);
  for (const auto& it : L.legendItems) {
    const CChartSeries* s = chart.Series(it.series);
    QPen pen(ToQColor(s->style.color), std::max(1, s->style.penWidth));
    pen.setStyle(QtPenStyle(s->style.penStyle));
    p.setPen(pen);
    const double y = it.symbol.center().y();
    p.drawLine(QLineF(it.symbol.left(), y, it.symbol.left() + it.symbol.width(), y));
    p.setPen(Qt::black);
    p.drawText(it.text, Qt::AlignLeft | Qt::AlignVCenter, s->style.title);
  }
}

void DrawChrome(QPainter& p, const CChartModel& chart, const SChartLayout& L) {
  // The fill covers whatever was there, so it has to come first; the legend comes last and lies
  // over the grid.
  p.fillRect(QRect(QPoint(0, 0), L.size), ToQColor(chart.ChartBackColor()));
  DrawGrid(p, chart, L);
  DrawAxes(p, chart, L);
  DrawLegend(p, chart, L);
}

void DrawShape(QPainter& p, const SChartShape& s, const AxisMap& mx, const AxisMap& my) {
  if (!s.active) return;
  p.setPen(QPen(ToQColor(s.color), s.penWidth, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  const double x0 = mx.Pixel(s.x0), x1 = mx.Pixel(s.x1), y0 = my.Pixel(s.y0), y1 = my.Pixel(s.y1);
  switch (s.kind) {
    // Mapping turns Y round and an axis may be reversed, so the corners are put in order.
    case SChartShape::Rect: p.drawRect(QRectF(QPointF(x0, y1), QPointF(x1, y0)).normalized()); break;
    case SChartShape::VertLine: p.drawLine(QLineF(x0, y0, x0, y1)); break;
    case SChartShape::HorizLine: p.drawLine(QLineF(x0, y0, x1, y0)); break;
  }
}

void DrawShapes(QPainter& p, const CChartModel& chart, const QRectF& plot) {
  // Shapes are measured on the bottom and left axes, whichever axes the series use.
  const AxisMap mx = HorizontalMap(chart.Axis(kAxisBottom), plot);
  const AxisMap my = VerticalMap(chart.Axis(kAxisLeft), plot);
  p.save();
  // One more pixel right and down lets a shape at the end of an axis show on the frame line.
  p.setClipRect(plot.adjusted(0, 0, 1, 1));
  for (const SChartShape* s : {&chart.Band(), &chart.Marker(), &chart.CrossV(), &chart.CrossH()})
    DrawShape(p, *s, mx, my);
  p.restore();
}

void DrawBox(QPainter& p, const SChartLabelBox& b, const QFont& font) {
  if (!b.visible) return;
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::white);
  // An outline one pixel wide adds a column and a row to its rectangle, so width - 1 gives a box
  // of exactly b.width.
  p.drawRect(QRect(b.left, b.top, b.width - 1, b.height - 1));
  p.setFont(font);
  const QFontMetrics fm(font);
  // Text drawn at a point sits with its baseline there, hence the ascent added to the label's top.
  p.drawText(QPoint(b.labelLeft, b.labelTop + fm.ascent()), b.text);
}

}  // namespace

void RenderChartImage(const CChartModel& chart, const SChartLayout& layout, QImage* image) {
  // The buffer is reused while size and format fit; the background fill then overwrites the old
  // picture.
  if (image->size() != layout.size || image->format() != QImage::Format_RGB32)
    *image = QImage(layout.size, QImage::Format_RGB32);
  if (image->isNull()) return;
  {
    // This painter ends with the block, before RasterSink writes to the image memory directly.
    QPainter p(image);
    DrawChrome(p, chart, layout);
  }
  const QRect& r = layout.plot;
  // Takes in the column at left + width and the row at top + height, where axis ends map to, and
  // cuts to the image because RasterSink writes through a raw pointer.
  const QRect clip = QRect(r.left(), r.top(), r.width() + 1, r.height() + 1) & image->rect();
  if (clip.isEmpty()) return;
  const QRectF plot(r.left(), r.top(), r.width(), r.height());
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const CChartSeries& s = *chart.Series(i);
    if (!s.active || s.Count() == 0 || s.style.penStyle == kPenClear) continue;
    // A new sink for each series, so the dash phase starts from 0 again.
    RasterSink sink(image, clip, s.style.color, s.style.penWidth, s.style.penStyle);
    WalkSeries(chart, s, plot, sink);
  }
}

void DrawChartOverlay(QPainter& painter, const CChartModel& chart, const SChartLayout& layout, bool boxes) {
  const QRect& r = layout.plot;
  DrawShapes(painter, chart, QRectF(r.left(), r.top(), r.width(), r.height()));
  if (!boxes) return;
  // The boxes come after the shapes and are not clipped to the plot, so they can cover a cross
  // line or reach past the frame.
  DrawBox(painter, chart.ReadoutBox(), layout.font);
  DrawBox(painter, chart.InfoBox(), layout.font);
}

void PaintChartVector(QPainter& painter, const CChartModel& chart, const QRect& rect, int resolution) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
  // The resolution is cut to -100 to 0, and -100 doubles enlarge. At 600 dpi that gives s = 600 /
  // 96 / 2 = 3.125, so a rectangle 3000 wide is laid out as 960 chart pixels, against 480 at
  // resolution 0.
  const double enlarge = 1.0 - std::clamp(resolution, -100, 0) / 100.0;
  const double s = dpi / 96.0 / enlarge;  // device pixels per chart pixel
  const QSize logical(std::max(1, int(rect.width() / s)), std::max(1, int(rect.height() / s)));
  const SChartLayout L = ComputeChartLayout(chart, logical);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.translate(rect.topLeft());
  painter.scale(s, s);
  painter.setClipRect(QRect(QPoint(0, 0), logical));
  DrawChrome(painter, chart, L);
  const QRectF plot(L.plot.left(), L.plot.top(), L.plot.width(), L.plot.height());
  // Shapes lie under the series here, as the series are drawn afterwards.
  DrawShapes(painter, chart, plot);
  painter.restore();

  // Series in device pixels, so that their columns are the printer's.
  painter.save();
  // The restore above dropped the shift and scale, so the plot's place on the device is worked out
  // by hand.
  const QRectF dev(rect.left() + plot.left() * s, rect.top() + plot.top() * s, plot.width() * s, plot.height() * s);
  painter.setClipRect(dev.adjusted(0, 0, 1, 1));
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const CChartSeries& ser = *chart.Series(i);
    if (!ser.active || ser.Count() == 0 || ser.style.penStyle == kPenClear) continue;
    VectorSink sink;
    WalkSeries(chart, ser, dev, sink);
    // The pen is scaled by hand too: 2 chart pixels at s = 3.125 are 6.25 device pixels.
    QPen pen(ToQColor(ser.style.color), std::max(1, ser.style.penWidth) * s);
    pen.setStyle(QtPenStyle(ser.style.penStyle));
    painter.setPen(pen);
    painter.drawPolyline(sink.Line());
  }
  painter.restore();
}

}  // namespace tavi
