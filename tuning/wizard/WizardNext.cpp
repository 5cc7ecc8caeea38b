/*
 * Works out the results of Next as plain values: texts are parsed and checked, the tuning library
 * is asked through its function table, and a refusal code or a filled result comes back.
 * NextModelNew and NextModelRcrd fill record, lead, motion type and friction, then share
 * CommonModel. NextLoad turns a typed load or identification values into inertia and friction,
 * from which CalcGainTuned computes the gains. Leads travel as integer thousandths and pass
 * through LeadLib when handed to the library.
 */
#include "tuning/wizard/WizardNext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tuning/wizard/WizardRcrd.h"

namespace tavi::wiz {

namespace {

// A library call through a slot that may be empty (a missing slot fails).
template <class F, class... A>
int32_t Call(F f, A... a) {
  return f ? int32_t(f(a...)) : -1;
}

SModelOut Refused(int code) {
  SModelOut o;
  o.Code = code;
  return o;
}

// Rounds halves away from zero and saturates: 12.5 gives 13, 3e9 gives 2147483647, NaN or infinity
// gives 0. Clamping comes first because the cast could not hold larger values.
int32_t ToInt32(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::llround(std::clamp(v, -2147483648.0, 2147483647.0)));
}

int16_t ToInt16(double v) { return int16_t(std::clamp(ToInt32(v), -32768, 32767)); }

// The friction values of the attribute data for a model and lead.
bool FrictionOf(const RavEriZeviFnTbl& fn, int model, int32_t lead, double* viscs, double* trq) {
  return Call(fn.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi, model, LeadLib(lead), viscs) == 0 &&
         Call(fn.GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi, model, LeadLib(lead), trq) == 0;
}

// The common part of Next on page 0: gain set and the largest load.
void CommonModel(const RavEriZeviFnTbl& fn, int32_t attitude, SModelOut* o) {
  // Rec.NoModel, Rec.Stroke and Lead must be filled in by now, so both callers run this last. A
  // tuned gain set of -1 becomes 0 here, while the record keeps its -1.
  o->NoGainSet = o->Rec.NoGainSetTuned != -1 ? o->Rec.NoGainSetTuned : 0;
  int32_t max = 0;
  if (Call(fn.GetMaxMassCrrierRavEriZevi, int32_t(o->Rec.NoModel), LeadLib(o->Lead), int32_t(o->Rec.Stroke), attitude,
           &max) != 0) {
    o->Code = 1;
    return;
  }
  if (max < 0) {
    o->Code = 71;
    return;
  }
  o->LoadMax = max;
}

}  // namespace

int TypeMotionOf(const RavEriZeviFnTbl& fn, int noModel, int32_t* type) {
  // Starting at -1 makes a call that succeeds without writing a type end as 27.
  int32_t t = -1;
  if (Call(fn.GetTypeMotionRavEriZevi, int32_t(noModel), &t) != 0) return 17;
  if (t != 0 && t != 1) return 27;
  *type = t;
  return 0;
}

SModelOut NextModelNew(const RavEriZeviFnTbl& fn, const SModelNewIn& in) {
  SModelOut o;
  if (Call(fn.GetDatRcrdAdjstedIntlizedRavEriZevi, &o.Rec) != 0) return Refused(17);
  // A new record has no gains before tuning of its own: the gains of set 0
  // go into the working record only.
  o.Org = o.Rec;
  int32_t model = -1;
  const std::u16string name = in.Model.toStdU16String();
  if (Call(fn.GetNoAtrDatActuatorRavEriZevi, name.c_str(), &model) != 0 || model < 0) return Refused(13);
  int32_t stroke = 0;
  // The stroke is checked before the lead, so with both wrong the answer is 2, not 14. The bound
  // of 32767 keeps the later cast to uint16_t exact.
  if (in.Stroke.trimmed().isEmpty() || CnvTextToValFrmt(in.Stroke, kFrmtStroke, &stroke) != 0 || stroke < 0 ||
      stroke > 32767)
    return Refused(2);
  int32_t lead = 0;
  if (CnvTextToValFrmt(in.Lead, kFrmtLead, &lead) != 0 || lead <= 0) return Refused(14);
  int32_t noStroke = -1, max = 0, min = 0;
  if (Call(fn.GetNoAtrDatStrokeRavEriZevi, model, LeadLib(lead), stroke, &noStroke) != 0) return Refused(1);
  if (noStroke < 0) return Refused(2);
  if (Call(fn.GetMaxStrokeRavEriZevi, model, &max) != 0 || Call(fn.GetMinStrokeRavEriZevi, model, &min) != 0)
    return Refused(1);
  if (stroke > max || stroke < min) return Refused(2);
  int32_t noLead = -1;
  if (Call(fn.GetNoAtrDatLeadRavEriZevi, model, LeadLib(lead), &noLead) != 0 || noLead < 0) return Refused(1);
  int16_t ver = 0;
  if (Call(fn.GetVerFileAtrDatActuatorRavEriZevi, &ver) != 0) return Refused(17);
  o.Rec.NoModel = uint16_t(model);
  o.Rec.NoLead = uint16_t(noLead);
  o.Rec.NoStroke = uint16_t(noStroke);
  o.Rec.Stroke = uint16_t(stroke);
  o.Rec.VerFileAtr = ver;
  o.Rec.KindDat = in.KindDat;
  o.Lead = lead;
  // Gains the initialised record already holds are kept; set 0 is used only when all of them are
  // empty.
  if (in.GainsSet0 && IsEmptyGainBefore(o.Rec)) {
    SetGainBefore(0, in.GainsSet0->data(), &o.Rec);
  }
  if (const int c = TypeMotionOf(fn, model, &o.TypeMotion)) return Refused(c);
  if (!FrictionOf(fn, model, lead, &o.CffcntFrctnViscs, &o.TrqFrctnDynamic)) return Refused(17);
  CommonModel(fn, in.Attitude, &o);
  return o.Code ? Refused(o.Code) : o;
}

