/*
 * Simulates a motor and its load, joined by a spring and a damper, while a position and speed loop
 * drives them along a motion profile. Configure and SetGains lead to Tune, which turns the
 * settings into loop gains and fits the spring to the wanted resonance. RunTo then integrates
 * millisecond by millisecond up to the time asked and writes the results to rings indexed by time,
 * from which Sample and SampleMotion answer for times already run. CSimTrack keeps such a history
 * straight from the profile, without any dynamics.
 */
#include "sim/SimPlant.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "sim/SimKinematics.h"

namespace tavi::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Times kStepsPerMs this must make 1 ms (1e-4 s * 10), because RunTo moves t_ on by one after that
// many steps.
constexpr double kStepS = 1e-4;         // integration step
constexpr int kStepsPerMs = 10;
constexpr double kMPerUnit = 1e-5;      // 0.01 mm
constexpr double kMPerMicron = 1e-6;    // 0.001 mm
constexpr double kG = 9.80665;
constexpr double kCoulombV = 1e-3;      // m/s over which Coulomb friction builds up

int32_t Round(double v) {
  return static_cast<int32_t>(std::lround(std::clamp(v, -2.0e9, 2.0e9)));
}

}  // namespace

void CSimPlant::Configure(const SPlantConfig& cfg) {
  cfg_ = cfg;
  cfg_.Load = std::max(cfg_.Load, 0.01);
  cfg_.Payload = std::max(cfg_.Payload, 0.0);
  cfg_.Motor = std::max(cfg_.Motor, 0.01);
  // Negated so that a NaN gets the default as well.
  if (!(cfg_.NPerAmp > 0)) cfg_.NPerAmp = 20;
  cfg_.Zeta = std::clamp(cfg_.Zeta, 0.0, 1.0);
  rng_.seed(cfg_.Seed);
  noise_.reset();
  started_ = false;
  vel_.assign(kKeepMs, 0);
  trq_.assign(kKeepMs, 0);
  xm_.assign(kKeepMs, 0);
  vr_.assign(kKeepMs, 0);
  bandLog_.clear();
  Tune();
}

void CSimPlant::SetGains(const SPlantGains& g) {
  if (g == gains_ && k_ > 0) return;
  gains_ = g;
  Tune();
}

void CSimPlant::Tune() {
  if (!On()) return;
  const double jm = MotorSide(), jl = cfg_.Load, mu = jm * jl / (jm + jl);
  const uint32_t vlpg = std::max<uint32_t>(gains_.Vlpg, 1);
  if (!cfg_.OwnUnits) {
    // The drive's current per rad/s (and per rad) of motor error, as force
    // per m/s (and per m) of carrier error.
    const double radPerM = 2 * kPi / (std::max<uint32_t>(gains_.Lead, 1) * kMPerUnit);
    // With Lead 1000 (0.01 m) a metre is 628.3 rad, so NPerAmp 20 makes this 12.57, and a Vlpg of
    // 2000 then gives a kv_ of about 25,133.
    const double perUnit = 1e-3 * cfg_.NPerAmp * radPerM;
    kp_ = 5.0 + 5.0 * gains_.Plg0;
    kv_ = perUnit * vlpg;
    ti_ = gains_.Vlpt > 0 ? double(vlpg) / gains_.Vlpt : 1e3;  // no integral gain: hardly any integral
    ff_ = std::min<uint32_t>(gains_.Fsg, 100) / 100.0;
  } else {
    ff_ = 1;
    kp_ = 0.05 * std::max<uint32_t>(gains_.Plg0, 1);
    kv_ = 0.001 * vlpg * (jm + jl);
    ti_ = 1e-3 * std::max<uint32_t>(gains_.Vlpt, 1);
  }
  // The motor and the load swing against each other; the loop shifts and
  // damps that swing a little, so spring and damper are corrected until
  // the loop's peak lies on Fr with the half-power width of Zeta.
  const double w = 2 * kPi * cfg_.Fr, width = 2 * cfg_.Zeta * cfg_.Fr;
  double k = w * w * mu, c = 2 * cfg_.Zeta * std::sqrt(k * mu);
  for (int i = 0; i < 12; ++i) {
    double peak = 0, bw = 0;
    if (!PeakOf(k, c, &peak, &bw)) break;
    if (std::abs(peak - cfg_.Fr) < cfg_.Fr * 1e-5 && std::abs(bw - width) < width * 0.02) break;
    // Frequency grows with the root of the stiffness, so k is scaled by the squared ratio: a peak
    // at 95 Hz for an Fr of 100 makes the spring 1.108 times as stiff.
    k *= (cfg_.Fr / peak) * (cfg_.Fr / peak);
    c += (width - bw) / cfg_.Fr * std::sqrt(k * mu);
  }
  k_ = k;
  c_ = c;
}

