#pragma once
// The step machines of the position editor, without widgets: the transfers
// of its table to and from the controller (steps 0..19, one every 100 ms
// on Timer1) and the manual motion of its axis (motion steps 0..25, one
// every 10 ms on Timer2), in one table of 46 steps. A step queues requests
// through the link or polls the reply flags the communication thread sets,
// and names the next step; nothing here waits.
//
// The motion's state lives in the axis's SAxisMotion record, which every
// window of the axis shares and which outlives the window. Transfers hold
// the axis's bit in AxisBusyMask from their first request to their end;
// motions raise the axis's PC-motion flag.
//
// The window is reached through IPntEditUi (its timers, status bar, gauge,
// controls and grid), the program's other parts through SPntEditEnv, and
// the user through IPntAsk.
#include <QString>

#include <cstdint>
#include <functional>

#include "data/AxisMotion.h"
#include "position/PntAsk.h"
#include "position/PntTable.h"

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
  // LockCtrlsTool as their Parts of the window say.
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
  // Millisecond clock (empty: the platform clock).
  std::function<uint32_t()> nowMs;
};

class CPntEditSteps {
 public:
  CPntEditSteps(CPntTable& table, IPntEditUi& ui, IPntAsk& ask, SPntEditEnv env = {});
  ~CPntEditSteps();
  CPntEditSteps(const CPntEditSteps&) = delete;
  CPntEditSteps& operator=(const CPntEditSteps&) = delete;

  void SetAsk(IPntAsk& ask) { ask_ = &ask; }
  void SetEnv(SPntEditEnv env) { env_ = std::move(env); }
  // The longest a transfer may go without progress before it ends with
  // error 769 (30 s).
  void SetStallLimitMs(uint32_t ms) { stallLimitMs_ = ms; }

  // ---- Transfer state (names as the editor keeps them) --------------------------------
  int32_t AxisXfer = -1;       // axis of the running transfer, -1 idle
  int32_t StepXfer = 0;        // transfer step 0..19
  int32_t QntPntXfer = 0;      // positions the transfer covers
  int32_t LastPntXfer = -1;    // last position queued, -1 none
  bool IsParaXfer = false;     // the parameters are read first
  int32_t QntRegInfoXfer = 0;  // registers of regions 5..9 asked for
  bool IsCloseReq = false;     // close the window when the write completes
  uint8_t IsJogHeld = 0;       // a jog button is held down
  // Simple program: length of the stop wait in ms, ticks counted in it and
  // the blink phase of its entry.
  uint32_t TimeStpPrg = 0;
  uint32_t CntBlinkPrg = 0;
  bool IsBlinkPrg = false;

  // ---- Transfers ------------------------------------------------------------------------
  // The initial read of an editor opened for a connected axis; Timer1 and
  // Timer2 on.
  void StartOnline();
  // The refresh button (asks first when rows are changed).
  void tbRfrshClick();
  // The transfer button: a write to the editor's axis, or for a file's
  // table to an axis the user chooses.
  void bSaveCtClick();
  // One tick of Timer1: true to arm it again.
  bool Timer1Timer();

  // ---- Manual motion ----------------------------------------------------------------------
  // One tick of Timer2: true to arm it again.
  bool Timer2Timer();
  void JogDown(bool forward);
  void JogUp();
  // The press of a jog may have been lost (focus, activation, a hidden or
  // disabled window, a lost grab, closing): a held jog is released.
  void JogLost();
  void sbGetPosClick();
  void sbServoClick();
  void sbHomeClick();
  void sbAlarmClick();
  // sbPlay (play) or sbStep.
  void sbPlayClick(bool play);
  void sbStopClick();
  void sbMoveAllClick();
  // The simple program's start button: starts a run, or stops the motion.
  void sbProgClick();
  // The motion step of the axis (0 idle).
  int GetStepMove() const;
  // Something of this editor runs on the axis: a transfer, a motion step
  // or the PC-motion flag.
  bool MotionRuns() const;
  // The window goes: a transfer gives up its busy bit, a motion is stopped.
  void Shutdown();

 private:
  using StepFn = int (CPntEditSteps::*)();
  int RunXfer(int step);
  int RunMove(int step);
  uint32_t Now() const;
  int Axis() const { return table_.AxisEdit; }
  SAxisMotion& Mot() const;
  bool Modbus() const;
  bool Connected(int axis) const;
  void SetBusy(int axis, bool on);
  int XferFail(int code);
  int QueueFail() { return XferFail(kQueueErr); }
  int RawParaCount() const;
  void BeginXfer();
  void CheckStall();
  int ValidateForWrite(bool modbus);
  int SaveReady();
  void EndIfCloseReq();
  bool MoveFormOpen() const;
  uint16_t Almc() const;
  int32_t RawPara(int i) const;
  void StopLostJog();
  bool RefusedBusyOrNotTeach();

  // Transfer steps.
  int StpXferEnd();
  int StpAsciiReadPara();
  int StpAsciiWaitPara();
  int StpAsciiReqPntMap();
  int StpAsciiWaitPntMap();
  int StpAsciiReadPnt();
  int StpAsciiWaitPnt();
  int StpAsciiWritePnt();
  int StpAsciiWaitWrite();
  int StpModbusReadInfo();
  int StpModbusWaitInfo();
  int StpModbusReqPntMap();
  int StpModbusWaitPntMap();
  int StpModbusReadPnt();
  int StpModbusWaitPnt();
  int StpModbusWritePnt();
  int StpModbusWaitWrite();
  int StpModbusSaveCoil();
  int StpModbusWaitCoil();
  int StpModbusWaitSave();
  // Motion steps.
  int StpMoveIdle();
  int StpAsciiHome();
  int StpAsciiHomeWait();
  int StpAsciiJogStart();
  int StpAsciiJogHeld();
  int StpAsciiInch();
  int StpAsciiInchWait();
  int StpAsciiMove();
  int StpAsciiMoveWait();
  int StpAsciiPrgRun();
  int StpAsciiPrgWait();
  int StpAsciiStop();
  int StpAsciiStopAck();
  int StpAsciiStopWait();
  int StpModbusJogStart();
  int StpModbusHome();
  int StpModbusHomeWait();
  int StpModbusJogHeld();
  int StpModbusInch();
  int StpModbusInchWait();
  int StpModbusMove();
  int StpModbusMoveWait();
  int StpModbusPrgRun();
  int StpModbusPrgWait();
  int StpModbusStop();
  int StpModbusStopWait();
  // Motion helpers.
  int StartMoveModbus();
  int MovePrgTarget();
  int PrgRun(int waitStep);
  int PrgWait();
  int PrgEntry(int waitStep, bool afterMove);
  int32_t MoveSpdAsciiNow() const;
  void AdvanceTarget();
  void StpWaitStopped();
  bool PhaseOver() const;
  void StartJogPhase();

  static constexpr int kQueueErr = 773;  // a request that cannot be queued
  static constexpr int kQntStep = 46;

  CPntTable& table_;
  IPntEditUi& ui_;
  IPntAsk* ask_;
  SPntEditEnv env_;
  StepFn stepTbl_[kQntStep];
  bool pauseDone_ = false;       // the pause before the records are taken has passed
  int busyAxis_ = -1;            // axis whose busy bit this editor holds
  uint32_t stallLimitMs_ = 30000;
  uint64_t progressSig_ = 0;
  uint32_t progressMs_ = 0;
};

}  // namespace tavi
