// The simulator's plant for test runs: a direct move picks the gain set of
// its CTLF bits, the recorder takes the position response and the velocity
// plan from the plant, the plant logs when the position reaches the band,
// tighter gains get there sooner, and DRG1 bit 12 follows DSSE bit 8. What
// the recorder recorded of the motion reads the same however late it is
// read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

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
    cfg.Plant.OwnUnits = true;  // the gains of the tests below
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

// The gain registers in the drive's units, as the tuning tool writes them,
// by default: for this 10 kg axis on its 10 mm lead with 20 N/A, a
// velocity loop of 300 rad/s is VLPG 239 (mA per rad/s of the motor), its
// PI break at 75 rad/s VLPT 17900, servo gain number 14 (75 /s) with 70 %
// feed-forward. The axis follows a 50 mm move at 100 mm/s and enters its
// band soon after the plan's end; the same registers read in the
// simulator's own units leave the axis far behind.
TEST_F(TestRunSimTest, GainsInTheDrivesUnitsByDefault) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own);
    EXPECT_FALSE(sim::SPlantConfig{}.OwnUnits);
    sim::SAxisConfig cfg = Cfg();
    cfg.Plant.OwnUnits = own;
    sim::CSimAxis ax(cfg);
    ax.Place(0, true, true);
    ax.SetItemLong(8, 77, 0, 14);
    ax.SetItemLong(8, 78, 0, 70);
    ax.SetItemLong(8, 79, 0, 239);
    ax.SetItemLong(8, 80, 0, 17900);
    Run(ax, 100);
    DirectMove(ax, 5000, 10000, int16_t(1 << 4), 10);
    Run(ax, 300);  // cruising
    int32_t v = 0;
    ASSERT_TRUE(ax.PlantSample(now, 5, &v));
    const double mms = v * double(ax.ItemLong(6, 2)) * double(ax.ItemLong(3, 25)) / 245760 / 100;
    const int64_t entry = Run(ax, 2000);
    if (own) {
      EXPECT_LT(mms, 50.0);
      EXPECT_EQ(entry, -1);
    } else {
      EXPECT_NEAR(mms, 100.0, 3.0);
      // The plan ends after about 534 ms (from the move's start).
      EXPECT_GT(entry + 300, 534);
      EXPECT_LT(entry + 300, 650);
    }
  }
}

// A loop that cannot hold the axis (an integral gain far above its
// proportional gain) swings ever wider until the deviation passes ECNT: the
// controller raises its deviation overflow, switches the servo off and the
// axis stands where it was stopped, inside its stroke, for the next move to
// start from.
TEST_F(TestRunSimTest, ARunawayIsTheDeviationOverflowAlarm) {
  sim::SAxisConfig cfg;
  cfg.Plant.Fr = 40;
  cfg.Plant.Noise = 0;
  sim::CSimAxis ax(cfg);
  ax.Place(0, true, true);
  ax.SetItemLong(8, 5, 0, 31);       // PLG0: 160 /s
  ax.SetItemLong(8, 6, 0, 10);       // VLPG
  ax.SetItemLong(8, 7, 0, 1000000);  // VLPT
  // The deviation allowed (ECNT, pulses), as the tuning tool writes it with
  // the gains: 43 mm.
  ax.SetItemLong(8, 22, 0, 3429);
  Run(ax, 100);
  DirectMove(ax, 25000, 10000, 0, 10);
  Run(ax, 3000);
  EXPECT_EQ(ax.Alarm(), 0x0D8);
  EXPECT_EQ(ax.AlarmRecord(0).Alc, 0x0D8u);
  EXPECT_FALSE(ax.ServoOn());
  EXPECT_FALSE(ax.Moving());
  // Stopped once it was ECNT pulses off the reference, short of the
  // target, inside the stroke, where the recorder also finds the motor.
  const int32_t at = ax.Position();
  EXPECT_GE(at, int32_t(ax.ItemLong(6, 1)));
  EXPECT_LT(at, 25000);
  int32_t pos = 0;
  ASSERT_TRUE(ax.PlantSample(now, 2, &pos));
  EXPECT_NEAR(pos, at * double(ax.ItemLong(8, 11)) / ax.ItemLong(6, 2), 2);
}

// A recording of the axis's motion holds what the motion was when it was
// recorded, as a controller's buffer does, however late the program reads
// it: read minutes after it was recorded (a program slowed down by a busy
// machine reads a long recording so), or after the line was silent for
// longer than the plant keeps its own samples, it reads the same as when
// each record was read as soon as it was there.
class RecordedMotionTest : public TestRunSimTest {
 protected:
  struct SCase {
    const char* name;
    bool mechanics;  // the resonant plant (else the axis follows its profile)
    bool shuttle;    // moves every second and the status polled every 100 ms
    int16_t items[2];
  };
  static constexpr uint32_t kRecords = 60000;  // the recorder's two channels at 1 ms: a minute
  static constexpr uint32_t kLateMs = 200000;  // well past the plant's two minutes

