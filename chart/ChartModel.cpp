/*
 * Holds the state of a chart as plain numbers and answers for a view what to draw and where. Most
 * setters end in Changed, which raises a revision count for drawing changes and then runs the
 * view's callback. Layout recomputes its cached plot rectangle when that count has moved, and the
 * pixel/value conversions, and through them the mouse tools, read that rectangle. Scroll bars are
 * integer positions in resolution steps: moving one shifts the matching axis range at constant
 * width, while zooming derives a new width from the stored range and a level. Set resolutions
 * before scroll ranges and positions, because these are divided by the resolution when they are
 * set.
 */
#include "chart/ChartModel.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "common/NumUtil.h"
#include "chart/ChartFormat.h"
#include "chart/MouseCursor.h"

namespace tavi {

namespace {

// The two limits lie exactly 2147483647 apart, so a bar spanning both of them still has a length
// that fits an int.
constexpr int kScrollLimitLo = -1073741824;
constexpr int kScrollLimitHi = 1073741823;
constexpr double kZoomFactor = 1.2;
constexpr double kDeadBand = 1.01;  // zoom steps of 1 % or less are not applied
// The widest range ZoomAxis gives to an axis other than the left one, in axis units and not in
// resolution steps.
constexpr double kWidthLimitX = 2147483647.0;

// A pixel from a value mapped over the plot, held to a range a widget can
// take (values far outside the view, infinities and NaN included).
int ClampPixel(double p) {
  // std::clamp lets NaN through and lround has no defined result for it, so it is sorted out
  // first. Infinities are caught by the clamp below.
  if (std::isnan(p)) return 0;
  return int(std::lround(std::clamp(p, -1.0e7, 1.0e7)));
}

}  // namespace

// The timer exists before the body runs because the body configures it. No callback is set yet, so
// the Changed calls made by the setters below only raise the revision.
CChartModel::CChartModel(int count) : repeatTimer_(std::make_unique<QTimer>()) {
  repeatTimer_->setInterval(200);
  // The lambda keeps a bare this. That holds because the model owns the timer and cannot be
  // copied, so the connection ends with the model.
  QObject::connect(repeatTimer_.get(), &QTimer::timeout, [this] { OnZoomRepeatTimer(); });

  font_ = QGuiApplication::font();
  pixelFont_ = ChartPixelFont(font_);
  readout_.height = info_.height = QFontMetrics(pixelFont_).height() + 2;

  for (auto& a : axes_) a.format = DefaultAxisValuesFormat();
  // A negative count gives a chart without series; cast directly, it would become a huge size.
  series_.resize(size_t(std::max(count, 0)));
  for (auto& s : series_) s.style = SChartSeriesStyle();

  band_ = {SChartShape::Rect, false, 0, 0, 0, 0, kChartRed, 1};
  marker_ = {SChartShape::VertLine, false, 0, 0, 0, 0, kChartBlue, 2};
  crossV_ = {SChartShape::VertLine, false, 0, 0, 0, 0, kChartBlack, 1};
  crossH_ = {SChartShape::HorizLine, false, 0, 0, 0, 0, kChartBlack, 1};
  bandStart_ = band_.x0;

  SetRangeY(-1000, 1000);
  SetRangeYRight(-1000, 1000);
  // Virtual calls made while the base is being constructed reach the base versions, and the
  // qualified name makes that visible. A derived class with its own scroll mapping has to set the
  // vertical bar again once it is constructed itself.
  CChartModel::UpdateScrollRangeY();
  SetScrollPosY(0);
  SetRangeX(0, 1000);
  SetScrollParamsX(0, 0, 1000);
  SetRangeXTop(0, 1000);
  UpdateScrollPageY();
}

CChartModel::~CChartModel() { StopZoomRepeat(); }

// The revision is raised before the callback runs, so a callback that asks for Layout already gets
// the new one. Overlay and bar changes leave the revision alone and the cached layout stays in
// use.
void CChartModel::Changed(unsigned what) {
  if (what & kChangedSeries) ++seriesRev_;
  if (onChanged_) onChanged_(what);
}

// ---- Look ---------------------------------------------------------------

void CChartModel::SetChartFont(const QFont& font) {
  font_ = font;
  pixelFont_ = ChartPixelFont(font_);
  FitLabelBoxes();
  Changed(kChangedSeries | kChangedOverlay);
}

// Keeps both boxes two pixels taller than a text line of the current font and centres the text
// again, which puts it one pixel below the box's top. Left edges and widths stay as they are.
void CChartModel::FitLabelBoxes() {
  const int h = QFontMetrics(pixelFont_).height();
  for (SChartLabelBox* b : {&readout_, &info_}) {
    b->height = h + 2;
    b->labelTop = b->top + (b->height - h) / 2;
  }
}

void CChartModel::SetAxisTitles(const QString& left, const QString& bottom, const QString& right,
                                const QString& top, const QString& depth) {
  axes_[kAxisLeft].title = left;
  axes_[kAxisBottom].title = bottom;
  axes_[kAxisRight].title = right;
  axes_[kAxisTop].title = top;
  axes_[kAxisDepth].title = depth;
  Changed(kChangedSeries);
}

void CChartModel::SetChartTitle(const QString& text) {
  if (title_ == text) return;
  title_ = text;
  Changed(kChangedSeries);
}

void CChartModel::SetChartColor(ChartColor color) {
  chartColor_ = color;
  Changed(kChangedSeries);
}

void CChartModel::SetMarginLeft(int percent) {
  marginLeft_ = percent;
  Changed(kChangedSeries);
}

void CChartModel::ShowLegend(bool on) {
  legendVisible_ = on;
  Changed(kChangedSeries);
}

void CChartModel::SetLegendAlign(int align) {
  if (align < 0 || align > 3) return;
  legendAlign_ = align;
  Changed(kChangedSeries);
}

void CChartModel::ShowSeriesInLegend(int i, bool on) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].inLegend = on;
  Changed(kChangedSeries);
}

