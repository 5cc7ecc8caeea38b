#pragma once
// The analysis library's transform: a discrete Fourier transform of N real
// samples, N a power of two, through one complex transform of N/2 points
// (iterative radix-2, decimation in time) and a split into the N bins.
// X[k] = sum over n of x[n]·e^(-j2πkn/N), unscaled, for every k of 0..N-1.
#include <cstdint>

namespace tavi::fft {

// Largest N the core takes (the bit-reversal table holds 16-bit entries).
inline constexpr int kMaxPoints = 65536;

constexpr bool IsPow2(int n) { return n >= 4 && n <= kMaxPoints && (n & (n - 1)) == 0; }

// Quarter-wave cosine table: cosq[k] = cos(2πk/N) for k = 0..N/4 (N/4 + 1
// entries); each entry is computed from whichever of cosine and sine has the
// smaller argument, so both ends are exact (1 and 0).
void MakeCosTable(double* cosq, int n);

// Bit-reversal permutation of 0..N-1 in log2(N) bits (N entries).
void MakeRevTable(uint16_t* rev, int n);

// True when cosq and rev are the tables of N.
bool TablesMatch(const double* cosq, const uint16_t* rev, int n);

// The transform of x[0..N-1] into re[0..N-1] and im[0..N-1]; re and im are
// also its work space. The tables must be those of N (TablesMatch).
void RealFft(const double* x, int n, const double* cosq, const uint16_t* rev, double* re, double* im);

}  // namespace tavi::fft
