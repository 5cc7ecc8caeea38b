#include "sim/SimBus.h"

#include <algorithm>

#include "link/Crc.h"

namespace tavi::sim {

namespace {

Bytes WithCrc(Bytes b) {
  const size_t n = b.size();
  b.resize(n + 2);
  AppendModbusCrc(b.data(), n);
  return b;
}

}  // namespace

int RequestLength(const uint8_t* p, size_t n) {
  if (n < 2) return -1;
  switch (p[1]) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x08:
      return 8;
    case 0x0F: case 0x10:
      return n < 7 ? -1 : 9 + p[6];
    case 0x11:
      return 4;
    case 0x17:
      return n < 11 ? -1 : 13 + p[10];
    case 0x45: case 0x46:
      return 10;
    default:
      return 0;
  }
}

CSimAxis& CSimBus::AddAxis(const SAxisConfig& cfg) {
  std::lock_guard<std::mutex> g(m_);
  stations_.push_back(std::make_unique<CSimAxis>(cfg));
  return static_cast<CSimAxis&>(*stations_.back());
}

CSimGateway& CSimBus::AddGateway() {
  std::lock_guard<std::mutex> g(m_);
  stations_.push_back(std::make_unique<CSimGateway>());
  return static_cast<CSimGateway&>(*stations_.back());
}

CSimAxis* CSimBus::Axis(int station) {
  std::lock_guard<std::mutex> g(m_);
  for (auto& s : stations_)
    if (auto* a = dynamic_cast<CSimAxis*>(s.get()); a && a->Answers(station)) return a;
  return nullptr;
}

std::vector<CSimAxis*> CSimBus::Axes() {
  std::lock_guard<std::mutex> g(m_);
  std::vector<CSimAxis*> out;
  for (auto& s : stations_)
    if (auto* a = dynamic_cast<CSimAxis*>(s.get())) out.push_back(a);
  return out;
}

void CSimBus::AddFault(const SFault& f) {
  std::lock_guard<std::mutex> g(m_);
  faults_.push_back(f);
}

void CSimBus::ClearFaults() {
  std::lock_guard<std::mutex> g(m_);
  faults_.clear();
}

size_t CSimBus::PendingFaults() {
  std::lock_guard<std::mutex> g(m_);
  return faults_.size();
}

bool CSimBus::TakeFault(int station, int fc, SFault* out) {
  std::lock_guard<std::mutex> g(m_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->Station >= 0 && it->Station != station) || (it->Fc >= 0 && it->Fc != fc)) continue;
    *out = *it;
    if (it->Count > 0 && --it->Count == 0) faults_.erase(it);
    return true;
  }
  return false;
}

SReplyPlan CSimBus::Handle(const uint8_t* frame, size_t n) {
  SReplyPlan plan;
  if (n < 4) return plan;
  requests_.fetch_add(1);
  const size_t len = n - 2;
  const int station = frame[0];
  const int fc = frame[1];
  std::vector<CSimStation*> targets;
  {
    std::lock_guard<std::mutex> g(m_);
    for (auto& s : stations_)
      if (station == 0 || s->Answers(station)) targets.push_back(s.get());
  }
  if (station == 0) {
    Bytes ignored;
    for (CSimStation* s : targets) s->Handle(frame, len, &ignored);
    return plan;
  }
  if (targets.empty()) return plan;
  SFault f;
  const bool faulty = TakeFault(station, fc, &f);
  Bytes reply;
  if (faulty && f.Kind == FaultKind::Exception) {
    reply = {frame[0], static_cast<uint8_t>(fc | 0x80), static_cast<uint8_t>(f.Code)};
  } else if (faulty && f.Kind == FaultKind::Refuse && fc == 0x45 && len >= 4) {
    reply = {frame[0], 0x45, static_cast<uint8_t>(f.Code), frame[3]};
  } else if (!targets.front()->Handle(frame, len, &reply)) {
    return plan;
  }
  if (faulty) {
    switch (f.Kind) {
      case FaultKind::NoReply:
        return plan;
      case FaultKind::WrongStation:
        reply[0] = static_cast<uint8_t>(reply[0] + 1);
        break;
      case FaultKind::WrongFc:
        reply[1] = static_cast<uint8_t>(reply[1] == 0x03 ? 0x04 : 0x03);
        break;
      case FaultKind::ShortCount:
        if (reply.size() >= 5) reply.resize(reply.size() - 2);
        break;
      default:
        break;
    }
  }
  Bytes wire = WithCrc(reply);
  if (faulty && f.Kind == FaultKind::BadCrc) wire.back() ^= 0x5A;
  if (faulty && f.Kind == FaultKind::Echo) plan.Pieces.push_back({0, Bytes(frame, frame + n)});
  if (faulty && f.Kind == FaultKind::Garbage) plan.Pieces.push_back({0, Bytes(static_cast<size_t>(f.Bytes), 0xA5)});
  const int lead = faulty && (f.Kind == FaultKind::Late || f.Kind == FaultKind::Echo) ? f.Ms : 0;
  if (faulty && f.Kind == FaultKind::Gap && f.At > 0 && static_cast<size_t>(f.At) < wire.size()) {
    plan.Pieces.push_back({lead, Bytes(wire.begin(), wire.begin() + f.At)});
    plan.Pieces.push_back({f.Ms, Bytes(wire.begin() + f.At, wire.end())});
  } else if (faulty && f.Kind == FaultKind::Trickle && f.Bytes > 0) {
    for (size_t i = 0; i < wire.size(); i += static_cast<size_t>(f.Bytes)) {
      const size_t e = std::min(wire.size(), i + static_cast<size_t>(f.Bytes));
      plan.Pieces.push_back({i == 0 ? lead : f.Ms, Bytes(wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(e))});
    }
  } else {
    plan.Pieces.push_back({lead, std::move(wire)});
  }
  replies_.fetch_add(1);
  return plan;
}

}  // namespace tavi::sim