void CChartModel::ShowMinorGrid(bool on) {
  for (int a : {kAxisLeft, kAxisBottom, kAxisRight, kAxisTop}) axes_[a].minorGrid = on;
  Changed(kChangedSeries);
}

void CChartModel::ShowGridYRight(bool on) {
  axes_[kAxisRight].grid = on;
  Changed(kChangedSeries);
}

void CChartModel::SetGridPens(ChartColor grid, ChartColor minor, bool gridDots, bool minorDots) {
  for (int a : {kAxisLeft, kAxisBottom}) {
    axes_[a].gridColor = grid;
    axes_[a].minorGridColor = minor;
    axes_[a].gridSmallDots = gridDots;
    axes_[a].minorGridSmallDots = minorDots;
  }
  Changed(kChangedSeries);
}

// ---- Series -------------------------------------------------------------

void CChartModel::SetSeriesActive(int i, bool on) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].active = on;
  Changed(kChangedSeries);
}

void CChartModel::SetSeriesStyle(int i, const SChartSeriesStyle& style) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].style = style;
  Changed(kChangedSeries);
}

void CChartModel::SetSeriesTitle(int i, const QString& text) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].style.title = text;
  Changed(kChangedSeries);
}

void CChartModel::SetSeriesXOrder(int i, int order) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].SetOrder(order);
}

void CChartModel::ClearSeries(int i) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].Clear();
  Changed(kChangedSeries);
}

// Reports no change, since the points to draw remain the same.
void CChartModel::ReserveSeries(int i, int64_t n) {
  if (IsSeries(i)) series_[size_t(i)].Reserve(n);
}

void CChartModel::ClearAllSeries() {
  for (auto& s : series_) s.Clear();
  Changed(kChangedSeries);
}

// Each accepted point raises the revision and runs the callback, so the cost of a bulk load
// includes one notification per point.
void CChartModel::AddPoint(int i, double x, double y) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].Add(x, y);
  Changed(kChangedSeries);
}

void CChartModel::DropFrontPoints(int i, int64_t n) {
  if (!IsSeries(i) || n <= 0) return;
  series_[size_t(i)].DropFront(n);
  Changed(kChangedSeries);
}

int64_t CChartModel::GetPointCount(int i) const { return IsSeries(i) ? series_[size_t(i)].Count() : 0; }

int CChartModel::GetPoint(int i, int64_t j, double* x, double* y) const {
  if (!IsSeries(i) || j < 0 || j >= series_[size_t(i)].Count()) return -1;
  *x = series_[size_t(i)].X(j);
  *y = series_[size_t(i)].Y(j);
  return 0;
}

void CChartModel::OffsetSeries(int i, double dx, double dy) {
  if (!IsSeries(i)) return;
  series_[size_t(i)].Offset(dx, dy);
  Changed(kChangedSeries);
}

