#include "chart/ChartRender.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "chart/ChartModel.h"
#include "chart/ChartText.h"

namespace tavi {

namespace {

constexpr double kFar = 1.0e7;  // pixel coordinates are held within this

// ---- Mapping values to pixels ---------------------------------------------

// Floor of a pixel coordinate (held within +/- kFar, so an int holds it).
inline int FloorPx(double p) {
  const int t = int(p);
  return t - (p < t);
}

struct AxisMap {
  double min = 0, origin = 0, scale = 0;  // pixel = origin + (v - min) x scale
  double Pixel(double v) const { return std::clamp(origin + (v - min) * scale, -kFar, kFar); }
};

AxisMap HorizontalMap(const SChartAxisState& a, const QRectF& plot) {
  const double span = a.max - a.min;
  return {a.min, plot.left(), span == 0 || !std::isfinite(span) ? 0.0 : plot.width() / span};
}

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

// Pixels of an image that was detached before drawing began: reached
// without QImage's detach bookkeeping, so that threads may write into
// their own columns at once.
inline uchar* RowOf(QImage* image, int y) { return const_cast<uchar*>(image->constScanLine(y)); }
inline uchar* BitsOf(QImage* image) { return const_cast<uchar*>(image->constBits()); }

// Straight into an RGB32 image. Lines are cut to the plot; pixels are
// written only in the columns lo..hi, so that bands of columns can be drawn
// side by side (each pixel belongs to one band, whatever line reaches it).
class RasterSink {
 public:
  RasterSink(QImage* image, const QRect& clip, int lo, int hi, ChartColor color, int width, uint8_t style)
      : bits_(reinterpret_cast<uint32_t*>(BitsOf(image))),
        stride_(image->bytesPerLine() / 4),
        clip_(clip),
        lo_(std::max(lo, clip.left())),
        hi_(std::min(hi, clip.right())),
        argb_(0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF)),
        wide_(width >= 2),
        pattern_(PatternOf(style)),
        solid_(style == kPenSolid) {}

  // Column col from row top to row bottom (and the column right of it for
  // a 2-pixel pen).
  void Span(int col, double top, double bottom) {
    const bool first = col >= lo_ && col <= hi_;
    const bool second = wide_ && col + 1 >= lo_ && col + 1 <= hi_;
    if (!first && !second) return;
    const int y0 = std::max(FloorPx(top + 0.5), clip_.top());
    const int y1 = std::min(FloorPx(bottom + 0.5), clip_.bottom());
    uint32_t* p = bits_ + int64_t(y0) * stride_ + col;
    const uint32_t c = argb_;
    if (solid_ && first && !second) {
      for (int y = y0; y <= y1; ++y, p += stride_) *p = c;
      return;
    }
    for (int y = y0; y <= y1; ++y, p += stride_) {
      if (!solid_ && !pattern_.On(y)) continue;
      if (first) p[0] = c;
      if (second) p[1] = c;
    }
  }

