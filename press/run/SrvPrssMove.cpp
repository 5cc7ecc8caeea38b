/*
 * Turns button presses in the press run window into commands to one axis and follows each motion
 * until it ends. A click handler checks the preconditions, picks a send step and runs it at once;
 * that step issues the command and moves on to a wait step, which the timer ticks then poll
 * against the axis's status. The send steps for jog, inching and the direct move share the axis's
 * one move block, so each fills it before sending. Failures and finished motions lead back to the
 * idle step, which clears the PC-motion flag and unlocks the controls.
 */
#include "press/run/SrvPrssMove.h"

#include <algorithm>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQuePrio = 1;
constexpr int kErrNotTeach = 0x125;  // axis operation outside MANU teach mode
constexpr int kErrServoOff = 0x80;   // move command while the servo is off

}  // namespace

CSrvPrssMove::CSrvPrssMove(int axis, ISrvPrssRunUi& ui) : axis_(axis), ui_(ui), now_(TimeGetMs) {
  seq_.SetSteps(StepAt<EStep::kIdle>([this] { return StpIdle(); }),
                StepAt<EStep::kHomeSend>([this] { return StpHomeSend(); }),
                StepAt<EStep::kHomeWait>([this] { return StpHomeWait(); }),
                StepAt<EStep::kJogSend>([this] { return StpJogSend(); }),
                StepAt<EStep::kJogHold>([this] { return StpJogHold(); }),
                StepAt<EStep::kInchSend>([this] { return StpInchSend(); }),
                StepAt<EStep::kInchWait>([this] { return StpInchWait(); }),
                StepAt<EStep::kDirctSend>([this] { return StpDirctSend(); }),
                StepAt<EStep::kDirctWait>([this] { return StpDirctWait(); }),
                StepAt<EStep::kStopSend>([this] { return StpStopSend(); }),
                StepAt<EStep::kStopWait>([this] { return StpStopWait(); }),
                StepAt<EStep::kPrgHomeSend>([this] { return StpPrgHomeSend(); }),
                StepAt<EStep::kPrgHomeWait>([this] { return StpPrgHomeWait(); }),
                StepAt<EStep::kPrgStartSend>([this] { return StpPrgStartSend(); }),
                StepAt<EStep::kPrgRunWait>([this] { return StpPrgRunWait(); }));
  seq_.SetLost([this] { return !IsAxisCnct(axis_); });
  seq_.SetBeforeStep([this] { return LookAlarm(); });
  // A run that ends is idle; a lost axis leaves the controls usable and
  // nothing under way.
  seq_.SetEnded([this](CStepRunner::EEnd why, int) {
    if (why != CStepRunner::EEnd::kLost) return;
    lost_ = true;
    Unlock();
    SetPcMotionActive(axis_, 0);
    jogHeld_ = false;
  });
}

// The step can already be idle while the flag is still set, because several waits only switch the
// step. The flag falls when StpIdle runs on a later tick, so both have to be checked.
bool CSrvPrssMove::Idle() const { return !IsPcMotionActive(axis_) && Step() == EStep::kIdle; }

void CSrvPrssMove::Lock() { ui_.LockCtrl(true, jogHeld_, dir_); }
void CSrvPrssMove::Unlock() { ui_.LockCtrl(false, jogHeld_, dir_); }

bool CSrvPrssMove::Busy() {
  if (AxisBusyMask.load() == 0) return false;
  ui_.BusyBox();
  return true;
}

bool CSrvPrssMove::Teach() { return IsModeTeach(axis_) != 0; }

// Only the step changes here. The unlock and the clearing of the PC-motion flag follow when
// StpIdle runs on the next tick; callers that want the controls back at once call Unlock
// themselves.
int CSrvPrssMove::Fail() {
  seq_.Go(EStep::kIdle);
  return -1;
}

// Called before a command goes out, so that a result left over from an earlier move cannot satisfy
// Fresh and end the new wait too early.
void CSrvPrssMove::ClearMoveFlags() {
  SetMoveCmdDone(axis_, 0);
  SetMoveCmdFail(axis_, 0);
  SetMoveEndStatRcvd(axis_, 0);
}

