#pragma once
// What the step machines of the position editors have in common: the
// window and the program as the steps see them (IPntEditUi, SPntEditEnv),
// the transfer state, the transfer's end when its axis drops or when it
// makes no progress, the busy bit a transfer holds, and the parts of the
// manual motion that do not depend on the controller's commands.
//
// Each editor's steps derive from CPntStepsBase and give it their tables
// of transfer and motion steps (SetSteps), which run on step runners that
// the window's timers tick; step 0 of the transfer steps is the end of a
// transfer, of the motion steps the idle motion. The starts of the
// transfers, the write's refusals, target and confirmation, the Timer2
// tick, the jog buttons and the stop are the base's; each editor adds what
// its controllers make different through the hooks below.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "data/AxisMotion.h"
#include "position/PntAsk.h"
#include "position/PntMotionRules.h"
#include "position/PntStepRun.h"
#include "position/PntTableBase.h"

namespace tavi {

// What the steps do to the window.
class IPntEditUi {
 public:
  virtual ~IPntEditUi() = default;
  // Timer1 (transfers, 100 ms) and Timer2 (status and motion, 10 ms); each
  // is a single shot the window arms again after a tick that asks for it.
  virtual void SetTimer1(bool on) = 0;
  virtual void SetTimer2(bool on) = 0;
  // Status-bar panel 3 and the progress gauge.
  virtual void SetXferText(const QString& text) = 0;
  virtual void ShowGauge(int max) = 0;
  virtual void SetGauge(int pos) = 0;
  virtual void HideGauge() = 0;
  // Control states: SetEnblCtrls, DisableCtrlsXfer, DisableCtrlsMove and
  // LockCtrlsTool as their windows say.
  virtual void SetEnblCtrls() = 0;
  virtual void DisableCtrlsXfer() = 0;
  virtual void DisableCtrlsMove() = 0;
  virtual void LockCtrlsTool() = 0;
  // Raises a button that refused to start.
  enum class Btn { Jog, Play, Step, Stop };
  virtual void RaiseButton(Btn b) = 0;
  // sbPlay stays down (the run goes on with the next position).
  virtual bool IsPlayDown() const = 0;
  // The jog button that started the jog is still held down.
  virtual bool IsJogButtonDown() const = 0;
  // The simple program's remaining count is greyed while a move runs, and
  // its stop-time mark cleared when a stop ends the wait.
  virtual void DisableRemCount() = 0;
  virtual void ClearPrgWait() = 0;
  // The simple program: its cells go into the axis's program (as a run
  // starts); the controls while it runs; the remaining count shown again
  // (greyed while an endless run goes); the entry being run (cursor, blink
  // phase of a stop wait); the position grid's row unmarked while the run
  // stands at an entry that is not a position.
  virtual void ProgToMotion() {}
  virtual void DisableCtrlsProg() {}
  virtual void ShowRemCount(bool endless) { (void)endless; }
  virtual void SetPrgCursor(int idx) { (void)idx; }
  virtual void SetPrgBlink(bool off) { (void)off; }
  virtual void SetPrgWait() {}
  // Entry of the program under its cursor (0..15).
  virtual int PrgCursor() const { return 0; }
  // Grid: the table was read into the records and cells (refill, input
  // range, text before editing, focus).
  virtual void TableRead() = 0;
  virtual void FocusGrid() = 0;
  virtual bool IsEditingCell() const = 0;
  virtual bool IsViewFull() const = 0;
  // A refused cell selected (full view when its column is not shown).
  virtual void ShowRefusedCell(int pnt, int col) = 0;
  virtual int CursorPnt() const = 0;
  virtual void SetCursor(int col, int pnt) = 0;
  // Row selection on the position moved to.
  virtual void SelectTargetRow(int pnt) = 0;
  // The current-position panel's text.
  virtual QString PnowText() const = 0;
  // One refresh of the status panel.
  virtual void DspStat() = 0;
  // Jog and move settings: cbJog checked, tbrJvel 1..5, rgInch 0..2,
  // tbrMvel and its highest position.
  virtual bool IsJogMode() const = 0;
  virtual int JogSpeedPos() const = 0;
  virtual int InchItem() const = 0;
  virtual int OverridePos() const = 0;
  virtual int OverrideMax() const = 0;
  // Closes the window (after a write that was to close it).
  virtual void CloseWindow() = 0;
};

// What the steps need from other parts of the program; empty entries do
// the least (no tuning window, no multi-axis window, no axis offered, no
// password entered, no switch to a teach mode).
struct SPntEditEnv {
  // Axis the tuning window works on, -1 when there is none; the tuning or
  // the cycle-time window exists.
  std::function<int()> tuneWindowAxis;
  std::function<bool()> toolWindowOpen;
  // The multi-axis move window is open; opens it (modal).
  std::function<bool()> moveFormOpen;
  std::function<void()> openMoveForm;
  // The lowest axis with an open editor that holds changed rows (brought to
  // the front), -1 none.
  std::function<int()> editorWithChanges;
  // Axis choice for a write of a file's table (bit n = axis n; 0 none).
  std::function<int32_t()> selectXferAxes;
  // The access-code dialog with the expected code: true when passed.
  std::function<bool(int code)> askPassword;
  // Offers to switch the axis to a teach mode: 0 switched, -1 not.
  std::function<int(int axis)> askSwitchToTeachMode;
  // Opens the status monitor of the axis (or brings it to the front).
  std::function<void(int axis)> openMonitor;
  // Millisecond clock (empty: the platform clock).
  std::function<uint32_t()> nowMs;
};

// The password that guards a write to a controller (PassKind; cntlrPass
// the value of a small controller's write password), asked through
// env.askPassword where PasswordToAsk asks it: true when the write may go
// on.
bool PasswordPassed(const SPntEditEnv& env, int kind, uint32_t cntlrPass = 0);

// The axis a transfer holds (AxisBusyMask): one axis at a time, given back
// when the transfer ends (or the holder goes). The transfer's requests
// carry the hold's tag, its reply flags are the hold's.
class CPntBusyBit {
 public:
  // Takes axis (on), or gives back the one held: false when another job
  // holds the axis.
  bool Set(int axis, bool on);
  int Axis() const { return axis_; }
  const CAxisHold& Hold() const { return hold_; }

