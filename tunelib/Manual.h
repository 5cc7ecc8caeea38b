#pragma once
// Manual tuning in the tuning library: the easy manual-adjustment data, the
// band ladders of the work table, and the factors the manual-tuning page
// shows. This is a plausible heuristic of the stand-in, not a servo model:
//
// - Qualities (grid rows and contents) 0 vibration, 1 abnormal noise,
//   2 responsiveness, 3 disturbance suppression. The data file says, for a
//   directionality d and a content c, which way each adjuster's band may
//   move (width flags: down, up) and which adjusters two links move
//   together. The rows with d = c say which way improves quality c.
// - The improvement factor of a quality (-100..100) is the share of the
//   adjuster's span the band has moved from its base: positive when it
//   moved the way that improves the quality, negative the other way; both
//   flags set improves either way, neither flag worsens either way.
// - The overshoot factor (100 none .. 400 most) grows as an adjuster comes
//   near the velocity band: the position gain and the PI break from above a
//   quarter of it, the torque filter from below 6x and the current band
//   from below 8x it, the feed-forward gain above 70 %. The velocity band
//   itself has none (0).
// - The responsiveness of position gain Kp (1/s) and feed-forward share q
//   is 100 (1 - (1 - q) Kmin / Kp): the following lag (1 - q) / Kp against
//   the lag of the lowest position gain.
// - The band-setting factor (0..100 %) is the band against the band the
//   firmest simple-tuning rule gives the load.
// The data file (CSV; lines starting with '#' and empty lines skipped):
//   version,<0..32767>                    optional, once
//   ladder,<adjuster>,g,<steps per doubling 1..64>   or
//   ladder,<adjuster>,l,<step 1..10000>   every adjuster once
//   width,<dir>,<content>,<adjuster>,<down 0|1>,<up 0|1>
//   link,<dir>,<content>,<link 0|1>,<base adjuster>,<adjusters a;b;..>,<down 0|1>,<up 0|1>
// Width and link rows not given are all clear; each at most once; a link's
// base is one of its adjusters.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tunelib/AtrDat.h"

namespace tavi::rav {

inline constexpr int kQualities = 4;
inline constexpr int kLinks = 2;

struct ManuWidth {
  bool down = false, up = false;
};
struct ManuLink {
  uint16_t mask = 0;
  int base = 0;
  bool down = false, up = false;
};
struct ManuLadder {
  bool linear = false;
  double step = 0;  // steps per doubling (geometric) or the band step (linear)
};
struct ManuDb {
  int version = 0;
  bool loaded = false;
  ManuLadder ladder[kAdjstrs];
  ManuWidth width[kQualities][kQualities][kAdjstrs];
  ManuLink link[kQualities][kQualities][kLinks];
};
bool ParseManuDb(std::string_view text, ManuDb* db);

// The whole bands of an adjuster's ladder from the limiter band's lower end
// up to its upper end (both ends included), rising.
std::vector<int32_t> BandLadder(const ManuLadder& ladder, const Limtr& limtr);

// The improvement factor of a band against its base over span (> 0).
int FactorImprvmnt(ManuWidth w, double bandBase, double band, double span);
// The overshoot factor of adjuster k at band with the velocity band (Hz).
int FactorOvershoot(int k, double bandVel, double band);
// The responsiveness of a position gain (1/s) and a feed-forward gain (%).
int FactorRspnc(double gainPos, double gainFeedfrwrd);

}  // namespace tavi::rav
