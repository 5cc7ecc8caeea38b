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

// Time limits of the waits in step 1 (the MANU mode, the status refresh
// and the ready bits).
struct SIdentTiming {
  uint32_t ReadyLimitMs = 10000;
};

class CSysIdent {
 public:
  static constexpr int kItemVel = 5, kItemCrrnt = 7;
  enum Step : int {
    kRecIdle = 0,
    kStChkReady,
    kStWaitServo,
    kStHome,
    kStWaitHome,
    kStMovStart,
    kStWaitStart,
    kStMovEnd,      // 7: the recording started (table entry 7 is StartNow)
    kQntSt = 18
  };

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

  int Step() const { return seq_.Step(); }
  bool Running() const { return !seq_.Idle(); }
  bool Done() const { return done_; }
  bool TimerOn() const { return timerOn_; }
  uint32_t Fmnt() const { return run_.Fmnt; }
  bool RestartPend() const { return run_.RestartPend; }
  const SIdentStart& Blocks() const { return blocks_; }
  void SetClock(std::function<uint32_t()> nowMs) { nowMs_ = std::move(nowMs); }

 private:
  int St1();
  int St2();
  int St3();
  int St4();
  int St5();
  int St6();
  int St7();
  int St8();
  int St9();
  int St10();
  int St11();
  int St12();
  int St13();
  int St14();
  int St15();
  int St16();
  int St17();
  void Ended(CStepRunner::EEnd why, int code);
  int Evaluate();
  bool Full() const;
  int AfterShuttle(int next);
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
  CStepRunner seq_;
  int sub_ = 0;        // step 1's phase
  uint32_t since_ = 0; // when step 1's current wait began
  xfer::CStatWait refresh_;
  int refreshEnd_ = -1;  // how the status refresh ended (-1 still waiting)
  int cntWaitAlm_ = 0;
  bool done_ = true;
  bool timerOn_ = false;
  int16_t items_[8] = {};
  std::function<uint32_t()> nowMs_;
};

}  // namespace ident
}  // namespace tavi
