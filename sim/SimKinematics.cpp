/*
 * Gives an axis's position and speed at any time from a chain of constant-acceleration segments,
 * without stepping. MoveTo and Stop first rebase the chain to the present position and speed, then
 * lay new segments from there; the queries find the segment that holds the asked time and evaluate
 * it. Past the last segment the axis rests at end_.
 */
#include "sim/SimKinematics.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/Clock.h"

namespace tavi::sim {

namespace {

std::mutex g_clockLock;
std::function<uint32_t()> g_clock;

constexpr double kEps = 1e-9;
constexpr double kMinRate = 1e-6;  // a rate below this counts as this

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

uint32_t SimNowMs() {
  std::function<uint32_t()> c;
  {
    // The clock is copied under the lock but called outside it, so a clock that calls SetSimClock
    // does not deadlock.
    std::lock_guard<std::mutex> g(g_clockLock);
    c = g_clock;
  }
  return c ? c() : TimeGetMs();
}

void SetSimClock(std::function<uint32_t()> clock) {
  std::lock_guard<std::mutex> g(g_clockLock);
  g_clock = std::move(clock);
}

// A time before the chain began (a plant running behind a move that came
// in meanwhile) reads as its beginning, not as the far future.
double CSimProfile::Secs(uint32_t nowMs) const {
  const int32_t d = static_cast<int32_t>(DiffTimeMs(nowMs, base_));
  return d > 0 ? d / 1000.0 : 0.0;
}

const CSimProfile::Seg* CSimProfile::SegAt(double t) const {
  for (const Seg& s : segs_)
    if (t < s.t0 + s.dur) return &s;
  return nullptr;
}

double CSimProfile::Position(uint32_t nowMs) const {
  const double t = Secs(nowMs);
  const Seg* s = SegAt(t);
  if (!s) return end_;
  const double dt = std::max(0.0, t - s->t0);
  return s->p0 + s->v0 * dt + 0.5 * s->a * dt * dt;
}

double CSimProfile::Speed(uint32_t nowMs) const {
  const double t = Secs(nowMs);
  const Seg* s = SegAt(t);
  if (!s) return 0;
  return s->v0 + s->a * std::max(0.0, t - s->t0);
}

bool CSimProfile::Moving(uint32_t nowMs) const { return SegAt(Secs(nowMs)) != nullptr; }

void CSimProfile::SetPosition(double p) {
  segs_.clear();
  end_ = p;
}

// Position and speed must be read before the segments are cleared and base_ moves, as both are
// worked out from them.
void CSimProfile::Rebase(uint32_t nowMs, double* p, double* v) {
  *p = Position(nowMs);
  *v = Speed(nowMs);
  segs_.clear();
  base_ = nowMs;
  end_ = *p;
}

void CSimProfile::Halt(uint32_t nowMs) {
  double p = 0, v = 0;
  Rebase(nowMs, &p, &v);
}

void CSimProfile::Stop(double dec, uint32_t nowMs) {
  double p = 0, v = 0;
  Rebase(nowMs, &p, &v);
  dec = std::max(dec, kMinRate);
  if (std::fabs(v) < kEps) return;
  const double dur = std::fabs(v) / dec;
  // Braking covers half of v * dur: from speed 100 at 200 per second squared it takes 0.5 s and 25
  // units.
  segs_.push_back({0, p, v, -Sign(v) * dec, dur});
  end_ = p + v * dur / 2;
}

void CSimProfile::MoveTo(double target, double speed, double acc, double dec, uint32_t nowMs) {
  if (speed <= 0) {
    Stop(dec, nowMs);
    return;
  }
  double p = 0, v = 0;
  Rebase(nowMs, &p, &v);
  acc = std::max(acc, kMinRate);
  dec = std::max(dec, kMinRate);
  double t = 0;
  auto add = [&](double a, double dur) {
    if (dur <= kEps) return;
    segs_.push_back({t, p, v, a, dur});
    p += v * dur + 0.5 * a * dur * dur;
    v += a * dur;
    t += dur;
  };
  double dist = target - p;
  // Running away from the target, or too fast to stop before it: to rest
  // first, then on from there.
  if (std::fabs(v) > kEps && (Sign(v) != Sign(dist) || v * v / (2 * dec) > std::fabs(dist) + kEps)) {
    // Setting v to exactly 0 afterwards removes the rounding left by add.
    add(-Sign(v) * dec, std::fabs(v) / dec);
    v = 0;
    dist = target - p;
  }
  const double dir = Sign(dist);
  double s = std::fabs(v);
  if (s > speed) {
    add(-dir * dec, (s - speed) / dec);
    s = speed;
    v = dir * s;
  }
  const double d = std::fabs(target - p);
  if (d > kEps) {
    // The speed at which accelerating and braking together just fill the distance. From rest over
    // 100 units with both rates 100 it is 100; limited to speed 50, each ramp takes 12.5 units and
    // the other 75 are cruised in 1.5 s. The clamp needs s <= speed, which the step above ensures.
    double peak = std::sqrt((d + s * s / (2 * acc)) / (1 / (2 * acc) + 1 / (2 * dec)));
    peak = std::clamp(peak, s, speed);
    const double up = (peak * peak - s * s) / (2 * acc);
    const double down = peak * peak / (2 * dec);
    add(dir * acc, (peak - s) / acc);
    add(0, std::max(0.0, d - up - down) / peak);
    add(-dir * dec, peak / dec);
  } else if (s > kEps) {
    add(-dir * dec, s / dec);
  }
  end_ = target;
  // The last segment lands on the target exactly.
  if (!segs_.empty()) {
    Seg& last = segs_.back();
    // Solves p0 + v0 * dur + a * dur * dur / 2 = target for a. The division holds because add
    // drops segments of almost no duration.
    last.a = 2 * (target - last.p0 - last.v0 * last.dur) / (last.dur * last.dur);
  }
}

// Succeeds once per homing, when motion has ended and endMs has come; the signed difference keeps
// working when the millisecond counter wraps.
bool FinishHome(CSimProfile* p, bool* homing, bool* home, uint32_t endMs, uint32_t nowMs) {
  if (!*homing || p->Moving(nowMs) || static_cast<int32_t>(nowMs - endMs) < 0) return false;
  *homing = false;
  *home = true;
  p->SetPosition(0);
  return true;
}

}  // namespace tavi::sim