bool CSimPlant::PeakOf(double k, double c, double* peak, double* width) const {
  using C = std::complex<double>;
  const double jm = MotorSide(), jl = cfg_.Load, b = cfg_.Viscous;
  // The motor speed that a unit force on the load causes at f Hz with the loop closed. It comes
  // from the linear terms of Deriv, so a change to the forces there has to be made here too.
  auto mag = [&](double f) {
    const C s(0, 2 * kPi * f);
    const C kk = k + c * s;
    const C ctl = kv_ * (1.0 + 1.0 / (ti_ * s)) * (s + kp_);
    const C m = jm * s * s + b * s + kk + ctl;
    const C xl = 1.0 / (jl * s * s + b * s + kk - kk * kk / m);
    return std::abs(s * kk * xl / m);
  };
  // A coarse look over +-40 %, then a fine one around its best.
  auto scan = [&](double lo, double step, int n, std::vector<double>* v) {
    v->resize(size_t(n) + 1);
    int best = 0;
    for (int i = 0; i <= n; ++i) {
      (*v)[size_t(i)] = mag(lo + i * step);
      if ((*v)[size_t(i)] > (*v)[size_t(best)]) best = i;
    }
    return best;
  };
  std::vector<double> v;
  const double coarse = cfg_.Fr * 1e-4;
  const int cb = scan(cfg_.Fr * 0.6, coarse, 8000, &v);
  // A best value at either end of the scan means that the peak may lie outside it, so there is
  // nothing to refine.
  if (cb == 0 || cb == 8000) return false;
  // The window grows with the damping to hold the whole half-power width: Zeta 0.01 looks 4.1 % of
  // Fr to each side for a peak about 2 % wide.
  const double span = (4 * cfg_.Zeta + 1e-3) * cfg_.Fr, fine = cfg_.Fr * 2e-6;
  const double lo = cfg_.Fr * 0.6 + cb * coarse - span;
  const int n = static_cast<int>(2 * span / fine);
  const int best = scan(lo, fine, n, &v);
  const double half = v[size_t(best)] / std::sqrt(2.0);
  int a = best, z = best;
  while (a > 0 && v[size_t(a)] >= half) --a;
  while (z < n && v[size_t(z)] >= half) ++z;
  *peak = lo + best * fine;
  *width = (z - a) * fine;
  return true;
}

double CSimPlant::PeakHz() const {
  double peak = 0, width = 0;
  return On() && PeakOf(k_, c_, &peak, &width) ? peak : 0;
}

double CSimPlant::Gravity(double kg) const { return cfg_.Vertical ? kg * kG : 0.0; }

double CSimPlant::Torque(const St& s, double xr, double vr) const {
  // The same speed error that Deriv integrates into s.in; the two expressions must stay alike.
  const double ev = kp_ * (xr - s.xm) + ff_ * vr - s.vm;
  return kv_ * (ev + s.in / ti_);
}

