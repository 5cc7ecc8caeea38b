#pragma once
// How a simulated reply goes out: its pieces with their delays, the faults
// waiting for the replies of a line, and the timing faults that shape a
// reply's bytes on the wire. Shared by the protocol personalities.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include "sim/SimFault.h"

namespace tavi::sim {

using Bytes = std::vector<uint8_t>;

// One piece of a reply: wait DelayMs, then write the bytes.
struct SPiece {
  int DelayMs = 0;
  Bytes Data;
};

// How long a reply is held back (the fault Hold): not at all, until its
// station has read its next request, or until the server is told to
// release what it holds.
enum class EHold { kNone, kUntilNext, kUntilRelease };

struct SReplyPlan {
  std::vector<SPiece> Pieces;  // empty: no reply
  EHold Hold = EHold::kNone;
  // A fault made its bytes other than the controller's own answer (noise,
  // another station or code, a check sum or count spoilt, an exception or
  // refusal in place of the answer); a reply only late, held, split, in
  // pieces or written twice is the answer still.
  bool Altered = false;
};

// Faults waiting for the replies of a line; each applies to the next Count
// replies (-1: until cleared) that match its station and code (-1: any),
// or, with PerMillion set, each such reply at that chance.
//
// Besides, one standing fault at random (SetRandom): a reply that no queued
// fault takes gets, at the chance perMillion / 1,000,000, one fault of a kind
// drawn from the given kinds, with its timing drawn too (late replies up to
// 400 ms, gaps and trickles of a few ms, a few bytes of noise). All draws
// come from one seeded generator, so that a run can be repeated.
class CSimFaultQueue {
 public:
  void Add(const SFault& f);
  void Clear();
  size_t Pending();
  // The first fault for this station and code (and the address of an
  // old-protocol memory request, -1 for any other), counted as used.
  bool Take(int station, int code, SFault* out, int64_t addr = -1);
  // perMillion 0 ends them; the counts below run on.
  void SetRandom(int perMillion, std::vector<FaultKind> kinds, uint32_t seed);
  // Faults put into replies by chance so far (queued ones with PerMillion
  // and the standing one), in all and of one kind.
  uint64_t RandomTaken();
  uint64_t RandomTaken(FaultKind kind);

 private:
  SFault Draw();
  bool Hits(int perMillion);
  std::mutex m_;
  std::deque<SFault> faults_;
  int perMillion_ = 0;
  std::vector<FaultKind> kinds_;
  std::mt19937 rng_{20240611u};
  std::vector<uint64_t> taken_ = std::vector<uint64_t>(static_cast<size_t>(FaultKind::Hold) + 1, 0);  // by kind (Hold the last)
};

// Every kind a reply can suffer on a noisy or busy line (Refuse, a
// controller's own answer, is not among them).
std::vector<FaultKind> LineFaultKinds();

// The pieces of a reply whose wire bytes are `wire`, with the timing
// faults of f (null: none) applied: Late, Echo (the request `req` of n
// bytes first), Garbage, Gap, Trickle, Cut, Trailer, Corrupt and Hold.
SReplyPlan PlanReply(Bytes wire, const uint8_t* req, size_t n, const SFault* f);

}  // namespace tavi::sim