  void Segment(double x0, double y0, double x1, double y1) {
    if (std::max(x0, x1) < lo_ - 1 || std::min(x0, x1) > hi_ + 1) return;
    const QRectF r(clip_.left(), clip_.top(), clip_.width() - 1, clip_.height() - 1);
    if (!ClipSegment(r, &x0, &y0, &x1, &y1)) return;
    int ax = FloorPx(x0 + 0.5), ay = FloorPx(y0 + 0.5);
    const int bx = FloorPx(x1 + 0.5), by = FloorPx(y1 + 0.5);
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const bool steep = -dy > dx;
    int err = dx + dy;
    for (;;) {
      // The pattern runs along the line's longer direction, counted from
      // the image's edge, so that it does not depend on where a line starts.
      if (solid_ || pattern_.On(steep ? ay : ax)) Plot(ax, ay, steep);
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
    if (x >= lo_ && x <= hi_) bits_[int64_t(y) * stride_ + x] = argb_;
    if (!wide_) return;
    // The second pixel of a 2-pixel pen goes across the line's direction.
    const int x2 = steep ? x + 1 : x, y2 = steep ? y : y + 1;
    if (x2 >= lo_ && x2 <= hi_ && y2 <= clip_.bottom()) bits_[int64_t(y2) * stride_ + x2] = argb_;
  }

  uint32_t* bits_;
  int64_t stride_;
  QRect clip_;
  int lo_, hi_;
  uint32_t argb_;
  bool wide_;
  Pattern pattern_;
  bool solid_;
};

// Into a polyline of a painter (printing): every span and segment adds its
// ends.
class VectorSink {
 public:
  void Span(int col, double top, double bottom) {
    line_ << QPointF(col + 0.5, top) << QPointF(col + 0.5, bottom);
  }
  void Segment(double x0, double y0, double x1, double y1) {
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
  int64_t i = std::max<int64_t>(s.LowerBoundX(xmin) - 1, 0);
  const double* xs = s.XData();
  const int64_t last = std::min<int64_t>(s.UpperBoundX(xmax) + 1, n);
  bool havePrev = false;
  double prevX = 0, prevY = 0;  // pixel of the last point drawn
  int prevCol = 0;
  int64_t perColumn = 1;  // points in the last dense column
  while (i < last) {
    const double px = mx.Pixel(s.X(i)), py = my.Pixel(s.Y(i));
    if (!std::isfinite(px) || !std::isfinite(py)) {
      havePrev = false;
      ++i;
      continue;
    }
    const int col = FloorPx(px);
    int64_t j = i + 1;
    if (mx.scale == 0) {
      j = last;
    } else if (j < last && FloorPx(mx.Pixel(s.X(j))) == col) {
      // The first point of the next column: guess it from the last dense
      // column's count (evenly spaced samples hit at once), then gallop
      // from the guess and search the last stride.
      const double bound = mx.min + (col + 1 - mx.origin) / mx.scale;
      const int64_t guess = std::max(std::min(i + perColumn, last - 1), i + 1);
      if (xs[guess] >= bound) {
        int64_t hi = guess, step = 1;  // xs[hi] >= bound; down to one below
        while (hi - step > i && xs[hi - step] >= bound) {
          hi -= step;
          step *= 2;
        }
        j = std::lower_bound(xs + std::max(hi - step, i) + 1, xs + hi, bound) - xs;
      } else {
        int64_t lo = guess, step = 1;  // xs[lo] < bound; up to one above
        while (lo + step < last && xs[lo + step] < bound) {
          lo += step;
          step *= 2;
        }
        j = std::lower_bound(xs + lo, xs + std::min(lo + step, last), bound) - xs;
      }
      while (j < last && FloorPx(mx.Pixel(s.X(j))) == col) ++j;  // rounding at the edge
    }
    if (j - i >= 2) {
      perColumn = j - i;
      // The next column's edge is most likely one column further on.
      s.PrefetchRun(j + perColumn);
      double lo, hi;
      s.RangeMinMaxY(i, j, &lo, &hi);
      double top = my.Pixel(hi), bottom = my.Pixel(lo);
      if (top > bottom) std::swap(top, bottom);
      if (havePrev && prevCol >= col - 1) {
        top = std::min(top, prevY);
        bottom = std::max(bottom, prevY);
      } else if (havePrev) {
        sink.Segment(prevX, prevY, px, py);
      }
      sink.Span(col, top, bottom);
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
    if (havePrev && std::floor(px) == std::floor(prevX) && std::floor(py) == std::floor(prevY) && i + 1 < n) continue;
    if (havePrev) sink.Segment(prevX, prevY, px, py);
    prevX = px;
    prevY = py;
    havePrev = true;
  }
}

// Walks a series over the plot; a sorted one only from pixel column lo - 1
// (the column its first column joins) to column hi + 1.
template <typename Sink>
void WalkSeries(const CChartModel& chart, const CChartSeries& s, const QRectF& plot, Sink& sink, int lo, int hi) {
  const SChartAxisState& h = chart.Axis(s.style.horizAxis == 0 ? kAxisTop : kAxisBottom);
  const SChartAxisState& v = chart.Axis(s.style.vertAxis == 1 ? kAxisRight : kAxisLeft);
  const AxisMap mx = HorizontalMap(h, plot), my = VerticalMap(v, plot);
  if (s.Count() == 1) {
    const double px = mx.Pixel(s.X(0)), py = my.Pixel(s.Y(0));
    if (std::isfinite(px) && std::isfinite(py)) sink.Segment(px, py, px, py);
  } else if (s.XAscending() && mx.scale > 0) {
    const double from = std::max(std::min(h.min, h.max), mx.min + (lo - 1 - mx.origin) / mx.scale);
    const double to = std::min(std::max(h.min, h.max), mx.min + (hi + 2 - mx.origin) / mx.scale);
    WalkSorted(s, mx, my, from, to, sink);
  } else if (s.XAscending() && mx.scale == 0) {
    WalkSorted(s, mx, my, h.min, h.max, sink);
  } else {
    WalkUnsorted(s, mx, my, sink);
  }
}

template <typename Sink>
void WalkSeries(const CChartModel& chart, const CChartSeries& s, const QRectF& plot, Sink& sink) {
  WalkSeries(chart, s, plot, sink, int(std::floor(plot.left())), int(std::ceil(plot.right())));
}

// ---- Drawing on several threads ----------------------------------------------


constexpr int kBands = 8;
constexpr int64_t kParallelPoints = 20000;  // fewer points in view are drawn on one thread

// A few threads that draw bands of columns. A job's bands are claimed one by
// one by the workers and by the caller, which waits only for bands already
// being drawn; plain mutex and condition variable, so that race checkers
// see every hand-over.
class BandPool {
 public:
  static BandPool& Get() {
    static BandPool pool(std::max(0, std::min<int>(int(std::thread::hardware_concurrency()), kBands) - 1));
    return pool;
  }

  // Runs alongside() and f(k) for k = 0..n-1; returns when all are done.
  void Run(int n, const std::function<void(int)>& f, const std::function<void()>& alongside) {
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &f;
      next_ = 0;
      count_ = n;
      unfinished_ = n;
    }
    wake_.notify_all();
    alongside();
    std::unique_lock<std::mutex> lock(m_);
    while (next_ < count_) RunOne(lock);
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
  }

 private:
  explicit BandPool(int workers) {
    for (int k = 0; k < workers; ++k) threads_.emplace_back([this] { Work(); });
  }
  ~BandPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Draws the next band of the job, without the lock while drawing.
  void RunOne(std::unique_lock<std::mutex>& lock) {
    const int k = next_++;
    const std::function<void(int)>* f = job_;
    lock.unlock();
    (*f)(k);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || (job_ && next_ < count_); });
      if (stop_) return;
      RunOne(lock);
    }
  }

  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int next_ = 0, count_ = 0, unfinished_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Runs alongside() and f(k, bands) for k = 0..bands-1 on the band threads
// and this one; returns when all are done.
void RunBands(int bands, const std::function<void(int, int)>& f, const std::function<void()>& alongside) {
  if (bands <= 1) {
    alongside();
    if (bands == 1) f(0, 1);
    return;
  }
  BandPool::Get().Run(bands, [&](int k) { f(k, bands); }, alongside);
}

// ---- The parts around the series -----------------------------------------

QPen GridPen(ChartColor color, bool dots) {
  QPen pen(ToQColor(color), 0);
  if (dots) pen.setDashPattern({1.0, 1.0});
  return pen;
}

// The chart image: axis-parallel lines and labels written straight into
// it; titles and the legend through a painter.
class RasterSurface {
 public:
  // The bands of columns draw lines only; the labels (and the glyph cache,
  // which is not shared between threads) are this thread's.
  RasterSurface(QImage* image, const QFont& font) : image_(image), font_(font), lo_(0), hi_(image->width() - 1) {}
  // Lines only in columns lo..hi.
  void SetColumns(int lo, int hi) {
    lo_ = std::max(lo, 0);
    hi_ = std::min(hi, image_->width() - 1);
  }
  // The background in a rectangle.
  void FillRect(const QRect& r, ChartColor c) {
    const QRect a = r & image_->rect();
    if (a.isEmpty()) return;
    // One row filled, then copied (copies are the fastest writes).
    QRgb* first = reinterpret_cast<QRgb*>(RowOf(image_, a.top())) + a.left();
    std::fill_n(first, a.width(), 0xFF000000u | ToQColor(c).rgb());
    for (int y = a.top() + 1; y <= a.bottom(); ++y)
      std::memcpy(reinterpret_cast<QRgb*>(RowOf(image_, y)) + a.left(), first, size_t(a.width()) * sizeof(QRgb));
  }
  ~RasterSurface() {
    if (painter_) painter_->end();
  }
  void HLine(int x0, int x1, int y, ChartColor c, bool dots) {
    if (y < 0 || y >= image_->height()) return;
    x0 = std::max(x0, lo_);
    x1 = std::min(x1, hi_);
    QRgb* row = reinterpret_cast<QRgb*>(RowOf(image_, y));
    const QRgb v = 0xFF000000u | ToQColor(c).rgb();
    for (int x = x0; x <= x1; ++x)
      if (!dots || (x & 1) == 0) row[x] = v;
  }
  void VLine(int x, int y0, int y1, ChartColor c, bool dots) {
    if (x < lo_ || x > hi_) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image_->height() - 1);
    const QRgb v = 0xFF000000u | ToQColor(c).rgb();
    uchar* bits = BitsOf(image_);
    const qsizetype stride = image_->bytesPerLine();
    for (int y = y0; y <= y1; ++y)
      if (!dots || (y & 1) == 0) reinterpret_cast<QRgb*>(bits + y * stride)[x] = v;
  }
  int Width(const QString& text) { return Glyphs().Width(text); }
  void Label(int x, int top, const QString& text) { Glyphs().Draw(image_, x, top, text, qRgb(0, 0, 0), image_->rect()); }
  QPainter& Painter() {
    if (!painter_) {
      painter_.emplace(image_);
      painter_->setFont(font_);
    }
    return *painter_;
  }

