#pragma once
// The test run's steps, one per tick of the window's 100 ms timer: ready
// checks, servo on, home return, the move to the start, the recording of
// the move to the end and back (or to the rest position), the watch on the
// samples, and the analysis of the settling time. The sequence reaches the
// axis, the recorder and the window only through ITestRunIo, so tests drive
// it over a fake and the window over the real axis.
//
// Every wait has a deadline on the io's clock: the PC-set MANU mode, the
// status replies and the ready bits fail the run (tool error 66) when they
// do not come, and a lost axis ends the run at the next tick. A failed run
// says which step failed and how (STestRunFault), shown beneath error 66.
#include <cstdint>

#include "common/StepRunner.h"

#include "tuning/testrun/TestRunRules.h"

namespace tavi {

// What made a run fail: the step, how it failed, and the controller's
// alarm code at that moment (0: none).
struct STestRunFault {
  enum What : int {
    kNone = 0,
    kAlarm,      // an alarm that the reset did not clear
    kManuMode,   // the PC-set MANU operation mode
    kStatus,     // the replies of DRG1 and DSSE
    kReady,      // the ready bits of DRG1 and DSSE
    kServoOn,
    kHome,
    kMoveStart,  // to the start position
    kSetCh,      // the recorder's channels
    kRecording,  // the recording did not start reading
    kMoveEnd,    // to the end position
    kMoveBack,   // back to the start position
    kMoveFin,    // to the rest position
    kResult,     // the comparison could not be drawn
  };
  enum How : int { kFailed = 0, kRefused, kTimedOut };
  What what = kNone;
  How how = kFailed;
  int32_t alarm = 0;
};

class ITestRunIo {
 public:
  virtual ~ITestRunIo() = default;
  virtual uint32_t NowMs() = 0;

  // The axis (register image and requests).
  virtual bool AxisConnected() = 0;
  virtual int32_t AlarmCode() = 0;  // ALMC (13,1)
  virtual bool ManuModeSet() = 0;   // the PC has set the MANU mode
  // Clears the arrival marks of DRG1 (10,0) and DSSE (1,2) and asks both;
  // StatusArrived once both replies came.
  virtual void RequestStatus() = 0;
  virtual bool StatusArrived() = 0;
  virtual uint32_t Drg1() = 0;
  virtual uint32_t Dsse() = 0;  // (13,6)
  virtual bool HomeComplete() = 0;
  virtual void AlarmReset() = 0;  // maker command 5 on the priority queue

  // The motion sequencer: -1 when a command is refused.
  virtual int ServoOn() = 0;
  virtual int HomeRtn() = 0;
  virtual int MoveDirect(const SDirectMoveBlk& blk) = 0;
  virtual void StopMotion() = 0;
  virtual bool MotionDone() = 0;
  virtual bool MotionFailed() = 0;

  // The recorder (servo monitor engine).
  enum class Rec { Idle, Busy, Reading, DoneOk, DoneErr };
  virtual Rec Recorder() = 0;
  virtual void SetChannels(const STestRunChannels& ch) = 0;
  virtual void StartRecording(const STestRunChannels& ch) = 0;
  virtual void StopRecording() = 0;
  virtual STestRunSeries Series(int s) = 0;  // chart series s (0..6)

  // The window.
  virtual bool AskHome() = 0;                    // confirmation 12; true on Yes
  virtual void EditorTransfer(bool enable) = 0;  // the axis's position editor
  // The chart before a recording: plan time and commanded velocity (mm/s).
  virtual void PrepareChart(double planMs, double velMms) = 0;
  // Running (inputs locked) or idle (controls back).
  virtual void RunState(bool running) = 0;
  // Shift the series, re-plot the comparison, place the axes and the
  // settling band; -1 when the comparison cannot be drawn.
  virtual int ShowResult(const STestRunResult& r, bool forward, double velMms) = 0;
  virtual void ShowError(int toolCode, const STestRunFault& why) = 0;
  virtual void GoOffline() = 0;
};

// Time limits of the waits of the ready step, ms. The watch reads the
// recording on until it holds the whole run: the end of the last move's
// plan and MarginMs past it, with the position within its band over the
// last HoldMs, or SettleLimitMs past it when the axis does not come to rest
// (on the controller's clock, the samples' own times). Nothing recorded
// later changes the result, and a controller buffer of many seconds, read
// out slower than it fills, would otherwise hold the run open long after
// the axis stopped. A recording without the plan ends LateMs after the
// moment the PC saw the last move done (on the PC's clock from the
// recording's start).
struct STestRunTiming {
  uint32_t ManuLimitMs = 5000;
  uint32_t StatusLimitMs = 3000;
  uint32_t ReadyLimitMs = 5000;
  uint32_t MarginMs = 500;
  uint32_t HoldMs = 100;
  uint32_t SettleLimitMs = 3000;
  uint32_t LateMs = 5000;
};

class CTestRunSeq {
 public:
  // The steps of a run.
  enum class EStep : int {
    kIdle = 0,
    kChkReady,
    kWaitServo,
    kHome,
    kWaitHome,
    kMovStart,
    kWaitStart,
    kStartMonit,
    kWaitMonit,
    kMovEnd,
    kWaitEnd,
    kMovBack,
    kWaitBack,
    kWatch,
    kAnalyze,
    kMovFin,
    kWaitFin,
    kSetCh,
    kWaitSetCh,
    kCount
  };

