// Servo gains: the velocity band, its PI break and loop gains, the position
// gain, torque filter and current band, through the built library over the
// sample database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/tuning/RavFixture.h"

namespace tavi {
namespace {

TEST(RavGains, NumbersAndTimeConstantsRoundTrip) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  // Gain number n stands for the gain 5n + 5, so 0 to 31 cover gains 5 to 160. For n = 3 the gain
  // 20 gives 3 back, and so does 24, the last whole gain before 25 starts number 4.
  for (int32_t n = 0; n <= 31; ++n) {
    int32_t back = -1;
    ASSERT_EQ(rav->CalcNoGainSrvRavEriZevi(5 * n + 5, &back), 0);
    EXPECT_EQ(back, n);
    // A gain between two numbers takes the lower: never stiffer than tuned.
    ASSERT_EQ(rav->CalcNoGainSrvRavEriZevi(5 * n + 9, &back), 0);
    EXPECT_EQ(back, n);
  }
  for (int32_t no = 0; no <= 4; ++no) {
    double band = 0;
    int32_t back = -1;
    ASSERT_EQ(rav->CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi(no, &band), 0);
    ASSERT_EQ(rav->CalcNoBandCntrlCrrntRavEriZevi(band, &back), 0);
    EXPECT_EQ(back, no);
    // Number 0 has no lower neighbour to fall to. For the others a band just 1 below the number's
    // own must give the number before, which shows that the look-up rounds down and not to the
    // nearest.
    if (no > 0) {
      ASSERT_EQ(rav->CalcNoBandCntrlCrrntRavEriZevi(band - 1, &back), 0);
      EXPECT_EQ(back, no - 1);
    }
  }
  // Starts above any band expected, so that the comparison in the first turn, for time constant 0,
  // holds without a special case.
  double lastBand = 1e9;
  // The values must stay in rising order, since each band is compared with the one before. 0 and
  // 2500 are the ends of the accepted range: -1 and 2501 are refused in the bad-argument test. One
  // unit is 0.01 ms, so 2500 means 25 ms.
  for (int32_t tc : {0, 1, 2, 7, 16, 100, 999, 2500}) {
    double band = 0;
    int32_t back = -1;
    ASSERT_EQ(rav->CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi(tc, &band), 0);
    ASSERT_EQ(rav->CalcCnstntTimeFilterTrqRavEriZevi(band, &back), 0);
    EXPECT_EQ(back, tc);
    EXPECT_LT(band, lastBand);  // a longer time constant filters lower
    lastBand = band;
  }
  int32_t tc = -1;
  ASSERT_EQ(rav->CalcCnstntTimeFilterTrqRavEriZevi(1000.0, &tc), 0);
  EXPECT_EQ(tc, 16);  // 1 / (2π · 1 kHz) = 0.159 ms
}

// The PI break placed for an attenuation rate gives that rate back; the
// integral gain over the proportional one is the break, and the integral
// time constant its inverse.
TEST(RavGains, PiBreakAttenuationAndLoopGainsAgree) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  struct {
    // Inertia, viscous friction and velocity band, followed by the attenuation rate in percent.
    // The rate is kept as a whole number because the gain operations take percent, while the break
    // and rate operations take a ratio, hence the division by 100 at those calls.
    double j, b, band;
    int32_t rate;
  } const cases[] = {
      {3e-6, 0, 60, 100}, {3e-6, 2e-6, 60, 70}, {1.3e-3, 1.5e-5, 25, 150}, {2e-5, 6e-6, 200, 45}, {5e-5, 1e-4, 8, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "J " << c.j << " B " << c.b << " band " << c.band << " rate " << c.rate);
    double fi = 0, rate = 0, kp = 0, ki = 0, ti = 0;
    // The last two inputs are the upper and then the lower limit of the rate. 1e4 and 0 are wide
    // enough to leave every rate of the cases as it is, so the round trip below compares the rate
    // asked for and not a limited one.
    ASSERT_EQ(
        rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(c.j, c.b, c.band, c.rate / 100.0, 1e4, 0.0, &fi),
        0);
    ASSERT_GT(fi, 0);
    ASSERT_EQ(rav->CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi(c.j, c.b, c.band, fi, &rate), 0);
    EXPECT_NEAR(rate, c.rate / 100.0, 1e-9);
    ASSERT_EQ(rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, c.j, c.b, c.band, &kp), 0);
    ASSERT_EQ(rav->CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, c.j, c.b, c.band, c.rate, &ki), 0);
    ASSERT_EQ(rav->CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, c.j, c.b, c.band, c.rate, &ti),
              0);
    // The break is in Hz and the quotient of the gains in radians per second, hence the 2π. In the
    // first case the break is 15 Hz, so the quotient is about 94.2. The tolerance is scaled by the
    // expected size, because the gains differ widely between the cases.
    EXPECT_NEAR(ki / kp, 2 * M_PI * fi, 1e-9 * ki / kp);
    // The time constant is in milliseconds: a break of 15 Hz gives 1000 / 94.2, about 10.6 ms.
    EXPECT_NEAR(ti, 1e3 / (2 * M_PI * fi), 1e-9 * ti);
    // More damping wanted: a lower break.
    double fiDamped = 0;
    // The rate is raised by a fifth with everything else unchanged, so a change of the break can
    // come from the rate alone.
    ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(c.j, c.b, c.band, 1.2 * c.rate / 100.0, 1e4,
                                                                          0.0, &fiDamped),
              0);
    EXPECT_LT(fiDamped, fi);
    // Viscous friction gives part of the damping: a lower proportional gain.
    double kpMoreFriction = 0;
    ASSERT_EQ(
        rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, c.j, c.b + 1e-6, c.band, &kpMoreFriction),
        0);
    EXPECT_LT(kpMoreFriction, kp);
  }
  // The attenuation rate is kept within the adjuster's ratio limits before
  // the break is computed: a rate above the upper limit gives the break of
  // that limit, one below the lower limit the break of the lower limit.
  double fi = 0, at = 0;
  // Without friction and at rate 1 the break is a quarter of the 60 Hz band. This fixes the
  // absolute scale, which the round trips above leave open.
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(3e-6, 0, 60, 1.0, 2.0, 0.25, &fi), 0);
  EXPECT_NEAR(fi, 15.0, 1e-9);  // within the limits: as asked
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(3e-6, 0, 60, 0.5, 2.0, 0.25, &at), 0);
  // The rate 3.0 is cut to the upper limit 0.5, the rate used for the reference just before. Both
  // calls then compute from the same number, so the results are compared for exact equality.
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(3e-6, 0, 60, 3.0, 0.5, 0.25, &fi), 0);
  EXPECT_EQ(fi, at);
  // Here the reference rate 1.5 lies exactly on the lower limit, which is still accepted, and the
  // rate 0.1 of the next call is raised to it.
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(3e-6, 0, 60, 1.5, 2.0, 1.5, &at), 0);
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(3e-6, 0, 60, 0.1, 2.0, 1.5, &fi), 0);
  EXPECT_EQ(fi, at);
  // A band that viscous friction alone gives needs no integral action.
  const double j = 1e-5, b = 2 * M_PI * 10 * j;  // B/J is 10 Hz
  // None of these outputs can properly be -1, so a value still at -1 after a refused call shows
  // that the call wrote nothing.
  double kp = -1, ki = -1, ti = -1, rate = -1;
  ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(j, b, 10.0, 1.0, 100.0, 2.0, &fi), 0);
  EXPECT_EQ(fi, 0.0);
  ASSERT_EQ(rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, j, b, 10.0, &kp), 0);
  EXPECT_NEAR(kp, 0.0, 1e-9);
  ASSERT_EQ(rav->CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, j, b, 10.0, 100, &ki), 0);
  EXPECT_NEAR(ki, 0.0, 1e-9);
  // The time constant is the inverse of the break, and the break is 0 here, so there is no finite
  // value to return. The operation answers with a status of its own and leaves the output alone,
  // although each argument is in range.
  EXPECT_EQ(rav->CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, j, b, 10.0, 100, &ti),
            kRavStsIllConditioned);
  // A positive break is passed in, yet no attenuation rate belongs to it when the loop has no
  // gain, so this direction is refused as well.
  EXPECT_EQ(rav->CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi(j, b, 10.0, 5.0, &rate),
            kRavStsIllConditioned);
  EXPECT_EQ(ti, -1);
  EXPECT_EQ(rate, -1);
}