SModelOut NextModelRcrd(const RavEriZeviFnTbl& fn, const std::vector<int>& cands, const QString& numText,
                        int32_t attitude) {
  if (cands.empty()) return Refused(1);
  int32_t n = 0;
  // The text is a position in cands, not a record No.: with cands {4, 9}, "2" selects record 9 and
  // "3" is refused with 24.
  if (CnvTextToValFrmt(numText, kFrmtNoRcrd, &n) != 0 || n < 1 || n > int32_t(cands.size())) return Refused(24);
  SModelOut o;
  o.NoRcrd = cands[size_t(n - 1)];
  if (Call(fn.GetDatRcrdAjstedRavEriZevi, int32_t(o.NoRcrd), &o.Rec) != 0) return Refused(17);
  o.Org = o.Rec;
  if (const int c = TypeMotionOf(fn, o.Rec.NoModel, &o.TypeMotion)) return Refused(c);
  double lead = 0;
  // NoLead refers to a lead or a gear ratio depending on the motion type, so TypeMotionOf has to
  // run first.
  const int32_t sts = o.TypeMotion == 0 ? Call(fn.GetLeadFromNoAtrDatLeadRavEriZevi, int32_t(o.Rec.NoLead), &lead)
                                        : Call(fn.GetRatioGearFromNoAtrDatLeadRavEriZevi, int32_t(o.Rec.NoLead), &lead);
  if (sts != 0) return Refused(17);
  // Back to integer thousandths, the inverse of LeadLib: 12.5 becomes 12500.
  o.Lead = ToInt32(lead * 1000);
  if (!IsEmptyIdent(o.Rec)) {
    o.Ident = true;
    o.InrtiaTotal = o.Rec.InrtiaIdent * 1e-9;
    o.TrqFrctnDynamic = o.Rec.TrqFrctnIdent * 1e-6;
    o.CffcntFrctnViscs = o.Rec.ViscsIdent * 1e-9;
  } else if (!FrictionOf(fn, o.Rec.NoModel, o.Lead, &o.CffcntFrctnViscs, &o.TrqFrctnDynamic)) {
    return Refused(17);
  }
  CommonModel(fn, attitude, &o);
  return o.Code ? Refused(o.Code) : o;
}