double CChartModel::GetSeriesMinY(int i) const { return IsSeries(i) ? series_[size_t(i)].MinY() : 0; }
double CChartModel::GetSeriesMaxY(int i) const { return IsSeries(i) ? series_[size_t(i)].MaxY() : 0; }
double CChartModel::GetSeriesMinX(int i) const { return IsSeries(i) ? series_[size_t(i)].MinX() : 0; }
double CChartModel::GetSeriesMaxX(int i) const { return IsSeries(i) ? series_[size_t(i)].MaxX() : 0; }

// Over all series, hidden and empty ones included (an empty one counts 0),
// starting from series 0's value; 0 without series.
template <typename Value, typename Pick>
static double OverAllSeries(const std::vector<CChartSeries>& series, Value value, Pick pick) {
  // Starting from series 0 and not from 0 keeps the minimum of all-positive data: 5 and 7 give 5.
  // An empty third series still pulls it down to 0.
  double v = series.empty() ? 0 : value(series[0]);
  for (const auto& s : series) v = pick(v, value(s));
  return v;
}

// std::min and std::max are overloaded templates and cannot be passed as Pick by name alone; these
// two wrappers fix the type.
static double Less(double a, double b) { return std::min(a, b); }
static double More(double a, double b) { return std::max(a, b); }

double CChartModel::GetMinYAll() const { return OverAllSeries(series_, [](const CChartSeries& s) { return s.MinY(); }, Less); }
double CChartModel::GetMaxYAll() const { return OverAllSeries(series_, [](const CChartSeries& s) { return s.MaxY(); }, More); }
double CChartModel::GetMinXAll() const { return OverAllSeries(series_, [](const CChartSeries& s) { return s.MinX(); }, Less); }
double CChartModel::GetMaxXAll() const { return OverAllSeries(series_, [](const CChartSeries& s) { return s.MaxX(); }, More); }

// ---- Axes ---------------------------------------------------------------

void CChartModel::SetAxisRange(int axis, double min, double max) {
  // Touches the current range only. The stored range stays, which is what lets ResetZoom return to
  // it after scrolling and zooming.
  axes_[axis].min = min;
  axes_[axis].max = max;
  Changed(kChangedSeries | kChangedOverlay);
}

// The band and the marker line are kept in axis values, so they must take over the left axis's new
// edges to go on spanning the full plot height.
void CChartModel::FitBandHeight() {
  for (SChartShape* s : {&band_, &marker_}) {
    s->y0 = axes_[kAxisLeft].min;
    s->y1 = axes_[kAxisLeft].max;
  }
  Changed(kChangedOverlay);
}

// Makes the range both the current one and the base from which ZoomAxis computes its widths.
void CChartModel::SetStoredRange(int axis, double min, double max) {
  axes_[axis].storedMin = min;
  axes_[axis].storedMax = max;
  SetAxisRange(axis, min, max);
}

void CChartModel::SetRangeY(double min, double max) {
  SetStoredRange(kAxisLeft, min, max);
  FitBandHeight();
}

void CChartModel::GetRangeY(double* min, double* max) const {
  *min = axes_[kAxisLeft].min;
  *max = axes_[kAxisLeft].max;
}

void CChartModel::SetRangeX(double min, double max) { SetStoredRange(kAxisBottom, min, max); }
void CChartModel::SetRangeYRight(double min, double max) { SetStoredRange(kAxisRight, min, max); }
void CChartModel::SetRangeXTop(double min, double max) { SetStoredRange(kAxisTop, min, max); }

// Scroll ranges and positions are divided by the resolution, hence the replacement of 0.
void CChartModel::SetResolutionY(double r) { axes_[kAxisLeft].resolution = r == 0 ? 1.0 : r; }
void CChartModel::SetResolutionX(double r) { axes_[kAxisBottom].resolution = r == 0 ? 1.0 : r; }
void CChartModel::SetResolutionYRight(double r) { axes_[kAxisRight].resolution = r == 0 ? 1.0 : r; }

double CChartModel::ResolutionOf(int axis) const { return axes_[axis].resolution; }

// Replaces the left axis's label picture, including one given through SetLabelFormatY. To keep a
// special picture, call SetLabelFormatY after this.
void CChartModel::SetDecimalsY(int n) {
  decimalsY_ = ClampChartDecimals(n);
  axes_[kAxisLeft].format = AxisValuesFormat(decimalsY_, false);
  Changed(kChangedSeries);
}

// Leaves decimalsY_ alone, so axis labels and the read-out box can show different precision.
void CChartModel::SetLabelFormatY(const QString& picture) {
  axes_[kAxisLeft].format = picture;
  Changed(kChangedSeries);
}

void CChartModel::SetLabelFormatX(const QString& picture) {
  axes_[kAxisBottom].format = picture;
  Changed(kChangedSeries);
}