// Over every axis of the sample data and a range of loads: the rules order
// the bands, a heavier carrier lowers them, and the gains follow the band.
TEST(RavGains, SimpleTuningRulesFollowRuleAndLoad) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  for (const Axis& a : Axes(*rav)) {
    int32_t maxH = 0;
    ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, a.strokeMax, 0, &maxH), 0);
    // Holds one band per rule from the lighter load before. It is set up anew for each axis,
    // because bands of different axes are not comparable, and starts high so that the empty
    // carrier passes.
    std::vector<double> lastBands(4, 1e9);
    // The loads must rise: each band is checked against the one found for the load before it.
    for (int32_t load : {0, maxH / 4, maxH}) {
      SCOPED_TRACE(testing::Message() << "model " << a.model << " lead " << a.lead << " load " << load);
      double j = 0, bm = 0;
      ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(a.model, a.lead, load, a.strokeMax, &j), 0);
      ASSERT_EQ(rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(a.model, a.lead, &bm), 0);
      double std = 0;
      // Rule -1 selects the standard band; 0 to 3 are the simple-tuning rules, from the softest to
      // the firmest.
      ASSERT_EQ(rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, -1, &std), 0);
      EXPECT_EQ(std, 60.0);  // the standard band does not move with the load
      // These start again at zero for each load, since the order of the rules is checked within
      // one load only.
      double lastBand = 0, lastFlt = 0, lastCur = 0;
      int32_t lastPg = 0;
      for (int32_t rule = 0; rule <= 3; ++rule) {
        double band = 0, flt = 0, cur = 0;
        int32_t pg = 0;
        ASSERT_EQ(rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, rule, &band), 0);
        ASSERT_EQ(rav->CalcGainPosWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, rule, &pg), 0);
        ASSERT_EQ(rav->CalcBandFilterTrqWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, rule, &flt), 0);
        ASSERT_EQ(rav->CalcBandCntrlCrrntWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, rule, &cur), 0);
        EXPECT_GE(band, 10.0);
        EXPECT_LE(band, 200.0);
        // The velocity band must rise strictly from rule to rule. Position gain, torque filter and
        // current band may repeat a value, so they are only checked for not falling.
        EXPECT_GT(band, lastBand);  // a firmer rule, a higher band
        EXPECT_LE(band,
                  lastBands[size_t(rule)]);  // a heavier carrier, no higher band
        EXPECT_GE(pg, lastPg);
        // The limits 5 and 160 are the gains of numbers 0 and 31, so a rule cannot give a position
        // gain that has no gain number.
        EXPECT_GE(pg, 5);
        EXPECT_LE(pg, 160);
        EXPECT_GT(flt, band);  // the torque filter and current loop lie above
                               // the velocity band
        EXPECT_GT(cur, band);
        EXPECT_GE(flt, lastFlt);
        EXPECT_GE(cur, lastCur);
        lastBand = band;
        lastPg = pg;
        lastFlt = flt;
        lastCur = cur;
        lastBands[size_t(rule)] = band;
      }
      // The rated base band: the integral gain of the standard band at one
      // inertia gives that band back at the same inertia, and half of it at
      // four times the inertia.
      double ki = 0, back = 0, quarter = 0;
      // Takes the friction as an argument, whereas the way back from gain to band does not. The 60
      // Hz expected below therefore has to come out whatever friction the axis has.
      ASSERT_EQ(rav->CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, bm, -1, 100, &ki),
                0);
      ASSERT_EQ(rav->CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, j, ki,
                                                                                  100, &back),
                0);
      EXPECT_NEAR(back, 60.0, 1e-9);
      ASSERT_EQ(rav->CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(a.model, a.lead, a.strokeMax, 4 * j,
                                                                                  ki, 100, &quarter),
                0);
      // This fits a gain that grows with the inertia and with the square of the band: 60² · J
      // equals 30² · 4J, so the same gain on four times the inertia gives half the band.
      EXPECT_NEAR(quarter, 30.0, 1e-9);
      // The standard-band proportional gain of the load agrees with the
      // velocity loop's gain for the same inertia and band.
      double kpLoad = 0, kpBand = 0;
      // This operation takes the load and works out the inertia itself, while the next one is
      // given the inertia and the 60 Hz directly. The friction stands before the stroke in this
      // argument list, unlike in the operations that take an inertia.
      ASSERT_EQ(rav->CalcGainPrprtnlLoopVelRavEriZevi(a.model, a.lead, load, bm, a.strokeMax, -1, &kpLoad), 0);
      ASSERT_EQ(rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(a.model, j, bm, 60.0, &kpBand), 0);
      EXPECT_NEAR(kpLoad, kpBand, 1e-9 * kpBand);
    }
  }
  // An integral gain of 0 gives band 0, which the caller refuses.
  double band = -1;
  // Zero is accepted as a gain and is no error; a negative gain is refused, as the next test
  // shows. The band starts at -1 so that the 0 is known to have been written.
  ASSERT_EQ(rav->CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, 100, &band), 0);
  EXPECT_EQ(band, 0.0);
}

