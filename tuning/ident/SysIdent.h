#pragma once
// CSysIdent: identification of the carrier load on a connected axis,
// without widgets. Start checks the page (IdentRules.h), brings the
// monitoring parameter to cycle 1 and the mode the model needs, and starts
// the 18 steps that the tuning window's 100 ms timer runs (Tick): alarm
// reset, ready checks, servo on, home return when needed, the start
// position, the channels (velocity, current feedback), the recording, then
// shuttles start -> end -> start until the buffer is full and ends at the
// rest position or the start. Every run ends through one evaluation
// (Eval), which hands the recording to the tuning library and shows Jt,
// Bm and Dm: at the end of the recording, on Stop, after a failed step and
// when the axis drops.
//
//   CSysIdent id(axis, fn, engine, chart, motion, win);
//   id.Start(page, act);   // then Tick() every 100 ms
#include <QString>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "tuning/ident/IdentRules.h"
#include "tuning/xfer/StatWait.h"

namespace tavi {

class CChartModel;
class CCtrlMotion;
class CSrvBufCore;

namespace ident {

// What the sequence asks of the tuning window.
class ISysIdentWin {
 public:
  virtual ~ISysIdentWin() = default;
  // A tool error (warning icon).
  virtual void ShowErr(int code) = 0;
  // A tool confirmation: Yes/No (3 the parameter change, 12 home return),
  // or information (13 with the label's caption and the limit, 16).
  virtual bool AskConf(int conf) = 0;
  virtual void InfoConf(int conf, int edt, const QString& limit) = 0;
  // A main-table message with its number argument (information icon).
  virtual void MainMsg(int msg, int arg) = 0;
  virtual void Focus(int edt) = 0;
  // Page inputs, rdbMassTransportAssignment, Back and Next usable or not.
  virtual void EnblPage(bool usable) = 0;
  // The three result panels.
  virtual void Results(const QString& jt, const QString& bm, const QString& dm) = 0;
  // The restart offer before a run (true: go on; the window re-reads the
  // engine's geometry after a restart).
  virtual bool OfferRestart() = 0;
  // Writes FMNT through the parameter-write helper with its restart offer,
  // the editor locked and Back/Next disabled meanwhile: 0, or -1 failed.
  // *restartPend: the controller still has to be restarted.
  virtual int WrtFmnt(uint32_t value, bool* restartPend) = 0;
  // The safety-speed prompt of the window.
  virtual void SafetySpeed() = 0;
  // The chart's ranges for a run: velocity axis +-1.05 v (mm/s), time axis
  // 0 .. ms.
  virtual void PrepChart(double v, double ms) = 0;
  // The run ended: the chart back to its beginning.
  virtual void EndChart() {}
};

// What the window read from the controller and the model table at Start.
struct SIdentRun {
  SIdentPage Page;
  SIdentAct Act;
  SIdentCtlr Ctlr;
  int32_t StrokeEnd = 0;  // 0.001 mm
  uint32_t Fmnt = 0;      // region 7 item 53
  int Cap = 0;            // the monitoring mode identification needs (0: none)
  int MinSmpl = 15000;    // model row
  int CodeShort = 65;
  bool RestartPend = false;
};

// Time limits of the waits before the run (the MANU mode, the status refresh
// and the ready bits).
struct SIdentTiming {
  uint32_t ReadyLimitMs = 10000;
};

class CSysIdent {
 public:
  static constexpr int kItemVel = 5, kItemCrrnt = 7;

  CSysIdent(int axis, const RavEriZeviFnTbl& fn, CSrvBufCore& engine, CChartModel& chart, CCtrlMotion& motion,
            ISysIdentWin& win, const SIdentTiming& timing = SIdentTiming{});

  // Start: 0 when the run began, else the error or confirmation shown (or
  // -1: nothing to do, e.g. a restart declined).
  int Start(SIdentRun run);
  // One tick of Timer1.
  void Tick();
  // The Stop button: the next tick evaluates.
  void ReqStop() { seq_.RequestStop(); }
  // The evaluation (every run ends here, once).
  void Eval();
  // The fastest pattern into the page's texts.
  SIdentFast Fastest(SIdentRun* run, const std::function<bool()>& ask) const;

  // The step the run stands at, 0 when idle.
  int Step() const { return static_cast<int>(seq_.Step()); }
  bool Running() const { return !seq_.Idle(); }
  bool Done() const { return done_; }
  bool TimerOn() const { return timerOn_; }
  uint32_t Fmnt() const { return run_.Fmnt; }
  bool RestartPend() const { return run_.RestartPend; }
  const SIdentStart& Blocks() const { return blocks_; }
  void SetClock(std::function<uint32_t()> nowMs) { nowMs_ = std::move(nowMs); }

 private:
  // Ready, servo on and home; to the start; the recorder's channels set and
  // the recording started; the shuttle between the end and the start until
  // the recorder is full; then to the rest (or the start) and the recording
  // awaited.
  enum class EStep {
    kIdle,
    kChkAlarm, kChkManu, kChkRefresh, kChkReady, kWaitServo, kHome, kWaitHome, kMovStart, kWaitStart,
    kRecStart, kRecWait, kMovEnd, kWaitEnd, kMovBack, kWaitBack,
    kWaitRec, kMovFin, kWaitFin, kSetCh, kSetChWait,
    kCount
  };
  int StpChkAlarm();
  int StpChkManu();
  int StpChkRefresh();
  int StpChkReady();
  int StpWaitServo();
  int StpHome();
  int StpWaitHome();
  int StpMovStart();
  int StpWaitStart();
  int StpRecStart();
  int StpRecWait();
  int StpMovEnd();
  int StpWaitEnd();
  int StpMovBack();
  int StpWaitBack();
  int StpWaitRec();
  int StpMovFin();
  int StpWaitFin();
  int StpSetCh();
  int StpSetChWait();
  void Ended(CStepRunner::EEnd why, int code);
  int Evaluate();
  bool Full() const;
  int AfterShuttle(EStep next);
  bool Late() const;
  uint32_t Now() const;

  int axis_;
  const RavEriZeviFnTbl& fn_;
  CSrvBufCore& engine_;
  CChartModel& chart_;
  CCtrlMotion& motion_;
  ISysIdentWin& win_;
  SIdentTiming timing_;
  SIdentRun run_;
  SIdentStart blocks_;
  TStepRunner<EStep> seq_;
  uint32_t since_ = 0; // when the current wait before the run began
  xfer::CStatWait refresh_;
  ESeq refreshEnd_ = ESeq::kRunning;  // how the status refresh ended
  int cntWaitAlm_ = 0;
  bool done_ = true;
  bool timerOn_ = false;
  int16_t items_[8] = {};
  std::function<uint32_t()> nowMs_;
};

}  // namespace ident
}  // namespace tavi
