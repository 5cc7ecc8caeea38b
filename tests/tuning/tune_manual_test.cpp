// Manual tuning's rules over a scripted library: directionality and
// contents, ranges, scroll bars, links, arrows, gauges and the blink.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tuning/manual/ManualRules.h"

namespace tavi::manual {
namespace {

// A library whose answers the test sets: the work table's band at a
// position is the position itself; ratios are band over velocity band (the
// PI break's the other way round); allowed changes keep the range.
class FakeLib final : public IManualLib {
 public:
  int16_t width[4][4][6][2] = {};
  uint16_t mask[4][4][2] = {};
  int16_t linkFlags[4][4][2][2] = {};
  int32_t base[2] = {3, 4};
  int32_t bandMin[6] = {5, 0, 1, 5, 50, 500}, bandMax[6] = {160, 100, 400, 250, 5000, 1500};
  int32_t overshootAbove[6] = {1000000, 1000000, 1000000, 0, 1000000, 1000000};
  int32_t overshootBelow[6] = {};
  int32_t improvement = 0, nowDown = 0, nowUp = 0;
  std::string failing;
  std::vector<int32_t> overshootVel;  // the velocity bands asked for overshoot

  int32_t Fail(const char* op) const { return failing == op ? 7 : 0; }

  int32_t WidthBand(int32_t d, int32_t c, int32_t adj, int32_t, int32_t, int16_t* dn, int16_t* up) override {
    *dn = width[d][c][adj][0];
    *up = width[d][c][adj][1];
    return Fail("width");
  }
  int32_t LinkPattern(int32_t d, int32_t c, int32_t j, const int32_t*, uint16_t* m, int16_t* dn, int16_t* up) override {
    *m = mask[d][c][j];
    *dn = linkFlags[d][c][j][0];
    *up = linkFlags[d][c][j][1];
    return Fail("link");
  }
  int32_t BaseAdjstr(int32_t, int32_t, int32_t j, int32_t* b) override {
    *b = base[j];
    return 0;
  }
  int32_t MinMaxBand(int32_t adj, int32_t, int32_t, int32_t, int32_t* mx, int32_t* mn) override {
    *mx = bandMax[adj];
    *mn = bandMin[adj];
    return 0;
  }
  int32_t RatioToVel(int32_t adj, double v, double b, double, double, double* r) override {
    *r = adj == 2 ? v / b : b / v;
    return Fail("ratio");
  }
  int32_t BandFromVel(int32_t adj, double v, double r, double, double, double, double, double* b) override {
    *b = adj == 2 ? v / r : r * v;
    return 0;
  }
  int32_t RatioAofB(double a, double b, double* r) override {
    *r = b / a;
    return 0;
  }
  int32_t MaxChange(int32_t adj, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink*, double, double,
                    int32_t* got) override {
    *got = std::clamp(a[adj].BandNow + change, a[adj].BandMinRng, a[adj].BandMaxRng) - a[adj].BandNow;
    return Fail("change");
  }
  int32_t MaxChangeLink(int32_t, int32_t b, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink*, double, double,
                        int32_t* got) override {
    *got = std::clamp(a[b].BandNow + change, a[b].BandMinRng, a[b].BandMaxRng) - a[b].BandNow;
    return 0;
  }
  int32_t MaxChangeNow(int32_t, const SDatAdjstr*, const SDatAdjstrLink*, double, double, int32_t, int32_t,
                       int32_t* dn, int32_t* up, bool, bool, bool) override {
    *dn = nowDown;
    *up = nowUp;
    return 0;
  }
  int32_t SortTbl(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    return Fail("sort");
  }
  int32_t BandAt(int32_t, int32_t pos, int32_t) override { return pos; }
  int32_t PosOf(int32_t, int32_t band, int32_t) override { return band; }
  int32_t FactorOvershoot(int32_t v, int32_t b, int32_t adj, int32_t* f) override {
    overshootVel.push_back(v);
    *f = adj == 3 ? 0 : (b > overshootAbove[adj] || b < overshootBelow[adj]) ? 150 : 100;
    return 0;
  }
  int32_t FactorImprvmnt(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t* f) override {
    *f = improvement;
    return 0;
  }
};

// Six adjusters at standard bands with their limiter bands, content 2
// (responsiveness) for directionality 2.
SManualState Standard() {
  SManualState s;
  const int32_t now[6] = {75, 70, 15, 60, 360, 500};
  const int32_t lo[6] = {5, 0, 1, 5, 50, 500}, hi[6] = {160, 100, 400, 250, 5000, 1500};
  for (int i = 0; i < 6; ++i) {
    SDatAdjstr& a = s.a[i];
    a.BandMin = lo[i];
    a.BandMax = hi[i];
    a.BandNow = a.BandBase = a.BandHigh = a.BandLow = now[i];
    a.BandNowReal = now[i];
    a.LimLo = 0;
    a.LimHi = 1e9;
  }
  s.dir = s.content = 2;
  s.jt = 1e-4;
  return s;
}

TEST(ManualRules, DirectionalityAndContentsFromTheRecord) {
  struct Case {
    int16_t recDir, recContent;
    int combo;
    int16_t dir, content;
  } cases[] = {
      {2, -1, 0, 2, -1},  // a record without contents keeps its directionality whatever is chosen
      {2, -1, 3, 2, -1},
      {1, 3, 1, 1, 3},    // the chosen directionality is the record's: its contents stay
      {1, 3, 0, 0, 0},    // another directionality chosen: both from the choice
      {-1, -1, 2, 2, 2},  // a record that says nothing
      {-1, -1, 3, 3, 3},
      {0, 1, 7, 3, 3},    // an unknown item counts as disturbance suppression
  };
  for (const Case& c : cases) {
    const SDirContent got = DirContentFromRecord(c.recDir, c.recContent, c.combo);
    EXPECT_EQ(got.dir, c.dir) << c.recDir << "," << c.recContent << "," << c.combo;
    EXPECT_EQ(got.content, c.content) << c.recDir << "," << c.recContent << "," << c.combo;
  }
}

TEST(ManualRules, OnlyContentsWithFlagsOrLinksAreOffered) {
  FakeLib lib;
  const SManualState s = Standard();
  lib.width[1][0][3][0] = 1;  // content 0 by a width flag
  lib.mask[1][2][1] = 0x30;   // content 2 by a link
  lib.linkFlags[1][3][0][1] = 1;  // content 3 by a link's width flag
  EXPECT_EQ(ContentsOffered(lib, s, 1), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(ContentsOffered(lib, s, 0).empty());
  lib.failing = "width";
  EXPECT_THROW(ContentsOffered(lib, s, 1), SManualFailed);
}

TEST(ManualRules, PIBreakCheck) {
  struct Case {
    double q, limHi, f;
    bool usable;
  } cases[] = {{1.0, 2.0, 0.0, false}, {1.0, 2.0, 0.01, true}, {2.0, 2.0, 0.0, false},
               {3.0, 2.0, 1.0, false}, {3.0, 2.0, 1.5, true},  {1.0, 2.0, -1.0, false}};
  for (const Case& c : cases) EXPECT_EQ(PIBreakUsable(c.q, c.limHi, c.f), c.usable) << c.q << " " << c.f;
}

TEST(ManualRules, RangesScrollBarsAndCollapsedRanges) {
  FakeLib lib;
  SManualState s = Standard();
  lib.width[2][2][3][1] = 1;  // the velocity band may rise
  lib.width[2][2][0][0] = 1;  // the position gain may fall
  lib.width[2][2][4][0] = lib.width[2][2][4][1] = 1;
  const auto sc = InitRanges(lib, s);
  // Velocity band: from itself up to its limiter maximum.
  EXPECT_EQ(s.a[3].BandMinRng, 60);
  EXPECT_EQ(s.a[3].BandMaxRng, 250);
  EXPECT_TRUE(sc[3].enabled);
  EXPECT_EQ(sc[3].pos, 60);
  EXPECT_EQ(sc[3].min, 60);
  EXPECT_EQ(sc[3].max, 250);
  EXPECT_EQ(s.a[3].BandScrollMax, 250);
  EXPECT_EQ(s.a[0].BandScrollMin, 5);
  // No flag: the range collapses to the band and the scroll bar is off.
  EXPECT_EQ(s.a[5].BandMinRng, 500);
  EXPECT_EQ(s.a[5].BandMaxRng, 500);
  EXPECT_FALSE(sc[5].enabled);
  EXPECT_FALSE(s.enbScroll[5]);
  EXPECT_TRUE(s.enbScroll[4]);
  // Links without a mask are off.
  EXPECT_FALSE(sc[6].enabled);
  EXPECT_FALSE(s.enbLink[0]);
  lib.failing = "sort";
  EXPECT_THROW(InitRanges(lib, s), SManualFailed);
}

TEST(ManualRules, RangeRuleRatioLimitsWithNineDigitRounding) {
  FakeLib lib;
  SManualState s = Standard();
  s.a[3].BandNow = 10;
  // Only up: the lower end above LimHi x velocity band comes down to it;
  // 0.1 + 0.2 times 10 is 3.0000000000000004, which is 3, not 4.
  s.a[0].FlgWidthUp = 1;
  s.a[0].LimHi = 0.1 + 0.2;
  // Only down: the upper end below LimLo x velocity band goes up to it.
  s.a[4].FlgWidthDown = 1;
  s.a[4].LimLo = 40;
  // The PI break the other way round: only up, ratio 10/15 below LimHi 0.8.
  s.a[2].FlgWidthUp = 1;
  s.a[2].LimHi = 0.8;
  RangeRule(lib, s);
  EXPECT_EQ(s.a[0].BandMinRng, 3);
  EXPECT_EQ(s.a[0].BandMaxRng, 160);
  EXPECT_EQ(s.a[4].BandMaxRng, 400);
  EXPECT_EQ(s.a[2].BandMinRng, 13);  // ceil(10 / 0.8)
  // Feed-forward: no ratio checks.
  s.a[1].FlgWidthUp = 1;
  s.a[1].LimHi = 0;
  RangeRule(lib, s);
  EXPECT_EQ(s.a[1].BandMinRng, 70);
}

TEST(ManualRules, AdjusterChangeMarksTheSpanOnlyForTheOwnContent) {
  for (const int16_t content : {2, 0}) {
    FakeLib lib;
    SManualState s = Standard();
    s.content = content;
    lib.width[2][content][3][0] = lib.width[2][content][3][1] = 1;
    InitRanges(lib, s);
    const int32_t pos = ChangeAdjstr(lib, s, 3, 90);
    EXPECT_EQ(pos, 90);
    EXPECT_EQ(s.a[3].BandNow, 90);
    EXPECT_EQ(s.a[3].BandNowReal, 90.0);
    EXPECT_EQ(s.a[3].BandHigh, content == 2 ? 90 : 60) << content;
    ChangeAdjstr(lib, s, 3, 40);
    EXPECT_EQ(s.a[3].BandLow, content == 2 ? 40 : 60) << content;
    // The scroll position past the range gives what is allowed.
    ChangeAdjstr(lib, s, 3, 400);
    EXPECT_EQ(s.a[3].BandNow, 250);
  }
}

TEST(ManualRules, LinkMovesMembersByRatioClamped) {
  FakeLib lib;
  SManualState s = Standard();
  lib.mask[2][2][0] = 0b1101;  // position gain, PI break, velocity band
  lib.linkFlags[2][2][0][1] = 1;
  lib.width[2][2][3][1] = 1;
  s.a[0].BandMax = 90;
  lib.bandMax[0] = 90;
  const auto sc = InitRanges(lib, s);
  ASSERT_TRUE(sc[6].enabled);
  EXPECT_NEAR(s.l[0].RatioLink[0], 1.25, 1e-12);
  EXPECT_NEAR(s.l[0].RatioLink[2], 0.25, 1e-12);
  ChangeLink(lib, s, 0, 70);
  EXPECT_EQ(s.a[3].BandNow, 70);
  EXPECT_EQ(s.a[0].BandNow, 88);  // 87.5 rounded away from zero
  EXPECT_EQ(s.a[2].BandNow, 18);  // 17.5
  EXPECT_DOUBLE_EQ(s.a[0].BandNowReal, 87.5);
  ChangeLink(lib, s, 0, 100);
  EXPECT_EQ(s.a[0].BandNow, 90);  // clamped to its limiter band
  EXPECT_GE(s.a[0].BandMaxRng, 90);
  // A tuned band above the limiter band is where the clamp stops.
  s.a[0].BandBase = 120;
  ChangeLink(lib, s, 0, 110);
  EXPECT_EQ(s.a[0].BandNow, 120);
  // The feed-forward gain, not in the link, stays.
  EXPECT_EQ(s.a[1].BandNow, 70);
}

TEST(ManualRules, ArrowsOfTheGrid) {
  FakeLib lib;
  SManualState s = Standard();
  // Responsiveness: red left, blue right for every adjuster but the
  // feed-forward, whose other rows show no arrow.
  for (int adj = 0; adj < 6; ++adj) {
    const SArrows a = Arrows(lib, s, adj);
    EXPECT_EQ(a.left[2], 1) << adj;
    EXPECT_EQ(a.right[2], 3) << adj;
  }
  const SArrows ff = Arrows(lib, s, 1);
  EXPECT_EQ(ff.left[0], 6);
  EXPECT_EQ(ff.right[3], 6);
  EXPECT_EQ(ff.ovLeft, 0);
  EXPECT_EQ(ff.ovRight, 4);
  // Rows 0, 1, 3 by the row's own width flags and the band against its base.
  struct Case {
    int16_t d, u;
    int32_t now, base, nowDown, nowUp, left, right;
  } cases[] = {
      {1, 0, 60, 60, 0, 0, 0, 4},  {0, 1, 60, 60, 0, 0, 1, 3},  {0, 0, 70, 60, 0, 0, 0, 4},
      {0, 0, 50, 60, 0, 0, 1, 3},  {0, 0, 60, 60, 0, 0, 1, 4},  {1, 1, 70, 60, 0, 0, 1, 3},
      {1, 1, 50, 60, 0, 0, 0, 4},  {1, 1, 60, 60, -5, 5, 0, 3}, {1, 1, 60, 60, -5, 0, 0, 4},
      {1, 1, 60, 60, 0, 5, 1, 3},
  };
  for (const Case& c : cases) {
    lib.width[0][0][3][0] = c.d;
    lib.width[0][0][3][1] = c.u;
    lib.nowDown = c.nowDown;
    lib.nowUp = c.nowUp;
    s.a[3].BandNow = c.now;
    s.a[3].BandBase = c.base;
    const SArrows a = Arrows(lib, s, 3);
    EXPECT_EQ(a.left[0], c.left) << c.d << c.u << " " << c.now;
    EXPECT_EQ(a.right[0], c.right) << c.d << c.u << " " << c.now;
  }
  // Overshoot row: one band up overshoots more (position gain), one band
  // down does not (torque filter).
  s = Standard();
  lib.overshootAbove[0] = 75;
  EXPECT_EQ(Arrows(lib, s, 0).ovRight, 4);
  lib.overshootAbove[0] = 1000;
  EXPECT_EQ(Arrows(lib, s, 0).ovRight, 5);
  EXPECT_EQ(Arrows(lib, s, 4).ovLeft, 2);
  lib.overshootBelow[4] = 360;
  EXPECT_EQ(Arrows(lib, s, 4).ovLeft, 1);
  // The velocity band of 1 asks the lower factors at band 1, not 0.
  s.a[3].BandNow = 1;
  lib.overshootVel.clear();
  Arrows(lib, s, 3);
  ASSERT_EQ(lib.overshootVel.size(), 4u);
  EXPECT_EQ(lib.overshootVel[0], 1);
  EXPECT_EQ(lib.overshootVel[1], 1);
  EXPECT_EQ(lib.overshootVel[2], 2);
}

TEST(ManualRules, ActiveAdjusters) {
  SManualState s = Standard();
  EXPECT_FALSE(Active(s, 0));
  s.enbScroll[0] = true;
  EXPECT_TRUE(Active(s, 0));
  s.l[1].MaskLink = 0b100000;
  EXPECT_FALSE(Active(s, 5));
  s.enbLink[1] = true;
  EXPECT_TRUE(Active(s, 5));
}

void ExpectScale(const SScale& got, const SScale& want, int32_t value) {
  EXPECT_EQ(got.lo, want.lo) << value;
  EXPECT_EQ(got.hi, want.hi) << value;
  EXPECT_EQ(got.fore, want.fore) << value;
  EXPECT_EQ(got.back, want.back) << value;
}

TEST(ManualRules, DegreeGaugesAndScales) {
  FakeLib lib;
  SManualState s = Standard();
  s.a[0].DgrDspBadMin[1] = 0;
  s.a[0].DgrDspBadMax[1] = 80;
  s.enbScroll[0] = true;
  // 30 fills the good gauge to 30 of 50, aqua on white.
  lib.improvement = 30;
  SRowGauges g = RowGauges(lib, s, 0, 1);
  EXPECT_EQ(g.good.lo, 0);
  EXPECT_EQ(g.good.hi, 50);
  EXPECT_EQ(g.goodVal, 30);
  EXPECT_EQ(g.good.fore, Colour::Aqua);
  EXPECT_EQ(g.good.back, Colour::White);
  EXPECT_EQ(g.badVal, 80);  // the bad side shows nothing
  // -70 on an active adjuster: the bad gauge on 50..100, yellow on red,
  // mirrored toward the separator.
  lib.improvement = -70;
  g = RowGauges(lib, s, 0, 1);
  EXPECT_EQ(g.bad.lo, 50);
  EXPECT_EQ(g.bad.hi, 100);
  EXPECT_EQ(g.bad.fore, Colour::Yellow);
  EXPECT_EQ(g.bad.back, Colour::Red);
  EXPECT_EQ(g.badVal, 80);
  EXPECT_EQ(g.goodVal, 0);
  // Not active: the stored range, its value kept.
  s.enbScroll[0] = false;
  g = RowGauges(lib, s, 0, 1);
  EXPECT_TRUE(g.badValKept);
  EXPECT_EQ(g.bad.hi, 80);
  // Scales by value.
  struct Case {
    int32_t v, lo, hi;
    Colour fore, back;
  } cases[] = {{51, 50, 100, Colour::Blue, Colour::Aqua},    {50, 0, 50, Colour::Aqua, Colour::White},
               {0, 0, 50, Colour::White, Colour::White},      {-50, 0, 50, Colour::White, Colour::Yellow},
               {-51, 50, 100, Colour::Yellow, Colour::Red}};
  for (const Case& c : cases) ExpectScale(DegreeScale(c.v), {c.lo, c.hi, c.fore, c.back}, c.v);
  EXPECT_EQ(Range(40, 30, Colour::Red, Colour::Red).hi, 40);
}

TEST(ManualRules, FactorGaugeThirds) {
  struct Case {
    int32_t p, lo, hi;
    Colour fore, back;
  } cases[] = {{0, 0, 33, Colour::Aqua, Colour::Blue},     {33, 0, 33, Colour::Aqua, Colour::Blue},
               {34, 33, 66, Colour::Yellow, Colour::Aqua}, {66, 33, 66, Colour::Yellow, Colour::Aqua},
               {67, 66, 100, Colour::Red, Colour::Yellow}, {100, 66, 100, Colour::Red, Colour::Yellow}};
  for (const Case& c : cases) ExpectScale(FactorScale(c.p), {c.lo, c.hi, c.fore, c.back}, c.p);
}

TEST(ManualRules, FeedForwardBlink) {
  SManualState s = Standard();
  s.a[1].BandNow = 100;
  s.a[0].BandNow = 160;
  bool vis = true;
  for (int tick = 0; tick < 4; ++tick) {
    vis = BlinkVisible(3, s, vis);
    EXPECT_EQ(vis, tick % 2 == 1) << tick;
  }
  EXPECT_TRUE(BlinkVisible(2, s, false));  // another page
  s.a[0].BandNow = 159;
  EXPECT_TRUE(BlinkVisible(3, s, false));
}

}  // namespace
}  // namespace tavi::manual