TEST(RavGains, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // All the calls below share one output of each type. The marks are values that none of the
  // operations should give, and -7.5 is exact in binary, so it can be compared with EXPECT_EQ.
  constexpr double kMark = -7.5;
  double d = kMark;
  int32_t i = -77;
  const double nan = std::nan("");
  // The calls run while this table is being built, in the order of its rows, so every status is
  // already fixed when the loop starts. Model 1 with lead 10 and stroke 400 is an accepted axis,
  // which lets a row spoil one argument and be sure what is refused.
  struct {
    const char* what;
    int32_t status, want;
  } const cases[] = {
      {"filter band 0", rav->CalcCnstntTimeFilterTrqRavEriZevi(0.0, &i), kRavStsBadValue},
      {"filter band nan", rav->CalcCnstntTimeFilterTrqRavEriZevi(nan, &i), kRavStsBadValue},
      {"filter null", rav->CalcCnstntTimeFilterTrqRavEriZevi(100.0, nullptr), kRavStsNullPointer},
      {"time constant 2501", rav->CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi(2501, &d), kRavStsBadValue},
      {"time constant -1", rav->CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi(-1, &d), kRavStsBadValue},
      {"gain number of 0", rav->CalcNoGainSrvRavEriZevi(0, &i), kRavStsBadValue},
      {"gain number null", rav->CalcNoGainSrvRavEriZevi(50, nullptr), kRavStsNullPointer},
      {"current band -5", rav->CalcNoBandCntrlCrrntRavEriZevi(-5.0, &i), kRavStsBadValue},
      {"current band No. 5", rav->CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi(5, &d), kRavStsBadValue},
      {"current band No. null", rav->CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi(0, nullptr), kRavStsNullPointer},
      {"band model 9", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(9, 10.0, 400, 1e-5, 0.0, 0, &d), kRavStsBadIndex},
      {"band lead", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 2.5, 400, 1e-5, 0.0, 0, &d), kRavStsBadValue},
      {"band stroke", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 10.0, 900, 1e-5, 0.0, 0, &d), kRavStsBadValue},
      {"band inertia 0", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 0.0, 0.0, 0, &d), kRavStsBadValue},
      {"band friction -1", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, -1.0, 0, &d),
       kRavStsBadValue},
      {"band rule 4", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, 4, &d), kRavStsBadValue},
      {"band null", rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, 0, nullptr),
       kRavStsNullPointer},
      {"position gain rule -2", rav->CalcGainPosWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, -2, &i),
       kRavStsBadValue},
      {"position gain null", rav->CalcGainPosWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, 0, nullptr),
       kRavStsNullPointer},
      {"current band nan inertia", rav->CalcBandCntrlCrrntWithArgInrtiaRavEriZevi(1, 10.0, 400, nan, 0.0, 0, &d),
       kRavStsBadValue},
      {"filter band model -1", rav->CalcBandFilterTrqWithArgInrtiaRavEriZevi(-1, 10.0, 400, 1e-5, 0.0, 0, &d),
       kRavStsBadIndex},
      {"integral rate 0", rav->CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, -1, 0, &d),
       kRavStsBadValue},
      {"integral null", rav->CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 0.0, -1, 100, nullptr),
       kRavStsNullPointer},
      {"band of integral -1",
       rav->CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, -1.0, 100, &d),
       kRavStsBadValue},
      {"band of integral rate 1001",
       rav->CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(1, 10.0, 400, 1e-5, 5.0, 1001, &d),
       kRavStsBadValue},
      {"break limits crossed",
       rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(1e-5, 0.0, 60.0, 1.0, 2.0, 10.0, &d),
       kRavStsBadValue},
      {"break rate 0",
       rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(1e-5, 0.0, 60.0, 0.0, 100.0, 0.0, &d),
       kRavStsBadValue},
      {"break null",
       rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(1e-5, 0.0, 60.0, 1.0, 100.0, 0.0, nullptr),
       kRavStsNullPointer},
      {"rate break 0", rav->CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi(1e-5, 0.0, 60.0, 0.0, &d),
       kRavStsBadValue},
      {"rate band inf", rav->CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi(1e-5, 0.0, HUGE_VAL, 10.0, &d),
       kRavStsBadValue},
      {"P model 4", rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(4, 1e-5, 0.0, 60.0, &d),
       kRavStsBadIndex},
      {"P band 0", rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, 1e-5, 0.0, 0.0, &d),
       kRavStsBadValue},
      {"I rate 0", rav->CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, 1e-5, 0.0, 60.0, 0, &d),
       kRavStsBadValue},
      {"I null", rav->CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, 1e-5, 0.0, 60.0, 100, nullptr),
       kRavStsNullPointer},
      {"Ti inertia -1",
       rav->CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, -1.0, 0.0, 60.0, 100, &d),
       kRavStsBadValue},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, c.want) << c.what;
  // One check after all rows is enough, because a write by any of them would have replaced the
  // mark for good.
  EXPECT_EQ(d, kMark);
  EXPECT_EQ(i, -77);
}

