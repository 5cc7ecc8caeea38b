#pragma once
// The maintenance window's transfers, free of widgets: reading its three
// thresholds, and writing one threshold as a parameter that the controller
// then stores (write, status until ready, save coil, status until ready,
// a short pause, the thresholds read again). The window runs one Tick()
// on its 80 ms timer; pauses are timer steps, never sleeps.
//
// While a transfer runs it holds the axis (AxisBusyMask) and takes only
// the replies to its own requests; during a threshold write also the
// axis's bit in EnvSetting.ParaWrtAxisMask is set. Both are given back on
// every way out. A transfer does not start while another job holds the
// axis. Every wait has a deadline and ends when the axis drops.
#include <cstdint>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

class CMainteTargetSeq {
 public:
  // The states of a transfer; the pauses are steps of their own after them.
  enum class EStep : int {
    kIdle = 0,
    kReadTargets = 1,
    kWaitTargets = 2,
    kWrite = 3,
    kWaitWrite = 4,
    kStatBeforeSave = 5,
    kWaitSave = 6,
    kStatAfterSave = 7,
    kPauseAfterRead,
    kPauseAfterSave,
    kCount
  };
  enum Result : int {
    kRunning = 0,
    kTargetsRead = 1,    // the thresholds are in the register image (this tick)
    kReadFailed = -1,    // a read could not be queued (no message)
    kWriteFailed = -2,   // the write could not be queued (communication error)
    kLost = -3,          // the axis dropped, reported an error, or a wait ran out
    kBusy = -4,          // another job holds the axis (nothing was sent)
  };
  static constexpr uint32_t kWaitLimitMs = 30000;
  static constexpr uint32_t kPauseMs = 200;
  static constexpr int kGaugeWriteMax = 11;

  explicit CMainteTargetSeq(int axis);
  ~CMainteTargetSeq();

  // Reads the thresholds (state 1).
  void StartRead();
  // Writes threshold `target` (MainteTargetTbl) with value; the axis's
  // parameter-write bit is set at once.
  void StartWrite(int target, uint32_t value);
  int Tick();
  // Ends any transfer: the busy and parameter-write bits cleared, idle.
  void Abort();

  // The state as the window sees it: idle during the pause after a read,
  // kStatAfterSave during the pause after a store.
  EStep State() const;
  bool Busy() const { return !run_.Idle(); }
  bool RestartPending() const { return restartPending_; }
  void ClearRestartPending() { restartPending_ = false; }
  bool GaugeVisible() const { return gaugeVisible_; }
  int GaugeMax() const { return gaugeMax_; }
  int GaugePos() const { return gaugePos_; }
  void SetWaitLimitMs(uint32_t ms) { waitLimitMs_ = ms; }

 private:
  int StepRead();
  int StepWaitRead();
  int StepWrite();
  int StepWaitWrite();
  int StepStatBefore();
  int StepWaitSave();
  int StepStatAfter();
  int ReqStat();
  void SetParaWrt(bool on);
  void AfterReadPause();
  void AfterSavePause();
  bool Pausing() const { return run_.At(EStep::kPauseAfterRead) || run_.At(EStep::kPauseAfterSave); }

  int axis_;
  int target_ = 0;
  uint16_t value_[2] = {};
  bool restartPending_ = false;
  bool gaugeVisible_ = false;
  int gaugeMax_ = 0;
  int gaugePos_ = 0;
  bool ownParaWrt_ = false;  // this sequence set the axis's parameter-write bit
  int32_t expected_ = 0;     // registers the reads or the write must see acknowledged
  uint32_t waitLimitMs_ = kWaitLimitMs;
  CAxisHold hold_;
  TStepRunner<EStep> run_;
  int result_ = kRunning;  // what this tick ends with
};

}  // namespace tavi
