#pragma once
// CChartModel: everything the chart view knows and does without a widget:
// series, the five axes with their stored ranges, zoom levels, resolutions
// and label formats, the selection band, the marker line, the measurement
// cross with its read-out box, the free information box, both scroll bars
// as numbers, zooming with its auto-repeat, the mouse tools, and
// pixel <-> value conversion over the plot that the layout gives for the
// view's size. CCustomChart (CustomChart.h) puts widgets around it; the
// waveform engines derive from CCustomChart and override the three
// virtual operations that tie the vertical scroll bar to their data.
//
// Scroll bars: the horizontal bar's position is the bottom axis's minimum
// divided by the X resolution; the vertical bar runs from the top of the
// data range at its minimum to the bottom at its maximum, and its position
// stands for the centre of the visible left-axis range.
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "chart/ChartLayout.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTypes.h"

namespace tavi {

struct SChartAxisState {
  double min = 0, max = 1000;              // current range
  double storedMin = 0, storedMax = 1000;  // the range zoom resets to
  double resolution = 1.0;                 // smallest value step; unit of the scroll bar
  int level = 0;                           // zoom steps from the stored range
  QString title;
  QString format;                          // label picture (ChartFormat.h)
  bool grid = true;
  bool minorGrid = false;
  ChartColor gridColor = kChartGridScreen;
  ChartColor minorGridColor = kChartGridScreen;
  bool gridSmallDots = false;
  bool minorGridSmallDots = true;
};

struct SChartScrollBar {
  int min = 0, max = 0, pos = 0;
  int smallChange = 1, largeChange = 10;
};

// Zoom auto-repeat kinds (the zoom buttons).
enum ChartZoomKind : int { kZoomInY = 0, kZoomOutY = 1, kZoomInX = 2, kZoomOutX = 3 };

// The largest value a left-axis edge may reach, in Y resolution units.
constexpr double kChartLimitY = 999999999999999.0;

class CChartModel {
 public:
  explicit CChartModel(int count);
  virtual ~CChartModel();
  CChartModel(const CChartModel&) = delete;
  CChartModel& operator=(const CChartModel&) = delete;

  // -- The three operations derived views replace -------------------------
  // The Y value for a vertical scroll position.
  virtual double ScrollPosToValueY(int pos);
  // The vertical scroll position for a Y value.
  virtual int ValueToScrollPosY(double value);
  // The vertical bar's range from the data: here the smallest and largest Y
  // of all series.
  virtual void UpdateScrollRangeY();

  // -- Look ----------------------------------------------------------------
  void SetChartFont(const QFont& font);
  const QFont& ChartFont() const { return font_; }
  // The font with its size in pixels (ChartLayout.h), kept so that its
  // glyphs and metrics are looked up once.
  const QFont& PixelFont() const { return pixelFont_; }
  void SetAxisTitles(const QString& left, const QString& bottom, const QString& right, const QString& top,
                     const QString& depth);
  // One line centred above the plot; empty: none.
  void SetChartTitle(const QString& text);
  const QString& ChartTitle() const { return title_; }
  void SetChartColor(ChartColor color);
  ChartColor ChartBackColor() const { return chartColor_; }
  void SetMarginLeft(int percent);
  int MarginLeft() const { return marginLeft_; }
  void ShowHover(bool on) { hover_ = on; }
  bool IsHoverOn() const { return hover_; }
  void ShowLegend(bool on);
  bool IsLegendVisible() const { return legendVisible_; }
  // 0 left, 1 right, 2 top, 3 bottom; other values are ignored.
  void SetLegendAlign(int align);
  int LegendAlign() const { return legendAlign_; }
  void ShowSeriesInLegend(int i, bool on);
  void ShowMinorGrid(bool on);
  void ShowGridYRight(bool on);

