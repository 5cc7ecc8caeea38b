/*
 * Holds the arithmetic of a test run as plain functions that keep no state of their own. Before
 * the run, the pattern is checked and the page's texts become move blocks, which in turn give the
 * direction, the band threshold and the expected end. While samples arrive, the watch and the
 * completeness test look at what has come in so far. The analysis then measures the recording from
 * the same plan and position series.
 */
#include "tuning/testrun/TestRunRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/NumUtil.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

// An offline axis passes unchecked. For a linear axis with lead 10 and 16384 pulses, travel is
// 10000, so a distance of 1000 (1 mm) makes 1638 pulses; variant 0 needs more than ceil(16384 /
// 327) = 51, so that distance is long enough.
int ChkPtnTestRun(const RavEriZeviFnTbl& fn, const STestRunPtnAxis& ax, int32_t distnc, int32_t vel,
                  int32_t acc, int32_t dcl) {
  if (!ax.Online) return 0;
  if (ax.Epls <= 0 || !fn.GetTypeMotionRavEriZevi || !fn.CalcMaxVelRunningTriangleTaktTimeCalc)
    return kTrErrData;
  int32_t type = 0;
  if (fn.GetTypeMotionRavEriZevi(ax.NoModel, &type) != 0) return kTrErrData;
  // Travel of one motor revolution in 0.001 mm (linear) or 0.001 degree
  // (rotary: 360 degrees over the gear ratio).
  double travel = 0;
  if (type == 1) {
    double gear = 0;
    if (!fn.GetRatioGearFromNoAtrDatLeadRavEriZevi ||
        fn.GetRatioGearFromNoAtrDatLeadRavEriZevi(ax.NoLead, &gear) != 0 || !(gear > 0))
      return kTrErrData;
    travel = 360000.0 / gear;
  } else {
    travel = ax.Lead * 1000.0;
  }
  if (!(travel > 0)) return kTrErrData;
  const double pulses = std::trunc(double(distnc) / travel * ax.Epls);

  int32_t velTri = 0;
  if (fn.CalcMaxVelRunningTriangleTaktTimeCalc(distnc, acc, dcl, &velTri) != 0) return kTrErrData;
  // Both the entered velocity and the peak the distance allows must lie above this. 10000 / 16384
  // rounds up to 1, so a velocity of 1 is refused and 2 accepted.
  const double velLow = std::ceil(travel / ax.Epls);  // one pulse per second
  if (velLow >= double(std::min(vel, velTri))) return kTrErrLowVel;

  double minPulses = 0;
  switch (ax.VariantDrv) {
    case 0:
      minPulses = std::ceil(ax.Epls / 327.0);
      break;
    case 1:
    case 3:
      minPulses = std::max(3.0, std::ceil(ax.Epls / 327.0));
      break;
    case 2:
      minPulses = std::ceil(ax.Epls / 266.0);
      break;
    default:
      minPulses = ax.Epls;
      break;
  }
  return minPulses >= pulses ? kTrErrShortMove : 0;
}

// Accepts " -1.5 ", ".5" and "5."; refuses ".", "1e3" and blank text. A number too large for a
// double is refused at the end.
bool ParseDecimal(std::string_view text, double* v) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) return false;
  const std::string s(text.substr(b, e - b));
  // Digits, one point and a leading sign only (no exponent, no hex).
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digit = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  *v = std::strtod(s.c_str(), nullptr);
  return std::isfinite(*v);
}

namespace {

bool Scaled(std::string_view text, double scale, int32_t* out, bool round) {
  double v = 0;
  if (!ParseDecimal(text, &v)) return false;
  const double s = v * scale;
  // Tested before the conversion, since casting a double outside the int32 range is undefined; the
  // negated form also refuses NaN.
  if (!(std::fabs(s) < 2147483647.0)) return false;
  *out = round ? RoundToInt(s) : int32_t(std::trunc(s));
  return true;
}

}  // namespace

// *out is assigned at the end, so a text that fails leaves the caller's blocks as they were. The
// three blocks differ in Pcmd alone.
int MakeTestRunMoves(const STestRunMoveIn& in, STestRunMoves* out) {
  SDirectMoveBlk blk{};
  // Gain set in bits 4-5, acceleration mode in bits 6-7: set 2 with mode 1 gives 0x60.
  blk.Ctlf = int16_t(((in.GainSet & 3) << 4) | ((in.AccMode & 3) << 6));
  uint32_t inp = in.Inp * (in.DigitDecPos == 3 ? 10u : 1u);
  // The minimum applies only with bit 24 set in both words. Mini is already in position units, so
  // it is compared after the scaling.
  if ((in.Atyp >> 24 & 1) && in.HasSup2 && (in.Sup2 >> 24 & 1) && inp < in.Mini) inp = in.Mini;
  blk.Inp = int32_t(inp);
  blk.Spow = int16_t(in.Spow & 0xFFFF);
  blk.Dpow = int16_t(in.Dpow & 0xFFFF);
  // Velocity 0.01 mm/s truncated; accelerations 0.01 G as their fields show them.
  if (!Scaled(in.TextVel, 100.0, &blk.Vcmd, false)) return -1;
  if (!Scaled(in.TextAcc, 100.0, &blk.Acmd, true)) return -1;
  if (!Scaled(in.TextDcl, 100.0, &blk.Dcmd, true)) return -1;

  STestRunMoves mv{blk, blk, blk};
  const double unit = in.DigitDecPos == 3 ? 1000.0 : 100.0;
  if (!Scaled(in.TextStart, unit, &mv.Start.Pcmd, true)) return -1;
  if (!Scaled(in.TextEnd, unit, &mv.End.Pcmd, true)) return -1;
  const bool wraps = (in.Atyp >> 8 & 3) == 3;  // positions wrap at 360
  if (wraps) {
    const int32_t top = in.DigitDecPos == 3 ? 359999 : 35999;
    for (SDirectMoveBlk* b : {&mv.Start, &mv.End}) b->Pcmd = std::clamp(b->Pcmd, int32_t(0), top);
    mv.Fin.Pcmd = 0;
  } else {
    // 0.30 mm inside the minus soft limit.
    mv.Fin.Pcmd = (in.Liml + 30) * (in.DigitDecPos == 3 ? 10 : 1);
  }
  *out = mv;
  return 0;
}

