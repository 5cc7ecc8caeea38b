// The gateway data monitor's model: sampling, the value at the band, the
// wait for the gateway's clear, the ten-minute limit, the shown flags.
#include <gtest/gtest.h>

#include <set>

#include "monitor/GwMonit.h"
#include "monitor/TickPacer.h"
#include "chart/ChartModel.h"

namespace tavi {
namespace {

// The outside of the model: a clock, the axes, the gateway block and the
// clear coil, all in the test's hands.
struct GwRig {
  GwRig() : chart(kGwSeries) {
    env.nowMs = [this] { return now; };
    env.lastAxis = [this] { return last; };
    env.axisCnct = [this](int a) { return connected.count(a) != 0; };
    env.readBlock = [this](SGwDat* d) { *d = block; };
    env.coilAck = [this] { return ack; };
    env.setCoilAck = [this](bool on) { ack = on; };
    env.writeClearCoil = [this] {
      ++clears;
      return 0;
    };
  }
  // Axis a draws base + 10 a mA.
  void Currents(uint32_t base) {
    block.CurSum = 0;
    for (int a = 0; a < kGwAxes; ++a) {
      block.CurSrc[a] = connected.count(a) ? base + 10 * uint32_t(a) : 0;
      block.CurSum += block.CurSrc[a];
    }
  }
  // One Timer1 tick 80 ms after the last.
  bool Tick(CGwMonit& m) {
    const bool on = m.Tick();
    now += kGwSampleMs;
    return on;
  }

