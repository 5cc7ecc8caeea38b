/*
 * Turns the page's texts into scaled integers and passes them through the start checks in a fixed
 * order, stopping at the first refusal. Limits and plan times come from the tuning library's
 * function table, while questions, parameter writes and reads of the window go through
 * ITestRunStartUi. Later steps build on earlier ones: the velocity is lowered to what the distance
 * allows before the acceleration limit, the times and the pattern are judged with it, and the
 * parameter writes wait until the numbers have passed.
 */
#include "tuning/testrun/TestRunStart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/NumUtil.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

// The text "12.345" with d = 3 gives 12345. The sign is kept, so callers test the lower bound
// themselves, and *out is untouched on failure.
bool TextToScaled(std::string_view text, int d, int32_t* out) {
  double v = 0;
  if (!ParseDecimal(text, &v)) return false;
  const double s = v * std::pow(10.0, d);
  // The negated comparison also refuses NaN, and it keeps the rounding below within 32 bits.
  if (!(std::fabs(s) < 2147483647.0)) return false;
  *out = RoundToInt(s);
  return true;
}

namespace {

using R = STestRunStartResult;

R Refuse(R::Kind what, int code, int focus = R::kFocusNone, int32_t value = 0) {
  R r;
  r.What = what;
  r.Code = code;
  r.Focus = focus;
  r.Value = value;
  return r;
}
R ToolError(int code, int focus = R::kFocusNone) { return Refuse(R::kToolError, code, focus); }

}  // namespace

// With Maxv 8000 (80000), a load limit of 75000 and an actuator limit of 120.5 (120500), *vmax
// becomes 75000. The product is formed in 64 bits so that Maxv times 10 cannot overflow. *vmax is
// written only on success.
int TestRunVelLimit(const RavEriZeviFnTbl& fn, const STestRunStartIn& in, int64_t* vmax) {
  const double leadMm = in.Lead / 1000.0;
  double m1 = 0;
  int32_t m2 = 0;
  if (!fn.GetMaxVelRavEriZevi || fn.GetMaxVelRavEriZevi(in.NoModel, leadMm, in.Stroke, &m1) != 0)
    return kTrErrAtrFile;
  if (!fn.GetMaxVelCrrspndLoadCrrier_RavEriZevi ||
      fn.GetMaxVelCrrspndLoadCrrier_RavEriZevi(in.NoModel, leadMm, in.LoadCrrier, in.Attitude, &m2) != 0)
    return kTrErrModel;
  *vmax = std::min({int64_t(in.Maxv) * 10, int64_t(m2), int64_t(std::floor(m1 * 1000))});
  return 0;
}

