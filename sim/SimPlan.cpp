/*
 * Chooses the fault, if any, that a reply gets and lays the reply out as timed pieces. Take tries
 * the queued faults in the order they were added and only then the standing random one; PlanReply
 * works on the fault handed to it and knows nothing of the queue. One mutex guards the queue, the
 * counts and the generator, and Hits and Draw rely on Take holding it. The generator is shared, so
 * a run repeats only with the same seed and the same sequence of Take calls.
 */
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

bool CSimFaultQueue::Take(int station, int code, SFault* out, int64_t addr) {
  std::lock_guard<std::mutex> g(m_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->Station >= 0 && it->Station != station) || (it->Fc >= 0 && it->Fc != code)) continue;
    if (it->Addr >= 0 && it->Addr != addr) continue;
    // Rolled only after station, code and address match, so other replies use up no random
    // numbers. A miss leaves the fault queued and the search goes on.
    if (it->PerMillion > 0 && !Hits(it->PerMillion)) continue;
    *out = *it;
    // The next of its own times, in turn.
    if (!it->MsEach.empty()) out->Ms = it->MsEach[static_cast<size_t>(it->Used) % it->MsEach.size()];
    // Counted after the pick above, so the first use gets MsEach[0]: times of 10 and 30 run 10,
    // 30, 10.
    ++it->Used;
    out->Draw = static_cast<uint32_t>(rng_());
    if (it->PerMillion > 0) ++taken_[static_cast<size_t>(out->Kind)];
    // A Count that is not positive is never counted down, so that fault stays until Clear. Erasing
    // ends the use of the iterator, hence the return right after.
    if (it->Count > 0 && --it->Count == 0) faults_.erase(it);
    return true;
  }
  // Draw needs at least one kind, as it picks an index from 0 to size - 1.
  if (kinds_.empty() || !Hits(perMillion_)) return false;
  *out = Draw();
  out->Draw = static_cast<uint32_t>(rng_());
  ++taken_[static_cast<size_t>(out->Kind)];
  return true;
}

bool CSimFaultQueue::Hits(int perMillion) {
  return perMillion > 0 && std::uniform_int_distribution<int>(0, 999999)(rng_) < perMillion;
}

SFault CSimFaultQueue::Draw() {
  auto in = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); };
  SFault f;
  f.Kind = kinds_[static_cast<size_t>(in(0, static_cast<int>(kinds_.size()) - 1))];
  switch (f.Kind) {
    case FaultKind::Late: f.Ms = in(20, 400); break;
    case FaultKind::Gap:
      f.At = in(1, 4);
      f.Ms = in(2, 40);
      break;
    case FaultKind::Trickle:
      f.Bytes = in(1, 3);
      f.Ms = in(1, 3);
      break;
    case FaultKind::Garbage: f.Bytes = in(1, 8); break;
    case FaultKind::Echo: f.Ms = in(0, 5); break;
    case FaultKind::Exception: f.Code = in(1, 4); break;
    default: break;
  }
  return f;
}

// Queued faults stay, but those with PerMillion roll on the same generator, so the new seed
// changes their luck too.
void CSimFaultQueue::SetRandom(int perMillion, std::vector<FaultKind> kinds, uint32_t seed) {
  std::lock_guard<std::mutex> g(m_);
  perMillion_ = perMillion;
  kinds_ = std::move(kinds);
  rng_.seed(seed);
}

uint64_t CSimFaultQueue::RandomTaken() {
  std::lock_guard<std::mutex> g(m_);
  uint64_t n = 0;
  for (uint64_t t : taken_) n += t;
  return n;
}

uint64_t CSimFaultQueue::RandomTaken(FaultKind kind) {
  std::lock_guard<std::mutex> g(m_);
  const auto i = static_cast<size_t>(kind);
  return i < taken_.size() ? taken_[i] : 0;
}