 private:
  CAxisHold hold_;
  int axis_ = -1;
};

class CPntStepsBase {
 public:
  virtual ~CPntStepsBase();
  CPntStepsBase(const CPntStepsBase&) = delete;
  CPntStepsBase& operator=(const CPntStepsBase&) = delete;

  void SetAsk(IPntAsk& ask) { ask_ = &ask; }
  void SetEnv(SPntEditEnv env) { env_ = std::move(env); }
  // The longest a transfer may go without progress before it ends with
  // error 769 (30 s).
  virtual void SetStallLimitMs(uint32_t ms) = 0;

  // ---- Transfer state (names as the editors keep them) -------------------------------
  int32_t AxisXfer = -1;       // axis of the running transfer, -1 idle
  int32_t QntPntXfer = 0;      // positions the transfer covers
  int32_t LastPntXfer = -1;    // last position queued, -1 none
  bool IsParaXfer = false;     // the parameters are read first
  int32_t QntRegInfoXfer = 0;  // registers of regions 5..9 asked for
  bool IsCloseReq = false;     // close the window when the write completes
  uint8_t IsJogHeld = 0;       // a jog button is held down

  // ---- Transfers ------------------------------------------------------------------------
  // The transfer step, by the editor's numbers (0: no transfer).
  virtual int StepXfer() const = 0;
  // The initial read of an editor opened for a connected axis (the axis
  // marked as having an open editor, its parameters asked for again);
  // Timer2 on, Timer1 while the read runs.
  void StartOnline();
  // The refresh button (asks first when rows are changed).
  void tbRfrshClick();
  // The transfer button: a write to the editor's axis, or for a file's
  // table to an axis the user chooses.
  void bSaveCtClick();