// Names, leads and strokes to numbers and back, and the standard gains of
// each axis agreeing with the gain operations.
TEST(RavLookUps, NumbersListsAndStandardGains) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // The number of list places is the same for every model. A model with fewer leads or ratios
  // leaves places at zero or below, which the loop skips.
  const int32_t qntLeads = rav->GetQntDatAryNoAtrDatLeadStrokeRavEriZevi();
  EXPECT_EQ(qntLeads, 3);
  // Collects the stroke numbers of all axes, so that a number used twice is found even when it
  // belongs to two different models.
  std::vector<int32_t> strokeNos;
  for (int32_t m = 0; m < rav->GetQntAtrDatActuatorRavEriZevi(); ++m) {
    // The length is asked from the library and counted in char16_t units, the same unit in which
    // the buffer size is passed on.
    std::vector<char16_t> name(size_t(rav->GetSizBuffStrTypeActuatorRavEriZevi()));
    ASSERT_EQ(rav->GetStrTypeActuatorRavEriZevi(m, name.data(), int32_t(name.size())), 0);
    int32_t no = -1, type = -1;
    ASSERT_EQ(rav->GetNoAtrDatActuatorRavEriZevi(name.data(), &no), 0);
    EXPECT_EQ(no, m);
    ASSERT_EQ(rav->GetTypeMotionRavEriZevi(m, &type), 0);
    // The supported leads (0.001 mm) or gear ratios (0.001) name lead numbers
    // whose value they are.
    int32_t listed = 0;
    for (int32_t i = 0; i < qntLeads; ++i) {
      int32_t lead = -1, ratio = -1;
      ASSERT_EQ(rav->GetLeadSptedRavEriZevi(m, i, &lead), 0);
      ASSERT_EQ(rav->GetRatioGearSptedRavEriZevi(m, i, &ratio), 0);
      // Motion type 0 has leads and the other type gear ratios, so the list of the kind that does
      // not apply must read 0 at every place.
      EXPECT_EQ(type == 0 ? ratio : lead, 0);  // nothing of the other motion type
      const int32_t v = type == 0 ? lead : ratio;
      if (v <= 0) continue;
      ++listed;
      int32_t noLead = -1;
      double back = 0;
      // The list holds whole thousandths and the look-up takes the plain value: 10000 in the list
      // becomes 10.0 here. The lead number found already includes the model, so the way back needs
      // no model argument.
      ASSERT_EQ(rav->GetNoAtrDatLeadRavEriZevi(m, v / 1000.0, &noLead), 0);
      ASSERT_EQ(type == 0 ? rav->GetLeadFromNoAtrDatLeadRavEriZevi(noLead, &back)
                          : rav->GetRatioGearFromNoAtrDatLeadRavEriZevi(noLead, &back),
                0);
      // Rounding takes out the tiny error that dividing by 1000 and multiplying again can leave,
      // so the comparison can be made in whole thousandths.
      EXPECT_EQ(std::lround(back * 1000), v);
    }
    // Without this a model whose places are all empty would pass, because the loop would have
    // skipped every check.
    EXPECT_GT(listed, 0);
  }
  for (const Axis& a : Axes(*rav)) {
    SCOPED_TRACE(testing::Message() << "model " << a.model << " lead " << a.lead);
    // The three strokes have to fall on three different stroke numbers, or the uniqueness check at
    // the end fails. An axis with strokes from 50 to 51 would break this, as the middle, (50 + 51)
    // / 2, is 50 again.
    for (int32_t stroke : {a.strokeMin, (a.strokeMin + a.strokeMax) / 2, a.strokeMax}) {
      int32_t noStroke = -1;
      double band = 0;
      ASSERT_EQ(rav->GetNoAtrDatStrokeRavEriZevi(a.model, a.lead, stroke, &noStroke), 0);
      ASSERT_EQ(rav->GetBandCntrlVelFromAtrDatStrokeRavEriZevi(noStroke, &band), 0);
      strokeNos.push_back(noStroke);
      // The standard values are those the gain operations give the standard band.
      double j = 0, bandRule = 0, flt = 0, cur = 0;
      int32_t loadRef = -1, gainPos = -1, pgRule = -1, tc = -1, tcRule = -1, noBand = -1, noBandRule = -1, rate = -1,
              ff = -1;
      // The standard gains belong to this load. Its inertia, no friction and rule -1 are what make
      // the gain operations below arrive at the same values, so another load here would make the
      // comparisons meaningless.
      ASSERT_EQ(rav->GetLoadCrrierRefrnceGainRavEriZevi(a.model, a.lead, stroke, &loadRef), 0);
      ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(a.model, a.lead, loadRef, stroke, &j), 0);
      ASSERT_EQ(rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(a.model, a.lead, stroke, j, 0.0, -1, &bandRule), 0);
      EXPECT_EQ(band, bandRule);
      ASSERT_EQ(rav->GetGainPosFromAtrDatStrokeRavEriZevi(a.model, a.lead, stroke, &gainPos), 0);
      ASSERT_EQ(rav->CalcGainPosWithArgInrtiaRavEriZevi(a.model, a.lead, stroke, j, 0.0, -1, &pgRule), 0);
      EXPECT_EQ(gainPos, pgRule);
      // The table gives the torque filter as a time constant and the rule gives a band, so the
      // band is converted before the two are compared.
      ASSERT_EQ(rav->GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi(a.model, a.lead, stroke, &tc), 0);
      ASSERT_EQ(rav->CalcBandFilterTrqWithArgInrtiaRavEriZevi(a.model, a.lead, stroke, j, 0.0, -1, &flt), 0);
      ASSERT_EQ(rav->CalcCnstntTimeFilterTrqRavEriZevi(flt, &tcRule), 0);
      EXPECT_EQ(tc, tcRule);
      // The same holds for the current loop: the table gives a band number, so the band from the
      // rule is first turned into its number, rounding down.
      ASSERT_EQ(rav->GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi(a.model, a.lead, stroke, &noBand), 0);
      ASSERT_EQ(rav->CalcBandCntrlCrrntWithArgInrtiaRavEriZevi(a.model, a.lead, stroke, j, 0.0, -1, &cur), 0);
      ASSERT_EQ(rav->CalcNoBandCntrlCrrntRavEriZevi(cur, &noBandRule), 0);
      EXPECT_EQ(noBand, noBandRule);
      ASSERT_EQ(rav->GetRateAttnuatnFromAtrDatStrokeRavEriZevi(a.model, a.lead, stroke, &rate), 0);
      ASSERT_EQ(rav->GetGainPosFeedfrwrdRavEriZevi(a.model, a.lead, stroke, &ff), 0);
      EXPECT_GT(rate, 0);
      EXPECT_GE(ff, 0);
      EXPECT_LE(ff, 100);
      double offset = -1;
      ASSERT_EQ(rav->GetOffsetStrokeEfct_RavEriZevi(a.model, a.lead, stroke, &offset), 0);
      EXPECT_EQ(offset, 0.0);
      // The two start at different values, so they could not compare equal if neither call wrote
      // its output.
      int32_t maxSel = -1, maxMass = -2;
      ASSERT_EQ(rav->GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(a.model, a.lead, stroke, 1, 0, &maxSel), 0);
      ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, stroke, 1, &maxMass), 0);
      EXPECT_EQ(maxSel, maxMass);
    }
    // The top acceleration is that of the empty carrier from standstill, and
    // lower when it lifts.
    int32_t accH = 0, accV = 0, accEmpty = 0;
    double bm = 0, dm = 0;
    // GetMaxAcc takes no friction, but the general operation below does. The axis's own viscous
    // and dynamic friction must be read first, or the two accelerations would not agree.
    ASSERT_EQ(rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(a.model, a.lead, &bm), 0);
    ASSERT_EQ(rav->GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(a.model, a.lead, &dm), 0);
    ASSERT_EQ(rav->GetMaxAccRavEriZevi(a.model, a.lead, 0, &accH), 0);
    ASSERT_EQ(rav->GetMaxAccRavEriZevi(a.model, a.lead, 1, &accV), 0);
    ASSERT_EQ(rav->GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(a.model, a.lead, a.strokeMin, 0, bm, dm, 0, 0, 0, 0, 0, 0,
                                                              &accEmpty),
              0);
    EXPECT_GT(accH, 0);
    EXPECT_EQ(accH, accEmpty);
    // Only an axis with a lead moves its carrier against gravity when upright, so no order is
    // asked of the others.
    if (a.type == 0) {
      EXPECT_LT(accV, accH);
    }
  }
  // Every (model, lead, stroke class) has its own stroke number.
  std::sort(strokeNos.begin(), strokeNos.end());
  EXPECT_EQ(std::adjacent_find(strokeNos.begin(), strokeNos.end()), strokeNos.end());
}

