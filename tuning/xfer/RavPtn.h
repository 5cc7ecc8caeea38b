#pragma once
// Limits of a run pattern through the tuning library, shared by the test
// run, the identification and the cycle-time window: the largest
// acceleration under S-motion, the fastest pattern over a distance, the
// stroke end and whether a pattern has acceleration and deceleration phases.
#include <cstdint>

#include "tunelib/RavEriZeviTbl.h"
#include "tuning/tact/TactCalc.h"

namespace tavi::xfer {

constexpr int kErrPtnFastest = 38;  // tool error: the fastest pattern could not be set

// The actuator as the library's pattern operations take it.
struct SActRav {
  int32_t NoModel = 0;
  double Lead = 0;      // mm (rotary: the gear ratio)
  int32_t Stroke = 0;   // mm
  double CffcntFrctnViscs = 0;
  double TrqFrctnDynamic = 0;
  int32_t KindMotor = 0;
  int32_t Attitude = 0;
};

// The acceleration the S-motion run reaches at vel, lowered to the
// actuator's maximum: 0, or 38 when a library call fails.
int GetMaxAccLimtSMotion(const RavEriZeviFnTbl& rav, const SActRav& act, int32_t vel, int32_t load, int ratioSMotion,
                         int gainWord, int flg, uint16_t* acc);
// Fills Vel, Acc, Dcl of p (from LoadCrrier, Distnc, RatioSMotion) with the
// shortest-time run, Vel lowered to the triangular profile's top; TimeDwell
// 0; the other fields left. 0, or 38.
int SetPtnRunFastest(const RavEriZeviFnTbl& rav, const SActRav& act, tact::SPtnRunTactTime* p, int gainWord, int flg);
// (stroke + the library's offset) x 1000 in 0.001 mm; the library's status
// (the output left alone when it is not 0).
int GetPosStrokeEnd(const RavEriZeviFnTbl& rav, int32_t noModel, double lead, int32_t stroke, int32_t* pos);

// The fifteen values of a pattern's phase-time computation, in the library's order.
struct SPtnTimeArgs {
  int32_t NoModel = 0, Lead = 0, Stroke = 0, Load = 0;
  double CffcntFrctnViscs = 0, TrqFrctnDynamic = 0;
  int32_t Distnc = 0, Attitude = 0, KindMotor = 0, RatioSMotion = 0, GainFeedfrwrd = 0;
  int32_t Vel = 0, Acc = 0, Dcl = 0, FlgSMotion = 0;
};
// *flg = 1 when the pattern has both an acceleration and a deceleration
// phase (the second and fourth times above 0), else 0; the library's status.
int JudgeTimeAccDcl(const RavEriZeviFnTbl& rav, const SPtnTimeArgs& a, uint8_t* flg);

}  // namespace tavi::xfer
