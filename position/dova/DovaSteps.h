#pragma once
// The step machines of the small controllers' position editor, without
// widgets: transfers of its table (steps 0..15 on Timer1, 100 ms) and the
// manual motion of its axis (states 0..10 on Timer2, 10 ms). The motion
// state is kept in the axis's SAxisMotion record (StepMove), in this
// editor's own numbers; 0 is idle for every window.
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
#include "position/PntStepsBase.h"
#include "position/dova/DovaTable.h"

namespace tavi {

// What the steps need of the window beyond IPntEditUi: the speed-change
// button of pattern 1 and the cursor's column.
class IDovaEditUi {
 public:
  virtual ~IDovaEditUi() = default;
  virtual bool IsChngSpdDown() const = 0;
  virtual void SetChngSpdDown(bool down) = 0;
  // Grid column of the cursor.
  virtual int CursorCol() const = 0;
};

// Transfer steps; kIdle is the end of a transfer.
enum class EDovaXfer {
  kIdle,
  kReadInfo,
  kWaitInfo,
  kReqPntMap,
  kWaitPntMap,
  kReadPnt,
  kWaitPnt,
  kWritePnt,
  kWaitWrite,
  kSaveCoil,
  kWaitCoil,
  kWaitSave,
  kReadCtlWord,
  kWaitCtlWord,
  kInitUserDat,
  kWaitInitUserDat,
  kCount
};

// Motion states, by the numbers the axis's StepMove holds while this
// editor moves the axis (apart from the idle 0 they are not the standard
// editor's motion steps).
enum class EDovaMove : int32_t {
  kIdle = 0,
  kJogStart = 1,
  kHome = 2,
  kHomeWait = 3,
  kJogHeld = 4,
  kInch = 5,
  kInchWait = 6,
  kMove = 7,
  kMoveWait = 8,
  kStop = 9,
  kStopWait = 10,
  kCount
};

// A file's table may go to a standard controller only as a conversion:
// model row 29 from rows 20 or 26, row 30 from row 19, row 31 from row 25,
// in pattern 6 and with bit 14 of the target's CTLF set.
bool DovaConversionAllowed(int fileModel, int targetModel, int pattern, uint32_t targetCtlf);

class CDovaSteps : public TPntMoveSteps<EDovaXfer, EDovaMove> {
 public:
  CDovaSteps(CDovaTable& table, IPntEditUi& ui, IDovaEditUi& dui, IPntAsk& ask, SPntEditEnv env = {});
  ~CDovaSteps() override;

  bool IsHomeWaitTeach = false;  // the next home or run waits for DSSE bit 8 first

  // ---- Motion -------------------------------------------------------------------------------
  void sbGetPosClick() override;
  void sbServoClick() override;
  void sbHomeClick() override;
  void sbAlarmClick() override;
  // The speed-change coil (DRGE bit 6) takes the button's state.
  void sbChngSpdClick();
  void sbPlayClick(bool play) override;

 private:
  // The opening reads DRGE first in pattern 1; a refresh only while no
  // transfer holds the axis.
  bool CanRefresh() const override { return AxisXfer < 0; }
  int StartRead(bool refresh) override;
  bool FileTarget(int target) override;
  bool RowsForWrite(int target) override;
  bool StartWrite(int target) override;
  int ValidateForWrite();
  bool RegisterProtocol() const override { return true; }
  int RunStop() override { return RunMove(EDovaMove::kStop); }
  bool StopAwaited() const override { return MoveAt(EDovaMove::kStopWait); }
  bool JogFirstStep(bool forward, bool jog) override;
  // A released jog button offers the switch to a teach mode.
  bool TeachOnRelease(int axis) override { return TeachOrSwitch(axis); }
  void StopLostJog() override;
  SJogAxis JogAxis() const override;
  bool WaitTeachDone();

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

  CDovaTable& table_;
  IDovaEditUi& dui_;  // the window with its speed-change button
  bool conversion_ = false;  // the write converts a file into a standard controller
};

}  // namespace tavi