  // -- Series (a bad index does nothing, or gives 0) ------------------------
  int SeriesCount() const { return int(series_.size()); }
  void SetSeriesActive(int i, bool on);
  void SetSeriesStyle(int i, const SChartSeriesStyle& style);
  void SetSeriesTitle(int i, const QString& text);
  void SetSeriesXOrder(int i, int order);
  void ClearSeries(int i);
  // Room for n points in series i before a whole recording is added.
  void ReserveSeries(int i, int64_t n);
  void ClearAllSeries();
  void AddPoint(int i, double x, double y);
  // Drops the n oldest points of series i (a rolling window).
  void DropFrontPoints(int i, int64_t n);
  int64_t GetPointCount(int i) const;
  // 0, or -1 with x and y untouched for a bad series or point.
  int GetPoint(int i, int64_t j, double* x, double* y) const;
  void OffsetSeries(int i, double dx, double dy);
  double GetSeriesMinY(int i) const;
  double GetSeriesMaxY(int i) const;
  double GetSeriesMinX(int i) const;
  double GetSeriesMaxX(int i) const;
  double GetMinYAll() const;
  double GetMaxYAll() const;
  double GetMinXAll() const;
  double GetMaxXAll() const;
  const CChartSeries* Series(int i) const { return IsSeries(i) ? &series_[size_t(i)] : nullptr; }

  // -- Axes ----------------------------------------------------------------
  void SetRangeY(double min, double max);
  void GetRangeY(double* min, double* max) const;
  void SetRangeX(double min, double max);
  void SetRangeYRight(double min, double max);
  void SetRangeXTop(double min, double max);
  // 0 is taken as 1.0.
  void SetResolutionY(double r);
  void SetResolutionX(double r);
  void SetResolutionYRight(double r);
  // 0..10 (anything else counts as 0): label formats and read-out decimals.
  void SetDecimalsY(int n);
  void SetDecimalsX(int n);
  // The left axis's label picture (ChartFormat.h), e.g. "###,##0.###";
  // the read-out keeps the decimals of SetDecimalsY.
  void SetLabelFormatY(const QString& picture);
  // The bottom axis's label picture likewise (the read-out keeps the
  // decimals of SetDecimalsX).
  void SetLabelFormatX(const QString& picture);
  int DecimalsY() const { return decimalsY_; }
  int DecimalsX() const { return decimalsX_; }
  const SChartAxisState& Axis(int a) const { return axes_[a]; }

  // -- Value-label box 2 (free use) ---------------------------------------
  void ShowInfoLabel(bool on);
  void SetInfoLabelText(const QString& text);
  void SetInfoLabelWidth(int w);
  int GetInfoLabelWidth() const { return info_.width; }
  void SetInfoLabelPos(int x, int y);
  const SChartLabelBox& InfoBox() const { return info_; }
  const SChartLabelBox& ReadoutBox() const { return readout_; }

  // -- Scrolling -----------------------------------------------------------
  void SetScrollParamsX(double pos, double min, double max);
  void SetScrollPosX(double x);
  void SetScrollPosY(double value);
  void FollowLatestX();
  double CalcValueFromScrollPosY(double lo, double hi, int pos) const;
  int CalcScrollPosYFromValue(double lo, double hi, double value) const;
  void SetScrollRangeY(double lo, double hi);
  void ScrollRangeY();
  void UpdateScrollPageY();
  const SChartScrollBar& ScrollBarX() const { return barX_; }
  const SChartScrollBar& ScrollBarY() const { return barY_; }
  // A bar's position changed (by code or by the user): clamped to its
  // range; when it moved, the view follows.
  void SetBarPosX(int pos);
  void SetBarPosY(int pos);
  // The user is about to move the vertical bar to pos: the position to
  // take, the current one when pos would pass the limits.
  int OnScrollBarScrollY(int pos);
  // -1 when centre +/- half passes +/- kChartLimitY x Y resolution, else 0.
  int IsOutOfLimitY(double centre, double half) const;

  // -- Zoom ----------------------------------------------------------------
  void ZoomInY();
  void ZoomOutY();
  void ResetZoomY();
  int ZoomInX();
  int ZoomOutX();
  void ResetZoomX();
  void ResetZoomYRight();
  // One step of an axis from its stored range: 0 when the axis changed,
  // -1 when it did not.
  int ZoomAxis(int axis, double storedMin, double storedMax, int level);
  void StartZoomRepeat(int kind);
  void StopZoomRepeat();
  void OnZoomRepeatTimer();
  bool IsZoomRepeating() const { return repeatTimer_->isActive(); }
  const QTimer* RepeatTimer() const { return repeatTimer_.get(); }
  bool RepeatFlag(int kind) const { return kind >= 0 && kind < 4 && repeat_[kind]; }

