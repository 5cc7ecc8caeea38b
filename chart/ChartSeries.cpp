#include "chart/ChartSeries.h"

#include <algorithm>
#include <cmath>

namespace tavi {

namespace {

// Pushes absolute index a onto a monotonic queue whose front is the
// extreme of the points kept: before(v, w) tells that w may leave once v
// has come.
template <typename Value, typename Before>
void PushExtreme(std::deque<int64_t>& q, int64_t a, Value value, Before before) {
  const double v = value(a);
  while (!q.empty() && before(v, value(q.back()))) q.pop_back();
  q.push_back(a);
}

void PopDropped(std::deque<int64_t>& q, int64_t firstKept) {
  while (!q.empty() && q.front() < firstKept) q.pop_front();
}

// The first of xs[0..n-1] (ascending) that is not before x: not below x, or
// (upper) above it; n when none. The search starts where x would sit were
// the points evenly spaced, as sampled data are, gallops out from there and
// searches the last stride: a few reads for evenly spaced points, at most
// about twice a binary search's otherwise.
template <bool Upper>
int64_t GuidedBound(const double* xs, int64_t n, double x) {
  const auto before = [x](double v) { return Upper ? !(x < v) : v < x; };
  if (n == 0) return 0;
  int64_t g = 0;
  const double first = xs[0], span = xs[n - 1] - first;
  if (span > 0 && std::isfinite(span)) {
    const double f = (x - first) / span * double(n - 1);
    g = f > 0 ? (f < double(n - 1) ? int64_t(f) : n - 1) : 0;
  }
  int64_t lo, hi;  // the answer is in lo + 1 .. hi
  if (before(xs[g])) {
    lo = g;
    int64_t step = 1;
    while (lo + step < n && before(xs[lo + step])) {
      lo += step;
      step *= 2;
    }
    hi = std::min(lo + step, n);
  } else {
    hi = g;
    int64_t step = 1;
    while (hi - step >= 0 && !before(xs[hi - step])) {
      hi -= step;
      step *= 2;
    }
    lo = std::max<int64_t>(hi - step, -1);
  }
  return std::partition_point(xs + lo + 1, xs + hi, before) - xs;
}

}  // namespace

void CChartSeries::Track(int64_t a) {
  const auto y = [this](int64_t i) { return YAbs(i); };
  PushExtreme(minY_, a, y, [](double v, double w) { return v <= w; });
  PushExtreme(maxY_, a, y, [](double v, double w) { return v >= w; });
  if (!xAscending_) {
    const auto x = [this](int64_t i) { return XAbs(i); };
    PushExtreme(minX_, a, x, [](double v, double w) { return v <= w; });
    PushExtreme(maxX_, a, x, [](double v, double w) { return v >= w; });
  }
  const double v = YAbs(a);
  for (int l = 0; l < kLevels; ++l) {
    const int64_t block = a >> (kShift * (l + 1));
    auto& env = env_[l];
    if (env.empty()) envBase_[l] = block;
    if (block - envBase_[l] == int64_t(env.size())) {
      env.push_back({v, v});
    } else {
      MinMax& m = env.back();
      m.lo = std::min(m.lo, v);
      m.hi = std::max(m.hi, v);
    }
  }
}

void CChartSeries::StartXIndexes() {
  minX_.clear();
  maxX_.clear();
  const auto x = [this](int64_t i) { return XAbs(i); };
  for (int64_t a = dropped_; a < dropped_ + Count(); ++a) {
    PushExtreme(minX_, a, x, [](double v, double w) { return v <= w; });
    PushExtreme(maxX_, a, x, [](double v, double w) { return v >= w; });
  }
}

void CChartSeries::Add(double x, double y) {
  const int64_t n = Count();
  if (n > 0) {
    const double last = X(n - 1);
    const bool misplaced = (order_ == kOrderAscending && x < last) || (order_ == kOrderDescending && x > last);
    if (misplaced) {
      const auto begin = xs_.begin() + head_;
      const auto at = order_ == kOrderAscending ? std::upper_bound(begin, xs_.end(), x)
                                                : std::upper_bound(begin, xs_.end(), x, std::greater<double>());
      const auto k = at - xs_.begin();
      xs_.insert(at, x);
      ys_.insert(ys_.begin() + k, y);
      Rebuild();
      return;
    }
    if (xAscending_ && x < last) {
      xAscending_ = false;
      StartXIndexes();
    }
  }
  xs_.push_back(x);
  ys_.push_back(y);
  Track(Abs(n));
}

void CChartSeries::Reserve(int64_t n) {
  if (n <= 0) return;
  xs_.reserve(size_t(n));
  ys_.reserve(size_t(n));
}

void CChartSeries::Clear() {
  xs_.clear();
  ys_.clear();
  vecBase_ = dropped_ = head_ = 0;
  xAscending_ = true;
  minY_.clear();
  maxY_.clear();
  minX_.clear();
  maxX_.clear();
  for (auto& e : env_) e.clear();
}

void CChartSeries::DropFront(int64_t n) {
  if (n <= 0) return;
  if (n >= Count()) {
    Clear();
    return;
  }
  dropped_ += n;
  head_ += n;
  PopDropped(minY_, dropped_);
  PopDropped(maxY_, dropped_);
  PopDropped(minX_, dropped_);
  PopDropped(maxX_, dropped_);
  if (head_ >= 4096 && head_ * 2 >= int64_t(xs_.size())) Compact();
}

void CChartSeries::Compact() {
  xs_.erase(xs_.begin(), xs_.begin() + head_);
  ys_.erase(ys_.begin(), ys_.begin() + head_);
  vecBase_ = dropped_;
  head_ = 0;
  for (int l = 0; l < kLevels; ++l) {
    const int64_t dead = std::min<int64_t>((dropped_ >> (kShift * (l + 1))) - envBase_[l], int64_t(env_[l].size()));
    if (dead <= 0) continue;
    env_[l].erase(env_[l].begin(), env_[l].begin() + dead);
    envBase_[l] += dead;
  }
}

void CChartSeries::Rebuild() {
  // Keep the points in their places, renumber them from 0 and index them
  // again.
  std::vector<double> xs(xs_.begin() + head_, xs_.end()), ys(ys_.begin() + head_, ys_.end());
  const int order = order_;
  Clear();
  order_ = kOrderNone;
  xs_.reserve(xs.size());
  ys_.reserve(ys.size());
  for (size_t i = 0; i < xs.size(); ++i) Add(xs[i], ys[i]);
  order_ = order;
}

void CChartSeries::Offset(double dx, double dy) {
  for (size_t i = size_t(head_); i < xs_.size(); ++i) {
    xs_[i] += dx;
    ys_[i] += dy;
  }
  Rebuild();
}

double CChartSeries::MinX() const {
  if (Count() == 0) return 0;
  return xAscending_ ? X(0) : XAbs(minX_.front());
}

double CChartSeries::MaxX() const {
  if (Count() == 0) return 0;
  return xAscending_ ? X(Count() - 1) : XAbs(maxX_.front());
}

double CChartSeries::MinY() const { return Count() == 0 ? 0 : YAbs(minY_.front()); }
double CChartSeries::MaxY() const { return Count() == 0 ? 0 : YAbs(maxY_.front()); }

int64_t CChartSeries::LowerBoundX(double x) const { return GuidedBound<false>(XData(), Count(), x); }

int64_t CChartSeries::UpperBoundX(double x) const { return GuidedBound<true>(XData(), Count(), x); }

void CChartSeries::PrefetchRun(int64_t i) const {
  if (i < 0 || i >= Count()) return;
  const int64_t a = Abs(i);
  __builtin_prefetch(&xs_[size_t(a - vecBase_)]);
  __builtin_prefetch(&ys_[size_t(a - vecBase_)]);
  for (int l = 0; l < 4; ++l) {
    const int64_t b = (a >> (kShift * (l + 1))) - envBase_[l];
    if (b >= 0 && b < int64_t(env_[l].size())) __builtin_prefetch(&env_[l][size_t(b)]);
  }
}

void CChartSeries::RangeMinMaxY(int64_t i, int64_t j, double* lo, double* hi) const {
  int64_t a = Abs(i);
  const int64_t b = Abs(j);
  const double* y = ys_.data() - vecBase_;  // by absolute index
  double mn = y[a], mx = mn;
  const auto take = [&](double l, double h) {
    mn = l < mn ? l : mn;
    mx = h > mx ? h : mx;
  };
  // Up: single points to the first block edge, then blocks of each level
  // up to the next level's edge while whole blocks fit; down: the largest
  // blocks that fit, then smaller ones, then single points to the end.
  for (; a < b && (a & 3) != 0; ++a) take(y[a], y[a]);
  int l = 0;
  for (;;) {
    const int s = kShift * (l + 1);
    const int64_t size = int64_t(1) << s, next = size << kShift;
    const MinMax* e = env_[l].data() - envBase_[l];
    for (; (a & (next - 1)) != 0 && a + size <= b; a += size) take(e[a >> s].lo, e[a >> s].hi);
    if (l + 1 < kLevels && (a & (next - 1)) == 0 && a + next <= b)
      ++l;
    else
      break;
  }
  for (; l >= 0; --l) {
    const int s = kShift * (l + 1);
    const int64_t size = int64_t(1) << s;
    const MinMax* e = env_[l].data() - envBase_[l];
    for (; a + size <= b; a += size) take(e[a >> s].lo, e[a >> s].hi);
  }
  for (; a < b; ++a) take(y[a], y[a]);
  *lo = mn;
  *hi = mx;
}

}  // namespace tavi
