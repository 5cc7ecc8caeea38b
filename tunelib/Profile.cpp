#include "tunelib/Profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavi::rav {
namespace {

// The share of the phase's distance and velocity change reached at u (0..1)
// of the phase: linear for the trapezoid part, a half cosine for the S part.
double ShapeVel(double u, double r) { return (1 - r) * u + r * (1 - std::cos(std::numbers::pi * u)) / 2; }
double ShapePos(double u, double r) {
  return (1 - r) * u * u / 2 + r * (u / 2 - std::sin(std::numbers::pi * u) / (2 * std::numbers::pi));
}

Plan PlanWith(const Move& m, double r) {
  Plan p;
  p.ratioS = r;
  const double k = 1 + r;  // the S part stretches the phase
  double v = m.vel;
  if (v * v * k * (1 / m.acc + 1 / m.dcl) / 2 > m.distnc) v = std::sqrt(2 * m.distnc / (k * (1 / m.acc + 1 / m.dcl)));
  p.vel = v;
  p.timeAcc = k * v / m.acc;
  p.timeDcl = k * v / m.dcl;
  p.distAcc = v * p.timeAcc / 2;
  p.distDcl = v * p.timeDcl / 2;
  p.distUni = std::max(0.0, m.distnc - p.distAcc - p.distDcl);
  p.timeUni = p.distUni / v;
  return p;
}

}  // namespace

double Plan::Pos(double t) const {
  if (t <= 0) return 0;
  if (t < timeAcc) return vel * timeAcc * ShapePos(t / timeAcc, ratioS);
  t -= timeAcc;
  if (t < timeUni) return distAcc + vel * t;
  t -= timeUni;
  if (t < timeDcl) return distAcc + distUni + vel * t - vel * timeDcl * ShapePos(t / timeDcl, ratioS);
  return Distnc();
}

double Plan::Vel(double t) const {
  if (t <= 0) return 0;
  if (t < timeAcc) return vel * ShapeVel(t / timeAcc, ratioS);
  t -= timeAcc;
  if (t < timeUni) return vel;
  t -= timeUni;
  if (t < timeDcl) return vel * (1 - ShapeVel(t / timeDcl, ratioS));
  return 0;
}

double VelTriangle(double distnc, double acc, double dcl) { return std::sqrt(2 * distnc * acc * dcl / (acc + dcl)); }

bool TrapezoidForced(const Move& m) {
  const Plan s = PlanWith(m, 1.0);
  return std::max(s.timeAcc, s.timeDcl) >= kTimeTrapezoidForced - 1e-9;
}

Plan MakePlan(const Move& m) {
  const double r = std::clamp(m.ratioS, 0.0, 1.0);
  return PlanWith(m, r > 0 && TrapezoidForced(m) ? 0.0 : r);
}

namespace {

// One step of the follower's error e = plan - response, exact for a plan
// velocity constant over the step (its mean).
struct Stepper {
  double alpha, gain;
  Stepper(const Follower& f, double dt)
      : alpha(std::exp(-f.gainPos * dt)), gain((1 - f.ff) * (1 - std::exp(-f.gainPos * dt)) / (f.gainPos * dt)) {}
  double Next(double e, double dx) const { return e * alpha + gain * dx; }
};

}  // namespace

int64_t QntRcrdPlan(const Plan& p, double dt) {
  const double n = std::ceil(p.TimeTotal() / dt - 1e-9) + 1;
  return n > double(kQntRcrdLimit) ? -1 : int64_t(n);
}

int64_t QntRcrdSettled(const Plan& p, const Follower& f, double dt, int64_t limit) {
  const int64_t nPlan = QntRcrdPlan(p, dt);
  if (nPlan < 0 || nPlan > limit) return -1;
  const Stepper st(f, dt);
  double e = 0, xPrev = 0;
  for (int64_t i = 1; i < nPlan; ++i) {
    const double x = p.Pos(double(i) * dt);
    e = st.Next(e, x - xPrev);
    xPrev = x;
  }
  // From the plan's end the error decays by alpha a step.
  double more = 0;
  if (std::abs(e) > f.widthPos) more = std::ceil(std::log(std::abs(e) / f.widthPos) / (f.gainPos * dt));
  const double n = double(nPlan) + more;
  return n > double(limit) ? -1 : int64_t(n);
}

namespace {

// The time the response takes to settle, from a fine run of the follower
// over the plan (a fixed number of steps, whatever its length), with a
// margin for the coarser steps of the records.
double TimeSettled(const Plan& p, const Follower& f) {
  constexpr int kSteps = 2000;
  const double h = p.TimeTotal() / kSteps;
  const Stepper st(f, h);
  double e = 0, xPrev = 0;
  for (int i = 1; i <= kSteps; ++i) {
    const double x = p.Pos(i * h);
    e = st.Next(e, x - xPrev);
    xPrev = x;
  }
  const double lag = 1.05 * std::abs(e);
  return p.TimeTotal() + (lag > f.widthPos ? std::log(lag / f.widthPos) / f.gainPos : 0.0);
}

// The longest TimeSettled over the S-motion shares and without feed-forward.
double TimeSettledMost(const Move& m, const Follower& f) {
  Follower slow = f;
  slow.ff = 0;  // without feed-forward the response lags most
  double most = 0;
  for (double r : {0.0, 0.5, 1.0}) {
    Move mr = m;
    mr.ratioS = r;
    most = std::max(most, TimeSettled(MakePlan(mr), slow));
  }
  return most;
}

}  // namespace

int64_t QntRcrdBound(const Move& m, const Follower& f, double dt) {
  const double n = std::ceil(TimeSettledMost(m, f) / dt) + 3;
  return n > double(kQntRcrdLimit) ? -1 : int64_t(n);
}

double TimeDiscrtForQnt(const Move& m, const Follower& f, int qnt) {
  if (qnt < 5) return 0;
  const double span = TimeSettledMost(m, f);
  // Whole microseconds, widened until the records fit.
  for (double us = std::max(1.0, std::ceil(span / (qnt - 3) * 1e6)); us <= 1e9; us += 1) {
    if (std::ceil(span / (us * 1e-6)) + 3 <= qnt) return us * 1e-6;
  }
  return 0;
}

void RcrdsPlan(const Plan& p, double dt, bool vel, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = vel ? p.Vel(i * dt) : p.Pos(i * dt);
}

void RcrdsRspnc(const Plan& p, const Follower& f, double dt, bool vel, double* out, int n) {
  const Stepper st(f, dt);
  double e = 0, xPrev = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    const double x = p.Pos(t);
    if (i > 0) e = st.Next(e, x - xPrev);
    xPrev = x;
    out[i] = vel ? f.ff * p.Vel(t) + f.gainPos * e : x - e;
  }
}

}  // namespace tavi::rav
