#pragma once
// The pace of a sampling timer that is stopped while it works and started
// again afterwards: the interval to the next tick is counted from when the
// last tick was due, not from when its work ended, so that the samples
// keep the period the chart's X axis gives them. A tick more than a period
// early or late (the event loop held up) starts the pace anew.
//
//   pacer.Start(TimeGetMs());                 // with timer->start(period)
//   timer->start(pacer.Next(TimeGetMs()));    // at the end of each tick
#include <algorithm>
#include <cstdint>

namespace tavi {

class CTickPacer {
 public:
  explicit CTickPacer(int periodMs) : period_(periodMs) {}
  int Period() const { return period_; }
  // The timer was started now for its first tick.
  void Start(uint32_t nowMs) { due_ = nowMs + uint32_t(period_); }
  // A tick ran at nowMs: the interval to the next one.
  int Next(uint32_t nowMs) {
    const int32_t late = int32_t(nowMs - due_);
    if (late > period_ || late < -period_) due_ = nowMs;
    due_ += uint32_t(period_);
    return std::max<int32_t>(0, int32_t(due_ - nowMs));
  }

 private:
  int period_;
  uint32_t due_ = 0;
};

}  // namespace tavi
