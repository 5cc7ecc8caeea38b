/*
 * Holds the screen's records as a percent copy and a physical copy and applies the entry rules to
 * them. An entry is checked by ChkEntry, then stored by StoreEntry, which writes the copy of the
 * present unit and derives the other. UpdateLimits turns the controller values into the ranges
 * these checks use, so it has to run after those values change. PrepareWrite sets control bits,
 * checks the physical copy and returns a rolled table, while Work changes only through
 * CommitHistory. The functions at the end serve the load dialog and its chained controller writes.
 */
#include "position/qv/QvRules.h"

#include <algorithm>
#include <cstdlib>

#include "common/MsgText.h"
#include "data/AxisPred.h"

namespace tavi {
namespace {

constexpr int kErrInput = 290;
constexpr int kErrTooSmall = 260;
constexpr int kErrTooLarge = 261;
constexpr int32_t kLimitInset = 30;  // 0.30 mm inside the soft limits

int32_t SPntDat::*FieldOfTag(int tag) {
  switch (tag) {
    case kQvTagAcc: return &SPntDat::Acc;
    case kQvTagVel: return &SPntDat::Vel;
    case kQvTagDcl: return &SPntDat::Dcl;
    // The position tag would land here too and give Push, so callers deal with positions before
    // asking for a field.
    default: return &SPntDat::Push;
  }
}

QString Dec(int32_t v, int d) {
  QString s;
  IntDecToText(v, d, QChar(u'.'), &s);
  return s;
}

bool PushesRec(const SPntDat& r) { return (r.CtlWord & kPntCtlPush) != 0; }

}  // namespace

void SQvCtl::SetFileKeys(const int32_t* k) {
  // The order must mirror FileKeys, and k must point to eight values.
  Maxv = k[0], Maxa = k[1], Maxd = k[2], Mxpp = k[3], Akid = k[4], Org = k[5], Tcpc = k[6], Tcoa = k[7];
}

std::optional<int32_t> QvValToPct(const SQvCtl& c, int32_t value, int kind) {
  if (kind == kQvKindPush) {
    if (c.Tcpc == 0 || c.Mxpp == 0) return std::nullopt;
    // With Mxpp 50, Tcpc 100 and Tcoa 10, a value of 50 gives 0.5 * 40 = 20 percent.
    return RoundUpToInt(double(c.Mxpp) / double(c.Tcpc) * (double(value) - double(c.Tcoa)));
  }
  const int32_t max = kind == kQvKindAcc ? c.Maxa : kind == kQvKindVel ? c.Maxv : c.Maxd;
  if (max == 0) return std::nullopt;
  // Rounding up here and truncating in QvPctToVal means a round trip can change a value: with a
  // maximum of 300, 1 becomes 1 percent, which converts back to 3. This is why both copies are
  // stored.
  return RoundUpToInt(100.0 * double(value) / double(max));
}

std::optional<int32_t> QvPctToVal(const SQvCtl& c, int32_t percent, int kind) {
  if (kind == kQvKindPush) {
    if (c.Tcpc == 0 || c.Mxpp == 0) return std::nullopt;
    return TruncToInt(double(percent) / double(c.Mxpp) * double(c.Tcpc) + double(c.Tcoa));
  }
  const int32_t max = kind == kQvKindAcc ? c.Maxa : kind == kQvKindVel ? c.Maxv : c.Maxd;
  if (max == 0) return std::nullopt;
  const int32_t v = TruncToInt(double(percent) * double(max) / 100.0);
  // A 0 would read as an empty field, and as an unset side in the case of speed. One percent of 50
  // truncates to 0 and is therefore stored as 1.
  return v == 0 ? 1 : v;
}

std::array<SInptLmt, 12> QvStaticFormats() {
  return {{
      {999999, 0, 4, 2, 0}, {999999, 0, 4, 2, 0},    // ends and push start
      {100, 1, 3, 0, 0}, {999, 1, 1, 2, 0},          // acceleration
      {100, 1, 3, 0, 0}, {999999, 1, 4, 2, 0},       // speed
      {100, 1, 3, 0, 0}, {999, 1, 1, 2, 0},          // deceleration
      {100, 20, 3, 0, 0}, {999, 1, 3, 0, 0},         // push force
      {9999999, 1, 4, 3, 0}, {9999999, 1, 4, 3, 0},  // no field
  }};
}

SQvPicture QvPicture(const SQvCtl& c, bool pushOut, bool pushBack) {
  SQvPicture p;
  p.Rod = (c.Akid & 0xFF) == 3;
  p.Variant = pushOut ? 1 : pushBack ? 2 : 0;
  // Mirroring swaps the two ends on the picture. Akid 0x103 with Org 1 is a rod with both bits
  // set, so backward stands at 377 and forward at 210.
  p.Mirrored = ((c.Akid >> 8) & 1) == (c.Org & 1);
  p.PushX = p.Rod ? 290 : 230;
  if (p.Mirrored) {
    p.BackwardX = 377;
    p.ForwardX = p.Rod ? 210 : 97;
    p.ForwardButtonFirst = true;
  } else {
    p.BackwardX = p.Rod ? 210 : 97;
    p.ForwardX = 377;
  }
  return p;
}

// The table gets its full size at once because history rows are addressed by record number without
// a bounds check.
CQvScreen::CQvScreen() : Fmt(QvStaticFormats()), Work(kQntPntMax) {}

void CQvScreen::LoadCurrentFromHistory() {
  for (int s = 0; s < kQvSides; ++s) {
    Scr[kQvPhys][s] = Work[kQvHistFirst + s];
    Scr[kQvPct][s] = Work[kQvHistFirst + 4 + s];
  }
}

void CQvScreen::TickFromRecords() {
  // The tick follows the push value in the present unit, not the control word; if both sides hold
  // one, the outward side keeps its tick.
  for (int s = 0; s < kQvSides; ++s) Ticked[s] = SideSet(s) && Scr[Unit][s].Push != 0;
  if (Ticked[0] && Ticked[1]) Ticked[0] = false;  // one push at a time
}

std::vector<SPntDat> CQvScreen::RolledHistory() const {
  std::vector<SPntDat> r = Work;
  for (int s = 0; s < kQvSides; ++s) {
    // Reads come from Work and writes go to r, so the old current row reaches the previous row
    // before the screen's values replace it.
    r[kQvHistFirst + 2 + s] = Work[kQvHistFirst + s];
    r[kQvHistFirst + 6 + s] = Work[kQvHistFirst + 4 + s];
    r[kQvHistFirst + s] = Scr[kQvPhys][s];
    r[kQvHistFirst + 4 + s] = Scr[kQvPct][s];
    r[s] = Scr[kQvPhys][s];
    r[s].Push = Scr[kQvPct][s].Push;  // the controller pushes with a percentage
  }
  return r;
}

bool CQvScreen::PosRange(int field, int32_t* min, int32_t* max) const {
  const int32_t back = Scr[kQvPhys][0].Pos, fwd = Scr[kQvPhys][1].Pos;
  switch (field) {
    case kQvPosBackward: *min = PosMin(), *max = fwd; break;
    case kQvPosForward: *min = back, *max = PosMax(); break;
    default:
      // The push start must leave at least Mini up to the stroke limit. With PosMax 4970 and Mini
      // 100, an outward push may start between the backward end and 4870.
      if (!Ticked[0]) *min = back, *max = PosMax() - Ctl.Mini;
      else *min = PosMin() + Ctl.Mini, *max = fwd;
  }
  return *min <= *max;
}

int CQvScreen::ChkEntry(int tag, int field, const QString& text, int32_t* value, QString* shown, bool* empty) const {
  const QString t = text.trimmed();
  *empty = t.isEmpty();
  // Empty text counts as no error, but *value and *shown stay unset, so the caller has to look at
  // *empty first.
  if (*empty) return 0;
  double x = 0;
  if (DecToDbl(t, &x) != 0) return kErrInput;
  const SInptLmt& f = FmtOf(tag);
  *value = RoundToInt(x * Pow10Int(f.decimals));
  *shown = Dec(*value, f.decimals);
  int32_t min = f.min, max = f.max;
  // Positions are checked against the other end as well as the stroke, so the fixed range in Fmt
  // is replaced here; a range without room refuses any value.
  if (tag == kQvTagPos && !PosRange(field, &min, &max)) return kErrInput;
  if (*value < min) return kErrTooSmall;
  if (*value > max) return kErrTooLarge;
  return 0;
}

// Empty or unreadable text returns -1, and a percentage without a maximum returns 290; in both
// cases the records and flags stay as they were.
int CQvScreen::StoreEntry(int tag, int field, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return -1;
  if (tag == kQvTagPos) {
    double x = 0;
    if (DecToDbl(t, &x) != 0) return -1;
    const int side = field == kQvPosBackward ? 0 : field == kQvPosForward ? 1 : PushSide();
    // Positions have no percent form, so both copies hold the same number.
    Scr[kQvPct][side].Pos = Scr[kQvPhys][side].Pos = RoundToInt(x * Pow10Int(kQvPosDecimals));
  } else {
    const int side = field;
    int32_t SPntDat::*m = FieldOfTag(tag);
    if (Unit == kQvPct) {
      int32_t pct = 0;
      if (DecToInt(t, &pct) != 0) return -1;
      const std::optional<int32_t> v = QvPctToVal(Ctl, pct, tag);
      if (!v) return kErrInput;  // no maximum to take the percentage of
      Scr[kQvPct][side].*m = pct;
      Scr[kQvPhys][side].*m = *v;
    } else {
      int32_t v = 0;
      if (tag == kQvTagPush) {
        if (DecToInt(t, &v) != 0) return -1;
      } else {
        double x = 0;
        if (DecToDbl(t, &x) != 0) return -1;
        v = RoundToInt(x * Pow10Int(FmtOf(tag).decimals));
        // A speed of 0 would mark the side as unset, so the stored speed is kept instead.
        if (tag == kQvTagVel && v <= 0) v = Scr[kQvPhys][side].Vel;
      }
      Scr[kQvPhys][side].*m = v;
      // The physical value is kept even when no percentage can be formed; -1 marks that percentage
      // as not available and SideTexts shows it as a dash.
      Scr[kQvPct][side].*m = QvValToPct(Ctl, v, tag).value_or(-1);
    }
  }
  Modified = Untransferred = true;
  return 0;
}

bool CQvScreen::AboveRecommended(int tag, int side, const QString& text, std::optional<int32_t> minv) const {
  double x = 0;
  if (tag < kQvTagAcc || tag > kQvTagDcl || DecToDbl(text.trimmed(), &x) != 0) return false;
  const int32_t value = RoundToInt(x * Pow10Int(FmtOf(tag).decimals));
  if (tag == kQvTagVel && minv) {
    // MINV is a physical speed, so a percent entry is converted before the comparison.
    const std::optional<int32_t> phys = Unit == kQvPct ? QvPctToVal(Ctl, value, kQvKindVel) : value;
    if (phys && uint32_t(*phys) < uint32_t(*minv)) return true;
  }
  // Deceleration is judged by the acceleration optimum. A negative optimum means none is known, so
  // no warning is raised. Optimum values are held in physical units and converted below when the
  // screen shows percent.
  int32_t opt = tag == kQvTagVel ? OptVel[side] : OptAcc[side];
  if (opt < 0) return false;
  if (Unit == kQvPct) {
    const std::optional<int32_t> p = QvValToPct(Ctl, opt, tag == kQvTagVel ? kQvKindVel : kQvKindAcc);
    if (!p) return false;
    opt = *p;
  }
  return opt < value;
}

std::array<QString, 4> CQvScreen::SideTexts(int side) const {
  std::array<QString, 4> t;
  const SPntDat& r = Scr[Unit][side];
  if (r.Vel == 0) return t;
  for (int tag = kQvTagAcc; tag <= kQvTagPush; ++tag) {
    const int32_t v = r.*FieldOfTag(tag);
    // Percentages and push values are whole numbers; the other physical values carry decimals, so
    // an acceleration of 30 shows as 0.30.
    if (Unit == kQvPct || tag == kQvTagPush)
      t[tag - 1] = Unit == kQvPct && v < 0 ? QStringLiteral("-") : QString::number(v);
    else
      t[tag - 1] = Dec(v, FmtOf(tag).decimals);
  }
  return t;
}

QString CQvScreen::PosText(int field) const {
  if (field == kQvPosPush) {
    if (!Ticked[0] && !Ticked[1]) return {};
    return Dec(Scr[kQvPhys][PushSide()].Pos, kQvPosDecimals);
  }
  const int side = field;
  if (!SideSet(side)) return {};
  // On a pushing side the stored position is the start of the push, which has its own field, so
  // the end shows the stroke limit.
  if (Ticked[side]) return Dec(side == 0 ? PosMin() : PosMax(), kQvPosDecimals);
  return Dec(Scr[kQvPhys][side].Pos, kQvPosDecimals);
}

bool CQvScreen::AdjustPush(int side) {
  if (std::optional<int32_t> m = QvPctToVal(Ctl, Fmt[8].min, kQvKindPush)) Fmt[9].min = *m;
  int32_t& back = Scr[kQvPhys][0].Pos;
  int32_t& fwd = Scr[kQvPhys][1].Pos;
  if (side == 1) {
    // With PosMax 4970 and Mini 100 the limit is 4870: a forward end of 4950 is pulled back to it,
    // but the tick is refused when the backward end lies at 4900.
    const int32_t limit = PosMax() - Ctl.Mini;
    if (fwd > limit) {
      if (limit < back) return false;
      fwd = limit;
    }
  } else {
    const int32_t limit = PosMin() + Ctl.Mini;
    if (back < limit) {
      if (limit > fwd) return false;
      back = limit;
    }
  }
  Scr[kQvPct][side].Pos = Scr[kQvPhys][side].Pos;
  const int32_t active = Fmt[kQvTagPush * 2 + Unit].min;
  int32_t& push = Scr[Unit][side].Push;
  // The push value is raised in the present unit and the other copy is derived from it, so the two
  // stay in step.
  if (push < active) {
    push = active;
    const std::optional<int32_t> other =
        Unit == kQvPct ? QvPctToVal(Ctl, push, kQvKindPush) : QvValToPct(Ctl, push, kQvKindPush);
    Scr[1 - Unit][side].Push = other.value_or(Unit == kQvPct ? 0 : -1);
  }
  return true;
}

bool CQvScreen::SetPush(int side, bool on) {
  // A refusal leaves the other side's tick and the modified flags alone, while a successful tick
  // clears the other side, since only one side may push.
  if (on && !AdjustPush(side)) {
    Ticked[side] = false;
    return false;
  }
  Ticked[side] = on;
  if (on) Ticked[1 - side] = false;
  Modified = Untransferred = true;
  return true;
}

void CQvScreen::UpdateLimits(IQvTuning* lib) {
  if (Online) {
    for (int u = 0; u < 2; ++u) {
      // Both units get the same position range: Liml 0 and Limm 5000 give 30 to 4970. Offline, the
      // position limits stay as they are.
      Fmt[u].max = Ctl.Limm - kLimitInset;
      Fmt[u].min = Ctl.Liml + kLimitInset;
    }
  }
  // A maximum of 0 (not available) keeps the static limit.
  auto setMax = [this](int pctIdx, int physIdx, int32_t phys, int kind) {
    if (phys <= 0) return;
    Fmt[physIdx].max = phys;
    // The percent limit is taken against the full maximum, so if S-motion lowers an acceleration
    // maximum of 100 to 80, the percent field stops at 80.
    if (std::optional<int32_t> p = QvValToPct(Ctl, phys, kind)) Fmt[pctIdx].max = *p;
  };
  setMax(4, 5, Ctl.Maxv, kQvKindVel);
  setMax(2, 3, Ctl.SMotion && Ctl.Maxa > 0 ? ReduceByPct(Ctl.Maxa, Ctl.Scrv) : Ctl.Maxa, kQvKindAcc);
  setMax(6, 7, Ctl.SMotion && Ctl.Maxd > 0 ? ReduceByPct(Ctl.Maxd, Ctl.Scrv) : Ctl.Maxd, kQvKindDcl);
  if (Ctl.Mxpp > 0) Fmt[8].max = Ctl.Mxpp;
  if (std::optional<int32_t> v = QvPctToVal(Ctl, Ctl.Mxpp, kQvKindPush)) Fmt[9].max = *v;
  if (std::optional<int32_t> v = QvPctToVal(Ctl, Fmt[8].min, kQvKindPush)) Fmt[9].min = *v;

  // Clearing comes before the early return so that optimum values from an earlier setting cannot
  // linger; a side whose library call fails also keeps -1.
  for (int s = 0; s < kQvSides; ++s) OptVel[s] = OptAcc[s] = -1;
  if (!TuningUsable || !lib) return;
  const SQvLoads loads = lib->Loads();
  for (int s = 0; s < kQvSides; ++s) {
    int32_t acc = 0, vel = 0;
    if (lib->ShortestRun(s, loads.Load[s], loads.Vertical, StrokeDistance(), Ctl.Scrv, Ctl.SMotion, &acc, &vel) != 0)
      continue;
    vel /= 10;
    if (Unit == kQvPct) {
      // Adding 1 before rounding up and taking 1 off afterwards gives the highest whole percentage
      // not above the value. With Maxv 1000, a speed of 455 becomes 46 - 1 = 45 percent, or 450,
      // and an exact 450 stays 450.
      const std::optional<int32_t> pv = QvValToPct(Ctl, vel + 1, kQvKindVel);
      const std::optional<int32_t> pa = QvValToPct(Ctl, acc + 1, kQvKindAcc);
      const std::optional<int32_t> v = pv ? QvPctToVal(Ctl, *pv - 1, kQvKindVel) : std::nullopt;
      const std::optional<int32_t> a = pa ? QvPctToVal(Ctl, *pa - 1, kQvKindAcc) : std::nullopt;
      if (!v || !a) continue;
      vel = *v;
      acc = int16_t(*a);
    }
    OptVel[s] = vel;
    OptAcc[s] = acc;
  }
}

// The factor 10 turns 0.01 mm into 0.001 mm, and 600 is the inset at both ends: limits 0 and 5000
// give 49400, the span from 30 to 4970.
int32_t CQvScreen::StrokeDistance() const { return std::abs(Ctl.Limm - Ctl.Liml) * 10 - 600; }

std::array<int32_t, 2> CQvScreen::CalcDistance() const {
  const int32_t back = Scr[kQvPhys][0].Pos, fwd = Scr[kQvPhys][1].Pos;
  // After a push the return may start as far out as the inset limit, so that longer run is
  // assumed. With ends 100 and 4000, Limm 5000 and an outward push, the return is 4870 and the
  // outward motion 3900.
  const int32_t startReturn = Ticked[1] ? Ctl.Limm - kLimitInset : fwd;
  const int32_t startOut = Ticked[0] ? Ctl.Liml + kLimitInset : back;
  return {std::abs(startReturn - back), std::abs(fwd - startOut)};
}

int CQvScreen::CalcCycleTime(IQvTuning* lib, const SPntDat& rec, int32_t distance, SQvCycle* out) const {
  if (!Online || !lib) return -1;
  const int16_t g = int16_t(Ctl.Plg0 * 5 + 5);
  const int32_t dist = distance * 10, vel = rec.Vel * 10;
  int32_t step = 1, count = 0;
  if (lib->SampleCount(dist, vel, rec.Acc, rec.Dcl, step, g, &count) != 0 || count <= 0) return -1;
  // The count is first asked for at a 1 ms step; a motion needing more than the buffer allows is
  // spread over the maximum count with a coarser step.
  if (count > kQvMaxSamples) {
    count = kQvMaxSamples;
    if (lib->StepForCount(dist, vel, rec.Acc, rec.Dcl, g, count, &step) != 0 || step <= 0) return -1;
  }
  out->Samples.assign(size_t(count), 0);
  int32_t n = 0;
  if (lib->VelocityRecords(dist, vel, rec.Acc, rec.Dcl, Ctl.Inp * 10, step, Ctl.Scrv, g, Ctl.Plfg, Ctl.SMotion,
                           out->Samples.data(), &n, count) != 0)
    return -1;
  n = std::clamp(n, 0, count);  // never trust a count beyond the buffer
  out->Samples.resize(size_t(n));
  out->Step = step;
  out->Count = n;
  // n samples span n - 1 intervals, so 501 samples at 1 ms last 500 ms; the floor covers a motion
  // without samples.
  out->TimeMs = std::max(0.0, double(n - 1) * double(step));
  return 0;
}

std::array<std::array<QString, 4>, 4> CQvScreen::HistoryTexts(IQvTuning* lib) const {
  std::array<std::array<QString, 4>, 4> t;
  const std::array<int32_t, 2> dist = CalcDistance();
  for (int row = 0; row < 4; ++row) {
    const int side = row < 2 ? 1 : 0;
    const bool prev = (row & 1) != 0;
    const int base = Unit == kQvPhys ? kQvHistFirst : kQvHistFirst + 4;
    // Row 3 in percent is the previous return: 256 + 4 + 0 + 2 = 262.
    const SPntDat& h = Work[base + side + (prev ? 2 : 0)];
    const bool hide = h.Vel == 0 || !Online || PushesRec(Scr[Unit][side]);
    for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag) {
      const int32_t v = h.*FieldOfTag(tag);
      t[row][tag - 1] = hide || (Unit == kQvPct && v < 0) ? QStringLiteral("-")
                        : Unit == kQvPct                   ? QString::number(v)
                                                           : Dec(v, FmtOf(tag).decimals);
    }
    // The cycle time needs physical values whatever unit is shown, so it reads the physical row.
    // Its distance comes from the ends now on the screen, not from those stored with the history
    // row.
    const SPntDat& ph = Work[kQvHistFirst + side + (prev ? 2 : 0)];
    if (!Online || !lib || Ticked[side] || ph.Vel == 0) {
      t[row][3] = QStringLiteral("-");
      continue;
    }
    SQvCycle c;
    t[row][3] = CalcCycleTime(lib, ph, dist[side], &c) == 0 ? QString::asprintf("%.3lf", c.TimeMs / 1000.0)
                                                           : QStringLiteral("NA");
  }
  return t;
}

