/*
 * Drives one axis's threshold transfers as a chain of small steps, run from Tick() and handing
 * over with run_.Go(). A read queues its requests, counts the registers that come back and pauses;
 * a write sends the value, polls the status, saves, polls again, pauses and then enters the read
 * chain itself. A step returns kRunning to go on or a negative result, which ends the run through
 * the SetEnded handler, where Abort() gives back what is held.
 */
#include "alarm/mainte/MainteSeq.h"

#include "alarm/mainte/MainteRules.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
}  // namespace

CMainteTargetSeq::CMainteTargetSeq(int axis) : axis_(axis) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kReadTargets>([this] { return StepRead(); }),
                StepAt<EStep::kWaitTargets>([this] { return StepWaitRead(); }),
                StepAt<EStep::kWrite>([this] { return StepWrite(); }),
                StepAt<EStep::kWaitWrite>([this] { return StepWaitWrite(); }),
                StepAt<EStep::kStatBeforeSave>([this] { return StepStatBefore(); }),
                StepAt<EStep::kWaitSave>([this] { return StepWaitSave(); }),
                StepAt<EStep::kStatAfterSave>([this] { return StepStatAfter(); }),
                StepAt<EStep::kPauseAfterRead>([this] {
                  if (run_.Late(kPauseMs)) AfterReadPause();
                  return 0;
                }),
                StepAt<EStep::kPauseAfterSave>([this] {
                  if (run_.Late(kPauseMs)) AfterSavePause();
                  return 0;
                }));
  // A pause is not cut short: the store it follows is done.
  run_.SetLost([this] { return !Pausing() && (!IsAxisCnct(axis_) || IsAxisCommErr(axis_)); });
  // A step that fails ends with its result; a lost axis with kLost.
  run_.SetEnded([this](CStepRunner::EEnd why, int code) {
    Abort();
    result_ = why == CStepRunner::EEnd::kFailed ? code : kLost;
  });
}

CMainteTargetSeq::~CMainteTargetSeq() { Abort(); }

CMainteTargetSeq::EStep CMainteTargetSeq::State() const {
  switch (run_.Step()) {
    case EStep::kPauseAfterRead:
      return EStep::kIdle;
    case EStep::kPauseAfterSave:
      return EStep::kStatAfterSave;
    default:
      return run_.Step();
  }
}

void CMainteTargetSeq::StartRead() { run_.Start(EStep::kReadTargets); }

// target must be a valid index of MainteTargetTbl, since StepWrite() indexes the table with it
// directly. The value goes out high word first: 0x00012345 becomes 0x0001 and 0x2345.
void CMainteTargetSeq::StartWrite(int target, uint32_t value) {
  target_ = target;
  value_[0] = uint16_t(value >> 16);
  value_[1] = uint16_t(value & 0xFFFF);
  SetParaWrt(true);
  run_.Start(EStep::kWrite);
}

void CMainteTargetSeq::Abort() {
  hold_.Free(axis_);
  SetParaWrt(false);
  run_.Halt();
  gaugeVisible_ = false;
}


void CMainteTargetSeq::SetParaWrt(bool on) {
  // ownParaWrt_ records that this sequence set the bit, so Abort() on an idle sequence, or the
  // destructor, leaves a bit set elsewhere alone. An axis outside 0 to 15 changes nothing.
  if (axis_ < 0 || axis_ > 15 || on == ownParaWrt_) return;
  ownParaWrt_ = on;
  if (on) EnvSetting.ParaWrtAxisMask |= int32_t(1) << axis_;
  else EnvSetting.ParaWrtAxisMask &= ~(int32_t(1) << axis_);
}

int CMainteTargetSeq::Tick() {
  if (run_.Idle()) return kRunning;
  // A result lasts for one tick: the next call resets it, and an idle sequence answers kRunning,
  // so the caller must act on the value when it gets it.
  result_ = kRunning;
  run_.Tick();
  // Every wait has its deadline, counted from the step's start.
  if (result_ == kRunning && !run_.Idle() && !Pausing() && run_.Late(waitLimitMs_))
    run_.End(CStepRunner::EEnd::kFailed, kLost);
  return result_;
}

