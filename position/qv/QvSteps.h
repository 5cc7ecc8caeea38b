#pragma once
// The simple two-end screen's dealings with its controller, without
// widgets: the read and write of records 0, 1 and the history 256..263
// (steps 0..13 on a 100 ms timer) and the moves between the two ends
// (motion steps 15, 16, 20, 21, 24, 25 of the axis's shared motion record
// on a 10 ms timer).
//
// Transfers hold the axis's bit in AxisBusyMask from their first request
// to their end, writes included; a wait that makes no progress for the
// stall limit ends with error 769. The history is rolled in a copy that
// the screen takes only once the controller has stored the write.
#include <cstdint>
#include <vector>

#include "common/StepRunner.h"
#include "data/PntDat.h"
#include "position/PntAsk.h"
#include "position/PntEditSteps.h"
#include "position/qv/QvRules.h"

namespace tavi {

// What the steps do to the window.
class IQvUi {
 public:
  virtual ~IQvUi() = default;
  virtual void SetXferTimer(bool on) = 0;
  virtual void SetMoveTimer(bool on) = 0;
  virtual void ShowGauge(int max) = 0;
  virtual void SetGauge(int pos) = 0;
  virtual void HideGauge() = 0;
  virtual void SetEnblCtrls() = 0;
  virtual void DisableCtrls() = 0;
  // The screen's data changed from the controller (after a read or a
  // write): full refresh, hints, history, focus.
  virtual void DataChanged() = 0;
  // A needed field is empty: focus it (tag x 8 + field).
  virtual void FocusField(int code) = 0;
  virtual bool EntryInProgress() const = 0;
  // The standard position editor (the test-run window) is open for axis.
  virtual bool TestRunOpen(int axis) const = 0;
  virtual void CloseWindow() = 0;
};

// The transfer steps; kIdle is the end of a transfer.
enum class EQvXfer {
  kIdle,
  kReadInfo,
  kWaitInfo,
  kReqMap,
  kWaitMap,
  kReadRecs,
  kWaitRecs,
  kWriteRecs,
  kWaitWrite,
  kSaveCoil,
  kWaitCoil,
  kWaitSave,
  kReadFnc,
  kWaitFnc,
  kCount
};

// Reads the controller values of the screen from an axis's store.
void QvCtlFromAxis(int axis, SQvCtl* c);

class CQvSteps {
 public:
  CQvSteps(CQvScreen& screen, int axis, IQvUi& ui, IPntAsk& ask, SPntEditEnv env = {});
  ~CQvSteps();
  CQvSteps(const CQvSteps&) = delete;
  CQvSteps& operator=(const CQvSteps&) = delete;

  void SetEnv(SPntEditEnv env) { env_ = std::move(env); }
  void SetAsk(IPntAsk& ask) { ask_ = &ask; }
  void SetStallLimitMs(uint32_t ms) { xfer_.SetStallLimitMs(ms); }
  // The tuning library for the actuator setting, limits and optimum values
  // after a read (null: none). The screen's TuningUsable says whether the
  // setting may be used at all; a read whose setting the library refuses
  // clears it.
  void SetTuning(IQvTuning* lib) { lib_ = lib; }

  int32_t AxisXfer = -1;
  // The transfer step (0: no transfer).
  int StepXfer() const { return static_cast<int>(xfer_.Step()); }
  bool XferAt(EQvXfer step) const { return xfer_.At(step); }
  bool IsCloseReq = false;   // close once the write is stored

  // ---- Transfers ---------------------------------------------------------------------------
  // Opening on a connected axis: the read runs, both timers on.
  void StartOnline();
  // The refresh button (188 first when the screen holds changes).
  void Refresh();
  // The transfer button: online the screen's values, offline the file's to
  // an axis the user picks.
  void SaveToCtl();
  bool XferTimer();

  // ---- Motion ------------------------------------------------------------------------------
  // A manual-operation button pressed (forward: the forward end) and
  // released; the stop button.
  void ButtonDown(bool forward);
  void ButtonUp();
  void Stop();
  bool MoveTimer();
  int StepMove() const;
  bool MotionRuns() const;
  // The window goes: a motion it started is stopped, the marks released.
  void Shutdown();

 private:
  // A transfer step, a motion step (which becomes the axis's StepMove),
  // called now.
  int RunXfer(EQvXfer step) { return xfer_.Run(step); }
  int RunMove(EStepMove step);
  // The step the axis's motion stands at called now (a step this screen
  // has not is idle); the motion stood at a step; it stands at one.
  int TickMove();
  void GoMove(EStepMove step) { move_.Go(step); }
  bool MoveAt(EStepMove step) const { return move_.Step() == step; }
  uint32_t Now() const;
  SAxisMotion& Mot() const;
  bool SetBusy(int axis, bool on) { return busy_.Set(axis, on); }
  int XferFail(int code);
  void BeginXfer(EQvXfer first);
  void StartRead();
  void SendStop();

  int StpXferEnd();
  int StpReadInfo();
  int StpWaitInfo();
  int StpReqMap();
  int StpWaitMap();
  int StpReadRecs();
  int StpWaitRecs();
  int StpWriteRecs();
  int StpWaitWrite();
  int StpSaveCoil();
  int StpWaitCoil();
  int StpWaitSave();
  int StpReadFnc();
  int StpWaitFnc();

  int StpHome();
  int StpHomeWait();
  int StpMove();
  int StpMoveWait();
  int StpStop();
  int StpStopWait();
  // Any other motion step: idle.
  int StpMoveIdle();

  CQvScreen& s_;
  int axis_;
  IQvUi& ui_;
  IPntAsk* ask_;
  SPntEditEnv env_;
  IQvTuning* lib_ = nullptr;
  bool readInfo_ = false;
  int32_t regTotal_ = 0;
  int32_t qntRead_ = 0;
  int32_t qntWrite_ = 0;
  int32_t lastRec_ = -1;
  bool pauseDone_ = false;
  std::vector<SPntDat> rolled_;    // what the write sends
  std::vector<SPntDat> writeCopy_; // the file's table before a transfer to an axis
  CPntBusyBit busy_;  // the busy bit this screen holds
  TStepRunner<EQvXfer> xfer_;  // the transfer steps, ticked by the transfer timer
  TStepRunner<EStepMove> move_;  // the motion steps, one on each tick of the motion timer
};

}  // namespace tavi
