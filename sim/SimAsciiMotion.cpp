// How a simulated old-protocol controller moves: absolute and relative
// moves, moves to a stored position, the home return, speed changes and
// stops, in pulses and the controller's raw speed and acceleration words.
#include <algorithm>
#include <cmath>

#include "sim/SimAscii.h"

namespace tavi::sim {

namespace {

// Raw words of the controller: speed = rpm x 5, acceleration = rpm/ms x 10.
double RawSpeedPps(int32_t raw, int32_t enc) { return std::fabs(raw) * enc / 300.0; }
double AccPps2(int32_t raw, int32_t enc) { return std::max<int32_t>(std::abs(raw), 1) * 100.0 * enc / 60.0; }

constexpr int32_t kHomeSpeedRaw = 600;  // 20 mm/s at 10 mm lead

}  // namespace

void CSimAsciiAxis::Order(char kind, int32_t value, bool refused) {
  orders_.push_back({SimNowMs(), kind, value, refused});
}

std::vector<CSimAsciiAxis::SAsciiOrder> CSimAsciiAxis::Orders() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return orders_;
}

void CSimAsciiAxis::SetHomeMs(int ms) {
  std::lock_guard<std::recursive_mutex> g(m_);
  homeMs_ = ms;
}

// The first model row runs with 800 pulses a revolution whatever its
// memory holds; the others with raw parameter 42 (800 while it is 0).
int32_t CSimAsciiAxis::EncPls() const {
  if (cfg_.Model == 0 || para_[42] <= 0) return 800;
  return para_[42];
}

void CSimAsciiAxis::UpdateMotion() {
  const uint32_t now = SimNowMs();
  pos_ = static_cast<int32_t>(std::lround(prof_.Position(now)));
  if (FinishHome(&prof_, &homing_, &home_, homeEndMs_, now)) pos_ = 0;
}

int32_t CSimAsciiAxis::LivePos() const {
  const_cast<CSimAsciiAxis*>(this)->UpdateMotion();
  return pos_;
}

int32_t CSimAsciiAxis::LiveSpeedWord() const {
  const double pps = prof_.Speed(SimNowMs());
  const int32_t enc = EncPls();
  return static_cast<int32_t>(std::lround(pps * 300.0 / enc));
}

void CSimAsciiAxis::Place(int32_t pos, bool servo, bool home) {
  std::lock_guard<std::recursive_mutex> g(m_);
  prof_.SetPosition(pos);
  pos_ = pos;
  servo_ = servo;
  home_ = home;
  homing_ = false;
}

int32_t CSimAsciiAxis::SpeedPps() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return static_cast<int32_t>(std::lround(prof_.Speed(SimNowMs())));
}

bool CSimAsciiAxis::Moving() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return prof_.Moving(SimNowMs()) || homing_;
}

bool CSimAsciiAxis::Running() const {
  const_cast<CSimAsciiAxis*>(this)->UpdateMotion();
  return prof_.Moving(SimNowMs()) || homing_;
}

void CSimAsciiAxis::MoveTo(double target, int32_t speedRaw, int32_t accRaw) {
  UpdateMotion();
  if (home_) {
    const double lo = std::min(para_[3], para_[2]), hi = std::max(para_[3], para_[2]);
    target = std::clamp(target, lo, hi);
  }
  const int32_t enc = EncPls();
  const double acc = AccPps2(accRaw, enc);
  prof_.MoveTo(target, RawSpeedPps(speedRaw, enc), acc, acc, SimNowMs());
}

void CSimAsciiAxis::StartHome() {
  UpdateMotion();
  homing_ = true;
  home_ = false;
  const uint32_t now = SimNowMs();
  homeEndMs_ = now + static_cast<uint32_t>(std::max(homeMs_, 0));
  const int32_t enc = EncPls();
  const double acc = AccPps2(para_[15], enc);
  prof_.MoveTo(0, RawSpeedPps(kHomeSpeedRaw, enc), acc, acc, now);
}

void CSimAsciiAxis::StopMotion() {
  UpdateMotion();
  const int32_t enc = EncPls();
  prof_.Stop(AccPps2(acc_, enc), SimNowMs());
}

void CSimAsciiAxis::SetSpeedAcc(int32_t speed, int32_t acc) {
  UpdateMotion();
  speed_ = speed;
  acc_ = acc;
  // A running move goes on at the new speed; speed 0 stops it.
  if (prof_.Moving(SimNowMs()) && !homing_) MoveTo(prof_.End(), speed, acc);
}

void CSimAsciiAxis::ServoOff() {
  homing_ = false;
  prof_.Halt(SimNowMs());
  pos_ = static_cast<int32_t>(std::lround(prof_.Position(SimNowMs())));
}

}  // namespace tavi::sim
