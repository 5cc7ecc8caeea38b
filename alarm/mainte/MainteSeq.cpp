#include "alarm/mainte/MainteSeq.h"

#include "alarm/mainte/MainteRules.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
}  // namespace

CMainteTargetSeq::CMainteTargetSeq(int axis)
    : axis_(axis),
      steps_{&CMainteTargetSeq::StepIdle,       &CMainteTargetSeq::StepRead,      &CMainteTargetSeq::StepWaitRead,
             &CMainteTargetSeq::StepWrite,      &CMainteTargetSeq::StepWaitWrite, &CMainteTargetSeq::StepStatBefore,
             &CMainteTargetSeq::StepWaitSave,   &CMainteTargetSeq::StepStatAfter} {}

CMainteTargetSeq::~CMainteTargetSeq() { Abort(); }

void CMainteTargetSeq::StartRead() {
  pausing_ = false;
  Goto(kReadTargets);
}

void CMainteTargetSeq::StartWrite(int target, uint32_t value) {
  target_ = target;
  value_[0] = uint16_t(value >> 16);
  value_[1] = uint16_t(value & 0xFFFF);
  SetParaWrt(true);
  pausing_ = false;
  Goto(kWrite);
}

void CMainteTargetSeq::Abort() {
  SetBusy(false);
  SetParaWrt(false);
  state_ = kIdle;
  pausing_ = false;
  gaugeVisible_ = false;
}

void CMainteTargetSeq::Goto(int state) {
  state_ = state;
  stepStartMs_ = TimeGetMs();
}

bool CMainteTargetSeq::Expired() const { return DiffTimeMs(TimeGetMs(), stepStartMs_) >= waitLimitMs_; }

// Only the bits this sequence set are cleared: another transfer of the axis
// keeps its own.
void CMainteTargetSeq::SetBusy(bool on) {
  if (axis_ < 0 || axis_ > 15 || on == ownBusy_) return;
  ownBusy_ = on;
  if (on) AxisBusyMask.fetch_or(int32_t(1) << axis_);
  else AxisBusyMask.fetch_and(~(int32_t(1) << axis_));
}

void CMainteTargetSeq::SetParaWrt(bool on) {
  if (axis_ < 0 || axis_ > 15 || on == ownParaWrt_) return;
  ownParaWrt_ = on;
  if (on) EnvSetting.ParaWrtAxisMask |= int32_t(1) << axis_;
  else EnvSetting.ParaWrtAxisMask &= ~(int32_t(1) << axis_);
}

void CMainteTargetSeq::Pause(void (CMainteTargetSeq::*then)()) {
  pausing_ = true;
  pauseStartMs_ = TimeGetMs();
  afterPause_ = then;
}

int CMainteTargetSeq::Tick() {
  if (pausing_) {
    if (DiffTimeMs(TimeGetMs(), pauseStartMs_) < kPauseMs) return kRunning;
    pausing_ = false;
    (this->*afterPause_)();
    return kRunning;
  }
  if (state_ == kIdle) return kRunning;
  if (!IsAxisCnct(axis_) || IsAxisCommErr(axis_)) {
    Abort();
    return kLost;
  }
  const int r = (this->*steps_[state_])();
  if (r == kRunning && state_ != kIdle && !pausing_ && Expired()) {
    Abort();
    return kLost;
  }
  return r;
}

int CMainteTargetSeq::StepIdle() { return kRunning; }

int CMainteTargetSeq::StepRead() {
  SetInfoRegCnt(axis_, 0);
  int reads = 0;
  for (const SMainteTarget& t : MainteTargetTbl) {
    uint16_t addr = 0;
    GetMapItemAddr(axis_, t.Area, t.Item, 0, &addr);
    if (addr == 0) continue;
    if (ModbusReadRegisters(axis_, addr, 2, kQueBulk) != 0) {
      Abort();
      return kReadFailed;
    }
    ++reads;
  }
  SetBusy(true);
  Goto(kWaitTargets);
  if (!restartPending_) {
    gaugeVisible_ = true;
    gaugeMax_ = 2 * reads;
    gaugePos_ = 0;
  }
  SetInfoRegExpct(axis_, 2 * reads);
  return kRunning;
}

int CMainteTargetSeq::StepWaitRead() {
  const int got = GetInfoRegCnt(axis_);
  gaugePos_ = restartPending_ ? got + 5 : got;
  if (got < GetInfoRegExpct(axis_)) return kRunning;
  SetBusy(false);
  state_ = kIdle;
  Pause(&CMainteTargetSeq::AfterReadPause);
  return kTargetsRead;
}

void CMainteTargetSeq::AfterReadPause() {
  gaugeVisible_ = false;
  gaugePos_ = 0;
}

int CMainteTargetSeq::StepWrite() {
  SetInfoRegCnt(axis_, 0);
  const SMainteTarget& t = MainteTargetTbl[target_];
  uint16_t addr = 0;
  GetMapItemAddr(axis_, t.Area, t.Item, 0, &addr);
  SetInfoRegExpct(axis_, 2);
  if (addr == 0 || ModbusWriteRegisters(axis_, addr, 2, value_, 0, kQueBulk) != 0) {
    // The buttons come back and the partner axis is free again.
    Abort();
    return kWriteFailed;
  }
  SetBusy(true);
  Goto(kWaitWrite);
  gaugeVisible_ = true;
  gaugeMax_ = kGaugeWriteMax;
  gaugePos_ = 0;
  return kRunning;
}

int CMainteTargetSeq::ReqStat() {
  SetCmdStatRcvd(axis_, 0);
  if (ModbusReqStat(axis_, kQueBulk) == 0) return kRunning;
  Abort();
  return kLost;
}

int CMainteTargetSeq::StepWaitWrite() {
  gaugePos_ = GetInfoRegCnt(axis_);
  if (GetInfoRegCnt(axis_) < GetInfoRegExpct(axis_)) return kRunning;
  Goto(kStatBeforeSave);
  return ReqStat();
}

int CMainteTargetSeq::StepStatBefore() {
  if (!IsCmdStatRcvd(axis_)) return kRunning;
  SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0) return ReqStat();
  gaugePos_ = 3;
  SetSaveCoilDone(axis_, 0);
  if (ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0) {
    Abort();
    return kLost;
  }
  Goto(kWaitSave);
  return kRunning;
}

int CMainteTargetSeq::StepWaitSave() {
  if (!IsSaveCoilDone(axis_)) return kRunning;
  gaugePos_ = 4;
  SetSaveCoilDone(axis_, 0);
  Goto(kStatAfterSave);
  return ReqStat();
}

int CMainteTargetSeq::StepStatAfter() {
  if (!IsCmdStatRcvd(axis_)) return kRunning;
  SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0) return ReqStat();
  gaugePos_ = 5;
  Pause(&CMainteTargetSeq::AfterSavePause);
  return kRunning;
}

void CMainteTargetSeq::AfterSavePause() {
  SetBusy(false);
  SetParaWrt(false);
  restartPending_ = true;
  Goto(kReadTargets);
}

}  // namespace tavi
