#pragma once
// Motion profiles of the tuning library, in SI units (m, m/s, m/s², s):
// the planned run (trapezoid or triangle, S-motion stretching the
// acceleration and deceleration phases) and the axis's response to it.
#include <cstdint>

namespace tavi::rav {

// The boundary's units and their SI values.
inline constexpr double kGravity = 9.80665;   // m/s² per G
inline constexpr double kUnitDist = 1e-6;     // 0.001 mm
inline constexpr double kUnitVel = 1e-6;      // 0.001 mm/s
inline constexpr double kUnitAcc = 0.01 * kGravity;  // 0.01 G
inline constexpr double kUnitTime = 1e-3;     // ms

// An S-motion run whose acceleration or deceleration would last this long
// or longer is carried out as a trapezoid.
inline constexpr double kTimeTrapezoidForced = 2.0;  // s

// Records of one waveform: at most this many are asked of the caller.
inline constexpr int kQntRcrdMax = 30000;
// The most records a count may come to before the step must grow.
inline constexpr int64_t kQntRcrdLimit = 10'000'000;

struct Move {
  double distnc = 0;  // > 0
  double vel = 0;     // > 0
  double acc = 0;     // > 0
  double dcl = 0;     // > 0
  double ratioS = 0;  // S-motion share of the acceleration phase, 0..1
};

struct Plan {
  double vel = 0;                     // top velocity reached
  double ratioS = 0;                  // S-motion share in effect
  double timeAcc = 0, timeUni = 0, timeDcl = 0;
  double distAcc = 0, distUni = 0, distDcl = 0;
  double TimeTotal() const { return timeAcc + timeUni + timeDcl; }
  double Distnc() const { return distAcc + distUni + distDcl; }
  double Pos(double t) const;
  double Vel(double t) const;
};

// The top velocity of a triangular run over the distance.
double VelTriangle(double distnc, double acc, double dcl);

// True when the run with full S-motion would accelerate or decelerate for
// kTimeTrapezoidForced or longer.
bool TrapezoidForced(const Move& m);

// The planned run; an S-motion run that TrapezoidForced names becomes a
// trapezoid. The values of m must be positive and finite.
Plan MakePlan(const Move& m);

// The axis follows the plan as a first-order follower with feed-forward:
// its velocity is ff x the plan's velocity + gainPos x (plan - response).
struct Follower {
  double gainPos = 0;   // 1/s, > 0
  double ff = 0;        // 0..1
  double widthPos = 0;  // the positioning band, m, > 0
};

// Records at step dt from t = 0 until the response settles into the band
// around the end; -1 when that would take more than limit.
int64_t QntRcrdSettled(const Plan& p, const Follower& f, double dt, int64_t limit);
// Records at step dt until the plan ends.
int64_t QntRcrdPlan(const Plan& p, double dt);
// Records at step dt that every response to the run needs, whatever its
// S-motion share and feed-forward gain (m.ratioS and f.ff are not used):
// the most QntRcrdSettled gives over those; -1 beyond kQntRcrdLimit.
int64_t QntRcrdBound(const Move& m, const Follower& f, double dt);
// The smallest step (a whole number of microseconds) with which
// QntRcrdBound comes to at most qnt; 0 when qnt is below 5.
double TimeDiscrtForQnt(const Move& m, const Follower& f, int qnt);

// Fill n records of the plan's or the response's position or velocity.
void RcrdsPlan(const Plan& p, double dt, bool vel, double* out, int n);
void RcrdsRspnc(const Plan& p, const Follower& f, double dt, bool vel, double* out, int n);

}  // namespace tavi::rav