  struct SConfig {
    bool CapMonitVel = false;
    bool CapMonitCur = false;
    bool Maker = false;
    int ModeMonit = 0;
    int DigitDecPos = 2;
    bool FinAtStart = false;  // final position: back to the start (else the rest position)
  };

  explicit CTestRunSeq(ITestRunIo& io, const STestRunTiming& timing = STestRunTiming{});

  // Makes the moves and starts at step 1; -1 (nothing sent) when a text of
  // the page does not convert.
  int Prep(const STestRunMoveIn& in, const SConfig& cfg, double planMs);
  // The Stop button: served by the next tick.
  void RequestStop() { reqStop_ = true; }
  // One tick of the timer (the test-run half of it).
  void Tick();

  EStep Step() const { return seq_.Step(); }
  bool Running() const { return !seq_.Idle(); }
  bool Offline() const { return offline_; }
  const STestRunMoves& Moves() const { return mv_; }
  const STestRunChannels& Channels() const { return ch_; }
  const STestRunResult& Result() const { return result_; }
  const STestRunWatch& Watch() const { return watch_; }
  // What made the last run fail (what = kNone: it did not fail).
  const STestRunFault& Fault() const { return fault_; }
  bool Monitoring() const { return cfg_.CapMonitVel || cfg_.CapMonitCur; }

  // The stop routine: the axis stopped; with a recording, it is stopped too
  // and the analysis follows.
  void StopTestRun();

 private:
  int StpChkReady();
  int StpWaitServo() { return WaitMotion(EStep::kHome, STestRunFault::kServoOn); }
  int StpHome();
  int StpWaitHome() { return WaitMotion(EStep::kMovStart, STestRunFault::kHome); }
  int StpMovStart() { return Move(mv_.Start, EStep::kWaitStart, STestRunFault::kMoveStart); }
  int StpWaitStart() { return WaitMotion(Monitoring() ? EStep::kSetCh : EStep::kMovEnd, STestRunFault::kMoveStart); }
  int StpStartMonit();
  int StpWaitMonit();
  int StpMovEnd();
  int StpWaitEnd();
  int StpMovBack() { return Move(mv_.Start, EStep::kWaitBack, STestRunFault::kMoveBack); }
  int StpWaitBack();
  int StpWatch();
  int StpAnalyze();
  int StpMovFin() { return Move(mv_.Fin, EStep::kWaitFin, STestRunFault::kMoveFin); }
  int StpWaitFin() { return StpWaitBack(); }
  int StpSetCh();
  int StpWaitSetCh();

  int Move(const SDirectMoveBlk& blk, EStep next, STestRunFault::What what);
  int WaitMotion(EStep next, STestRunFault::What what);
  // Notes what failed and how; returns -1 (the step's failure).
  int Fail(STestRunFault::What what, STestRunFault::How how = STestRunFault::kFailed);
  // A wait that began at *since (-1: begins now) has passed its limit.
  bool Late(int64_t* since, uint32_t limit);
  void CloseRun();
  // The Stop button's request, served before the step: the axis stops,
  // and a recording goes on to its analysis in the same tick.
  int ServeStop();
  void Ended(ESeq why);
  double VelMms() const { return mv_.End.Vcmd / 100.0; }

  ITestRunIo& io_;
  STestRunTiming timing_;
  SConfig cfg_;
  STestRunMoves mv_{};
  STestRunChannels ch_{};
  STestRunWatch watch_{};
  STestRunEnd end_{};
  STestRunResult result_{};
  STestRunFault fault_{};
  TStepRunner<EStep> seq_;
  bool reqStop_ = false;
  bool offline_ = false;
  int cntWaitAlm_ = 0;
  // The PC's clock when the recording was started and when the axis came to
  // rest after its last move.
  uint32_t recStartMs_ = 0, restMs_ = 0;
  // The ready step's waits: when each began (-1 = not waiting).
  bool statusAsked_ = false;
  int64_t manuSince_ = -1, statusSince_ = -1, readySince_ = -1;
};

}  // namespace tavi