// The slots are fixed because the sequence reads its series by index: 0 velocity, 1 current, 2
// position, 3 plan. With current alone there is no plan or position to judge the end by.
STestRunChannels MakeTestRunChannels(bool capVel, bool capCur, bool maker, int modeMonit) {
  STestRunChannels c;
  if (capVel) {
    c.Item[0] = 5;  // velocity response
    c.Item[2] = 2;  // position response
    c.Item[3] = 3;  // velocity plan
  }
  if (capCur) {
    c.Item[1] = 7;                               // current feedback
    if (maker && modeMonit == 2) c.Item[4] = 6;  // current command
  }
  return c;
}

// End 10000 with INP 10 and two decimals gives 99.9 forward and 100.1 backward.
double TestRunBandThreshold(const STestRunMoves& mv, int digitDecPos) {
  const double unit = std::pow(10.0, digitDecPos);
  const double end = mv.End.Pcmd;
  return (TestRunForward(mv) ? end - mv.Start.Inp : end + mv.Start.Inp) / unit;
}

namespace {

bool PastBand(double v, bool forward, double threshold) { return forward ? v > threshold : v < threshold; }

}  // namespace

// IdxScanBand carries over between calls, so a position point is not tested twice, and both flags
// stay set once raised. Without position points the velocity is not looked at either.
void WatchTestRunSamples(STestRunWatch* w, bool forward, double threshold, const double* vel, int nVel,
                         const double* pos, int nPos) {
  if (nPos <= 0) return;
  if (nVel > 0) {
    const double v = vel[nVel - 1];
    if (forward ? v < 0 : v > 0) w->RevVel = true;
  }
  for (; w->IdxScanBand < nPos && !w->InBand; ++w->IdxScanBand)
    if (PastBand(pos[w->IdxScanBand], forward, threshold)) {
      w->InBand = true;
      break;
    }
}

STestRunEnd MakeTestRunEnd(const STestRunMoves& mv, bool finAtStart, int digitDecPos) {
  const double unit = std::pow(10.0, digitDecPos);
  const int32_t fin = finAtStart ? mv.Start.Pcmd : mv.Fin.Pcmd;
  STestRunEnd e;
  e.Moves = fin == mv.End.Pcmd ? 1 : 2;
  e.Fin = fin / unit;
  e.Band = mv.Start.Inp / unit;
  return e;
}

// With the last move's plan ending at 1200 ms and the default times, the answer is no before 1700,
// then yes once the points of the last 100 ms lie in the band, and yes from 4200 regardless.
bool TestRunRecordingComplete(const STestRunEnd& e, const STestRunSeries& plan, const STestRunSeries& pos) {
  if (plan.N <= 0 || pos.N <= 0 || !plan.X || !plan.Y || !pos.X || !pos.Y) return false;
  // The moves in the plan: runs of non-zero points, each ended by a zero.
  int ended = 0;
  double endX = 0;
  bool moving = false;
  for (int i = 0; i < plan.N && ended < e.Moves; ++i) {
    if (plan.Y[i] != 0) {
      moving = true;
    } else if (moving) {
      moving = false;
      ++ended;
      endX = plan.X[i];
    }
  }
  if (ended < e.Moves) return false;
  const double last = pos.X[pos.N - 1];
  if (last >= endX + e.LimitMs) return true;
  if (last < endX + e.MarginMs) return false;
  // At rest: every point of the last HoldMs within the band.
  for (int i = pos.N - 1; i >= 0 && pos.X[i] >= last - e.HoldMs; --i)
    if (std::fabs(pos.Y[i] - e.Fin) > e.Band) return false;
  return true;
}

// A plan of 0 0 5 5 0 at 0, 10, 20, 30, 40 ms gives T0 = 10 (the last zero before motion) and T1 =
// 40; a position entering the band at 65 then gives settle 25 and label 55. Only the plan's first
// move is measured. TimeSettle is negative when the band is reached before the plan ends.
STestRunResult AnalyzeTestRunSeries(const STestRunSeries& plan, const STestRunSeries& pos, bool forward,
                                    double threshold) {
  STestRunResult r;
  const int n = plan.N;
  int i = 0;
  while (i < n && plan.Y[i] == 0) ++i;
  if (i < n) {
    r.HasPlan = true;
    r.IdxStartPlan = i > 0 ? i - 1 : 0;
    r.T0 = plan.X[r.IdxStartPlan];
    int j = i;
    while (j < n && plan.Y[j] != 0) ++j;
    r.T1 = plan.X[j < n ? j : n - 1];
    r.TimePlanRun = r.T1 - r.T0;
  }
  for (int k = 0; k < pos.N; ++k)
    if (PastBand(pos.Y[k], forward, threshold)) {
      r.InBand = true;
      r.Tp = pos.X[k];
      r.TimeSettle = r.Tp - r.T1;
      const double ms = r.Tp - r.T0;
      r.LabelMs = ms > 0 ? int(std::trunc(ms)) : 0;
      break;
    }
  return r;
}

}  // namespace tavi
