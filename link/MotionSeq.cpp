/*
 * Drives one motion command at a time on a Modbus axis as a chain of steps. A command method
 * queues its request, and a single-shot timer then ticks the step runner, whose wait steps poll
 * the flags and status image kept per axis. Flags are lowered before the request that raises them
 * is queued, so what an earlier command left raised does not end the new one. Steps finish through
 * End, which halts the runner and sets the done and failed marks; an alarm posted meanwhile
 * diverts the run into the stop steps.
 */
#include "link/MotionSeq.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

// Bit n stands for axis n, so axis 3 is 0x0008; atomic, so one bit can be changed without losing a
// change to another.
std::atomic<uint16_t> CtrlMotionAxisMask{0};

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

// Reads record 0 of the item. v starts at 0, so an item that is not filled in reads as no alarm
// code or no status bits.
uint16_t ItemWord(int axis, MapItemRef it) {
  uint16_t v = 0;
  GetMapItemVal(axis, it.Area, it.Item, 0, &v);
  return v;
}

void LowerMoveFlags(int axis) {
  SetMoveCmdDone(axis, 0);
  SetMoveCmdFail(axis, 0);
  SetMoveEndStatRcvd(axis, 0);
}

}  // namespace

uint16_t GetCtrlMotionMask() { return CtrlMotionAxisMask.load(); }

CCtrlMotion::CCtrlMotion(QObject* owner, int axis, const SCtrlMotionTiming& timing)
    : axis_(axis), timing_(timing), host_(ValidAxis(axis) && !owner ? std::make_unique<QObject>() : nullptr) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr),
                StepAt<EStep::kServoOnSend>([this] { StpServoOnSend(); return 0; }),
                StepAt<EStep::kServoOnAck>([this] { StpServoOnAck(); return 0; }),
                StepAt<EStep::kServoOnWait>([this] { StpServoOnWait(); return 0; }),
                StepAt<EStep::kServoOffSend>([this] { StpServoOffSend(); return 0; }),
                StepAt<EStep::kServoOffWait>([this] { StpServoOffWait(); return 0; }),
                StepAt<EStep::kHomeSend>([this] { StpHomeSend(); return 0; }),
                StepAt<EStep::kHomeWait>([this] { StpHomeWait(); return 0; }),
                StepAt<EStep::kDirectSend>([this] { StpDirectSend(); return 0; }),
                StepAt<EStep::kMoveWait>([this] { StpMoveWait(); return 0; }),
                StepAt<EStep::kStopSend>([this] { StpStopSend(); return 0; }),
                StepAt<EStep::kStopWait>([this] { StpStopWait(); return 0; }));
  // The runner looks at the axis and the alarm flags on every tick, at the
  // idle step too (the timer keeps ticking between commands).
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  run_.SetBeforeStep([this] {
    CheckAlarm();
    return 0;
  });
  // The runner ends a run only when the axis is lost (the steps end
  // themselves through End); the alarm flags are looked at as on any tick.
  run_.SetEnded([this](CStepRunner::EEnd, int) {
    End(false);
    CheckAlarm();
  });
  // An invalid axis gets no timer and no mask bit; the destructor leaves the mask alone on the
  // same test.
  if (!ValidAxis(axis_)) return;
  timer_ = new QTimer(owner ? owner : host_.get());
  // Single shot: OnTimer arms it again after the step has run, so the interval counts from the end
  // of one tick to the next.
  timer_->setSingleShot(true);
  timer_->setInterval(static_cast<int>(std::max<uint32_t>(timing.TickMs, 1)));
  QObject::connect(timer_.data(), &QTimer::timeout, [this] { OnTimer(); });
  CtrlMotionAxisMask.fetch_or(static_cast<uint16_t>(1u << axis_));
}

CCtrlMotion::~CCtrlMotion() {
  // Deleted first, since its timeout handler holds this. If the owner has already deleted the
  // timer, the QPointer is null and the delete does nothing.
  delete timer_.data();
  if (!ValidAxis(axis_)) return;
  CtrlMotionAxisMask.fetch_and(static_cast<uint16_t>(~(1u << axis_)));
}

int CCtrlMotion::ChkIdle() const { return (ValidAxis(axis_) && run_.Idle()) ? 0 : -1; }

