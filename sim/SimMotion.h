#pragma once
// A simple motion of a simulated axis: the position runs from where it is
// to a target at a constant speed, in whatever units the controller
// reports. The kinematics of real moves (ramps, jog, homing) can drive it
// through Start.
#include <cstdint>

namespace tavi::sim {

class CSimMotion {
 public:
  // From `from` to `to` at `speed` units per second (taken as positive),
  // starting at nowMs. A zero speed arrives at once.
  void Start(int32_t from, int32_t to, int32_t speed, uint32_t nowMs);
  void Stop() { active_ = false; }
  // Position and signed speed at nowMs (speed 0 once arrived).
  int32_t Position(uint32_t nowMs) const;
  int32_t Speed(uint32_t nowMs) const;
  bool Moving(uint32_t nowMs) const;
  int32_t Target() const { return to_; }
  // The position of an axis that rests at `rest` unless this motion still
  // runs towards it (a move of another kind since ends the motion).
  int32_t Live(int32_t rest, uint32_t nowMs) const { return Moving(nowMs) && to_ == rest ? Position(nowMs) : rest; }
  bool RunsTo(int32_t rest, uint32_t nowMs) const { return Moving(nowMs) && to_ == rest; }

 private:
  bool active_ = false;
  int32_t from_ = 0, to_ = 0, speed_ = 0;
  uint32_t startMs_ = 0;
};

}  // namespace tavi::sim
