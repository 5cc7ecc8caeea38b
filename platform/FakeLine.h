#pragma once
// Two connected serial-line ends in one process, for tests of the link.
// What one end writes, the other reads, subject to switches that delay,
// split, drop or corrupt the bytes, raise line errors or unplug the cable.
// Each byte keeps the time it arrives and the rate it was written at
// (SerialLine::ReadStamped), so a reader that comes late still knows both.
#include <cstdint>
#include <memory>

#include "platform/SerialLine.h"

namespace tavi {

class FakeLinePair {
 public:
  FakeLinePair();
  ~FakeLinePair();
  FakeLinePair(const FakeLinePair&) = delete;
  FakeLinePair& operator=(const FakeLinePair&) = delete;

  // The two ends (0 and 1). Each may be taken once; the pair stays usable
  // after the ends are destroyed.
  std::unique_ptr<SerialLine> TakeEnd(int end);

  // Switches for bytes travelling from end `from` to the other end.
  void SetDelayMs(int from, int ms);             // latency of every write
  void SetSplit(int from, int chunk, int gapMs);  // deliver writes in pieces
  void DropNext(int from, int bytes);             // lose the next bytes
  void CorruptNext(int from, int offset, uint8_t xorMask);  // flip bits in the next write
  // Line errors reported to end `to` at its next status read.
  void RaiseLineErrors(int to, uint32_t bits);
  // Unplugged: opens, writes and status reads fail on both ends.
  void SetUnplugged(bool unplugged);

  // State seen from outside: whether end holds a break, its rate, and the
  // number of bytes written by it so far.
  bool BreakOn(int end) const;
  int Rate(int end) const;
  uint64_t BytesWritten(int end) const;

  struct State;

 private:
  std::shared_ptr<State> s_;
};

}  // namespace tavi