void CChartModel::SetDecimalsX(int n) {
  decimalsX_ = ClampChartDecimals(n);
  axes_[kAxisBottom].format = AxisValuesFormat(decimalsX_, true);
  Changed(kChangedSeries);
}

// ---- Value-label box 2 --------------------------------------------------

void CChartModel::ShowInfoLabel(bool on) {
  info_.visible = on;
  Changed(kChangedOverlay);
}

void CChartModel::SetInfoLabelText(const QString& text) {
  info_.text = text;
  Changed(kChangedOverlay);
}

void CChartModel::SetInfoLabelWidth(int w) {
  info_.width = w;
  Changed(kChangedOverlay);
}

// The text starts 4 pixels inside the left edge and is centred vertically using the box height
// that FitLabelBoxes or the constructor set from the font.
void CChartModel::SetInfoLabelPos(int x, int y) {
  info_.left = x;
  info_.top = y;
  info_.labelLeft = x + 4;
  info_.labelTop = y + (info_.height - QFontMetrics(pixelFont_).height()) / 2;
  Changed(kChangedOverlay);
}

// ---- Geometry -----------------------------------------------------------

void CChartModel::SetViewSize(QSize size) {
  // An unchanged size returns early, which spares a new layout and a redraw.
  if (size == size_) return;
  size_ = size;
  Changed(kChangedSeries | kChangedOverlay);
}

// Computes on demand: several changes in a row cost one layout at the next call. layoutRev_ starts
// at the largest value, so the first call computes. Whatever the layout depends on must therefore
// be reported with kChangedSeries, or the old rectangle stays in use. The returned reference is to
// the cached member, whose contents are replaced by a later recomputation.
const SChartLayout& CChartModel::Layout() const {
  if (layoutRev_ != seriesRev_) {
    layout_ = ComputeChartLayout(*this, size_);
    layoutRev_ = seriesRev_;
  }
  return layout_;
}

// Linear mapping over the plot: with the plot's left at 50, width 500 and an axis of 0 to 1000,
// pixel 300 gives 500. A plot without width gives the axis minimum instead of dividing by zero.
// Pixels outside the plot give values outside the range.
double CChartModel::ValueAtPixelX(double px) const {
  const QRect& p = Layout().plot;
  const auto& a = axes_[kAxisBottom];
  if (p.width() <= 0) return a.min;
  return a.min + (px - p.left()) * (a.max - a.min) / p.width();
}

// Pixels grow downwards and values upwards, so the distance is taken from the lower edge. That
// edge is top + height, because QRect::bottom() is one less. With top 10, height 300 and an axis
// of -1000 to 1000, pixel 10 gives 1000 and pixel 310 gives -1000.
double CChartModel::ValueAtPixelY(double py) const {
  const QRect& p = Layout().plot;
  const auto& a = axes_[kAxisLeft];
  if (p.height() <= 0) return a.min;
  return a.min + (p.top() + p.height() - py) * (a.max - a.min) / p.height();
}

// Inverse of ValueAtPixelX, rounded to a whole pixel, so a round trip can differ slightly from the
// original value. An axis of zero length maps everything to the left edge.
int CChartModel::PixelOfX(double x) const {
  const QRect& p = Layout().plot;
  const auto& a = axes_[kAxisBottom];
  if (a.max == a.min) return p.left();
  return ClampPixel(p.left() + (x - a.min) * p.width() / (a.max - a.min));
}

int CChartModel::PixelOfY(double y) const {
  const QRect& p = Layout().plot;
  const auto& a = axes_[kAxisLeft];
  if (a.max == a.min) return p.top() + p.height();
  return ClampPixel(p.top() + p.height() - (y - a.min) * p.height() / (a.max - a.min));
}

// The edges count as inside. An axis whose minimum lies above its maximum contains no point.
bool CChartModel::IsInsidePlot(double x, double y) const {
  const auto& b = axes_[kAxisBottom];
  const auto& l = axes_[kAxisLeft];
  return b.min <= x && x <= b.max && l.min <= y && y <= l.max;
}

// ---- Vertical scroll bar ------------------------------------------------

double CChartModel::ScrollPosToValueY(int pos) { return CalcValueFromScrollPosY(GetMinYAll(), GetMaxYAll(), pos); }

int CChartModel::ValueToScrollPosY(double value) {
  return CalcScrollPosYFromValue(GetMinYAll(), GetMaxYAll(), value);
}

void CChartModel::UpdateScrollRangeY() { SetScrollRangeY(GetMinYAll(), GetMaxYAll()); }

