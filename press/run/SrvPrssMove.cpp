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
  seq_.SetSteps({[this] { return StpIdle(); }, [this] { return StpHomeSend(); }, [this] { return StpHomeWait(); },
                 [this] { return StpJogSend(); }, [this] { return StpJogHold(); }, [this] { return StpInchSend(); },
                 [this] { return StpInchWait(); }, [this] { return StpDirctSend(); },
                 [this] { return StpDirctWait(); }, [this] { return StpStopSend(); },
                 [this] { return StpStopWait(); }, [this] { return StpPrgHomeSend(); },
                 [this] { return StpPrgHomeWait(); }, [this] { return StpPrgStartSend(); },
                 [this] { return StpPrgRunWait(); }});
  seq_.SetLost([this] { return !IsAxisCnct(axis_); });
  seq_.SetBeforeStep([this] { return LookAlarm(); });
  // A failed step has gone idle itself; a lost axis leaves the controls
  // usable and nothing under way.
  seq_.SetEnded([this](CStepRunner::EEnd why, int) {
    if (why != CStepRunner::EEnd::kLost) return;
    lost_ = true;
    Unlock();
    SetStep(kStpIdle);
    SetPcMotionActive(axis_, 0);
    jogHeld_ = false;
  });
}

int CSrvPrssMove::Step() const {
  const SAxisMotion* m = AxisMotionOf(axis_);
  return m ? m->StepMove : 0;
}

bool CSrvPrssMove::Idle() const { return !IsPcMotionActive(axis_) && Step() == 0; }

void CSrvPrssMove::SetStep(int s) {
  if (SAxisMotion* m = AxisMotionOf(axis_)) m->StepMove = s;
}

void CSrvPrssMove::Lock() { ui_.LockCtrl(true, jogHeld_, dir_); }
void CSrvPrssMove::Unlock() { ui_.LockCtrl(false, jogHeld_, dir_); }

bool CSrvPrssMove::Busy() {
  if (AxisBusyMask.load() == 0) return false;
  ui_.BusyBox();
  return true;
}

bool CSrvPrssMove::Teach() { return IsModeTeach(axis_) != 0; }

int CSrvPrssMove::Fail() {
  SetStep(kStpIdle);
  return -1;
}

void CSrvPrssMove::ClearMoveFlags() {
  SetMoveCmdDone(axis_, 0);
  SetMoveCmdFail(axis_, 0);
  SetMoveEndStatRcvd(axis_, 0);
}

bool CSrvPrssMove::Fresh() { return IsMoveEndStatRcvd(axis_) != 0; }

int CSrvPrssMove::PrgNo() {
  bool ok = false;
  const int n = ui_.PrgNoText().trimmed().toInt(&ok);
  return ok ? n : -1;
}

int32_t CSrvPrssMove::MarginLim(int dir) const {
  int32_t lim = dir > 0 ? MapItemLong(axis_, mi::LIMM) - kLimMargin : MapItemLong(axis_, mi::LIML) + kLimMargin;
  if (PosDecimals(axis_) == 3) lim *= 10;
  return lim;
}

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

bool CSrvPrssMove::StartStep(int s) {
  SetStep(s);
  Lock();
  RunStep();
  return true;
}

int CSrvPrssMove::Sync() {
  const int s = Step();
  if (s < 0 || s >= kQntSrvPrssStp) return Fail();
  if (s != seq_.Step()) seq_.Go(s);
  return 0;
}

int CSrvPrssMove::RunStep() {
  if (const int r = Sync(); r != 0) return r;
  return seq_.Call();
}

bool CSrvPrssMove::Tick() {
  lost_ = false;
  seq_.Tick();
  return !lost_;
}

int CSrvPrssMove::LookAlarm() {
  if (IsAlmOccurred(axis_)) {
    SetAlmOccurred(axis_, 0);
    const int s = Step();
    if (IsPcMotionActive(axis_) || (s != kStpIdle && s != kStpStopWait)) {
      Unlock();
      ui_.ReleaseStopButtons();
      StpStopSend();
      SetStep(kStpIdle);
      SetPcMotionActive(axis_, 0);
    }
  }
  return Sync();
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
  SetPcMotionActive(axis_, 1);
  SetStep(kStpHomeWait);
  return 0;
}

int CSrvPrssMove::StpHomeWait() {
  if (Fresh() && (IsHomeCmplt(axis_) || !(MapItemVal(axis_, mi::DSSE) & (1u << 11)))) SetStep(kStpIdle);
  return 0;
}

int CSrvPrssMove::StpJogSend() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  SMvCmdBlk& b = m.MvCmdBlk;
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
  if (v < minv) v = minv;
  if (v > kJogVelCap) v = minv;
  if (v > maxv) v = maxv;
  if (v != typed) ui_.SetEdtText(kEdtJogVel, ScaledText(v, 2));
  b.VCMD = v;
  FillBlkDefaults(false);
  if (SendBlk() != 0) return Fail();
  m.TimePhase = now_();
  SetStep(kStpJogHold);
  return 0;
}

int CSrvPrssMove::StpJogHold() {
  if (jogHeld_) return 0;
  SetStep(kStpStopSend);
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
  int32_t d = dec == 3 ? milli : (milli + 5) / 10;
  if (dir_ < 0) d = -d;
  b.PCMD = d;
  b.CTLF = kCtlfRelative;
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
  SetStep(kStpInchWait);
  return 0;
}

