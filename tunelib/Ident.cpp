#include "tunelib/Ident.h"

#include <algorithm>
#include <cmath>

namespace tavi::rav {

bool LeastSquares(std::vector<double> a, std::vector<double> b, int rows, int cols, double minRatio,
                  std::vector<double>* x) {
  if (rows < cols || cols < 1) return false;
  auto at = [&](int r, int c) -> double& { return a[size_t(c) * size_t(rows) + size_t(r)]; };
  // Conditioning of the columns scaled to unit length: R of the scaled
  // matrix is R with its columns scaled, so one factorisation serves both.
  std::vector<double> norm(cols);
  for (int c = 0; c < cols; ++c) {
    double s = 0;
    for (int r = 0; r < rows; ++r) s += at(r, c) * at(r, c);
    norm[c] = std::sqrt(s);
    if (!(norm[c] > 0) || !std::isfinite(norm[c])) return false;
  }
  std::vector<double> diag(cols);
  for (int k = 0; k < cols; ++k) {
    double s = 0;
    for (int r = k; r < rows; ++r) s += at(r, k) * at(r, k);
    const double alpha = at(k, k) > 0 ? -std::sqrt(s) : std::sqrt(s);
    // v = column - alpha e_k, kept in place; H = I - 2 v vᵀ / vᵀv.
    at(k, k) -= alpha;
    double vv = 0;
    for (int r = k; r < rows; ++r) vv += at(r, k) * at(r, k);
    diag[k] = alpha;
    if (vv == 0) continue;
    auto reflect = [&](auto&& elem) {
      double d = 0;
      for (int r = k; r < rows; ++r) d += at(r, k) * elem(r);
      const double f = 2 * d / vv;
      for (int r = k; r < rows; ++r) elem(r) -= f * at(r, k);
    };
    for (int c = k + 1; c < cols; ++c) reflect([&](int r) -> double& { return at(r, c); });
    reflect([&](int r) -> double& { return b[size_t(r)]; });
  }
  double lo = INFINITY, hi = 0;
  for (int k = 0; k < cols; ++k) {
    const double d = std::abs(diag[k]) / norm[k];
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  if (!(lo > minRatio * hi)) return false;
  x->assign(size_t(cols), 0);
  for (int k = cols - 1; k >= 0; --k) {
    double s = b[size_t(k)];
    for (int c = k + 1; c < cols; ++c) s -= at(k, c) * (*x)[size_t(c)];
    (*x)[size_t(k)] = s / diag[k];
  }
  return true;
}

namespace {

// The band the fit looks at: torque and velocity are filtered below it,
// below the resonance of a mechanism worth tuning, so that the rigid body
// the fit assumes is what is left of the recording (and high enough that
// the changes of speed of a shuttle with short ramps still tell friction
// from inertia). Without it the load swinging on a compliant mechanism
// after every change of speed counts as inertia, and what the fit then
// gets wrong in the acceleration it makes up with friction of either sign.
constexpr double kBandFitHz = 8;
// Seconds dropped at either end of the filtered recording while the filter
// settles.
constexpr double kSettleS = 0.5;
// Velocities within this share of the largest count as standstill, where
// the friction the axis feels is not its dynamic friction.
constexpr double kStillShare = 0.02;
// The fit takes the samples whose velocity is beyond this share of the
// largest, and has been and will be for as long as the smoothing of the
// sign takes.
constexpr double kClearShare = 0.05;

// Centred moving average of avg samples (fewer at either end).
std::vector<double> Smooth(const double* v, int n, int avg) {
  std::vector<double> out(static_cast<size_t>(n));
  const int back = (avg - 1) / 2, ahead = avg - 1 - back;
  double s = 0;
  int lo = 0, hi = -1;  // the samples summed: lo..hi
  for (int i = 0; i < n; ++i) {
    while (hi < std::min(n - 1, i + ahead)) s += v[++hi];
    while (lo < i - back) s -= v[lo++];
    out[size_t(i)] = s / (hi - lo + 1);
  }
  return out;
}

// A second-order Butterworth low-pass at fc run forward and then backward
// (no delay), starting at rest at the first sample each way.
void LowPass(std::vector<double>* x, double fc, double ts) {
  const double k = std::tan(M_PI * fc * ts), q = M_SQRT1_2;
  const double norm = 1 / (1 + k / q + k * k);
  const double b0 = k * k * norm, b1 = 2 * b0, a1 = 2 * (k * k - 1) * norm, a2 = (1 - k / q + k * k) * norm;
  auto pass = [&](auto first, auto last) {
    double x1 = *first, x2 = *first, y1 = *first, y2 = *first;
    for (auto it = first; it != last; ++it) {
      const double y = b0 * (*it + x2) + b1 * x1 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = *it;
      y2 = y1;
      y1 = y;
      *it = y;
    }
  };
  pass(x->begin(), x->end());
  pass(x->rbegin(), x->rend());
}

}  // namespace

IdentStatus Identify(const double* vel, const double* trq, int n, double ts, int avg, int diff, bool vertical,
                     IdentResult* out) {
  const int cols = vertical ? 4 : 3;
  if (avg < 1 || diff < 1 || !(ts > 0) || n < avg + 2 * diff + 4 * cols) return IdentStatus::TooShort;
  const int edge = std::min(int(std::ceil(kSettleS / ts)), n / 4);
  // The friction's sign follows the smoothed velocity, with none at
  // standstill.
  const std::vector<double> ws = Smooth(vel, n, avg);
  double wMax = 0;
  for (double x : ws) wMax = std::max(wMax, std::abs(x));
  // Torque = Jt·acc + Bm·vel + Dm·sign(vel) (+ offset) holds sample by
  // sample, so it holds as well for the same filter applied to every term.
  std::vector<double> acc(size_t(n), 0.0), w(vel, vel + n), sgn(static_cast<size_t>(n)), t(trq, trq + n);
  for (int i = diff; i < n - diff; ++i) acc[size_t(i)] = (vel[i + diff] - vel[i - diff]) / (2 * diff * ts);
  for (int i = 0; i < n; ++i) {
    const double x = ws[size_t(i)];
    sgn[size_t(i)] = std::abs(x) > kStillShare * wMax ? (x > 0 ? 1.0 : -1.0) : 0.0;
  }
  // Standstill samples counted up to each sample (still[i]: before i).
  std::vector<int> still(size_t(n) + 1, 0);
  for (int i = 0; i < n; ++i)
    still[size_t(i) + 1] = still[size_t(i)] + (std::abs(ws[size_t(i)]) > kClearShare * wMax ? 0 : 1);
  const double fc = std::min(kBandFitHz, 0.25 / ts);
  for (std::vector<double>* x : {&acc, &w, &sgn, &t}) LowPass(x, fc, ts);
  // Rows clear of standstill, where the sign of friction is sure, and
  // away from the ends the filter settles at.
  std::vector<int> rows;
  for (int i = std::max(edge, diff); i < n - std::max(edge, diff); ++i)
    if (still[size_t(std::min(n, i + avg + 1))] == still[size_t(std::max(0, i - avg))]) rows.push_back(i);
  const int r = int(rows.size());
  if (r < 4 * cols) return IdentStatus::TooShort;
  std::vector<double> a(static_cast<size_t>(r) * size_t(cols)), b(static_cast<size_t>(r));
  for (int k = 0; k < r; ++k) {
    const size_t i = size_t(rows[size_t(k)]);
    a[size_t(k)] = acc[i];
    a[size_t(r + k)] = w[i];
    a[size_t(2 * r + k)] = sgn[i];
    if (vertical) a[size_t(3 * r + k)] = 1.0;  // a constant passes the filter as it is
    b[size_t(k)] = t[i];
  }
  std::vector<double> x;
  if (!LeastSquares(std::move(a), std::move(b), r, cols, 1e-2, &x)) return IdentStatus::IllConditioned;
  *out = {x[0], x[1], x[2], vertical ? x[3] : 0.0};
  if (!(out->inrtia > 0)) return IdentStatus::IllConditioned;
  return IdentStatus::Ok;
}

}  // namespace tavi::rav