SLoadOut NextLoad(const RavEriZeviFnTbl& fn, const SLoadIn& in) {
  SLoadOut o;
  const auto refused = [](int code) {
    SLoadOut r;
    r.Code = code;
    return r;
  };
  const double lead = LeadLib(in.Lead);
  int32_t max = 0;
  const auto maxLoad = [&] {
    return Call(fn.GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi, int32_t(in.NoModel), lead, in.Stroke, in.Attitude,
                in.KindMotor, &max) == 0;
  };
  if (in.Typed) {
    if (in.Load.isEmpty()) return refused(73);
    int32_t load = 0;
    if (CnvTextToValFrmt(in.Load, in.TypeMotion == 0 ? kFrmtLoadLinear : kFrmtLoadRotary, &load) != 0)
      return refused(26);
    // Asked before the sign test, so a library failure gives 17 even for a negative load. A
    // negative max sets no limit here, whereas CommonModel refuses it.
    if (!maxLoad()) return refused(17);
    if (load < 0) return refused(26);
    if (max >= 0 && load > max) return refused(25);
    o.LoadCrrier = load;
    if (Call(fn.CalcInrtiaEquivalntRavEriZevi, int32_t(in.NoModel), lead, load, in.Stroke, &o.InrtiaTotal) != 0 ||
        !FrictionOf(fn, in.NoModel, in.Lead, &o.CffcntFrctnViscs, &o.TrqFrctnDynamic))
      return refused(17);
    return o;
  }
  if (in.Jt.isEmpty()) return refused(73);
  int32_t jt = 0, bm = 0, dm = 0;
  if (CnvTextToValFrmt(in.Jt, kFrmtIdent9, &jt) != 0 || CnvTextToValFrmt(in.Bm, kFrmtIdent9, &bm) != 0 ||
      CnvTextToValFrmt(in.Dm, kFrmtIdent6, &dm) != 0)
    return refused(17);
  // The parsed integers are scaled for the calculation and also kept unscaled for the record: a jt
  // of 1500 gives 1.5e-6 kgm².
  o.InrtiaTotal = jt * 1e-9;
  o.CffcntFrctnViscs = bm * 1e-9;
  o.TrqFrctnDynamic = dm * 1e-6;
  o.InrtiaIdent = jt;
  o.ViscsIdent = bm;
  o.TrqFrctnIdent = dm;
  double load = 0;
  if (Call(fn.CalcLoadCrrierFromInrtiaEquivalntRavEriZevi, int32_t(in.NoModel), lead, o.InrtiaTotal, in.Stroke,
           &load) != 0 ||
      !maxLoad())
    return refused(17);
  o.LoadCrrier = ToInt32(load);
  // An identified load over the limit is cut to it, where a typed one is refused with 25. The
  // inertia stays as identified and is not recomputed from the cut load.
  if (max >= 0 && o.LoadCrrier > max) o.LoadCrrier = max;
  return o;
}