// The single place where a result is set: exactly one of done_ and failed_ ends up 1. While a
// command runs both are 0, because Begin lowered them.
void CCtrlMotion::End(bool ok) {
  run_.Halt();
  SetPcMotionActive(axis_, 0);
  done_ = ok ? 1 : 0;
  failed_ = ok ? 0 : 1;
  alarmStop_ = false;
}

void CCtrlMotion::Arm() {
  if (timer_) timer_->start();
}

// Returns 0 even if the first step could not queue its request; that step calls End(false), and
// the caller learns of it from IsFailed.
int CCtrlMotion::Launch(EStep first) {
  run_.Go(first);
  run_.Call();
  Arm();
  return 0;
}

void CCtrlMotion::Begin() {
  done_ = 0;
  failed_ = 0;
  alarmStop_ = false;
}

// stopMs_ spans both stop steps, so failed tries to queue the stop use up the same limit as the
// wait for standstill.
void CCtrlMotion::GoStop() {
  run_.Go(EStep::kStopSend);
  stopMs_ = TimeGetMs();
}

// The posted flag is tested before the alarm code. The other way round, the code would end the run
// and leave no running command to turn into a stop. At the idle step a posted flag is just
// cleared, while a nonzero code still marks the last command failed.
void CCtrlMotion::CheckAlarm() {
  if (IsAlmOccurred(axis_)) {
    SetAlmOccurred(axis_, 0);
    if (!run_.Idle()) {
      // The axis is stopped; the command does not count as done.
      GoStop();
      alarmStop_ = true;
    }
  } else if (ItemWord(axis_, mi::ALMC) != 0) {
    End(false);
  }
}

// ---- Commands -------------------------------------------------------------------------------

int CCtrlMotion::ServoOn() {
  if (ChkIdle() != 0) return -1;
  Begin();
  return Launch(EStep::kServoOnSend);
}

int CCtrlMotion::HomeRtn() {
  if (ChkIdle() != 0) return -1;
  Begin();
  return Launch(EStep::kHomeSend);
}

int CCtrlMotion::MoveDirect(const SDirectMoveBlk& blk) {
  if (ChkIdle() != 0) return -1;
  Begin();
  // Kept as a member because the step that sends the block takes no arguments.
  blk_ = blk;
  return Launch(EStep::kDirectSend);
}

int CCtrlMotion::MovePnt(int n, int speedPct) {
  int32_t maxp = 0;
  GetMapItemLong(axis_, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
  // With MAXP 0 no position is accepted: even n = 0 is above -1.
  if (n < 0 || n > maxp - 1 || ChkIdle() != 0) return -1;
  if (speedPct < 1) speedPct = 1;
  if (speedPct > 100) speedPct = 100;
  Begin();
  // An alarm flag left from before would turn this move into a stop on the next tick.
  SetAlmOccurred(axis_, 0);
  LowerMoveFlags(axis_);
  // The percentage is scaled to 0..255 in whole numbers: 50 gives 12750 / 100 = 127, 1 gives 2 and
  // 100 gives 255.
  if (ModbusMakerCommand(axis_, CmdMovePnt, n, speedPct * 255 / 100, 0, 0, kModbusQuePrio) != 0) return -1;
  SetPcMotionActive(axis_, 1);
  run_.Go(EStep::kMoveWait);
  Arm();
  return 0;
}

// Has no idle test, so it takes over from a running command. Begin also lowers alarmStop_, so a
// stop asked for here can end done even if it replaces one made for an alarm.
int CCtrlMotion::Stop() {
  if (!ValidAxis(axis_)) return -1;
  Begin();
  GoStop();
  run_.Call();
  Arm();
  return 0;
}

// ---- Timer ----------------------------------------------------------------------------------------

void CCtrlMotion::OnTimer() {
  if (!ValidAxis(axis_)) return;
  if (timer_) timer_->stop();
  // The timer is armed again after the tick whatever the step did, which keeps the alarm and
  // connection checks going at the idle step.
  run_.Tick();
  Arm();
}

// ---- Steps ------------------------------------------------------------------------------------------

void CCtrlMotion::StpServoOnSend() {
  SetSrvCmdDone(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdServo, 1, 0, 0, 0, kModbusQuePrio) != 0) {
    End(false);
    return;
  }
  run_.Go(EStep::kServoOnAck);
}