  // ---- Manual motion ----------------------------------------------------------------------
  // One tick of Timer2 (status and motion): true to arm it again.
  bool Timer2Timer();
  // The jog buttons pressed and released; the stop.
  void JogDown(bool forward);
  void JogUp();
  void sbStopClick();
  // The other buttons of the motion area; sbPlay (play) or sbStep.
  virtual void sbGetPosClick() = 0;
  virtual void sbServoClick() = 0;
  virtual void sbHomeClick() = 0;
  virtual void sbAlarmClick() = 0;
  virtual void sbPlayClick(bool play) = 0;

  // One tick of Timer1: true to arm it again.
  bool Timer1Timer();
  // The press of a jog may have been lost (focus, activation, a hidden or
  // disabled window, a lost grab, closing): a held jog is released.
  void JogLost();
  // The motion step of the axis (0 idle).
  int GetStepMove() const;
  // Something of this editor runs on the axis: a motion step or the
  // PC-motion flag.
  bool MotionRuns() const;
  // The window goes: a transfer gives up its busy bit, a motion is stopped.
  void Shutdown();

 protected:
  CPntStepsBase(CPntTableBase& table, IPntEditUi& ui, IPntAsk& ask, SPntEditEnv env);

  // The motion runner, as the editor names its steps: the step the axis's
  // motion stands at called now (a number outside the table is idle), the
  // stop's first step called now, the motion gone idle, the stop already
  // awaited.
  virtual int TickMove() = 0;
  virtual int RunStop() = 0;
  virtual void GoMoveIdle() = 0;
  virtual bool StopAwaited() const = 0;
  // Where a shared motion step goes on: stands the motion at a step of the
  // editor's, resp. calls that step now (its result).
  using MoveGo = std::function<void()>;
  using MoveRun = std::function<int()>;
  // How a transfer's runner hears of its axis and its progress and how its
  // ends are taken (TPntXferSteps sets its runner up with it).
  SPntXferRun XferRunHooks();
  // The transfer's runner, as the editor names its steps: the end step
  // (StpXferEnd) called now, the transfer stood at its end, one tick, the
  // run halted without its end.
  virtual int EndXfer() = 0;
  virtual void GoXferEnd() = 0;
  virtual void TickXfer() = 0;
  virtual void HaltXfer() = 0;
  // Where a shared transfer step goes on: stands the transfer at a step of
  // the editor's, resp. calls that step now (its result).
  using XferGo = std::function<void()>;
  using XferRun = std::function<int()>;
  // A motion that lost its line is stopped all the same (the controller
  // may still hear the stop).
  virtual void StopLostJog() = 0;
  // The axis's editor-open mark goes with the window.
  virtual bool ClearsEditOpenMark() const { return true; }

  // ---- What each editor makes different -------------------------------------------------
  // A refresh may start now.
  virtual bool CanRefresh() const { return true; }
  // The read that opens the editor, resp. the refresh: its first step
  // started and called (its result).
  virtual int StartRead(bool refresh) = 0;
  // A write of a file's table to the axis the user chose: the rights to it
  // and QntPntXfer (false: nothing is written, any refusal told).
  virtual bool FileTarget(int target) = 0;
  // The rows to send into their records, checked against the target
  // (false: refused and told).
  virtual bool RowsForWrite(int target) = 0;
  // After the confirmation: the write stood at its first step (false:
  // refused, nothing started).
  virtual bool StartWrite(int target) = 0;
  // The end of a transfer, after step 0 cleaned up.
  virtual void XferEnded() {}
  // The axis speaks the register protocol (a stop ends at once in idle).
  virtual bool RegisterProtocol() const = 0;
  // The jog's direction into the axis's motion, the motion stood at its
  // first step for a jog (else inching); false when the axis may not go
  // that way (beyond its soft limit).
  virtual bool JogFirstStep(bool forward, bool jog) = 0;
  // A released jog button finds the axis operable (else the box says so).
  virtual bool TeachOnRelease(int axis);