 private:
  CChartGlyphs& Glyphs() {
    if (!glyphs_) glyphs_ = &CChartGlyphs::For(font_);
    return *glyphs_;
  }

  QImage* image_;
  const QFont& font_;
  CChartGlyphs* glyphs_ = nullptr;
  int lo_, hi_;
  std::optional<QPainter> painter_;
};

// Any painter (the printer): the same lines and labels as vector drawing.
class PainterSurface {
 public:
  PainterSurface(QPainter& p, const QFont& font, QSize size) : p_(p), fm_(font), size_(size) { p_.setFont(font); }
  void Fill(ChartColor c) { p_.fillRect(QRect(QPoint(0, 0), size_), ToQColor(c)); }
  void HLine(int x0, int x1, int y, ChartColor c, bool dots) {
    p_.setPen(GridPen(c, dots));
    p_.drawLine(QLineF(x0, y + 0.5, x1 + 1, y + 0.5));
  }
  void VLine(int x, int y0, int y1, ChartColor c, bool dots) {
    p_.setPen(GridPen(c, dots));
    p_.drawLine(QLineF(x + 0.5, y0, x + 0.5, y1 + 1));
  }
  int Width(const QString& text) { return fm_.horizontalAdvance(text); }
  void Label(int x, int top, const QString& text) {
    p_.setPen(Qt::black);
    p_.drawText(QPointF(x, top + fm_.ascent()), text);
  }
  QPainter& Painter() { return p_; }

