#pragma once
// The step machines of the position editor, without widgets: the transfers
// of its table to and from the controller (steps 0..19, one every 100 ms
// on Timer1) and the manual motion of its axis (motion steps 0..25, one
// every 10 ms on Timer2). A step queues requests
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
#include "position/PntStepsBase.h"
#include "position/PntTable.h"

namespace tavi {

// The transfer steps (StepXfer): 0 the end of a transfer, old protocol
// 1..8, register protocol 9..19.
enum class EPntXfer {
  kIdle,
  kAsciiReadPara,
  kAsciiWaitPara,
  kAsciiReqPntMap,
  kAsciiWaitPntMap,
  kAsciiReadPnt,
  kAsciiWaitPnt,
  kAsciiWritePnt,
  kAsciiWaitWrite,
  kModbusReadInfo,
  kModbusWaitInfo,
  kModbusReqPntMap,
  kModbusWaitPntMap,
  kModbusReadPnt,
  kModbusWaitPnt,
  kModbusWritePnt,
  kModbusWaitWrite,
  kModbusSaveCoil,
  kModbusWaitCoil,
  kModbusWaitSave,
  kCount
};

class CPntEditSteps : public TPntMoveSteps<EPntXfer, EStepMove> {
 public:
  CPntEditSteps(CPntTable& table, IPntEditUi& ui, IPntAsk& ask, SPntEditEnv env = {});
  ~CPntEditSteps() override;

  // Simple program: length of the stop wait in ms, ticks counted in it and
  // the blink phase of its entry.
  uint32_t TimeStpPrg = 0;
  uint32_t CntBlinkPrg = 0;
  bool IsBlinkPrg = false;

  // ---- Manual motion ----------------------------------------------------------------------
  void sbGetPosClick() override;
  void sbServoClick() override;
  void sbHomeClick() override;
  void sbAlarmClick() override;
  // sbPlay (play) or sbStep.
  void sbPlayClick(bool play) override;
  void sbMoveAllClick();
  // The simple program's start button: starts a run, or stops the motion.
  void sbProgClick();

 private:
  bool Modbus() const;
  int RawParaCount() const;
  int32_t RawPara(int i) const;
  // Old protocol from kAsciiReadPara, register protocol from
  // kModbusReadInfo, the refresh as the opening.
  int StartRead(bool refresh) override;
  bool FileTarget(int target) override;
  bool RowsForWrite(int target) override;
  bool StartWrite(int target) override;
  int ValidateForWrite(bool modbus);
  EPntXfer AfterInfo() const;
  // The tuning window on this axis keeps the controls it locks.
  void XferEnded() override;
  bool RegisterProtocol() const override { return Modbus(); }
  int RunStop() override { return RunMove(Modbus() ? EStepMove::kModbusStop : EStepMove::kAsciiStop); }
  bool StopAwaited() const override {
    return MoveAt(EStepMove::kAsciiStopWait) || MoveAt(EStepMove::kModbusStopWait);
  }
  bool JogFirstStep(bool forward, bool jog) override;
  // A home return runs (of either protocol).
  bool HomeRuns() const { return MoveAt(EStepMove::kAsciiHomeWait) || MoveAt(EStepMove::kModbusHomeWait); }
  void StopLostJog() override;
  SJogAxis JogAxis() const override;
  bool ClearsEditOpenMark() const override { return !table_.IsLayoutQV; }
  bool RefusedBusyOrNotTeach();

  // Transfer steps (step 0 is the base's).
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
  int MovePrgTarget();
  int PrgRun(EStepMove waitStep);
  int PrgWait();
  int PrgEntry(EStepMove waitStep, bool afterMove);
  int32_t MoveSpdAsciiNow() const;
  void AdvanceTarget();
  void StpWaitStopped();

  CPntTable& table_;
};

}  // namespace tavi