// The bar runs from the largest value at its top to the smallest at its bottom: for data 0 to 100
// on a bar of 0 to 100, position 25 gives 75. The subtraction is done in double so that distant
// bar ends cannot overflow an int. A bar with a single position gives hi.
double CChartModel::CalcValueFromScrollPosY(double lo, double hi, int pos) const {
  if (barY_.min == barY_.max) return hi;
  return hi - (double(pos) - barY_.min) * (hi - lo) / (double(barY_.max) - barY_.min);
}

// Inverse of CalcValueFromScrollPosY: in the same example 75 gives 25. Data spanning less than one
// resolution step gives the top position, which also avoids a division by zero. The result is not
// held to the bar, because UpdateScrollPageY needs distances between values outside the data too;
// SetBarPosY does the clamping.
int CChartModel::CalcScrollPosYFromValue(double lo, double hi, double value) const {
  if (hi - lo < ResolutionOf(kAxisLeft)) return RoundToInt(barY_.min);
  return RoundToInt(barY_.min + (hi - value) * (double(barY_.max) - barY_.min) / (hi - lo));
}

// Converts the data range to resolution steps: -50 to 200 at a resolution of 0.5 becomes -100 to
// 400. Ends beyond the scroll limits are cut before they are turned into integers.
void CChartModel::SetScrollRangeY(double lo, double hi) {
  const double r = ResolutionOf(kAxisLeft);
  double a = lo / r, b = hi / r;
  if (a < kScrollLimitLo) a = kScrollLimitLo;
  if (b > kScrollLimitHi) b = kScrollLimitHi;
  // Set without moving the view: the position only keeps inside the range.
  barY_.min = TruncToInt(a);
  barY_.max = std::max(TruncToInt(b), 0);
  // lo is not cut at the upper limit, so the minimum can end up above the maximum. std::clamp on
  // the next line requires them in order.
  if (barY_.max < barY_.min) barY_.max = barY_.min;
  barY_.pos = std::clamp(barY_.pos, barY_.min, barY_.max);
  Changed(kChangedBars);
}

void CChartModel::SetScrollPosY(double value) { SetBarPosY(ValueToScrollPosY(value)); }

// The position is stored before ScrollRangeY runs, because that reads it back. Setting the current
// position again ends here, without a notification and without recentring the axis, so a view that
// echoes the position back causes no loop.
void CChartModel::SetBarPosY(int pos) {
  pos = std::clamp(pos, barY_.min, barY_.max);
  if (pos == barY_.pos) return;
  barY_.pos = pos;
  Changed(kChangedBars);
  ScrollRangeY();
}

// Centres the left axis on the value of the bar position and keeps its height: a range of 0 to 200
// with a centre of 50 becomes -50 to 150.
void CChartModel::ScrollRangeY() {
  const double c = ScrollPosToValueY(barY_.pos);
  const auto& l = axes_[kAxisLeft];
  const double h = (l.max - l.min) / 2;
  SetAxisRange(kAxisLeft, c - h, c + h);
  FitBandHeight();
}

// Only answers the question and moves nothing; the check uses the present height of the visible
// range.
int CChartModel::OnScrollBarScrollY(int pos) {
  const double c = ScrollPosToValueY(pos);
  const auto& l = axes_[kAxisLeft];
  const double h = (l.max - l.min) / 2;
  return IsOutOfLimitY(c, h) == -1 ? barY_.pos : pos;
}

int CChartModel::IsOutOfLimitY(double centre, double half) const {
  const double limit = kChartLimitY * ResolutionOf(kAxisLeft);
  return centre + half > limit || centre - half < -limit ? -1 : 0;
}

// Sets the page step to 5 % of the visible range, in bar positions. The axis minimum has the
// larger position, hence p1 - p2. With data and bar both 0 to 1000 and an axis of 200 to 600, the
// positions are 800 and 400 and the step is 20.
void CChartModel::UpdateScrollPageY() {
  const int p1 = ValueToScrollPosY(axes_[kAxisLeft].min);
  const int p2 = ValueToScrollPosY(axes_[kAxisLeft].max);
  // The bar's whole span can exceed an int (a range zoomed out to the limits).
  const double step = std::clamp((double(p1) - p2) * 0.05, 1.0, 65535.0);
  barY_.largeChange = RoundToInt(step);
  Changed(kChangedBars);
}

// ---- Horizontal scroll bar ----------------------------------------------

