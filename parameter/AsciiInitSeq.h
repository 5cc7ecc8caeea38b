#pragma once
// The initialisation of an old-protocol controller, free of widgets: the
// reset for initialisation, the raw parameters of AsciiInitWrites, the
// store of the parameter area and of every position, and on the first
// model a home return. Start() queues everything and checks every frame;
// the dialog then runs Tick() on its timer until the last position's store
// has been answered.
//
// While it runs it holds the axis (AxisBusyMask); the axis is given back
// on every way out. The wait has a deadline and ends when the axis drops.
#include <cstdint>

#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "parameter/AsciiInitRules.h"

namespace tavi {

class CAsciiInitSeq {
 public:
  static constexpr uint32_t kWaitLimitMs = 120000;

  CAsciiInitSeq();
  ~CAsciiInitSeq();
  // Queues the whole initialisation of checked values: false when another
  // job holds the axis or a frame could not be queued (nothing more is
  // queued, nothing runs).
  [[nodiscard]] bool Start(int axis, const SAsciiInitInput& in);
  // ESeq::kRunning while it waits (and when nothing runs); how it ended
  // once, in the tick it ended: kDone, or kLost when the axis dropped or the
  // last store was not answered before the deadline.
  [[nodiscard]] ESeq Tick();
  bool Running() const { return !run_.Idle(); }
  // The gauge: positions stored so far of Positions().
  int Stored() const;
  int Positions() const { return count_; }

 private:
  enum class EStep { kIdle, kWait, kCount };
  int StpWait();

  TStepRunner<EStep> run_;
  int axis_ = -1;
  int count_ = 0;
  ESeq result_ = ESeq::kRunning;
  CAxisHold hold_;
};

}  // namespace tavi
