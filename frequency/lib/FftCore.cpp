#include "frequency/lib/FftCore.h"

#include <cmath>

namespace tavi::fft {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// a ± w·b with w = c − j·s, in place.
inline void Butterfly(double c, double s, double* ar, double* ai, double* br, double* bi) {
  const double tr = c * *br + s * *bi;
  const double ti = c * *bi - s * *br;
  *br = *ar - tr;
  *bi = *ai - ti;
  *ar += tr;
  *ai += ti;
}

}  // namespace

void MakeCosTable(double* cosq, int n) {
  const int quarter = n / 4;
  for (int k = 0; k <= quarter; ++k) {
    // cos(2πk/N) = sin(2π(N/4-k)/N): the smaller argument is the more exact.
    cosq[k] = 2 * k <= quarter ? std::cos(kTwoPi * k / n) : std::sin(kTwoPi * (quarter - k) / n);
  }
}

void MakeRevTable(uint16_t* rev, int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  for (int i = 0; i < n; ++i) {
    unsigned r = 0;
    for (int b = 0; b < bits; ++b) r |= ((unsigned(i) >> b) & 1u) << (bits - 1 - b);
    rev[i] = uint16_t(r);
  }
}

bool TablesMatch(const double* cosq, const uint16_t* rev, int n) {
  if (!IsPow2(n)) return false;
  // Both ends of the cosine quarter, and the permutation's first, second and
  // last entries, differ between the tables of any two sizes.
  return cosq[0] == 1.0 && cosq[n / 4] == 0.0 && rev[0] == 0 && rev[1] == n / 2 && rev[n - 1] == n - 1;
}

void RealFft(const double* x, int n, const double* cosq, const uint16_t* rev, double* re, double* im) {
  const int m = n / 2;        // complex points
  const int quarter = n / 4;  // last index of the cosine table
  const int mask = m - 1;

  // Pack even samples as real and odd ones as imaginary parts, in
  // bit-reversed order of m points: rev_m(i) = rev_n(2i).
  for (int i = 0; i < m; ++i) {
    const int r = rev[2 * i] & mask;
    re[i] = x[2 * r];
    im[i] = x[2 * r + 1];
  }

  // First two stages as one radix-4 pass (twiddles 1 and -j).
  int h = 1;
  if (m >= 4) {
    for (int g = 0; g < m; g += 4) {
      const double ar = re[g] + re[g + 1], ai = im[g] + im[g + 1];
      const double br = re[g] - re[g + 1], bi = im[g] - im[g + 1];
      const double cr = re[g + 2] + re[g + 3], ci = im[g + 2] + im[g + 3];
      const double dr = re[g + 2] - re[g + 3], di = im[g + 2] - im[g + 3];
      re[g] = ar + cr;
      im[g] = ai + ci;
      re[g + 2] = ar - cr;
      im[g + 2] = ai - ci;
      // (dr + j·di)·(-j) = di - j·dr
      re[g + 1] = br + di;
      im[g + 1] = bi - dr;
      re[g + 3] = br - di;
      im[g + 3] = bi + dr;
    }
    h = 4;
  } else if (m == 2) {
    const double r0 = re[0], i0 = im[0];
    re[0] = r0 + re[1];
    im[0] = i0 + im[1];
    re[1] = r0 - re[1];
    im[1] = i0 - im[1];
    h = 2;
  }

  // Remaining stages: butterflies of span 2h with twiddle e^(-j2πj/(2h)),
  // which is table index t = j·N/(2h).
  for (; h < m; h *= 2) {
    const int stride = n / (2 * h);
    for (int g = 0; g < m; g += 2 * h) {
      double* r0 = re + g;
      double* i0 = im + g;
      double* r1 = re + g + h;
      double* i1 = im + g + h;
      const int half = h / 2;
      for (int j = 0; j < half; ++j)  // t < N/4
        Butterfly(cosq[j * stride], cosq[quarter - j * stride], r0 + j, i0 + j, r1 + j, i1 + j);
      for (int j = half; j < h; ++j)  // t >= N/4
        Butterfly(-cosq[2 * quarter - j * stride], cosq[j * stride - quarter], r0 + j, i0 + j, r1 + j, i1 + j);
    }
  }

  // Split the m-point spectrum Z into the n-point one X:
  // X[k] = E + W^k·O and X[m-k] = conj(E - W^k·O), where
  // E = (Z[k] + conj Z[m-k])/2, O = -j·(Z[k] - conj Z[m-k])/2, W = e^(-j2π/N).
  const double z0r = re[0], z0i = im[0];
  re[0] = z0r + z0i;
  im[0] = 0.0;
  re[m] = z0r - z0i;
  im[m] = 0.0;
  for (int k = 1; k <= m / 2; ++k) {
    const int l = m - k;
    const double ar = re[k], ai = im[k];
    const double br = re[l], bi = -im[l];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    // -j·(a - b)/2
    const double or_ = 0.5 * (ai - bi), oi = -0.5 * (ar - br);
    const double c = cosq[k], s = cosq[quarter - k];  // k <= N/4
    // (c - j·s)·(or + j·oi)
    const double wr = c * or_ + s * oi, wi = c * oi - s * or_;
    re[k] = er + wr;
    im[k] = ei + wi;
    re[l] = er - wr;
    im[l] = -(ei - wi);
  }
  // The upper half mirrors the lower: X[N-k] = conj X[k].
  for (int k = 1; k < m; ++k) {
    re[n - k] = re[k];
    im[n - k] = -im[k];
  }
}

}  // namespace tavi::fft