 private:
  QPainter& p_;
  QFontMetrics fm_;
  QSize size_;
};

int Px(double pixel) { return int(std::lround(pixel)); }

constexpr ChartColor kFrameColor = 0x00808080;

template <typename Surface>
void DrawGrid(Surface& out, const CChartModel& chart, const SChartLayout& L) {
  const QRect& r = L.plot;
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  const int axisOf[4] = {kAxisLeft, kAxisBottom, kAxisRight, kAxisTop};
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& al = L.axes[k];
    const SChartAxisState& a = chart.Axis(axisOf[k]);
    if (!al.shown) continue;
    const bool vertical = k == 0 || k == 2;
    const auto line = [&](double pixel, ChartColor c, bool dots) {
      if (vertical)
        out.HLine(r.left(), right, Px(pixel), c, dots);
      else
        out.VLine(Px(pixel), r.top(), bottom, c, dots);
    };
    if (a.minorGrid)
      for (double m : al.minorPixels) line(m, a.minorGridColor, a.minorGridSmallDots);
    if (a.grid)
      for (const auto& t : al.ticks) line(t.pixel, a.gridColor, a.gridSmallDots);
  }
}

template <typename Surface>
void DrawAxes(Surface& out, const CChartModel& chart, const SChartLayout& L) {
  const QRect& r = L.plot;
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  const int h = QFontMetrics(L.font).height();
  const int axisOf[4] = {kAxisLeft, kAxisBottom, kAxisRight, kAxisTop};
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& al = L.axes[k];
    if (!al.shown) continue;
    for (const auto& t : al.ticks) {
      const int w = out.Width(t.text), at = Px(t.pixel);
      switch (k) {
        case 0:
          out.HLine(r.left() - kChartTickLength, r.left() - 1, at, kFrameColor, false);
          out.Label(al.labelEdge - w, at - h / 2, t.text);
          break;
        case 2:
          out.HLine(right + 1, right + kChartTickLength, at, kFrameColor, false);
          out.Label(al.labelEdge, at - h / 2, t.text);
          break;
        case 1:
          out.VLine(at, bottom + 1, bottom + kChartTickLength, kFrameColor, false);
          out.Label(at - w / 2, al.labelEdge, t.text);
          break;
        default:
          out.VLine(at, r.top() - kChartTickLength, r.top() - 1, kFrameColor, false);
          out.Label(at - w / 2, al.labelEdge - h, t.text);
          break;
      }
    }
  }

  // Titles: the side ones turned to read upwards (left) and downwards.
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& al = L.axes[k];
    if (!al.shown || al.titleRect.isNull()) continue;
    const QString& title = chart.Axis(axisOf[k]).title;
    QPainter& p = out.Painter();
    p.setPen(Qt::black);
    if (k == 0 || k == 2) {
      p.save();
      const QRect tr = al.titleRect;
      p.translate(tr.center().x() + 1, tr.center().y());
      p.rotate(k == 0 ? -90 : 90);
      p.drawText(QRectF(-tr.height() / 2.0, -tr.width() / 2.0, tr.height(), tr.width()), Qt::AlignCenter, title);
      p.restore();
    } else {
      p.drawText(al.titleRect, Qt::AlignCenter, title);
    }
  }
}