bool CSrvPrssMove::Fresh() { return IsMoveEndStatRcvd(axis_) != 0; }

// Text that is not a whole number gives -1, which SendPrgCmd rejects together with numbers past
// the program count.
int CSrvPrssMove::PrgNo() {
  bool ok = false;
  const int n = ui_.PrgNoText().trimmed().toInt(&ok);
  return ok ? n : -1;
}

// The margin is in 0.01 mm and is applied before the change of scale. With LIMM 10000 the upper
// bound is 9980, or 99800 on an axis with three position decimals.
int32_t CSrvPrssMove::MarginLim(int dir) const {
  int32_t lim = dir > 0 ? MapItemLong(axis_, mi::LIMM) - kLimMargin : MapItemLong(axis_, mi::LIML) + kLimMargin;
  if (PosDecimals(axis_) == 3) lim *= 10;
  return lim;
}

// Pass clear as true before filling the block, or false when target, speed and CTLF are already in
// it, as in StpJogSend; clearing there would wipe them. INP is scaled like the positions.
void CSrvPrssMove::FillBlkDefaults(bool clear) {
  SMvCmdBlk& b = AxisMotionOf(axis_)->MvCmdBlk;
  if (clear) b = SMvCmdBlk{};
  const int32_t acmd = MapItemLong(axis_, mi::ACMD);
  b.ACMD = b.DCMD = acmd;
  b.INP = MapItemLong(axis_, mi::INP) * (PosDecimals(axis_) == 3 ? 10 : 1);
  b.SPOW = int16_t(MapItemLong(axis_, mi::SPOW) & 0xFFFF);
  b.DPOW = int16_t(MapItemLong(axis_, mi::DPOW) & 0xFFFF);
}

int CSrvPrssMove::SendBlk() { return SendDirectMove(axis_, AxisMotionOf(axis_)->MvCmdBlk); }

// Returns true even if the first step fails, because the timer still has to run once more for
// StpIdle to unlock the controls.
bool CSrvPrssMove::StartStep(EStep s) {
  seq_.Go(s);
  Lock();
  RunStep();
  return true;
}

int CSrvPrssMove::RunStep() { return seq_.Call(); }

// lost_ is reset first and set again by the ended callback if this tick finds the axis gone.
bool CSrvPrssMove::Tick() {
  lost_ = false;
  seq_.Tick();
  return !lost_;
}

// The alarm flag is consumed here, so one alarm stops a motion once. With the PC-motion flag
// clear, an idle machine or a stop already being waited for is left alone.
int CSrvPrssMove::LookAlarm() {
  if (IsAlmOccurred(axis_)) {
    SetAlmOccurred(axis_, 0);
    if (IsPcMotionActive(axis_) || (Step() != EStep::kIdle && Step() != EStep::kStopWait)) {
      Unlock();
      ui_.ReleaseStopButtons();
      StpStopSend();
      // StpStopSend may just have moved to kStopWait. Going to idle afterwards overrides that, so
      // after an alarm nothing waits for the move to end.
      seq_.Go(EStep::kIdle);
      SetPcMotionActive(axis_, 0);
    }
  }
  return 0;
}

// ---- Steps ----------------------------------------------------------------------

int CSrvPrssMove::StpIdle() {
  SetPcMotionActive(axis_, 0);
  Unlock();
  return 0;
}

int CSrvPrssMove::StpHomeSend() {
  ClearMoveFlags();
  if (ModbusMakerCommand(axis_, CmdHomeRtn, MapItemLong(axis_, mi::ORG) & 0xFFFF, 0, 0, 0, kQuePrio) != 0)
    return Fail();
  // Set only once the command was accepted; a refused one goes back to idle without the flag being
  // raised here.
  SetPcMotionActive(axis_, 1);
  seq_.Go(EStep::kHomeWait);
  return 0;
}

int CSrvPrssMove::StpHomeWait() {
  // Without a fresh status, an old home-complete flag would end the wait at once. DSSE bit 11
  // being clear ends it too, even if home was not completed.
  if (Fresh() && (IsHomeCmplt(axis_) || !(MapItemVal(axis_, mi::DSSE) & (1u << 11)))) seq_.Go(EStep::kIdle);
  return 0;
}

