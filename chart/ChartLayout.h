#pragma once
// Where the parts of a chart go for a given size: the plot rectangle, the
// labelled ticks of each shown axis, the axis titles and the legend. Sizes
// are in chart pixels at 96 per inch; a print scales the same layout to the
// printer. The label step of an axis is the smallest of 1, 2 and 5 times a
// power of ten whose labels do not crowd each other.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace tavi {

class CChartModel;

// Length of the tick marks outside the plot: the layout leaves room for
// them between the plot and the labels, the renderer draws them.
constexpr int kChartTickLength = 4;

struct SChartTick {
  double value;
  double pixel;  // column (horizontal axes) or row (vertical axes)
  QString text;
};

struct SChartAxisLayout {
  bool shown = false;
  std::vector<SChartTick> ticks;
  std::vector<double> minorPixels;
  QRect titleRect;  // empty when the axis has no title
  int labelEdge = 0;  // labels are right-aligned to it (left axis), left-aligned (right axis), top (bottom axis), bottom (top axis)
};

struct SChartLegendItem {
  int series;
  QRect symbol;  // the line sample
  QRect text;
  QString label;  // the series title, elided to the text's width
};

struct SChartLayout {
  QSize size;
  QRect plot;        // pixels x = plot.left() .. plot.left() + plot.width()
  QFont font;        // pixel-sized font the texts are measured and drawn with
  QRect title;       // the chart's title line; empty when it has none
  SChartAxisLayout axes[4];  // left, bottom, right, top
  QRect legend;      // empty when hidden; within the chart's width, in rows
                     // above or below the plot when one row is too wide
  std::vector<SChartLegendItem> legendItems;
};

// The chart font with its size given in pixels at 96 per inch, so that the
// layout measures the same on screen and on paper.
QFont ChartPixelFont(const QFont& font);

SChartLayout ComputeChartLayout(const CChartModel& chart, QSize size);

// Label step of an axis of span pixels over range (> 0) whose labels need
// spacing pixels each, at least minStep: 1, 2 or 5 x 10^k.
double ChartTickStep(double range, double pixels, double spacing, double minStep);

}  // namespace tavi
