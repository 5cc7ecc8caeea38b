#include "parameter/SetIOSeq.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/DovaIoRules.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
}  // namespace


CSetIOSeq::~CSetIOSeq() { Stop(); }

bool CSetIOSeq::Start(int axis, int pattern, uint32_t spio) {
  if (step_ != 0 || axis < 0 || axis >= 16) return false;
  axis_ = axis;
  pattern_ = pattern;
  spio_ = spio;
  count_ = 0;
  gauge_ = 0;
  AxisBusyMask.fetch_or(int32_t(1) << axis_);
  Goto(1);
  return true;
}

void CSetIOSeq::Stop() {
  if (step_ != 0) End();
}

void CSetIOSeq::End() {
  step_ = 0;
  if (axis_ >= 0) AxisBusyMask.fetch_and(~(int32_t(1) << axis_));
}

int CSetIOSeq::Tick() {
  if (step_ == 0) return kRunning;
  if (!IsAxisCnct(axis_)) {
    End();
    return kLost;
  }
  saved_ = false;
  int r = 0;
  switch (step_) {
    case 1: r = Write(); break;
    case 2: r = WaitWritten(); break;
    case 3: r = WaitReadyToSave(); break;
    case 4: r = WaitSaveAck(); break;
    case 5: r = WaitSaved(); break;
    case 6: r = Pause(); break;
    default: r = kFailed; break;
  }
  if (r != 0) {
    End();
    return r;
  }
  if (saved_) {
    End();
    return kSaved;
  }
  return kRunning;
}

void CSetIOSeq::Goto(int step) {
  step_ = step;
  stepStartMs_ = TimeGetMs();
}

bool CSetIOSeq::Expired() const { return DiffTimeMs(TimeGetMs(), stepStartMs_) >= waitLimitMs_; }

void CSetIOSeq::Gauge(int value) {
  if (value > gauge_) gauge_ = value;
}

int CSetIOSeq::ReqStat() {
  SetCmdStatRcvd(axis_, 0);
  return ModbusReqStat(axis_, kQueBulk) == 0 ? 0 : kFailed;
}

int CSetIOSeq::Write() {
  uint16_t addrPattern = 0, addrSpio = 0;
  GetMapItemAddr(axis_, mi::IOPN.Area, mi::IOPN.Item, 0, &addrPattern);
  GetMapItemAddr(axis_, mi::SPIO.Area, mi::SPIO.Item, 0, &addrSpio);
  if (addrPattern == 0 || addrSpio == 0) return kFailed;
  // The counter is set before the writes are queued: a reply may come back
  // before this step would otherwise get to it.
  count_ = 4;
  SetInfoRegExpct(axis_, count_);
  SetInfoRegCnt(axis_, 0);
  const uint16_t pattern[2] = {0, static_cast<uint16_t>(pattern_)};
  const uint16_t spio[2] = {static_cast<uint16_t>(spio_ >> 16), static_cast<uint16_t>(spio_ & 0xFFFF)};
  if (ModbusWriteRegisters(axis_, addrPattern, 2, pattern, 0, kQueBulk) != 0) return kFailed;
  if (ModbusWriteRegisters(axis_, addrSpio, 2, spio, 0, kQueBulk) != 0) return kFailed;
  Goto(2);
  return 0;
}

int CSetIOSeq::WaitWritten() {
  Gauge(GetInfoRegCnt(axis_));
  if (GetInfoRegCnt(axis_) < GetInfoRegExpct(axis_)) return Expired() ? kLost : 0;
  if (ReqStat() != 0) return kFailed;
  Goto(3);
  return 0;
}

int CSetIOSeq::WaitReadyToSave() {
  if (!IsCmdStatRcvd(axis_)) return Expired() ? kLost : 0;
  SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0) return Expired() ? kLost : ReqStat();
  Gauge(count_ + 1);
  SetSaveCoilDone(axis_, 0);
  if (ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0) return kFailed;
  Goto(4);
  return 0;
}

int CSetIOSeq::WaitSaveAck() {
  if (!IsSaveCoilDone(axis_)) return Expired() ? kLost : 0;
  Gauge(count_ + 2);
  SetSaveCoilDone(axis_, 0);
  if (ReqStat() != 0) return kFailed;
  Goto(5);
  return 0;
}

int CSetIOSeq::WaitSaved() {
  if (!IsCmdStatRcvd(axis_)) return Expired() ? kLost : 0;
  SetCmdStatRcvd(axis_, 0);
  if (ChkStatPntWrite(axis_) != 0) return Expired() ? kLost : ReqStat();
  Gauge(count_ + 3);
  Goto(6);
  return 0;
}

int CSetIOSeq::Pause() {
  if (DiffTimeMs(TimeGetMs(), stepStartMs_) >= kPauseMs) saved_ = true;
  return 0;
}

int MarkSpioSet(int axis) {
  int32_t v = 0;
  GetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &v);
  const uint32_t spio = static_cast<uint32_t>(v) & ~kSpioNotSetBit;
  uint16_t addr = 0;
  GetMapItemAddr(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &addr);
  SetInfoRegCnt(axis, 0);
  if (addr != 0) {
    const uint16_t regs[2] = {static_cast<uint16_t>(spio >> 16), static_cast<uint16_t>(spio & 0xFFFF)};
    if (ModbusWriteRegisters(axis, addr, 2, regs, 0, kQueBulk) != 0) return -1;
  }
  SetInfoRegExpct(axis, 2);
  if (ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0) return -1;
  SetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, static_cast<int32_t>(spio));
  return 0;
}

}  // namespace tavi
