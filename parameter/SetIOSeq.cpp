/*
 * Writes parameter registers to a controller, has it store them and follows the exchange step by
 * step. CParaWriteSeq holds the axis from Start until the end and goes from the writes through a
 * readiness check, the save coil and a second status check to a pause. The steps share the flags
 * and the counter of the axis hold, and a flag is cleared before the request whose reply sets it.
 * ParaStoreStat and ParaStoreCoil offer the same handshake to jobs that run their own steps under
 * a request tag.
 */
#include "parameter/SetIOSeq.h"

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "parameter/DovaIoRules.h"

namespace tavi {

// Both items take two registers, high word first: an spio of 0x00018000 goes out as 1 and 0x8000,
// and the pattern fills just the low word.
std::vector<SRegWrite> SetIOWrites(int axis, int pattern, uint32_t spio) {
  uint16_t addrPattern = 0, addrSpio = 0;
  GetMapItemAddr(axis, mi::IOPN.Area, mi::IOPN.Item, 0, &addrPattern);
  GetMapItemAddr(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &addrSpio);
  if (addrPattern == 0 || addrSpio == 0) return {};
  return {{addrPattern, {0, static_cast<uint16_t>(pattern)}},
          {addrSpio, {static_cast<uint16_t>(spio >> 16), static_cast<uint16_t>(spio & 0xFFFF)}}};
}

CParaWriteSeq::CParaWriteSeq() {
  // The requests of the steps are the job's own.
  run_.SetSteps([this](std::vector<CStepRunner::StepFn> s) { return TagSteps(hold_, std::move(s)); },
                StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWrite>([this] { return Write(); }),
                StepAt<EStep::kWaitWritten>([this] { return WaitWritten(); }),
                StepAt<EStep::kWaitReadyToSave>([this] { return WaitReadyToSave(); }),
                StepAt<EStep::kWaitSaveAck>([this] { return WaitSaveAck(); }),
                StepAt<EStep::kWaitSaved>([this] { return WaitSaved(); }),
                StepAt<EStep::kPause>([this] { return Pause(); }));
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  // The error code of a step decides the outcome: kErrLate becomes kStalled, another failure
  // kFailed, and an end that is no failure counts as a lost axis. Success is reported by Tick
  // through saved_.
  run_.SetEnded([this](CStepRunner::EEnd why, int code) {
    result_ = why != ESeq::kFailed ? ESeq::kLost : code == kErrLate ? ESeq::kStalled : ESeq::kFailed;
    FreeAxis();
  });
}

CParaWriteSeq::~CParaWriteSeq() { Stop(); }

bool CParaWriteSeq::Start(int axis, std::vector<SRegWrite> writes, bool pointBits) {
  if (!run_.Idle() || axis < 0 || axis >= 16 || writes.empty()) return false;
  if (!hold_.Take(axis)) return false;
  axis_ = axis;
  writes_ = std::move(writes);
  pointBits_ = pointBits;
  count_ = 0;
  for (const SRegWrite& w : writes_) count_ += int(w.Regs.size());
  gauge_ = 0;
  run_.Start(EStep::kWrite);
  return true;
}

void CParaWriteSeq::Stop() {
  if (!run_.Idle()) End();
}

void CParaWriteSeq::End() {
  run_.Halt();
  FreeAxis();
}

void CParaWriteSeq::FreeAxis() { hold_.FreeAll(); }

ESeq CParaWriteSeq::Tick() {
  if (run_.Idle()) return ESeq::kRunning;
  saved_ = false;
  result_ = ESeq::kRunning;
  // A lost axis or a failed step ends the run through the end hook.
  run_.Tick();
  if (result_ != ESeq::kRunning) return result_;
  // Pause merely sets saved_; the run is halted and the axis freed here, after the step has
  // returned.
  if (saved_) {
    End();
    return ESeq::kDone;
  }
  return ESeq::kRunning;
}

bool CParaWriteSeq::Expired() const { return run_.Late(waitLimitMs_); }

void CParaWriteSeq::Gauge(int value) {
  if (value > gauge_) gauge_ = value;
}

// The flag goes down before the request is queued, so a set flag means a status received after
// this call.
int CParaWriteSeq::ReqStat() {
  hold_.SetCmdStatRcvd(axis_, 0);
  return ModbusReqStat(axis_, kModbusQueBulk) == 0 ? 0 : kErrQueue;
}

int CParaWriteSeq::Write() {
  // The counter is set before the writes are queued: a reply may come back
  // before this step would otherwise get to it.
  hold_.SetInfoRegCnt(axis_, 0);
  for (const SRegWrite& w : writes_)
    if (w.Addr == 0 ||
        ModbusWriteRegisters(axis_, w.Addr, int(w.Regs.size()), w.Regs.data(), 0, kModbusQueBulk) != 0)
      return kErrQueue;
  run_.Go(EStep::kWaitWritten);
  return 0;
}

int CParaWriteSeq::WaitWritten() {
  Gauge(hold_.GetInfoRegCnt(axis_));
  if (hold_.GetInfoRegCnt(axis_) < count_) return Expired() ? kErrLate : 0;
  if (ReqStat() != 0) return kErrQueue;
  run_.Go(EStep::kWaitReadyToSave);
  return 0;
}

int CParaWriteSeq::WaitReadyToSave() {
  if (!hold_.IsCmdStatRcvd(axis_)) return Expired() ? kErrLate : 0;
  hold_.SetCmdStatRcvd(axis_, 0);
  // A controller that is not ready is asked again until the deadline; the previous answer has been
  // used up above.
  if (ChkStatParaWrite(axis_) != 0) return Expired() ? kErrLate : ReqStat();
  Gauge(count_ + 1);
  hold_.SetSaveCoilDone(axis_, 0);
  if (ModbusSaveParaCoil(axis_) != 0) return kErrQueue;
  run_.Go(EStep::kWaitSaveAck);
  return 0;
}

int CParaWriteSeq::WaitSaveAck() {
  if (!hold_.IsSaveCoilDone(axis_)) return Expired() ? kErrLate : 0;
  Gauge(count_ + 2);
  hold_.SetSaveCoilDone(axis_, 0);
  if (ReqStat() != 0) return kErrQueue;
  run_.Go(EStep::kWaitSaved);
  return 0;
}

int CParaWriteSeq::WaitSaved() {
  if (!hold_.IsCmdStatRcvd(axis_)) return Expired() ? kErrLate : 0;
  hold_.SetCmdStatRcvd(axis_, 0);
  // Same polling as before the save, but pointBits_ selects which status bits say that the store
  // is done.
  if ((pointBits_ ? ChkStatPntWrite(axis_) : ChkStatParaWrite(axis_)) != 0) return Expired() ? kErrLate : ReqStat();
  Gauge(count_ + 3);
  run_.Go(EStep::kPause);
  return 0;
}

int CParaWriteSeq::Pause() {
  if (run_.Late(kPauseMs)) saved_ = true;
  return 0;
}

// A return of 0 also covers waiting, so the caller must look at *ready. The flag is read and
// cleared under the current request tag, which keeps the answers to other jobs out.
int ParaStoreStat(int axis, bool* ready) {
  *ready = false;
  const uint32_t tag = CurrentReqTag();
  if (!IsCmdStatRcvdBy(axis, tag)) return 0;
  SetCmdStatRcvdBy(axis, tag, 0);
  if (ChkStatParaWrite(axis) == 0) {
    *ready = true;
    return 0;
  }
  return ModbusReqStat(axis, kModbusQueBulk) == 0 ? 0 : int(kErrComm);
}

int ParaStoreCoil(int axis) {
  SetSaveCoilDoneBy(axis, CurrentReqTag(), 0);
  return ModbusSaveParaCoil(axis) == 0 ? 0 : int(kErrComm);
}

int MarkSpioSet(int axis) {
  int32_t v = 0;
  GetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &v);
  // With bit 15 as the mark, 0x00018003 becomes 0x00010003 and the other settings survive.
  const uint32_t spio = static_cast<uint32_t>(v) & ~kSpioNotSetBit;
  uint16_t addr = 0;
  GetMapItemAddr(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &addr);
  SetInfoRegCnt(axis, 0);
  if (addr != 0) {
    const uint16_t regs[2] = {static_cast<uint16_t>(spio >> 16), static_cast<uint16_t>(spio & 0xFFFF)};
    if (ModbusWriteRegisters(axis, addr, 2, regs, 0, kModbusQueBulk) != 0) return -1;
  }
  SetInfoRegExpct(axis, 2);
  if (ModbusSaveParaCoil(axis) != 0) return -1;
  SetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, static_cast<int32_t>(spio));
  return 0;
}

}  // namespace tavi
