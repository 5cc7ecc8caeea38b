/*
 * Records up to two channels of one axis and hands the chosen one to the analysis record. Start
 * checks the settings and picks the first step, Tick drives the sequence, and a run that began
 * ends in Stop, whether through the user, a failure, a lost axis or a finished recording. The St
 * methods watch the engine and the motion; Stop copies the chart's points into DatSmpl. sampling_
 * guards Stop against a second pass, and timerOn_ gates Tick. SetupOnlineFrana stands apart and
 * prepares the record from the buffer geometry.
 */
#include "frequency/tool/FranaSmpl.h"

#include <algorithm>
#include <cmath>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/core/AnlyFft.h"
#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaModel.h"
#include "frequency/tool/FranaRules.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"
#include "chart/ChartModel.h"
#include "record/SrvBufCore.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

// Texts of the tool (first block) and of the main message table.
enum : int {
  kTxtWarnDwell = 55,
  kTxtWarnPnt = 56,
  kTxtNoChannel = 59,
  kTxtShort = 68,
  kTxtMoving = 117,
  kTxtHome = 118,
  kMsgBusy = 215,
  kMsgSmplRunning = 421,
};
constexpr int kMaxDwellMs = 9999;
constexpr int kCmdAlarmReset = 5;
constexpr int kQuePriority = 1;
constexpr int kMoveSpeedPct = 100;
constexpr int kSeriesTrq = 0, kSeriesVel = 1;  // channels 1 and 2

bool ValidAxis(int axis) { return axis >= 0 && axis < 16; }

}  // namespace

CFranaSmpl::CFranaSmpl(int axis, CFranaModel& model, CSrvBufCore& engine, CChartModel& chart, CCtrlMotion& motion,
                       IFranaSmplWin& win)
    : axis_(axis),
      model_(model),
      engine_(engine),
      chart_(chart),
      motion_(motion),
      win_(win) {
  using S = EStep;
  // The entries follow the enum, not the run. A run with axis motion passes steps 1 to 4 (4 only
  // when a home return is needed), then 12 and 13 for the channels, and only then 5 onwards; one
  // without motion enters at 13 and goes on to 5 and 11.
  seq_.SetSteps(StepAt<S::kRecIdle>(nullptr), StepAt<S::kStAlmServo>([this] { return StAlmServo(); }),
                StepAt<S::kStServoWait>([this] { return StServoWait(); }),
                StepAt<S::kStHome>([this] { return StHome(); }),
                StepAt<S::kStHomeWait>([this] { return StHomeWait(); }),
                StepAt<S::kStRecStart>([this] { return StRecStart(); }),
                StepAt<S::kStRecWait>([this] { return StRecWait(); }),
                StepAt<S::kStMoveFirst>([this] { return StMoveFirst(); }),
                StepAt<S::kStMoveFirstWait>([this] { return StMoveFirstWait(); }),
                StepAt<S::kStMoveSecond>([this] { return StMoveSecond(); }),
                StepAt<S::kStMoveSecondWait>([this] { return StMoveSecondWait(); }),
                StepAt<S::kStRecordEnd>([this] { return StRecordEnd(); }),
                StepAt<S::kStSetCh>([this] { return StSetCh(); }),
                StepAt<S::kRecSetChWait>([this] { return StSetChWait(); }));
  seq_.SetLost([this] { return !IsAxisCnct(axis_); });
  // A failure or a lost axis: the samples so far are taken in.
  seq_.SetEnded([this](ESeq, int) {
    endedInTick_ = true;
    Stop();
  });
  engine_.SetTimeUnit(1e-3);  // the measured chart runs in seconds
}

uint32_t CFranaSmpl::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