TEST(RavLookUps, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  constexpr double kMark = -7.5;
  double d = kMark;
  int32_t i = -77;
  // The longest name is 31 characters, as the binding test checks, so 40 are more than a name
  // look-up has to read before it can refuse.
  const std::u16string longName(40, u'S');  // no terminator within the longest name
  // Two rows build a stroke number by hand: the model times 4096 · 16, plus the lead's index times
  // 16. 3 · 16 = 48 is thus lead 3 of model 0. These rows must follow if that packing changes. The
  // last row has both a bad motor kind and a null output, and shows that null is reported first.
  struct {
    const char* what;
    int32_t status, want;
  } const cases[] = {
      {"unknown name", rav->GetNoAtrDatActuatorRavEriZevi(u"SL99", &i), kRavStsBadValue},
      {"name too long", rav->GetNoAtrDatActuatorRavEriZevi(longName.c_str(), &i), kRavStsBadValue},
      {"name null", rav->GetNoAtrDatActuatorRavEriZevi(nullptr, &i), kRavStsNullPointer},
      {"model No. null", rav->GetNoAtrDatActuatorRavEriZevi(u"SL42-M", nullptr), kRavStsNullPointer},
      {"lead not offered", rav->GetNoAtrDatLeadRavEriZevi(1, 2.5, &i), kRavStsBadValue},
      {"lead model 4", rav->GetNoAtrDatLeadRavEriZevi(4, 10.0, &i), kRavStsBadIndex},
      {"supported index 3", rav->GetLeadSptedRavEriZevi(1, 3, &i), kRavStsBadIndex},
      {"supported index -1", rav->GetRatioGearSptedRavEriZevi(3, -1, &i), kRavStsBadIndex},
      {"supported null", rav->GetLeadSptedRavEriZevi(1, 0, nullptr), kRavStsNullPointer},
      {"stroke No. beyond", rav->GetNoAtrDatStrokeRavEriZevi(1, 10.0, 801, &i), kRavStsBadValue},
      {"stroke No. null", rav->GetNoAtrDatStrokeRavEriZevi(1, 10.0, 400, nullptr), kRavStsNullPointer},
      {"band of stroke No. -1", rav->GetBandCntrlVelFromAtrDatStrokeRavEriZevi(-1, &d), kRavStsBadIndex},
      {"band of a lead not offered", rav->GetBandCntrlVelFromAtrDatStrokeRavEriZevi(0 * 4096 * 16 + 3 * 16, &d),
       kRavStsBadIndex},
      {"band of model 9", rav->GetBandCntrlVelFromAtrDatStrokeRavEriZevi(9 * 4096 * 16, &d), kRavStsBadIndex},
      {"rate stroke", rav->GetRateAttnuatnFromAtrDatStrokeRavEriZevi(1, 10.0, 10, &i), kRavStsBadValue},
      {"feed-forward null", rav->GetGainPosFeedfrwrdRavEriZevi(1, 10.0, 400, nullptr), kRavStsNullPointer},
      {"reference load lead", rav->GetLoadCrrierRefrnceGainRavEriZevi(1, 7.0, 400, &i), kRavStsBadValue},
      {"band No. model", rav->GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi(-3, 10.0, 400, &i), kRavStsBadIndex},
      {"position gain stroke", rav->GetGainPosFromAtrDatStrokeRavEriZevi(1, 10.0, 49, &i), kRavStsBadValue},
      {"filter null", rav->GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi(1, 10.0, 400, nullptr), kRavStsNullPointer},
      {"offset stroke", rav->GetOffsetStrokeEfct_RavEriZevi(1, 10.0, 900, &d), kRavStsBadValue},
      {"top acceleration attitude 2", rav->GetMaxAccRavEriZevi(1, 10.0, 2, &i), kRavStsBadValue},
      {"top acceleration null", rav->GetMaxAccRavEriZevi(1, 10.0, 0, nullptr), kRavStsNullPointer},
      {"max load motor kind 10", rav->GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(1, 10.0, 400, 0, 10, &i),
       kRavStsBadValue},
      {"max load null", rav->GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(1, 10.0, 400, 0, 10, nullptr),
       kRavStsNullPointer},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, c.want) << c.what;
  EXPECT_EQ(d, kMark);
  EXPECT_EQ(i, -77);
}

