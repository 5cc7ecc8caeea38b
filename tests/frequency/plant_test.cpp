// The simulator's resonant mechanics: the velocity and torque current its
// recorder items carry show the resonance the axis was given, standing
// and shuttling, in the frequency tool's own analysis.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "data/RegMap.h"
#include "sim/SimBus.h"
#include "sim/SimCommand.h"
#include "sim/SimKinematics.h"
#include "sim/SimStation.h"
#include "tests/frequency/PlantPeak.h"

namespace tavi {
namespace {

class PlantTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::SetSimClock([this] { return now.load(); }); }
  void TearDown() override { sim::SetSimClock(nullptr); }

  // 30 s of items 5 and 7 of an axis resonating at fr; shuttling between
  // 0 and 1 mm at 10 mm/s with a dwell of 0.5 s at each end, on a loop so
  // soft that the motor swings with the load (its gains in the simulator's
  // own units: the moves would hide the resonance in the velocity of a
  // stiff loop), on a mechanism with hardly any friction (an actuator's
  // would fill the current with the moves).
  void Record(double fr, bool shuttle, std::vector<double>* vel, std::vector<double>* trq) {
    sim::SAxisConfig cfg;
    cfg.Plant.Fr = fr;
    cfg.Plant.Zeta = 0.002;
    cfg.Plant.OwnUnits = shuttle;
    if (shuttle) {
      cfg.Plant.Viscous = 0.2;
      cfg.Plant.Coulomb = 0.1;
    }
    sim::CSimAxis axis(cfg);
    axis.Place(0, true, true);
    uint32_t restSince = 0;
    int32_t target = 0;
    for (uint32_t ms = 0; ms < 30000; ++ms) {
      now = 1000 + ms;
      int32_t v = 0, t = 0;
      ASSERT_TRUE(axis.PlantSample(now, 5, &v));
      ASSERT_TRUE(axis.PlantSample(now, 7, &t));
      vel->push_back(v);
      trq->push_back(t);
      if (!shuttle) continue;
      if (axis.Moving()) {
        restSince = ms;
      } else if (ms - restSince >= 500) {
        target = target == 0 ? 100 : 0;
        axis.Move(target, 1000);
      }
    }
  }

  std::atomic<uint32_t> now{1000};
};

TEST_F(PlantTest, FirstCandidateWithinTwoBinsOfTheResonance) {
  struct Case {
    double fr;
    bool shuttle;
  };
  const Case cases[] = {{6.5, false}, {6.5, true}, {14.2, false}, {14.2, true}, {23.0, false}, {23.0, true}};
  for (const Case& c : cases) {
    std::vector<double> vel, trq;
    Record(c.fr, c.shuttle, &vel, &trq);
    const double fv = test::FirstCandidate(vel), ft = test::FirstCandidate(trq);
    const std::string what = std::to_string(c.fr) + (c.shuttle ? " Hz shuttling" : " Hz standing");
    EXPECT_NEAR(fv, c.fr, 2 * test::kPlantBin) << what << ", velocity";
    EXPECT_NEAR(ft, c.fr, 2 * test::kPlantBin) << what << ", torque current";
  }
}

TEST_F(PlantTest, TheSeedRepeatsARecordingAndTheLoopPeakIsTheResonance) {
  std::vector<double> v1, t1, v2, t2;
  Record(14.2, false, &v1, &t1);
  Record(14.2, false, &v2, &t2);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(t1, t2);
  EXPECT_NE(t1[20000], 0) << "the disturbance reaches the torque current at standstill";

  sim::SAxisConfig cfg;
  cfg.Plant.Fr = 23.0;
  sim::CSimAxis axis(cfg);
  EXPECT_NEAR(axis.PlantPeakHz(), 23.0, 0.001);
  // Without a plant the items keep the recorder's pattern, and so do the
  // items the plant does not carry (it carries 2, 3, 5, 6 and 7).
  sim::CSimAxis plain{sim::SAxisConfig{}};
  int32_t v = 0;
  EXPECT_FALSE(plain.PlantSample(now, 5, &v));
  EXPECT_FALSE(axis.PlantSample(now, 8, &v));
}

TEST_F(PlantTest, ControlLineAndWhatTheToolLooksFor) {
  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.Region8Missing = {68, 72};
  bus.AddAxis(cfg);
  std::string why;
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "plant station=1 fr=6.5 zeta=0.02 load=3 seed=7", &why), 0) << why;
  const sim::SPlantConfig p = bus.Axis(1)->PlantConfig();
  EXPECT_DOUBLE_EQ(p.Fr, 6.5);
  EXPECT_DOUBLE_EQ(p.Zeta, 0.02);
  EXPECT_DOUBLE_EQ(p.Load, 3);
  EXPECT_EQ(p.Seed, 7u);
  EXPECT_FALSE(p.OwnUnits);  // the drive's units unless asked
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "plant station=1 units=own", &why), 0) << why;
  EXPECT_TRUE(bus.Axis(1)->PlantConfig().OwnUnits);
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "plant station=1 units=drive", &why), 0) << why;
  EXPECT_FALSE(bus.Axis(1)->PlantConfig().OwnUnits);
  for (const char* bad : {"plant fr=6.5", "plant station=9 fr=6.5", "plant station=1 fr=-1", "plant station=1 load=0",
                          "plant station=1 units=rpm"})
    EXPECT_EQ(sim::ApplySimCommand(bus, nullptr, bad, &why), -1) << bad;

  // The natural frequencies of the vibration sets: set 1 stays, 2 and 3 are
  // left out of the item list; servo monitor and vibration control offered.
  sim::CSimAxis* a = bus.Axis(1);
  EXPECT_NE(a->ItemAddr(8, 64), 0);
  EXPECT_EQ(a->ItemAddr(8, 68), 0);
  EXPECT_EQ(a->ItemAddr(8, 72), 0);
  EXPECT_NE(a->ItemAddr(8, 65), 0);
  EXPECT_TRUE(a->ItemLong(mi::SUP2.Area, mi::SUP2.Item) & (1u << 1));
  EXPECT_TRUE(a->ItemLong(mi::MVPT.Area, mi::MVPT.Item) & (1u << 10));
}

}  // namespace
}  // namespace tavi