std::vector<FaultKind> LineFaultKinds() {
  return {FaultKind::NoReply, FaultKind::Late,    FaultKind::BadCrc,  FaultKind::WrongStation,
          FaultKind::WrongFc, FaultKind::Exception, FaultKind::ShortCount, FaultKind::Gap,
          FaultKind::Garbage, FaultKind::Echo,    FaultKind::Trickle};
}

SReplyPlan PlanReply(Bytes wire, const uint8_t* req, size_t n, const SFault* f) {
  SReplyPlan plan;
  // Without a fault k is only a filler, so each test below asks for f as well.
  const FaultKind k = f ? f->Kind : FaultKind::NoReply;
  plan.Altered = f && k != FaultKind::Late && k != FaultKind::Hold && k != FaultKind::Gap && k != FaultKind::Trickle &&
                 k != FaultKind::Split && k != FaultKind::Twice;
  if (f && k == FaultKind::Hold) plan.Hold = f->UntilNext ? EHold::kUntilNext : EHold::kUntilRelease;
  if (f && k == FaultKind::Echo) plan.Pieces.push_back({0, Bytes(req, req + n)});
  if (f && k == FaultKind::Garbage) plan.Pieces.push_back({0, Bytes(static_cast<size_t>(f->Bytes), 0xA5)});
  // Limited to the reply's length, because the unsigned size would wrap below zero.
  if (f && k == FaultKind::Cut) wire.resize(wire.size() - std::min(wire.size(), static_cast<size_t>(std::max(f->Bytes, 0))));
  if (f && k == FaultKind::Trailer) wire.insert(wire.end(), static_cast<size_t>(std::max(f->Bytes, 0)), 0xA5);
  // The low part of Draw picks the byte and its top byte the bit: 0x03000005 on an 8-byte reply
  // flips bit 3 of wire[5].
  if (f && k == FaultKind::Corrupt && !wire.empty()) wire[f->Draw % wire.size()] ^= static_cast<uint8_t>(1u << (f->Draw >> 24) % 8);
  const int lead = f && (k == FaultKind::Late || k == FaultKind::Echo) ? f->Ms : 0;
  // The break must lie inside the reply; with any other At it goes out whole and at once through
  // the last branch.
  if (f && k == FaultKind::Gap && f->At > 0 && static_cast<size_t>(f->At) < wire.size()) {
    plan.Pieces.push_back({lead, Bytes(wire.begin(), wire.begin() + f->At)});
    plan.Pieces.push_back({f->Ms, Bytes(wire.begin() + f->At, wire.end())});
  } else if (f && k == FaultKind::Trickle && f->Bytes > 0) {
    const size_t step = static_cast<size_t>(f->Bytes);
    // Five bytes with Bytes 2 go out as 2, 2 and 1, with Ms before the second and the third.
    for (size_t i = 0; i < wire.size(); i += step) {
      const size_t e = std::min(wire.size(), i + step);
      plan.Pieces.push_back(
          {i == 0 ? lead : f->Ms, Bytes(wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(e))});
    }
  } else if (f && k == FaultKind::Split && f->Pieces > 1 && !wire.empty()) {
    // Pieces of about equal size: the first ones one byte longer where the
    // length does not divide.
    const size_t pieces = std::min(wire.size(), static_cast<size_t>(f->Pieces));
    size_t from = 0;
    for (size_t i = 0; i < pieces; ++i) {
      const size_t len = wire.size() / pieces + (i < wire.size() % pieces ? 1 : 0);
      plan.Pieces.push_back({i == 0 ? lead : f->Ms, Bytes(wire.begin() + static_cast<long>(from),
                                                          wire.begin() + static_cast<long>(from + len))});
      from += len;
    }
  } else if (f && k == FaultKind::Twice) {
    // This piece must copy wire, since the next one moves it away.
    plan.Pieces.push_back({0, wire});
    plan.Pieces.push_back({std::max(f->Ms, 0), std::move(wire)});
  } else {
    plan.Pieces.push_back({lead, std::move(wire)});
  }
  return plan;
}

}  // namespace tavi::sim
