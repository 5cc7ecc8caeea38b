// Runs, their times and distances and their waveform records, through the
// built library. Units: 0.001 mm, 0.001 mm/s, 0.01 G, ms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tests/tuning/RavFixture.h"

namespace tavi {
namespace {

// Drives the run functions with distance, velocity, acceleration and deceleration and compares the
// results with closed forms and with each other. PhasesOf and WavesOf turn one Pattern into phase
// values and into sampled records; the random test holds the two against each other, so an error
// in one shows as a mismatch. The last test passes bad arguments and looks for outputs that no
// longer hold their preset values, kMark among them.
constexpr double kMark = -12345.0;

// d is the distance, v the velocity, a and b the acceleration and deceleration. The defaults leave
// S motion and feed-forward off, so four values are enough for a plain trapezoid.
struct Pattern {
  int32_t d, v, a, b;
  int32_t ratioS = 0, flgS = 0, gainFf = 0;
};

// Times (total, acceleration, uniform, deceleration) and the matching distances.
struct Phases {
  double t[4], x[4];
};

// Both calls get the same arguments, so t[i] and x[i] describe the same phase. ASSERT cannot be
// used in a function that returns a value, so a failed call is only recorded here and the caller
// goes on with whatever p holds.
Phases PhasesOf(const RavEriZeviFnTbl& rav, const Pattern& r) {
  Phases p{};
  EXPECT_EQ(rav.CalcTimeRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, 0.0, 0.0, r.d, 0, 0, r.ratioS, r.gainFf, r.v, r.a,
                                                     r.b, r.flgS, &p.t[0], &p.t[1], &p.t[2], &p.t[3]),
            0);
  EXPECT_EQ(rav.CalcDistncRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, 0.0, 0.0, r.d, 0, 0, r.ratioS, r.gainFf, r.v,
                                                       r.a, r.b, r.flgS, &p.x[0], &p.x[1], &p.x[2], &p.x[3]),
            0);
  return p;
}

TEST(RavProfile, ClosedFormTrapezoid) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  // 100 mm at 500 mm/s and 0.3 G.
  const Phases p = PhasesOf(*rav, {100000, 500000, 30, 30});
  // 0.3 G is 2.942 m/s², so 0.5 m/s is reached after 169.95 ms and 42.49 mm; the tolerances cover
  // the rounded figures.
  EXPECT_NEAR(p.t[1], 170.0, 0.05);
  EXPECT_NEAR(p.x[1], 42500, 50);
  // The two ramps use 84.98 mm, and the remaining 15.02 mm at 500 mm/s take 30.05 ms, which gives
  // 369.95 ms in total.
  EXPECT_NEAR(p.t[0], 370.0, 0.05);
  EXPECT_NEAR(p.t[1] + p.t[2] + p.t[3], p.t[0], 1e-9);
  EXPECT_NEAR(p.x[1] + p.x[2] + p.x[3], 100000, 1e-6);
  // A run too short for its velocity turns triangular at the triangle velocity.
  int32_t vTri = 0;
  ASSERT_EQ(rav->CalcMaxVelRunningTriangleTaktTimeCalc(10000, 30, 60, &vTri), 0);
  const Phases tri = PhasesOf(*rav, {10000, 500000, 30, 60});
  EXPECT_NEAR(tri.x[2], 0, 1e-6);
  // One unit of acceleration, 0.01 G, is 0.0980665 m/s². Ramps of 0.3 G and 0.6 G over 10 mm peak
  // near 198 mm/s, well below the 500 mm/s asked for. The tolerance is one unit of vTri, which is
  // a whole number.
  EXPECT_NEAR(tri.t[1] * 1e-3 * 30 * 0.0980665, vTri * 1e-6, 1e-6);  // reached velocity, m/s
}