int CalcGainTuned(const RavEriZeviFnTbl& fn, const SGainIn& in, SDatRcrdAdjsted* rec, STuned* out) {
  const int32_t model = in.NoModel;
  const double lead = LeadLib(in.Lead);
  const int32_t stroke = in.Stroke;
  const double jt = in.InrtiaTotal;
  // Viscous friction counts as 0 for method 0, and for method 2 unless ViscsManual is set.
  const double viscs = in.Method == 0 || (in.Method == 2 && !in.ViscsManual) ? 0.0 : in.CffcntFrctnViscs;
  double bandMin = 0, bandMax = 0, limLo = 0, limHi = 0;
  if (Call(fn.GetDatLimtrAdjstBandTgtAdjstrRavEriZevi, int32_t(2), &bandMin, &bandMax, &limLo, &limHi) != 0)
    return 30;
  if (in.Typed) {
    rec->InrtiaIdent = rec->ViscsIdent = rec->TrqFrctnIdent = 0;
  } else {
    rec->InrtiaIdent = ToInt32(jt * 1e9);
    // Takes the friction from in, not from viscs, so the record keeps it even when the calculation
    // leaves it out.
    rec->ViscsIdent = ToInt32(in.CffcntFrctnViscs * 1e9);
    rec->TrqFrctnIdent = ToInt32(in.TrqFrctnDynamic * 1e6);
  }
  double band = 0;
  // The PI break of the tuned band and attenuation rate (both methods
  // from the attribute data).
  const auto breakPI = [&]() -> int {
    // Reads band by reference, so the caller must have set it first. The rate is a percentage: 35
    // goes to the library as 0.35 and into the record as 35.
    int32_t ff = 0, rate = 0;
    if (Call(fn.GetGainPosFeedfrwrdRavEriZevi, model, lead, stroke, &ff) != 0 ||
        Call(fn.GetRateAttnuatnFromAtrDatStrokeRavEriZevi, model, lead, stroke, &rate) != 0)
      return 30;
    rec->GainFfTuned = int16_t(std::min(ff, kMaxGainFf));
    rec->RateAttnTuned = int16_t(rate);
    double f = 0;
    if (Call(fn.CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi, jt, viscs, band, 0.01 * rate, limHi, limLo,
             &f) != 0)
      return 30;
    rec->FreqBreakPITuned = ToInt32(f);
    return 0;
  };
  if (in.Method == 0) {
    int32_t pos = 0, noStroke = 0, filter = 0, crrnt = 0;
    if (Call(fn.GetGainPosFromAtrDatStrokeRavEriZevi, model, lead, stroke, &pos) != 0) return 30;
    rec->GainPosTuned = int16_t(std::min(pos, kMaxGainPos));
    if (Call(fn.GetNoAtrDatStrokeRavEriZevi, model, lead, stroke, &noStroke) != 0 ||
        Call(fn.GetBandCntrlVelFromAtrDatStrokeRavEriZevi, noStroke, &band) != 0)
      return 30;
    // The rounding carries on into the later steps: a band of 123.6 is stored as 124, and the PI
    // break and the velocity loop gains are computed for 124.
    rec->BandVelTuned = ToInt16(band);
    band = rec->BandVelTuned;  // the record's band from here on, as a stored record is shown
    if (breakPI() != 0) return 30;
    if (Call(fn.GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi, model, lead, stroke, &filter) != 0 ||
        Call(fn.GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi, model, lead, stroke, &crrnt) != 0)
      return 30;
    rec->FilterTrqTuned = int16_t(std::min(filter, kMaxFilterTrq));
    rec->NoBandCrrntTuned = int16_t(std::min(crrnt, kMaxNoBandCrrnt));
  } else if (in.Method == 1) {
    int32_t pos = 0, filter = 0, crrnt = 0;
    double bandF = 0, bandC = 0;
    if (Call(fn.CalcGainPosWithArgInrtiaRavEriZevi, model, lead, stroke, jt, viscs, in.Rule, &pos) != 0 ||
        Call(fn.CalcBandCntrlVelWithArgInrtiaRavEriZevi, model, lead, stroke, jt, viscs, in.Rule, &band) != 0)
      return 30;
    rec->GainPosTuned = int16_t(std::min(pos, kMaxGainPos));
    rec->BandVelTuned = ToInt16(band);
    band = rec->BandVelTuned;  // the record's band from here on, as a stored record is shown
    if (breakPI() != 0) return 30;
    // The library first gives bandwidths, which are then converted to the time constant and the
    // band No. the record holds.
    if (Call(fn.CalcBandFilterTrqWithArgInrtiaRavEriZevi, model, lead, stroke, jt, viscs, in.Rule, &bandF) != 0 ||
        Call(fn.CalcCnstntTimeFilterTrqRavEriZevi, bandF, &filter) != 0 ||
        Call(fn.CalcBandCntrlCrrntWithArgInrtiaRavEriZevi, model, lead, stroke, jt, viscs, in.Rule, &bandC) != 0 ||
        Call(fn.CalcNoBandCntrlCrrntRavEriZevi, bandC, &crrnt) != 0)
      return 30;
    rec->FilterTrqTuned = int16_t(std::min(filter, kMaxFilterTrq));
    rec->NoBandCrrntTuned = int16_t(std::min(crrnt, kMaxNoBandCrrnt));
  } else if (in.Method == 2) {
    const SManualAdj& a = in.Adj;
    band = a.BandVel;
    rec->GainPosTuned = int16_t(std::min(ToInt32(a.GainPos), kMaxGainPos));
    rec->BandVelTuned = ToInt16(band);
    band = rec->BandVelTuned;  // the record's band from here on, as a stored record is shown
    rec->GainFfTuned = int16_t(std::min(ToInt32(a.GainFf), kMaxGainFf));
    double rate = 0;
    // The reverse of breakPI: here the break frequency is given and the attenuation rate follows
    // from it.
    if (Call(fn.CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi, jt, viscs, band, a.FreqBreakPI, &rate) != 0)
      return 30;
    // Rounds up to a whole percent, so 0.283 gives 29. Subtracting 1e-9 keeps floating-point noise
    // from adding a percent: 0.07 * 100 comes out slightly above 7 and would otherwise become 8.
    rec->RateAttnTuned = ToInt16(std::ceil(rate * 100 - 1e-9));
    rec->FreqBreakPITuned = ToInt32(a.FreqBreakPI);
    int32_t filter = 0, crrnt = 0;
    // With the filter off this call is skipped and filter stays 0, which is what the record gets.
    if (!in.FilterOff && Call(fn.CalcCnstntTimeFilterTrqRavEriZevi, a.BandFilterTrq, &filter) != 0) return 30;
    if (Call(fn.CalcNoBandCntrlCrrntRavEriZevi, a.BandCrrnt, &crrnt) != 0) return 30;
    rec->FilterTrqTuned = int16_t(std::min(filter, kMaxFilterTrq));
    rec->NoBandCrrntTuned = int16_t(std::min(crrnt, kMaxNoBandCrrnt));
  } else {
    return 30;
  }
  double p = 0, i = 0, ti = 0;
  // These calls use the rounded band and the record's whole-percent rate, so each branch above
  // must have set both.
  if (Call(fn.CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, model, jt, viscs, band, &p) != 0 ||
      Call(fn.CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, model, jt, viscs, band,
           int32_t(rec->RateAttnTuned), &i) != 0 ||
      Call(fn.CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, model, jt, viscs, band,
           int32_t(rec->RateAttnTuned), &ti) != 0)
    return 30;
  // out is written only after all three calls succeeded, unlike rec. The cap of VelLoopP fits 16
  // bits; that of VelLoopI, 217270, does not, hence its wider type.
  out->VelLoopP = int16_t(std::min(ToInt32(p), kMaxVelLoopP));
  out->VelLoopI = std::min(ToInt32(i), kMaxVelLoopI);
  out->TimeIntgrl = ToInt32(ti);
  return 0;
}

}  // namespace tavi::wiz
