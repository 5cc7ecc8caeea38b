#pragma once
// System identification of the tuning library, in SI units: from a
// recording of motor velocity and torque, the total inertia Jt, the viscous
// friction Bm and the dynamic friction torque Dm.
#include <cstdint>
#include <vector>

namespace tavi::rav {

struct IdentResult {
  double inrtia = 0;    // Jt, kgm²
  double viscs = 0;     // Bm, Nms
  double frctn = 0;     // Dm, Nm
  double offset = 0;    // constant torque (gravity) of a vertical axis, Nm
};

enum class IdentStatus { Ok, TooShort, IllConditioned };

// vel (rad/s) and trq (Nm), n samples each at period ts (s). Torque is
// fitted by least squares to Jt·acc + Bm·vel + Dm·sign(vel) (+ a constant
// when vertical), the acceleration the central difference over diff
// samples either side, the sign that of the velocity smoothed by a centred
// moving average of avg samples (none at standstill). Every term is
// low-pass filtered alike before the fit, well below the resonance of the
// mechanism; the samples that count are those whose smoothed velocity is
// clear of standstill for avg samples either side.
IdentStatus Identify(const double* vel, const double* trq, int n, double ts, int avg, int diff, bool vertical,
                     IdentResult* out);

// The least-squares step on its own: x minimising |A·x - b| for A of rows x
// cols (column-major, as LAPACK keeps it), by Householder QR. False when a
// column is zero or the columns, scaled to unit length, are too nearly
// dependent (smallest to largest diagonal of R below minRatio).
bool LeastSquares(std::vector<double> a, std::vector<double> b, int rows, int cols, double minRatio,
                  std::vector<double>* x);

}  // namespace tavi::rav
