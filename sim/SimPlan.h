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

struct SReplyPlan {
  std::vector<SPiece> Pieces;  // empty: no reply
};

// Faults waiting for the replies of a line; each applies to the next Count
// replies (-1: until cleared) that match its station and code (-1: any),
// or with Permille set to each such reply at that chance. The draws follow
// a fixed seed, so a run can be repeated.
class CSimFaultQueue {
 public:
  void Add(const SFault& f);
  void Clear();
  size_t Pending();
  // The first fault for this station and code, counted as used.
  bool Take(int station, int code, SFault* out);

 private:
  std::mutex m_;
  std::deque<SFault> faults_;
  std::mt19937 rng_{20240611u};
};

// The pieces of a reply whose wire bytes are `wire`, with the timing
// faults of f (null: none) applied: Late, Echo (the request `req` of n
// bytes first), Garbage, Gap, Trickle, Cut, Trailer and Corrupt.
SReplyPlan PlanReply(Bytes wire, const uint8_t* req, size_t n, const SFault* f);

}  // namespace tavi::sim