int CSrvPrssMove::StpJogSend() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  SMvCmdBlk& b = m.MvCmdBlk;
  // With home known, the jog aims at the absolute limit less the margin. Without it there is no
  // valid absolute position, so it runs a very long relative distance until the stop.
  if (IsHomeCmplt(axis_)) {
    b.PCMD = MarginLim(dir_);
    b.CTLF = 0;
  } else {
    b.PCMD = dir_ > 0 ? kJogFar : -kJogFar;
    b.CTLF = kCtlfRelative;
  }
  int32_t v = 0;
  if (!EdtScaled(ui_.EdtText(kEdtJogVel), 2, &v)) return Fail();
  const int32_t minv = MapItemLong(axis_, mi::MINV), maxv = MapItemLong(axis_, mi::MAXV);
  const int32_t typed = v;
  // The order matters. With MINV 500 and MAXV 20000, a typed 150.00 reads as 15000, exceeds the
  // cap and becomes 500, not 10000. MAXV comes last, so it wins over the other two.
  if (v < minv) v = minv;
  if (v > kJogVelCap) v = minv;
  if (v > maxv) v = maxv;
  if (v != typed) ui_.SetEdtText(kEdtJogVel, ScaledText(v, 2));
  b.VCMD = v;
  FillBlkDefaults(false);
  if (SendBlk() != 0) return Fail();
  m.TimePhase = now_();
  seq_.Go(EStep::kJogHold);
  return 0;
}

// The stop goes out in the same call that notices the release, without losing a tick.
int CSrvPrssMove::StpJogHold() {
  if (jogHeld_) return 0;
  seq_.Go(EStep::kStopSend);
  return StpStopSend();
}

int CSrvPrssMove::StpInchSend() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  FillBlkDefaults(true);
  SMvCmdBlk& b = m.MvCmdBlk;
  int32_t milli = 0;
  if (!EdtScaled(ui_.EdtText(kEdtInchDist), 3, &milli)) return Fail();
  if (milli < 1) {
    milli = 1;
    ui_.SetEdtText(kEdtInchDist, QStringLiteral("0.001"));
  } else if (milli > 1000) {
    milli = 1000;
    ui_.SetEdtText(kEdtInchDist, QStringLiteral("1"));
  }
  const int dec = PosDecimals(axis_);
  // The distance is held in thousandths. With two position decimals it is rounded to hundredths,
  // so 0.125 is 125 and becomes 13.
  int32_t d = dec == 3 ? milli : (milli + 5) / 10;
  if (dir_ < 0) d = -d;
  b.PCMD = d;
  b.CTLF = kCtlfRelative;
  // An inch that would pass the margin becomes an absolute move to it. From 9900 with a step of
  // 100 and a bound of 9980, the target 10000 is too far, so 9980 is sent with CTLF 0.
  if (IsHomeCmplt(axis_)) {
    const int32_t pnow = MapItemLong(axis_, mi::PNOW), lim = MarginLim(dir_);
    if ((dir_ > 0 && pnow + d > lim) || (dir_ < 0 && pnow + d < lim)) {
      b.PCMD = lim;
      b.CTLF = 0;
    }
  }
  b.VCMD = MapItemLong(axis_, mi::VCMD);
  if (SendBlk() != 0) return Fail();
  m.IntvPhase = kInchToJogMs;
  m.TimePhase = now_();
  seq_.Go(EStep::kInchWait);
  return 0;
}

// Releasing the button during an inch sends no stop; the step just goes idle. If it is still held
// after kInchToJogMs, the next tick sends a jog in the same direction.
int CSrvPrssMove::StpInchWait() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  if (!jogHeld_) {
    seq_.Go(EStep::kIdle);
    return 0;
  }
  if (DiffTimeMs(now_(), m.TimePhase) >= m.IntvPhase) {
    m.IdxJogSpd = -1;
    mode_ = kModeJog;
    seq_.Go(EStep::kJogSend);
  }
  return 0;
}

