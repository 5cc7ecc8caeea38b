/*
 * Carries out one test run as a tick-driven step sequence over ITestRunIo. Prep builds the blocks,
 * channels and end conditions and starts the steps; the handlers then poll the axis and the
 * recorder and move on with seq_.Go. A handler fails by noting the step in fault_ and returning
 * -1, and Ended shows that fault and closes the run. With monitoring on, the run goes on after its
 * last move through kWatch and kAnalyze; without it, it closes there.
 */
#include "tuning/testrun/TestRunSeq.h"

namespace tavi {

CTestRunSeq::CTestRunSeq(ITestRunIo& io, const STestRunTiming& timing) : io_(io), timing_(timing) {
  using S = EStep;
  seq_.SetSteps(StepAt<S::kIdle>(nullptr), StepAt<S::kChkReady>([this] { return StpChkReady(); }),
                StepAt<S::kWaitServo>([this] { return StpWaitServo(); }),
                StepAt<S::kHome>([this] { return StpHome(); }),
                StepAt<S::kWaitHome>([this] { return StpWaitHome(); }),
                StepAt<S::kMovStart>([this] { return StpMovStart(); }),
                StepAt<S::kWaitStart>([this] { return StpWaitStart(); }),
                StepAt<S::kStartMonit>([this] { return StpStartMonit(); }),
                StepAt<S::kWaitMonit>([this] { return StpWaitMonit(); }),
                StepAt<S::kMovEnd>([this] { return StpMovEnd(); }),
                StepAt<S::kWaitEnd>([this] { return StpWaitEnd(); }),
                StepAt<S::kMovBack>([this] { return StpMovBack(); }),
                StepAt<S::kWaitBack>([this] { return StpWaitBack(); }),
                StepAt<S::kWatch>([this] { return StpWatch(); }),
                StepAt<S::kAnalyze>([this] { return StpAnalyze(); }),
                StepAt<S::kMovFin>([this] { return StpMovFin(); }),
                StepAt<S::kWaitFin>([this] { return StpWaitFin(); }),
                StepAt<S::kSetCh>([this] { return StpSetCh(); }),
                StepAt<S::kWaitSetCh>([this] { return StpWaitSetCh(); }));
  seq_.SetLost([this] { return !io_.AxisConnected(); });
  seq_.SetBeforeStep([this] { return ServeStop(); });
  seq_.SetEnded([this](ESeq why, int) { Ended(why); });
}

// The texts are converted before any member changes, so -1 leaves the object as it was. The
// decimals come from in and override those of cfg.
int CTestRunSeq::Prep(const STestRunMoveIn& in, const SConfig& cfg, double planMs) {
  STestRunMoves mv;
  if (MakeTestRunMoves(in, &mv) != 0) return -1;
  if (offline_) return -1;
  mv_ = mv;
  cfg_ = cfg;
  cfg_.DigitDecPos = in.DigitDecPos;
  ch_ = MakeTestRunChannels(cfg.CapMonitVel, cfg.CapMonitCur, cfg.Maker, cfg.ModeMonit);
  end_ = MakeTestRunEnd(mv_, cfg_.FinAtStart, cfg_.DigitDecPos);
  end_.MarginMs = timing_.MarginMs;
  end_.HoldMs = timing_.HoldMs;
  end_.LimitMs = timing_.SettleLimitMs;
  io_.AlarmReset();
  cntWaitAlm_ = 0;
  watch_ = {};
  result_ = {};
  fault_ = {};
  statusAsked_ = false;
  manuSince_ = statusSince_ = readySince_ = -1;
  seq_.Start(EStep::kChkReady);
  if (Monitoring()) {
    io_.StopRecording();
    io_.PrepareChart(planMs, VelMms());
  }
  // Drops a stop asked for before this run, which would otherwise end it at once.
  reqStop_ = false;
  io_.RunState(true);
  return 0;
}

void CTestRunSeq::Tick() {
  if (offline_) return;
  seq_.Tick();
}

// A request is dropped when idle, and at kAnalyze, where the run is already on its way to closing.
int CTestRunSeq::ServeStop() {
  if (reqStop_) {
    if (!seq_.Idle() && seq_.Step() != EStep::kAnalyze) StopTestRun();
    reqStop_ = false;
  }
  return 0;
}

void CTestRunSeq::Ended(ESeq why) {
  if (why == ESeq::kLost) {
    // The window goes offline for good; nothing is sent to the lost axis.
    offline_ = true;
    reqStop_ = false;
    io_.GoOffline();
    return;
  }
  // An alarm already noted by StpChkReady is kept; otherwise the present one is read before the
  // message is shown.
  if (fault_.alarm == 0) fault_.alarm = io_.AlarmCode();
  io_.ShowError(kTrErrMoveFailed, fault_);
  CloseRun();
}

// A monitored run is not closed here: StpAnalyze waits until the axis and the recorder have
// finished, then shows what was recorded and closes it.
void CTestRunSeq::StopTestRun() {
  io_.StopMotion();
  if (Monitoring()) {
    io_.StopRecording();
    seq_.Go(EStep::kAnalyze);
    io_.EditorTransfer(true);
  } else {
    // Nothing left to analyse: the run ends here and the controls come back.
    CloseRun();
  }
}

void CTestRunSeq::CloseRun() {
  seq_.Go(EStep::kIdle);
  io_.RunState(false);
  io_.EditorTransfer(true);
}

int CTestRunSeq::Fail(STestRunFault::What what, STestRunFault::How how) {
  fault_.what = what;
  fault_.how = how;
  return -1;
}

// The first call starts the clock and returns false. The unsigned difference survives the wrap of
// the millisecond counter: from 0xFFFFFFF0 to 0x10 is 32 ms. *since is 64 bits wide so that -1
// cannot collide with a reading.
bool CTestRunSeq::Late(int64_t* since, uint32_t limit) {
  const uint32_t now = io_.NowMs();
  if (*since < 0) {
    *since = now;
    return false;
  }
  return uint32_t(now - uint32_t(*since)) >= limit;
}

int CTestRunSeq::StpChkReady() {
  io_.EditorTransfer(false);
  if (const int32_t alarm = io_.AlarmCode(); alarm != 0) {
    // The counter is not reset when the alarm clears: the fifth tick that
    // sees an alarm fails.
    if (cntWaitAlm_ > 3) {
      fault_.alarm = alarm;
      return Fail(STestRunFault::kAlarm);
    }
    ++cntWaitAlm_;
    return 0;
  }
  if (!io_.ManuModeSet())
    return Late(&manuSince_, timing_.ManuLimitMs) ? Fail(STestRunFault::kManuMode, STestRunFault::kTimedOut) : 0;
  // The answer is awaited from the next tick on; the call to Late here just starts its clock,
  // afresh for each request.
  if (!statusAsked_) {
    io_.RequestStatus();
    statusAsked_ = true;
    statusSince_ = -1;
    Late(&statusSince_, timing_.StatusLimitMs);
    return 0;
  }
  if (!io_.StatusArrived())
    return Late(&statusSince_, timing_.StatusLimitMs) ? Fail(STestRunFault::kStatus, STestRunFault::kTimedOut) : 0;
  statusAsked_ = false;  // the next tick asks again while not ready
  // While not ready, the status is asked for again; readySince_ runs on across these requests, so
  // the ready limit covers them together.
  const bool ready = (io_.Dsse() >> 8 & 1) && (io_.Drg1() >> 12 & 1);
  if (!ready)
    return Late(&readySince_, timing_.ReadyLimitMs) ? Fail(STestRunFault::kReady, STestRunFault::kTimedOut) : 0;
  // The question is put only when homing is not complete, and a no ends the run without an error.
  if (!io_.HomeComplete() && !io_.AskHome()) {
    CloseRun();  // quietly
    return 0;
  }
  if (io_.ServoOn() != 0) return Fail(STestRunFault::kServoOn, STestRunFault::kRefused);
  seq_.Go(EStep::kWaitServo);
  return 0;
}

int CTestRunSeq::WaitMotion(EStep next, STestRunFault::What what) {
  if (io_.MotionFailed()) return Fail(what);
  if (io_.MotionDone()) seq_.Go(next);
  return 0;
}

int CTestRunSeq::StpHome() {
  if (io_.HomeComplete()) {
    seq_.Go(EStep::kMovStart);
    return 0;
  }
  if (io_.HomeRtn() != 0) return Fail(STestRunFault::kHome, STestRunFault::kRefused);
  seq_.Go(EStep::kWaitHome);
  return 0;
}


int CTestRunSeq::Move(const SDirectMoveBlk& blk, EStep next, STestRunFault::What what) {
  if (io_.MoveDirect(blk) != 0) return Fail(what, STestRunFault::kRefused);
  seq_.Go(next);
  return 0;
}


int CTestRunSeq::StpSetCh() {
  io_.SetChannels(ch_);
  seq_.Go(EStep::kWaitSetCh);
  return 0;
}

int CTestRunSeq::StpWaitSetCh() {
  const ITestRunIo::Rec r = io_.Recorder();
  if (r == ITestRunIo::Rec::DoneErr) return Fail(STestRunFault::kSetCh);
  if (r == ITestRunIo::Rec::DoneOk) seq_.Go(EStep::kStartMonit);
  return 0;
}

int CTestRunSeq::StpStartMonit() {
  // Taken before the start request; StpWatch measures its fallback end from here.
  recStartMs_ = io_.NowMs();
  io_.StartRecording(ch_);
  seq_.Go(EStep::kWaitMonit);
  return 0;
}

// A recorder that is done before the move goes out holds nothing of it, so that is a fault. Once
// it reads, the move is sent in the same tick. Go comes first so that the later Go to kWaitEnd
// inside StpMovEnd is the one that holds.
int CTestRunSeq::StpWaitMonit() {
  const ITestRunIo::Rec r = io_.Recorder();
  if (r == ITestRunIo::Rec::DoneOk || r == ITestRunIo::Rec::DoneErr) return Fail(STestRunFault::kRecording);
  if (r != ITestRunIo::Rec::Reading) return 0;
  seq_.Go(EStep::kMovEnd);
  return StpMovEnd();
}

int CTestRunSeq::StpMovEnd() {
  if (io_.MoveDirect(mv_.End) != 0) {
    // The recorder is already running at this point, and Ended does not stop it.
    if (Monitoring()) io_.StopRecording();
    return Fail(STestRunFault::kMoveEnd, STestRunFault::kRefused);
  }
  seq_.Go(EStep::kWaitEnd);
  return 0;
}

int CTestRunSeq::StpWaitEnd() {
  if (io_.MotionFailed()) {
    if (Monitoring()) io_.StopRecording();
    return Fail(STestRunFault::kMoveEnd);
  }
  if (io_.MotionDone()) seq_.Go(cfg_.FinAtStart ? EStep::kMovBack : EStep::kMovFin);
  return 0;
}

int CTestRunSeq::StpWaitBack() {
  // This also serves kWaitFin, so the current step tells which move to blame.
  if (io_.MotionFailed()) return Fail(seq_.Step() == EStep::kWaitFin ? STestRunFault::kMoveFin : STestRunFault::kMoveBack);
  if (!io_.MotionDone()) return 0;
  if (Monitoring()) {
    restMs_ = io_.NowMs();
    seq_.Go(EStep::kWatch);
  } else
    CloseRun();
  return 0;
}

// A recorder that finishes by itself leads straight to the analysis; otherwise the samples so far
// decide when to stop it.
int CTestRunSeq::StpWatch() {
  const ITestRunIo::Rec r = io_.Recorder();
  if (r == ITestRunIo::Rec::DoneOk || r == ITestRunIo::Rec::DoneErr) {
    seq_.Go(EStep::kAnalyze);
    return 0;
  }
  const STestRunSeries pos = io_.Series(2);
  if (pos.N > 0) {
    const STestRunSeries vel = io_.Series(0);
    WatchTestRunSamples(&watch_, TestRunForward(mv_), TestRunBandThreshold(mv_, cfg_.DigitDecPos), vel.Y, vel.N,
                        pos.Y, pos.N);
  }
  // The rest of the buffer is not read once the recording holds the whole
  // run; without the plan, once it runs well past the PC's last move.
  bool whole = TestRunRecordingComplete(end_, io_.Series(3), pos);
  if (!whole) {
    const STestRunSeries any = pos.N > 0 ? pos : io_.Series(1);
    // If recording began at 10000 on the clock and the last move ended at 14000, the samples must
    // reach 4000 ms plus LateMs. The current series stands in when there are no position points.
    whole = any.N > 0 && any.X &&
            any.X[any.N - 1] >= double(uint32_t(restMs_ - recStartMs_)) + double(timing_.LateMs);
  }
  if (whole) {
    io_.StopRecording();
    seq_.Go(EStep::kAnalyze);
  }
  return 0;
}

// Entered also from a stop, when the axis or the recorder may still be busy, so it waits for both.
// A recording that ended in error is analysed too, with what it holds.
int CTestRunSeq::StpAnalyze() {
  const ITestRunIo::Rec r = io_.Recorder();
  if (!(io_.MotionDone() || io_.MotionFailed())) return 0;
  if (r != ITestRunIo::Rec::DoneOk && r != ITestRunIo::Rec::DoneErr) return 0;
  const bool fwd = TestRunForward(mv_);
  result_ =
      AnalyzeTestRunSeries(io_.Series(3), io_.Series(2), fwd, TestRunBandThreshold(mv_, cfg_.DigitDecPos));
  // V of the axes in whole mm/s.
  if (io_.ShowResult(result_, fwd, double(mv_.End.Vcmd / 100)) != 0) return Fail(STestRunFault::kResult);
  CloseRun();
  return 0;
}

}  // namespace tavi