int CMainteTargetSeq::StepRead() {
  if (!hold_.Take(axis_)) return kBusy;
  CReqTagScope tag(hold_);
  hold_.SetInfoRegCnt(axis_, 0);
  int reads = 0;
  for (const SMainteTarget& t : MainteTargetTbl) {
    uint16_t addr = 0;
    GetMapItemAddr(axis_, t.Area, t.Item, 0, &addr);
    // A threshold without an address is skipped, not failed, and expected_ counts just the reads
    // queued. Three reads expect 6 registers; with none queued, StepWaitRead() finishes at once.
    if (addr == 0) continue;
    if (ModbusReadRegisters(axis_, addr, 2, kQueBulk) != 0) return kReadFailed;
    ++reads;
  }
  run_.Go(EStep::kWaitTargets);
  if (!restartPending_) {
    gaugeVisible_ = true;
    gaugeMax_ = 2 * reads;
    gaugePos_ = 0;
  }
  expected_ = 2 * reads;
  return kRunning;
}

int CMainteTargetSeq::StepWaitRead() {
  const int got = hold_.GetInfoRegCnt(axis_);
  // After a write the gauge carries on instead of starting over: the write steps took it to 5, and
  // the 6 registers of three thresholds bring it to kGaugeWriteMax, 5 + 6 = 11.
  gaugePos_ = restartPending_ ? got + 5 : got;
  if (got < expected_) return kRunning;
  hold_.Free(axis_);
  run_.Go(EStep::kPauseAfterRead);
  result_ = kTargetsRead;
  return 0;
}

void CMainteTargetSeq::AfterReadPause() {
  run_.Halt();
  gaugeVisible_ = false;
  gaugePos_ = 0;
}

int CMainteTargetSeq::StepWrite() {
  if (!hold_.Take(axis_)) return kBusy;
  CReqTagScope tag(hold_);
  hold_.SetInfoRegCnt(axis_, 0);
  const SMainteTarget& t = MainteTargetTbl[target_];
  uint16_t addr = 0;
  GetMapItemAddr(axis_, t.Area, t.Item, 0, &addr);
  expected_ = 2;
  // Failed, the run ends: the buttons come back and the partner axis is free again.
  if (addr == 0 || ModbusWriteRegisters(axis_, addr, 2, value_, 0, kQueBulk) != 0) return kWriteFailed;
  run_.Go(EStep::kWaitWrite);
  gaugeVisible_ = true;
  gaugeMax_ = kGaugeWriteMax;
  gaugePos_ = 0;
  return kRunning;
}

int CMainteTargetSeq::ReqStat() {
  CReqTagScope tag(hold_);
  hold_.SetCmdStatRcvd(axis_, 0);
  return ModbusReqStat(axis_, kQueBulk) == 0 ? kRunning : kLost;
}

int CMainteTargetSeq::StepWaitWrite() {
  gaugePos_ = hold_.GetInfoRegCnt(axis_);
  if (gaugePos_ < expected_) return kRunning;
  run_.Go(EStep::kStatBeforeSave);
  return ReqStat();
}

int CMainteTargetSeq::StepStatBefore() {
  if (!hold_.IsCmdStatRcvd(axis_)) return kRunning;
  hold_.SetCmdStatRcvd(axis_, 0);
  // While the controller is not ready another status request goes out and the step stays the same,
  // so its deadline keeps running and a controller that never gets ready ends as kLost.
  if (ChkStatParaWrite(axis_) != 0) return ReqStat();
  gaugePos_ = 3;
  CReqTagScope tag(hold_);
  hold_.SetSaveCoilDone(axis_, 0);
  if (ModbusSaveParaCoil(axis_) != 0) return kLost;
  run_.Go(EStep::kWaitSave);
  return kRunning;
}

int CMainteTargetSeq::StepWaitSave() {
  if (!hold_.IsSaveCoilDone(axis_)) return kRunning;
  gaugePos_ = 4;
  hold_.SetSaveCoilDone(axis_, 0);
  run_.Go(EStep::kStatAfterSave);
  return ReqStat();
}

int CMainteTargetSeq::StepStatAfter() {
  if (!hold_.IsCmdStatRcvd(axis_)) return kRunning;
  hold_.SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0) return ReqStat();
  gaugePos_ = 5;
  run_.Go(EStep::kPauseAfterSave);
  return kRunning;
}

void CMainteTargetSeq::AfterSavePause() {
  // The axis is given back before the reading because StepRead() takes it anew. restartPending_
  // stays set until ClearRestartPending() and tells the read steps that they finish a write.
  hold_.Free(axis_);
  SetParaWrt(false);
  restartPending_ = true;
  run_.Go(EStep::kReadTargets);
}

}  // namespace tavi
