#pragma once
// Small types the chart view shares between its model, renderer and widget:
// axis numbers, series styles with the pen codes the windows pass, colours
// given as 0x00BBGGRR values, and the shapes drawn over the plot.
#include <QColor>
#include <QString>

#include <cstdint>

namespace tavi {

// The five axes, in the order the axis titles are given.
enum ChartAxis : int { kAxisLeft = 0, kAxisBottom = 1, kAxisRight = 2, kAxisTop = 3, kAxisDepth = 4 };
constexpr int kChartAxisCount = 5;

// Colour value 0x00BBGGRR (red in the low byte).
using ChartColor = uint32_t;
constexpr ChartColor kChartRed = 0x000000FF;
constexpr ChartColor kChartBlue = 0x00FF0000;
constexpr ChartColor kChartBlack = 0x00000000;
constexpr ChartColor kChartWhite = 0x00FFFFFF;
constexpr ChartColor kChartGridScreen = 0x00C0C0C0;  // light grey of the grid on screen
constexpr ChartColor kChartGridPaper = 0x00808080;   // grey of the grid on paper

inline QColor ToQColor(ChartColor c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// Pen styles and modes of a series line.
enum ChartPenStyle : uint8_t {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenClear = 5,
};
enum ChartPenMode : uint8_t { kPenModeCopy = 4 };

// Order of a series' X values: points added out of order are put in place
// for ascending and descending order; none keeps the order of adding.
enum ChartXOrder : int { kOrderNone = 0, kOrderAscending = 1, kOrderDescending = 2 };

struct SChartSeriesStyle {
  ChartColor color = kChartBlack;
  uint8_t penStyle = kPenSolid;
  uint8_t penMode = kPenModeCopy;
  int32_t penWidth = 1;
  uint8_t horizAxis = 1;  // 0 top, 1 bottom
  uint8_t vertAxis = 0;   // 0 left, 1 right
  QString title;
};

// A line or rectangle in axis values over the plot: the selection band,
// the marker line and the two lines of the measurement cross.
struct SChartShape {
  enum Kind { Rect, VertLine, HorizLine };
  Kind kind = Rect;
  bool active = false;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  ChartColor color = kChartBlack;
  int penWidth = 1;
};

// A white box with one line of text, placed in chart pixels: the read-out
// of the measurement cross and a free information box.
struct SChartLabelBox {
  bool visible = false;
  QString text;
  int left = 0, top = 0, width = 0, height = 0;
  int labelLeft = 0, labelTop = 0;  // the text's place
};

}  // namespace tavi