  // -- Selection band and marker line -------------------------------------
  void ShowSelBand(bool on);
  void SetSelBandWidth(double w);
  void SetSelBandPos(double x);
  void GetSelBand(double* start, double* end) const;
  void EnableSelBandDrag(bool on) { bandDragAllowed_ = on; }
  void ShowMarkerLine(bool on);
  void SetMarkerLineX(double x);
  const SChartShape& Band() const { return band_; }
  const SChartShape& Marker() const { return marker_; }
  const SChartShape& CrossV() const { return crossV_; }
  const SChartShape& CrossH() const { return crossH_; }
  double BandWidth() const { return bandWidth_; }
  bool IsBandDragging() const { return bandDragging_; }

  // -- Mouse on the chart (pixel coordinates of the chart) -----------------
  void OnChartMouseDown(Qt::MouseButton button, int px, int py);
  void OnChartMouseMove(Qt::MouseButtons buttons, int px, int py);
  void OnChartMouseUp(Qt::MouseButton button, int px, int py);
  void ShowCursorValues(double x, double y);
  bool IsMouseCaptured() const { return captured_; }

  // -- Geometry -------------------------------------------------------------
  // Size of the chart area in pixels; the layout follows it.
  void SetViewSize(QSize size);
  QSize ViewSize() const { return size_; }
  const SChartLayout& Layout() const;
  double ValueAtPixelX(double px) const;
  double ValueAtPixelY(double py) const;
  int PixelOfX(double x) const;
  int PixelOfY(double y) const;
  bool IsInsidePlot(double x, double y) const;

  // What changed since the view was last told (ChangedFlags).
  enum ChangedFlags : unsigned { kChangedSeries = 1, kChangedOverlay = 2, kChangedBars = 4 };
  // The view is told of each change through this; the widget repaints.
  void SetOnChanged(std::function<void(unsigned)> f) { onChanged_ = std::move(f); }
  // Counts every change that needs the series layer drawn again.
  uint64_t SeriesRevision() const { return seriesRev_; }

 protected:
  // Grid colours and dot flags of the left and bottom axes (printing).
  void SetGridPens(ChartColor grid, ChartColor minor, bool gridDots, bool minorDots);
  void Changed(unsigned what);

 private:
  bool IsSeries(int i) const { return i >= 0 && i < SeriesCount(); }
  double ResolutionOf(int axis) const;
  void FitBandHeight();
  void FitLabelBoxes();
  void SetAxisRange(int axis, double min, double max);
  void SetStoredRange(int axis, double min, double max);
  void ResetZoom(int axis);
  void MoveBottomTo(int pos);
  void ZoomRepeatStep(int kind);

  std::vector<CChartSeries> series_;
  SChartAxisState axes_[kChartAxisCount];
  int decimalsY_ = 0, decimalsX_ = 0;
  QFont font_;
  QFont pixelFont_;
  QString title_;
  ChartColor chartColor_ = kChartWhite;
  int marginLeft_ = 1;
  bool hover_ = true;
  bool legendVisible_ = false;
  int legendAlign_ = 2;

  SChartShape band_, marker_, crossV_, crossH_;
  SChartLabelBox readout_, info_;
  double bandStart_ = 0, bandWidth_ = 0;
  bool bandDragAllowed_ = true;
  bool bandDragging_ = false;
  bool captured_ = false;
  QPoint pointer_;  // last place of the mouse over the chart

  SChartScrollBar barX_, barY_;
  std::unique_ptr<QTimer> repeatTimer_;
  bool repeat_[4] = {};

  QSize size_{600, 400};
  mutable SChartLayout layout_;
  mutable uint64_t layoutRev_ = ~uint64_t(0);
  uint64_t seriesRev_ = 0;
  std::function<void(unsigned)> onChanged_;
};

}  // namespace tavi