template <typename Surface>
void DrawTitle(Surface& out, const CChartModel& chart, const SChartLayout& L) {
  if (L.title.isNull()) return;
  QPainter& p = out.Painter();
  p.setPen(Qt::black);
  p.setFont(L.font);
  p.drawText(L.title, Qt::AlignCenter, chart.ChartTitle());
}

template <typename Surface>
void DrawFrame(Surface& out, const QRect& r) {
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  out.HLine(r.left(), right, r.top(), kFrameColor, false);
  out.HLine(r.left(), right, bottom, kFrameColor, false);
  out.VLine(r.left(), r.top(), bottom, kFrameColor, false);
  out.VLine(right, r.top(), bottom, kFrameColor, false);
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
    p.drawText(it.text, Qt::AlignLeft | Qt::AlignVCenter, it.label);
  }
}

template <typename Surface>
void DrawChrome(Surface& out, const CChartModel& chart, const SChartLayout& L) {
  out.Fill(chart.ChartBackColor());
  DrawGrid(out, chart, L);
  DrawAxes(out, chart, L);
  DrawTitle(out, chart, L);
  DrawFrame(out, L.plot);
  if (!L.legend.isNull()) DrawLegend(out.Painter(), chart, L);
}

void DrawShape(QPainter& p, const SChartShape& s, const AxisMap& mx, const AxisMap& my) {
  if (!s.active) return;
  p.setPen(QPen(ToQColor(s.color), s.penWidth, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  const double x0 = mx.Pixel(s.x0), x1 = mx.Pixel(s.x1), y0 = my.Pixel(s.y0), y1 = my.Pixel(s.y1);
  switch (s.kind) {
    case SChartShape::Rect: p.drawRect(QRectF(QPointF(x0, y1), QPointF(x1, y0)).normalized()); break;
    case SChartShape::VertLine: p.drawLine(QLineF(x0, y0, x0, y1)); break;
    case SChartShape::HorizLine: p.drawLine(QLineF(x0, y0, x1, y0)); break;
  }
}

void DrawShapes(QPainter& p, const CChartModel& chart, const QRectF& plot) {
  const AxisMap mx = HorizontalMap(chart.Axis(kAxisBottom), plot);
  const AxisMap my = VerticalMap(chart.Axis(kAxisLeft), plot);
  p.save();
  p.setClipRect(plot.adjusted(0, 0, 1, 1));
  for (const SChartShape* s : {&chart.Band(), &chart.Marker(), &chart.CrossV(), &chart.CrossH()})
    DrawShape(p, *s, mx, my);
  p.restore();
}

void DrawBox(QPainter& p, const SChartLabelBox& b, const QFont& font) {
  if (!b.visible) return;
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::white);
  p.drawRect(QRect(b.left, b.top, b.width - 1, b.height - 1));
  p.setFont(font);
  const QFontMetrics fm(font);
  p.drawText(QPoint(b.labelLeft, b.labelTop + fm.ascent()), b.text);
}

}  // namespace

