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

// Trailing moving average of avg samples; the first avg - 1 are left out.
std::vector<double> Smooth(const double* v, int n, int avg) {
  std::vector<double> out(size_t(n - avg + 1));
  double s = 0;
  for (int i = 0; i < n; ++i) {
    s += v[i];
    if (i >= avg) s -= v[i - avg];
    if (i >= avg - 1) out[size_t(i - avg + 1)] = s / avg;
  }
  return out;
}

}  // namespace

IdentStatus Identify(const double* vel, const double* trq, int n, double ts, int avg, int diff, bool vertical,
                     IdentResult* out) {
  const int cols = vertical ? 4 : 3;
  if (avg < 1 || diff < 1 || !(ts > 0) || n < avg + 2 * diff + 4 * cols) return IdentStatus::TooShort;
  const std::vector<double> w = Smooth(vel, n, avg), t = Smooth(trq, n, avg);
  const int m = int(w.size());
  double wMax = 0;
  for (double x : w) wMax = std::max(wMax, std::abs(x));
  // Samples near standstill leave friction's sign in doubt.
  const double clear = 0.05 * wMax;
  std::vector<double> a, b;
  std::vector<int> rows;
  for (int i = diff; i < m - diff; ++i)
    if (std::abs(w[size_t(i)]) > clear) rows.push_back(i);
  const int r = int(rows.size());
  if (r < 4 * cols) return IdentStatus::TooShort;
  a.resize(size_t(r) * size_t(cols));
  b.resize(size_t(r));
  for (int k = 0; k < r; ++k) {
    const int i = rows[size_t(k)];
    a[size_t(k)] = (w[size_t(i + diff)] - w[size_t(i - diff)]) / (2 * diff * ts);
    a[size_t(r + k)] = w[size_t(i)];
    a[size_t(2 * r + k)] = w[size_t(i)] > 0 ? 1.0 : -1.0;
    if (vertical) a[size_t(3 * r + k)] = 1.0;
    b[size_t(k)] = t[size_t(i)];
  }
  std::vector<double> x;
  if (!LeastSquares(std::move(a), std::move(b), r, cols, 1e-2, &x)) return IdentStatus::IllConditioned;
  *out = {x[0], x[1], x[2], vertical ? x[3] : 0.0};
  if (!(out->inrtia > 0)) return IdentStatus::IllConditioned;
  return IdentStatus::Ok;
}

}  // namespace tavi::rav