  static void Maker(sim::CSimAxis& ax, int cmd, uint16_t p1, uint16_t p2) {
    const uint8_t req[] = {1, 0x45, 0, uint8_t(cmd), uint8_t(p1 >> 8), uint8_t(p1), uint8_t(p2 >> 8), uint8_t(p2)};
    sim::Bytes reply;
    ASSERT_TRUE(ax.Handle(req, sizeof req, &reply));
    ASSERT_EQ(reply.size(), 3u);
    ASSERT_EQ(reply[2], 0) << "command " << cmd;
  }
  // Records [first, first + count) of both channels, by block read.
  static void BlockRead(sim::CSimAxis& ax, uint32_t first, uint16_t count, std::vector<int32_t> got[2]) {
    const uint8_t req[] = {1,           0x46,       uint8_t(first >> 24), uint8_t(first >> 16), uint8_t(first >> 8),
                           uint8_t(first), uint8_t(count >> 8), uint8_t(count)};
    sim::Bytes r;
    ASSERT_TRUE(ax.Handle(req, sizeof req, &r));
    ASSERT_GE(r.size(), 4u);
    const uint32_t n = uint32_t(r[2]) << 8 | r[3];
    ASSERT_EQ(n, count);
    ASSERT_EQ(r.size(), 4 + 2 * 4 * size_t(n));
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = &r[4 + (size_t(c) * n + i) * 4];
        got[c].push_back(int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]));
      }
  }
  // The recording of one case, read as it fills (late false) or only once
  // kLateMs have passed.
  void Record(const SCase& k, bool late, std::vector<int32_t> got[2]) {
    now = 1000;
    sim::SAxisConfig cfg;
    if (k.mechanics) cfg.Plant.Fr = 14.2;  // its own disturbance on the load, from its seed
    sim::CSimAxis ax(cfg);
    ax.Place(0, true, true);
    Gains(ax, 0, 14, 239, 17900);
    Maker(ax, 0x15, 0, uint16_t(k.items[0]));
    Maker(ax, 0x15, 1, uint16_t(k.items[1]));
    Maker(ax, 0x16, 1, 1);
    uint32_t read = 0;
    const auto readUpTo = [&](uint32_t upTo) {
      while (read < upTo && !::testing::Test::HasFatalFailure()) {
        const uint16_t n = uint16_t(std::min<uint32_t>(upTo - read, 600));
        BlockRead(ax, read, n, got);
        read += n;
      }
    };
    bool far = false;
    for (uint32_t t = 0; t < kLateMs; t += 100) {
      ax.Recorder().Advance(100, [&] { now += 100; });
      if (k.shuttle) {
        if (t % 1000 == 0) DirectMove(ax, (far = !far) ? 11000 : 1000, 20000, 0, 10);
        const uint8_t poll[] = {1, 0x03, 0x90, 0x00, 0x00, 0x04};
        sim::Bytes reply;
        ASSERT_TRUE(ax.Handle(poll, sizeof poll, &reply));
      }
      if (!late) readUpTo(ax.Recorder().Recorded());
    }
    readUpTo(kRecords);
  }
};

TEST_F(RecordedMotionTest, ReadLateAsReadOnTime) {
  const SCase cases[] = {
      {"mechanics shuttling, velocity and current", true, true, {5, 7}},
      {"mechanics standing, the line silent", true, false, {5, 7}},
      {"profile shuttling, position and velocity", false, true, {1, 5}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int32_t> onTime[2], late[2];
    Record(k, false, onTime);
    Record(k, true, late);
    ASSERT_FALSE(HasFatalFailure());
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(onTime[c].size(), kRecords);
      ASSERT_EQ(late[c].size(), kRecords);
      // The motion, not a still line: the samples move.
      const auto [lo, hi] = std::minmax_element(onTime[c].begin(), onTime[c].end());
      EXPECT_GT(*hi - *lo, 10) << "channel " << c;
      size_t first = 0;
      while (first < kRecords && late[c][first] == onTime[c][first]) ++first;
      EXPECT_EQ(first, size_t(kRecords)) << "channel " << c << ": record " << first << " read late "
                                        << (first < kRecords ? std::to_string(late[c][first]) : "") << ", on time "
                                        << (first < kRecords ? std::to_string(onTime[c][first]) : "");
    }
  }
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