void RenderChartImage(const CChartModel& chart, const SChartLayout& layout, QImage* image, int bands) {
  if (image->size() != layout.size || image->format() != QImage::Format_RGB32)
    *image = QImage(layout.size, QImage::Format_RGB32);
  if (image->isNull()) return;
  const QRect& r = layout.plot;
  const QRect clip = QRect(r.left(), r.top(), r.width() + 1, r.height() + 1) & image->rect();
  const QRectF plot(r.left(), r.top(), r.width(), r.height());
  std::vector<const CChartSeries*> drawn;
  int64_t points = 0;
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const CChartSeries* s = chart.Series(i);
    if (!s->active || s->Count() == 0 || s->style.penStyle == kPenClear) continue;
    drawn.push_back(s);
    // Points in view (a sorted series' points beyond the view cost nothing).
    const SChartAxisState& h = chart.Axis(s->style.horizAxis == 0 ? kAxisTop : kAxisBottom);
    points += s->XAscending() ? s->LowerBoundX(std::max(h.min, h.max)) - s->LowerBoundX(std::min(h.min, h.max))
                              : s->Count();
  }
  const ChartColor back = chart.ChartBackColor();
  (void)image->bits();  // detached before the threads write into it

  // The plot's columns in bands, each with its background, grid, frame
  // and series, drawn side by side on the thread pool while this thread draws
  // around the plot; the picture is the same however many threads there
  // are.
  const auto band = [&](int k, int bands) {
    const int lo = clip.left() + int(int64_t(clip.width()) * k / bands);
    const int hi = clip.left() + int(int64_t(clip.width()) * (k + 1) / bands) - 1;
    RasterSurface surface(image, layout.font);
    surface.SetColumns(lo, hi);
    surface.FillRect(QRect(QPoint(lo, clip.top()), QPoint(hi, clip.bottom())), back);
    DrawGrid(surface, chart, layout);
    DrawFrame(surface, r);
    for (const CChartSeries* s : drawn) {
      RasterSink sink(image, clip, lo, hi, s->style.color, s->style.penWidth, s->style.penStyle);
      WalkSeries(chart, *s, plot, sink, lo, hi);
    }
  };
  const auto around = [&] {
    RasterSurface surface(image, layout.font);
    const QRect all = image->rect();
    surface.FillRect(QRect(all.left(), all.top(), all.width(), clip.top()), back);
    surface.FillRect(QRect(QPoint(all.left(), clip.bottom() + 1), all.bottomRight()), back);
    surface.FillRect(QRect(QPoint(all.left(), clip.top()), QPoint(clip.left() - 1, clip.bottom())), back);
    surface.FillRect(QRect(QPoint(clip.right() + 1, clip.top()), QPoint(all.right(), clip.bottom())), back);
    DrawAxes(surface, chart, layout);
    DrawTitle(surface, chart, layout);
    if (!layout.legend.isNull()) DrawLegend(surface.Painter(), chart, layout);
  };
  if (bands <= 0) bands = points >= kParallelPoints && clip.width() >= 4 * kBands ? kBands : 1;
  RunBands(clip.isEmpty() ? 0 : std::min(bands, std::max(clip.width(), 1)), band, around);
}

