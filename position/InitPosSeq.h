#pragma once
// Clearing the whole position table of a controller (maker command 243
// with p1 0): the checks before it, the command, and the wait for the
// controller's answer, stepped by the clearing dialog's timer.
//
// The command is refused while the axis runs a transfer (215) or a motion
// started from the PC (216, 217), without the teach mode (292), and when
// a position window of the axis will not close (it says why). A clear the
// controller took is not reported (the dialog's controls come back for the
// next axis); one that did not happen is: refused or not done (the axis
// was lost), or error 769 when the controller has not answered within the
// limit.
#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "position/PntAsk.h"

namespace tavi {

class CInitPosSeq {
 public:
  struct Env {
    IPntAsk* ask = nullptr;
    // Closes the position windows of the axis; false when one refuses (it
    // has said why). Empty: nothing to close.
    std::function<bool(int axis)> closePntWindows;
    std::function<uint32_t()> nowMs;  // empty: the platform clock
  };

  explicit CInitPosSeq(Env env);
  ~CInitPosSeq();
  CInitPosSeq(const CInitPosSeq&) = delete;
  CInitPosSeq& operator=(const CInitPosSeq&) = delete;

  // After the user chose the axis: the checks, the question, the command.
  // true while waiting for the controller (call Tick every 100 ms).
  bool Start(int axis);
  // One step of the wait: kRunning until the command ends, then how it
  // ended (a failure already reported): kDone (the table is empty), kFailed (the
  // controller refused), kLost (the axis went off line), kStalled (no
  // answer within the limit).
  ESeq Tick();
  bool Waiting() const { return axis_ >= 0; }
  int Axis() const { return axis_; }

  // Longest wait for the controller's answer (30 s).
  void SetLimitMs(uint32_t ms) { limitMs_ = ms; }

 private:
  enum class EStep { kIdle, kWait, kCount };
  int StpWait();
  // The wait is over: the axis given back, the result kept.
  void End(ESeq result);

  Env env_;
  int axis_ = -1;
  uint32_t limitMs_ = 30000;
  ESeq result_ = ESeq::kRunning;
  CAxisHold hold_;  // the axis while the command runs
  TStepRunner<EStep> run_;  // ticked by the dialog's timer
};

}  // namespace tavi