TEST(RavProfile, SMotionAndForcedTrapezoid) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  // The cases sit on both sides of an S acceleration time of 2.0 s, and the time of exactly 2.0 s
  // already forces the trapezoid. That time is twice v / a: 980.665 mm/s at 0.1 G takes 1.0 s as a
  // trapezoid, so 2.0 s as an S.
  struct {
    int32_t v, a;
    int32_t flag;  // forced trapezoid
  } const cases[] = {
      {1000000, 11, 0},  // S acceleration 1.85 s
      {980665, 10, 1},   // exactly 2.0 s
      {1000000, 10, 1},  // 2.04 s
      {200000, 100, 0},
  };
  for (const auto& c : cases) {
    // Over 2000 mm each trapezoid reaches its velocity: the longest pair of ramps, 1000 mm/s at
    // 0.1 G, takes about 1020 mm. A triangular run would shorten the ramps and spoil the
    // comparison of times.
    const Pattern trap{2000000, c.v, c.a, c.a};
    Pattern s = trap;
    s.ratioS = 100;
    s.flgS = 1;
    int32_t flag = -1;
    ASSERT_EQ(rav->ChkPtnRun_DrvTrapzoidCoercion(trap.d, trap.v, trap.a, trap.b, &flag), 0);
    EXPECT_EQ(flag, c.flag) << c.v << " " << c.a;
    const Phases pt = PhasesOf(*rav, trap), ps = PhasesOf(*rav, s);
    // With full S ratio the acceleration takes twice as long, unless the trapezoid is forced; then
    // the S request must give the plain trapezoid's time.
    EXPECT_NEAR(ps.t[1], c.flag ? pt.t[1] : 2 * pt.t[1], 1e-6) << c.v << " " << c.a;
  }
}

// Waveforms of the run with the count and step the cycle-time window uses.
struct Waves {
  double dt = 0;
  // n is the length of the buffers; mPlan and mRsp are the record counts the library reports for
  // the plan and the response, and may be smaller.
  int32_t n = 0, mPlan = 0, mRsp = 0;
  std::vector<double> posPlan, velPlan, posRsp;
};

Waves WavesOf(const RavEriZeviFnTbl& rav, const Pattern& r, int32_t width, int32_t gainPos) {
  Waves w;
  w.dt = 1;
  EXPECT_EQ(rav.CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 1.0, gainPos, &w.n), 0);
  // A long run keeps the buffer at 30000 records and takes a wider step instead. For example, 1500
  // mm at 10 mm/s lasts about 150 s, which needs steps of about 5 ms.
  if (w.n > 30000) {
    w.n = 30000;
    EXPECT_EQ(rav.CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(r.d, r.v, r.a, r.b, 0, gainPos, 30000, &w.dt), 0);
  }
  // The buffers need their full length before the calls, which write through data() and are told n
  // as the capacity.
  w.posPlan.assign(w.n, 0);
  w.velPlan.assign(w.n, 0);
  w.posRsp.assign(w.n, 0);
  int32_t m = 0;
  EXPECT_EQ(rav.CalcRcrdsPosPlanTaktTimeCalc(r.d, r.v, r.a, r.b, width, w.dt, r.ratioS, r.flgS, w.posPlan.data(),
                                             w.n, &w.mPlan),
            0);
  EXPECT_EQ(rav.CalcRcrdsVelPlanTaktTimeCalc(r.d, r.v, r.a, r.b, width, w.dt, r.ratioS, r.flgS, w.velPlan.data(),
                                             w.n, &m),
            0);
  EXPECT_EQ(m, w.mPlan);
  EXPECT_EQ(rav.CalcRcrdsPosRspncTaktTimeCalc(r.d, r.v, r.a, r.b, width, w.dt, r.ratioS, gainPos, r.gainFf, r.flgS,
                                              w.posRsp.data(), w.n, &w.mRsp),
            0);
  return w;
}

