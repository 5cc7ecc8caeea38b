/*
 * Answers the tuning interface from settable fields and closed-form motion arithmetic, so a test
 * can work out each expected number by hand. Duration gives the length of a move, and the sample
 * count, step and record calls derive from it and therefore agree with each other. Speed samples
 * the same profile for the records. The limits from ShortestRun are the preset values, not
 * computed from load or stroke.
 */
#pragma once
// A plain trapezoid motion standing in for the tuning library in tests and
// benchmarks of the simple two-end screen: 0.001 mm, 0.001 mm/s, 0.01 G.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "position/qv/QvRules.h"

namespace tavi::test {

class CQvTrapezoid : public IQvTuning {
 public:
  int32_t MaxLoadHoriz = 6000, MaxLoadVert = 2000;
  int32_t OptAcc[2] = {50, 60};        // 0.01 G
  int32_t OptVel[2] = {300000, 250010};  // 0.001 mm/s
  int Status = 0;                       // returned by every call
  int32_t ExtraRecords = 0;             // records reported beyond the buffer

  SQvLoads Setting;                     // loads and posture
  bool Accepts = true;                  // LoadSetting's answer

  bool LoadSetting() override { return Accepts; }
  SQvLoads Loads() const override { return Setting; }
  void SetLoads(const SQvLoads& l) override { Setting = l; }
  // Side indexes the two-element presets, so it must be 0 or 1. The outputs are filled even when
  // Status reports an error.
  int ShortestRun(int side, int32_t, bool, int32_t, int32_t, bool, int32_t* acc, int32_t* vel) override {
    *acc = OptAcc[side];
    *vel = OptVel[side];
    return Status;
  }
  int SampleCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t step, int16_t, int32_t* count) override {
    *count = int32_t(std::ceil(Duration(dist, vel, acc, dcl) / step)) + 1;
    return Status;
  }
  int StepForCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int16_t, int32_t count, int32_t* step) override {
    *step = int32_t(std::ceil(Duration(dist, vel, acc, dcl) / (count - 1)));
    return Status;
  }
  int VelocityRecords(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t, int32_t step, int32_t, int16_t,
                      int32_t, bool, int32_t* buf, int32_t* n, int32_t cap) override {
    const double t = Duration(dist, vel, acc, dcl);
    const int32_t want = int32_t(std::ceil(t / step)) + 1;
    for (int32_t i = 0; i < std::min(want, cap); ++i) buf[i] = int32_t(Speed(i * double(step), dist, vel, acc, dcl));
    *n = want + ExtraRecords;
    return Status;
  }
  int32_t MaxLoad(bool vertical) override { return vertical ? MaxLoadVert : MaxLoadHoriz; }

  // Duration in ms of the move.
  static double Duration(int32_t dist, int32_t vel, int32_t acc, int32_t dcl) {
    const double d = dist / 1000.0, v = std::max(vel, 1) / 1000.0;  // mm, mm/s
    // A dcl of 0 or less means the deceleration equals acc.
    const double a = std::max(acc, 1) * 98.0665, b = std::max(dcl > 0 ? dcl : acc, 1) * 98.0665;  // mm/s^2
    const double ramp = v * v / (2 * a) + v * v / (2 * b);
    if (ramp <= d) return 1000.0 * (v / a + v / b + (d - ramp) / v);
    // The move is too short to reach vel, so the peak is the speed whose two ramps together cover
    // exactly d.
    const double vp = std::sqrt(2 * d * a * b / (a + b));
    return 1000.0 * (vp / a + vp / b);
  }
  static double Speed(double tMs, int32_t dist, int32_t vel, int32_t acc, int32_t dcl) {
    const double total = Duration(dist, vel, acc, dcl) / 1000.0, t = tMs / 1000.0;
    const double a = std::max(acc, 1) * 98.0665, b = std::max(dcl > 0 ? dcl : acc, 1) * 98.0665;
    // The lowest of cruise speed, rising ramp and falling ramp applies; past the end the result is
    // 0.
    const double v = std::min(std::max(vel, 1) / 1000.0, std::min(a * t, b * std::max(0.0, total - t)));
    return v * 1000.0;
  }
};

}  // namespace tavi::test
