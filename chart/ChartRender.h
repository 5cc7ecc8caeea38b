#pragma once
// Drawing a chart model. On screen the chart is two layers: the series
// layer (background, legend, axes, grid and series) drawn into an image only
// when something in it changed, and the overlay (selection band, marker
// line, measurement cross and the two label boxes) drawn over it on every
// paint, so that moving the cross costs only the overlay.
//
// Series whose X only grows are drawn per pixel column: the span of the
// column's points from the series' block envelope, joined to the previous
// column, written straight into the image; where a column holds fewer than
// two points the real segments are drawn. Other series are drawn as a
// polyline that skips points falling on the pixel already drawn.
#include <QImage>
#include <QRect>

#include "chart/ChartLayout.h"

class QPainter;

namespace tavi {

class CChartModel;

// The series layer into image (RGB32, the layout's size). The plot is
// drawn in bands of columns on several threads when there are many points
// (bands 0), or in the number of bands given; the picture is the same.
void RenderChartImage(const CChartModel& chart, const SChartLayout& layout, QImage* image, int bands = 0);

// The shapes over the plot and, with boxes, the read-out and information
// boxes.
void DrawChartOverlay(QPainter& painter, const CChartModel& chart, const SChartLayout& layout, bool boxes);

// The chart without its boxes into rect of the painter's device, as
// vector lines at the device's resolution. resolution (-100..0) is the print
// resolution: 0 lays the chart out as on a 96-per-inch screen of the
// rectangle's size, -100 as on a screen twice as large (smaller texts).
void PaintChartVector(QPainter& painter, const CChartModel& chart, const QRect& rect, int resolution);

}  // namespace tavi
