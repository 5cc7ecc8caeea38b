#pragma once
// Manual tuning without widgets: the state of the six adjusters and two
// links, what the library allows them, and what the page shows of them
// (scroll bars, arrows, gauge scales, factor gauges, the blink). The page
// applies the results to its controls; the tests drive these rules over a
// scripted library.
#include <array>
#include <cstdint>
#include <vector>

#include "tunelib/RavRecords.h"

namespace tavi::manual {

inline constexpr int kAdjstrs = 6;
inline constexpr int kLinks = 2;
inline constexpr int kAdjFf = 1, kAdjVel = 3;  // feed-forward and velocity band

// The library's operations the page uses (the real one forwards to the
// tuning library's table). Each returns the library's status, 0 success;
// the two table look-ups return their result, -1 on failure.
class IManualLib {
 public:
  virtual ~IManualLib() = default;
  virtual int32_t WidthBand(int32_t dir, int32_t content, int32_t adj, int32_t band, int32_t bandVel, int16_t* down,
                            int16_t* up) = 0;
  virtual int32_t LinkPattern(int32_t dir, int32_t content, int32_t link, const int32_t* bands, uint16_t* mask,
                              int16_t* down, int16_t* up) = 0;
  virtual int32_t BaseAdjstr(int32_t dir, int32_t content, int32_t link, int32_t* base) = 0;
  virtual int32_t MinMaxBand(int32_t adj, int32_t dir, int32_t content, int32_t base, int32_t* max, int32_t* min) = 0;
  virtual int32_t RatioToVel(int32_t adj, double bandVel, double band, double jt, double bm, double* ratio) = 0;
  virtual int32_t BandFromVel(int32_t adj, double bandVel, double ratio, double jt, double bm, double limHi,
                              double limLo, double* band) = 0;
  virtual int32_t RatioAofB(double a, double b, double* ratio) = 0;
  virtual int32_t MaxChange(int32_t adj, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt,
                            double bm, int32_t* allowed) = 0;
  virtual int32_t MaxChangeLink(int32_t link, int32_t base, int32_t change, const SDatAdjstr* a,
                                const SDatAdjstrLink* l, double jt, double bm, int32_t* allowed) = 0;
  virtual int32_t MaxChangeNow(int32_t adj, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt, double bm,
                               int32_t dir, int32_t content, int32_t* down, int32_t* up, bool enbScroll,
                               bool enbLink1, bool enbLink2) = 0;
  virtual int32_t SortTbl(int32_t index, int32_t dir, int32_t content, int32_t upper, int32_t lower, int32_t base,
                          int32_t now, int32_t kind) = 0;
  virtual int32_t BandAt(int32_t index, int32_t pos, int32_t kind) = 0;
  virtual int32_t PosOf(int32_t index, int32_t band, int32_t kind) = 0;
  virtual int32_t FactorOvershoot(int32_t bandVel, int32_t band, int32_t adj, int32_t* f) = 0;
  virtual int32_t FactorImprvmnt(int32_t dir, int32_t content, int32_t base, int32_t band, int32_t span, int32_t adj,
                                 int32_t bandVel, int32_t* f) = 0;
};

// The page's state: Part of it goes to the library as it stands.
struct SManualState {
  SDatAdjstr a[kAdjstrs] = {};
  SDatAdjstrLink l[kLinks] = {};
  int16_t dir = 0, content = 0;
  double jt = 0, bm = 0;  // total inertia and viscous friction
  bool enbScroll[kAdjstrs] = {};
  bool enbLink[kLinks] = {};
};

// A library call failed: the page shows tool error 60.
struct SManualFailed {
  int32_t status;
};

// The directionality and contents of the page from a stored record's and
// the chosen directionality item's.
struct SDirContent {
  int16_t dir, content;
};
SDirContent DirContentFromRecord(int16_t recDir, int16_t recContent, int comboDir);

// The contents the page offers for a directionality, in content order.
std::vector<int> ContentsOffered(IManualLib& lib, const SManualState& s, int16_t dir);

// The starting PI break's check: false (tool error 89) when the break is
// too low for the rate q (a plain ratio).
bool PIBreakUsable(double q, double limHi, double freqBreakPI);

// The range rule of every adjuster (BandMinRng, BandMaxRng).
void RangeRule(IManualLib& lib, SManualState& s);
// Width flags of one adjuster, and the masks and flags of both links.
void WidthFlags(IManualLib& lib, SManualState& s, int adj);
void LinkMasks(IManualLib& lib, SManualState& s);
// Link ratios: each member's band over the link's base band.
void LinkRatios(IManualLib& lib, SManualState& s);

// A scroll bar set up anew: table positions of its band, lower and upper
// end, the bands at its ends, and whether it is enabled.
struct SScroll {
  int32_t pos = 0, min = 0, max = 0;
  int32_t bandMin = 0, bandMax = 0;
  bool enabled = false;
};
SScroll ScrollAdjstr(IManualLib& lib, SManualState& s, int adj);
// A link's scroll bar (disabled when the link has no mask or no width).
SScroll ScrollLink(IManualLib& lib, SManualState& s, int link);

// The user moved adjuster adj's scroll bar to position pos: the band moves
// by what is allowed; the new band's position is returned.
int32_t ChangeAdjstr(IManualLib& lib, SManualState& s, int adj, int32_t pos);
// The user moved link j's scroll bar to pos: every member follows its
// ratio, clamped to its limiter band unless its base lies outside.
void ChangeLink(IManualLib& lib, SManualState& s, int link, int32_t pos);

// The page set up for the current content (after the library's work table
// was made anew): width flags, band limits, ranges, links, their ratios
// and the eight scroll bars (six adjusters, then two links); each
// adjuster's bands at its scroll ends are kept.
std::array<SScroll, kAdjstrs + kLinks> InitRanges(IManualLib& lib, SManualState& s);

// Whether the adjuster can be moved: by its own scroll bar or an enabled
// link it belongs to.
bool Active(const SManualState& s, int adj);

// Arrow image codes of one adjuster: left and right of the four rows, and
// of the overshoot row (0..5 pictures, -1 blank, 6 the "no arrow" picture).
struct SArrows {
  std::array<int32_t, 4> left{}, right{};
  int32_t ovLeft = 0, ovRight = 0;
};
SArrows Arrows(IManualLib& lib, const SManualState& s, int adj);

// Gauge colours and the scales of a value.
enum class Colour { Aqua, Blue, Yellow, Red, White };
struct SScale {
  int32_t lo, hi;
  Colour fore, back;
};
// The degree scale of an improvement factor.
SScale DegreeScale(int32_t v);
// The factor gauge of a band-setting percentage.
SScale FactorScale(int32_t p);
// A range made safe: [lo, lo] when hi is below lo.
SScale Range(int32_t lo, int32_t hi, Colour fore, Colour back);

// One grid row's two degree gauges of an adjuster other than the
// feed-forward: the bad side (mirrored toward the separator) and the good
// side. A kept range or value stays as the gauge has it.
struct SRowGauges {
  int32_t factor = 0;
  SScale bad{}, good{};
  int32_t badVal = 0, goodVal = 0;
  bool goodRangeKept = false, badValKept = false;
};
SRowGauges RowGauges(IManualLib& lib, const SManualState& s, int adj, int row);

// The feed-forward row's responsiveness gauge: visible on this tick of the
// 500 ms timer?
bool BlinkVisible(int page, const SManualState& s, bool visibleNow);

}  // namespace tavi::manual
