#pragma once
// The PIO assignment's transfers, free of widgets: reading the port items
// of both sides (all sixteen ports, so that the ports the dialog does not
// show are written back as the controller held them) and the writes of an
// assignment.
#include <cstdint>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "parameter/PioCstmRules.h"
#include "parameter/SetIOSeq.h"

namespace tavi {

class CPioCstmRead {
 public:
  static constexpr uint32_t kWaitLimitMs = 30000;

  CPioCstmRead();
  ~CPioCstmRead();
  // Queues the reads; false (nothing runs) when an item has no address,
  // another job holds the axis or a read cannot be queued. While the reads
  // run the axis is held (AxisBusyMask).
  [[nodiscard]] bool Start(int axis);
  // ESeq::kRunning while the reads run (and when nothing runs); how they
  // ended once, in the tick they ended: kDone with In() and Out() filled,
  // or kLost when the axis dropped or the replies did not come before the
  // deadline.
  [[nodiscard]] ESeq Tick();
  bool Running() const { return !run_.Idle(); }
  int Expected() const { return kPioPortRegs * 2; }
  // Registers read so far.
  int Got() const { return hold_.GetInfoRegCnt(axis_); }
  // The bytes read, ports 0..15 of each side.
  const uint8_t* In() const { return in_; }
  const uint8_t* Out() const { return out_; }

 private:
  enum class EStep { kIdle, kWait, kCount };
  int StpWait();

  TStepRunner<EStep> run_;
  int axis_ = -1;
  ESeq result_ = ESeq::kRunning;
  uint8_t in_[kPioPortBytes] = {};
  uint8_t out_[kPioPortBytes] = {};
  CAxisHold hold_;
};

// The writes of both sides' sixteen port bytes; empty when an item has no
// address.
std::vector<SRegWrite> PioCstmWrites(int axis, const uint8_t in[kPioPortBytes], const uint8_t out[kPioPortBytes]);

// STAT bit 12: the PC is connected to the controller unit directly, which
// cannot restart by command.
bool IsDirectConnection(int axis);

}  // namespace tavi