TEST(RavProfile, RandomPatternsIntegrateSettleAndFit) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  // The fixed seed repeats the same 40 patterns on each run with the same standard library.
  std::mt19937 rng(45);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int k = 0; k < 40; ++k) {
    // Braces evaluate their elements from left to right, so the draws reach the fields in a fixed
    // order; function arguments would not promise that.
    Pattern r{pick(1000, 1500000), pick(10000, 2000000), pick(5, 150), pick(5, 150)};
    // Odd patterns use S motion with a random ratio, even ones stay trapezoids.
    if (k % 2) {
      r.flgS = 1;
      r.ratioS = pick(0, 100);
    }
    r.gainFf = pick(0, 100);
    const int32_t width = pick(10, 500), gainPos = pick(10, 120);
    const Waves w = WavesOf(*rav, r, width, gainPos);
    SCOPED_TRACE(testing::Message() << "pattern " << k);
    ASSERT_GE(w.n, 2);
    EXPECT_LE(w.n, 30000);
    // These stop the test before a count beyond the buffer is used as an index below.
    ASSERT_LE(w.mPlan, w.n);
    ASSERT_LE(w.mRsp, w.n);
    // The plan ends at the distance, and its velocity integrates to it.
    EXPECT_NEAR(w.posPlan[w.mPlan - 1], r.d, 1e-6 * r.d);
    double integral = 0;
    // Trapezoidal rule, with dt turned from ms into s so that the sum is in 0.001 mm like r.d. It
    // runs to n, past the plan's last record, so the velocity there must add nothing noticeable.
    // The 0.2 % covers the sampling error.
    for (int32_t i = 1; i < w.n; ++i) integral += (w.velPlan[i] + w.velPlan[i - 1]) / 2 * w.dt * 1e-3;
    EXPECT_NEAR(integral, r.d, 0.002 * r.d);
    // The response enters the band by its last record and stays there.
    for (int32_t i = w.mRsp - 1; i < w.n; ++i) ASSERT_LE(std::abs(w.posRsp[i] - r.d), width) << i;
    // The plan's own times agree with its records.
    const Phases p = PhasesOf(*rav, r);
    // The first record is at time 0, so mPlan records span mPlan - 1 steps; the end may fall up to
    // one step away from the exact time.
    EXPECT_NEAR((w.mPlan - 1) * w.dt, p.t[0], w.dt);
  }
}

