#include "parameter/SetIOSeq.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "parameter/DovaIoRules.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
}  // namespace

std::vector<SRegWrite> SetIOWrites(int axis, int pattern, uint32_t spio) {
  uint16_t addrPattern = 0, addrSpio = 0;
  GetMapItemAddr(axis, mi::IOPN.Area, mi::IOPN.Item, 0, &addrPattern);
  GetMapItemAddr(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &addrSpio);
  if (addrPattern == 0 || addrSpio == 0) return {};
  return {{addrPattern, {0, static_cast<uint16_t>(pattern)}},
          {addrSpio, {static_cast<uint16_t>(spio >> 16), static_cast<uint16_t>(spio & 0xFFFF)}}};
}

CParaWriteSeq::~CParaWriteSeq() { Stop(); }

bool CParaWriteSeq::Start(int axis, std::vector<SRegWrite> writes, bool pointBits) {
  if (step_ != 0 || axis < 0 || axis >= 16 || writes.empty()) return false;
  axis_ = axis;
  writes_ = std::move(writes);
  pointBits_ = pointBits;
  count_ = 0;
  for (const SRegWrite& w : writes_) count_ += int(w.Regs.size());
  gauge_ = 0;
  AxisBusyMask.fetch_or(int32_t(1) << axis_);
  Goto(1);
  return true;
}

void CParaWriteSeq::Stop() {
  if (step_ != 0) End();
}

void CParaWriteSeq::End() {
  step_ = 0;
  if (axis_ >= 0) AxisBusyMask.fetch_and(~(int32_t(1) << axis_));
}

int CParaWriteSeq::Tick() {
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

void CParaWriteSeq::Goto(int step) {
  step_ = step;
  stepStartMs_ = TimeGetMs();
}

bool CParaWriteSeq::Expired() const { return DiffTimeMs(TimeGetMs(), stepStartMs_) >= waitLimitMs_; }

void CParaWriteSeq::Gauge(int value) {
  if (value > gauge_) gauge_ = value;
}

int CParaWriteSeq::ReqStat() {
  SetCmdStatRcvd(axis_, 0);
  return ModbusReqStat(axis_, kQueBulk) == 0 ? 0 : kFailed;
}

int CParaWriteSeq::Write() {
  // The counter is set before the writes are queued: a reply may come back
  // before this step would otherwise get to it.
  SetInfoRegExpct(axis_, count_);
  SetInfoRegCnt(axis_, 0);
  for (const SRegWrite& w : writes_)
    if (w.Addr == 0 ||
        ModbusWriteRegisters(axis_, w.Addr, int(w.Regs.size()), w.Regs.data(), 0, kQueBulk) != 0)
      return kFailed;
  Goto(2);
  return 0;
}

int CParaWriteSeq::WaitWritten() {
  Gauge(GetInfoRegCnt(axis_));
  if (GetInfoRegCnt(axis_) < GetInfoRegExpct(axis_)) return Expired() ? kLost : 0;
  if (ReqStat() != 0) return kFailed;
  Goto(3);
  return 0;
}

int CParaWriteSeq::WaitReadyToSave() {
  if (!IsCmdStatRcvd(axis_)) return Expired() ? kLost : 0;
  SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0) return Expired() ? kLost : ReqStat();
  Gauge(count_ + 1);
  SetSaveCoilDone(axis_, 0);
  if (ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0) return kFailed;
  Goto(4);
  return 0;
}

int CParaWriteSeq::WaitSaveAck() {
  if (!IsSaveCoilDone(axis_)) return Expired() ? kLost : 0;
  Gauge(count_ + 2);
  SetSaveCoilDone(axis_, 0);
  if (ReqStat() != 0) return kFailed;
  Goto(5);
  return 0;
}

int CParaWriteSeq::WaitSaved() {
  if (!IsCmdStatRcvd(axis_)) return Expired() ? kLost : 0;
  SetCmdStatRcvd(axis_, 0);
  if ((pointBits_ ? ChkStatPntWrite(axis_) : ChkStatParaWrite(axis_)) != 0) return Expired() ? kLost : ReqStat();
  Gauge(count_ + 3);
  Goto(6);
  return 0;
}

int CParaWriteSeq::Pause() {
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
