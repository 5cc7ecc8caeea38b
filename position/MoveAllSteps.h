#pragma once
// The multi-axis start without widgets: several axes move to the same
// position number at the same moment, once or on through the block of
// defined positions around it, and stop together. One frame starts them
// all: on the register protocol the moving axes are put into broadcast
// group 2 (the others into group 1) and one broadcast move for group 2
// starts them; on the old protocol each moving axis holds its move ("h")
// until one start frame ("t") releases them all. An 18-step machine on the
// window's 20 ms timer carries this out; nothing here waits.
//
// A refused group command sends no move: the groups are restored and the
// refusal is shown with its axis. An alarm of a moving axis, or a moving
// axis that drops off line, stops every moving axis and completes the stop
// sequence before the machine goes idle (a drop also restores the groups).
#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "position/PntAsk.h"

namespace tavi {

constexpr int kQntUsedMapWord = 24;  // used-position words of an axis (768 positions)

class IMoveAllUi {
 public:
  virtual ~IMoveAllUi() = default;
  // The grid and the check boxes usable again, sbStep and sbPlay raised
  // (EnableCtrlsMvAll), or locked while a move runs.
  virtual void EnableCtrls() = 0;
  virtual void DisableCtrls() = 0;
  virtual void RaiseStop() {}
};

struct SMoveAllEnv {
  // The axis has an open position editor (it may take part).
  std::function<bool(int axis)> editorOpen;
  // Millisecond clock (empty: the platform clock).
  std::function<uint32_t()> nowMs;
};

class CMoveAllSteps {
 public:
  CMoveAllSteps(IMoveAllUi& ui, IPntAsk& ask, SMoveAllEnv env = {});
  CMoveAllSteps(const CMoveAllSteps&) = delete;
  CMoveAllSteps& operator=(const CMoveAllSteps&) = delete;

  // The axes that may take part and their used positions (at opening).
  void Open();
  // Position count of an axis (0 none).
  static int32_t PntCount(int axis, bool disabledRule);
  bool IsDefined(int axis, int pnt) const;

  // sbStep (play false) and sbPlay: the ticked axes, the axis whose row
  // holds the position number and that number (-1 none). 0 started (or a
  // play told to end after this move), -1 refused (the button is raised).
  int Start(uint32_t ticked, int lead, int target, bool play);
  void Stop();
  // One tick of the timer.
  void Tick();
  // The window may close (idle); otherwise the move is stopped.
  bool CloseQuery();
  // The window goes: PC-motion flags cleared, the groups restored (register
  // protocol) or no held move left (old protocol).
  void Close();

  // The steps: old protocol 1..6, register protocol 7..17 (13 unused).
  enum class EStep {
    kIdle,
    kAsciiMvHold,
    kAsciiMvTrig,
    kAsciiMvStarted,
    kAsciiMvWait,
    kAsciiMvStop,
    kAsciiMvStopWait,
    kModbusGrpAll,
    kModbusGrpAllWait,
    kModbusGrpSet,
    kModbusGrpSetWait,
    kModbusMvStart,
    kModbusMvWait,
    kUnused13,
    kModbusMvStop,
    kModbusMvStopWait,
    kModbusGrpRestore,
    kModbusGrpRestoreWait,
    kCount
  };
  // The step, by its number (0 idle).
  int StepMvAll() const { return static_cast<int>(run_.Step()); }
  bool At(EStep step) const { return run_.At(step); }
  uint32_t MaskAxisOk = 0;
  uint32_t MaskAxisSel = 0;
  uint32_t MaskAxisMove = 0;
  uint32_t MaskGrpWait = 0;
  int AxisLead = -1;
  uint32_t PntUsedMapMv[16][kQntUsedMapWord] = {};
  int RefusedAxis = -1;  // the axis that refused its group

 private:
  uint32_t Now() const;
  bool Modbus() const;
  void AdvanceLead();
  bool SetLeadRunRange(int target);
  bool ParticipantLost() const;
  void EndRun();

  int StpMvIdle();
  int StpAsciiMvHold();
  int StpAsciiMvTrig();
  int StpAsciiMvStarted();
  int StpAsciiMvWait();
  int StpAsciiMvStop();
  int StpAsciiMvStopWait();
  int StpModbusGrpAll();
  int StpModbusGrpAllWait();
  int StpModbusGrpSet();
  int StpModbusGrpSetWait();
  int StpModbusMvStart();
  int StpModbusMvWait();
  int StpModbusMvStop();
  int StpModbusMvStopWait();
  int StpModbusGrpRestore();
  int StpModbusGrpRestoreWait();

  IMoveAllUi& ui_;
  IPntAsk& ask_;
  SMoveAllEnv env_;
  TStepRunner<EStep> run_;  // the steps, one on each tick of the window's timer
  bool restoreAfterStop_ = false;  // a drop: the groups go back after the stop
};

}  // namespace tavi
