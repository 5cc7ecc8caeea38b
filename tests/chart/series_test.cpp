/*
 * Checks a chart series against plain vectors of the same points. Each test feeds both sides the
 * same adds, drops and shifts, then compares count, points, extremes, runs or X bounds with what a
 * full scan or a standard binary search gives. Values are compared with exact equality, so both
 * sides must do the same arithmetic. The random generators have fixed seeds, which makes a failure
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "chart/ChartSeries.h"

namespace tavi {
namespace {

struct Point {
  double x, y;
};

// What a plain list of the same points says.
struct Reference {
  std::vector<Point> pts;
  // An empty list gives 0 because min_element would return end(), which must not be dereferenced;
  // the series is expected to answer 0 as well.
  double MinY() const { return pts.empty() ? 0 : std::min_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.y < b.y; })->y; }
  double MaxY() const { return pts.empty() ? 0 : std::max_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.y < b.y; })->y; }
  double MinX() const { return pts.empty() ? 0 : std::min_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.x < b.x; })->x; }
  double MaxX() const { return pts.empty() ? 0 : std::max_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.x < b.x; })->x; }
};

// The count is asserted first so that a mismatch returns before the loop asks for points by index.
// ASSERT leaves only this helper, so the calling test still runs on; where tells the calls apart
// in the output.
void ExpectSame(const CChartSeries& s, const Reference& r, const char* where) {
  ASSERT_EQ(s.Count(), int64_t(r.pts.size())) << where;
  for (size_t i = 0; i < r.pts.size(); ++i) {
    ASSERT_EQ(s.X(int64_t(i)), r.pts[i].x) << where << " point " << i;
    ASSERT_EQ(s.Y(int64_t(i)), r.pts[i].y) << where << " point " << i;
  }
  EXPECT_EQ(s.MinY(), r.MinY()) << where;
  EXPECT_EQ(s.MaxY(), r.MaxY()) << where;
  EXPECT_EQ(s.MinX(), r.MinX()) << where;
  EXPECT_EQ(s.MaxX(), r.MaxX()) << where;
}

// A rolling window as the velocity/current monitor keeps it: appends and
// front drops in turns; the extremes stay exact throughout.
TEST(ChartSeriesTest, RollingWindowKeepsExactExtremes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-1000, 1000);
  CChartSeries s;
  Reference r;
  for (int tick = 0; tick < 400; ++tick) {
    for (int k = 0; k < 37; ++k) {
      // X is the running number of the point, so it rises without gaps. Every seventh tick has
      // values ten times larger, so large extremes enter the window and later leave it, and the
      // answers must shrink back.
      const double x = tick * 37 + k, y = value(rng) * (tick % 7 == 0 ? 10 : 1);
      s.Add(x, y);
      r.pts.push_back({x, y});
    }
    // Nothing is dropped until the window passes 1000 points: 27 ticks make 999, the 28th makes
    // 1036 and drops 36. From then on each tick drops 37.
    const int64_t drop = std::max<int64_t>(0, int64_t(r.pts.size()) - 1000);
    s.DropFront(drop);
    r.pts.erase(r.pts.begin(), r.pts.begin() + drop);
    EXPECT_EQ(s.MinY(), r.MinY()) << "tick " << tick;
    EXPECT_EQ(s.MaxY(), r.MaxY()) << "tick " << tick;
    EXPECT_EQ(s.MinX(), r.MinX()) << "tick " << tick;
  }
  ExpectSame(s, r, "after the window rolled");
  // The end index is exclusive, so Count() takes in the last point. The starts lie at the front,
  // on both sides of 16 and in the middle.
  for (int64_t i : {0, 1, 15, 16, 17, 500}) {
    double lo, hi;
    s.RangeMinMaxY(i, s.Count(), &lo, &hi);
    const Reference tail{std::vector<Point>(r.pts.begin() + i, r.pts.end())};
    EXPECT_EQ(lo, tail.MinY()) << i;
    EXPECT_EQ(hi, tail.MaxY()) << i;
  }
}

// The order decides where Add puts a point: ascending, X 2 added after 3 lands between 1 and 3,
// and a second point with X 3 goes behind the first. With kOrderNone the points stay as added, so
// MinX and MaxX cannot be read off the ends.
TEST(ChartSeriesTest, OrderPlacesPointsAndUnorderedXKeepsExtremes) {
  struct {
    int order;
    std::vector<Point> added;
    std::vector<Point> kept;
  } const cases[] = {
      {kOrderAscending, {{1, 10}, {3, 30}, {2, 20}, {3, 31}, {0, 5}}, {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {3, 31}}},
      {kOrderDescending, {{3, 30}, {1, 10}, {2, 20}}, {{3, 30}, {2, 20}, {1, 10}}},
      {kOrderNone, {{5, 1}, {-2, 7}, {9, -3}, {0, 0}}, {{5, 1}, {-2, 7}, {9, -3}, {0, 0}}},
  };
  for (const auto& c : cases) {
    CChartSeries s;
    s.SetOrder(c.order);
    for (const auto& p : c.added) s.Add(p.x, p.y);
    ExpectSame(s, Reference{c.kept}, "order");
    // The front is the first point in kept order, not the first one added: in the ascending case
    // {0, 5} goes, although it was added last.
    s.DropFront(1);
    ExpectSame(s, Reference{std::vector<Point>(c.kept.begin() + 1, c.kept.end())}, "order, first dropped");
  }
}

TEST(ChartSeriesTest, OffsetMovesEveryPointAndTheExtremes) {
  CChartSeries s;
  Reference r;
  for (int i = 0; i < 100; ++i) {
    s.Add(i * 0.1, (i % 13) * 1.5);
    r.pts.push_back({i * 0.1, (i % 13) * 1.5});
  }
  s.DropFront(10);
  r.pts.erase(r.pts.begin(), r.pts.begin() + 10);
  // The shift comes after a drop, so it must act on the points left and on their extremes
  // together. Y runs from 0 to 18 before it and from -100 to -82 after.
  s.Offset(2.5, -100);
  for (auto& p : r.pts) {
    p.x += 2.5;
    p.y += -100;
  }
  ExpectSame(s, r, "offset");
  EXPECT_TRUE(s.XAscending());
}

TEST(ChartSeriesTest, EmptyAndClearedSeriesGiveZero) {
  CChartSeries s;
  EXPECT_EQ(s.MinY(), 0);
  EXPECT_EQ(s.MaxX(), 0);
  s.Add(5, 6);
  s.DropFront(3);  // more than there are
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.MaxY(), 0);
  s.Add(-1, -2);
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.MinX(), 0);
}

// The block envelope answers any run of points as a plain scan would, also
// after drops that leave partly used blocks at the front.
TEST(ChartSeriesTest, RunExtremesMatchAPlainScan) {
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 50);
  CChartSeries s;
  std::vector<double> ys;
  for (int i = 0; i < 300000; ++i) {
    // Five lone peaks, at 0, 70000 and so on, stand far above the noise, so a run that wrongly
    // misses or includes one gets a clearly wrong maximum. The drop removes the first and moves
    // the second to index 57655.
    const double y = noise(rng) + (i % 70000 == 0 ? 1e6 : 0);
    s.Add(i, y);
    ys.push_back(y);
  }
  s.DropFront(12345);
  ys.erase(ys.begin(), ys.begin() + 12345);
  std::uniform_int_distribution<int64_t> at(0, int64_t(ys.size()) - 1);
  for (int k = 0; k < 300; ++k) {
    int64_t i = at(rng), j = at(rng);
    if (i > j) std::swap(i, j);
    // Makes the end exclusive while keeping the larger index in the run. It also guarantees at
    // least one point when both draws are equal, as min_element needs here.
    ++j;
    double lo, hi;
    s.RangeMinMaxY(i, j, &lo, &hi);
    EXPECT_EQ(lo, *std::min_element(ys.begin() + i, ys.begin() + j)) << i << ".." << j;
    EXPECT_EQ(hi, *std::max_element(ys.begin() + i, ys.begin() + j)) << i << ".." << j;
  }
}

// The first point at or beyond an X, as the renderer asks it per band and
// per view: the same answers as a plain binary search, for evenly spaced
// points (where the search starts on the spot) and for those that are not.
TEST(ChartSeriesTest, BoundsOfXMatchABinarySearch) {
  std::mt19937 rng(5);
  std::exponential_distribution<double> gap(1.0);
  struct Layout {
    const char* name;
    std::vector<double> xs;
    int64_t drop;
  };
  std::vector<Layout> layouts = {{"one point", {4}, 0}, {"two equal", {2, 2}, 0}, {"even", {}, 0},
                                 {"squares", {}, 0},     {"runs of one X", {}, 0}, {"random gaps, front dropped", {}, 700}};
  // Fills the layouts by position, so the indexes must follow the list above. The last one is a
  // running sum with a jump of 1e4 at every thousandth point, which keeps X rising but very
  // unevenly.
  for (int i = 0; i < 5000; ++i) {
    layouts[2].xs.push_back(0.5 * i);
    layouts[3].xs.push_back(double(i) * i);
    layouts[4].xs.push_back(double(i / 100));
    layouts[5].xs.push_back((layouts[5].xs.empty() ? 0 : layouts[5].xs.back()) + (i % 1000 == 0 ? 1e4 : gap(rng)));
  }
  for (const Layout& l : layouts) {
    CChartSeries s;
    for (double x : l.xs) s.Add(x, 0);
    s.DropFront(l.drop);
    const std::vector<double> kept(l.xs.begin() + l.drop, l.xs.end());
    std::vector<double> probes = {-1e300, -1, 1e300, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // Takes about 300 points of a long layout (every 17th of 5000) and asks on, just above and
    // just below each. On runs of equal X the two bounds differ by the length of the run; past the
    // last point both give the count.
    for (size_t k = 0; k < kept.size(); k += 1 + kept.size() / 300) probes.insert(probes.end(), {kept[k], kept[k] + 0.25, kept[k] - 0.25});
    for (double x : probes) {
      EXPECT_EQ(s.LowerBoundX(x), std::lower_bound(kept.begin(), kept.end(), x) - kept.begin()) << l.name << " x " << x;
      EXPECT_EQ(s.UpperBoundX(x), std::upper_bound(kept.begin(), kept.end(), x) - kept.begin()) << l.name << " x " << x;
    }
  }
  EXPECT_EQ(CChartSeries().LowerBoundX(1), 0);
}

}  // namespace
}  // namespace tavi