  uint32_t Now() const;
  int Axis() const { return pntTable_.AxisEdit; }
  SAxisMotion& Mot() const;
  bool Connected(int axis) const;
  bool SetBusy(int axis, bool on) { return busy_.Set(axis, on); }
  const CAxisHold& Hold() const { return busy_.Hold(); }
  // A failed transfer: step 0 cleans up at once, then the error.
  int XferFail(int code);
  int QueueFail() { return XferFail(kQueueErr); }
  void EndIfCloseReq();
  bool MoveFormOpen() const;
  uint16_t Almc() const;
  // Another transfer holds an axis: the box says so (true refused).
  bool RefusedBusy();
  // The axis dropped: the motion is stopped and the status display ends
  // (true when it did).
  bool MotionLineLost(int axis);
  // The axis is in a teach mode, or was switched to one on the offer.
  bool TeachOrSwitch(int axis);
  // A running run goes on after the current move, or stops after it.
  void ToggleRunNext(bool play);
  // The run from row p (the positions around it; play: on through them).
  void SetRunFrom(int p, bool play, const std::function<bool(int pnt)>& hasPos);
  // Step 0: the end of a transfer.
  int StpXferEnd();
  // The current position into cell col of row pnt; an otherwise empty row
  // from column firstRest on takes its defaults; the cursor goes to column
  // nextCol of the next row.
  void TakeCurrentPos(int col, int pnt, const QString& now, int firstRest, int nextCol);

  // ---- Register-protocol transfer steps both editors run ------------------------------
  // Each is the body of one step; the steps that follow are the editor's.
  // The information regions (skipped when the parameters are known), then
  // step mapStep.
  int RegReadInfo(const XferGo& wait, const XferRun& map);
  int RegWaitInfo(const XferRun& map);
  // The used-position words.
  int RegReqPntMap(const XferGo& wait);
  int RegWaitPntMap(const XferRun& read);
  // The records; after one tick more they go into the table and the grid.
  int RegReadPnt(const XferGo& wait);
  int RegWaitPnt();
  // The changed rows among 0..rows-1 (every row of a file's table), then the
  // store: ready, save coil, its acknowledgement, ready again; the axis then
  // keeps rows 0..storeRows-1.
  int RegWritePnt(int rows, const XferGo& wait);
  int RegWaitWrite(const XferGo& coil);
  int RegSaveCoil(const XferGo& wait);
  int RegWaitCoil(const XferGo& save);
  int RegWaitSave(int storeRows);

  // ---- Register-protocol motion steps both editors run ---------------------------------
  // The soft limits, defaults and position of the axis for its jog and
  // inching blocks.
  virtual SJogAxis JogAxis() const = 0;
  // A motion that could not be sent ends at once (-1).
  int MoveFailed();
  // A jog started from inching speeds up from the slowest speed; one
  // started at a chosen speed keeps it.
  void StartJogPhase();
  bool PhaseOver() const;
  // The jog: started, then held (faster each phase) until released.
  int RegJogStart(const MoveGo& held);
  int RegJogHeld(const MoveRun& stop);
  // One inching step, then a jog from the slowest speed if still held.
  int RegInch(const MoveGo& wait);
  int RegInchWait(const MoveGo& jog);
  // The home return's end (or an end of homing without it).
  int RegHomeWait();
  // A move to the motion's target position: 0 sent, -1 not (an undefined
  // position or a request that could not be queued).
  int RegStartMove();
  // The run's next position after each arrival, until the last.
  int RegMoveWait();
  // The stop, then its end (or an alarm).
  int RegStop(const MoveGo& wait);
  int RegStopWait();

  static constexpr int kQueueErr = 773;  // a request that cannot be queued

  IPntEditUi& ui_;
  IPntAsk* ask_;
  SPntEditEnv env_;
  bool pauseDone_ = false;  // the pause before the records are taken has passed

