#include "press/loadcell/LoadCellSeq.h"

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kQuePriority = 1;
constexpr uint32_t kDss1Calibrated = 1u << 1;
// Readiness word of a two-axis board: a servo on or an axis moving.
constexpr uint16_t kPairNotReady = 0x02 | 0x04 | 0x20 | 0x40;

inline int32_t Bit(int axis) { return axis >= 0 && axis < kQntAxis ? int32_t(1) << axis : 0; }

// Gone or answered with an error: the procedure cannot go on.
LcOutcome AxisTrouble(int axis) {
  if (!IsAxisCnct(axis)) return LcOutcome::Dropped;
  if (IsErrRplyRcvd(axis)) return LcOutcome::ErrReply;
  return LcOutcome::Running;
}

// The answer to a command by its pair of flags: 1 accepted, -1 refused
// (the flag taken back), 0 not yet.
using FlagIs = int (*)(int);
using FlagSet = AxisFlagSetter;
int TakeAnswer(int axis, FlagIs isDone, FlagSet setDone, FlagIs isFail, FlagSet setFail) {
  if (isDone(axis)) {
    setDone(axis, 0);
    return 1;
  }
  if (isFail(axis)) {
    setFail(axis, 0);
    return -1;
  }
  return 0;
}

// Before each step: the axis gone or answering with an error ends the
// procedure with that outcome.
template <class Runner>
void WatchAxis(Runner& seq, int axis, LcOutcome* trouble, std::function<void(LcOutcome)> end) {
  seq.SetLost([axis, trouble] {
    *trouble = AxisTrouble(axis);
    return *trouble != LcOutcome::Running;
  });
  seq.SetEnded([trouble, end = std::move(end)](CStepRunner::EEnd, int) { end(*trouble); });
}

bool IsMultiAxis(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row && row->MultiAxis != 0;
}

}  // namespace

// ---- Calibration ------------------------------------------------------------------------------

CClbLoadCellSeq::CClbLoadCellSeq(int axis, SLoadCellLimits limits, LcClock clock, LcHoldPoll holdPoll)
    : axis_(axis), limits_(limits), clock_(std::move(clock)), holdPoll_(std::move(holdPoll)) {
  seq_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kAck>([this] { return StepAck(); }),
                StepAt<EStep::kRead>([this] { return StepRead(); }),
                StepAt<EStep::kAnswer>([this] { return StepAnswer(); }));
  seq_.SetClock([this] { return Now(); });
  WatchAxis(seq_, axis_, &trouble_, [this](LcOutcome o) { End(o); });
}

CClbLoadCellSeq::~CClbLoadCellSeq() { Hold(false); }

void CClbLoadCellSeq::Hold(bool on) {
  if (on == held_) return;
  held_ = on;
  if (holdPoll_) holdPoll_(on ? Bit(axis_) : 0);
}

uint32_t CClbLoadCellSeq::Now() const { return clock_ ? clock_() : TimeGetMs(); }

LcOutcome CClbLoadCellSeq::End(LcOutcome o) {
  outcome_ = o;
  Hold(false);
  return o;
}

int CClbLoadCellSeq::Start() {
  SetClbCmdDone(axis_, 0);
  SetClbCmdFail(axis_, 0);
  seq_.Start(EStep::kAck);
  outcome_ = LcOutcome::Running;
  // The status block is read by this procedure alone until it ends, so
  // that the received flag tells of its own reads.
  Hold(true);
  if (ModbusMakerCommand(axis_, CmdClbLoadCell, 0, 0, 0, 0, kQueBulk) != 0) {
    End(LcOutcome::NotQueued);
    return -1;
  }
  return 0;
}

LcOutcome CClbLoadCellSeq::Tick() {
  if (outcome_ != LcOutcome::Running) return outcome_;
  seq_.Tick();
  return outcome_;
}

// The acknowledgement, within AckMs of the start.
int CClbLoadCellSeq::StepAck() {
  switch (TakeAnswer(axis_, IsClbCmdDone, SetClbCmdDone, IsClbCmdFail, SetClbCmdFail)) {
    case 1:
      ackMs_ = Now();
      seq_.Go(EStep::kRead);
      return StepRead();
    case -1: End(LcOutcome::Refused); return 0;
    default:
      if (seq_.Late(limits_.AckMs)) End(LcOutcome::Deadline);
      return 0;
  }
}