void CChartModel::SetScrollParamsX(double pos, double min, double max) {
  // Arguments are in axis units: at a resolution of 0.01, a range of 0 to 50 and position 10
  // become 0 to 5000 and 1000. The range is set first because SetBarPosX clamps to it, and the
  // maximum is kept from falling below the minimum, as std::clamp requires.
  const double r = ResolutionOf(kAxisBottom);
  barX_.min = RoundToInt(min / r);
  barX_.max = std::max(RoundToInt(max / r), barX_.min);
  Changed(kChangedBars);
  SetBarPosX(RoundToInt(pos / r));
}

void CChartModel::SetScrollPosX(double x) { SetBarPosX(RoundToInt(x / ResolutionOf(kAxisBottom))); }

// Works like SetBarPosY, except that the position stands for the left edge of the view and not for
// its centre.
void CChartModel::SetBarPosX(int pos) {
  pos = std::clamp(pos, barX_.min, barX_.max);
  if (pos == barX_.pos) return;
  barX_.pos = pos;
  Changed(kChangedBars);
  MoveBottomTo(pos);
}

// Shifts the bottom axis without changing its width: position 1000 at a resolution of 0.01, with a
// width of 20, shows 10 to 30.
void CChartModel::MoveBottomTo(int pos) {
  const auto& b = axes_[kAxisBottom];
  const double width = b.max - b.min;
  const double min = pos * ResolutionOf(kAxisBottom);
  SetAxisRange(kAxisBottom, min, min + width);
}

// Scrolls so that the largest X among the series with horizAxis 1 meets the right edge: 5000 with
// a width of 1000 starts the axis at 4000. The search starts at 0, so negative data counts as 0.
// SetBarPosX clamps the result, so the horizontal bar's range must already reach that far.
void CChartModel::FollowLatestX() {
  double m = 0;
  for (const auto& s : series_)
    if (s.style.horizAxis == 1) m = std::max(m, s.MaxX());
  const auto& b = axes_[kAxisBottom];
  SetScrollPosX(m - (b.max - b.min));
  // The mouse has not moved but the axis may have, so the value under the last pointer position is
  // worked out again.
  if (crossV_.active) crossV_.x0 = crossV_.x1 = ValueAtPixelX(pointer_.x());
  if (crossH_.active) {
    crossH_.x0 = axes_[kAxisBottom].min;
    crossH_.x1 = axes_[kAxisBottom].max;
  }
  Changed(kChangedOverlay);
}

// ---- Zoom ---------------------------------------------------------------

int CChartModel::ZoomAxis(int axis, double storedMin, double storedMax, int level) {
  // The width comes from the stored range and the level, not from the current width, so zooming in
  // and out again does not drift. A stored width of 1000 gives about 694 at level 2 and 1200 at
  // level -1; at most one of the two loops runs. The level itself is left for the caller to update
  // when the result is 0.
  if (axis < 0 || axis >= kChartAxisCount) return -1;
  double w = storedMax - storedMin;
  for (int k = 0; k < level; ++k) w *= 1.0 / kZoomFactor;
  for (int k = 0; k < -level; ++k) w *= kZoomFactor;
  const double r = ResolutionOf(axis);
  const auto& a = axes_[axis];
  if (axis == kAxisLeft) {
    if (w < 5 * r)
      w = 5 * r;
    else if (w > 2 * kChartLimitY * r)
      w = 2 * kChartLimitY * r;
    // The left axis zooms around the value of the scroll bar position, so that bar and view keep
    // the same centre.
    const double c = ScrollPosToValueY(barY_.pos);
    const double h = w / 2;
    if (IsOutOfLimitY(c, h) == -1) return -1;
    const double g = (a.max - a.min) / 2;
    // h is the new half height and g the current one. With g = 500 the step is applied above 505
    // or below about 495. A width held at its limit falls between these and is refused.
    if (h > kDeadBand * g || h < g / kDeadBand) {
      SetAxisRange(kAxisLeft, c - h, c + h);
      UpdateScrollPageY();
      return 0;
    }
    return -1;
  }
  if (w < 5 * r)
    w = 5 * r;
  else if (w > kWidthLimitX)
    w = kWidthLimitX;
  // The other axes keep their minimum and move the right or upper end. When the width is already
  // held at its limit, the maximum comes out unchanged and the step is refused.
  const double max = a.min + w;
  if (max == a.max) return -1;
  SetAxisRange(axis, a.min, max);
  return 0;
}

