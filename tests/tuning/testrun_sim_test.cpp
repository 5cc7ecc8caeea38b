// The simulator's plant for test runs: a direct move picks the gain set of
// its CTLF bits, the recorder takes the position response and the velocity
// plan from the plant, the plant logs when the position reaches the band,
// tighter gains get there sooner, and DRG1 bit 12 follows DSSE bit 8.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "sim/SimKinematics.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

class TestRunSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SetSimClock([this] { return now.load(); });
  }
  void TearDown() override { sim::SetSimClock(nullptr); }

  static sim::SAxisConfig Cfg() {
    sim::SAxisConfig cfg;
    cfg.Plant.Fr = 40;
    cfg.Plant.Load = 5;
    cfg.Plant.Noise = 0;
    return cfg;
  }
  // Gains of set s: position loop gain, velocity loop gain, integral time.
  static void Gains(sim::CSimAxis& ax, int s, uint32_t plg, uint32_t vlpg, uint32_t vlpt) {
    if (s == 0) {
      ax.SetItemLong(8, 5, 0, plg);
      ax.SetItemLong(8, 6, 0, vlpg);
      ax.SetItemLong(8, 7, 0, vlpt);
    } else {
      const int base = 77 + 6 * (s - 1);
      ax.SetItemLong(8, base, 0, plg);
      ax.SetItemLong(8, base + 2, 0, vlpg);
      ax.SetItemLong(8, base + 3, 0, vlpt);
    }
  }
  // The direct move of region 11 started by its coil (DRGE bit 14).
  static void DirectMove(sim::CSimAxis& ax, int32_t pcmd, int32_t vcmd, int16_t ctlf, int32_t inp) {
    ax.SetItemLong(11, 0, 0, uint32_t(pcmd));
    ax.SetItemLong(11, 1, 0, uint32_t(vcmd));
    ax.SetItemLong(11, 2, 0, 30);
    ax.SetItemLong(11, 3, 0, 30);
    ax.SetItemLong(11, 4, 0, uint32_t(inp));
    ax.SetItemLong(11, 8, 0, uint32_t(uint16_t(ctlf)));
    const uint16_t coil = uint16_t(0xA000 + 2 * 16 + 14);
    const uint8_t req[] = {1, 0x05, uint8_t(coil >> 8), uint8_t(coil), 0xFF, 0x00};
    sim::Bytes reply;
    ASSERT_TRUE(ax.Handle(req, sizeof req, &reply));
  }
  // Runs the clock for ms; the band entry after the move (ms), -1 when none.
  int64_t Run(sim::CSimAxis& ax, uint32_t ms) {
    const uint32_t start = now;
    for (uint32_t t = 0; t < ms; t += 10) {
      now += 10;
      int32_t v = 0;
      ax.PlantSample(now, 5, &v);
    }
    const auto log = ax.PlantBandLog();
    return !log.empty() && log.back().Entered ? int64_t(log.back().Ms) - start : -1;
  }

  std::atomic<uint32_t> now{1000};
};

TEST_F(TestRunSimTest, GainSetOfTheMoveAndTighterGainsSettleSooner) {
  int64_t entry[2] = {};
  for (int tight = 0; tight < 2; ++tight) {
    sim::CSimAxis ax(Cfg());
    ax.Place(0, true, true);
    Gains(ax, 0, 6, 2000, 1500);  // default gains in set 0
    Gains(ax, 1, tight ? 30 : 6, tight ? 8000 : 2000, tight ? 300 : 1500);
    Run(ax, 200);
    DirectMove(ax, 5000, 10000, int16_t(1 << 4), 10);
    EXPECT_EQ(ax.PlantGainSet(), 1);
    entry[tight] = Run(ax, 3000);
    EXPECT_GT(entry[tight], 0);
  }
  // 50 mm at 100 mm/s and 0.3 G: the plan ends after about 534 ms.
  EXPECT_GT(entry[0], 500);
  EXPECT_LT(entry[1], entry[0]) << "tight " << entry[1] << " ms, default " << entry[0] << " ms";
}

TEST_F(TestRunSimTest, RecorderItemsOfPositionAndPlan) {
  sim::CSimAxis ax(Cfg());
  ax.Place(0, true, true);
  Gains(ax, 0, 30, 8000, 300);
  const int32_t epls = int32_t(ax.ItemLong(8, 11)), lead = int32_t(ax.ItemLong(6, 2));
  ASSERT_GT(epls, 0);
  ASSERT_GT(lead, 0);
  Run(ax, 100);
  DirectMove(ax, 5000, 10000, 0, 10);
  EXPECT_EQ(ax.PlantGainSet(), 0);
  Run(ax, 300);  // cruising at 100 mm/s
  int32_t plan = 0, pos = 0;
  ASSERT_TRUE(ax.PlantSample(now, 3, &plan));
  // 10,000 (0.01 mm/s) as pulses per ms.
  EXPECT_EQ(plan, int32_t(std::lround(10000.0 * epls / lead / 1000)));
  Run(ax, 5000);  // the swing has died down
  ASSERT_TRUE(ax.PlantSample(now, 2, &pos));
  EXPECT_NEAR(pos, 5000.0 * epls / lead, 0.05 * epls / lead * 100);  // within 0.05 mm of 50 mm
  ASSERT_TRUE(ax.PlantSample(now, 3, &plan));
  EXPECT_EQ(plan, 0);
  int32_t cmd = 0, fb = 0;
  EXPECT_TRUE(ax.PlantSample(now, 6, &cmd));
  EXPECT_TRUE(ax.PlantSample(now, 7, &fb));
  EXPECT_EQ(cmd, fb);
}

TEST_F(TestRunSimTest, Drg1Bit12FollowsDsseBit8) {
  sim::CSimAxis ax(Cfg());
  ax.Place(0, true, true);
  for (bool manu : {true, false}) {
    ax.SetManu(manu);
    const uint32_t dsse = ax.ItemLong(13, 6), drg1 = ax.ItemLong(10, 0);
    EXPECT_EQ(dsse >> 8 & 1, drg1 >> 12 & 1) << manu;
  }
}

}  // namespace
}  // namespace tavi
