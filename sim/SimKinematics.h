#pragma once
// How a simulated axis moves: trapezoid speed profiles (accelerate, cruise,
// decelerate) in the simulator's own clock, which runs in real time unless
// a test sets a clock of its own, so that a test can let a long move pass
// in no time.
#include <cstdint>
#include <functional>
#include <vector>

namespace tavi::sim {

// The simulator's millisecond clock (the platform clock unless set).
uint32_t SimNowMs();
// Sets the clock of every simulated controller; empty: the platform clock.
void SetSimClock(std::function<uint32_t()> clock);

// One axis's motion in any length unit: a chain of constant-acceleration
// segments from a start time, then rest. Speeds are units per second,
// accelerations units per second squared (taken as positive).
class CSimProfile {
 public:
  // The axis rests at p.
  void SetPosition(double p);
  // From its state at nowMs to target: a move that reverses first when it
  // runs the other way or cannot stop in time, slows to `speed` when
  // faster, and ends at rest exactly on the target. A speed of 0 or less
  // stops the axis instead.
  void MoveTo(double target, double speed, double acc, double dec, uint32_t nowMs);
  // Decelerates at dec to rest.
  void Stop(double dec, uint32_t nowMs);
  // Rest at once where the axis is (an emergency stop).
  void Halt(uint32_t nowMs);

  double Position(uint32_t nowMs) const;
  double Speed(uint32_t nowMs) const;  // signed
  bool Moving(uint32_t nowMs) const;
  // Where the axis comes to rest.
  double End() const { return end_; }

 private:
  struct Seg {
    double t0;   // s from base_
    double p0;
    double v0;
    double a;
    double dur;  // s
  };
  // State at nowMs, and the chain cleared to start from there.
  void Rebase(uint32_t nowMs, double* p, double* v);
  double Secs(uint32_t nowMs) const;
  const Seg* SegAt(double t) const;

  uint32_t base_ = 0;
  std::vector<Seg> segs_;
  double end_ = 0;
};

// The end of a home return: once the axis rests and its least time (until
// endMs) has passed, *homing goes off, *home on and the axis stands at 0.
// True at that moment.
bool FinishHome(CSimProfile* p, bool* homing, bool* home, uint32_t endMs, uint32_t nowMs);

}  // namespace tavi::sim