void DrawChartOverlay(QPainter& painter, const CChartModel& chart, const SChartLayout& layout, bool boxes) {
  const QRect& r = layout.plot;
  DrawShapes(painter, chart, QRectF(r.left(), r.top(), r.width(), r.height()));
  if (!boxes) return;
  DrawBox(painter, chart.ReadoutBox(), layout.font);
  DrawBox(painter, chart.InfoBox(), layout.font);
}

void PaintChartVector(QPainter& painter, const CChartModel& chart, const QRect& rect, int resolution) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
  const double enlarge = 1.0 - std::clamp(resolution, -100, 0) / 100.0;
  const double s = dpi / 96.0 / enlarge;  // device pixels per chart pixel
  const QSize logical(std::max(1, int(rect.width() / s)), std::max(1, int(rect.height() / s)));
  const SChartLayout L = ComputeChartLayout(chart, logical);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.translate(rect.topLeft());
  painter.scale(s, s);
  painter.setClipRect(QRect(QPoint(0, 0), logical));
  {
    PainterSurface surface(painter, L.font, logical);
    DrawChrome(surface, chart, L);
  }
  const QRectF plot(L.plot.left(), L.plot.top(), L.plot.width(), L.plot.height());
  DrawShapes(painter, chart, plot);
  painter.restore();

  // Series in device pixels, so that their columns are the printer's.
  painter.save();
  const QRectF dev(rect.left() + plot.left() * s, rect.top() + plot.top() * s, plot.width() * s, plot.height() * s);
  painter.setClipRect(dev.adjusted(0, 0, 1, 1));
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const CChartSeries& ser = *chart.Series(i);
    if (!ser.active || ser.Count() == 0 || ser.style.penStyle == kPenClear) continue;
    VectorSink sink;
    WalkSeries(chart, ser, dev, sink);
    QPen pen(ToQColor(ser.style.color), std::max(1, ser.style.penWidth) * s);
    pen.setStyle(QtPenStyle(ser.style.penStyle));
    painter.setPen(pen);
    painter.drawPolyline(sink.Line());
  }
  painter.restore();
}

}  // namespace tavi
