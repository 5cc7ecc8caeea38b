#pragma once
// Deadline for a transfer that runs as timer-driven steps: each tick the
// owner hands in what moves while the transfer makes progress (its step,
// the counters the reply handlers advance); when none of it has changed for
// the limit, the transfer has stalled (a reply that never comes, a
// controller that never becomes ready).

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/Clock.h"

namespace tavi {

class CStallWatch {
 public:
  static constexpr uint32_t kDefaultLimitMs = 30000;

  void SetLimitMs(uint32_t ms) { limitMs_ = ms; }
  uint32_t LimitMs() const { return limitMs_; }

  // A new transfer, or nothing to watch: the next check starts the clock.
  void Forget() { seen_ = false; }

  // True once `progress` has stood still for the limit.
  bool Stalled(std::initializer_list<int64_t> progress, uint32_t nowMs) {
    return Stalled(progress.begin(), progress.size(), nowMs);
  }
  bool Stalled(const int64_t* progress, size_t n, uint32_t nowMs) {
    uint64_t sig = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) sig = (sig ^ static_cast<uint64_t>(progress[i])) * 1099511628211ull;
    if (!seen_ || sig != sig_) {
      seen_ = true;
      sig_ = sig;
      sinceMs_ = nowMs;
      return false;
    }
    return DiffTimeMs(nowMs, sinceMs_) >= limitMs_;
  }

 private:
  uint32_t limitMs_ = kDefaultLimitMs;
  uint32_t sinceMs_ = 0;
  uint64_t sig_ = 0;
  bool seen_ = false;
};

}  // namespace tavi