void CCtrlMotion::StpServoOnAck() {
  if (IsSrvCmdDone(axis_)) {
    // Servo on gets its own time limit from here, apart from the one for the acknowledgement.
    startMs_ = TimeGetMs();
    run_.Go(EStep::kServoOnWait);
  } else if (Late(timing_.AckLimitMs)) {
    End(false);
  }
}

void CCtrlMotion::StpServoOnWait() {
  if (IsServoOn(axis_))
    End(true);
  else if (DiffTimeMs(TimeGetMs(), startMs_) >= timing_.ServoOnLimitMs)
    End(false);
}

void CCtrlMotion::StpServoOffSend() {
  SetSrvCmdDone(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdServo, 0, 0, 0, 0, kModbusQuePrio) != 0) {
    End(false);
    return;
  }
  run_.Go(EStep::kServoOffWait);
}

void CCtrlMotion::StpServoOffWait() {
  if (IsSrvCmdDone(axis_) && !IsServoOn(axis_))
    End(true);
  else if (Late(timing_.ServoOffLimitMs))
    End(false);
}

void CCtrlMotion::StpHomeSend() {
  LowerMoveFlags(axis_);
  int32_t org = 0;
  GetMapItemLong(axis_, mi::ORG.Area, mi::ORG.Item, 0, &org);
  // Only the low 16 bits of ORG go into the request, so -1 is sent as 0xFFFF.
  if (ModbusMakerCommand(axis_, CmdHomeRtn, org & 0xFFFF, 0, 0, 0, kModbusQuePrio) != 0) {
    End(false);
    return;
  }
  SetPcMotionActive(axis_, 1);
  run_.Go(EStep::kHomeWait);
}

// A received status does not end the wait while bit 11 (0x0800) is set. The received flag stays
// up, so later ticks look at the status image again until the bit clears or the limit passes.
void CCtrlMotion::StpHomeWait() {
  if (IsMoveEndStatRcvd(axis_)) {
    if (ItemWord(axis_, mi::DSSE) & (1u << 11)) {  // GHMS: the home return still runs
      if (Late(timing_.HomeLimitMs)) End(false);
      return;
    }
    End(IsHomeCmplt(axis_) != 0);
  } else if (IsMoveCmdFail(axis_) || Late(timing_.HomeLimitMs)) {
    End(false);
  }
}

void CCtrlMotion::StpDirectSend() {
  SetAlmOccurred(axis_, 0);
  LowerMoveFlags(axis_);
  if (ModbusDirectMove(axis_, blk_, kModbusQuePrio) != 0) {
    End(false);
    return;
  }
  SetPcMotionActive(axis_, 1);
  run_.Go(EStep::kMoveWait);
}

// Shared by MovePnt and MoveDirect. The servo and move-end bits count only once a status has
// arrived after the command, since the image before that may describe the previous move. A servo
// found off fails the move before its end bit is looked at.
void CCtrlMotion::StpMoveWait() {
  if (IsMoveEndStatRcvd(axis_)) {
    if (!IsServoOn(axis_))
      End(false);
    else if (IsMoveEnd(axis_))
      End(true);
    else if (Late(timing_.MoveLimitMs))
      End(false);
  } else if (IsMoveCmdFail(axis_) || Late(timing_.MoveLimitMs)) {
    End(false);
  }
}

void CCtrlMotion::StpStopSend() {
  // Lowered again on each try, so that the end status of the interrupted move is not taken for the
  // stop's.
  LowerMoveFlags(axis_);
  if (ModbusStopMove(axis_, 0, kModbusQuePrio) != 0) {
    // Tried again on the next tick, within the stop's time limit.
    if (DiffTimeMs(TimeGetMs(), stopMs_) >= timing_.StopLimitMs) End(false);
    return;
  }
  run_.Go(EStep::kStopWait);  // the stop's time limit runs on from the first try
}

// A stop made for an alarm ends failed even when the axis came to rest in time, because the
// command it cut short was not carried out.
void CCtrlMotion::StpStopWait() {
  // A status read after the stop was acknowledged: the image is fresh.
  if (IsMoveEndStatRcvd(axis_) && IsMoveEnd(axis_))
    End(!alarmStop_);
  else if (DiffTimeMs(TimeGetMs(), stopMs_) >= timing_.StopLimitMs)
    End(false);
}

}  // namespace tavi
