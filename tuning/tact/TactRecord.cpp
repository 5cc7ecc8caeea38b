/*
 * Converts the tuning window's working values into the calculator's integer record. Scaled values
 * come first, then the attenuation rate and bands, the method code, and finally the gain sets,
 * whose source depends on Online and CapTuningMethod. Everything is gathered in a local record
 * that is copied out as the last step, so any failing library call can return early.
 */
#include "tuning/tact/TactRecord.h"

#include <cmath>

namespace tavi::tact {

namespace {

// Rounds halves away from zero, where a plain cast would truncate: 2.5 becomes 3, not 2. The
// rounded value has to fit T.
template <class T>
T Rounded(double v) {
  return T(std::lround(v));
}

}  // namespace

int TactRecordOfWindow(const RavEriZeviFnTbl& rav, const STactRecordIn& in, SDatTactTimeCalc* out) {
  const SDatRcrdAdjsted& r = in.Rec;
  const int32_t model = r.NoModel;
  const double lead = in.Lead / 1000.0;
  const int32_t stroke = r.Stroke;
  const double jt = in.InrtiaTotal, bm = in.CffcntFrctnViscs;
  // A table entry that is null counts as a failure, just like a nonzero return code.
  const auto ok = [](auto fn, auto... args) { return fn && fn(args...) == 0; };
  SDatTactTimeCalc d;
  d.NoModel = r.NoModel;
  d.Lead = in.Lead;
  d.Stroke = r.Stroke;
  d.LoadCrrier = r.LoadCrrier;
  d.CffcntFrctnViscs = Rounded<int32_t>(in.CffcntFrctnViscs * 1e9);
  d.TrqFrctnDynamic = Rounded<int32_t>(in.TrqFrctnDynamic * 1e6);
  d.InrtiaTotal = Rounded<int32_t>(in.InrtiaTotal * 1e9);
  if (in.CapTuningMethod) {
    d.RateAttnuatn = uint16_t(r.RateAttnTuned);
    d.BandCntrlVel = uint16_t(r.BandVelTuned);
  } else {
    int32_t rate = 0, noStroke = 0;
    double band = 0;
    // The order matters: the second call finds noStroke, which the third needs to look up the
    // band, and || stops at the first failure.
    if (!ok(rav.GetRateAttnuatnFromAtrDatStrokeRavEriZevi, model, lead, stroke, &rate) ||
        !ok(rav.GetNoAtrDatStrokeRavEriZevi, model, lead, stroke, &noStroke) ||
        !ok(rav.GetBandCntrlVelFromAtrDatStrokeRavEriZevi, noStroke, &band))
      return kErrTactOpen;
    d.RateAttnuatn = uint16_t(rate);
    d.BandCntrlVel = Rounded<uint16_t>(band);
  }
  double bandC = 0, bandF = 0;
  if (!ok(rav.CalcBandCntrlCrrntWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(in.NoRuleSmplTune),
          &bandC) ||
      !ok(rav.CalcBandFilterTrqWithArgInrtiaRavEriZevi, model, lead, stroke, jt, bm, int32_t(in.NoRuleSmplTune),
          &bandF))
    return kErrTactOpen;
  d.BandCntrlCrrnt = Rounded<int32_t>(bandC);
  d.BandFilterTrq = Rounded<int32_t>(bandF);
  // The record's own method code wins: anything but -1 there gives -2, whatever NoRule holds. With
  // CodeMethod -1, a NoRule of -1 gives -1 and any other rule passes NoRuleSmplTune on.
  d.CodeMethod = r.CodeMethod != -1 ? int16_t(-2) : r.NoRule == -1 ? int16_t(-1) : int16_t(in.NoRuleSmplTune);
  d.NoDirManual = r.NoDirManual;
  d.NoContentsManual = r.NoContentsManual;
  d.Attitude = uint16_t(in.Attitude);
  d.KindMotor = uint16_t(in.KindMotor);
  d.VariantDrv = uint16_t(in.VariantDrv);
  // The velocity loop P gain of the tuned velocity band.
  const auto tunedSet = [&](SGainSetTact* g) {
    double p = 0;
    if (!ok(rav.CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, model, jt, bm,
            double(r.BandVelTuned), &p))
      return false;
    *g = {r.GainPosTuned, r.GainFfTuned, Rounded<int16_t>(p)};
    return true;
  };
  if (!in.Online) {
    d.WidthPosDflt = 100;
    if (in.CapTuningMethod) {
      SGainSetTact g;
      if (!tunedSet(&g)) return kErrTactOpen;
      d.GainSet.fill(g);
    } else {
      int32_t pos = 0, ff = 0, ref = 0;
      double p = 0;
      if (!ok(rav.GetGainPosFromAtrDatStrokeRavEriZevi, model, lead, stroke, &pos) ||
          !ok(rav.GetGainPosFeedfrwrdRavEriZevi, model, lead, stroke, &ff) ||
          !ok(rav.GetLoadCrrierRefrnceGainRavEriZevi, model, lead, stroke, &ref))
        return kErrTactOpen;
      // Motor kind 2 has its own library function, which takes the drive variant instead of the
      // friction and the method. The other branch reads d.CodeMethod, so that field must be set
      // before this point.
      const bool velOk = in.KindMotor == 2
                             ? ok(rav.CalcGainPrprtnlLoopVel24V_PM_RavEriZevi, model, lead, ref, stroke,
                                  int32_t(in.VariantDrv), &p)
                             : ok(rav.CalcGainPrprtnlLoopVelRavEriZevi, model, lead, ref, bm, stroke,
                                  int32_t(d.CodeMethod), &p);
      if (!velOk) return kErrTactOpen;
      d.GainSet.fill({int16_t(pos), int16_t(ff), Rounded<int16_t>(p)});
    }
  } else {
    // Scales INP to 0.001 mm: an Inp of 10 gives 100, the same width as the offline default.
    d.WidthPosDflt = in.Inp * 10;
    // Each set starts six values after the previous one, so set 2 reads entries 12, 13 and 14. A
    // servo gain number of 3 is stored as 3 * 5 + 5 = 20.
    for (size_t g = 0; g < 4; ++g)
      d.GainSet[g] = {int16_t(in.ParaInitVal[6 * g] * 5 + 5), int16_t(in.ParaInitVal[6 * g + 1]),
                      int16_t(in.ParaInitVal[6 * g + 2])};
    if (in.CapTuningMethod) {
      // A set number outside 0..3 falls back to set 0. Only the chosen set takes the tuned gains,
      // and the other three keep the values read above.
      const int s = r.NoGainSetTuned >= 0 && r.NoGainSetTuned <= 3 ? r.NoGainSetTuned : 0;
      if (!tunedSet(&d.GainSet[size_t(s)])) return kErrTactOpen;
    }
  }
  d.ValSMotionInit = in.ValSMotionInit;
  *out = d;
  return 0;
}

}  // namespace tavi::tact
