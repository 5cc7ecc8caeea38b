/*
 * Computes the limits, scroll bars, arrows and gauges of manual tuning from one SManualState and
 * the library behind IManualLib. InitRanges prepares the state and has the library sort a table
 * per scroll bar; ChangeAdjstr and ChangeLink then turn a bar position into a band through that
 * table, so they need InitRanges first. Both moves end by renewing flags, masks and ranges from
 * the new bands. The display functions, such as Arrows and RowGauges, only read the state. A
 * failed library call leaves as SManualFailed, and changes already made to the state stay.
 */
#include "tuning/manual/ManualRules.h"

#include <algorithm>
#include <cmath>

#include "tuning/window/TuneRules.h"

namespace tavi::manual {
namespace {

// For calls that return a status: any nonzero value fails, positive ones too.
void Ok(int32_t sts) {
  if (sts != 0) throw SManualFailed{sts};
}

// For look-ups that return their result: only negative values fail, since 0 is a valid position or
// band.
int32_t Look(int32_t v) {
  if (v < 0) throw SManualFailed{v};
  return v;
}

int32_t Vel(const SManualState& s) { return s.a[kAdjVel].BandNow; }

// Asks how much of a wanted signed change the library allows; the state itself is not moved.
int32_t Change(IManualLib& lib, SManualState& s, int adj, int32_t want) {
  int32_t got = 0;
  Ok(lib.MaxChange(adj, want, s.a, s.l, s.jt, s.bm, &got));
  return got;
}

int32_t ChangeByLink(IManualLib& lib, SManualState& s, int j, int b, int32_t want) {
  int32_t got = 0;
  Ok(lib.MaxChangeLink(j, b, want, s.a, s.l, s.jt, s.bm, &got));
  return got;
}

int Base(IManualLib& lib, const SManualState& s, int j) {
  int32_t b = 0;
  Ok(lib.BaseAdjstr(s.dir, s.content, j, &b));
  // The answer indexes the adjuster array, so it is checked even when the call succeeded.
  if (b < 0 || b >= kAdjstrs) throw SManualFailed{-1};
  return b;
}

// The scroll bar over a sorted table: its band's, lower and upper end's
// positions.
SScroll Positions(IManualLib& lib, int index, int kind, int32_t now, int32_t lower, int32_t upper) {
  SScroll sc;
  sc.pos = Look(lib.PosOf(index, now, kind));
  sc.min = Look(lib.PosOf(index, lower, kind));
  sc.max = Look(lib.PosOf(index, upper, kind));
  // The end bands are read back from the table, so they are what the bar can really reach at its
  // ends.
  sc.bandMin = Look(lib.BandAt(index, sc.min, kind));
  sc.bandMax = Look(lib.BandAt(index, sc.max, kind));
  sc.enabled = sc.min != sc.max;
  return sc;
}

int32_t Overshoot(IManualLib& lib, int32_t v, int32_t b, int k) {
  int32_t o = 0;
  Ok(lib.FactorOvershoot(v, b, k, &o));
  return o;
}

}  // namespace

// The stored pair wins if it has no content of its own or its directionality is the chosen one,
// unless both values are -1. Record 1/2 with item 1 gives 1/2; with item 2 it gives 2/2. Record
// -1/-1 with item 5 gives 3/3, as items outside 0 to 2 become 3.
SDirContent DirContentFromRecord(int16_t recDir, int16_t recContent, int comboDir) {
  if ((recContent == -1 || recDir == comboDir) && (recDir != -1 || recContent != -1)) return {recDir, recContent};
  const int16_t v = comboDir >= 0 && comboDir <= 2 ? int16_t(comboDir) : int16_t(3);
  return {v, v};
}

// A content is offered as soon as one adjuster has width either way or one link has a mask or
// width. The bands are the current ones, but the directionality is the argument, not the state's.
std::vector<int> ContentsOffered(IManualLib& lib, const SManualState& s, int16_t dir) {
  std::vector<int> out;
  int32_t bands[kAdjstrs];
  for (int i = 0; i < kAdjstrs; ++i) bands[i] = s.a[i].BandNow;
  for (int c = 0; c < 4; ++c) {
    bool any = false;
    for (int i = 0; i < kAdjstrs && !any; ++i) {
      int16_t d = 0, u = 0;
      Ok(lib.WidthBand(dir, c, i, s.a[i].BandNow, Vel(s), &d, &u));
      any = d || u;
    }
    for (int j = 0; j < kLinks && !any; ++j) {
      uint16_t mask = 0;
      int16_t d = 0, u = 0;
      Ok(lib.LinkPattern(dir, c, j, bands, &mask, &d, &u));
      any = mask || d || u;
    }
    if (any) out.push_back(c);
  }
  return out;
}

// Up to limHi any positive break will do; above it the break must be over 1. With limHi 0.3, a
// break of 1 passes for q 0.2 and fails for q 0.5.
bool PIBreakUsable(double q, double limHi, double freqBreakPI) {
  return q <= limHi ? freqBreakPI > 0 : freqBreakPI > 1;
}

void RangeRule(IManualLib& lib, SManualState& s) {
  for (int i = 0; i < kAdjstrs; ++i) {
    SDatAdjstr& a = s.a[i];
    const bool down = a.FlgWidthDown != 0, up = a.FlgWidthUp != 0;
    // A closed direction contributes the present band instead of the library's limit, while the
    // base and the marks stay reachable. Band 100, base 90, low mark 95 and no width down give 90;
    // with width down and BandMin 60 they give 60.
    a.BandMinRng = std::min({down ? a.BandMin : a.BandNow, a.BandBase, a.BandLow});
    a.BandMaxRng = std::max({up ? a.BandMax : a.BandNow, a.BandBase, a.BandHigh});
    // With just one direction open, the end on the closed side is also held to a ratio limit: the
    // lower end to LimHi when only up is open, the upper end to LimLo when only down is open.
    if (i == kAdjFf || down == up) continue;
    // The PI break's ratio (its attenuation rate) falls as it rises.
    const bool pi = i == 2;
    const double lim = up ? a.LimHi : a.LimLo;
    double r = 0, b = 0;
    Ok(lib.RatioToVel(i, Vel(s), up ? a.BandMinRng : a.BandMaxRng, s.jt, s.bm, &r));
    const bool beyond = up ? (pi ? r < lim : r > lim) : (pi ? r > lim : r < lim);
    if (!beyond) continue;
    Ok(lib.BandFromVel(i, Vel(s), lim, s.jt, s.bm, a.LimHi, a.LimLo, &b));
    // Rounding comes before ceil and floor, which would turn a tiny error into a whole step, such
    // as 42.0000000001 into 43. The lower end goes up and the upper end down, so the whole-number
    // band stays inside the limit.
    b = tune::RoundDigit9(b);
    if (up)
      a.BandMinRng = int32_t(std::ceil(b));
    else
      a.BandMaxRng = int32_t(std::floor(b));
  }
}

void WidthFlags(IManualLib& lib, SManualState& s, int adj) {
  SDatAdjstr& a = s.a[adj];
  Ok(lib.WidthBand(s.dir, s.content, adj, a.BandNow, Vel(s), &a.FlgWidthDown, &a.FlgWidthUp));
}

// Bit k of a link's mask stands for adjuster k. The masks depend on the current bands, so they are
// renewed after every move.
void LinkMasks(IManualLib& lib, SManualState& s) {
  int32_t bands[kAdjstrs];
  for (int i = 0; i < kAdjstrs; ++i) bands[i] = s.a[i].BandNow;
  for (int j = 0; j < kLinks; ++j)
    Ok(lib.LinkPattern(s.dir, s.content, j, bands, &s.l[j].MaskLink, &s.l[j].FlgWidthDown, &s.l[j].FlgWidthUp));
}

// Uses the unrounded bands and needs the masks from LinkMasks first. ChangeLink leaves the ratios
// alone, so repeated moves do not build up rounding errors.
void LinkRatios(IManualLib& lib, SManualState& s) {
  for (int j = 0; j < kLinks; ++j) {
    if (!s.l[j].MaskLink) continue;
    const int b = Base(lib, s, j);
    for (int i = 0; i < kAdjstrs; ++i)
      Ok(lib.RatioAofB(s.a[b].BandNowReal, s.a[i].BandNowReal, &s.l[j].RatioLink[i]));
  }
}

// The ends are the present band plus the change the library allows toward each range end: band 100
// with a range up to 160 and 40 allowed ends at 140. RangeRule must have run, and the table must
// be sorted before Positions looks anything up.
SScroll ScrollAdjstr(IManualLib& lib, SManualState& s, int adj) {
  SDatAdjstr& a = s.a[adj];
  const int32_t upper = a.BandNow + Change(lib, s, adj, a.BandMaxRng - a.BandNow);
  const int32_t lower = a.BandNow + Change(lib, s, adj, a.BandMinRng - a.BandNow);
  Ok(lib.SortTbl(adj, s.dir, s.content, upper, lower, a.BandBase, a.BandNow, 0));
  const SScroll sc = Positions(lib, adj, 0, a.BandNow, lower, upper);
  s.enbScroll[adj] = sc.enabled;
  return sc;
}

// The bar runs over the band of the link's base adjuster, which stands for all members. Its table
// is kept under kind 1, apart from the adjuster with the same index.
SScroll ScrollLink(IManualLib& lib, SManualState& s, int j) {
  SScroll sc;
  if (!s.l[j].MaskLink) {
    s.enbLink[j] = false;
    return sc;
  }
  const int b = Base(lib, s, j);
  const SDatAdjstr& a = s.a[b];
  const int32_t upper = a.BandNow + ChangeByLink(lib, s, j, b, a.BandMaxRng - a.BandNow);
  // Keeps the lower end from passing the upper one when the allowed changes would cross.
  const int32_t lower = std::min(a.BandNow + ChangeByLink(lib, s, j, b, a.BandMinRng - a.BandNow), upper);
  Ok(lib.SortTbl(j, s.dir, s.content, upper, lower, a.BandBase, a.BandNow, 1));
  sc = Positions(lib, j, 1, a.BandNow, lower, upper);
  sc.enabled = sc.enabled && (s.l[j].FlgWidthDown || s.l[j].FlgWidthUp);
  s.enbLink[j] = sc.enabled;
  return sc;
}

std::array<SScroll, kAdjstrs + kLinks> InitRanges(IManualLib& lib, SManualState& s) {
  for (int i = 0; i < kAdjstrs; ++i) {
    SDatAdjstr& a = s.a[i];
    WidthFlags(lib, s, i);
    // The marks start at the present band and must be set before RangeRule, which reads them
    // together with the flags and limits.
    a.BandHigh = a.BandLow = a.BandNow;
    Ok(lib.MinMaxBand(i, s.dir, s.content, a.BandBase, &a.BandMax, &a.BandMin));
  }
  RangeRule(lib, s);
  LinkMasks(lib, s);
  LinkRatios(lib, s);
  std::array<SScroll, kAdjstrs + kLinks> out;
  for (int i = 0; i < kAdjstrs; ++i) {
    out[size_t(i)] = ScrollAdjstr(lib, s, i);
    // Kept because ChangeLink compares later moves with these ends to decide whether a mark must
    // follow.
    s.a[i].BandScrollMin = out[size_t(i)].bandMin;
    s.a[i].BandScrollMax = out[size_t(i)].bandMax;
  }
  for (int j = 0; j < kLinks; ++j) out[size_t(kAdjstrs + j)] = ScrollLink(lib, s, j);
  return out;
}

// Moves by the allowed part only: position to band 120 from 100 with 15 allowed gives 115. The
// returned position is therefore that of the band reached and may differ from pos.
int32_t ChangeAdjstr(IManualLib& lib, SManualState& s, int adj, int32_t pos) {
  SDatAdjstr& a = s.a[adj];
  const int32_t band = Look(lib.BandAt(adj, pos, 0));
  const int32_t allowed = Change(lib, s, adj, band - a.BandNow);
  const int32_t old = a.BandNow;
  a.BandNow += allowed;
  a.BandNowReal = a.BandNow;
  // Only the directionality's own content moves the marks of the span.
  if (s.dir == s.content) {
    // The high mark rises with the band but does not come back with it: 100 to 115 to 105 leaves
    // it at 115, and RangeRule keeps that band within the range. The low mark works the same way
    // downward.
    if (allowed > 0 && a.BandHigh < a.BandNow && !(a.BandScrollMax == old && a.BandScrollMax >= a.BandNow))
      a.BandHigh = a.BandNow;
    if (allowed < 0 && a.BandLow > a.BandNow && !(a.BandScrollMin == old && a.BandScrollMin <= a.BandNow))
      a.BandLow = a.BandNow;
  }
  WidthFlags(lib, s, adj);
  LinkMasks(lib, s);
  RangeRule(lib, s);
  return Look(lib.PosOf(adj, a.BandNow, 0));
}

void ChangeLink(IManualLib& lib, SManualState& s, int j, int32_t pos) {
  const int b = Base(lib, s, j);
  const int32_t want = Look(lib.BandAt(j, pos, 1)) - s.a[b].BandNow;
  // The base's new band is fixed before the loop, so moving the base as a member does not disturb
  // the others.
  const double n = s.a[b].BandNow + ChangeByLink(lib, s, j, b, want);
  for (int k = 0; k < kAdjstrs; ++k) {
    if (!(s.l[j].MaskLink & (1u << k))) continue;
    SDatAdjstr& a = s.a[k];
    // The ratio is cut to five decimals: 0.333333 becomes 0.33333, which at a base band of 120
    // gives 39.9996, stored as it is in BandNowReal and as 40 in BandNow.
    double v = std::round(s.l[j].RatioLink[k] * 100000) / 100000 * n;
    // A member may go past its limit only as far as its base. With BandMax 150 and base 170, 160
    // stays and 180 becomes 170.
    if (v > a.BandMax && v > a.BandBase)
      v = std::max(a.BandBase, a.BandMax);
    else if (v < a.BandMin && v < a.BandBase)
      v = std::min(a.BandMin, a.BandBase);
    const int32_t old = a.BandNow;
    a.BandNowReal = v;
    a.BandNow = int32_t(std::lround(v));
    a.BandMaxRng = std::max(a.BandMaxRng, a.BandNow);
    a.BandMinRng = std::min(a.BandMinRng, a.BandNow);
    const int32_t now = a.BandNow;
    // The high mark follows the band if it was or now is above the bar's end. With the end at 140,
    // a move from 130 to 150 sets it to 150, and going on to 135 sets it to 135. The low mark
    // mirrors this.
    if (a.BandScrollMax < old || (a.BandScrollMax >= old && a.BandScrollMax < now))
      a.BandHigh = now;
    else if (old < a.BandScrollMin || (now < a.BandScrollMin && a.BandScrollMin <= old))
      a.BandLow = now;
  }
  // The link may have moved the velocity band, which enters every adjuster's width, so all flags
  // are renewed, and before RangeRule reads them.
  for (int i = 0; i < kAdjstrs; ++i) WidthFlags(lib, s, i);
  LinkMasks(lib, s);
  RangeRule(lib, s);
}

bool Active(const SManualState& s, int adj) {
  if (s.enbScroll[adj]) return true;
  for (int j = 0; j < kLinks; ++j)
    if (s.enbLink[j] && (s.l[j].MaskLink & (1u << adj))) return true;
  return false;
}

SArrows Arrows(IManualLib& lib, const SManualState& s, int adj) {
  SArrows out;
  const SDatAdjstr& a = s.a[adj];
  const int32_t v = Vel(s);
  for (int r = 0; r < 4; ++r) {
    int32_t& l = out.left[size_t(r)];
    int32_t& rt = out.right[size_t(r)];
    if (r == 2) {
      l = 1, rt = 3;
      continue;
    }
    if (adj == kAdjFf) {
      l = rt = 6;
      continue;
    }
    int16_t d = 0, u = 0;
    // Each row is asked with its own number as both directionality and content, not with the
    // page's.
    Ok(lib.WidthBand(r, r, adj, a.BandNow, v, &d, &u));
    // In the codes below left 0 goes with down and right 3 with up. With neither flag the open way
    // leads back to the base; with both flags it leads further away from it.
    const int cmp = (a.BandNow > a.BandBase) - (a.BandNow < a.BandBase);
    if (d && !u) {
      l = 0, rt = 4;
    } else if (!d && u) {
      l = 1, rt = 3;
    } else if (!d) {
      if (cmp > 0) l = 0, rt = 4;
      else if (cmp < 0) l = 1, rt = 3;
      else l = 1, rt = 4;
    } else if (cmp > 0) {
      l = 1, rt = 3;
    } else if (cmp < 0) {
      l = 0, rt = 4;
    } else {
      int32_t dn = 0, up = 0;
      // At the base with both flags set, the changes possible now decide. This uses the page's own
      // directionality and content, so the row plays no part.
      Ok(lib.MaxChangeNow(adj, s.a, s.l, s.jt, s.bm, s.dir, s.content, &dn, &up, s.enbScroll[adj], s.enbLink[0],
                          s.enbLink[1]));
      // Neither way left: as at the base with neither flag.
      if (dn && up) l = 0, rt = 3;
      else if (dn) l = 0, rt = 4;
      else if (up) l = 1, rt = 3;
      else l = 1, rt = 4;
    }
  }
  switch (adj) {
    case 0:
    case 2:
      out.ovLeft = 0;
      // Tests the band one step higher; adjusters 4 and 5 below are tested one step lower, not
      // under 0.
      out.ovRight = Overshoot(lib, v, a.BandNow + 1, adj) == 100 ? 5 : 4;
      break;
    case kAdjFf:
      out.ovLeft = 0, out.ovRight = 4;
      break;
    case 4:
    case 5:
      out.ovRight = 3;
      out.ovLeft = Overshoot(lib, v, std::max(0, a.BandNow - 1), adj) == 100 ? 2 : 1;
      break;
    default: {
      // For the velocity band the other adjusters are tested against a velocity one step lower (0
      // and 2) and one step higher (4 and 5). At 1 it is not lowered further.
      const int32_t vLo = v > 1 ? v - 1 : v;
      const int32_t lo = std::max(Overshoot(lib, vLo, s.a[0].BandNow, 0), Overshoot(lib, vLo, s.a[2].BandNow, 2));
      const int32_t hi = std::max(Overshoot(lib, v + 1, s.a[4].BandNow, 4), Overshoot(lib, v + 1, s.a[5].BandNow, 5));
      if (lo == 100 && hi == 100) out.ovLeft = 2, out.ovRight = 5;
      else if (lo == 100) out.ovLeft = 0, out.ovRight = 4;
      else if (hi == 100) out.ovLeft = 1, out.ovRight = 3;
      else out.ovLeft = 1, out.ovRight = 4;
    }
  }
  return out;
}

SScale Range(int32_t lo, int32_t hi, Colour fore, Colour back) { return {lo, std::max(lo, hi), fore, back}; }

// Bounds are magnitudes even for negative values: 70 and -70 both get 50 to 100, while 50 and -50
// still get 0 to 50. The sign shows only in the colours.
SScale DegreeScale(int32_t v) {
  const bool far = std::abs(v) > 50;
  const int32_t lo = far ? 50 : 0, hi = far ? 100 : 50;
  if (v > 50) return {lo, hi, Colour::Blue, Colour::Aqua};
  if (v > 0) return {lo, hi, Colour::Aqua, Colour::White};
  if (v == 0) return {lo, hi, Colour::White, Colour::White};
  if (v >= -50) return {lo, hi, Colour::White, Colour::Yellow};
  return {lo, hi, Colour::Yellow, Colour::Red};
}

// The steps change after 33 and after 66, so 34 is the first value on the middle scale and 67 the
// first on the last.
SScale FactorScale(int32_t p) {
  if (p <= 33) return {0, 33, Colour::Aqua, Colour::Blue};
  if (p < 67) return {33, 66, Colour::Yellow, Colour::Aqua};
  return {66, 100, Colour::Red, Colour::Yellow};
}

SRowGauges RowGauges(IManualLib& lib, const SManualState& s, int adj, int row) {
  const SDatAdjstr& a = s.a[adj];
  int32_t down = 0, up = 0;
  Ok(lib.MaxChangeNow(adj, s.a, s.l, s.jt, s.bm, s.dir, s.content, &down, &up, s.enbScroll[adj], s.enbLink[0],
                      s.enbLink[1]));
  // The distance from the base to the furthest band reachable on the present side, with down as a
  // signed change. Base 100, band 80 and down -30 give 50; band 120 and up 30 give 50 too.
  const int32_t span = a.BandNow < a.BandBase ? a.BandBase - (a.BandNow + down) : a.BandNow + up - a.BandBase;
  SRowGauges g;
  Ok(lib.FactorImprvmnt(row, row, a.BandBase, a.BandNow, span, adj, Vel(s), &g.factor));
  const SScale stored = Range(a.DgrDspBadMin[row], a.DgrDspBadMax[row], Colour::White, Colour::Yellow);
  if (g.factor > 0) {
    g.bad = stored;
    g.badVal = g.bad.hi;
    g.good = DegreeScale(g.factor);
    g.goodVal = g.factor;
    return g;
  }
  g.goodRangeKept = true;
  g.good = {0, 0, Colour::Aqua, Colour::White};
  g.goodVal = 0;
  if (Active(s, adj)) {
    g.bad = DegreeScale(g.factor);
    // A factor of -30 on the scale 0 to 50 shows as 20, and -70 on 50 to 100 shows as 80.
    g.badVal = g.bad.hi + g.bad.lo + g.factor;  // mirrored toward the separator
  } else {
    g.bad = {stored.lo, stored.hi, Colour::Yellow, Colour::Red};
    g.badValKept = true;
  }
  return g;
}

// Toggles only while page 3 shows feed-forward at 100 and adjuster 0 at 160 or more. Otherwise the
// answer is true, so the gauge is not left hidden when the condition ends.
bool BlinkVisible(int page, const SManualState& s, bool visibleNow) {
  if (page == 3 && s.a[kAdjFf].BandNow == 100 && s.a[0].BandNow >= 160) return !visibleNow;
  return true;
}

}  // namespace tavi::manual
