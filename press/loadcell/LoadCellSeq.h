#pragma once
// The two load-cell procedures of a servo-press axis, free of widgets: the
// calibration (command 18, then the controller's "calibration done" status
// bit) and the invalidation (command 25 with its two confirmation words,
// the controller's restart, the axis data read again). Their dialogs run
// one Tick() every 500 ms; tests drive them headless.
//
// Every tick first ends the procedure when the axis is no longer connected
// or an error reply of it is pending. Every wait has a deadline:
//   - a command's acknowledgement and the two-axis board's answers: AckMs
//     from the start of the step;
//   - the calibration: CalibrationMs from its acknowledgement;
//   - the axis data after the invalidation: the restart wait plus DataMs
//     from the acknowledgement.
#include <cstdint>
#include <functional>

#include "common/StepRunner.h"

namespace tavi {

// How a procedure stands. Every outcome but Running and Done ends it as a
// failure.
enum class LcOutcome : int {
  Running,
  Done,
  Refused,    // the controller refused a command
  ErrReply,   // an error reply of the axis is pending
  Dropped,    // the axis is no longer connected
  Deadline,   // a wait passed its deadline
  NotQueued,  // a request could not be queued
  Declined,   // the user would not switch the servos off
};

struct SLoadCellLimits {
  uint32_t AckMs = 30000;
  uint32_t CalibrationMs = 60000;
  uint32_t DataMs = 30000;
};

// The millisecond clock the procedures measure with (tests pass their own);
// empty: the system's.
using LcClock = std::function<uint32_t()>;

// Called with the axes (bit n = axis n) the main window must not poll
// while a procedure reads or restarts them; with 0 when it ends.
using LcHoldPoll = std::function<void(int32_t mask)>;

// Longest restart wait, whatever the controller's SRWT says.
constexpr uint32_t kLcRestartCapMs = 30000;

// ---- Calibration ------------------------------------------------------------------------------

class CClbLoadCellSeq {
 public:
  // The main window's poll of the axis is held from Start() to the end: the
  // procedure reads the status block itself.
  explicit CClbLoadCellSeq(int axis, SLoadCellLimits limits = {}, LcClock clock = {}, LcHoldPoll holdPoll = {});
  ~CClbLoadCellSeq();
  CClbLoadCellSeq(const CClbLoadCellSeq&) = delete;
  CClbLoadCellSeq& operator=(const CClbLoadCellSeq&) = delete;

  // Clears the calibration flags of the axis and queues command 18 (0, 0)
  // on the bulk queue. -1 when it could not be queued.
  int Start();
  // One step; the outcome so far (Running while it waits).
  LcOutcome Tick();
  // The acknowledgement, a fresh status read, its answer.
  enum class EStep { kIdle, kAck, kRead, kAnswer, kCount };

  LcOutcome Outcome() const { return outcome_; }
  EStep Step() const { return seq_.Step(); }

 private:
  uint32_t Now() const;
  LcOutcome End(LcOutcome o);
  void Hold(bool on);
  int StepAck();
  int StepRead();
  int StepAnswer();
  // The calibration's deadline from the acknowledgement.
  int CalibrationDue();

  int axis_;
  SLoadCellLimits limits_;
  LcClock clock_;
  LcHoldPoll holdPoll_;
  bool held_ = false;
  TStepRunner<EStep> seq_;
  uint32_t ackMs_ = 0;
  LcOutcome outcome_ = LcOutcome::Running;
  LcOutcome trouble_ = LcOutcome::Running;
};

// ---- Invalidation -----------------------------------------------------------------------------

struct SInvalidLcEnv {
  // The question whether to switch both servos of the board off (message
  // 1281 with the lower axis number lo): true for Yes.
  std::function<bool(int lo)> askServoOff;
  // The axes the main window must not poll while their controller
  // restarts.
  LcHoldPoll holdPoll;
};

class CInvalidLcSeq {
 public:
  enum Procedure : int { kFinished = 0, kSingle = 1, kPair = 2 };
  // The board's readiness word and its servos switched off (two-axis
  // boards only), then command 25, its acknowledgement, the restart wait
  // and the read of the axis data, and the data awaited.
  enum class EStep { kIdle, kPairStat, kInvalidate, kAwaitAck, kReadAgain, kAwaitData, kPairServoOff, kCount };

  // A two-axis controller (the model table's multi-axis column) takes the
  // pair procedure from kPairStat; its caller has queued command 176
  // already. Anything else takes the single-axis procedure from kInvalidate.
  CInvalidLcSeq(int axis, SInvalidLcEnv env = {}, SLoadCellLimits limits = {}, LcClock clock = {});
  // Releases the poll hold if the procedure did not end by itself.
  ~CInvalidLcSeq();
  CInvalidLcSeq(const CInvalidLcSeq&) = delete;
  CInvalidLcSeq& operator=(const CInvalidLcSeq&) = delete;

  LcOutcome Tick();
  LcOutcome Outcome() const { return outcome_; }
  int ProcedureInForce() const { return proc_; }
  EStep Step() const { return seq_.Step(); }
  int Partner() const { return partner_; }
  uint32_t RestartWaitMs() const { return restartWaitMs_; }

 private:
  uint32_t Now() const;
  bool Expired(uint32_t fromMs, uint32_t limitMs) const;
  LcOutcome End(LcOutcome o);
  void Hold(int32_t mask);
  bool PartnerOnLine() const;
  LcOutcome WaitOn();
  LcOutcome PairStatStep();
  LcOutcome PairServoOffStep();
  LcOutcome SendInvalidate();
  LcOutcome AwaitAck();
  LcOutcome ReadAgain();
  LcOutcome AwaitData();

  int axis_;
  int partner_ = -1;
  SInvalidLcEnv env_;
  SLoadCellLimits limits_;
  LcClock clock_;
  int proc_ = kSingle;
  TStepRunner<EStep> seq_;
  uint32_t ackMs_ = 0;
  uint32_t restartWaitMs_ = 0;
  int32_t held_ = 0;
  LcOutcome outcome_ = LcOutcome::Running;
  LcOutcome trouble_ = LcOutcome::Running;
};

}  // namespace tavi