int CSrvPrssMove::StpDirctSend() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  FillBlkDefaults(true);
  SMvCmdBlk& b = m.MvCmdBlk;
  const int dec = PosDecimals(axis_);
  int32_t p = 0;
  if (!EdtScaled(ui_.EdtText(kEdtDirctPos), dec, &p)) {
    Unlock();
    return Fail();
  }
  const int32_t hi = MarginLim(1), lo = MarginLim(-1);
  const int32_t typedP = p;
  // std::clamp needs its lower bound not above the upper one. With LIML 0 and LIMM 30 the margins
  // cross at 20 and 10; the lower bound then drops to 10 and the result is 10.
  p = std::clamp(p, std::min(lo, hi), hi);
  if (p != typedP) ui_.SetEdtText(kEdtDirctPos, ScaledText(p, dec));
  b.PCMD = p;
  b.CTLF = 0;
  int32_t v = 0;
  if (!EdtScaled(ui_.EdtText(kEdtDirctVel), 2, &v)) {
    Unlock();
    return Fail();
  }
  const int32_t typedV = v;
  v = std::max(v, MapItemLong(axis_, mi::MINV));
  v = std::min(v, MapItemLong(axis_, mi::MAXV));
  if (v != typedV) ui_.SetEdtText(kEdtDirctVel, ScaledText(v, 2));
  b.VCMD = v;
  ClearMoveFlags();
  if (SendBlk() != 0) {
    Unlock();
    return Fail();
  }
  seq_.Go(EStep::kDirctWait);
  Lock();
  return 0;
}

// Neither ended nor refused means the motion is still running, so the step stays. The end is
// tested before the refusal and wins if both are reported.
int CSrvPrssMove::WaitEnd(bool ended) {
  if (!Fresh()) return 0;
  if (ended) {
    Unlock();
    seq_.Go(EStep::kIdle);
  } else if (IsMoveCmdFail(axis_)) {
    Unlock();
    return Fail();
  }
  return 0;
}

int CSrvPrssMove::StpDirctWait() { return WaitEnd(IsMoveEnd(axis_) != 0); }

int CSrvPrssMove::StpStopSend() {
  ClearMoveFlags();
  // If the stop cannot be queued, the step is left as it is; when that is kStopSend, the next tick
  // tries again.
  if (ModbusStopMove(axis_, 0, kQuePrio) == 0) seq_.Go(EStep::kStopWait);
  return 0;
}

int CSrvPrssMove::StpStopWait() {
  // Unlike the other waits, this one does not ask for a fresh status, and an active alarm ends it
  // as well.
  if (IsMoveEnd(axis_) || MapItemVal(axis_, mi::ALMC) != 0) {
    seq_.Go(EStep::kIdle);
    Unlock();
  }
  return 0;
}

int CSrvPrssMove::SendPrgCmd(int cmd, EStep waitStep) {
  ClearMoveFlags();
  const int n = PrgNo();
  // Valid numbers run from 0 to prgCnt_ - 1, so 0 to 63 with the default count.
  if (n < 0 || n >= prgCnt_) return Fail();
  if (ModbusMakerCommand(axis_, cmd, n, 0, 0, 0, kQuePrio) != 0) return Fail();
  SetPcMotionActive(axis_, 1);
  seq_.Go(waitStep);
  return 0;
}

int CSrvPrssMove::StpPrgHomeSend() {
  return SendPrgCmd(CmdPrgHomeRtn, EStep::kPrgHomeWait);
}

int CSrvPrssMove::StpPrgHomeWait() {
  return WaitEnd(IsPrgHomeCmplt(axis_) || !(MapItemVal(axis_, mi::PPST) & (1u << 4)));
}

int CSrvPrssMove::StpPrgStartSend() {
  if (ui_.LinkChecked() && EnvSetting.SmplActive && EnvSetting.SmplAxis == axis_) {
    const PrssEngine e = engine_ ? engine_() : PrssEngine::None;
    // Without an engine no recording can start: the start ends here
    // instead of waiting for data that never comes.
    if (e == PrssEngine::None) {
      Unlock();
      return Fail();
    }
    // Leaving the step unchanged makes each tick ask again, so the program start is held back
    // until the engine reads data.
    if (e == PrssEngine::Waiting) return 0;
  }
  return SendPrgCmd(CmdPrgStart, EStep::kPrgRunWait);
}

