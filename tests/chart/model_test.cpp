/*
 * Exercises CChartModel without a window: zoom, scrolling, the selection band and marker, zoom
 * repeat, number formats and stored points. Tests mostly set a range and resolution, make a call,
 * then read the axis or scroll bar back. Scroll bars count in whole resolution units, while axes
 * hold plain values, so many expected numbers are conversions between the two. Calls that can be
 * refused return -1 and must leave the state as it was. Order matters in the vertical tests:
 * points first, then the bar's range, then its position, which sets the centre that zooming uses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chart/ChartModel.h"

namespace tavi {
namespace {

double AxisMax(const CChartModel& c, int axis) { return c.Axis(axis).max; }

// Each step scales the width by 1.2 from the stored range and the level, so stepping in and back
// out returns to the starting width. A step that would pass a limit is first held at it and still
// succeeds; the next one is refused. From 10 wide, the fourth step would give 4.82, is held at 5
// and counts as level 4, and the fifth returns -1.
TEST(ChartZoomTest, XStepsComeFromTheStoredRange) {
  struct Step {
    bool in;
    int rc;
    double max;
    int level;
  };
  struct {
    const char* name;
    double resolution, min, max;
    std::vector<Step> steps;
  } const cases[] = {
      {"0..1000",
       1,
       0,
       1000,
       {{true, 0, 1000 / 1.2, 1}, {true, 0, 1000 / 1.44, 2}, {false, 0, 1000 / 1.2, 1}, {false, 0, 1000, 0},
        {false, 0, 1200, -1}}},
      {"five resolutions at least",
       1,
       0,
       10,
       {{true, 0, 10 / 1.2, 1}, {true, 0, 10 / 1.44, 2}, {true, 0, 10 / 1.728, 3}, {true, 0, 5, 4}, {true, -1, 5, 4}}},
      {"five resolutions of 0.01", 0.01, 2, 2.06, {{true, 0, 2.05, 1}, {true, -1, 2.05, 1}}},
      {"at most 2,147,483,647 wide", 1, 0, 2e9, {{false, 0, 2147483647, -1}, {false, -1, 2147483647, -1}}},
  };
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetResolutionX(c.resolution);
    chart.SetRangeX(c.min, c.max);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const Step& s = c.steps[k];
      EXPECT_EQ(s.in ? chart.ZoomInX() : chart.ZoomOutX(), s.rc) << c.name << " step " << k;
      EXPECT_NEAR(AxisMax(chart, kAxisBottom), s.max, 1e-9) << c.name << " step " << k;
      EXPECT_EQ(chart.Axis(kAxisBottom).min, c.min) << c.name << ": X zoom keeps the left edge";
      EXPECT_EQ(chart.Axis(kAxisBottom).level, s.level) << c.name << " step " << k;
    }
    // A reset returns to the range given to SetRangeX, whatever level was reached.
    chart.ResetZoomX();
    EXPECT_EQ(AxisMax(chart, kAxisBottom), c.max) << c.name;
    EXPECT_EQ(chart.Axis(kAxisBottom).level, 0) << c.name;
  }
}

TEST(ChartZoomTest, YZoomStopsAtFiveResolutions) {
  CChartModel chart(1);  // no data: the vertical bar centres on 0
  chart.SetRangeY(-10, 10);
  int changes = 0;
  for (int k = 0; k < 20; ++k) {
    const int before = chart.Axis(kAxisLeft).level;
    chart.ZoomInY();
    // Counting level changes leaves out refused steps: of the 20 calls, 8 take effect and the
    // other 12 add nothing.
    changes += chart.Axis(kAxisLeft).level - before;
  }
  EXPECT_EQ(changes, 8);  // 20 / 1.2^8 < 5 is the first width held at 5
  EXPECT_EQ(chart.Axis(kAxisLeft).min, -2.5);
  EXPECT_EQ(chart.Axis(kAxisLeft).max, 2.5);
  chart.ResetZoomY();
  EXPECT_EQ(chart.Axis(kAxisLeft).min, -10);
  EXPECT_EQ(chart.Axis(kAxisLeft).level, 0);
}

// 1010 and 990 both lie 10 away from the present half height of 1000, yet only 990 is applied: 10
// / 990 is just over 1 %, while 10 / 1010 is just under. A refused step leaves the maximum at
// 1000.
TEST(ChartZoomTest, YStepOfOnePercentOrLessIsNotApplied) {
  struct {
    double half;
    int rc;
  } const cases[] = {{1004, -1}, {1010, -1}, {1011, 0}, {991, -1}, {990, 0}, {500, 0}};
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetRangeY(-1000, 1000);
    EXPECT_EQ(chart.ZoomAxis(kAxisLeft, -c.half, c.half, 0), c.rc) << c.half;
    EXPECT_EQ(chart.Axis(kAxisLeft).max, c.rc == 0 ? c.half : 1000) << c.half;
  }
}

// Zooming out is refused when the centre plus or minus the new half height
// would pass 999,999,999,999,999 resolutions.
TEST(ChartZoomTest, YZoomOutRefusedAtTheCeiling) {
  struct {
    double centre;
    double resolution;
    int rc;
  } const cases[] = {{0, 1, 0}, {500, 1, -1}, {-500, 1, -1}, {500, 0.001, -1}};
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetResolutionY(c.resolution);
    // The two points give the bar a range that reaches a centre of 500 or -500. Without data the
    // bar is 0..0 and the centre could only be 0.
    chart.AddPoint(0, 0, -1000);
    chart.AddPoint(0, 1, 1000);
    chart.UpdateScrollRangeY();
    chart.SetScrollPosY(c.centre);
    // The view starts at half the limit and asks for the full one. Around 0 this lands exactly on
    // the limit and is allowed; around 500 one edge would pass it.
    const double lim = kChartLimitY * c.resolution;
    chart.SetRangeY(-lim / 2, lim / 2);
    const double before = chart.Axis(kAxisLeft).max;
    EXPECT_EQ(chart.ZoomAxis(kAxisLeft, -lim, lim, -1), c.rc) << c.centre;
    if (c.rc == 0)
      EXPECT_DOUBLE_EQ(chart.Axis(kAxisLeft).max, c.centre + lim);
    else
      EXPECT_EQ(chart.Axis(kAxisLeft).max, before);
  }
}

// A position is divided by the resolution, rounded, held to the bar's range and multiplied back
// for the axis. With 0.5, 1.25 is 2.5 units, becomes 3 and puts the left edge at 1.5; 100 is 200
// units, is held at 20 and gives 10.
TEST(ChartScrollTest, HorizontalBarRoundsAndClamps) {
  struct {
    double pos;
    int barPos;
    double bottomMin;
  } const cases[] = {
      {1.25, 3, 1.5},    // 2.5 units: half away from zero
      {-1.25, -3, -1.5},
      {0.2, 0, 0},
      {100, 20, 10},     // held at the bar's maximum
      {-100, -20, -10},
  };
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetResolutionX(0.5);
    chart.SetRangeX(0, 100);
    chart.SetScrollParamsX(0, -10, 10);
    EXPECT_EQ(chart.ScrollBarX().min, -20);
    EXPECT_EQ(chart.ScrollBarX().max, 20);
    chart.SetScrollPosX(c.pos);
    EXPECT_EQ(chart.ScrollBarX().pos, c.barPos) << c.pos;
    EXPECT_EQ(chart.Axis(kAxisBottom).min, c.bottomMin) << c.pos;
    EXPECT_EQ(chart.Axis(kAxisBottom).max - chart.Axis(kAxisBottom).min, 100) << c.pos << ": width kept";
  }
}

// Bounds become resolution units: with 0.5, -1.5 is -3, and 2.7 is 5.4, rounded to 5. The outer
// limits are -2^30 and 2^30 - 1, so that maximum minus minimum, 2147483647, still fits a 32-bit
// int.
TEST(ChartScrollTest, VerticalRangeClampsWithoutMovingTheView) {
  struct {
    double resolution, lo, hi;
    int min, max;
  } const cases[] = {
      {1, -1e12, 1e12, -1073741824, 1073741823},
      {1, 5, 5, 5, 5},
      {1, -5, -2, -5, 0},  // the maximum is not below 0
      {0.5, -1.5, 2.7, -3, 5},
      {1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetResolutionY(c.resolution);
    chart.SetRangeY(-7, 7);
    chart.SetScrollRangeY(c.lo, c.hi);
    EXPECT_EQ(chart.ScrollBarY().min, c.min) << c.lo;
    EXPECT_EQ(chart.ScrollBarY().max, c.max) << c.hi;
    EXPECT_EQ(chart.Axis(kAxisLeft).min, -7);
    EXPECT_EQ(chart.Axis(kAxisLeft).max, 7);
  }
}

// The bar runs against the axis: its minimum position, at the top, stands for the largest value.
// On a range of -100 to 100 the two differ only in sign, so position 50 is -50, and 25.4 rounds to
// position -25.
TEST(ChartScrollTest, VerticalPositionsMapToValues) {
  CChartModel chart(1);
  chart.SetScrollRangeY(-100, 100);
  struct {
    int pos;
    double value;
  } const toValue[] = {{-100, 100}, {100, -100}, {0, 0}, {50, -50}};
  for (const auto& c : toValue) EXPECT_EQ(chart.CalcValueFromScrollPosY(-100, 100, c.pos), c.value) << c.pos;
  struct {
    double lo, hi, value;
    int pos;
  } const toPos[] = {{-100, 100, 100, -100}, {-100, 100, -100, 100}, {-100, 100, 25.4, -25},
                     {5, 5.5, 5.2, -100}};  // a span below the resolution gives the minimum
  for (const auto& c : toPos) EXPECT_EQ(chart.CalcScrollPosYFromValue(c.lo, c.hi, c.value), c.pos) << c.value;

  // No data: the bar is 0..0 and every position stands for 0.
  CChartModel empty(2);
  empty.UpdateScrollRangeY();
  EXPECT_EQ(empty.ScrollBarY().min, 0);
  EXPECT_EQ(empty.ScrollBarY().max, 0);
  for (int pos : {-5, 0, 7}) EXPECT_EQ(empty.ScrollPosToValueY(pos), 0);
}

// The page is 5 % of the visible height, not of the data: a view of -50 to 50 gives 5. A view 2
// high gives 0.1 and is raised to 1; one 2e9 high gives 1e8 and is cut to 65,535.
TEST(ChartScrollTest, PageStepIsFivePercentHeldToItsBounds) {
  struct {
    double dataLo, dataHi, viewLo, viewHi;
    int page;
  } const cases[] = {
      {-100, 100, -50, 50, 5},
      {-100, 100, -1, 1, 1},        // below 1 becomes 1
      {-1e9, 1e9, -1e9, 1e9, 65535},  // above 65,535 becomes 65,535
      {0, 0, -10, 10, 1},           // no data
  };
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.AddPoint(0, 0, c.dataLo);
    chart.AddPoint(0, 1, c.dataHi);
    chart.UpdateScrollRangeY();
    chart.SetRangeY(c.viewLo, c.viewHi);
    chart.UpdateScrollPageY();
    EXPECT_EQ(chart.ScrollBarY().largeChange, c.page) << c.viewHi;
    EXPECT_EQ(chart.ScrollBarY().smallChange, 1);
  }
}

// OnScrollBarScrollY returns the position the bar should take, so a refused move hands back the
// present one. Both ends are refused here, since the data reach 9e14 and half the view is 2e14,
// together 1.1e15. A move of 1000 positions shifts the centre far less and is accepted.
TEST(ChartScrollTest, UserScrollPastTheLimitsKeepsThePosition) {
  CChartModel chart(1);
  chart.AddPoint(0, 0, -9e14);
  chart.AddPoint(0, 1, 9e14);
  chart.UpdateScrollRangeY();
  chart.SetScrollPosY(0);
  chart.SetRangeY(-2e14, 2e14);
  const int now = chart.ScrollBarY().pos;
  EXPECT_EQ(chart.OnScrollBarScrollY(chart.ScrollBarY().min), now);  // centre 9e14 + 2e14 passes the limit
  EXPECT_EQ(chart.OnScrollBarScrollY(chart.ScrollBarY().max), now);
  EXPECT_EQ(chart.OnScrollBarScrollY(now + 1000), now + 1000);
  // The arguments are a centre and a half height. Landing exactly on the limit is allowed; one
  // more is out, on either side.
  EXPECT_EQ(chart.IsOutOfLimitY(kChartLimitY - 1, 1), 0);
  EXPECT_EQ(chart.IsOutOfLimitY(kChartLimitY - 1, 2), -1);
  EXPECT_EQ(chart.IsOutOfLimitY(-kChartLimitY + 1, 2), -1);
}

TEST(ChartScrollTest, FollowLatestXTakesTheBottomSeriesOnly) {
  CChartModel chart(2);
  // The bar has to reach beyond 4000, or the new left edge would be held at its maximum.
  chart.SetScrollParamsX(0, 0, 20000);
  for (int i = 0; i <= 50; ++i) chart.AddPoint(0, i * 100, 0);
  SChartSeriesStyle top;
  top.horizAxis = 0;
  chart.SetSeriesStyle(1, top);
  chart.AddPoint(1, 9000, 0);
  // The newest bottom-axis point, x = 5000, becomes the right edge and the width of 1000 is kept.
  // Series 1 was moved to the other horizontal axis, so its 9000 doesn't count.
  chart.FollowLatestX();
  EXPECT_EQ(chart.Axis(kAxisBottom).min, 4000);
  EXPECT_EQ(chart.Axis(kAxisBottom).max, 5000);
}

// A new model's bottom axis is 1000 wide, so a width of 5000 is cut to 1000. Only the width is
// limited: starting at 100, the band ends at 1100, past the right edge of the axis.
TEST(ChartBandTest, BandWidthIsCutToTheSpan) {
  struct {
    double width, kept;
  } const cases[] = {{5000, 1000}, {10, 10}, {0, 0}, {1000, 1000}};
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetSelBandPos(100);
    chart.SetSelBandWidth(c.width);
    EXPECT_EQ(chart.BandWidth(), c.kept);
    double start, end;
    chart.GetSelBand(&start, &end);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(end, 100 + c.kept);
  }
}

// SetRangeY and ZoomInY copy the new vertical range into the band and marker, but ResetZoomY moves
// only the axis. After the reset both therefore still end at 83.3 while the axis is back at 100.
TEST(ChartBandTest, RangeYRefitsBandAndMarkerButResetDoesNot) {
  CChartModel chart(1);
  chart.ShowSelBand(true);
  chart.ShowMarkerLine(true);
  chart.SetRangeY(-100, 100);
  EXPECT_EQ(chart.Band().y0, -100);
  EXPECT_EQ(chart.Marker().y1, 100);
  chart.ZoomInY();
  const double zoomed = chart.Axis(kAxisLeft).max;
  EXPECT_NEAR(zoomed, 100 / 1.2, 1e-9);
  EXPECT_EQ(chart.Band().y1, zoomed);
  chart.ResetZoomY();
  EXPECT_EQ(chart.Axis(kAxisLeft).max, 100);
  EXPECT_EQ(chart.Band().y1, zoomed);
  EXPECT_EQ(chart.Marker().y1, zoomed);
  chart.SetSelBandPos(10);
  chart.SetRangeX(500, 600);  // X range leaves band and marker alone
  EXPECT_EQ(chart.Band().x0, 10);
}

// Ticks are made by calling OnZoomRepeatTimer directly, so the test needs no event loop and no
// waiting. One step at the press plus two ticks give level 3. Only one kind repeats at a time:
// starting another clears the first one's flag.
TEST(ChartZoomTest, RepeatStepsOnPressAndOnEveryTick) {
  CChartModel chart(1);
  chart.StartZoomRepeat(kZoomInX);
  EXPECT_EQ(chart.Axis(kAxisBottom).level, 1);  // one step at the press
  EXPECT_TRUE(chart.IsZoomRepeating());
  EXPECT_EQ(chart.RepeatTimer()->interval(), 200);
  chart.OnZoomRepeatTimer();
  chart.OnZoomRepeatTimer();
  EXPECT_EQ(chart.Axis(kAxisBottom).level, 3);
  EXPECT_TRUE(chart.IsZoomRepeating());
  chart.StartZoomRepeat(kZoomOutY);  // another button: the first one stops
  EXPECT_FALSE(chart.RepeatFlag(kZoomInX));
  EXPECT_TRUE(chart.RepeatFlag(kZoomOutY));
  chart.StopZoomRepeat();
  EXPECT_FALSE(chart.IsZoomRepeating());
  EXPECT_FALSE(chart.RepeatFlag(kZoomOutY));
  chart.StartZoomRepeat(9);  // no such kind: no step, no flag
  // The bottom level is still 3: the Y repeat didn't touch it, and kind 9 is ignored.
  EXPECT_EQ(chart.Axis(kAxisBottom).level, 3);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(chart.RepeatFlag(k));
}

// 0 to 10 decimals are kept; 11 and -1 are stored as 0, which prints up to three optional
// decimals. The bottom axis's format carries a trailing blank that the left one lacks.
TEST(ChartModelTest, DecimalsOutsideTheRangeCountAsZero) {
  struct {
    int n;
    int kept;
    const char* yFormat;
    const char* xFormat;
  } const cases[] = {{11, 0, "###0.###", "###0.### "}, {-1, 0, "###0.###", "###0.### "},
                     {3, 3, "###0.000", "###0.000 "}, {10, 10, "###0.0000000000", "###0.0000000000 "}};
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetDecimalsY(c.n);
    chart.SetDecimalsX(c.n);
    EXPECT_EQ(chart.DecimalsY(), c.kept);
    EXPECT_EQ(chart.DecimalsX(), c.kept);
    EXPECT_EQ(chart.Axis(kAxisLeft).format, QString::fromLatin1(c.yFormat));
    EXPECT_EQ(chart.Axis(kAxisBottom).format, QString::fromLatin1(c.xFormat));
  }
  CChartModel chart(1);
  EXPECT_EQ(chart.Axis(kAxisRight).format, QStringLiteral("#,##0.###"));
  // A resolution of 0 is replaced by 1, since positions and zoom limits are worked out in
  // resolution units.
  chart.SetResolutionX(0);
  EXPECT_EQ(chart.Axis(kAxisBottom).resolution, 1.0);
}

// Values are compared with ==, so points must be stored as full doubles: 0.1 + 0.2 has to come
// back bit for bit. A refused read must leave x and y alone, which the starting values 42 and 43
// reveal.
TEST(ChartModelTest, PointsReadBackExactlyAndBadIndexesAreRefused) {
  CChartModel chart(2);
  chart.AddPoint(1, 0.1 + 0.2, 1.0 / 3);
  struct {
    int series;
    int64_t point;
    int rc;
  } const cases[] = {{1, 0, 0}, {1, 1, -1}, {1, -1, -1}, {0, 0, -1}, {2, 0, -1}, {-1, 0, -1}};
  for (const auto& c : cases) {
    double x = 42, y = 43;
    EXPECT_EQ(chart.GetPoint(c.series, c.point, &x, &y), c.rc) << c.series << "/" << c.point;
    EXPECT_EQ(x, c.rc == 0 ? 0.1 + 0.2 : 42);
    EXPECT_EQ(y, c.rc == 0 ? 1.0 / 3 : 43);
  }
}

// An empty series counts as 0 in the overall extremes. With only 5 and 10 in series 0, the overall
// minimum is 0, until the -3 in series 2 goes below it.
TEST(ChartModelTest, ExtremesOverAllSeriesCountHiddenAndEmptyOnes) {
  // A model without series must accept every call: adding a point to series 0 is ignored, and
  // following or scrolling finds nothing to use.
  CChartModel none(0);
  none.SetSeriesActive(0, true);
  none.AddPoint(0, 1, 1);
  none.FollowLatestX();
  none.UpdateScrollRangeY();
  EXPECT_EQ(none.GetPointCount(0), 0);
  for (double v : {none.GetMinYAll(), none.GetMaxYAll(), none.GetMinXAll(), none.GetMaxXAll()}) EXPECT_EQ(v, 0);

  CChartModel chart(3);
  chart.SetSeriesActive(0, true);
  chart.AddPoint(0, 10, 5);
  chart.AddPoint(0, 20, 10);
  EXPECT_EQ(chart.GetMinYAll(), 0);  // series 1 and 2 are empty: they count 0
  chart.AddPoint(2, 30, -3);         // hidden, counted all the same
  EXPECT_EQ(chart.GetMinYAll(), -3);
  EXPECT_EQ(chart.GetMaxYAll(), 10);
  EXPECT_EQ(chart.GetMaxXAll(), 30);
  // An index past the last series gives 0, the same answer as an empty series.
  EXPECT_EQ(chart.GetSeriesMaxY(5), 0);
  // Dropping one point from the front removes (10, 5) and leaves (20, 10) as point 0. The offset
  // of 1 and -1 then turns it into (21, 9).
  chart.DropFrontPoints(0, 1);
  EXPECT_EQ(chart.GetSeriesMinY(0), 10);
  chart.OffsetSeries(0, 1, -1);
  double x, y;
  chart.GetPoint(0, 0, &x, &y);
  EXPECT_EQ(x, 21);
  EXPECT_EQ(y, 9);
}

}  // namespace
}  // namespace tavi
