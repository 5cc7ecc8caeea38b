/*
 * Carries parameter data between the editor and a register controller in steps that each queue a
 * request or poll for its outcome, and never block. A step returns 0 to be polled again or when
 * the transfer is finished, a nonzero code to end it through Ended, or the result of the next step
 * from run_.Run. xferAxis_ is the axis in transfer; the lost check is active only while it is not
 * negative, so the finishing steps reset it to -1. A restart is only noted in restartAxis_ during
 * a step, and Tick carries it out after the runner has returned.
 */
#include "parameter/EditParaModbusSeq.h"

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/ParaEditData.h"
#include "parameter/SetIOSeq.h"

namespace tavi {

namespace {

// Model rows 0 to 4 end a store with the notice alone. Higher rows, and a negative row, get the
// restart question.
constexpr int kLastOldModel = 4;

// One bit per axis: axis 3 gives 8. The shift is unsigned, and the axis must be 0 to 31 for it to
// be defined.
int32_t WrtMaskBit(int axis) { return int32_t(1u << axis); }

}  // namespace

CEditParaModbusSeq::CEditParaModbusSeq(IEditParaModbusUi& ui, CParaEditData& data) : ui_(ui), d_(data) {
  using S = EStep;
  // The requests of the steps are the transfer's own.
  run_.SetSteps([this](std::vector<CStepRunner::StepFn> steps) { return TagSteps(hold_, std::move(steps)); },
                StepAt<S::kIdle>(nullptr), StepAt<S::kReadStart>([this] { return StepReadStart(); }),
                StepAt<S::kReadWait>([this] { return StepReadWait(); }),
                StepAt<S::kWrite>([this] { return StepWrite(); }),
                StepAt<S::kWriteWait>([this] { return StepWriteWait(); }),
                StepAt<S::kStoreReady>([this] { return StepStoreReady(); }),
                StepAt<S::kStoreCoil>([this] { return StepStoreCoil(); }),
                StepAt<S::kStoreDone>([this] { return StepStoreDone(); }),
                StepAt<S::kMainteWait>([this] { return StepMainteWait(); }),
                StepAt<S::kInitUserDat>([this] { return StepInitUserDat(); }),
                StepAt<S::kInitWait>([this] { return StepInitWait(); }));
  // The link has reported the error of the axis: the transfer ends here.
  run_.SetLost([this] { return xferAxis_ >= 0 && (IsAxisCommErr(xferAxis_) || !IsAxisCnct(xferAxis_)); });
  // Only register replies count as progress here. Steps that wait for a flag or a status leave
  // this number still, so for them the stall limit runs from the last step change.
  run_.SetProgress([this] { return std::vector<int64_t>{xferAxis_ >= 0 ? hold_.GetInfoRegCnt(xferAxis_) : 0}; });
  run_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run_.SetEnded([this](CStepRunner::EEnd why, int code) { Ended(why, code); });
}

// ---- Starts and ends --------------------------------------------------------------------------------------

int CEditParaModbusSeq::StartRead() {
  // Call runs the first step here, so a refused request reaches the caller as rc after Ended has
  // reported it. 0 also covers an axis held by another job: the step stays at kReadStart and is
  // tried again by Tick.
  run_.Start(EStep::kReadStart);
  const int rc = run_.Call();
  if (rc != 0) run_.End(CStepRunner::EEnd::kFailed, rc);
  return rc;
}

void CEditParaModbusSeq::StartWrite(int axis, bool initUserDat, bool dropHighOutput) {
  // The mask bit can outlast the hold on the axis: when the user accepts the restart,
  // StepStoreDone frees the hold and leaves this bit for Tick to clear.
  EnvSetting.ParaWrtAxisMask |= WrtMaskBit(axis);
  xferAxis_ = axis;
  dropHighOutput_ = dropHighOutput;
  run_.Start(initUserDat ? EStep::kInitUserDat : EStep::kWrite);
  if (const int rc = run_.Call(); rc != 0) run_.End(CStepRunner::EEnd::kFailed, rc);
}

int CEditParaModbusSeq::StartMainteRead(uint16_t start, int32_t len) {
  // Cleared before the request, so that the flag of an earlier read is not taken for this reply.
  // No hold is taken, and xferAxis_ is set only once the request is queued, so a failure leaves
  // the sequence as it was.
  SetMainteInfoRcvd(d_.Axis, 0);
  if (ModbusReadRegisters(d_.Axis, start, len, kModbusQueBulk) != 0) return kErrComm;
  xferAxis_ = d_.Axis;
  run_.Start(EStep::kMainteWait);
  return 0;
}

void CEditParaModbusSeq::Tick() {
  run_.Tick();
  if (restartAxis_ < 0) return;
  const int axis = restartAxis_;
  const bool write = writeAfterRestart_;
  // The request is copied to locals and cleared before Restart is called, since this object may no
  // longer exist when that call returns.
  restartAxis_ = -1;
  writeAfterRestart_ = false;
  // After a store the write ends here. After the user-data initialisation the bit stays set,
  // because the write is still to come.
  if (!write) EnvSetting.ParaWrtAxisMask &= ~WrtMaskBit(axis);
  // The restart closes the windows of the axis, maybe the one this
  // sequence belongs to: nothing of it is touched unless it is still there.
  if (!ui_.Restart(axis) || !write) return;
  // xferAxis_ still names the axis given to StartWrite, as StepInitWait leaves it set for this
  // write.
  run_.Go(EStep::kWrite);
}

void CEditParaModbusSeq::ClearBusy(int axis) {
  // Abort may pass a negative axis when nothing is in transfer; it must not reach the shift in
  // WrtMaskBit.
  if (axis < 0 || axis >= kQntAxis) return;
  hold_.Free(axis);
  EnvSetting.ParaWrtAxisMask &= ~WrtMaskBit(axis);
}

void CEditParaModbusSeq::Release() { hold_.FreeAll(); }

void CEditParaModbusSeq::Ended(CStepRunner::EEnd why, int code) {
  const EStep step = run_.EndedAt();
  // A lost axis does not go through Abort, so no second error box appears for what the link has
  // already reported.
  if (why == CStepRunner::EEnd::kLost) {
    ClearBusy(xferAxis_);
    xferAxis_ = -1;
    ui_.XferLost(step);
    return;
  }
  Abort(why == CStepRunner::EEnd::kStalled ? int(kErrRecvTimeout) : code);
  // A window that could not read its data has nothing to show.
  if (why == CStepRunner::EEnd::kStalled && (step == EStep::kReadStart || step == EStep::kReadWait)) ui_.ReadFailed();
}

void CEditParaModbusSeq::Abort(int code) {
  // Kept in a local, because xferAxis_ is reset before ShowErr needs the axis.
  const int a = xferAxis_ >= 0 ? xferAxis_ : d_.Axis;
  dropHighOutput_ = false;
  ClearBusy(a);
  run_.Halt();
  xferAxis_ = -1;
  ui_.XferAborted();
  if (code > 0) ui_.ShowErr(code, a);
}

void CEditParaModbusSeq::Gauge(int pos) {
  // The position is stored so that GaugeUp can go on from it. With 10 registers the maximum is 13:
  // the replies bring it to 10 and the three store steps to 11, 12 and 13.
  gaugePos_ = std::min(pos, gaugeMax_);
  ui_.SetGauge(gaugePos_);
}

// ---- Steps -----------------------------------------------------------------------------------------------------

int CEditParaModbusSeq::StepReadStart() {
  const int a = d_.Axis;
  xferAxis_ = a;
  // Another job that holds the axis is waited for (within the stall limit).
  if (!hold_.Take(a)) return 0;
  // Zeroed after the axis is taken and before anything is queued, so that the counter covers just
  // the replies to these requests.
  hold_.SetInfoRegCnt(a, 0);
  int32_t sum = 0;
  for (const SInfoArea& ia : InfoAreaTbl) {
    uint16_t start = 0;
    int32_t len = 0;
    // Empty areas are skipped. Spans of 100, 0 and 40 registers queue two reads and make
    // expectCnt_ 140.
    GetAreaSpan(a, ia.Area, &start, &len);
    if (len <= 0) continue;
    // Nothing can be shown without the read: the window gives up.
    if (ModbusReadRegisters(a, start, len, kModbusQueBulk) != 0) return kErrComm;
    sum += len;
  }
  gaugeMax_ = std::max(1, sum);
  gaugePos_ = 0;
  ui_.ShowGauge(sum);
  expectCnt_ = sum;
  return run_.Run(EStep::kReadWait);
}

int CEditParaModbusSeq::StepReadWait() {
  const int a = d_.Axis;
  const int32_t n = hold_.GetInfoRegCnt(a);
  Gauge(n);
  if (n < expectCnt_) return 0;
  // The values are taken while the axis is still held, before another job can start on it.
  d_.TakeItemsFromAxis();
  hold_.Free(a);
  xferAxis_ = -1;
  run_.Halt();
  ui_.XferDone();
  return 0;
}

int CEditParaModbusSeq::StepWrite() {
  const int a = xferAxis_;
  // Another job that holds the axis is waited for (within the stall limit).
  if (!hold_.Take(a)) return 0;
  hold_.SetInfoRegCnt(a, 0);
  int32_t regs = 0;
  if (dropHighOutput_) {
    // The high-output item of the older model is switched off first.
    dropHighOutput_ = false;
    // A queued item adds two registers to the expected count. With -2 nothing is added, as no
    // reply would come and StepWriteWait would wait in vain.
    const int rc = ModbusWriteItemLong(a, mi::BUDO.Area, mi::BUDO.Item, 0, 0, 0, kModbusQueBulk);
    if (rc == 0)
      regs += 2;
    else if (rc != -2)  // -2: the controller has no such item
      return kErrComm;
  }
  int32_t n = 0;
  if (WriteChangedParaRegs(a, d_.Set, &n) != 0) return kErrComm;
  regs += n;
  // Nothing was queued, so the transfer ends as done without the save coil or the restart
  // question.
  if (regs == 0) {
    ClearBusy(a);
    xferAxis_ = -1;
    run_.Halt();
    ui_.XferDone();
    return 0;
  }
  // The three extra positions belong to the ready check, the save coil and the finished store.
  gaugeMax_ = regs + 3;
  gaugePos_ = 0;
  ui_.ShowGauge(gaugeMax_);
  expectCnt_ = regs;
  return run_.Run(EStep::kWriteWait);
}

int CEditParaModbusSeq::StepWriteWait() {
  const int a = xferAxis_;
  const int32_t n = hold_.GetInfoRegCnt(a);
  Gauge(n);
  if (n < expectCnt_) return 0;
  // The status is asked for only after all expected register replies are in.
  if (ModbusReqStat(a, kModbusQueBulk) != 0) return kErrComm;
  return run_.Run(EStep::kStoreReady);
}

int CEditParaModbusSeq::StepStoreReady() {
  bool ready = false;
  // A nonzero rc ends the transfer; rc 0 without ready stays in this step until the next tick.
  if (const int rc = ParaStoreStat(xferAxis_, &ready); rc != 0 || !ready) return rc;
  const int a = xferAxis_;
  GaugeUp();
  if (ParaStoreCoil(a) != 0) return kErrComm;
  return run_.Run(EStep::kStoreCoil);
}

int CEditParaModbusSeq::StepStoreCoil() {
  const int a = xferAxis_;
  if (!hold_.IsSaveCoilDone(a)) return 0;
  GaugeUp();
  // Used up here, so that the next store does not find it already set.
  hold_.SetSaveCoilDone(a, 0);
  if (ModbusReqStat(a, kModbusQueBulk) != 0) return kErrComm;
  return run_.Run(EStep::kStoreDone);
}

int CEditParaModbusSeq::StepStoreDone() {
  bool ready = false;
  if (const int rc = ParaStoreStat(xferAxis_, &ready); rc != 0 || !ready) return rc;
  const int a = xferAxis_;
  GaugeUp();
  // The change marks go only after the store is confirmed, so a write that fails earlier leaves
  // the items marked as changed.
  d_.ClearModified();
  ui_.XferDone();
  // Hold, runner and xferAxis_ are all released before the question below, which may wait long for
  // the user. From here on only the local a names the axis.
  hold_.Free(a);
  run_.Halt();
  xferAxis_ = -1;
  const int row = GetAxisModel(a);
  bool restart = false;
  if (row >= 0 && row <= kLastOldModel) {
    EnvSetting.ParaWrtAxisMask &= ~WrtMaskBit(a);
    ui_.TellStored();
  } else if (ui_.AskRestart()) {
    restart = true;
    restartAxis_ = a;
  } else {
    EnvSetting.ParaWrtAxisMask &= ~WrtMaskBit(a);
    ui_.TellStored();
  }
  ui_.Stored(restart);
  return 0;
}

int CEditParaModbusSeq::StepMainteWait() {
  const int a = xferAxis_;
  if (!IsMainteInfoRcvd(a)) return 0;
  // Flag and state are reset first, so the sequence is already idle when the window goes on with
  // its file save.
  SetMainteInfoRcvd(a, 0);
  xferAxis_ = -1;
  run_.Halt();
  ui_.MainteRead();
  return 0;
}

int CEditParaModbusSeq::StepInitUserDat() {
  const int a = xferAxis_;
  // All three flags are cleared before the command, so that StepInitWait cannot act on an earlier
  // outcome.
  SetUserDatInitDone(a, 0);
  SetUserDatInitFail(a, 0);
  SetMoveCmdDone(a, 0);
  // A request that cannot be queued is tried again at the next tick.
  if (ModbusMakerCommand(a, CmdInitUserDat, 1, 0, 0, 0, kModbusQueBulk) != 0) return 0;
  return run_.Run(EStep::kInitWait);
}

int CEditParaModbusSeq::StepInitWait() {
  const int a = xferAxis_;
  if (IsUserDatInitDone(a)) {
    SetUserDatInitDone(a, 0);
    // The restart comes at the end of the tick; the write follows it.
    restartAxis_ = a;
    // The step does not move on by itself: Tick restarts the controller and then goes to kWrite if
    // the window is still there.
    writeAfterRestart_ = true;
    return 0;
  }
  if (IsUserDatInitFail(a)) {
    SetUserDatInitFail(a, 0);
    return -1;  // ends without a box of its own
  }
  return 0;
}

}  // namespace tavi