int CFranaSmpl::Start(const SFranaSmplSet& set) {
  if (!ValidAxis(axis_)) return -1;
  if (EnvSetting.SmplActive) {
    win_.MainMsg(kMsgSmplRunning, EnvSetting.SmplAxis, true);
    return kMsgSmplRunning;
  }
  // Asked for runs without axis motion too, where Yes merely accepts the state: only StHome makes
  // a home return, and such runs never reach it.
  if (!IsHomeCmplt(axis_) && !win_.AskText(kTxtHome, 0)) return kTxtHome;
  if (!set.Trq && !set.Vel) {
    win_.WarnText(kTxtNoChannel);
    return kTxtNoChannel;
  }
  if (AxisBusyMask.load() != 0) {
    win_.MainMsg(kMsgBusy, 0, false);
    return kMsgBusy;
  }
  // A channel keeps its slot when the other is off: Vel alone gives {0, 5, 0, ...}.
  std::fill(std::begin(items_), std::end(items_), int16_t(0));
  if (set.Trq) items_[0] = kItemTrq;
  if (set.Vel) items_[1] = kItemVel;
  int32_t dwell = 0;
  if (CnvTextToValCell(set.Dwell, kFrmtValFrana[kEdtTimeWait], &dwell) != 0 || dwell > kMaxDwellMs || dwell < 0) {
    win_.WarnText(kTxtWarnDwell);
    return kTxtWarnDwell;
  }
  timeWait_ = uint32_t(dwell);
  idxStart_ = set.PntStart;
  idxEnd_ = set.PntEnd;
  if (idxStart_ < 0 || idxEnd_ < 0 || idxStart_ == idxEnd_) {
    win_.WarnText(kTxtWarnPnt);
    return kTxtWarnPnt;
  }

  unsigned redo = 0;
  chart_.ClearAllSeries();
  chart_.SetSelBandPos(0);
  model_.BeginSampling(engine_.GetMaxRecords(), &redo);
  win_.Redo(redo);
  win_.EnblCtrl(false);
  rbTrqOn_ = set.Trq;
  rbVelOn_ = set.Vel;
  if (rbTrqOn_ != rbVelOn_) analyseTrq_ = rbTrqOn_;
  move_ = set.Move;
  if (move_) {
    const int stepMove = win_.EditPntStepMove(axis_);
    if (stepMove > 0) {
      win_.WarnText(kTxtMoving);
      win_.EnblCtrl(true);
      return kTxtMoving;
    }
    if (stepMove == 0) win_.LockEditPnt(axis_, true);
    seq_.Start(EStep::kStAlmServo);
  } else {
    // The channels are told first here too: the recording would otherwise
    // hold whatever the controller was last told to record.
    if (engine_.SetChannels(items_) != 0) {
      win_.EnblCtrl(true);
      return -1;
    }
    seq_.Start(EStep::kRecSetChWait);
  }
  movedOnce_ = false;
  ModbusMakerCommand(axis_, kCmdAlarmReset, 0, 0, 0, 0, kQuePriority);
  cntAlmWait_ = 0;
  timerOn_ = true;
  win_.Redo(kRedoTabs);
  sampling_ = true;
  return 0;
}

void CFranaSmpl::Tick() {
  if (!timerOn_) return;
  // Off while the sequence runs, so a Tick that arrives from within this one returns at once.
  timerOn_ = false;
  if (!ValidAxis(axis_)) return;
  endedInTick_ = false;
  seq_.Tick();
  // A run the sequence ended itself keeps the timer ticking idly; the
  // user's stop, a failure or a lost axis leave it off until the next start.
  if (!endedInTick_) timerOn_ = true;
}

// Ends a run without reporting a failure: the callers return 0 afterwards, so endedInTick_ stays
// false and Tick turns the timer on again after Stop switched it off.
void CFranaSmpl::EndBySequence() {
  seq_.Go(EStep::kRecIdle);
  Stop();
}

int CFranaSmpl::StAlmServo() {
  int32_t almc = 0;
  GetMapItemLong(axis_, mi::ALMC.Area, mi::ALMC.Item, 0, &almc);
  if (almc != 0) {
    // Four ticks of waiting; the fifth look fails.
    return ++cntAlmWait_ >= kAlmLooks ? -1 : 0;
  }
  if (motion_.ServoOn() != 0) return -1;
  seq_.Go(EStep::kStServoWait);
  return 0;
}