// Every operation offered, with a null pointer, a value out of range or a
// buffer too short: a status, and nothing written, not even past the buffer.
TEST(RavProfile, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  struct Out {
    // The record calls are told of at most 32 entries, so the other 32 show a write past the end.
    std::vector<double> buf = std::vector<double>(64, kMark);
    double d[4] = {kMark, kMark, kMark, kMark};
    int32_t i = -7;
    uint32_t u = 77;
  };
  using Call = std::function<int32_t(Out&)>;
  const Pattern r{100000, 500000, 30, 30};
  struct Case {
    const char* what;
    Call call;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {"version null", [](Out&) { return Rav()->GetVerDllRavEriZevi(nullptr); }, kRavStsNullPointer},
      {"trapezoid null", [&](Out&) { return rav->ChkPtnRun_DrvTrapzoidCoercion(r.d, r.v, r.a, r.b, nullptr); },
       kRavStsNullPointer},
      {"trapezoid zero acc", [&](Out& o) { return rav->ChkPtnRun_DrvTrapzoidCoercion(r.d, r.v, 0, r.b, &o.i); },
       kRavStsBadValue},
      {"triangle null", [&](Out&) { return rav->CalcMaxVelRunningTriangleTaktTimeCalc(r.d, r.a, r.b, nullptr); },
       kRavStsNullPointer},
      {"triangle no distance",
       [&](Out& o) { return rav->CalcMaxVelRunningTriangleTaktTimeCalc(0, r.a, r.b, &o.i); }, kRavStsBadValue},
      {"times null",
       [&](Out& o) {
         // Only the third pointer is null, so the function has to check all four before it writes
         // the first.
         return rav->CalcTimeRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, 0, 0, r.d, 0, 0, 0, 0, r.v, r.a, r.b, 0,
                                                          &o.d[0], &o.d[1], nullptr, &o.d[3]);
       },
       kRavStsNullPointer},
      {"times bad model",
       [&](Out& o) {
         return rav->CalcTimeRunAccUniformDclTaktTimeCalc(-1, 0, 0, 0, 0, 0, r.d, 0, 0, 0, 0, r.v, r.a, r.b, 0,
                                                          &o.d[0], &o.d[1], &o.d[2], &o.d[3]);
       },
       kRavStsBadIndex},
      {"times ratio 101",
       [&](Out& o) {
         return rav->CalcTimeRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, 0, 0, r.d, 0, 0, 101, 0, r.v, r.a, r.b, 1,
                                                          &o.d[0], &o.d[1], &o.d[2], &o.d[3]);
       },
       kRavStsBadValue},
      {"distances NaN friction",
       [&](Out& o) {
         // NaN compares false with everything, so a plain check for a value below zero would let
         // it through.
         return rav->CalcDistncRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, std::nan(""), 0, r.d, 0, 0, 0, 0, r.v, r.a,
                                                            r.b, 0, &o.d[0], &o.d[1], &o.d[2], &o.d[3]);
       },
       kRavStsBadValue},
      {"distances null",
       [&](Out& o) {
         return rav->CalcDistncRunAccUniformDclTaktTimeCalc(0, 0, 0, 0, 0, 0, r.d, 0, 0, 0, 0, r.v, r.a, r.b, 0,
                                                            nullptr, &o.d[1], &o.d[2], &o.d[3]);
       },
       kRavStsNullPointer},
      {"count null",
       [&](Out&) { return rav->CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 1.0, 30, nullptr); },
       kRavStsNullPointer},
      {"count zero step",
       [&](Out& o) { return rav->CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 0.0, 30, &o.i); },
       kRavStsBadValue},
      {"count too many",
       [&](Out& o) { return rav->CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(2000000, 1, 30, 30, 0, 1.0, 30, &o.i); },
       kRavStsTooMany},
      {"step null",
       [&](Out&) { return rav->CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 30, 30000, nullptr); },
       kRavStsNullPointer},
      {"step one record",
       [&](Out& o) { return rav->CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 30, 1, &o.d[0]); },
       kRavStsBadValue},
      {"step no gain",
       [&](Out& o) { return rav->CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(r.d, r.v, r.a, r.b, 0, 0, 30000, &o.d[0]); },
       kRavStsBadValue},
  };
  // The four record operations: null buffer, null count, short buffer, bad width.
  using RecFn = std::function<int32_t(double*, int32_t, int32_t*, int32_t)>;
  // Gives the four functions one signature, so that the same five bad calls can be made on each.
  const std::pair<const char*, RecFn> recs[] = {
      {"pos plan",
       [&](double* b, int32_t n, int32_t* m, int32_t w) {
         return rav->CalcRcrdsPosPlanTaktTimeCalc(r.d, r.v, r.a, r.b, w, 1.0, 0, 0, b, n, m);
       }},
      {"vel plan",
       [&](double* b, int32_t n, int32_t* m, int32_t w) {
         return rav->CalcRcrdsVelPlanTaktTimeCalc(r.d, r.v, r.a, r.b, w, 1.0, 0, 0, b, n, m);
       }},
      {"pos response",
       [&](double* b, int32_t n, int32_t* m, int32_t w) {
         return rav->CalcRcrdsPosRspncTaktTimeCalc(r.d, r.v, r.a, r.b, w, 1.0, 0, 30, 0, 0, b, n, m);
       }},
      {"vel response",
       [&](double* b, int32_t n, int32_t* m, int32_t w) {
         return rav->CalcRcrdsVelRspncTaktTimeCalc(r.d, r.v, r.a, r.b, w, 1.0, 0, 30, 0, 0, b, n, m);
       }},
  };
  std::vector<Case> all = cases;
  for (const auto& [name, fn] : recs) {
    all.push_back({name, [fn](Out& o) { return fn(nullptr, 32, &o.i, 100); }, kRavStsNullPointer});
    all.push_back({name, [fn](Out& o) { return fn(o.buf.data(), 32, nullptr, 100); }, kRavStsNullPointer});
    // At 1 ms this run of about 370 ms needs far more than 32 records.
    all.push_back({name, [fn](Out& o) { return fn(o.buf.data(), 32, &o.i, 100); }, kRavStsShortBuffer});
    all.push_back({name, [fn](Out& o) { return fn(o.buf.data(), 32, &o.i, 0); }, kRavStsBadValue});
    // A length of 0 counts as a bad value, not as a short buffer.
    all.push_back({name, [fn](Out& o) { return fn(o.buf.data(), 0, &o.i, 100); }, kRavStsBadValue});
  }
  for (const auto& c : all) {
    // A fresh Out for each case keeps a stray write from showing up in the next one.
    Out o;
    EXPECT_EQ(c.call(o), c.status) << c.what;
    EXPECT_EQ(o.buf, std::vector<double>(64, kMark)) << c.what;
    for (double d : o.d) EXPECT_EQ(d, kMark) << c.what;
    EXPECT_EQ(o.i, -7) << c.what;
  }
}

}  // namespace
}  // namespace tavi
