/*
 * Checks the velocity plot of a cycle-time calculation at two levels. The table test feeds sample
 * arrays straight to CalcCycleWavePlot and compares the points and axis maxima it returns. The
 * window tests build a TCalcCycleTimeWaveForm on the same kind of array and read the result back
 * from its chart, first after construction and then after a replot. They also check that a
 * window's guarded pointer turns null when the window is deleted, alone or through its owner.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <cmath>
#include <vector>

#include "common/MsgText.h"
#include "monitor/ui/CalcCycleTimeWaveForm.h"
#include "chart/CustomChart.h"

namespace tavi {
namespace {

// The caller's array: always 30,000 entries.
std::vector<int32_t> Profile(std::initializer_list<int32_t> head) {
  // The copy has no bounds check, so head must not be longer than kCycleWaveMaxSamples. The rest
  // of the array stays 0.
  std::vector<int32_t> v(kCycleWaveMaxSamples, 0);
  std::copy(head.begin(), head.end(), v.begin());
  return v;
}

// Samples are thousandths of a mm/s and intervals are milliseconds. The Y maximum is 1.2 times the
// largest plotted value: 1000 mm/s gives 1200. In % mode a reference of 50000 stands for 500 mm/s,
// so 250000 plots as 50.
TEST(CycleWavePlotTest, PointsAndRanges) {
  struct {
    const char* name;
    int unit;
    int32_t ref, interval, count;
    std::vector<int32_t> samples;
    size_t points;
    double xMax, yMax;
    double firstY;
  } const cases[] = {
      {"no samples", 1, 50000, 2, 0, Profile({}), 0, 0, 0, 0},
      {"1000 mm/s at most", 1, 50000, 10, 3, Profile({500000, 1000000, 250000}), 3, 0.03, 1200, 500},
      {"2 ms x 30,000", 1, 50000, 2, 30000, Profile({1000}), 30000, 60, 1.2, 1},
      {"250 of 500 mm/s is 50 %", 0, 50000, 5, 2, Profile({250000, 500000}), 2, 0.01, 120, 50},
      // The caller's array holds 30,000 entries: a larger count reads no
      // further.
      {"count above the array", 1, 50000, 1, 35000, Profile({2000}), 30000, 30, 2.4, 2},
      // No reference speed in % mode: nothing to plot rather than
      // infinite values.
      {"% without a reference speed", 0, 0, 5, 2, Profile({250000, 500000}), 0, 0.01, 0, 0},
      {"negative count", 1, 50000, 5, -4, Profile({1}), 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const SCycleWavePlot p = CalcCycleWavePlot(c.unit, c.ref, c.interval, c.count, c.samples.data());
    EXPECT_EQ(p.points.size(), c.points) << c.name;
    EXPECT_DOUBLE_EQ(p.xMax, c.xMax) << c.name;
    EXPECT_NEAR(p.yMax, c.yMax, 1e-9) << c.name;
    EXPECT_TRUE(std::isfinite(p.yMax)) << c.name;
    if (!p.points.empty()) {
      EXPECT_EQ(p.points[0].x, 0) << c.name;
      EXPECT_DOUBLE_EQ(p.points[0].y, c.firstY) << c.name;
      // The last point lies one interval before xMax, because the first is at 0: three samples 10
      // ms apart end at 0.02 s on an axis that runs to 0.03 s.
      EXPECT_DOUBLE_EQ(p.points.back().x, double(c.interval) * double(p.points.size() - 1) / 1000) << c.name;
    }
  }
}

TEST(CycleWaveWindowTest, PlotsAndReplotsWithTheUnitsTitle) {
  QWidget owner;
  const auto samples = Profile({0, 400000, 800000, 400000});
  auto* w = new TCalcCycleTimeWaveForm(&owner, samples.data(), 4, 100, 1.25, 80000, 1, 1, 3);
  // The test fills the slot itself, so that the check after the delete has a pointer to watch.
  CalcCycleTimeWaveForm[3 * 2 + 1] = w;
  CCustomChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(w->size(), QSize(527, 243));
  EXPECT_TRUE(w->windowTitle().startsWith(MsgText(1668)));
  EXPECT_EQ(chart->GetPointCount(0), 4);
  EXPECT_EQ(chart->Axis(kAxisLeft).title, QStringLiteral("速度[mm/s]"));
  EXPECT_EQ(chart->Axis(kAxisBottom).title, QStringLiteral("時間[s]"));
  // Four samples of 100 ms make 0.4 s, and the peak of 800 mm/s times 1.2 makes 960.
  EXPECT_EQ(chart->Axis(kAxisBottom).max, 0.4);
  EXPECT_DOUBLE_EQ(chart->Axis(kAxisLeft).max, 960);
  EXPECT_EQ(chart->ChartBackColor(), 0x00CAFAECu);  // outward: pale green
  EXPECT_EQ(chart->Axis(kAxisBottom).resolution, 0.01);
  EXPECT_EQ(chart->DecimalsX(), 2);
  EXPECT_FALSE(chart->IsScrollBarYVisible());
  EXPECT_FALSE(chart->IsLegendVisible());

  w->DspWaveVel(0, 2.0, 100, 3, samples.data());  // now in % of 800 mm/s
  EXPECT_EQ(chart->Axis(kAxisLeft).title, QStringLiteral("速度[%]"));
  // Three points, not seven: a replot replaces the old curve. The peak now equals the reference
  // speed kept from the constructor, so it is 100 % and the axis ends at 120.
  EXPECT_EQ(chart->GetPointCount(0), 3);
  EXPECT_DOUBLE_EQ(chart->Axis(kAxisLeft).max, 1.2 * 100);
  EXPECT_EQ(chart->Axis(kAxisBottom).max, 0.3);

  delete w;
  EXPECT_TRUE(CalcCycleTimeWaveForm[3 * 2 + 1].isNull());
}

TEST(CycleWaveWindowTest, ReturnMoveIsPaleBlueAndGoesWithItsOwner) {
  auto* owner = new QWidget;
  const auto samples = Profile({1000});
  QPointer<TCalcCycleTimeWaveForm> w =
      new TCalcCycleTimeWaveForm(owner, samples.data(), 1, 10, 0, 100, 1, 0, 0);
  EXPECT_EQ(w->Chart()->ChartBackColor(), 0x00FFFBEFu);
  delete owner;
  // No event loop runs here, so deferred deletes have to be delivered by hand before the pointer
  // is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace tavi
