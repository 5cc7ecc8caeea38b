#pragma once
// The step machines of the small controllers' position editor, without
// widgets: transfers of its table (steps 0..15 on Timer1, 100 ms) and the
// manual motion of its axis (states 0..10 on Timer2, 10 ms), in one table
// of 27 steps. The motion state is kept in the axis's SAxisMotion record
// (StepMove), in this editor's own numbers; 0 is idle for every window.
//
// Transfers hold the axis's bit in AxisBusyMask from their first request to
// their end, writes included; every wait for the controller ends with
// error 769 once the transfer has made no progress for the stall limit.
// A conversion into a standard controller checks every row before the
// command that clears the controller's table is sent.
#include <QString>

#include <cstdint>

#include "data/AxisMotion.h"
#include "position/PntAsk.h"
#include "position/PntEditSteps.h"
#include "position/dova/DovaTable.h"

namespace tavi {

// The window as the steps see it: the standard editor's, plus the
// speed-change button of pattern 1.
class IDovaEditUi : public IPntEditUi {
 public:
  virtual bool IsChngSpdDown() const = 0;
  virtual void SetChngSpdDown(bool down) = 0;
  // Grid column of the cursor.
  virtual int CursorCol() const = 0;
};

// Transfer steps.
enum DovaXferStep : int {
  kDvXferEnd = 0,
  kDvReadInfo = 1,
  kDvWaitInfo = 2,
  kDvReqPntMap = 3,
  kDvWaitPntMap = 4,
  kDvReadPnt = 5,
  kDvWaitPnt = 6,
  kDvWritePnt = 7,
  kDvWaitWrite = 8,
  kDvSaveCoil = 9,
  kDvWaitCoil = 10,
  kDvWaitSave = 11,
  kDvReadCtlWord = 12,
  kDvWaitCtlWord = 13,
  kDvInitUserDat = 14,
  kDvWaitInitUserDat = 15,
};

// Motion states.
enum DovaMoveState : int {
  kDvIdle = 0,
  kDvJogStart = 1,
  kDvHome = 2,
  kDvHomeWait = 3,
  kDvJogHeld = 4,
  kDvInch = 5,
  kDvInchWait = 6,
  kDvMove = 7,
  kDvMoveWait = 8,
  kDvStop = 9,
  kDvStopWait = 10,
};

// A file's table may go to a standard controller only as a conversion:
// model row 29 from rows 20 or 26, row 30 from row 19, row 31 from row 25,
// in pattern 6 and with bit 14 of the target's CTLF set.
bool DovaConversionAllowed(int fileModel, int targetModel, int pattern, uint32_t targetCtlf);

class CDovaSteps {
 public:
  CDovaSteps(CDovaTable& table, IDovaEditUi& ui, IPntAsk& ask, SPntEditEnv env = {});
  ~CDovaSteps();
  CDovaSteps(const CDovaSteps&) = delete;
  CDovaSteps& operator=(const CDovaSteps&) = delete;

  void SetAsk(IPntAsk& ask) { ask_ = &ask; }
  void SetEnv(SPntEditEnv env) { env_ = std::move(env); }
  void SetStallLimitMs(uint32_t ms) { stallLimitMs_ = ms; }

  int32_t AxisXfer = -1;
  int32_t StepXfer = 0;
  int32_t QntPntXfer = 0;
  int32_t LastPntXfer = -1;
  bool IsParaXfer = false;
  int32_t QntRegInfoXfer = 0;
  bool IsCloseReq = false;
  uint8_t IsJogHeld = 0;
  bool IsHomeWaitTeach = false;  // the next home or run waits for DSSE bit 8 first

  // ---- Transfers ------------------------------------------------------------------------
  // The opening of an editor of a connected axis: the table is read (DRGE
  // first in pattern 1); both timers on.
  void StartOnline();
  void tbRfrshClick();
  void bSaveCtClick();
  bool Timer1Timer();

  // ---- Motion -------------------------------------------------------------------------------
  bool Timer2Timer();
  void JogDown(bool forward);
  void JogUp();
  void JogLost();
  void sbGetPosClick();
  void sbServoClick();
  void sbHomeClick();
  void sbAlarmClick();
  void sbPlayClick(bool play);
  void sbStopClick();
  // The speed-change coil (DRGE bit 6) takes the button's state.
  void sbChngSpdClick();
  int GetStepMove() const;
  bool MotionRuns() const;
  void Shutdown();

 private:
  using StepFn = int (CDovaSteps::*)();
  int RunXfer(int step);
  int RunMove(int state);
  uint32_t Now() const;
  int Axis() const { return table_.AxisEdit; }
  SAxisMotion& Mot() const;
  bool Connected(int axis) const;
  void SetBusy(int axis, bool on);
  int XferFail(int code);
  void BeginXfer();
  void CheckStall();
  int ValidateForWrite();
  void EndIfCloseReq();
  bool MoveFormOpen() const;
  uint16_t Almc() const;
  void StopLostJog();
  bool TeachOrSwitch(int axis);
  bool WaitTeachDone();
  int StartMove();
  int MoveFailed();

  int StpXferEnd();
  int StpReadInfo();
  int StpWaitInfo();
  int StpReqPntMap();
  int StpWaitPntMap();
  int StpReadPnt();
  int StpWaitPnt();
  int StpWritePnt();
  int StpWaitWrite();
  int StpSaveCoil();
  int StpWaitCoil();
  int StpWaitSave();
  int StpReadCtlWord();
  int StpWaitCtlWord();
  int StpInitUserDat();
  int StpWaitInitUserDat();
  int StpMoveIdle();
  int StpJogStart();
  int StpHome();
  int StpHomeWait();
  int StpJogHeld();
  int StpInch();
  int StpInchWait();
  int StpMove();
  int StpMoveWait();
  int StpStop();
  int StpStopWait();

  static constexpr int kQntXferStep = 16;
  static constexpr int kQntStep = 27;

  CDovaTable& table_;
  IDovaEditUi& ui_;
  IPntAsk* ask_;
  SPntEditEnv env_;
  StepFn stepTbl_[kQntStep];
  bool pauseDone_ = false;
  int busyAxis_ = -1;
  uint32_t stallLimitMs_ = 30000;
  uint64_t progressSig_ = 0;
  uint32_t progressMs_ = 0;
};

}  // namespace tavi
