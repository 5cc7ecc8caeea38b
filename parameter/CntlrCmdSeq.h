#pragma once
// Controller commands that act on a whole register controller and wait for
// its acknowledgement, free of widgets: the parameter reset (command 16),
// the clearing of all press programs (command 243), the four steps of
// the shipping-area save (command 248, p1 1..4), the clearing of the paired
// encoder ID (command 29) and the maintenance item writes (commands 32-74).
// The dialogs run one Tick() on their timer.
//
// Every wait has a deadline and ends when the axis drops.
#include <cstdint>

#include "common/StepRunner.h"
#include "data/RegMap.h"

namespace tavi {

// One command and its answer.
class CCntlrCmdWait {
 public:
  static constexpr uint32_t kWaitLimitMs = 30000;

  CCntlrCmdWait();
  // Clears the command's flags and queues it on the bulk queue; false when
  // it could not be queued (nothing waits then). Commands: 16, 29, 32-74,
  // 243, 248.
  bool Start(int axis, int cmd, int p1, int p2 = 0);
  // kRunning while it waits (and when nothing waits); the answer once, in
  // the tick it came: kDone (accepted), kFailed (refused), kLost (the axis
  // dropped), kStalled (no answer before the deadline).
  [[nodiscard]] ESeq Tick();
  bool Waiting() const { return !run_.Idle(); }
  int Axis() const { return axis_; }
  void SetWaitLimitMs(uint32_t ms) { waitLimitMs_ = ms; }

 private:
  enum class EStep { kIdle, kWait, kCount };
  int StpWait();
  // Ends the wait with its answer.
  void Answer(ESeq r);

  TStepRunner<EStep> run_;
  int axis_ = -1;
  int cmd_ = 0;
  ESeq result_ = ESeq::kRunning;
  uint32_t waitLimitMs_ = kWaitLimitMs;
};

// The shipping-area save: command 248 with p1 1, 2, 3 and 4, each after the
// previous one was accepted.
class CShipSaveSeq {
 public:
  static constexpr int kSteps = 4;

  CShipSaveSeq();
  bool Start(int axis);
  // kRunning while it runs (and when it does not); how it ended once, in
  // the tick it ended: kDone (all four accepted), kFailed (refused, not
  // queued, or no answer), kLost (the axis dropped).
  [[nodiscard]] ESeq Tick();
  bool Running() const { return !run_.Idle(); }
  // Steps accepted so far (the progress bar).
  int Accepted() const { return accepted_; }
  void SetWaitLimitMs(uint32_t ms) { cmd_.SetWaitLimitMs(ms); }

 private:
  enum class EStep { kIdle, kSend, kWait, kCount };
  // The code a step fails the run with: a step that could not be queued,
  // refused, or not answered.
  static constexpr int kErrStep = 1;
  int StpSend();
  int StpWait();

  TStepRunner<EStep> run_;
  CCntlrCmdWait cmd_;
  int axis_ = -1;
  int accepted_ = 0;
  ESeq result_ = ESeq::kRunning;
};

// An item of the register image as wide as the map says (one or two
// registers).
uint32_t MapItemValue(int axis, MapItemRef it);

// The confirmation the motion check of the parameter reset and program
// clearing asks for: true when PPST bit 1 says the axis moves.
bool IsPrssAxisMoving(int axis);

}  // namespace tavi
