#pragma once
// A motor with inertia, viscous and dynamic friction and a gravity torque,
// integrated here on its own (RK4 at 0.1 ms, sampled every millisecond),
// and its recording with Gaussian noise.
#include <cmath>
#include <random>
#include <vector>

namespace tavi {

struct Plant {
  double j, b, d, gravity;  // kgm², Nms, Nm, Nm
};

struct Recording {
  std::vector<double> vel, trq;
};

// The motor driven by a torque of two sines about the gravity torque;
// friction's sign is smoothed over 0.5 rad/s so the integration stays exact.
inline Recording Record(const Plant& p, int samples, double noise, unsigned seed) {
  constexpr double h = 1e-4;
  constexpr int perSample = 10;
  auto torque = [&](double t) {
    return p.gravity + 0.2 * std::sin(2 * M_PI * 2 * t) + 0.07 * std::sin(2 * M_PI * 7 * t + 0.3);
  };
  auto accel = [&](double t, double w) { return (torque(t) - p.b * w - p.d * std::tanh(w / 0.5) - p.gravity) / p.j; };
  Recording r;
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0, 1);
  double w = 0, t = 0;
  for (int s = 0; s < samples; ++s) {
    r.vel.push_back(w);
    r.trq.push_back(torque(t));
    for (int k = 0; k < perSample; ++k) {
      const double k1 = accel(t, w), k2 = accel(t + h / 2, w + h / 2 * k1), k3 = accel(t + h / 2, w + h / 2 * k2),
                   k4 = accel(t + h, w + h * k3);
      w += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      t += h;
    }
  }
  auto rms = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return std::sqrt(s / double(v.size()));
  };
  const double nv = noise * rms(r.vel), nt = noise * rms(r.trq);
  for (size_t i = 0; i < r.vel.size(); ++i) {
    r.vel[i] += nv * gauss(rng);
    r.trq[i] += nt * gauss(rng);
  }
  return r;
}

}  // namespace tavi
