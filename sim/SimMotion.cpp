/*
 * Works out a constant-speed move from its start values and the time asked, so nothing has to be
 * stepped between calls.
 */
#include "sim/SimMotion.h"

#include <cstdlib>

namespace tavi::sim {

void CSimMotion::Start(int32_t from, int32_t to, int32_t speed, uint32_t nowMs) {
  from_ = from;
  to_ = to;
  speed_ = speed < 0 ? -speed : speed;
  startMs_ = nowMs;
  active_ = speed_ != 0 && from != to;
}

bool CSimMotion::Moving(uint32_t nowMs) const {
  if (!active_) return false;
  const int64_t dist = std::llabs(int64_t(to_) - from_);
  // Cross-multiplied so that no division rounds: 100 units at 50 per second still move at 1999 ms
  // (99,950 < 100,000) but not at 2000.
  return int64_t(nowMs - startMs_) * speed_ < dist * 1000;
}

int32_t CSimMotion::Position(uint32_t nowMs) const {
  if (!Moving(nowMs)) return to_;
  const int64_t run = int64_t(nowMs - startMs_) * speed_ / 1000;
  return static_cast<int32_t>(to_ > from_ ? from_ + run : from_ - run);
}

int32_t CSimMotion::Speed(uint32_t nowMs) const {
  if (!Moving(nowMs)) return 0;
  return to_ > from_ ? speed_ : -speed_;
}

}  // namespace tavi::sim
