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

#include "data/AxisHold.h"
#include "parameter/AsciiInitRules.h"

namespace tavi {

class CAsciiInitSeq {
 public:
  enum Result : int { kRunning = 0, kDone = 1, kFailed = -1, kLost = -2 };
  static constexpr uint32_t kWaitLimitMs = 120000;

  ~CAsciiInitSeq();
  // Queues the whole initialisation of checked values: 0, or kFailed when
  // another job holds the axis or a frame could not be queued (nothing
  // more is queued, nothing runs).
  int Start(int axis, const SAsciiInitInput& in);
  int Tick();
  bool Running() const { return running_; }
  // The gauge: positions stored so far of Positions().
  int Stored() const;
  int Positions() const { return count_; }

 private:
  void End();
  int axis_ = -1;
  int count_ = 0;
  bool running_ = false;
  uint32_t startMs_ = 0;
  CAxisHold hold_;
};

}  // namespace tavi
