/*
 * Records the gateway's currents into a chart and keeps the texts shown beside it. While running,
 * Tick lets SampleStep read one gateway block, add its points at X = count_ times 80 ms, and read
 * the current texts back from the chart at the selection band. Once stopped, FollowBand uses the
 * same read-back through ValueAtBand. Create has to come first: its dataless drawing clears
 * noData_, and while that flag is set no point is added. restart_ makes the first sample of a
 * recording rewrite equal values too, and changed_ collects what the window has to repaint.
 */
#include "monitor/GwMonit.h"

#include <algorithm>
#include <cmath>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "link/ModbusReq.h"
#include "chart/ChartModel.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kMsgAxisNo = 342;     // "軸No."
constexpr int kMsgCurrentA = 1551;  // "電流値[A]"
constexpr int kMsgSumA = 1552;      // "全軸合計[A]"
constexpr int kMsgTimeMs = 1609;    // "時間[ms]"

constexpr uint32_t kGwOptCanClear = 1u << 0;  // option word: the largest sum can be cleared

constexpr int kSumSlot = kGwAxes;       // last_[] of the sum at the band
constexpr int kMaxSlot = kGwAxes + 1;   // last_[] of the largest sum

// Colours of axes 0-7, repeated dotted for 8-15; the sum black and wider.
constexpr ChartColor kAxisColours[8] = {0x0000FF, 0xFF0000, 0xFF00FF, 0x008000,
                                        0xFF8000, 0x0080FF, 0x00FF80, 0x800080};

}  // namespace

SGwMonitEnv GwMonitLiveEnv() {
  SGwMonitEnv e;
  e.nowMs = [] { return TimeGetMs(); };
  // The axis number of the settings is limited to -1..kQntAxis - 1; at -1 the test a <= last
  // already fails for axis 0, so no cell gets a value.
  e.lastAxis = [] { return std::clamp(int(EnvSetting.Axis), -1, kQntAxis - 1); };
  e.axisCnct = [](int axis) { return IsAxisCnct(axis) != 0; };
  e.readBlock = [](SGwDat* d) { GetGwDat(d); };
  e.coilAck = [] { return IsGwCoilAck() != 0; };
  e.setCoilAck = [](bool on) { SetGwCoilAck(on ? 1 : 0); };
  e.writeClearCoil = [] { return ModbusWriteCoil(kAxisGw1, kCoilGwClrSumMax, 1, 0, 1); };
  return e;
}

QString GwAmpText(int32_t milliamps) {
  QString t;
  IntDecToText(milliamps, 3, u'.', &t);
  return t;
}

QString GwNoValueText() { return QStringLiteral("----"); }

CGwMonit::CGwMonit(CChartModel& chart, SGwMonitEnv env) : chart_(chart), env_(std::move(env)) {
  for (QString& c : cells_) c = GwNoValueText();
  sumText_ = maxText_ = GwNoValueText();
}

void CGwMonit::SetupChart() {
  chart_.SetAxisTitles(MsgText(kMsgCurrentA), MsgText(kMsgTimeMs), QString(), QString(), QString());
  chart_.SetMarginLeft(3);
  for (int s = 0; s < kGwSeries; ++s) {
    SChartSeriesStyle st;
    if (s == kGwSumSeries) {
      st.color = kChartBlack;
      st.penWidth = 2;
      st.title = MsgText(kMsgSumA);
    } else {
      st.color = kAxisColours[s % 8];
      st.penStyle = s < 8 ? kPenSolid : kPenDot;
      st.title = MsgText(kMsgAxisNo) + QString::asprintf("%02d", s);
    }
    chart_.SetSeriesStyle(s, st);
    chart_.SetSeriesActive(s, true);
  }
  chart_.SetResolutionY(0.001);
  chart_.SetResolutionX(1);
  chart_.SetRangeY(0, 5.0);
  chart_.SetRangeX(0, 1000.0);
  chart_.SetScrollParamsX(0, 0, 2000);
  chart_.ShowLegend(true);
  chart_.ShowSelBand(true);
  chart_.SetSelBandPos(0);
  chart_.SetSelBandWidth(1);
  chart_.SetDecimalsY(3);
  chart_.SetDecimalsX(0);
}

void CGwMonit::Create() {
  SetupChart();
  const int last = env_.lastAxis();
  for (int a = 0; a < kGwAxes; ++a) {
    shown_[a] = a <= last && env_.axisCnct(a);
    ApplyShown(a);
  }
  running_ = false;
  noData_ = true;
  // With noData_ set this adds no point; it also clears the flag, so the first sample after Start
  // is recorded.
  SampleStep();
  count_ = 0;
  // Nothing waits for the gateway until a Start asks it to clear.
  env_.setCoilAck(true);
}

void CGwMonit::Start(bool clearSync) {
  clearSync_ = clearSync;
  if (clearSync) ClearMax();
  chart_.ClearAllSeries();
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  chart_.SetScrollParamsX(0, 0, 2000);
  // Tick sets the time base when it finds this flag, after the gateway's answer, so the wait does
  // not use up recording time.
  restart_ = true;
  running_ = true;
}

void CGwMonit::Stop() { running_ = false; }

bool CGwMonit::Tick() {
  if (!running_) return false;
  if (env_.coilAck() || !clearSync_) {
    if (restart_) {
      count_ = 0;
      startMs_ = env_.nowMs();
    }
    const uint32_t now = env_.nowMs();
    SampleStep();
    ++count_;
    // The limit is tested after sampling, so the tick that reaches 600000 ms still records its
    // point.
    if (DiffTimeMs(now, startMs_) >= kGwRecordMs) running_ = false;
  }
  return running_;
}

