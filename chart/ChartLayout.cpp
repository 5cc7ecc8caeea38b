#include "chart/ChartLayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "chart/ChartFormat.h"
#include "chart/ChartModel.h"
#include "chart/ChartText.h"

namespace tavi {

namespace {

constexpr int kLabelGap = 2;
constexpr int kLegendSymbol = 20;
constexpr int kLegendGap = 10;
constexpr int kMarginRight = 5;  // percent of the width
constexpr int kMarginTop = 3;    // percent of the height
constexpr int kMarginBottom = 1;
constexpr int kMaxTicks = 1000;

double AxisSpan(const SChartAxisState& a) { return a.max - a.min; }

// Ticks of an axis over pixels pixels starting at origin (the left edge, or
// the bottom edge going up when vertical).
void PlaceTicks(const SChartAxisState& a, double origin, double pixels, bool vertical, double spacing,
                SChartAxisLayout* out) {
  out->ticks.clear();
  out->minorPixels.clear();
  const double span = AxisSpan(a);
  const auto pixelOf = [&](double v) {
    const double d = span == 0 ? 0 : (v - a.min) * pixels / span;
    return vertical ? origin - d : origin + d;
  };
  if (!std::isfinite(span) || !std::isfinite(a.min) || span == 0 || pixels <= 0) {
    if (std::isfinite(a.min)) out->ticks.push_back({a.min, origin, FormatChartValue(a.format, a.min)});
    return;
  }
  const double minStep = std::pow(10.0, -PictureMaxDecimals(a.format));
  const double step = ChartTickStep(std::fabs(span), pixels, spacing, minStep);
  const double lo = std::min(a.min, a.max), hi = std::max(a.min, a.max);
  const double k0 = std::ceil(lo / step - 1e-9), k1 = std::floor(hi / step + 1e-9);
  if (!(k1 - k0 < kMaxTicks)) return;
  for (double k = k0; k <= k1; ++k) {
    const double v = k * step;
    out->ticks.push_back({v, pixelOf(v), FormatChartValue(a.format, v)});
  }
  for (double k = k0 - 1; k <= k1; ++k)
    for (int m = 1; m < 5; ++m) {
      const double v = (k + m / 5.0) * step;
      if (v > lo && v < hi) out->minorPixels.push_back(pixelOf(v));
    }
}

int WidestLabel(CChartGlyphs& glyphs, const SChartAxisLayout& axis) {
  int w = 0;
  for (const auto& t : axis.ticks) w = std::max(w, glyphs.Width(t.text));
  return w;
}

// Horizontal axes: the step follows the labels' widths, which follow the
// step; one more try with the labels found is enough.
void PlaceHorizontalTicks(const SChartAxisState& a, const QRect& plot, CChartGlyphs& glyphs,
                          SChartAxisLayout* out) {
  const int guess = std::max(glyphs.Width(FormatChartValue(a.format, a.min)),
                             glyphs.Width(FormatChartValue(a.format, a.max)));
  PlaceTicks(a, plot.left(), plot.width(), false, guess + 12, out);
  const int widest = WidestLabel(glyphs, *out);
  if (widest > guess) PlaceTicks(a, plot.left(), plot.width(), false, widest + 12, out);
}

}  // namespace

QFont ChartPixelFont(const QFont& font) {
  QFont f = font;
  if (font.pixelSize() <= 0 && font.pointSizeF() > 0) f.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 96 / 72))));
  return f;
}

double ChartTickStep(double range, double pixels, double spacing, double minStep) {
  if (!(range > 0) || !(pixels > 0)) return std::max(minStep, 1.0);
  const double raw = range * std::max(spacing, 1.0) / pixels;
  const double base = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * base;
  for (double m : {1.0, 2.0, 5.0})
    if (m * base >= raw * (1 - 1e-12)) {
      step = m * base;
      break;
    }
  return std::max(step, minStep);
}