// The level moves only when the step took effect, so repeated steps at a limit do not pile up and
// have to be undone when zooming back.
void CChartModel::ZoomInY() {
  auto& l = axes_[kAxisLeft];
  if (ZoomAxis(kAxisLeft, l.storedMin, l.storedMax, l.level + 1) == 0) ++l.level;
  FitBandHeight();
}

void CChartModel::ZoomOutY() {
  auto& l = axes_[kAxisLeft];
  if (ZoomAxis(kAxisLeft, l.storedMin, l.storedMax, l.level - 1) == 0) --l.level;
  FitBandHeight();
}

void CChartModel::ResetZoomY() { ResetZoom(kAxisLeft); }

int CChartModel::ZoomInX() {
  auto& b = axes_[kAxisBottom];
  const int rc = ZoomAxis(kAxisBottom, b.storedMin, b.storedMax, b.level + 1);
  if (rc == 0) ++b.level;
  return rc;
}

int CChartModel::ZoomOutX() {
  auto& b = axes_[kAxisBottom];
  const int rc = ZoomAxis(kAxisBottom, b.storedMin, b.storedMax, b.level - 1);
  if (rc == 0) --b.level;
  return rc;
}

void CChartModel::ResetZoomX() { ResetZoom(kAxisBottom); }
void CChartModel::ResetZoomYRight() { ResetZoom(kAxisRight); }

// Clearing the level along with the range makes the next zoom step count from the stored range
// again.
void CChartModel::ResetZoom(int axis) {
  auto& a = axes_[axis];
  SetAxisRange(axis, a.storedMin, a.storedMax);
  a.level = 0;
}

void CChartModel::ZoomRepeatStep(int kind) {
  switch (kind) {
    case kZoomInY: ZoomInY(); break;
    case kZoomOutY: ZoomOutY(); break;
    case kZoomInX: ZoomInX(); break;
    case kZoomOutX: ZoomOutX(); break;
    default: break;
  }
}

// Clears an earlier repeat, takes the first step at once and leaves further steps to the timer, so
// a short press zooms exactly one step.
void CChartModel::StartZoomRepeat(int kind) {
  StopZoomRepeat();
  if (kind >= 0 && kind < 4) {
    ZoomRepeatStep(kind);
    repeat_[kind] = true;
  }
  repeatTimer_->start();
}

// The timer rests while the steps run and is then started afresh, so the interval counts from the
// end of the work and slow redraws do not crowd the ticks.
void CChartModel::OnZoomRepeatTimer() {
  repeatTimer_->stop();
  for (int k = 0; k < 4; ++k)
    if (repeat_[k]) ZoomRepeatStep(k);
  repeatTimer_->start();
}

void CChartModel::StopZoomRepeat() {
  repeatTimer_->stop();
  std::fill(std::begin(repeat_), std::end(repeat_), false);
}

// ---- Selection band and marker line -------------------------------------

void CChartModel::ShowSelBand(bool on) {
  // The band's right edge and height are refreshed on showing, so that they match the present
  // width and left axis.
  band_.active = on;
  if (on) {
    band_.x1 = band_.x0 + bandWidth_;
    band_.y0 = axes_[kAxisLeft].min;
    band_.y1 = axes_[kAxisLeft].max;
  }
  Changed(kChangedOverlay);
}

// The cap is the visible bottom range at the time of the call: 300 on an axis of 0 to 200 becomes
// 200.
void CChartModel::SetSelBandWidth(double w) {
  const auto& b = axes_[kAxisBottom];
  bandWidth_ = std::min(w, b.max - b.min);
  band_.x1 = band_.x0 + bandWidth_;
  Changed(kChangedOverlay);
}

// Takes effect at once for GetSelBand as well, through bandStart_, and does not hold the band to
// the visible range.
void CChartModel::SetSelBandPos(double x) {
  band_.x0 = x;
  band_.x1 = x + bandWidth_;
  bandStart_ = x;
  Changed(kChangedOverlay);
}

// Reads bandStart_ and not the drawn shape: during a drag the caller still gets the earlier place,
// until OnChartMouseUp takes over the new one.
void CChartModel::GetSelBand(double* start, double* end) const {
  *start = bandStart_;
  *end = bandStart_ + bandWidth_;
}

void CChartModel::ShowMarkerLine(bool on) {
  marker_.active = on;
  if (on) {
    marker_.y0 = axes_[kAxisLeft].min;
    marker_.y1 = axes_[kAxisLeft].max;
  }
  Changed(kChangedOverlay);
}

void CChartModel::SetMarkerLineX(double x) {
  marker_.x0 = marker_.x1 = x;
  Changed(kChangedOverlay);
}

