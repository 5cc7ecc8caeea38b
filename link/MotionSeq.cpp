#include "link/MotionSeq.h"

#include <QObject>
#include <QTimer>

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

std::atomic<uint16_t> CtrlMotionAxisMask{0};

constexpr int kQuePrio = 1;

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

uint16_t ItemVal(int axis, MapItemRef it) {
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
    : axis_(axis), timing_(timing),
      steps_{&CCtrlMotion::StpIdle,        &CCtrlMotion::StpServoOnSend, &CCtrlMotion::StpServoOnAck,
             &CCtrlMotion::StpServoOnWait, &CCtrlMotion::StpServoOffSend, &CCtrlMotion::StpServoOffWait,
             &CCtrlMotion::StpHomeSend,    &CCtrlMotion::StpHomeWait,    &CCtrlMotion::StpDirectSend,
             &CCtrlMotion::StpMoveWait,    &CCtrlMotion::StpStopSend,    &CCtrlMotion::StpStopWait} {
  if (!ValidAxis(axis_)) return;
  timer_ = new QTimer(owner);
  timer_->setInterval(static_cast<int>(timing_.TickMs));
  QObject::connect(timer_.data(), &QTimer::timeout, [this] { OnTimer(); });
  CtrlMotionAxisMask.fetch_or(static_cast<uint16_t>(1u << axis_));
}

CCtrlMotion::~CCtrlMotion() {
  if (!ValidAxis(axis_)) return;
  delete timer_.data();
  CtrlMotionAxisMask.fetch_and(static_cast<uint16_t>(~(1u << axis_)));
}

int CCtrlMotion::ChkIdle() const { return (ValidAxis(axis_) && step_ == kStpIdle) ? 0 : -1; }

void CCtrlMotion::Go(int step) {
  step_ = step;
  stepMs_ = TimeGetMs();
}

void CCtrlMotion::End(bool ok) {
  step_ = kStpIdle;
  SetPcMotionActive(axis_, 0);
  done_ = ok ? 1 : 0;
  failed_ = ok ? 0 : 1;
  alarmStop_ = false;
}

bool CCtrlMotion::Late(uint32_t limitMs) const { return DiffTimeMs(TimeGetMs(), stepMs_) >= limitMs; }

void CCtrlMotion::Begin() {
  done_ = 0;
  failed_ = 0;
  alarmStop_ = false;
}

void CCtrlMotion::StartTimer() {
  if (timer_) timer_->start();
}

// ---- Commands -------------------------------------------------------------------------------

int CCtrlMotion::ServoOn() {
  if (ChkIdle() != 0) return -1;
  Begin();
  StpServoOnSend();
  StartTimer();
  return 0;
}

int CCtrlMotion::HomeRtn() {
  if (ChkIdle() != 0) return -1;
  Begin();
  StpHomeSend();
  StartTimer();
  return 0;
}

int CCtrlMotion::MoveDirect(const SDirectMoveBlk& blk) {
  if (ChkIdle() != 0) return -1;
  Begin();
  blk_ = blk;
  StpDirectSend();
  StartTimer();
  return 0;
}

int CCtrlMotion::MovePnt(int n, int speedPct) {
  int32_t maxp = 0;
  GetMapItemLong(axis_, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
  if (n < 0 || n > maxp - 1 || ChkIdle() != 0) return -1;
  if (speedPct < 1) speedPct = 1;
  if (speedPct > 100) speedPct = 100;
  Begin();
  SetAlmOccurred(axis_, 0);
  LowerMoveFlags(axis_);
  if (ModbusMakerCommand(axis_, CmdMovePnt, n, speedPct * 255 / 100, 0, 0, kQuePrio) != 0) return -1;
  SetPcMotionActive(axis_, 1);
  Go(kStpMoveWait);
  StartTimer();
  return 0;
}

int CCtrlMotion::Stop() {
  if (!ValidAxis(axis_)) return -1;
  Begin();
  Go(kStpStopSend);
  StpStopSend();
  StartTimer();
  return 0;
}

// ---- Timer ----------------------------------------------------------------------------------------

void CCtrlMotion::OnTimer() {
  if (!timer_) return;
  timer_->stop();
  if (!IsAxisCnct(axis_)) End(false);
  if (step_ < 0 || step_ >= kQntStep) step_ = kStpIdle;
  if (IsAlmOccurred(axis_)) {
    SetAlmOccurred(axis_, 0);
    if (step_ != kStpIdle) {
      // The axis is stopped; the command does not count as done.
      Go(kStpStopSend);
      alarmStop_ = true;
    }
  } else if (ItemVal(axis_, mi::ALMC) != 0) {
    End(false);
  }
  (this->*steps_[step_])();
  if (timer_) timer_->start();
}

// ---- Steps ------------------------------------------------------------------------------------------

void CCtrlMotion::StpServoOnSend() {
  SetSrvCmdDone(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdServo, 1, 0, 0, 0, kQuePrio) != 0) {
    End(false);
    return;
  }
  Go(kStpServoOnAck);
}

void CCtrlMotion::StpServoOnAck() {
  if (IsSrvCmdDone(axis_)) {
    startMs_ = TimeGetMs();
    Go(kStpServoOnWait);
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
  if (ModbusMakerCommand(axis_, CmdServo, 0, 0, 0, 0, kQuePrio) != 0) {
    End(false);
    return;
  }
  Go(kStpServoOffWait);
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
  if (ModbusMakerCommand(axis_, CmdHomeRtn, org & 0xFFFF, 0, 0, 0, kQuePrio) != 0) {
    End(false);
    return;
  }
  SetPcMotionActive(axis_, 1);
  Go(kStpHomeWait);
}

void CCtrlMotion::StpHomeWait() {
  if (IsMoveEndStatRcvd(axis_)) {
    if (ItemVal(axis_, mi::DSSE) & (1u << 11)) {  // GHMS: the home return still runs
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
  if (ModbusDirectMove(axis_, blk_, kQuePrio) != 0) {
    End(false);
    return;
  }
  SetPcMotionActive(axis_, 1);
  Go(kStpMoveWait);
}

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
  LowerMoveFlags(axis_);
  if (ModbusStopMove(axis_, 0, kQuePrio) != 0) {
    // Tried again on the next tick, within the stop's time limit.
    if (Late(timing_.StopLimitMs)) End(false);
    return;
  }
  step_ = kStpStopWait;  // the stop's time limit runs on from the first try
}

void CCtrlMotion::StpStopWait() {
  // A status read after the stop was acknowledged: the image is fresh.
  if (IsMoveEndStatRcvd(axis_) && IsMoveEnd(axis_))
    End(!alarmStop_);
  else if (Late(timing_.StopLimitMs))
    End(false);
}

}  // namespace tavi
