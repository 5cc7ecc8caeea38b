/*
 * Draws one velocity-time curve in a window of its own. The constructor builds the chart first and
 * then sends the first profile through DspWaveVel, which can be called again later to replace the
 * curve. DspWaveVel stores the profile, lets CalcCycleWavePlot turn it into points and axis
 * limits, and loads these into series 0. The destructor clears the window's entry in the
 * CalcCycleTimeWaveForm array.
 */
#include "monitor/ui/CalcCycleTimeWaveForm.h"

#include <QCloseEvent>

#include <algorithm>
#include <exception>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisText.h"
#include "chart/CustomChart.h"

namespace tavi {

QPointer<TCalcCycleTimeWaveForm> CalcCycleTimeWaveForm[32];

namespace {

constexpr ChartColor kBackOutward = 0x00CAFAEC;  // pale green
constexpr ChartColor kBackReturn = 0x00FFFBEF;   // pale blue

// Each axis has two neighbouring slots: axis 3 gives 6 for direction 0 and 7 for direction 1, and
// axis 15 with direction 1 gives 31, the last entry.
int SlotOf(int axis, int direction) { return axis * 2 + direction; }

bool IsSlot(int axis, int direction) { return axis >= 0 && axis < 16 && (direction == 0 || direction == 1); }

}  // namespace

TCalcCycleTimeWaveForm::TCalcCycleTimeWaveForm(QWidget* owner, const int32_t* samples, int32_t count,
                                               int32_t interval, double cycleTime, int32_t refSpeed, int32_t unit,
                                               int32_t direction, int32_t axis)
    : QWidget(nullptr, Qt::Window),
      direction_(direction),
      axis_(axis),
      unit_(unit),
      refSpeed_(refSpeed),
      cycleTime_(cycleTime),
      interval_(interval),
      count_(count) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(OwnerFont(owner));
  setWindowTitle(AxisCaptionText(axis, 1668));
  resize(527, 243);
  // The window goes with the position screen that opened it.
  if (owner) connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
  CreateChart();
  DspWaveVel(unit, cycleTime, interval, count, samples);
}

TCalcCycleTimeWaveForm::~TCalcCycleTimeWaveForm() {
  chart_.reset();
  // SlotOf checks nothing, so IsSlot has to pass before the array is indexed. The comparison with
  // this leaves the entry alone when it holds another window.
  if (IsSlot(axis_, direction_) && CalcCycleTimeWaveForm[SlotOf(axis_, direction_)] == this)
    CalcCycleTimeWaveForm[SlotOf(axis_, direction_)] = nullptr;
}

void TCalcCycleTimeWaveForm::closeEvent(QCloseEvent* event) { event->accept(); }

void TCalcCycleTimeWaveForm::SetTitles() {
  chart_->SetAxisTitles(CycleWaveLeftTitle(unit_), MsgText(1490) + MsgText(1636), QString(), QString(), QString());
}

int TCalcCycleTimeWaveForm::CreateChart() {
  try {
    chart_ = std::make_unique<CCustomChart>(this, 1);
    chart_->SetParentCtrl(this);
    chart_->SetChartFont(font());
    SetTitles();
    chart_->SetMarginLeft(3);
    chart_->SetSeriesActive(0, true);
    SChartSeriesStyle style;
    style.color = kChartRed;
    chart_->SetSeriesStyle(0, style);
    chart_->SetResolutionY(1.0);
    chart_->SetResolutionX(0.01);
    chart_->SetRangeY(0, 100);
    // count_ still holds the caller's raw value here, hence the clamp. The product is in ms and
    // the axis in seconds: 1000 samples at 2 ms give 2.0.
    chart_->SetRangeX(0, double(interval_) * std::clamp(count_, 0, kCycleWaveMaxSamples) / 1000.0);
    chart_->ShowLegend(false);
    chart_->ShowScrollBars(false);
    chart_->ShowSelBand(false);
    chart_->SetSelBandWidth(1);
    chart_->SetDecimalsY(0);
    chart_->SetDecimalsX(2);
    chart_->ShowHover(false);
    chart_->SetChartColor(direction_ == 1 ? kBackOutward : kBackReturn);
    return 0;
  } catch (const std::exception&) {
    // A half-built chart is dropped, so chart_ is either complete or null. The constructor ignores
    // the -1; DspWaveVel then returns at its null test and the window stays empty.
    chart_.reset();
    return -1;
  }
}

void TCalcCycleTimeWaveForm::DspWaveVel(int32_t unit, double cycleTime, int32_t interval, int32_t count,
                                        const int32_t* samples) {
  if (!chart_) return;
  interval_ = interval;
  count_ = std::clamp(count, 0, kCycleWaveMaxSamples);
  unit_ = unit;
  cycleTime_ = cycleTime;
  // All kCycleWaveMaxSamples entries are copied whatever count says, so the caller's buffer must
  // have that length even for a short profile.
  if (samples) std::copy(samples, samples + kCycleWaveMaxSamples, samples_.begin());
  const SCycleWavePlot plot = CalcCycleWavePlot(unit_, refSpeed_, interval_, count_, samples ? samples_.data() : nullptr);
  chart_->ClearSeries(0);
  for (const auto& p : plot.points) chart_->AddPoint(0, p.x, p.y);
  SetTitles();
  chart_->SetRangeX(0, plot.xMax);
  chart_->SetRangeY(0, plot.yMax);
  update();
}

}  // namespace tavi

#include "moc_CalcCycleTimeWaveForm.cpp"