// ---- Mouse --------------------------------------------------------------

void CChartModel::OnChartMouseDown(Qt::MouseButton button, int px, int py) {
  pointer_ = QPoint(px, py);
  const double x = ValueAtPixelX(px), y = ValueAtPixelY(py);
  const bool inside = IsInsidePlot(x, y);
  const auto& b = axes_[kAxisBottom];
  if (button == Qt::LeftButton) {
    if (!inside) {
      crossV_.active = crossH_.active = false;
    } else {
      HideMouseCursor();
      ShowCursorValues(x, y);
      crossV_.active = crossH_.active = true;
      readout_.visible = true;
    }
  } else if (button == Qt::RightButton && bandDragAllowed_) {
    if (inside) {
      // The left edge goes to the pointer unless the band would pass the axis maximum: on 0 to
      // 1000 with a width of 200, a press at 900 puts it at 800.
      band_.x0 = x + bandWidth_ > b.max ? b.max - bandWidth_ : x;
      band_.x1 = band_.x0 + bandWidth_;
      band_.y0 = axes_[kAxisLeft].min;
      band_.y1 = axes_[kAxisLeft].max;
      bandDragging_ = true;
    }
    // Set for a press outside the plot too, where no drag begins; releasing the right button
    // clears it.
    captured_ = true;
  }
  Changed(kChangedOverlay);
}

void CChartModel::OnChartMouseMove(Qt::MouseButtons buttons, int px, int py) {
  pointer_ = QPoint(px, py);
  double x = ValueAtPixelX(px);
  const double y = ValueAtPixelY(py);
  bool changed = false;
  // Outside the plot the cross and read-out stay at the last place inside.
  if ((buttons & Qt::LeftButton) && IsInsidePlot(x, y)) {
    ShowCursorValues(x, y);
    changed = true;
  }
  if ((buttons & Qt::RightButton) && bandDragging_) {
    const auto& b = axes_[kAxisBottom];
    // The drag goes on when the pointer leaves the plot, with the band held at the edge. The
    // bounds are ordered first because std::clamp requires that, even for a reversed axis.
    x = std::clamp(x, std::min(b.min, b.max), std::max(b.min, b.max));
    if (x + bandWidth_ > b.max) x = b.max - bandWidth_;
    band_.x0 = x;
    band_.x1 = x + bandWidth_;
    changed = true;
  }
  if (changed) Changed(kChangedOverlay);
}

void CChartModel::OnChartMouseUp(Qt::MouseButton button, int px, int py) {
  pointer_ = QPoint(px, py);
  if (button == Qt::LeftButton) {
    crossV_.active = crossH_.active = false;
    ShowMouseCursor();
    readout_.visible = false;
  } else if (button == Qt::RightButton) {
    bandDragging_ = false;
    // Commits the dragged place, which GetSelBand reports from here on.
    bandStart_ = band_.x0;
    captured_ = false;
  }
  Changed(kChangedOverlay);
}

// Places the cross and fills the read-out box, but leaves their visibility to the mouse handlers.
void CChartModel::ShowCursorValues(double x, double y) {
  const auto& b = axes_[kAxisBottom];
  const auto& l = axes_[kAxisLeft];
  crossV_.x0 = crossV_.x1 = x;
  crossV_.y0 = l.min;
  crossV_.y1 = l.max;
  crossH_.x0 = b.min;
  crossH_.x1 = b.max;
  crossH_.y0 = crossH_.y1 = y;

  const QFontMetrics fm(pixelFont_);
  readout_.text = CursorValuesText(decimalsX_, decimalsY_, x, y);
  // The 8 pixels are the 4-pixel text inset on both sides. The width must be known before the box
  // can be placed to the left of the pointer.
  readout_.width = fm.horizontalAdvance(readout_.text) + 8;
  const int px = PixelOfX(x), py = PixelOfY(y);
  // The box goes to the side with more room: left of the pointer in the right half of the axis,
  // otherwise right of it. On 0 to 1000, x = 700 at pixel 400 with a box width of 60 gives a left
  // edge of 332. The next line does the same vertically, putting the box above the pointer in the
  // lower half.
  readout_.left = x > b.min + (b.max - b.min) / 2 ? px - readout_.width - 8 : px + 10;
  readout_.top = y < l.min + (l.max - l.min) / 2 ? py - readout_.height - 8 : py + 10;
  readout_.labelLeft = readout_.left + 4;
  readout_.labelTop = readout_.top + (readout_.height - fm.height()) / 2;
  Changed(kChangedOverlay);
}

}  // namespace tavi
