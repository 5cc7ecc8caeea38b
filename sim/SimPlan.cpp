#include "sim/SimPlan.h"

#include <algorithm>
#include <utility>

namespace tavi::sim {

void CSimFaultQueue::Add(const SFault& f) {
  std::lock_guard<std::mutex> g(m_);
  faults_.push_back(f);
}

void CSimFaultQueue::Clear() {
  std::lock_guard<std::mutex> g(m_);
  faults_.clear();
}

size_t CSimFaultQueue::Pending() {
  std::lock_guard<std::mutex> g(m_);
  return faults_.size();
}

bool CSimFaultQueue::Take(int station, int code, SFault* out) {
  std::lock_guard<std::mutex> g(m_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->Station >= 0 && it->Station != station) || (it->Fc >= 0 && it->Fc != code)) continue;
    if (it->Permille > 0 && static_cast<int>(rng_() % 1000) >= it->Permille) continue;
    *out = *it;
    out->Draw = static_cast<uint32_t>(rng_());
    if (it->Count > 0 && --it->Count == 0) faults_.erase(it);
    return true;
  }
  return false;
}

SReplyPlan PlanReply(Bytes wire, const uint8_t* req, size_t n, const SFault* f) {
  SReplyPlan plan;
  const FaultKind k = f ? f->Kind : FaultKind::NoReply;
  if (f && k == FaultKind::Echo) plan.Pieces.push_back({0, Bytes(req, req + n)});
  if (f && k == FaultKind::Garbage) plan.Pieces.push_back({0, Bytes(static_cast<size_t>(f->Bytes), 0xA5)});
  if (f && k == FaultKind::Cut) wire.resize(wire.size() - std::min(wire.size(), static_cast<size_t>(std::max(f->Bytes, 0))));
  if (f && k == FaultKind::Trailer) wire.insert(wire.end(), static_cast<size_t>(std::max(f->Bytes, 0)), 0xA5);
  if (f && k == FaultKind::Corrupt && !wire.empty()) wire[f->Draw % wire.size()] ^= static_cast<uint8_t>(1u << (f->Draw >> 24) % 8);
  const int lead = f && (k == FaultKind::Late || k == FaultKind::Echo) ? f->Ms : 0;
  if (f && k == FaultKind::Gap && f->At > 0 && static_cast<size_t>(f->At) < wire.size()) {
    plan.Pieces.push_back({lead, Bytes(wire.begin(), wire.begin() + f->At)});
    plan.Pieces.push_back({f->Ms, Bytes(wire.begin() + f->At, wire.end())});
  } else if (f && k == FaultKind::Trickle && f->Bytes > 0) {
    const size_t step = static_cast<size_t>(f->Bytes);
    for (size_t i = 0; i < wire.size(); i += step) {
      const size_t e = std::min(wire.size(), i + step);
      plan.Pieces.push_back(
          {i == 0 ? lead : f->Ms, Bytes(wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(e))});
    }
  } else {
    plan.Pieces.push_back({lead, std::move(wire)});
  }
  return plan;
}

}  // namespace tavi::sim