 private:
  CPntTableBase& pntTable_;

  void Refresh();
  // The axis of the transfer dropped: the transfer ends where it is.
  void XferLost();

  CPntBusyBit busy_;  // the busy bit this editor holds
};

// The transfer of an editor whose transfer steps are named by EX (EX::kIdle
// the end of a transfer, StpXferEnd), on a runner that Timer1 ticks; each
// step runs under the tag of the axis the transfer holds.
template <StepNames EX>
class TPntXferSteps : public CPntStepsBase {
 public:
  void SetStallLimitMs(uint32_t ms) override { xfer_.SetStallLimitMs(ms); }
  int StepXfer() const override { return static_cast<int>(xfer_.Step()); }
  bool XferAt(EX step) const { return xfer_.At(step); }

 protected:
  using CPntStepsBase::CPntStepsBase;

  // The transfer's table: one step for every name.
  template <EX... Names>
  void SetXferSteps(SStepAt<Names>... steps) {
    xfer_.SetSteps([this](std::vector<StepFn> s) { return TagSteps(Hold(), std::move(s)); }, std::move(steps)...);
    SetUpXferRun(xfer_, XferRunHooks());
  }
  // The transfer started at step and that step called: its result.
  int BeginXferAt(EX step) {
    xfer_.Start(step);
    pauseDone_ = false;
    return xfer_.Call();
  }
  // The transfer stood at step, not yet called.
  void StartXferAt(EX step) {
    xfer_.Start(step);
    pauseDone_ = false;
  }
  int RunXfer(EX step) { return xfer_.Run(step); }
  void GoXfer(EX step) { xfer_.Go(step); }
  XferGo GoTo(EX step) {
    return [this, step] { xfer_.Go(step); };
  }
  XferRun RunAt(EX step) {
    return [this, step] { return xfer_.Run(step); };
  }

  int EndXfer() override { return xfer_.Run(EX::kIdle); }
  void GoXferEnd() override { xfer_.Go(EX::kIdle); }
  void TickXfer() override { xfer_.Tick(); }
  void HaltXfer() override { xfer_.Halt(); }

 private:
  using StepFn = CStepRunner::StepFn;
  TStepRunner<EX> xfer_;  // the transfer steps, ticked by Timer1
};

// The motion of an editor whose motion steps are named by EM (EM::kIdle
// idle) beside its transfer, on a runner that Timer2 ticks. The runner keeps
// its step in the axis's StepMove, so every window of the axis sees the
// motion and each one's runner goes on from where it stands.
template <StepNames EX, StepNames EM>
class TPntMoveSteps : public TPntXferSteps<EX> {
 protected:
  using TPntXferSteps<EX>::TPntXferSteps;
  using MoveGo = CPntStepsBase::MoveGo;
  using MoveRun = CPntStepsBase::MoveRun;

  // The motion's table: one step for every name.
  template <EM... Names>
  void SetMoveSteps(SStepAt<Names>... steps) {
    move_.KeepStepIn([this] { return &this->Mot().StepMove; });
    move_.SetSteps(std::move(steps)...);
  }
  // The step the axis's motion stands at.
  EM MoveStep() const { return move_.Step(); }
  bool MoveAt(EM step) const { return MoveStep() == step; }
  // The motion stood at step, not yet called; resp. called now.
  void GoMove(EM step) { move_.Go(step); }
  int RunMove(EM step) {
    GoMove(step);
    return TickMove();
  }
  MoveGo GoMoveTo(EM step) {
    return [this, step] { GoMove(step); };
  }
  MoveRun RunMoveAt(EM step) {
    return [this, step] { return RunMove(step); };
  }

  // The step the axis's motion stands at, called (one this editor's table
  // has not is its idle step).
  int TickMove() override { return move_.Call(); }
  void GoMoveIdle() override { GoMove(EM::kIdle); }

 private:
  TStepRunner<EM> move_;  // the motion steps, one on each tick of Timer2
};

}  // namespace tavi
