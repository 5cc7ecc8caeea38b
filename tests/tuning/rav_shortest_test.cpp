// The fastest run over a distance, through the built library over the
// sample database.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tuning/RavFixture.h"

namespace tavi {
namespace {

struct SRun {
  int32_t sts;
  int16_t acc;
  int32_t vel;
};

SRun Shortest(const RavEriZeviFnTbl& rav, int32_t model, double lead, int32_t stroke, int32_t load, int32_t vertical,
             int32_t distance, int32_t flgS = 0) {
  SRun r{0, -7, -7};
  double visc = 0, dyn = 0;
  rav.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(model, lead, &visc);
  rav.GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(model, lead, &dyn);
  r.sts = rav.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(model, lead, stroke, load, visc, dyn,
                                                                            vertical, 0, distance, 50, 70, flgS,
                                                                            &r.acc, &r.vel);
  return r;
}

TEST(RavShortestRun, FollowsTheLoadTheDistanceAndTheMounting) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // Over every model and lead: deterministic, within the top velocity, and
  // a long run is a trapezoid of distance / v + v / a.
  for (const Axis& a : Axes(*rav)) {
    const int32_t stroke = a.strokeMax;
    int32_t maxH = 0;
    ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, stroke, 0, &maxH), 0);
    const int32_t light = maxH / 10, heavy = maxH * 9 / 10;
    const int32_t longRun = stroke * 1000;  // the whole stroke (rotary: degrees)
    const SRun r1 = Shortest(*rav, a.model, a.lead, stroke, light, 0, longRun);
    const SRun r2 = Shortest(*rav, a.model, a.lead, stroke, light, 0, longRun);
    ASSERT_EQ(r1.sts, 0) << a.model << " " << a.lead;
    EXPECT_EQ(r1.acc, r2.acc);
    EXPECT_EQ(r1.vel, r2.vel);
    EXPECT_GT(r1.acc, 0);
    int32_t velTop = 0;
    ASSERT_EQ(rav->GetMaxVelCrrspndLoadCrrier_RavEriZevi(a.model, a.lead, light, 0, &velTop), 0);
    EXPECT_LE(r1.vel, velTop);
    // Heavier: never faster, and the run never shorter.
    const SRun h = Shortest(*rav, a.model, a.lead, stroke, heavy, 0, longRun);
    ASSERT_EQ(h.sts, 0);
    EXPECT_LE(h.vel, r1.vel);
    auto runTime = [&](const SRun& r) { return double(longRun) / r.vel + double(r.vel) / (r.acc * 9806.65); };
    EXPECT_GE(runTime(h), runTime(r1));
    // A short run is a triangle: slower than the long one.
    const SRun s = Shortest(*rav, a.model, a.lead, stroke, light, 0, 1000);
    ASSERT_EQ(s.sts, 0);
    EXPECT_LT(s.vel, r1.vel);
    if (a.type == 0 && r1.vel == velTop) {
      double ms = 0;
      ASSERT_EQ(rav->CalcTimeTotalPlanRunningTaktTimeCalc(a.model, a.lead, stroke, light, 0, 0, longRun, 0, 3, 0, 70,
                                                          r1.vel, r1.acc, r1.acc, 0, &ms),
                0);
      const double expect = 1e3 * (longRun * 1e-6 / (r1.vel * 1e-6) + r1.vel * 1e-6 / (r1.acc * 0.01 * 9.80665));
      EXPECT_NEAR(ms, expect, expect * 0.01) << a.model << " " << a.lead;
    }
  }
}

TEST(RavShortestRun, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  struct Case {
    int32_t model;
    double lead;
    int32_t load, vertical, distance;
  } const cases[] = {
      {99, 5.0, 1000, 0, 100000},  // unknown model
      {0, 7.5, 1000, 0, 100000},   // a lead the model does not have
      {-1, 5.0, 1000, 0, 100000},
      {0, 5.0, 1000, 0, 0},         // no distance
      {0, 5.0, -1, 0, 100000},      // negative load
      {0, 5.0, 99000000, 0, 100000},  // above the maximum load
      {0, 5.0, 1000, 2, 100000},    // no such mounting
  };
  for (const Case& c : cases) {
    const SRun r = Shortest(*rav, c.model, c.lead, 100, c.load, c.vertical, c.distance);
    EXPECT_NE(r.sts, 0) << c.model << " " << c.lead << " " << c.load;
    EXPECT_EQ(r.acc, -7);
    EXPECT_EQ(r.vel, -7);
  }
  int32_t vel = 0;
  EXPECT_EQ(rav->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(0, 5.0, 100, 1000, 0, 0, 0, 0, 100000,
                                                                              50, 70, 0, nullptr, &vel),
            1);
}

}  // namespace
}  // namespace tavi