int CFranaSmpl::StServoWait() {
  if (motion_.IsFailed()) return -1;
  return motion_.IsDone() ? seq_.Run(EStep::kStHome) : 0;
}

int CFranaSmpl::StHome() {
  if (IsHomeCmplt(axis_)) return seq_.Run(EStep::kStSetCh);
  if (motion_.HomeRtn() != 0) return -1;
  seq_.Go(EStep::kStHomeWait);
  return 0;
}

int CFranaSmpl::StHomeWait() {
  if (motion_.IsFailed()) return -1;
  return motion_.IsDone() ? seq_.Run(EStep::kStSetCh) : 0;
}

int CFranaSmpl::StSetCh() {
  engine_.SetChannels(items_);  // its result is seen by the next state
  seq_.Go(EStep::kRecSetChWait);
  return 0;
}

int CFranaSmpl::StSetChWait() {
  if (engine_.IsDoneErr()) return -1;
  if (engine_.IsDoneOk()) seq_.Go(EStep::kStRecStart);
  return 0;
}

int CFranaSmpl::StRecStart() {
  if (engine_.StartNow(items_, 0) != 0) return -1;
  seq_.Go(move_ ? EStep::kStRecWait : EStep::kStRecordEnd);
  return 0;
}

// The first move waits until the engine reads data, so that the motion falls inside the recording.
// A recording that ends before that, well or badly, fails the run.
int CFranaSmpl::StRecWait() {
  if (engine_.IsDoneOk() || engine_.IsDoneErr()) return -1;
  return engine_.IsReadingData() ? seq_.Run(EStep::kStMoveFirst) : 0;
}

int CFranaSmpl::StMove(int pnt, EStep next) {
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
  // gives 512 ms. Returning 0 looks again at the next tick, so with 100 ms ticks a dwell of 250 ms
  // lasts about 300 ms. The first move skips the dwell.
  if (movedOnce_ && Now() - dwellStart_ < timeWait_) return 0;
  if (motion_.MovePnt(pnt, kMoveSpeedPct) != 0) return -1;
  movedOnce_ = true;
  seq_.Go(next);
  return 0;
}

// Looks at the engine only after the move is done, so the current stroke is finished first. An
// engine error then ends the run, a full buffer goes to StRecordEnd to wait for the engine, and a
// recording finished early ends the run here; otherwise the dwell begins.
int CFranaSmpl::StMoveWait(EStep next) {
  if (motion_.IsFailed()) return -1;
  if (!motion_.IsDone()) return 0;
  if (engine_.IsDoneErr()) {
    EndBySequence();
    return 0;
  }
  // Clamped first, since a negative count cast to unsigned would be huge and the buffer would
  // never look full.
  const uint32_t max = uint32_t(std::max(engine_.GetMaxRecords(), 0));
  if (max <= engine_.GetRecordsReady() || max <= engine_.GetRecordsStored()) return seq_.Run(EStep::kStRecordEnd);
  if (engine_.IsDoneOk()) {
    EndBySequence();
    return 0;
  }
  dwellStart_ = Now();
  return seq_.Run(next);
}

int CFranaSmpl::StRecordEnd() {
  if (engine_.IsDoneOk() || engine_.IsDoneErr()) EndBySequence();
  return 0;
}

// A disabled channel reports the maximum so that it drops out of the minimum in Stop: 5000 points
// of Trq with Vel off give min(5000, 30000) = 5000.
int CFranaSmpl::SeriesCount(int series, bool enabled) const {
  return enabled ? int(std::min<int64_t>(chart_.GetPointCount(series), kQntDatSmplMax)) : kQntDatSmplMax;
}