int CQvScreen::FirstEmptyField() const {
  // The outward side is searched first, and a side without a speed reports its acceleration field.
  // A missing return deceleration gives 3 * 8 + 0 = 24.
  for (int side : {1, 0}) {
    if (!SideSet(side)) return kQvTagAcc * 8 + side;
    for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag)
      if (Scr[Unit][side].*FieldOfTag(tag) == 0) return tag * 8 + side;
    if (Ticked[side] && Scr[Unit][side].Push == 0) return kQvTagPush * 8 + side;
  }
  return -1;
}

int CQvScreen::PrepareWrite(int32_t liml, int32_t limm, int32_t inp, std::vector<SPntDat>* rolled) {
  for (int s = 0; s < kQvSides; ++s)
    for (int u = 0; u < 2; ++u) {
      // Both copies are set because RolledHistory carries both into the history. An unticked side
      // loses its push value, which TickFromRecords would otherwise read as a push.
      SPntDat& r = Scr[u][s];
      if (Ticked[s]) {
        r.CtlWord |= kPntCtlPush;
      } else {
        r.CtlWord &= ~kPntCtlPush;
        r.Push = 0;
      }
    }
  for (int s = 0; s < kQvSides; ++s) {
    uint32_t& w = Scr[kQvPhys][s].CtlWord;
    w = (w & ~0xC0u) | (Ctl.SMotion ? 0x40u : 0u);
  }
  if (FirstEmptyField() >= 0) return kErrInput;
  // Every value within its field's range (both copies checked as stored).
  for (int s = 0; s < kQvSides; ++s)
    for (int tag = kQvTagAcc; tag <= kQvTagPush; ++tag) {
      if (tag == kQvTagPush && !Ticked[s]) continue;
      // The physical range applies even when the screen shows percent, because the physical copy
      // is what records 0 and 1 are built from.
      const SInptLmt& f = Fmt[tag * 2 + kQvPhys];
      const int32_t v = Scr[kQvPhys][s].*FieldOfTag(tag);
      if (v < f.min || v > f.max) return kErrInput;
    }
  for (int field : {kQvPosBackward, kQvPosForward}) {
    int32_t min = 0, max = 0;
    const int32_t v = Scr[kQvPhys][field].Pos;
    if (!PosRange(field, &min, &max) || v < min || v > max) return kErrInput;
  }
  std::vector<SPntDat> r = RolledHistory();
  if (r[1].Pos < r[0].Pos) return kErrInput;
  // Uses the limits passed in for the target axis. A push must start strictly inside the inset
  // limit, otherwise its band would be zero or point the wrong way.
  if (PushesRec(r[0]) && liml + kLimitInset >= r[0].Pos) return kErrInput;
  if (PushesRec(r[1]) && r[1].Pos >= limm - kLimitInset) return kErrInput;
  for (int s = 0; s < kQvSides; ++s) {
    SPntDat& rec = r[s];
    if (!PushesRec(rec)) {
      rec.Band = inp;
    } else if (s == 0) {
      rec.Band = liml + kLimitInset - rec.Pos;  // negative: toward the minus end
      rec.CtlWord &= ~kPntCtlPushDir;
    } else {
      // For a push the band is the signed travel from its start to the inset limit: limm 5000 and
      // a start of 4500 give 470, while a return from 400 with liml 0 gives -370.
      rec.Band = limm - kLimitInset - rec.Pos;
      rec.CtlWord |= kPntCtlPushDir;
    }
    // The current history rows must carry the same band and control word as the record they
    // describe.
    for (int row : {kQvHistFirst + s, kQvHistFirst + 4 + s}) {
      r[row].Band = rec.Band;
      r[row].CtlWord = rec.CtlWord;
    }
  }
  *rolled = std::move(r);
  return 0;
}