SChartLayout ComputeChartLayout(const CChartModel& chart, QSize size) {
  SChartLayout L;
  L.size = size;
  L.font = chart.PixelFont();
  const QFontMetrics fm(L.font);
  CChartGlyphs& glyphs = CChartGlyphs::For(L.font);
  const int lineH = fm.height();
  const int W = size.width(), H = size.height();

  bool useRight = !chart.Axis(kAxisRight).title.isEmpty();
  bool useTop = !chart.Axis(kAxisTop).title.isEmpty();
  for (int i = 0; i < chart.SeriesCount(); ++i) {
    const CChartSeries* s = chart.Series(i);
    if (!s->active) continue;
    useRight |= s->style.vertAxis == 1;
    useTop |= s->style.horizAxis == 0;
  }
  L.axes[0].shown = L.axes[1].shown = true;
  L.axes[2].shown = useRight;
  L.axes[3].shown = useTop;

  int l = W * chart.MarginLeft() / 100;
  int r = W - W * kMarginRight / 100;
  int t = H * kMarginTop / 100;
  int b = H - H * kMarginBottom / 100;

  // The chart's title on top of everything else, across the whole width.
  if (!chart.ChartTitle().isEmpty()) {
    L.title = QRect(0, t, W, lineH);
    t += lineH + kLabelGap;
  }

  // Legend: rows above or below the plot (as many as its entries need
  // within the chart's width), or one column beside it; a title too long
  // for the room is elided.
  if (chart.IsLegendVisible()) {
    struct SItem {
      int series;
      int width;
      QString label;
    };
    std::vector<SItem> items;
    const bool rows = chart.LegendAlign() == 2 || chart.LegendAlign() == 3;
    // The widest text an entry may have: a row's entry within the whole
    // width, a column's within half of it.
    const int room = std::max(0, rows ? W - 2 - (8 + kLegendSymbol + 4 + 10) : W / 2 - (kLegendSymbol + 4 + 12));
    for (int i = 0; i < chart.SeriesCount(); ++i) {
      const CChartSeries* s = chart.Series(i);
      if (!s->active || !s->inLegend) continue;
      const QString label = fm.horizontalAdvance(s->style.title) > room
                                ? fm.elidedText(s->style.title, Qt::ElideRight, room)
                                : s->style.title;
      items.push_back({i, fm.horizontalAdvance(label), label});
    }
    const int itemH = lineH + 2;
    const int align = chart.LegendAlign();
    if (rows) {
      const auto entry = [](const SItem& it) { return kLegendSymbol + 4 + it.width + 10; };
      // Entries fill a row up to the chart's width, then start the next.
      std::vector<std::pair<size_t, size_t>> lines;  // first, past the last
      int total = 8, x = 8;
      size_t first = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > first && x + entry(items[i]) > W - 2) {
          lines.push_back({first, i});
          first = i;
          x = 8;
        }
        x += entry(items[i]);
        total = std::max(total, x);
      }
      if (!items.empty()) lines.push_back({first, items.size()});
      const int h = std::max(1, int(lines.size())) * itemH + 6;
      const int top = align == 2 ? t : b - h;
      L.legend = QRect((W - total) / 2, top, total, h);
      int y = top + 3;
      for (const auto& [from, to] : lines) {
        int at = L.legend.left() + 6;
        for (size_t i = from; i < to; ++i) {
          const SItem& it = items[i];
          L.legendItems.push_back({it.series, QRect(at, y, kLegendSymbol, itemH),
                                   QRect(at + kLegendSymbol + 4, y, it.width, itemH), it.label});
          at += entry(it);
        }
        y += itemH;
      }
      if (align == 2) t += h + kLegendGap; else b -= h + kLegendGap;
    } else {
      int widest = 0;
      for (const auto& it : items) widest = std::max(widest, it.width);
      const int w = kLegendSymbol + 4 + widest + 12;
      const int h = int(items.size()) * itemH + 6;
      const int x0 = align == 0 ? l : r - w;
      L.legend = QRect(x0, t, w, h);
      int y = t + 3;
      for (const auto& it : items) {
        L.legendItems.push_back({it.series, QRect(x0 + 6, y, kLegendSymbol, itemH),
                                 QRect(x0 + 6 + kLegendSymbol + 4, y, it.width, itemH), it.label});
        y += itemH;
      }
      if (align == 0) l += w + kLegendGap; else r -= w + kLegendGap;
    }
  }

  // Titles and labels around the plot.
  const auto& leftAxis = chart.Axis(kAxisLeft);
  const auto& bottomAxis = chart.Axis(kAxisBottom);
  if (useTop) {
    if (!chart.Axis(kAxisTop).title.isEmpty()) {
      L.axes[3].titleRect = QRect(0, t, 0, lineH);
      t += lineH;
    }
    t += lineH + kChartTickLength + kLabelGap;
    L.axes[3].labelEdge = t - kChartTickLength - kLabelGap;
  }
  if (!bottomAxis.title.isEmpty()) {
    b -= lineH;
    L.axes[1].titleRect = QRect(0, b, 0, lineH);
  }
  b -= lineH + kChartTickLength + kLabelGap;
  L.axes[1].labelEdge = b + kChartTickLength + kLabelGap;
  if (!leftAxis.title.isEmpty()) {
    L.axes[0].titleRect = QRect(l, 0, lineH, 0);
    l += lineH + kLabelGap;
  }
  if (useRight && !chart.Axis(kAxisRight).title.isEmpty()) {
    r -= lineH + kLabelGap;
    L.axes[2].titleRect = QRect(r + kLabelGap, 0, lineH, 0);
  }
  t += lineH / 2;  // room for the top label's upper half
  const int plotH = std::max(0, b - t);

  // Vertical axes: their step needs only the height; their widest label
  // then sets the plot's left and right edges.
  PlaceTicks(leftAxis, t + plotH, plotH, true, lineH + 4, &L.axes[0]);
  l += WidestLabel(glyphs, L.axes[0]) + kChartTickLength + kLabelGap;
  L.axes[0].labelEdge = l - kChartTickLength - kLabelGap;
  if (useRight) {
    PlaceTicks(chart.Axis(kAxisRight), t + plotH, plotH, true, lineH + 4, &L.axes[2]);
    r -= WidestLabel(glyphs, L.axes[2]) + kChartTickLength + kLabelGap;
    L.axes[2].labelEdge = r + kChartTickLength + kLabelGap;
    if (!L.axes[2].titleRect.isNull()) L.axes[2].titleRect.moveLeft(W - W * kMarginRight / 100 - lineH);
  } else {
    // Room for the bottom axis's last label to the right of the plot.
    r -= glyphs.Width(FormatChartValue(bottomAxis.format, bottomAxis.max)) / 2;
  }
  L.plot = QRect(l, t, std::max(0, r - l), plotH);
  PlaceHorizontalTicks(bottomAxis, L.plot, glyphs, &L.axes[1]);
  if (useTop) PlaceHorizontalTicks(chart.Axis(kAxisTop), L.plot, glyphs, &L.axes[3]);

  // Titles centred along their axes.
  const QRect& p = L.plot;
  if (!L.axes[0].titleRect.isNull()) L.axes[0].titleRect = QRect(L.axes[0].titleRect.left(), p.top(), lineH, p.height());
  if (!L.axes[2].titleRect.isNull()) L.axes[2].titleRect = QRect(L.axes[2].titleRect.left(), p.top(), lineH, p.height());
  if (!L.axes[1].titleRect.isNull()) L.axes[1].titleRect = QRect(p.left(), L.axes[1].titleRect.top(), p.width(), lineH);
  if (!L.axes[3].titleRect.isNull()) L.axes[3].titleRect = QRect(p.left(), L.axes[3].titleRect.top(), p.width(), lineH);
  return L;
}

}  // namespace tavi