// A fresh status read.
int CClbLoadCellSeq::StepRead() {
  if (IsPollStatRcvd(axis_)) {
    // One status read at a time: the next goes once the last has been
    // answered (a poll of the main window queued before the hold included).
    SetPollStatRcvd(axis_, 0);
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis_, kAreaStat, &start, &len);
    if (start != 0 && len > 0 && ModbusReadRegisters(axis_, start, len, kQueBulk) == 0)
      seq_.Go(EStep::kAnswer);
    else
      SetPollStatRcvd(axis_, 1);  // tried again at the next tick
  }
  return CalibrationDue();
}

// The status block read after the acknowledgement has arrived.
int CClbLoadCellSeq::StepAnswer() {
  if (!IsPollStatRcvd(axis_)) return CalibrationDue();
  if (MapItemVal(axis_, mi::DSS1) & kDss1Calibrated) {
    End(LcOutcome::Done);
    return 0;
  }
  seq_.Go(EStep::kRead);
  return StepRead();
}

int CClbLoadCellSeq::CalibrationDue() {
  if (DiffTimeMs(Now(), ackMs_) >= limits_.CalibrationMs) End(LcOutcome::Deadline);
  return 0;
}

// ---- Invalidation -----------------------------------------------------------------------------

CInvalidLcSeq::CInvalidLcSeq(int axis, SInvalidLcEnv env, SLoadCellLimits limits, LcClock clock)
    : axis_(axis), env_(std::move(env)), limits_(limits), clock_(std::move(clock)) {
  seq_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kPairStat>([this] { return PairStatStep(), 0; }),
                StepAt<EStep::kInvalidate>([this] { return SendInvalidate(), 0; }),
                StepAt<EStep::kAwaitAck>([this] { return AwaitAck(), 0; }),
                StepAt<EStep::kReadAgain>([this] { return ReadAgain(), 0; }),
                StepAt<EStep::kAwaitData>([this] { return AwaitData(), 0; }),
                StepAt<EStep::kPairServoOff>([this] { return PairServoOffStep(), 0; }));
  seq_.SetClock([this] { return Now(); });
  WatchAxis(seq_, axis_, &trouble_, [this](LcOutcome o) { End(o); });
  if (IsMultiAxis(axis_)) {
    proc_ = kPair;
    partner_ = GetAxisPair(axis_);
  }
  seq_.Start(proc_ == kPair ? EStep::kPairStat : EStep::kInvalidate);
}

CInvalidLcSeq::~CInvalidLcSeq() { Hold(0); }

uint32_t CInvalidLcSeq::Now() const { return clock_ ? clock_() : TimeGetMs(); }

bool CInvalidLcSeq::Expired(uint32_t fromMs, uint32_t limitMs) const { return DiffTimeMs(Now(), fromMs) >= limitMs; }

LcOutcome CInvalidLcSeq::End(LcOutcome o) {
  outcome_ = o;
  proc_ = kFinished;
  Hold(0);
  return o;
}

void CInvalidLcSeq::Hold(int32_t mask) {
  if (mask == held_) return;
  held_ = mask;
  if (env_.holdPoll) env_.holdPoll(mask);
}

bool CInvalidLcSeq::PartnerOnLine() const { return partner_ >= 0 && partner_ < kQntAxis && IsAxisCnct(partner_); }

LcOutcome CInvalidLcSeq::Tick() {
  if (outcome_ != LcOutcome::Running) return outcome_;
  seq_.Tick();
  return outcome_;
}

// The board's readiness word; both servos must be off.
LcOutcome CInvalidLcSeq::PairStatStep() {
  const int answer = TakeAnswer(axis_, IsPairStatDone, SetPairStatDone, IsPairStatFail, SetPairStatFail);
  if (answer < 0) return End(LcOutcome::Refused);
  if (answer > 0) {
    const uint16_t word = static_cast<uint16_t>(GetPairStatWord(axis_));
    if (!(word & kPairNotReady)) {
      seq_.Go(EStep::kInvalidate);
      return outcome_;
    }
    const int lo = partner_ >= 0 && partner_ < axis_ ? partner_ : axis_;
    if (!env_.askServoOff || !env_.askServoOff(lo)) return End(LcOutcome::Declined);
    SetPairServoOffDone(axis_, 0);
    SetPairServoOffFail(axis_, 0);
    if (ModbusMakerCommand(axis_, CmdPairServoOff, 0, 0, 0, 0, kQueBulk) != 0) return End(LcOutcome::NotQueued);
    seq_.Go(EStep::kPairServoOff);
    return outcome_;
  }
  return WaitOn();
}