SQvLoadOpt QvLoadOptimum(int32_t libVel, int32_t libAcc, int32_t maxv, int32_t maxa, int unit) {
  SQvLoadOpt o;
  // The library's 0.001 mm/s becomes the 0.01 mm/s in which maxv is held.
  const int32_t vel = libVel / 10;
  if (unit == kQvPhys) {
    o.Vel = maxv > 0 ? std::min(vel, maxv) : vel;
    o.Acc = maxa > 0 ? std::min(libAcc, maxa) : libAcc;
    return o;
  }
  // Lowered to a whole percentage that the controller reaches, then
  // expressed again as a percentage of the maximum; never above 100.
  auto pct = [](int32_t v, int32_t max) -> std::optional<int32_t> {
    if (max <= 0) return std::nullopt;
    // With a maximum of 50 and a value of 50 this gives 102 - 1 = 101; going through the truncated
    // value 50 brings it back to 100. The final cap is for values above the maximum.
    int32_t p = RoundUpToInt(100.0 * (double(v) + 1.0) / double(max)) - 1;
    const int32_t t = TruncToInt(double(p) * double(max) / 100.0);
    p = RoundUpToInt(100.0 * double(t) / double(max));
    return std::min(p, 100);
  };
  o.Vel = pct(vel, maxv);
  o.Acc = pct(libAcc, maxa);
  return o;
}

