#pragma once
// The points of one chart series and what drawing and the windows ask of
// them quickly: X and Y kept as given (doubles), dropping the oldest points
// without moving the rest, the smallest and largest X and Y at any time,
// and the smallest and largest Y over any run of points from a few
// coarser block levels (the envelope the renderer draws dense data from).
// Appending, dropping from the front and every query are O(1) amortised
// (the run query O(levels)); points put in the middle by an ordered series
// and offsets rebuild the indexes once.
#include <cstdint>
#include <deque>
#include <vector>

#include "chart/ChartTypes.h"

namespace tavi {

class CChartSeries {
 public:
  // Points, counted from the oldest one kept (0..Count()-1).
  int64_t Count() const { return int64_t(xs_.size()) - head_; }
  double X(int64_t i) const { return xs_[size_t(head_ + i)]; }
  double Y(int64_t i) const { return ys_[size_t(head_ + i)]; }
  const double* XData() const { return xs_.data() + head_; }
  const double* YData() const { return ys_.data() + head_; }

  // Adds a point. In ascending (descending) order a point whose X is
  // smaller (larger) than the last one goes before the first point with a
  // larger (smaller) X, after those with the same X.
  void Add(double x, double y);
  void Clear();
  // Room for n points in all, so that adding them moves nothing.
  void Reserve(int64_t n);
  // Drops the n oldest points (all of them when n >= Count()).
  void DropFront(int64_t n);
  void Offset(double dx, double dy);
  void SetOrder(int order) { order_ = order; }
  int Order() const { return order_; }

  // Smallest and largest values of the points kept; 0 when there are none.
  double MinX() const;
  double MaxX() const;
  double MinY() const;
  double MaxY() const;
  // X never decreases from one point to the next.
  bool XAscending() const { return xAscending_; }
  // First point with X >= x (Count() when none); only for ascending X.
  int64_t LowerBoundX(double x) const;
  // First point with X > x (Count() when none); only for ascending X.
  int64_t UpperBoundX(double x) const;
  // Smallest and largest Y of points i..j-1 (i < j).
  void RangeMinMaxY(int64_t i, int64_t j, double* lo, double* hi) const;
  // Asks the memory for what a run query starting or ending near point i
  // will read (a hint; i may be out of range).
  void PrefetchRun(int64_t i) const;

  SChartSeriesStyle style;
  bool active = false;
  bool inLegend = true;

 private:
  struct MinMax {
    double lo, hi;
  };
  static constexpr int kLevels = 10;  // blocks of 4, 16, 64 ... 1,048,576 points
  static constexpr int kShift = 2;

  int64_t Abs(int64_t local) const { return dropped_ + local; }
  double XAbs(int64_t a) const { return xs_[size_t(a - vecBase_)]; }
  double YAbs(int64_t a) const { return ys_[size_t(a - vecBase_)]; }
  void Track(int64_t a);
  void Compact();
  void Rebuild();
  void StartXIndexes();

  std::vector<double> xs_, ys_;  // from absolute index vecBase_ on
  int64_t vecBase_ = 0;          // absolute index of xs_[0]
  int64_t dropped_ = 0;          // absolute index of the oldest point kept
  int64_t head_ = 0;             // dropped_ - vecBase_
  int order_ = kOrderAscending;
  bool xAscending_ = true;
  // Absolute indexes of the running minimum and maximum candidates.
  std::deque<int64_t> minY_, maxY_, minX_, maxX_;
  std::vector<MinMax> env_[kLevels];
  int64_t envBase_[kLevels] = {};  // absolute block number of env_[L][0]
};

}  // namespace tavi
