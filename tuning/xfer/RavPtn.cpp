/*
 * Wraps calls to the tuning library that limit or judge a run pattern, using function pointers
 * from a table that may lack entries. Each function checks its pointers first, calls the library,
 * and then narrows or converts the result for the caller. The first two turn a failure or an
 * exception into one tool error, while the last two hand back the library's own status, or -1 when
 * the entry is missing.
 */
#include "tuning/xfer/RavPtn.h"

#include <algorithm>
#include <cmath>

namespace tavi::xfer {

int GetMaxAccLimtSMotion(const RavEriZeviFnTbl& rav, const SActRav& act, int32_t vel, int32_t load, int ratioSMotion,
                         int gainWord, int flg, uint16_t* acc) {
  if (!rav.GetMaxAccCrrspndVelTingeSMotion_RavEriZevi || !rav.GetMaxAccRavEriZevi) return kErrPtnFastest;
  int32_t a = 0, m = 0;
  try {
    // The smaller of the two results is used and then held to 0..65535 so that it fits *acc: 70000
    // and 80000 give 65535.
    if (rav.GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(act.NoModel, act.Lead, act.Stroke, load, act.CffcntFrctnViscs,
                                                        act.TrqFrctnDynamic, act.Attitude, act.KindMotor,
                                                        ratioSMotion, gainWord, vel, flg, &a) != 0 ||
        rav.GetMaxAccRavEriZevi(act.NoModel, act.Lead, act.Attitude, &m) != 0)
      return kErrPtnFastest;
  } catch (...) {
    return kErrPtnFastest;
  }
  *acc = uint16_t(std::clamp(std::min(a, m), 0, 65535));
  return 0;
}

int SetPtnRunFastest(const RavEriZeviFnTbl& rav, const SActRav& act, tact::SPtnRunTactTime* p, int gainWord, int flg) {
  if (!rav.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi ||
      !rav.CalcMaxVelRunningTriangleTaktTimeCalc)
    return kErrPtnFastest;
  int16_t a = 0;
  int32_t vel = 0, velTri = 0;
  try {
    if (rav.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
            act.NoModel, act.Lead, act.Stroke, p->LoadCrrier, act.CffcntFrctnViscs, act.TrqFrctnDynamic,
            act.Attitude, act.KindMotor, p->Distnc, p->RatioSMotion, gainWord, flg, &a, &vel) != 0)
      return kErrPtnFastest;
    p->Vel = vel;
    p->Acc = p->Dcl = uint16_t(a);
    // p already holds the new Vel, Acc and Dcl at this point, so after an error its contents are
    // not a finished pattern.
    if (rav.CalcMaxVelRunningTriangleTaktTimeCalc(p->Distnc, a, a, &velTri) != 0) return kErrPtnFastest;
  } catch (...) {
    return kErrPtnFastest;
  }
  // Over a short distance braking starts before the library's velocity is reached: 500000 with a
  // triangular top of 320000 becomes 320000.
  p->Vel = std::min(p->Vel, velTri);
  p->TimeDwell = 0;
  return 0;
}

int GetPosStrokeEnd(const RavEriZeviFnTbl& rav, int32_t noModel, double lead, int32_t stroke, int32_t* pos) {
  if (!rav.GetOffsetStrokeEfct_RavEriZevi) return -1;
  double off = 0;
  const int32_t s = rav.GetOffsetStrokeEfct_RavEriZevi(noModel, lead, stroke, &off);
  // Example for a status of 0: stroke 200 with an offset of 0.5 gives 200500.
  if (s != 0) return s;
  *pos = int32_t(std::lround((stroke + off) * 1000));
  return 0;
}

int JudgeTimeAccDcl(const RavEriZeviFnTbl& rav, const SPtnTimeArgs& a, uint8_t* flg) {
  if (!rav.CalcTimeRunAccUniformDclTaktTimeCalc) return -1;
  // Only t[1] and t[3] are judged; if either is 0, *flg becomes 0. On a nonzero status *flg is
  // left alone.
  double t[4] = {};
  const int32_t s = rav.CalcTimeRunAccUniformDclTaktTimeCalc(
      a.NoModel, a.Lead, a.Stroke, a.Load, a.CffcntFrctnViscs, a.TrqFrctnDynamic, a.Distnc, a.Attitude, a.KindMotor,
      a.RatioSMotion, a.GainFeedfrwrd, a.Vel, a.Acc, a.Dcl, a.FlgSMotion, &t[0], &t[1], &t[2], &t[3]);
  if (s != 0) return s;
  *flg = (t[1] > 0 && t[3] > 0) ? 1 : 0;
  return 0;
}

}  // namespace tavi::xfer