int QvChkLoad(const QString& text, int32_t maxLoad, int32_t* grams) {
  double x = 0;
  if (DecToDbl(text.trimmed(), &x) != 0) return kErrInput;
  const int32_t g = RoundToInt(x * 1000.0);
  if (g < 0) return kErrTooSmall;
  // Text in kg is compared in grams, so 0.5 becomes 500. A load of 0 is accepted, and *grams is
  // written only on success.
  if (g > maxLoad) return kErrTooLarge;
  *grams = g;
  return 0;
}

void QvCutLoads(SQvLoads* loads, int32_t maxLoad) {
  if (maxLoad < 0) return;  // no maximum known: nothing to cut to
  for (int32_t& l : loads->Load)
    if (l < 0 || l > maxLoad) l = maxLoad;
}

void QvLoadOk(bool connected, const SQvLoads& working, SQvLoads* caller, IQvLoadWriter& writer,
              std::function<void(int result, int err)> end) {
  constexpr int kResultOk = 1, kResultCancel = 2, kResultStay = 0, kErrLoadWrite = 1957;
  if (!connected) {
    end(kResultCancel, 0);
    return;
  }
  // The loads and end are captured by copy because the writes may finish after this function has
  // returned; caller and writer are not copied and must live until end has run.
  auto cleared = [caller, working, end](int rc) {
    *caller = working;
    end(kResultOk, rc == 0 ? 0 : kErrLoadWrite);
  };
  auto written = [&writer, cleared, end](int rc) {
    if (rc != 0) {
      end(kResultStay, kErrLoadWrite);
      return;
    }
    // A clear that cannot start never calls its callback, so it is reported here by hand. The
    // loads are adopted even then, since the controller already holds them.
    if (writer.ClearLoadsPending(cleared) != 0) cleared(-1);
  };
  if (writer.WriteSetting(working, written) != 0) written(-1);
}

QString QvLoadStatusText(IQvTuning& lib, int side) {
  SQvLoads l = lib.Loads();
  const int32_t before = l.Load[side];
  QvCutLoads(&l, lib.MaxLoad(l.Vertical));
  // The library is updated only when this side's load was cut, and it then receives both loads
  // after cutting. An unknown maximum of -1 cuts nothing.
  if (l.Load[side] != before) lib.SetLoads(l);
  return QString::asprintf(" %s:%.3lf", qUtf8Printable(MsgText(1159)), l.Load[side] / 1000.0);
}

}  // namespace tavi