// The deviation count: a stiffer position loop or a coarser encoder allows
// fewer pulses; the pulse-motor drive's velocity gain is the standard one
// with the model's friction.
TEST(RavLookUps, DeviationCountAndPulseMotorGain) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  for (const Axis& a : Axes(*rav)) {
    SCOPED_TRACE(testing::Message() << "model " << a.model << " lead " << a.lead);
    int32_t soft = 0, stiff = 0, coarse = 0;
    // Gain 10 at 16384 pulses per turn is the reference; each of the next two calls changes one
    // input by a factor of four, the gain upwards or the encoder downwards.
    ASSERT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(a.model, a.lead, a.strokeMax, 10, 16384, &soft), 0);
    ASSERT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(a.model, a.lead, a.strokeMax, 40, 16384, &stiff), 0);
    ASSERT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(a.model, a.lead, a.strokeMax, 10, 4096, &coarse), 0);
    EXPECT_GT(stiff, 0);
    // The counts are whole numbers, so an error of up to one pulse in the smaller one becomes up
    // to four once it is multiplied.
    EXPECT_NEAR(soft, 4.0 * stiff, 4.0);
    EXPECT_NEAR(soft, 4.0 * coarse, 4.0);
    // Half as much again as v / Kp: at the top velocity the error of the
    // soft loop, in carrier units, is one tenth of a second's travel.
    double vMax = 0, lead = 0;
    ASSERT_EQ(rav->GetMaxVelRavEriZevi(a.model, a.lead, a.strokeMax, &vMax), 0);
    // For the other motion type the lead field holds the gear ratio: a ratio of 50 turns the
    // carrier 360 / 50 = 7.2 degrees per motor turn.
    lead = a.type == 0 ? a.lead : 360.0 / a.lead;  // mm (degrees) per motor turn
    // With a top velocity of 500 mm/s and a lead of 10 mm, for example, v / Kp is 50 mm. Half as
    // much again makes 75 mm, or 7.5 motor turns, which is 122880 pulses.
    EXPECT_NEAR(soft, 1.5 * vMax / 10 / lead * 16384, 1.0);
    int32_t loadRef = 0;
    double bm = 0, pm = 0, std = 0;
    ASSERT_EQ(rav->GetLoadCrrierRefrnceGainRavEriZevi(a.model, a.lead, a.strokeMax, &loadRef), 0);
    ASSERT_EQ(rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(a.model, a.lead, &bm), 0);
    // No friction is passed here, so the operation has to find the model's value itself. The
    // general one is given that value, and as both should then compute the same thing, the results
    // are compared exactly.
    ASSERT_EQ(rav->CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(a.model, a.lead, loadRef, a.strokeMax, 0, &pm), 0);
    ASSERT_EQ(rav->CalcGainPrprtnlLoopVelRavEriZevi(a.model, a.lead, loadRef, bm, a.strokeMax, -1, &std), 0);
    EXPECT_EQ(pm, std);
  }
  int32_t i = -77;
  double d = -7.5;
  EXPECT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(1, 10.0, 400, 0, 16384, &i), kRavStsBadValue);
  EXPECT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(1, 10.0, 400, 30, 0, &i), kRavStsBadValue);
  EXPECT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(1, 10.0, 900, 30, 16384, &i), kRavStsBadValue);
  EXPECT_EQ(rav->CalcCntErrFromStatnryErr_RavEriZevi(1, 10.0, 400, 30, 16384, nullptr), kRavStsNullPointer);
  EXPECT_EQ(rav->CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(1, 10.0, 0, 400, 10, &d), kRavStsBadValue);
  EXPECT_EQ(rav->CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(1, 10.0, -1, 400, 0, &d), kRavStsBadValue);
  EXPECT_EQ(rav->CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(5, 10.0, 0, 400, 0, &d), kRavStsBadIndex);
  EXPECT_EQ(rav->CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(1, 10.0, 0, 400, 0, nullptr), kRavStsNullPointer);
  EXPECT_EQ(i, -77);
  EXPECT_EQ(d, -7.5);
}