R ChkTestRunStart(const RavEriZeviFnTbl& fn, const STestRunStartIn& in, ITestRunStartUi& ui) {
  // 1. A restart left pending by an earlier write.
  if (ui.RestartPending()) {
    if (!ui.OfferRestart()) return Refuse(R::kStopped, 0);
    ui.RefreshGainTestRun();
  }
  // 2. Positions (0.001 mm) inside the effective stroke, not equal.
  int32_t end = 0;
  if (const int sts = ui.PosStrokeEnd(&end); sts != 0) return ToolError(kTrErrNoData);
  int32_t s = 0, e = 0;
  if (!TextToScaled(in.TextStart, 3, &s) || s < 0 || s > end) return ToolError(kTrErrPos, R::kFocusStart);
  // Equal positions are blamed on the end edit; past this line the distance is at least 1.
  if (!TextToScaled(in.TextEnd, 3, &e) || e < 0 || e > end || e == s)
    return ToolError(kTrErrPos, R::kFocusEnd);
  const int32_t d = std::abs(e - s);
  // 3, 4. Accelerations (0.01 G) and the axis's limits.
  int32_t a = 0, b = 0;
  if (!TextToScaled(in.TextAcc, 2, &a) || a < 1) return ToolError(kTrErrAccDcl, R::kFocusAcc);
  if (!TextToScaled(in.TextDcl, 2, &b) || b < 1) return ToolError(kTrErrAccDcl, R::kFocusDcl);
  // Both texts are converted before either limit is tested, so an unreadable deceleration is
  // reported ahead of an acceleration that is too high.
  if (a > in.Maxa) return ToolError(kTrErrLimits, R::kFocusAcc);
  if (b > in.Maxd) return ToolError(kTrErrLimits, R::kFocusDcl);
  // 5. The smallest velocity limit (0.001 mm/s).
  const double leadMm = in.Lead / 1000.0;
  int64_t vmax = 0;
  if (const int code = TestRunVelLimit(fn, in, &vmax); code != 0) return ToolError(code);
  // 6, 7. The velocity, lowered to the triangle profile's.
  int32_t v = 0;
  if (!TextToScaled(in.TextVel, 3, &v) || v < 1) return ToolError(kTrErrVel, R::kFocusVel);
  // v is a 32-bit value above vmax here, so the cast cannot overflow upwards.
  if (v > vmax) return Refuse(R::kTooLarge, 0, R::kFocusVel, int32_t(vmax));
  int32_t vTri = 0;
  if (!fn.CalcMaxVelRunningTriangleTaktTimeCalc ||
      fn.CalcMaxVelRunningTriangleTaktTimeCalc(d, a, b, &vTri) != 0)
    return ToolError(kTrErrAccDcl);
  // A velocity the distance cannot reach is no refusal: 500000 with a triangle peak of 320000 goes
  // on as 320000, and the remaining checks and the result use that.
  v = std::min(v, vTri);
  // 8. The acceleration limit of the mode.
  const int sm = in.AccMode == 1 ? 1 : 0;
  // S-motion is judged with ratio 100 and gain 90, the same pair WrtValSMotion writes for this
  // mode in step 12.
  const int ratio = 100 * sm, gainFf = 90 * sm;
  int32_t amax = 0;
  if (ui.MaxAccLimtSMotion(v, ratio, gainFf, sm, &amax) != 0) return ToolError(kTrErrAtrFile);
  // The axis's own limit has already passed above, so only the mode's limit can refuse here; m is
  // handed back as the largest value to enter.
  if (const int32_t m = std::min(in.Maxa, amax); m < a) return Refuse(R::kTooLarge, 0, R::kFocusAcc, m);
  if (const int32_t m = std::min(in.Maxd, amax); m < b) return Refuse(R::kTooLarge, 0, R::kFocusDcl, m);
  // 9. Acceleration and deceleration take time.
  bool timesOk = false;
  if (ui.JudgeTimeAccDcl(d, v, a, b, ratio, gainFf, sm, &timesOk) != 0) return ToolError(kTrErrAccDcl);
  if (!timesOk) return ToolError(kTrErrTimeAccDcl);
  // 10. The pattern check.
  if (const int c = ChkPtnTestRun(fn, in.PtnAxis, d, v, a, b); c != 0)
    return ToolError(c == kTrErrLowVel ? kTrErrLowVel : kTrErrShortMove);
  // 11. S-motion: run as a trapezoid, or the overshoot risk.
  if (sm) {
    int32_t trapezoid = 0;
    if (!fn.ChkPtnRun_DrvTrapzoidCoercion) return ToolError(kTrErrAtrFile);
    if (const int32_t st = fn.ChkPtnRun_DrvTrapzoidCoercion(d, v, a, b, &trapezoid); st != 0)
      return Refuse(R::kLibError, st);
    // A run forced to a trapezoid asks its own question and skips the overshoot judgement.
    if (trapezoid == 1) {
      if (!ui.Question(ITestRunStartUi::kAskTrapezoid)) return Refuse(R::kStopped, 0);
    } else {
      int32_t risk = 0;
      if (!fn.JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi) return ToolError(kTrErrAtrFile);
      const int32_t st = fn.JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(
          in.NoModel, leadMm, in.Stroke, in.LoadCrrier, in.CffcntFrctnViscs, in.TrqFrctnDynamic,
          ui.FeedfrwrdOfSet(in.GainSet), d, in.Attitude, in.KindMotor, 100, 90, v, a, b,
          in.PtnAxis.VariantDrv, &risk);
      if (st != 0) return Refuse(R::kLibError, st);
      if (risk == 1 && !ui.Question(ITestRunStartUi::kAskOvershoot)) return Refuse(R::kStopped, 0);
    }
  }
  // 12. The run mode's parameters.
  if (ui.RunModeNeedsChange(in.GainSet, in.AccMode)) {
    if (!ui.Question(ITestRunStartUi::kAskRunMode)) return Refuse(R::kStopped, 0);
    if (ui.WrtValSMotion(in.GainSet, in.AccMode) != 0) return ToolError(kTrErrRunMode);
    // The write can leave a restart pending. The run ends without a message, and the next start
    // offers the restart in step 1.
    if (ui.RestartPending()) return Refuse(R::kStopped, 0);
  }
  // 13, 14. Gains shown; the plan's times.
  ui.RefreshGainTestRun();
  double t[4] = {};
  if (!fn.CalcTimeRunAccUniformDclTaktTimeCalc ||
      fn.CalcTimeRunAccUniformDclTaktTimeCalc(
          in.NoModel, in.Lead, in.Stroke, in.LoadCrrier, in.CffcntFrctnViscs, in.TrqFrctnDynamic, d,
          in.Attitude, in.KindMotor, ratio, gainFf, v, a, b, sm, &t[0], &t[1], &t[2], &t[3]) != 0)
    return ToolError(kTrErrPlanTimes);
  // Only t[1] to t[3] are shown and summed, so t[0] is not tested. The negated form refuses NaN as
  // well.
  for (int i = 1; i < 4; ++i)
    if (!(t[i] >= 0 && t[i] <= 999999.0)) return ToolError(kTrErrPlanTimes);
  if (ui.ShowPlanTimes(t[1], t[2], t[3]) != 0) return ToolError(kTrErrPlanTimes);
  // 15, 16. Safety speed; one servo monitor at a time.
  ui.ChkSafetySpeed();
  if (const int axis = ui.SamplingAxis(); axis >= 0) return Refuse(R::kSampling, 0, R::kFocusNone, axis);
  // 17. Monitoring mode 1 or 2.
  const uint32_t nib = in.Fmnt & 0xF;
  if (nib != 1 && nib != 2) {
    if (!ui.Question(ITestRunStartUi::kAskMonitMode)) return Refuse(R::kStopped, 0);
    // Only the low nibble changes: 0x1234 is written as 0x1231.
    if (ui.WrtFmnt((in.Fmnt & ~0xFu) | 1u) != 0) return ToolError(kTrErrMonitMode);
    if (ui.RestartPending()) return Refuse(R::kNoRestart, 0);
    ui.ReadBufferGeometry();
  }
  R r;
  r.What = R::kStart;
  r.PlanMs = t[1] + t[2] + t[3];
  r.Distnc = d;
  r.Vel = v;
  r.Acc = a;
  r.Dcl = b;
  return r;
}

}  // namespace tavi