int CSrvPrssMove::StpPrgRunWait() { return WaitEnd(!(MapItemVal(axis_, mi::PPST) & (1u << 1))); }

// ---- Operations --------------------------------------------------------------------

void CSrvPrssMove::ServoClick() {
  if (Busy()) return;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return;
  }
  // Toggles the servo outside the step machine: no step changes and no wait follows.
  ModbusMakerCommand(axis_, CmdServo, IsServoOn(axis_) ? 0 : 1, 0, 0, 0, kQuePrio);
}

bool CSrvPrssMove::HomeClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == EStep::kHomeWait) return false;
  return StartStep(EStep::kHomeSend);
}

// Has no busy, teach-mode or step check, so a reset can be requested in states where the other
// buttons refuse.
void CSrvPrssMove::AlarmClick() { ModbusMakerCommand(axis_, CmdReset, 0, 0, 0, 0, kQuePrio); }

bool CSrvPrssMove::PrgHomeClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == EStep::kHomeWait) return false;
  return StartStep(EStep::kPrgHomeSend);
}

bool CSrvPrssMove::PlayClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == EStep::kHomeWait) return false;
  if (!IsServoOn(axis_)) {
    ui_.ErrBox(kErrServoOff);
    return false;
  }
  // Must come before StartStep, which runs the start step at once and already asks for the engine
  // state there.
  if (ui_.LinkChecked() && engine_ && engine_() == PrssEngine::Waiting) ui_.StartRecording();
  return StartStep(EStep::kPrgStartSend);
}

bool CSrvPrssMove::StopClick() {
  seq_.Go(EStep::kStopSend);
  StpStopSend();
  ui_.ReleaseStopButtons();
  // Cleared before Unlock, which passes the held state on to the window.
  jogHeld_ = false;
  Unlock();
  // With no PC motion under way there is nothing to wait for, so the stop wait is skipped.
  if (!IsPcMotionActive(axis_)) seq_.Go(EStep::kIdle);
  return true;
}

bool CSrvPrssMove::PlayTeachClick() {
  if (AxisBusyMask.load() != 0) {
    ui_.BusyBox();
    return false;
  }
  // Only empty boxes are refused here. Text that is not a number is caught in StpDirctSend, which
  // also pulls values into range.
  if (!Teach() || !IsHomeCmplt(axis_) || MapItemVal(axis_, mi::ALMC) != 0 || Step() != EStep::kIdle ||
      ui_.EdtText(kEdtDirctPos).trimmed().isEmpty() || ui_.EdtText(kEdtDirctVel).trimmed().isEmpty())
    return false;
  mode_ = kModeDirct;
  seq_.Go(EStep::kDirctSend);
  SetPcMotionActive(axis_, 1);
  Lock();
  RunStep();
  return true;
}

bool CSrvPrssMove::JogDown(int dir, bool jog) {
  if (Step() != EStep::kIdle || !Teach()) return false;
  if (MapItemVal(axis_, mi::ALMC) != 0) return false;
  // Direction and held state are set before Lock and RunStep because both use them. A dir of 0
  // counts as negative.
  dir_ = dir > 0 ? 1 : -1;
  if (SAxisMotion* m = AxisMotionOf(axis_)) m->DirJog = dir_;
  mode_ = jog ? kModeJog : kModeInch;
  jogHeld_ = true;
  SetPcMotionActive(axis_, 1);
  seq_.Go(jog ? EStep::kJogSend : EStep::kInchSend);
  Lock();
  RunStep();
  return true;
}

// Calls without a held button do nothing, so several release events for one press are harmless.
// During an inch the release is noticed by StpInchWait on a tick.
void CSrvPrssMove::JogUp() {
  if (!jogHeld_) return;
  jogHeld_ = false;
  // Stop a jog at once rather than on the next tick.
  if (Step() == EStep::kJogHold) RunStep();
}

}  // namespace tavi