CSimPlant::St CSimPlant::Deriv(const St& s, double xr, double vr, double d) const {
  const double t = Torque(s, xr, vr);
  const double spring = k_ * (s.xm - s.xl) + c_ * (s.vm - s.vl);
  // Coulomb friction opposes the travel the axis was told, so the small
  // swing of an axis at rest is not held by it.
  const double coulomb = cfg_.Coulomb * std::tanh(vr / kCoulombV);
  St o;
  o.xm = s.vm;
  o.vm = (t - spring - cfg_.Viscous * s.vm - coulomb - Gravity(MotorSide())) / MotorSide();
  o.xl = s.vl;
  o.vl = (spring - cfg_.Viscous * s.vl - coulomb + d - Gravity(cfg_.Load)) / cfg_.Load;
  o.in = kp_ * (xr - s.xm) + ff_ * vr - s.vm;
  return o;
}

void CSimPlant::RunTo(uint32_t ms, const CSimProfile& ref) {
  if (!On()) return;
  // After a gap longer than the rings can hold, the model is not integrated but set at rest on the
  // profile, which also ends an overflow. The signed difference keeps the test right when the
  // clock wraps.
  if (!started_ || static_cast<int32_t>(ms - t_) > static_cast<int32_t>(kKeepMs)) {
    const double x = ref.Position(ms) * mPerRef_;
    t_ = ms;
    started_ = true;
    overflow_ = false;
    StartAt(x);
    vel_.assign(kKeepMs, 0);
    trq_.assign(kKeepMs, 0);
    xm_.assign(kKeepMs, Round(x / kMPerMicron));
    vr_.assign(kKeepMs, 0);
    return;
  }
  if (overflow_) return;
  auto add = [](const St& a, const St& b, double h) {
    return St{a.xm + h * b.xm, a.vm + h * b.vm, a.xl + h * b.xl, a.vl + h * b.vl, a.in + h * b.in};
  };
  while (static_cast<int32_t>(ms - t_) > 0) {
    const double x0 = ref.Position(t_) * mPerRef_, x1 = ref.Position(t_ + 1) * mPerRef_;
    const double v0 = ref.Speed(t_) * mPerRef_, v1 = ref.Speed(t_ + 1) * mPerRef_;
    // Drawn once per millisecond and held over its steps, so the number of draws does not depend
    // on the step size.
    const double d = cfg_.Noise * noise_(rng_);
    for (int i = 0; i < kStepsPerMs; ++i) {
      auto at = [&](double frac, double* xr, double* vr) {
        *xr = x0 + (x1 - x0) * frac;
        *vr = v0 + (v1 - v0) * frac;
      };
      const double f0 = double(i) / kStepsPerMs, fh = (i + 0.5) / kStepsPerMs, f1 = (i + 1.0) / kStepsPerMs;
      double xr, vr;
      at(f0, &xr, &vr);
      const St k1 = Deriv(s_, xr, vr, d);
      at(fh, &xr, &vr);
      const St k2 = Deriv(add(s_, k1, kStepS / 2), xr, vr, d);
      const St k3 = Deriv(add(s_, k2, kStepS / 2), xr, vr, d);
      at(f1, &xr, &vr);
      const St k4 = Deriv(add(s_, k3, kStepS), xr, vr, d);
      s_.xm += kStepS / 6 * (k1.xm + 2 * k2.xm + 2 * k3.xm + k4.xm);
      s_.vm += kStepS / 6 * (k1.vm + 2 * k2.vm + 2 * k3.vm + k4.vm);
      s_.xl += kStepS / 6 * (k1.xl + 2 * k2.xl + 2 * k3.xl + k4.xl);
      s_.vl += kStepS / 6 * (k1.vl + 2 * k2.vl + 2 * k3.vl + k4.vl);
      s_.in += kStepS / 6 * (k1.in + 2 * k2.in + 2 * k3.in + k4.in);
    }
    ++t_;
    const size_t i = t_ % kKeepMs;
    vel_[i] = Round(s_.vm / kMPerUnit);
    trq_[i] = Round(Torque(s_, x1, v1) / cfg_.NPerAmp * 1000);
    xm_[i] = Round(s_.xm / kMPerMicron);
    vr_[i] = Round(v1 / kMPerUnit);
    // Both positions are in metres here, the limit in 0.01 mm: a devLimit_ of 500 trips beyond 5
    // mm. A limit of 0 or less turns the watch off.
    if (devLimit_ > 0 && std::abs(s_.xm - x1) / kMPerUnit > devLimit_) {
      // The controller's deviation watch stops the model here.
      overflow_ = true;
      overflowAt_ = s_.xm / kMPerUnit;
      return;
    }
    // Only the newest entry is watched, and Entered keeps the first crossing from being
    // overwritten.
    if (!bandLog_.empty() && !bandLog_.back().Entered) {
      const double x = s_.xm / kMPerUnit;
      if (bandForward_ ? x > bandThreshold_ : x < bandThreshold_) {
        bandLog_.back().Entered = true;
        bandLog_.back().Ms = t_;
      }
    }
  }
}