int CSrvPrssMove::StpInchWait() {
  SAxisMotion& m = *AxisMotionOf(axis_);
  if (!jogHeld_) {
    SetStep(kStpIdle);
    return 0;
  }
  if (DiffTimeMs(now_(), m.TimePhase) >= m.IntvPhase) {
    m.IdxJogSpd = -1;
    mode_ = kModeJog;
    SetStep(kStpJogSend);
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
  SetStep(kStpDirctWait);
  Lock();
  return 0;
}

int CSrvPrssMove::WaitEnd(bool ended) {
  if (!Fresh()) return 0;
  if (ended) {
    Unlock();
    SetStep(kStpIdle);
  } else if (IsMoveCmdFail(axis_)) {
    Unlock();
    return Fail();
  }
  return 0;
}

int CSrvPrssMove::StpDirctWait() { return WaitEnd(IsMoveEnd(axis_) != 0); }

int CSrvPrssMove::StpStopSend() {
  ClearMoveFlags();
  if (ModbusStopMove(axis_, 0, kQuePrio) == 0) SetStep(kStpStopWait);
  return 0;
}

int CSrvPrssMove::StpStopWait() {
  if (IsMoveEnd(axis_) || MapItemVal(axis_, mi::ALMC) != 0) {
    SetStep(kStpIdle);
    Unlock();
  }
  return 0;
}

int CSrvPrssMove::SendPrgCmd(int cmd, int waitStep) {
  ClearMoveFlags();
  const int n = PrgNo();
  if (n < 0 || n >= prgCnt_) return Fail();
  if (ModbusMakerCommand(axis_, cmd, n, 0, 0, 0, kQuePrio) != 0) return Fail();
  SetPcMotionActive(axis_, 1);
  SetStep(waitStep);
  return 0;
}

int CSrvPrssMove::StpPrgHomeSend() {
  return SendPrgCmd(CmdPrgHomeRtn, kStpPrgHomeWait);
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
    if (e == PrssEngine::Waiting) return 0;
  }
  return SendPrgCmd(CmdPrgStart, kStpPrgRunWait);
}

int CSrvPrssMove::StpPrgRunWait() { return WaitEnd(!(MapItemVal(axis_, mi::PPST) & (1u << 1))); }

// ---- Operations --------------------------------------------------------------------

void CSrvPrssMove::ServoClick() {
  if (Busy()) return;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return;
  }
  ModbusMakerCommand(axis_, CmdServo, IsServoOn(axis_) ? 0 : 1, 0, 0, 0, kQuePrio);
}

bool CSrvPrssMove::HomeClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == kStpHomeWait) return false;
  return StartStep(kStpHomeSend);
}

void CSrvPrssMove::AlarmClick() { ModbusMakerCommand(axis_, CmdReset, 0, 0, 0, 0, kQuePrio); }

bool CSrvPrssMove::PrgHomeClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == kStpHomeWait) return false;
  return StartStep(kStpPrgHomeSend);
}

bool CSrvPrssMove::PlayClick() {
  if (Busy()) return false;
  if (!Teach()) {
    ui_.ErrBox(kErrNotTeach);
    return false;
  }
  if (MapItemVal(axis_, mi::ALMC) != 0 || Step() == kStpHomeWait) return false;
  if (!IsServoOn(axis_)) {
    ui_.ErrBox(kErrServoOff);
    return false;
  }
  if (ui_.LinkChecked() && engine_ && engine_() == PrssEngine::Waiting) ui_.StartRecording();
  return StartStep(kStpPrgStartSend);
}

bool CSrvPrssMove::StopClick() {
  SetStep(kStpStopSend);
  StpStopSend();
  ui_.ReleaseStopButtons();
  jogHeld_ = false;
  Unlock();
  if (!IsPcMotionActive(axis_)) SetStep(kStpIdle);
  return true;
}

bool CSrvPrssMove::PlayTeachClick() {
  if (AxisBusyMask.load() != 0) {
    ui_.BusyBox();
    return false;
  }
  if (!Teach() || !IsHomeCmplt(axis_) || MapItemVal(axis_, mi::ALMC) != 0 || Step() != kStpIdle ||
      ui_.EdtText(kEdtDirctPos).trimmed().isEmpty() || ui_.EdtText(kEdtDirctVel).trimmed().isEmpty())
    return false;
  mode_ = kModeDirct;
  SetStep(kStpDirctSend);
  SetPcMotionActive(axis_, 1);
  Lock();
  RunStep();
  return true;
}

bool CSrvPrssMove::JogDown(int dir, bool jog) {
  if (Step() != kStpIdle || !Teach()) return false;
  if (MapItemVal(axis_, mi::ALMC) != 0) return false;
  dir_ = dir > 0 ? 1 : -1;
  if (SAxisMotion* m = AxisMotionOf(axis_)) m->DirJog = dir_;
  mode_ = jog ? kModeJog : kModeInch;
  jogHeld_ = true;
  SetPcMotionActive(axis_, 1);
  SetStep(jog ? kStpJogSend : kStpInchSend);
  Lock();
  RunStep();
  return true;
}

void CSrvPrssMove::JogUp() {
  if (!jogHeld_) return;
  jogHeld_ = false;
  // Stop a jog at once rather than on the next tick.
  if (Step() == kStpJogHold) RunStep();
}

}  // namespace tavi