// The band-adjustment limiter data: the sample file and damaged ones, which
// leave the data loaded before; the simple-tuning rules stay within them.
TEST(RavLimiter, SampleDataDamagedFilesAndRulesWithin) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  char16_t name[64];
  ASSERT_EQ(rav->GetDfltNameFileDatLimtrAdjstBandRavEriZevi(name, 64, 0, 0), 0);
  // The two zeros passed in appear in the name as M0 and D0.
  EXPECT_EQ(std::u16string(name), u"DatLimtrAdjstBand_M0_D0.csv");
  const std::u16string path = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name;
  ASSERT_EQ(rav->ReadFileDatLimtrAdjstBandRavEriZevi(path.c_str()), 0);
  int16_t ver = -1;
  ASSERT_EQ(rav->GetVerFileDatLimtrAdjstBandRavEriZevi(&ver), 0);
  EXPECT_EQ(ver, 1);
  // One row per adjuster: lowest and highest band, then lowest and highest ratio to the velocity
  // band. The columns are in the same order as the fields of a limiter line in the file.
  double lim[6][4];
  for (int32_t a = 0; a < 6; ++a) {
    ASSERT_EQ(rav->GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(a, &lim[a][0], &lim[a][1], &lim[a][2], &lim[a][3]), 0);
    EXPECT_LE(lim[a][0], lim[a][1]);
    EXPECT_LE(lim[a][2], lim[a][3]);
  }
  EXPECT_EQ(lim[2][2], 0.25);  // the PI break's attenuation-rate limits
  EXPECT_EQ(lim[2][3], 2.0);
  // Every rule's position gain, PI break, velocity, torque-filter and
  // current bands lie on their adjusters' band scales, and their ratios to
  // the velocity band (as the manual page's range rule takes them) within
  // the ratio limits, for the lightest and the heaviest carrier.
  for (const Axis& ax : Axes(*rav)) {
    int32_t maxH = 0;
    ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(ax.model, ax.lead, ax.strokeMax, 0, &maxH), 0);
    // Only the two ends of the load range are tried, but with rule -1 added, so the standard gains
    // have to keep to the limits as well.
    for (int32_t load : {0, maxH})
      for (int32_t rule = -1; rule <= 3; ++rule) {
        SCOPED_TRACE(testing::Message() << "model " << ax.model << " load " << load << " rule " << rule);
        double j = 0, band = 0, flt = 0, cur = 0;
        int32_t pg = 0;
        ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(ax.model, ax.lead, load, ax.strokeMax, &j), 0);
        ASSERT_EQ(rav->CalcGainPosWithArgInrtiaRavEriZevi(ax.model, ax.lead, ax.strokeMax, j, 0.0, rule, &pg), 0);
        ASSERT_EQ(rav->CalcBandCntrlVelWithArgInrtiaRavEriZevi(ax.model, ax.lead, ax.strokeMax, j, 0.0, rule, &band),
                  0);
        ASSERT_EQ(rav->CalcBandFilterTrqWithArgInrtiaRavEriZevi(ax.model, ax.lead, ax.strokeMax, j, 0.0, rule, &flt),
                  0);
        ASSERT_EQ(rav->CalcBandCntrlCrrntWithArgInrtiaRavEriZevi(ax.model, ax.lead, ax.strokeMax, j, 0.0, rule, &cur),
                  0);
        int32_t rate = 0;
        double pi = 0;
        ASSERT_EQ(rav->GetRateAttnuatnFromAtrDatStrokeRavEriZevi(ax.model, ax.lead, ax.strokeMax, &rate), 0);
        // The rate comes in percent and is turned into a ratio. The upper limit goes before the
        // lower one, the reverse of their order in lim; swapped, they would count as crossed
        // limits and be refused.
        ASSERT_EQ(rav->CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(j, 0.0, band, 0.01 * rate, lim[2][3],
                                                                              lim[2][2], &pi),
                  0);
        // The index is the adjuster number. No rule gives a value for adjuster 1, so its place
        // holds 0 and the loop below leaves it out.
        const double got[6] = {double(pg), 0, pi, band, flt, cur};
        for (int a : {0, 2, 3, 4, 5}) {
          EXPECT_GE(got[a], lim[a][0]) << "adjuster " << a;
          EXPECT_LE(got[a], lim[a][1]) << "adjuster " << a;
          double r = 0;
          // Inertia and friction are passed because the PI break is judged by its attenuation
          // rate, which depends on them, and not by a plain quotient of two bands.
          ASSERT_EQ(rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(a, band, got[a], j, 0.0, &r), 0) << a;
          EXPECT_GE(r, lim[a][2]) << "adjuster " << a;
          EXPECT_LE(r, lim[a][3]) << "adjuster " << a;
        }
      }
  }
  // Adjusters 1..5 of the sample file.
  const std::string others =
      "limiter,1,0,100,0,1\nlimiter,2,0.5,400,0.25,2\nlimiter,3,5,250,0.5,2\nlimiter,4,50,5000,2,50\n"
      "limiter,5,500,1500,4,150\n";
  // The second file has six limiter lines, the right number, but adjuster 4 stands twice and 5 is
  // absent, so counting lines is not enough to refuse it. The last files have an adjuster beyond
  // 5, a line one value short and a repeated version line.
  const std::string bad[] = {
      "limiter,0,5,160,5,160\n",  // five adjusters missing
      "limiter,0,5,160,5,160\nlimiter,1,0,100,0,100\nlimiter,2,0.5,400,1,200\nlimiter,3,5,250,10,200\n"
      "limiter,4,50,5000,100,4000\nlimiter,4,50,5000,100,4000\n",  // 4 twice, 5 missing
      "limiter,0,5,160,0.5,0.05\n" + others,  // ratio limits the wrong way round
      "limiter,0,5,160,-0.1,0.5\n" + others,  // a negative ratio
      "limiter,0,160,5,0.05,0.5\n" + others,  // band scale the wrong way round
      "limiter,0,5,160,0.05,1001\n" + others,  // a ratio above any band relation
      "limiter,6,5,160,5,160\n",
      "limiter,0,5,160,5\n",
      "version,1\nversion,1\n",
  };
  QTemporaryDir dir;
  const QString file = dir.filePath("bad.csv");
  for (const std::string& text : bad) {
    WriteText(file, text.c_str());
    // The temporary UTF-16 string lives until the end of the full expression, so the pointer is
    // valid for the whole call.
    EXPECT_EQ(rav->ReadFileDatLimtrAdjstBandRavEriZevi(file.toStdU16String().c_str()), kRavStsFileFormat) << text;
    // Only the upper ratio limit of adjuster 2 is of interest, so the other three outputs share
    // one variable. It must still be the 2.0 of the sample file; the second damaged file has 200
    // there.
    double hi = 0, dummy = 0;
    ASSERT_EQ(rav->GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(2, &dummy, &dummy, &dummy, &hi), 0) << text;
    EXPECT_EQ(hi, 2.0) << text;
  }
  double d = -7.5;
  int16_t v = -1;
  EXPECT_EQ(rav->ReadFileDatLimtrAdjstBandRavEriZevi(dir.filePath("none.csv").toStdU16String().c_str()),
            kRavStsFileAccess);
  EXPECT_EQ(rav->ReadFileDatLimtrAdjstBandRavEriZevi(nullptr), kRavStsNullPointer);
  EXPECT_EQ(rav->GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(6, &d, &d, &d, &d), kRavStsBadIndex);
  EXPECT_EQ(rav->GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(-1, &d, &d, &d, &d), kRavStsBadIndex);
  // Three of the four outputs are usable, yet the mark in d must survive, so the pointers have to
  // be checked before the first value is written.
  EXPECT_EQ(rav->GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(0, &d, &d, nullptr, &d), kRavStsNullPointer);
  EXPECT_EQ(rav->GetVerFileDatLimtrAdjstBandRavEriZevi(nullptr), kRavStsNullPointer);
  // The default name has 27 characters and needs room for 28 with its terminator, so this length
  // is too short by exactly one.
  EXPECT_EQ(rav->GetDfltNameFileDatLimtrAdjstBandRavEriZevi(name, 27, 0, 0), kRavStsShortBuffer);
  EXPECT_EQ(rav->GetDfltNameFileDatLimtrAdjstBandRavEriZevi(name, 64, 10, 0), kRavStsBadValue);
  EXPECT_EQ(d, -7.5);
  EXPECT_EQ(v, -1);
}

}  // namespace
}  // namespace tavi
