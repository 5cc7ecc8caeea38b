/*
 * Parses the manual-adjustment CSV into a ManuDb and turns its ladders and width flags into band
 * lists and display factors. Parsing fills a local ManuDb and copies it out once the whole text
 * has passed, so a bad file leaves the caller's data as it was. The other functions keep no state
 * and work from their arguments alone.
 */
#include "tunelib/Manual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tunelib/Gains.h"

namespace tavi::rav {
namespace {

bool Int(std::string_view s, int lo, int hi, int* out) {
  double v = 0;
  if (!Num(s, lo, hi, &v) || v != std::floor(v)) return false;
  *out = int(v);
  return true;
}

bool Flag(std::string_view s, bool* out) {
  int v = 0;
  if (!Int(s, 0, 1, &v)) return false;
  *out = v != 0;
  return true;
}

int Clamp100(double v) { return int(std::lround(std::clamp(v, -100.0, 100.0))); }

}  // namespace

bool ParseManuDb(std::string_view text, ManuDb* db) {
  ManuDb d;
  bool versionSeen = false, ladderSeen[kAdjstrs] = {};
  bool widthSeen[kQualities][kQualities][kAdjstrs] = {}, linkSeen[kQualities][kQualities][kLinks] = {};
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto f = Split(line, ',');
    int a = 0, dir = 0, cnt = 0;
    if (f[0] == "version" && f.size() == 2) {
      if (versionSeen || !Int(f[1], 0, 32767, &d.version)) return false;
      versionSeen = true;
    } else if (f[0] == "ladder" && f.size() == 4) {
      if (!Int(f[1], 0, kAdjstrs - 1, &a) || ladderSeen[a] || (f[2] != "g" && f[2] != "l")) return false;
      ManuLadder& l = d.ladder[a];
      l.linear = f[2] == "l";
      int step = 0;
      // The upper limit depends on the flag set just above. The lower limit of 1 keeps BandLadder
      // from dividing by zero or stepping on the spot.
      if (!Int(f[3], 1, l.linear ? 10000 : 64, &step)) return false;
      l.step = step;
      ladderSeen[a] = true;
    } else if (f[0] == "width" && f.size() == 6) {
      if (!Int(f[1], 0, kQualities - 1, &dir) || !Int(f[2], 0, kQualities - 1, &cnt) ||
          !Int(f[3], 0, kAdjstrs - 1, &a) || widthSeen[dir][cnt][a])
        return false;
      ManuWidth& w = d.width[dir][cnt][a];
      if (!Flag(f[4], &w.down) || !Flag(f[5], &w.up)) return false;
      widthSeen[dir][cnt][a] = true;
    } else if (f[0] == "link" && f.size() == 8) {
      int j = 0;
      if (!Int(f[1], 0, kQualities - 1, &dir) || !Int(f[2], 0, kQualities - 1, &cnt) ||
          !Int(f[3], 0, kLinks - 1, &j) || linkSeen[dir][cnt][j])
        return false;
      ManuLink& l = d.link[dir][cnt][j];
      if (!Int(f[4], 0, kAdjstrs - 1, &l.base)) return false;
      for (std::string_view m : Split(f[5], ';')) {
        if (!Int(m, 0, kAdjstrs - 1, &a) || (l.mask & (1u << a))) return false;
        l.mask = uint16_t(l.mask | (1u << a));
      }
      // Since the base must be in the mask, a stored link has a nonzero mask, and a mask of 0
      // marks a link without a row.
      if (!(l.mask & (1u << l.base)) || !Flag(f[6], &l.down) || !Flag(f[7], &l.up)) return false;
      linkSeen[dir][cnt][j] = true;
    } else {
      return false;
    }
  }
  for (bool b : ladderSeen)
    if (!b) return false;
  d.loaded = true;
  *db = d;
  return true;
}

std::vector<int32_t> BandLadder(const ManuLadder& ladder, const Limtr& limtr) {
  // Rounding goes inward to stay within the limiter band: 0.5 to 10.7 gives 1 to 10.
  const double lo = std::max(0.0, std::ceil(limtr.bandMin)), hi = std::floor(limtr.bandMax);
  std::vector<int32_t> out;
  if (hi < lo) return out;
  if (ladder.linear || lo < 1) {
    // A ladder from 0 cannot be geometric: it runs in whole steps.
    const double step = ladder.linear ? ladder.step : 1;
    for (double b = lo; b < hi && out.size() < 100000; b += step) out.push_back(int32_t(b));
  } else {
    for (int k = 0; out.size() < 100000; ++k) {
      // From lo 10 with 4 steps per doubling the bands run 10, 12, 14, 17, 20. From lo 1 they
      // would start 1, 1, 1, 2; the check below drops the repeats.
      const double b = std::round(lo * std::pow(2.0, k / ladder.step));
      if (b >= hi) break;
      if (out.empty() || int32_t(b) > out.back()) out.push_back(int32_t(b));
    }
  }
  out.push_back(int32_t(hi));
  return out;
}

int FactorImprvmnt(ManuWidth w, double bandBase, double band, double span) {
  const double moved = band - bandBase;
  if (moved == 0 || span <= 0) return 0;
  double sign = 0;
  if (w.down == w.up)
    sign = w.up ? 1 : -1;  // both: away from the base helps; neither: it hurts
  else
    sign = (moved > 0) == w.up ? 1 : -1;
  // With only down set, base 50, band 40 and span 40, the move of -10 gives +25. A move longer
  // than the span stays at 100.
  return Clamp100(sign * 100 * std::abs(moved) / span);
}

int FactorOvershoot(int k, double bandVel, double band) {
  // Each adjuster's nearness to trouble, 0 (safe) to 1 (worst).
  const double wc = 2 * std::numbers::pi * bandVel;
  double x = 0;
  // For adjusters 0, 2, 4 and 5, x reaches 1 where the band equals the velocity band, so bandVel
  // must be above zero. With bandVel 40, adjuster 4 at 120 has x = 0.6 and gives 280.
  switch (k) {
    case 0: x = (band / wc - 0.25) / 0.75; break;
    case 1: x = (band - 70) / 30; break;
    case 2: x = (band / bandVel - 0.25) / 0.75; break;
    case 4: x = (6 - band / bandVel) / 5; break;
    case 5: x = (8 - band / bandVel) / 7; break;
    default: return 0;
  }
  return int(std::lround(100 + 300 * std::clamp(x, 0.0, 1.0)));
}

int FactorRspnc(double gainPos, double gainFeedfrwrd) {
  // Full feed-forward gives 100 at any positive gainPos; half of it at twice kGainPosMin gives 75.
  const double q = std::clamp(gainFeedfrwrd / 100, 0.0, 1.0);
  return int(std::lround(std::clamp(100 * (1 - (1 - q) * kGainPosMin / gainPos), 0.0, 100.0)));
}

}  // namespace tavi::rav