// The board's servos switched off; then the board is asked again.
LcOutcome CInvalidLcSeq::PairServoOffStep() {
  const int answer = TakeAnswer(axis_, IsPairServoOffDone, SetPairServoOffDone, IsPairServoOffFail, SetPairServoOffFail);
  if (answer < 0) return End(LcOutcome::Refused);
  if (answer == 0) return WaitOn();
  SetPairStatDone(axis_, 0);
  SetPairStatFail(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdPairStat, 0, 0, 0, 0, kQuePriority) != 0) return End(LcOutcome::NotQueued);
  seq_.Go(EStep::kPairStat);
  return outcome_;
}

// The restart wait from SRWT, the poll held, command 25.
LcOutcome CInvalidLcSeq::SendInvalidate() {
  restartWaitMs_ = 0;
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis_, mi::SRWT.Area, mi::SRWT.Item, 0, &addr, &len);
  if (addr != 0 && len != 0) {
    int32_t v = 0;
    GetMapItemLong(axis_, mi::SRWT.Area, mi::SRWT.Item, 0, &v);
    const uint32_t wait = static_cast<uint32_t>(v);
    restartWaitMs_ = wait > kLcRestartCapMs ? kLcRestartCapMs : wait;
  }
  SetRstCmdDone(axis_, 0);
  SetRstCmdFail(axis_, 0);
  // The controller falls silent once it accepts; so does the other axis of
  // its board.
  Hold(Bit(axis_) | (proc_ == kPair ? Bit(partner_) : 0));
  if (ModbusMakerCommand(axis_, CmdInvalidLc, kInvalidLcKey1, kInvalidLcKey2, 0, 0, kQueBulk) != 0)
    return End(LcOutcome::NotQueued);
  seq_.Go(EStep::kAwaitAck);
  return outcome_;
}

// The acknowledgement of command 25; the restart wait counts from it.
LcOutcome CInvalidLcSeq::AwaitAck() {
  const int answer = TakeAnswer(axis_, IsRstCmdDone, SetRstCmdDone, IsRstCmdFail, SetRstCmdFail);
  if (answer < 0) return End(LcOutcome::Refused);
  if (answer == 0) return WaitOn();
  ackMs_ = Now();
  seq_.Go(EStep::kReadAgain);
  return outcome_;
}

// An answer still awaited: the step's deadline.
LcOutcome CInvalidLcSeq::WaitOn() {
  if (seq_.Late(limits_.AckMs)) return End(LcOutcome::Deadline);
  return outcome_;
}

// Once the controller has restarted, everything the program keeps
// of the axis (and of the other axis of a board) is read again.
LcOutcome CInvalidLcSeq::ReadAgain() {
  if (!Expired(ackMs_, restartWaitMs_)) return outcome_;
  if (proc_ == kPair) {
    // The gateway unit is told of the restarted board; its answer is not
    // awaited.
    ModbusWriteCoil(kAxisGw1, kCoilGwReset, 1, 0, kQueBulk);
    ModbusWriteCoil(kAxisGw2, kCoilGwReset, 1, 0, kQueBulk);
  }
  // The axes answer again: the main window may poll them.
  Hold(0);
  SetInitDatRcvd(axis_, 0);
  if (ModbusReadAxisData(axis_, kQueBulk) != 0) return End(LcOutcome::NotQueued);
  if (proc_ == kPair && PartnerOnLine()) {
    SetInitDatRcvd(partner_, 0);
    if (ModbusReadAxisData(partner_, kQueBulk) != 0) return End(LcOutcome::NotQueued);
  }
  seq_.Go(EStep::kAwaitData);
  return outcome_;
}

// The data have arrived (the partner's too when it is on line).
LcOutcome CInvalidLcSeq::AwaitData() {
  const bool partnerDone = proc_ != kPair || !PartnerOnLine() || IsInitDatRcvd(partner_);
  if (IsInitDatRcvd(axis_) && partnerDone) return End(LcOutcome::Done);
  if (Expired(ackMs_, restartWaitMs_ + limits_.DataMs)) return End(LcOutcome::Deadline);
  return outcome_;
}

}  // namespace tavi