// Starts in balance, so that a vertical axis does not sag: the load hangs below the motor by its
// weight over k_, and the integral is preset so that Torque gives exactly `hold` (kv_ * in / ti_)
// with no error.
void CSimPlant::StartAt(double x) {
  const double hold = Gravity(cfg_.MassTotal());
  s_ = {x, 0, x - (k_ > 0 ? Gravity(cfg_.Load) / k_ : 0.0), 0, kv_ > 0 ? hold * ti_ / kv_ : 0.0};
}

bool CSimPlant::Overflowed(double* pos) const {
  if (overflow_ && pos) *pos = overflowAt_;
  return overflow_;
}

// Takes pos in the unit that Overflowed reports. Before the first RunTo there is no state to
// reset.
void CSimPlant::Rest(double pos) {
  if (!started_) return;
  overflow_ = false;
  StartAt(pos * kMPerUnit);
}

bool CSimPlant::SampleMotion(uint32_t ms, int32_t* pos, int32_t* plan) const {
  if (!On() || !started_) return false;
  // A negative age is a time not run yet; from kKeepMs on, the slot has been overwritten by a
  // later time.
  const int32_t age = static_cast<int32_t>(t_ - ms);
  if (age < 0 || age >= static_cast<int32_t>(kKeepMs)) return false;
  *pos = xm_[ms % kKeepMs];
  *plan = vr_[ms % kKeepMs];
  return true;
}

void CSimPlant::WatchBand(double threshold, bool forward, uint32_t moveMs) {
  bandForward_ = forward;
  bandThreshold_ = threshold;
  if (bandLog_.size() >= 64) bandLog_.erase(bandLog_.begin());
  bandLog_.push_back({moveMs, false, 0});
}

bool CSimPlant::Sample(uint32_t ms, int32_t* vel, int32_t* trq) const {
  if (!On() || !started_) return false;
  const int32_t age = static_cast<int32_t>(t_ - ms);
  if (age < 0 || age >= static_cast<int32_t>(kKeepMs)) return false;
  *vel = vel_[ms % kKeepMs];
  *trq = trq_[ms % kKeepMs];
  return true;
}

void CSimTrack::RunTo(uint32_t ms, const CSimProfile& ref) {
  if (!started_ || static_cast<int32_t>(ms - t_) > static_cast<int32_t>(CSimPlant::kKeepMs)) {
    pos_.assign(CSimPlant::kKeepMs, Round(ref.Position(ms)));
    vel_.assign(CSimPlant::kKeepMs, 0);
    t_ = ms;
    started_ = true;
  }
  // Each slot is read from ref as it stands at this call, so running up to the present before ref
  // gets a new move keeps the old move's history.
  while (static_cast<int32_t>(ms - t_) > 0) {
    ++t_;
    pos_[t_ % CSimPlant::kKeepMs] = Round(ref.Position(t_));
    vel_[t_ % CSimPlant::kKeepMs] = Round(ref.Speed(t_));
  }
}

bool CSimTrack::Sample(uint32_t ms, int32_t* pos, int32_t* vel) const {
  if (!started_) return false;
  const int32_t age = static_cast<int32_t>(t_ - ms);
  if (age < 0 || age >= static_cast<int32_t>(CSimPlant::kKeepMs)) return false;
  *pos = pos_[ms % CSimPlant::kKeepMs];
  *vel = vel_[ms % CSimPlant::kKeepMs];
  return true;
}

}  // namespace tavi::sim