void CFranaSmpl::Stop() {
  if (!ValidAxis(axis_) || !sampling_) return;
  // Cleared before the question below, so a Stop that comes in while it is open returns at once.
  sampling_ = false;
  engine_.Stop();
  timerOn_ = false;
  SDatAnlyFft& d = model_.Dat();
  int count = std::min({SeriesCount(kSeriesTrq, rbTrqOn_), SeriesCount(kSeriesVel, rbVelOn_), kQntDatSmplMax});
  const int n = d.QntDatUse;
  // With fewer samples than N, Yes fills each recorded channel with zeros up to the buffer size.
  // For N = 1024, a buffer of 4096 and 600 points at 0.001 s, points 600 to 4095 are added, from
  // 0.6 s onwards.
  if (count < n) {
    count = std::min(engine_.GetMaxRecords(), kQntDatSmplMax);
    if (win_.AskText(kTxtShort, n)) {
      for (int s : {kSeriesTrq, kSeriesVel}) {
        if (!(s == kSeriesTrq ? rbTrqOn_ : rbVelOn_)) continue;
        for (int64_t j = chart_.GetPointCount(s); j < count; ++j) chart_.AddPoint(s, double(j) * d.CycleSmpl, 0.0);
      }
    } else {
      chart_.ClearAllSeries();
    }
  }
  std::fill(std::begin(d.DatSmpl), std::end(d.DatSmpl), 0.0);
  d.QntDatSmpl = count;
  TakeChannel();
  unsigned redo = 0;
  model_.EndSampling(count, &redo);
  win_.Redo(redo);
  win_.EnblCtrl(true);
  if (move_) {
    if (win_.EditPntStepMove(axis_) >= 0) win_.LockEditPnt(axis_, false);
    motion_.Stop();
  }
  seq_.Go(EStep::kRecIdle);
}

// Copies only the y values, at most QntDatSmpl of them, so Stop sets that count first. Entries
// past the copied points stay 0, as does a point the chart fails to give.
void CFranaSmpl::TakeChannel() {
  SDatAnlyFft& d = model_.Dat();
  std::fill(std::begin(d.DatSmpl), std::end(d.DatSmpl), 0.0);
  const int s = analyseTrq_ ? kSeriesTrq : kSeriesVel;
  const int64_t n = std::min<int64_t>({chart_.GetPointCount(s), d.QntDatSmpl, kQntDatSmplMax});
  for (int64_t j = 0; j < n; ++j) {
    double x = 0, y = 0;
    if (chart_.GetPoint(s, j, &x, &y) == 0) d.DatSmpl[j] = y;
  }
}

void CFranaSmpl::SelectChannel(bool trq) {
  if (!model_.Dat().Online) return;
  analyseTrq_ = trq;
  TakeChannel();
  chart_.SetSeriesActive(kSeriesTrq, trq);
  chart_.SetSeriesActive(kSeriesVel, !trq);
  unsigned redo = 0;
  model_.EndSampling(model_.Dat().QntDatSmpl, &redo);
  win_.Redo(redo);
}

}  // namespace tavi

namespace tavi {

int SetupOnlineFrana(const SFranaOnlineGeom& g, SDatAnlyFft* d) {
  constexpr int kMsgGeometry = 57, kMsgCycle = 58, kMinChannels = 2, kMinRecords = 128, kDecimalCycle = 3;
  if (!g.GeometryOk || g.Channels < kMinChannels || g.Records < kMinRecords) return kMsgGeometry;
  if (g.CycleMs <= 0) return kMsgCycle;
  d->QntDatSmpl = std::min(g.Records, kQntDatSmplMax);
  if (g.Records < QntSmplNeeded(d->QntDatUse, d->QntDatCut)) {
    d->QntDatUse = 128;
    d->QntDatCut = 0;
  }
  d->CycleSmpl = g.CycleMs / std::pow(10.0, kDecimalCycle);
  d->DecimalCycle = std::min(GetQntDecimal(d->CycleSmpl), 8);
  // Worked out after the fallback, so it matches the N finally used. A CycleMs of 2 gives a
  // CycleSmpl of 0.002 s.
  d->TrgtTimeFft = double(QntSmplNeeded(d->QntDatUse, d->QntDatCut)) * d->CycleSmpl;
  d->Online = 1;
  return 0;
}

}  // namespace tavi