  CChartModel chart;
  SGwMonitEnv env;
  uint32_t now = 5000;
  int last = 15;
  std::set<int> connected = {0, 1, 3};
  SGwDat block{};
  bool ack = false;
  int clears = 0;
};

TEST(GwMonitTest, AmpereTexts) {
  const struct {
    int32_t mA;
    const char* text;
  } cases[] = {{1234, "1.234"}, {5, "0.005"}, {0, "0.000"}, {20000, "20.000"}, {999, "0.999"}};
  for (const auto& c : cases) EXPECT_EQ(GwAmpText(c.mA), QString::fromLatin1(c.text)) << c.mA;
}

TEST(GwMonitTest, CreationShowsDashesAndConnectedAxes) {
  GwRig rig;
  rig.block.CurSumMax = 2500;
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  for (int a = 0; a < kGwAxes; ++a) {
    EXPECT_EQ(m.CellText(a), GwNoValueText()) << a;
    const bool cnct = rig.connected.count(a) != 0;
    EXPECT_EQ(m.Shown(a), cnct) << a;
    EXPECT_EQ(m.Selectable(a), cnct) << a;
    EXPECT_EQ(rig.chart.Series(a)->active, cnct) << a;
  }
  EXPECT_TRUE(rig.chart.Series(kGwSumSeries)->active);
  EXPECT_EQ(m.SumText(), GwNoValueText());
  EXPECT_EQ(m.MaxText(), QStringLiteral("2.500"));
  EXPECT_TRUE(rig.ack) << "nothing waits for the gateway before a Start";
  EXPECT_FALSE(m.Running());
}

// Each sample lands at X = count x 80 ms; the cells show the values as
// amperes, unconnected axes keep their dashes and get no points.
TEST(GwMonitTest, SamplesEvery80MsWithTheirValues) {
  GwRig rig;
  rig.Currents(1234);
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  m.Start(false);
  ASSERT_TRUE(rig.Tick(m));
  EXPECT_EQ(m.CellText(0), QStringLiteral("1.234"));
  EXPECT_EQ(m.CellText(1), QStringLiteral("1.244"));
  EXPECT_EQ(m.CellText(2), GwNoValueText());
  EXPECT_EQ(m.SumText(), QStringLiteral("3.742"));
  for (int k = 1; k < 5; ++k) {
    rig.Currents(1000 + k);
    ASSERT_TRUE(rig.Tick(m));
  }
  EXPECT_EQ(m.SampleCount(), 5);
  EXPECT_EQ(rig.chart.GetPointCount(0), 5);
  EXPECT_EQ(rig.chart.GetPointCount(2), 0);
  double x = 0, y = 0;
  ASSERT_EQ(rig.chart.GetPoint(1, 4, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 320);
  EXPECT_DOUBLE_EQ(y, 1.014);
  EXPECT_EQ(m.CellText(0), QStringLiteral("1.004"));
  EXPECT_EQ(rig.clears, 0) << "no clear without the option";
}

// With clear-sync the Start asks the gateway to clear its largest sum and
// samples nothing until the gateway has answered; Stop ends the wait.
TEST(GwMonitTest, ClearSyncWaitsForTheGatewaysAnswer) {
  GwRig rig;
  rig.Currents(500);
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  m.Start(true);
  EXPECT_EQ(rig.clears, 1);
  EXPECT_FALSE(rig.ack);
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(rig.Tick(m));
  EXPECT_EQ(m.SampleCount(), 0);
  for (int s = 0; s < kGwSeries; ++s) EXPECT_EQ(rig.chart.GetPointCount(s), 0) << s;
  rig.ack = true;  // the gateway echoed the coil write
  ASSERT_TRUE(rig.Tick(m));
  double x = -1, y = 0;
  ASSERT_EQ(rig.chart.GetPoint(kGwSumSeries, 0, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 0) << "the first sample after the answer is at X = 0";

  m.Start(true);  // never answered this time
  for (int k = 0; k < 3; ++k) rig.Tick(m);
  m.Stop();
  EXPECT_FALSE(rig.Tick(m));
  EXPECT_EQ(rig.chart.GetPointCount(kGwSumSeries), 0);
}

// After a recording the band shows the sample at X / 80 for every axis and
// the sum: X = 800 is the 11th sample (index 10); outside the recording
// the nearest end.
TEST(GwMonitTest, BandReadsTheSampleUnderIt) {
  GwRig rig;
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  m.Start(false);
  for (int k = 0; k < 20; ++k) {
    rig.Currents(100 * uint32_t(k));
    ASSERT_TRUE(rig.Tick(m));
  }
  m.Stop();
  const struct {
    double x;
    int sample;
  } cases[] = {{800, 10}, {0, 0}, {79, 0}, {80, 1}, {839.9, 10}, {-50, 0}, {1e9, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    rig.chart.SetSelBandPos(c.x);
    ASSERT_TRUE(m.FollowBand());
    EXPECT_FALSE(m.FollowBand()) << "nothing to do while the band stays";
    EXPECT_EQ(m.CellText(0), GwAmpText(100 * c.sample));
    EXPECT_EQ(m.CellText(3), GwAmpText(100 * c.sample + 30));
    EXPECT_EQ(m.SumText(), GwAmpText(3 * 100 * c.sample + 40));
    EXPECT_EQ(m.CellText(2), GwNoValueText());
  }
}

// With no point recorded (Stop before the first sample, or the band read
// right after opening) every read-out says "----" instead of reading a
// point before the first.
TEST(GwMonitTest, EmptyRecordingShowsDashes) {
  GwRig rig;
  rig.Currents(700);
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  ASSERT_TRUE(m.FollowBand());
  for (int a : rig.connected) EXPECT_EQ(m.CellText(a), GwNoValueText()) << a;
  EXPECT_EQ(m.ValueAtBand(0), std::nullopt);
  EXPECT_EQ(m.SumText(), GwNoValueText()) << "no sum before the first Start";

  m.Start(false);
  m.Stop();
  rig.chart.SetSelBandPos(400);
  ASSERT_TRUE(m.FollowBand());
  for (int a : rig.connected) EXPECT_EQ(m.CellText(a), GwNoValueText()) << a;
  EXPECT_EQ(m.SumText(), GwNoValueText());
}

// A recording stops by itself once ten minutes have passed since its
// first sample; a new Start begins again at X = 0.
TEST(GwMonitTest, TenMinuteLimit) {
  const struct {
    uint32_t after;  // ms from the first sample to the tick
    bool running;
  } cases[] = {{80, true}, {599999, true}, {600000, false}, {900000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    GwRig rig;
    rig.now = 0xFFFFFF00u;  // the clock wraps during the recording
    CGwMonit m(rig.chart, rig.env);
    m.Create();
    m.Start(false);
    ASSERT_TRUE(m.Tick());
    rig.now += c.after;
    EXPECT_EQ(m.Tick(), c.running);
    EXPECT_EQ(m.Running(), c.running);
  }

  GwRig rig;
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  m.Start(false);
  int ticks = 0;
  while (rig.Tick(m)) ++ticks;
  EXPECT_EQ(m.SampleCount(), 7501) << "samples at 0, 80, ... 600,000 ms";
  EXPECT_EQ(rig.chart.GetPointCount(kGwSumSeries), 7501);
  m.Start(false);
  EXPECT_EQ(rig.chart.GetPointCount(kGwSumSeries), 0);
  ASSERT_TRUE(rig.Tick(m));
  double x = -1, y = 0;
  ASSERT_EQ(rig.chart.GetPoint(kGwSumSeries, 0, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 0);
}

TEST(GwMonitTest, CheckBoxesOnlyForConnectedAxes) {
  GwRig rig;
  rig.last = 2;  // axis 3 lies above the highest axis
  CGwMonit m(rig.chart, rig.env);
  m.Create();
  EXPECT_FALSE(m.Shown(3));
  m.ToggleShown(2);  // not connected
  m.ToggleShown(3);  // above the highest axis
  EXPECT_FALSE(m.Shown(2));
  EXPECT_FALSE(m.Shown(3));
  m.ToggleShown(1);
  EXPECT_FALSE(m.Shown(1));
  EXPECT_FALSE(rig.chart.Series(1)->active);
  m.HideAll();
  for (int a = 0; a < kGwAxes; ++a) EXPECT_FALSE(rig.chart.Series(a)->active) << a;
  EXPECT_TRUE(rig.chart.Series(kGwSumSeries)->active) << "the sum stays";
  m.ShowAll();
  for (int a = 0; a < kGwAxes; ++a) EXPECT_EQ(m.Shown(a), a == 0 || a == 1) << a;
}

TEST(GwMonitTest, ClearOfferedByOptionBit0) {
  for (uint32_t word : {0u, 1u, 2u, 3u}) {
    GwRig rig;
    rig.block.OptWord = word;
    CGwMonit m(rig.chart, rig.env);
    EXPECT_EQ(m.CanClearMax(), (word & 1) != 0) << word;
    EXPECT_EQ(m.ClearMax(), 0);
    EXPECT_FALSE(rig.ack);
    EXPECT_EQ(rig.clears, 1);
  }
}

// A sampling timer restarted after each tick keeps its pace: the next
// interval counts from when the tick was due; a tick held up by more than
// a period starts the pace anew instead of bunching the samples.
TEST(TickPacerTest, KeepsThePeriodFromTheDueTime) {
  const struct {
    uint32_t at;    // when the tick ran
    int interval;   // to the next one
  } ticks[] = {{1080, 80}, {1163, 77}, {1241, 79}, {1320, 80}, {1400, 80},
               {1700, 80},   // held up: a new pace from here
               {1781, 79}, {1870, 70}, {1941, 79}};
  CTickPacer pacer(80);
  pacer.Start(1000);  // first tick due at 1080
  for (const auto& t : ticks) EXPECT_EQ(pacer.Next(t.at), t.interval) << t.at;

  CTickPacer wrap(100);
  wrap.Start(0xFFFFFFC0u);  // the clock wraps before the tick
  EXPECT_EQ(wrap.Next(0x24u + 5), 95);
}

}  // namespace
}  // namespace tavi
