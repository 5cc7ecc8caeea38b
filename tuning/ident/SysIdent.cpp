/*
 * Carries one identification from the page's refusals to the result. Start checks the input,
 * brings FMNT to the wanted value and stores the run and its blocks; from then on Tick lets the
 * step runner work on the current step, which waits by returning 0, names the next step or fails
 * with an error code. The steps share since_ for their deadlines, blocks_ as move targets and
 * done_ as the mark that no evaluation is due. Failure, a lost axis and a finished recording all
 * meet in Eval, which stops recorder and motion before it reads the chart's two series.
 */
#include "tuning/ident/SysIdent.h"

#include <algorithm>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"
#include "chart/ChartModel.h"
#include "record/SrvBufCore.h"
#include "platform/Clock.h"

namespace tavi::ident {

namespace {

enum : int {
  kErrStart = 63,
  kErrMove = 66,
  kErrReady = 67,
  kErrMonit = 68,
  kErrWrt = 69,
};
enum : int { kConfFmnt = 3, kConfHome = 12, kConfNoRestart = 16 };
constexpr int kMsgSmplRunning = 421;
constexpr int kCmdAlarmReset = 5;
constexpr int kQuePriority = 1;
// The count is tested before it is raised, so with 3 the run waits through four ticks with an
// alarm code, counts 0 to 3, and fails on the fifth.
constexpr int kAlmLooks = 3;  // ticks with an alarm code before the next one fails
// These numbers follow the channel order that StpSetCh writes into items_: velocity first, current
// second. Changing one without the other would hand the current to the tuning library as velocity.
constexpr int kSeriesVel = 0, kSeriesCrrnt = 1;
constexpr int kBitReadyDsse = 8, kBitReadyDrg1 = 12;
constexpr double kMarginMs = 500;

bool ValidAxis(int axis) { return axis >= 0 && axis < 16; }

int32_t Item(int axis, const MapItemRef& r) {
  int32_t v = 0;
  GetMapItemLong(axis, r.Area, r.Item, 0, &v);
  return v;
}

std::vector<double> SeriesY(const CChartModel& chart, int s) {
  const int64_t n = chart.GetPointCount(s);
  std::vector<double> y(size_t(std::max<int64_t>(n, 0)));
  for (int64_t j = 0; j < n; ++j) {
    double x = 0;
    chart.GetPoint(s, j, &x, &y[size_t(j)]);
  }
  return y;
}

}  // namespace

CSysIdent::CSysIdent(int axis, const RavEriZeviFnTbl& fn, CSrvBufCore& engine, CChartModel& chart,
                     CCtrlMotion& motion, ISysIdentWin& win, const SIdentTiming& timing)
    : axis_(axis),
      fn_(fn),
      engine_(engine),
      chart_(chart),
      motion_(motion),
      win_(win),
      timing_(timing) {
  // The callbacks capture this, so the object must stay at its address while the runner holds
  // them. kSetCh and kSetChWait stand last in the enum but run between kWaitStart and kRecStart.
  seq_.SetSteps(StepAt<EStep::kIdle>(nullptr),
                StepAt<EStep::kChkAlarm>([this] { return StpChkAlarm(); }),
                StepAt<EStep::kChkManu>([this] { return StpChkManu(); }),
                StepAt<EStep::kChkRefresh>([this] { return StpChkRefresh(); }),
                StepAt<EStep::kChkReady>([this] { return StpChkReady(); }),
                StepAt<EStep::kWaitServo>([this] { return StpWaitServo(); }),
                StepAt<EStep::kHome>([this] { return StpHome(); }),
                StepAt<EStep::kWaitHome>([this] { return StpWaitHome(); }),
                StepAt<EStep::kMovStart>([this] { return StpMovStart(); }),
                StepAt<EStep::kWaitStart>([this] { return StpWaitStart(); }),
                StepAt<EStep::kRecStart>([this] { return StpRecStart(); }),
                StepAt<EStep::kRecWait>([this] { return StpRecWait(); }),
                StepAt<EStep::kMovEnd>([this] { return StpMovEnd(); }),
                StepAt<EStep::kWaitEnd>([this] { return StpWaitEnd(); }),
                StepAt<EStep::kMovBack>([this] { return StpMovBack(); }),
                StepAt<EStep::kWaitBack>([this] { return StpWaitBack(); }),
                StepAt<EStep::kWaitRec>([this] { return StpWaitRec(); }),
                StepAt<EStep::kMovFin>([this] { return StpMovFin(); }),
                StepAt<EStep::kWaitFin>([this] { return StpWaitFin(); }),
                StepAt<EStep::kSetCh>([this] { return StpSetCh(); }),
                StepAt<EStep::kSetChWait>([this] { return StpSetChWait(); }));
  seq_.SetLost([this] { return !IsAxisCnct(axis_); });
  seq_.SetEnded([this](CStepRunner::EEnd why, int code) { Ended(why, code); });
}

uint32_t CSysIdent::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

// The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
// 0x00000100 it gives 512. A wait of exactly ReadyLimitMs is not yet late.
bool CSysIdent::Late() const { return Now() - since_ > timing_.ReadyLimitMs; }

SIdentFast CSysIdent::Fastest(SIdentRun* run, const std::function<bool()>& ask) const {
  return FastestIdent(fn_, &run->Page, run->Act, run->Ctlr, run->StrokeEnd, ask);
}

int CSysIdent::Start(SIdentRun run) {
  if (!ValidAxis(axis_) || !seq_.Idle()) return -1;
  if (run.RestartPend) {
    if (!win_.OfferRestart()) return -1;
    run.RestartPend = false;
    engine_.ReadBufferGeometry();
  }
  SIdentStart s = ChkStartIdent(fn_, run.Page, run.Act, run.Ctlr, run.StrokeEnd);
  if (s.Focus != kEdtNone) win_.Focus(s.Focus);
  if (s.Code != 0) {
    win_.ShowErr(s.Code);
    return s.Code;
  }
  if (s.Conf != 0) {
    win_.InfoConf(s.Conf, s.Focus, s.Limit);
    return s.Conf;
  }
  if (EnvSetting.SmplActive) {
    win_.MainMsg(kMsgSmplRunning, EnvSetting.SmplAxis);
    return kMsgSmplRunning;
  }
  uint32_t fmnt = 0;
  if (FmntForIdent(run.Fmnt, run.Cap, &fmnt)) {
    if (!win_.AskConf(kConfFmnt)) return kConfFmnt;
    bool pend = false;
    const int w = win_.WrtFmnt(fmnt, &pend);
    if (w != 0) {
      win_.ShowErr(kErrWrt);
      return kErrWrt;
    }
    run.Fmnt = fmnt;
    run.RestartPend = pend;
    // run_ still holds the previous run here. Only the two fields that the caller can read back
    // through RestartPend() and Fmnt() are set, because no run begins while the restart is
    // outstanding.
    if (pend) {
      run_.RestartPend = true;
      run_.Fmnt = fmnt;
      win_.InfoConf(kConfNoRestart, kEdtNone, QString());
      return kConfNoRestart;
    }
    engine_.ReadBufferGeometry();
  }
  run_ = run;
  blocks_ = s;
  win_.SafetySpeed();
  win_.EnblPage(false);
  ModbusMakerCommand(axis_, kCmdAlarmReset, 0, 0, 0, 0, kQuePriority);
  cntWaitAlm_ = 0;
  done_ = false;
  seq_.Start(EStep::kChkAlarm);
  engine_.Stop();
  chart_.ClearAllSeries();
  // Vcmd counts 0.01 mm/s, so 50000 becomes 500 mm/s. At the 1 ms cycle a sample is a millisecond,
  // and 15000 samples plus the margin of 500 give a time axis of 15500 ms.
  win_.PrepChart(blocks_.End.Vcmd / 100.0, run_.MinSmpl + kMarginMs);
  timerOn_ = true;
  return 0;
}

void CSysIdent::Tick() {
  if (!timerOn_) return;
  // The flag is down while a step runs, so a timer tick that arrives while a step's message box is
  // open returns at the first line and cannot enter the sequence again.
  timerOn_ = false;
  if (!ValidAxis(axis_)) return;
  seq_.Tick();
  timerOn_ = true;
}

// Every run ends through the evaluation: a failed step shows its error
// first, and a wait for the axis to get ready that loses it ends with 67.
void CSysIdent::Ended(CStepRunner::EEnd why, int code) {
  // The range test relies on the order of EStep: kChkAlarm to kChkReady must stay neighbours. An
  // axis lost in a later step gets no 67, only the evaluation.
  const bool beforeRun = seq_.EndedAt() >= EStep::kChkAlarm && seq_.EndedAt() <= EStep::kChkReady;
  if (why == CStepRunner::EEnd::kFailed) win_.ShowErr(code);
  else if (why == CStepRunner::EEnd::kLost && beforeRun) win_.ShowErr(kErrReady);
  if (why == CStepRunner::EEnd::kFailed || seq_.EndedAt() != EStep::kIdle) Eval();
}

int CSysIdent::Evaluate() {
  // Going idle and returning 0 lets the calling step count as finished, not as failed.
  seq_.Go(EStep::kIdle);
  Eval();
  return 0;
}

bool CSysIdent::Full() const {
  // A negative maximum is raised to 0 first, as the cast would turn it into a huge number. With 0
  // the buffer counts as full at once.
  const uint32_t max = uint32_t(std::max(engine_.GetMaxRecords(), 0));
  return max <= engine_.GetRecordsReady() || max <= engine_.GetRecordsStored();
}

// Before the run: the alarm gone, the PC-set MANU mode, a fresh look at
// the ready bits, the home prompt, servo on. Each wait ends after the
// deadline with 67.
int CSysIdent::StpChkAlarm() {
  if (Item(axis_, mi::ALMC) != 0) {
    if (cntWaitAlm_ > kAlmLooks) return kErrReady;
    ++cntWaitAlm_;
    return 0;
  }
  since_ = Now();
  return seq_.Run(EStep::kChkManu);
}

int CSysIdent::StpChkManu() {
  if (!IsModeTeach(axis_)) return Late() ? kErrReady : 0;
  // Set before the refresh starts: if the callback came during the call, setting it afterwards
  // would wipe out the result and StpChkRefresh would go on waiting.
  refreshEnd_ = ESeq::kRunning;
  if (xfer::StartRefreshStat(refresh_, axis_, timing_.ReadyLimitMs, [this](ESeq r) { refreshEnd_ = r; }) != 0)
    return kErrReady;
  seq_.Go(EStep::kChkRefresh);
  return 0;
}

int CSysIdent::StpChkRefresh() {
  if (refreshEnd_ == ESeq::kRunning) return 0;
  if (refreshEnd_ != ESeq::kDone) return kErrReady;
  since_ = Now();
  return seq_.Run(EStep::kChkReady);
}

int CSysIdent::StpChkReady() {
  // The refreshed words: DSSE as the status refresh reads it, DRG1.
  const bool ready = (MapItemVal(axis_, mi::DSSE_1) >> kBitReadyDsse & 1) != 0 &&
                     (MapItemVal(axis_, mi::DRG1) >> kBitReadyDrg1 & 1) != 0;
  if (!ready) return Late() ? kErrReady : 0;
  if (!IsHomeCmplt(axis_) && !win_.AskConf(kConfHome)) {
    // Declining the home return is no error: 0 is returned, and done_ keeps a later Eval from
    // stopping or evaluating anything. Start disabled the page, so it has to be released here.
    seq_.Go(EStep::kIdle);
    done_ = true;
    win_.EnblPage(true);
    return 0;
  }
  if (motion_.ServoOn() != 0) return kErrReady;
  seq_.Go(EStep::kWaitServo);
  return 0;
}

int CSysIdent::StpWaitServo() {
  if (motion_.IsFailed()) return kErrReady;
  return motion_.IsDone() ? seq_.Run(EStep::kHome) : 0;
}

int CSysIdent::StpHome() {
  if (IsHomeCmplt(axis_)) return seq_.Run(EStep::kMovStart);
  if (motion_.HomeRtn() != 0) return kErrReady;
  seq_.Go(EStep::kWaitHome);
  return 0;
}

int CSysIdent::StpWaitHome() {
  if (motion_.IsFailed()) return kErrReady;
  return motion_.IsDone() ? seq_.Run(EStep::kMovStart) : 0;
}

int CSysIdent::StpMovStart() {
  if (motion_.MoveDirect(blocks_.Start) != 0) return kErrMove;
  seq_.Go(EStep::kWaitStart);
  return 0;
}

int CSysIdent::StpWaitStart() {
  if (motion_.IsFailed()) return kErrMove;
  if (!motion_.IsDone()) return 0;
  // The start block's velocity from the text once more.
  SIdentStart again = ChkStartIdent(fn_, run_.Page, run_.Act, run_.Ctlr, run_.StrokeEnd);
  // A refusal now ends the run with 66. Otherwise only the velocity is renewed; the block's other
  // values stay as worked out at Start.
  if (again.Code != 0 || again.Conf != 0) return kErrMove;
  blocks_.Start.Vcmd = again.Start.Vcmd;
  seq_.Go(EStep::kSetCh);
  return 0;
}

int CSysIdent::StpSetCh() {
  std::fill(std::begin(items_), std::end(items_), int16_t(0));
  items_[0] = kItemVel;
  items_[1] = kItemCrrnt;
  if (engine_.SetChannels(items_) != 0) return kErrMonit;
  seq_.Go(EStep::kSetChWait);
  return 0;
}

int CSysIdent::StpSetChWait() {
  if (engine_.IsDoneErr()) return kErrMonit;
  if (engine_.IsDoneOk()) seq_.Go(EStep::kRecStart);
  return 0;
}

int CSysIdent::StpRecStart() {
  if (engine_.StartNow(items_, 0) != 0) return kErrMonit;
  seq_.Go(EStep::kRecWait);
  return 0;
}

int CSysIdent::StpRecWait() {
  // The moves begin only once data are being read, so that the first stroke is in the recording. A
  // recording that ends before any move fails with 68.
  if (engine_.IsDoneOk() || engine_.IsDoneErr()) return kErrMonit;
  return engine_.IsReadingData() ? seq_.Run(EStep::kMovEnd) : 0;
}

int CSysIdent::StpMovEnd() {
  if (motion_.MoveDirect(blocks_.End) != 0) return kErrMove;
  seq_.Go(EStep::kWaitEnd);
  return 0;
}

// After a move of the shuttle: evaluate, go to the rest (or the start), or
// on to the next move.
int CSysIdent::AfterShuttle(EStep next) {
  if (motion_.IsFailed()) return kErrMove;
  if (!motion_.IsDone()) return 0;
  if (engine_.IsDoneErr()) return Evaluate();
  // Tested before IsDoneOk, so that a full buffer still leads the axis to its final position. With
  // FinStart set, next tells where the axis is: kMovBack means at the end, so one more move brings
  // it back, and the following call, with next kMovEnd, goes on to kWaitRec.
  if (Full()) {
    seq_.Go(!run_.Page.FinStart ? EStep::kMovFin : next == EStep::kMovBack ? EStep::kMovBack : EStep::kWaitRec);
    return 0;
  }
  if (engine_.IsDoneOk()) return Evaluate();
  return seq_.Run(next);
}

int CSysIdent::StpWaitEnd() { return AfterShuttle(EStep::kMovBack); }

int CSysIdent::StpMovBack() {
  if (motion_.MoveDirect(blocks_.Start) != 0) return kErrMove;
  seq_.Go(EStep::kWaitBack);
  return 0;
}

int CSysIdent::StpWaitBack() { return AfterShuttle(EStep::kMovEnd); }

int CSysIdent::StpWaitRec() {
  if (engine_.IsDoneOk() || engine_.IsDoneErr()) return Evaluate();
  return 0;
}

int CSysIdent::StpMovFin() {
  if (motion_.MoveDirect(blocks_.Fin) != 0) return kErrMove;
  seq_.Go(EStep::kWaitFin);
  return 0;
}

int CSysIdent::StpWaitFin() {
  if (motion_.IsFailed()) return kErrMove;
  if (!motion_.IsDone()) return 0;
  if (engine_.IsDoneOk() || engine_.IsDoneErr()) return Evaluate();
  seq_.Go(EStep::kWaitRec);
  return 0;
}

void CSysIdent::Eval() {
  if (!ValidAxis(axis_) || done_) return;
  refresh_.Cancel();
  engine_.Stop();
  motion_.Stop();
  seq_.Go(EStep::kIdle);
  win_.EndChart();
  win_.EnblPage(true);
  // The input struct carries bare pointers into these two vectors, so both must live until
  // EvalIdent has returned.
  const std::vector<double> vel = SeriesY(chart_, kSeriesVel), cur = SeriesY(chart_, kSeriesCrrnt);
  SIdentEvalIn in;
  in.Vel = vel.data();
  in.QntVel = int64_t(vel.size());
  in.Crrnt = cur.data();
  in.QntCrrnt = int64_t(cur.size());
  in.MinSmpl = run_.MinSmpl;
  in.CodeShort = run_.CodeShort;
  // The cycle is the high half of FMNT: 0x00010003 gives 1 ms.
  in.CycleMs = int(run_.Fmnt >> 16);
  in.Load = run_.Page.Load;
  const SIdentEval r = EvalIdent(fn_, run_.Act, in);
  // Without samples done_ stays false, so a later call can still evaluate.
  if (r.Silent) return;
  if (r.Code != 0) win_.ShowErr(r.Code);
  else win_.Results(r.Jt, r.Bm, r.Dm);
  done_ = true;
  motion_.Stop();
}

}  // namespace tavi::ident
