/*
 * Checks the identification page's entries, builds the move blocks for a run, proposes fastest-run
 * values and evaluates the sampled data. Page texts are turned into scaled integers first, so
 * comparisons and library calls work on whole units. ChkStartIdent and FastestIdent share
 * ChkPosStartEnd and Limits, which keeps a proposal within what a start accepts. Library entry
 * points come from a table whose slots may be null; each is tested before use, and a null one
 * counts as a failed call. No state is kept between calls: results are returned in structs, and
 * only FastestIdent changes the page.
 */
#include "tuning/ident/IdentRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/NumUtil.h"

namespace tavi::ident {

namespace {

// Tool error codes of the page.
enum : int {
  kErrAtrFile = 27,
  kErrLoadOver = 25,
  kErrLoadBad = 26,
  kErrPos = 32,
  kErrAcc = 33,
  kErrVel = 34,
  kErrFastest = 38,
  kErrFastestNeeds = 62,
  kErrSetting = 63,
  kErrCalc = 64,
  kErrNegative = 72,
  kErrPlanShort = 81,
};
constexpr int kConfLimit = 13;
constexpr double kPlanMinMs = 10;
constexpr int32_t kRestInsideSoftLimit = 30;  // 0.01 mm

// A text of format f as a value with d decimals (d >= f's).
int TextToScaled(const QString& text, const SFrmtVal& f, int d, int32_t* value) {
  int32_t v = 0;
  if (text.trimmed().isEmpty() || CnvTextToValFrmt(text, f, &v) != 0) return -1;
  // Widened to 64 bits so the product can be range-checked before narrowing. With a two-decimal
  // format and d = 3, 123.45 is read as 12345 and becomes 123450.
  const int64_t s = int64_t(v) * Pow10Int(d - f.QntDecimal);
  if (s > INT32_MAX || s < INT32_MIN) return -1;
  *value = int32_t(s);
  return 0;
}

// A value with d decimals as format f shows it (truncated toward zero).
int ScaledToText(int32_t value, const SFrmtVal& f, int d, QString* text) {
  // Integer division drops the digits the format cannot show, so a positive limit is never
  // displayed higher than it is: 123456 at d = 3 shows as 123.45 in a two-decimal format.
  return CnvValToTextFrmt(value / Pow10Int(d - f.QntDecimal), f, text);
}

// A decimal text x 100, truncated toward zero.
int Hundredths(const QString& text, int32_t* value) {
  double v = 0;
  if (DecToDbl(text.trimmed(), &v) != 0) return -1;
  const double s = std::trunc(v * 100);
  // Written as a negated comparison so that NaN is refused too; converting it or an out-of-range
  // value to int32_t would be undefined.
  if (!(std::abs(s) < 2147483647.0)) return -1;
  *value = int32_t(s);
  return 0;
}

const SFrmtVal& LoadFrmt(const SIdentAct& a) { return a.TypeMotion == 0 ? kFrmtLoadLinear : kFrmtLoadRotary; }

double LeadLib(const SIdentAct& a) { return a.Lead / 1000.0; }

// Start's limits: the controller's and the library's, the lower of each.
struct SLimits {
  int64_t Vel = 0;         // 0.001 mm/s
  int32_t Acc = 0, Dcl = 0;  // 0.01 G
};
// Returns false, leaving lim untouched, when an entry point is missing or a library call fails.
bool Limits(const RavEriZeviFnTbl& fn, const SIdentAct& a, const SIdentCtlr& c, SLimits* lim) {
  const double lead = LeadLib(a);
  double velLib = 0;
  int32_t accLib = 0;
  if (!fn.GetMaxVelRavEriZevi || !fn.GetMaxAccRavEriZevi ||
      fn.GetMaxVelRavEriZevi(a.NoModel, lead, a.Stroke, &velLib) != 0 ||
      fn.GetMaxAccRavEriZevi(a.NoModel, lead, a.Attitude, &accLib) != 0)
    return false;
  // Both sides are brought to 0.001 mm/s: MaxV 50000 becomes 500000, a library limit of 480 mm/s
  // becomes 480000, and the lower, 480000, wins.
  lim->Vel = std::min<int64_t>(int64_t(c.MaxV) * 10, int64_t(std::llround(velLib * 1000)));
  lim->Acc = std::min(c.MaxA, accLib);
  // The library gives one acceleration limit, which caps the deceleration as well.
  lim->Dcl = std::min(c.MaxD, accLib);
  return true;
}

SIdentStart Refuse(int code, int focus = kEdtNone) {
  SIdentStart o;
  o.Code = code;
  o.Focus = focus;
  return o;
}

}  // namespace

// Converts both positions to 0.001 mm and requires them to lie within 0..strokeEnd. The end may be
// below the start, but equal positions are refused with the focus on the end field. On failure the
// comma expression sets focus, then returns false.
bool ChkPosStartEnd(const SIdentPage& p, int32_t strokeEnd, int32_t* s, int32_t* e, int* focus) {
  if (TextToScaled(p.Pos[0], kFrmtPos, 3, s) != 0) return *focus = kEdtStart, false;
  if (TextToScaled(p.Pos[1], kFrmtPos, 3, e) != 0) return *focus = kEdtEnd, false;
  if (*s < 0 || *s > strokeEnd) return *focus = kEdtStart, false;
  if (*e < 0 || *e > strokeEnd || *e == *s) return *focus = kEdtEnd, false;
  return true;
}

// The order of checks decides which problem the user sees first: positions, acceleration,
// deceleration, velocity, limits, then planned time. The result carries a refusal code, a
// confirmation number with the limit text, or the planned time and the three move blocks.
SIdentStart ChkStartIdent(const RavEriZeviFnTbl& fn, const SIdentPage& p, const SIdentAct& a, const SIdentCtlr& c,
                          int32_t strokeEnd) {
  int32_t s = 0, e = 0;
  int focus = kEdtNone;
  if (!ChkPosStartEnd(p, strokeEnd, &s, &e, &focus)) return Refuse(kErrPos, focus);
  const int32_t distnc = std::abs(e - s);
  int32_t acc = 0, dcl = 0, vel = 0;
  if (TextToScaled(p.Acc, kFrmtAcc, 2, &acc) != 0 || acc <= 0) return Refuse(kErrAcc, kEdtAcc);
  if (TextToScaled(p.Dcl, kFrmtAcc, 2, &dcl) != 0 || dcl <= 0) return Refuse(kErrAcc, kEdtDcl);
  if (TextToScaled(p.Vel, kFrmtVel, 3, &vel) != 0 || vel <= 0) return Refuse(kErrVel, kEdtVel);

  const double lead = LeadLib(a);
  SLimits lim;
  if (!Limits(fn, a, c, &lim)) return Refuse(kErrAtrFile);
  const int64_t velLim = lim.Vel;
  const int32_t accLim = lim.Acc, dclLim = lim.Dcl;
  struct Over {
    bool over;
    int edt;
    int32_t limit;
    const SFrmtVal& f;
    int d;
  };
  // Only the first value over its limit is reported, in the order velocity, acceleration,
  // deceleration. This sets Conf and Limit rather than an error code. Narrowing velLim matters
  // only when vel exceeds it, as the limit is unused otherwise.
  for (const Over& o : {Over{vel > velLim, kEdtVel, int32_t(velLim), kFrmtVel, 3},
                        Over{acc > accLim, kEdtAcc, accLim, kFrmtAcc, 2},
                        Over{dcl > dclLim, kEdtDcl, dclLim, kFrmtAcc, 2}}) {
    if (!o.over) continue;
    SIdentStart r;
    r.Focus = o.edt;
    if (ScaledToText(o.limit, o.f, o.d, &r.Limit) != 0) return Refuse(kErrSetting, o.edt);
    r.Conf = kConfLimit;
    return r;
  }

  double plan = 0;
  // Offline there are no controller values to pass, so the library gets zeros; online only the low
  // 16 bits are used.
  const int32_t scrv = c.Online ? int32_t(c.Scrv & 0xFFFF) : 0, plfg = c.Online ? int32_t(c.Plfg & 0xFFFF) : 0;
  // A missing entry point, a failed call, a plan under 10 ms and a NaN plan all end in the same
  // refusal.
  if (!fn.CalcTimeTotalPlanRunningTaktTimeCalc ||
      fn.CalcTimeTotalPlanRunningTaktTimeCalc(a.NoModel, lead, a.Stroke, a.LoadCrrier, a.Viscs, a.Dyn, distnc,
                                              a.Attitude, a.VariantDrv, scrv, plfg, vel, acc, dcl, 0, &plan) != 0 ||
      !(plan >= kPlanMinMs))
    return Refuse(kErrPlanShort);

  SIdentStart o;
  o.PlanMs = plan;
  o.Distnc = distnc;
  SDirectMoveBlk b{};
  b.Ctlf = 0;
  int64_t inp = c.Inp;
  // Scaling comes before the comparison so that Mini is compared in the axis's own units. With
  // three decimals Inp 10 becomes 100, and if RaiseToMini is set a Mini of 150 then raises it to
  // 150.
  if (c.DigitDecPos == 3) inp *= 10;
  if (c.RaiseToMini && uint32_t(inp) < c.Mini) inp = c.Mini;
  b.Inp = int32_t(inp);
  b.Spow = int16_t(c.Spow & 0xFFFF);
  b.Dpow = int16_t(c.Dpow & 0xFFFF);
  if (Hundredths(p.Vel, &b.Vcmd) != 0 || Hundredths(p.Acc, &b.Acmd) != 0 || Hundredths(p.Dcl, &b.Dcmd) != 0)
    return Refuse(kErrSetting);
  // The common fields must be complete before this copy; afterwards the blocks differ in their
  // target positions.
  o.Start = o.End = o.Fin = b;
  const bool wraps = Wraps360(c.Atyp);
  const double scale = double(Pow10Int(c.DigitDecPos));
  auto pcmd = [&](const QString& text, int32_t* out) {
    double v = 0;
    if (DecToDbl(text.trimmed(), &v) != 0) return false;
    int32_t x = RoundToInt(v * scale);
    // A wrapping axis has no position of a full turn: with two decimals 360 gives 36000 and is
    // clamped to 35999.
    if (wraps) x = std::clamp(x, 0, c.DigitDecPos == 3 ? 359999 : 35999);
    *out = x;
    return true;
  };
  if (!pcmd(p.Pos[0], &o.Start.Pcmd) || !pcmd(p.Pos[1], &o.End.Pcmd)) return Refuse(kErrSetting);
  // The final rest position is 0 on a wrapping axis, otherwise 0.3 mm above Liml. Liml 0 gives 30
  // with two decimals and 300 with three.
  o.Fin.Pcmd = wraps ? 0 : (c.Liml + kRestInsideSoftLimit) * (c.DigitDecPos == 3 ? 10 : 1);
  o.Fin.Vcmd = o.Start.Vcmd;
  return o;
}

// Keeps bits 4 to 15, sets bit 16, puts the low four bits of cap in bits 0 to 3 and clears the
// rest. Example: 0x1232 with cap 5 gives 0x11235. The result is true when the value has to change.
bool FmntForIdent(uint32_t fmnt, int cap, uint32_t* wanted) {
  *wanted = (fmnt & 0x0000FFF0u) | (1u << 16) | (uint32_t(cap) & 0xFu);
  return *wanted != fmnt;
}

// Needs both positions and the load, and writes the page only after all three texts are formatted,
// so a refusal never leaves it half filled.
SIdentFast FastestIdent(const RavEriZeviFnTbl& fn, SIdentPage* p, const SIdentAct& a, const SIdentCtlr& c,
                        int32_t strokeEnd, const std::function<bool()>& ask) {
  SIdentFast o;
  auto refuse = [&](int code, int focus = kEdtNone) {
    o.Code = code;
    o.Focus = focus;
    return o;
  };
  if (p->Pos[0].trimmed().isEmpty() || p->Pos[1].trimmed().isEmpty() || p->Load.trimmed().isEmpty())
    return refuse(kErrFastestNeeds);
  int32_t s = 0, e = 0;
  int focus = kEdtNone;
  if (!ChkPosStartEnd(*p, strokeEnd, &s, &e, &focus)) return refuse(kErrSetting, focus);
  // The question is asked only when existing entries would be overwritten. Declining returns with
  // neither an error code nor Written set.
  if (!p->Vel.trimmed().isEmpty() || !p->Acc.trimmed().isEmpty() || !p->Dcl.trimmed().isEmpty()) {
    if (!ask()) return o;
  }
  const double lead = LeadLib(a);
  int32_t loadMax = 0, load = 0;
  if (!fn.GetMaxMassCrrierRavEriZevi ||
      fn.GetMaxMassCrrierRavEriZevi(a.NoModel, lead, a.Stroke, a.Attitude, &loadMax) != 0)
    return refuse(kErrFastest);
  if (CnvTextToValFrmt(p->Load, LoadFrmt(a), &load) != 0) return refuse(kErrSetting, kEdtLoad);
  if (load < 0) return refuse(kErrLoadBad, kEdtLoad);
  if (load > loadMax) return refuse(kErrLoadOver, kEdtLoad);
  // A trapezoid run (S-motion ratio 0).
  int16_t acc = 0;
  int32_t vel = 0;
  if (!fn.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi ||
      fn.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(a.NoModel, lead, a.Stroke, load, a.Viscs,
                                                                        a.Dyn, a.Attitude, a.KindMotor,
                                                                        std::abs(e - s), 0, a.GainFf, 0, &acc,
                                                                        &vel) != 0 ||
      acc <= 0 || vel <= 0)
    return refuse(kErrFastest);
  // No more than Start allows (the velocity shown rounded down).
  SLimits lim;
  if (!Limits(fn, a, c, &lim)) return refuse(kErrFastest);
  vel = int32_t(std::min<int64_t>(vel, lim.Vel));
  QString tv, ta, td;
  // The one acceleration found is capped separately for each field, so the two can differ: 30 with
  // limits 40 and 20 gives 30 and 20.
  if (ScaledToText(vel, kFrmtVel, 3, &tv) != 0 || CnvValToTextFrmt(std::min<int32_t>(acc, lim.Acc), kFrmtAcc, &ta) != 0 ||
      CnvValToTextFrmt(std::min<int32_t>(acc, lim.Dcl), kFrmtAcc, &td) != 0)
    return refuse(kErrFastest);
  p->Vel = tv;
  p->Acc = ta;
  p->Dcl = td;
  o.Written = true;
  return o;
}

// Turns the sampled velocity and current into integer arrays, has the library identify three
// values and returns them as text.
SIdentEval EvalIdent(const RavEriZeviFnTbl& fn, const SIdentAct& a, const SIdentEvalIn& in) {
  SIdentEval o;
  // No samples at all ends the evaluation silently, while too few give the caller's CodeShort.
  // Running this before each vector is sized also keeps a negative count from becoming a huge
  // allocation.
  auto count = [&](int64_t n) {
    if (n <= 0) {
      o.Silent = true;
      return false;
    }
    if (n < in.MinSmpl) {
      o.Code = in.CodeShort;
      return false;
    }
    return true;
  };
  if (!count(in.QntVel)) return o;
  std::vector<int32_t> vel(size_t(in.QntVel));
  for (int64_t i = 0; i < in.QntVel; ++i) vel[size_t(i)] = int32_t(std::trunc(in.Vel[i] * 1000));
  if (!count(in.QntCrrnt)) return o;
  std::vector<int32_t> cur(size_t(in.QntCrrnt));
  for (int64_t i = 0; i < in.QntCrrnt; ++i) cur[size_t(i)] = int32_t(std::trunc(in.Crrnt[i]));
  int32_t load = 0;
  if (CnvTextToValFrmt(in.Load, LoadFrmt(a), &load) != 0) return o.Code = kErrCalc, o;
  // The library reads m samples of both arrays.
  const int32_t m = int32_t(std::min(in.QntVel, in.QntCrrnt));
  int32_t jt = 0, bm = 0, dm = 0;
  if (!fn.CalcSysIdentifyTarnRavEriZevi ||
      fn.CalcSysIdentifyTarnRavEriZevi(a.NoModel, LeadLib(a), a.Stroke, vel.data(), cur.data(), m, 1, 20,
                                       in.CycleMs, load, &jt, &bm, &dm) != 0)
    return o.Code = kErrCalc, o;
  // A negative result is refused with its own code, even though the library call succeeded.
  if (jt < 0 || bm < 0 || dm < 0) return o.Code = kErrNegative, o;
  QString t[3];
  if (CnvValToTextFrmt(jt, kFrmtJtBm, &t[0]) != 0 || CnvValToTextFrmt(bm, kFrmtJtBm, &t[1]) != 0 ||
      CnvValToTextFrmt(dm, kFrmtDm, &t[2]) != 0)
    return o.Code = kErrCalc, o;
  // The results are stored only after all three conversions succeed, so an error never comes with
  // partial values.
  o.Jt = t[0];
  o.Bm = t[1];
  o.Dm = t[2];
  return o;
}

}  // namespace tavi::ident