int CGwMonit::ClearMax() {
  // The flag is lowered before the write is queued; the other way round, a quick answer could be
  // wiped out and Tick would go on waiting.
  env_.setCoilAck(false);
  return env_.writeClearCoil();
}

bool CGwMonit::CanClearMax() const {
  SGwDat d{};
  env_.readBlock(&d);
  return (d.OptWord & kGwOptCanClear) != 0;
}

std::optional<int32_t> CGwMonit::ValueAtBand(int series) const {
  const int64_t n = chart_.GetPointCount(series);
  if (n <= 0) return std::nullopt;  // nothing recorded yet: no point to read
  double start = 0, end = 0;
  chart_.GetSelBand(&start, &end);
  // A band start of 200 gives 2.5, truncated to point 2, the one at X = 160. Positions past the
  // end use the last point, and a start that is not finite uses the first.
  const double k = std::trunc(start * 0.0125);  // X / 80
  const int64_t index = std::isfinite(k) ? int64_t(std::clamp(k, 0.0, double(n - 1))) : 0;
  double x = 0, y = 0;
  chart_.GetPoint(series, index, &x, &y);
  return RoundToInt(y * 1000);
}

void CGwMonit::SetCell(int axis, const QString& text) {
  if (cells_[axis] == text) return;
  cells_[axis] = text;
  changed_ |= 1u << axis;
}

void CGwMonit::SetSum(const QString& text) {
  if (sumText_ == text) return;
  sumText_ = text;
  changed_ |= kGwChangedSum;
}

void CGwMonit::RefreshCell(int axis) {
  const std::optional<int32_t> v = ValueAtBand(axis);
  if (v == last_[axis] && !restart_) return;
  last_[axis] = v;
  SetCell(axis, v ? GwAmpText(*v) : GwNoValueText());
}

void CGwMonit::SampleStep() {
  const int x = count_ * kGwSampleMs;
  // The band moves to the new X first, so that ValueAtBand finds the points added in this step: at
  // count_ 3, X is 240 and the index 3.
  chart_.SetSelBandPos(x);
  // The range grows in steps of a second: X = 1040 gives 2000, X = 2000 gives 3000.
  if (x > 1000) chart_.SetScrollParamsX(0, 0, (x / 1000 + 1) * 1000.0);

  SGwDat d{};
  env_.readBlock(&d);
  const int last = env_.lastAxis();
  for (int a = 0; a < kGwAxes; ++a) {
    if (a <= last && env_.axisCnct(a) && !noData_) {
      chart_.AddPoint(a, x, d.CurSrc[a] / 1000.0);
      RefreshCell(a);
    } else {
      SetCell(a, GwNoValueText());
      last_[a].reset();
    }
  }

  // The drawing at opening records nothing: the sum too stays "----" until
  // the first Start.
  if (!noData_) chart_.AddPoint(kGwSumSeries, x, d.CurSum / 1000.0);
  const std::optional<int32_t> v = ValueAtBand(kGwSumSeries);
  if (noData_) {
    SetSum(GwNoValueText());
  } else if (v != last_[kSumSlot] || restart_) {
    SetSum(v ? GwAmpText(*v) : GwNoValueText());
    last_[kSumSlot] = v;
  }
  chart_.FollowLatestX();
  chart_.UpdateScrollRangeY();

  // The largest sum comes from the gateway block and not from the chart, so it is set in the
  // dataless drawing too and does not follow the band.
  const int32_t max = int32_t(d.CurSumMax);
  if (max != last_[kMaxSlot] || restart_ || noData_) {
    const QString t = GwAmpText(max);
    if (maxText_ != t) changed_ |= kGwChangedMax;
    maxText_ = t;
    last_[kMaxSlot] = max;
  }
  // Cleared last, because RefreshCell and the tests above still read them.
  restart_ = false;
  noData_ = false;
}

bool CGwMonit::FollowBand() {
  if (running_) return false;
  double start = 0, end = 0;
  chart_.GetSelBand(&start, &end);
  const int32_t k = RoundToInt(1000 * start);
  if (k == bandKey_) return false;
  if (!noData_) {
    const int last = env_.lastAxis();
    for (int a = 0; a <= last && a < kGwAxes; ++a)
      if (env_.axisCnct(a)) RefreshCell(a);
  }
  const std::optional<int32_t> v = ValueAtBand(kGwSumSeries);
  SetSum(v ? GwAmpText(*v) : GwNoValueText());
  last_[kSumSlot] = v;
  bandKey_ = k;
  return true;
}

// The range test comes before axisCnct and keeps ToggleShown from indexing shown_ outside its 16
// entries.
bool CGwMonit::Selectable(int axis) const {
  return axis >= 0 && axis < kGwAxes && axis <= env_.lastAxis() && env_.axisCnct(axis);
}

// Only the chart series is switched; SampleStep does not look at shown_, so a hidden axis goes on
// getting points and cell texts.
void CGwMonit::ApplyShown(int axis) { chart_.SetSeriesActive(axis, shown_[axis]); }

void CGwMonit::ToggleShown(int axis) {
  if (!Selectable(axis)) return;
  shown_[axis] = !shown_[axis];
  ApplyShown(axis);
}

void CGwMonit::ShowAll() {
  for (int a = 0; a < kGwAxes; ++a) {
    shown_[a] = Selectable(a);
    ApplyShown(a);
  }
}

void CGwMonit::HideAll() {
  for (int a = 0; a < kGwAxes; ++a) {
    shown_[a] = false;
    ApplyShown(a);
  }
}

uint32_t CGwMonit::TakeChanged() {
  const uint32_t c = changed_;
  changed_ = 0;
  return c;
}

}  // namespace tavi
