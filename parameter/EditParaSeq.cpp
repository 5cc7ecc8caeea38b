/*
 * Moves the raw parameters between the editor's window and a controller in steps that are polled
 * by Tick and never block. Writes take one of two paths: word by word, followed by a settling
 * time, or as converted registers, followed by the store handshake; both end in WriteDone.
 * StartXfer takes the axis at the head of each path, and EndXfer gives it back, resets the shared
 * state and then tells the window. A step returns 0 to wait or when finished, and a nonzero code
 * ends the transfer through Ended. A restart is left in restartAxis_ for the end of the tick.
 */
#include "parameter/EditParaSeq.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/RegMap.h"
#include "data/files/OldParaFile.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/SetIOSeq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kMsgClearing = 119;  // "ﾎﾟｼﾞｼｮﾝｸﾘｱ中"
constexpr int kMsgWriting = 120;   // "ﾊﾟﾗﾒｰﾀ転送中"
// Rows up to 2 get only the stored notice; row 3 is the first that gets the restart question.
constexpr int kLastRowNoRestart = 2;

}  // namespace

// The pointer is kept and the values are read when a write step runs. The array must outlive the
// sequence and hold at least RawCnt() entries.
CEditParaSeq::CEditParaSeq(IEditParaUi& ui, const int32_t* raw) : ui_(ui), raw_(raw) {
  using S = EStep;
  // The requests of the steps are the transfer's own.
  run_.SetSteps([this](std::vector<CStepRunner::StepFn> steps) { return TagSteps(hold_, std::move(steps)); },
                StepAt<S::kIdle>(nullptr), StepAt<S::kRead>([this] { return StepRead(); }),
                StepAt<S::kReadWait>([this] { return StepReadWait(); }),
                StepAt<S::kWrite>([this] { return StepWrite(); }),
                StepAt<S::kWriteWait>([this] { return StepWriteWait(); }),
                StepAt<S::kClearPnt>([this] { return StepClearPnt(); }),
                StepAt<S::kClearWait>([this] { return StepClearWait(); }),
                StepAt<S::kWriteReg>([this] { return StepWriteReg(); }),
                StepAt<S::kRegWait>([this] { return StepRegWait(); }),
                StepAt<S::kStoreReady>([this] { return StepStoreReady(); }),
                StepAt<S::kStoreCoil>([this] { return StepStoreCoil(); }),
                StepAt<S::kStoreDone>([this] { return StepStoreDone(); }));
  // The link has shown its error; the transfer is given up.
  run_.SetLost([this] {
    return !run_.Idle() && xferAxis_ >= 0 && (IsAxisCommErr(xferAxis_) || !IsAxisCnct(xferAxis_));
  });
  run_.SetProgress([this] {
    const int a = xferAxis_;
    if (a < 0) return std::vector<int64_t>{};
    // Each phase moves a different counter: words, positions or registers. Watching all three lets
    // one stall check serve every step.
    return std::vector<int64_t>{GetParaXferNo(a), GetPntXferNo(a), hold_.GetInfoRegCnt(a)};
  });
  run_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run_.SetEnded([this](CStepRunner::EEnd why, int code) { Ended(why, code); });
}

// Depends on model_, which is why both starts set it before the first step runs.
int CEditParaSeq::RawCnt() const { return OldParaCount(model_); }

// ---- Starts and ends --------------------------------------------------------------------------------------

int CEditParaSeq::StartRead(int axis, int model) {
  xferAxis_ = axis;
  model_ = model;
  run_.Start(EStep::kRead);
  // The first step runs here. 0 can also mean that another job holds the axis; the read then waits
  // in kRead.
  const int rc = run_.Call();
  if (rc != 0) run_.End(CStepRunner::EEnd::kFailed, rc);
  return rc;
}

// The first step must be one that takes the axis itself, since the waiting steps rely on counters
// their predecessors have reset. A failure reaches the window only through XferEnded.
void CEditParaSeq::StartWrite(int axis, EStep first, int model) {
  xferAxis_ = axis;
  model_ = model;
  run_.Start(first);
  if (const int rc = run_.Call(); rc != 0) run_.End(CStepRunner::EEnd::kFailed, rc);
}

void CEditParaSeq::Tick() {
  run_.Tick();
  if (restartAxis_ < 0) return;
  // Copied and cleared first, because this object may be gone once Restart returns.
  const int axis = restartAxis_;
  restartAxis_ = -1;
  // The restart closes the windows of the axis, maybe the one this
  // sequence belongs to: nothing of it is touched afterwards.
  ui_.Restart(axis);
}

void CEditParaSeq::Ended(CStepRunner::EEnd why, int code) {
  const EStep step = run_.EndedAt();
  if (why == CStepRunner::EEnd::kFailed) {
    EndXfer(code);
    return;
  }
  // A lost axis passes code 0, as the link has already shown its error; a stall passes the timeout
  // code. Both count as given up.
  EndXfer(why == CStepRunner::EEnd::kStalled ? int(kErrRecvTimeout) : 0, true);
  // A window that could not read its data has nothing to show.
  if (step == EStep::kRead || step == EStep::kReadWait)
    ui_.ReadFailed();
  else if (why == CStepRunner::EEnd::kLost)
    ui_.XferLost();
}

bool CEditParaSeq::StartXfer(int axis) {
  // The window hears of a start only once the axis is taken. A write with clearing passes here
  // twice, from StepClearPnt and again from StepWrite.
  if (!hold_.Take(axis)) return false;
  ui_.XferStarted();
  settling_ = false;
  return true;
}

void CEditParaSeq::Release() { hold_.FreeAll(); }

void CEditParaSeq::EndXfer(int code, bool givenUp) {
  // Copied because xferAxis_ is reset before XferEnded needs it. The callback comes last, when the
  // sequence is already idle.
  const int a = xferAxis_;
  hold_.FreeAll();
  xferAxis_ = -1;
  run_.Halt();
  settling_ = false;
  gaugePos_ = 0;
  ui_.XferEnded(code, a, givenUp);
}

void CEditParaSeq::ShowGauge(int maximum, int msgNo) {
  gaugeMax_ = std::max(1, maximum);
  gaugePos_ = 0;
  ui_.ShowGauge(maximum, msgNo);
}

void CEditParaSeq::AdvanceGauge(int n) {
  const int v = std::min(n, gaugeMax_);
  // The gauge never moves back within a transfer. With a maximum of 8 and the position at 5, a
  // call with 4 or 5 does nothing and one with 9 shows 8.
  if (v <= gaugePos_) return;
  gaugePos_ = v;
  ui_.SetGauge(v);
}

bool CEditParaSeq::Settled(uint32_t ms) {
  const uint32_t now = TimeGetMs();
  // The first call only starts the clock. With ms 100 and a start at 1000, a poll at 1050 gives
  // false and one at 1100 gives true, which also rearms the wait for the next use.
  if (!settling_) {
    settling_ = true;
    settleStartMs_ = now;
    return false;
  }
  if (DiffTimeMs(now, settleStartMs_) < ms) return false;
  settling_ = false;
  return true;
}

// axis is passed by value because EndXfer resets xferAxis_. The transfer is over before the
// question is asked, so the axis is not held while the user decides.
void CEditParaSeq::WriteDone(int axis) {
  ui_.Written();
  EndXfer(0);
  ui_.ShowValues();
  bool restart = false;
  if (model_ > kLastRowNoRestart && ui_.AskRestart()) {
    restart = true;
    restartAxis_ = axis;
  } else {
    ui_.TellStored();
  }
  ui_.Stored(restart);
}

// ---- Steps ----------------------------------------------------------------------------------------------------

int CEditParaSeq::StepRead() {
  const int a = xferAxis_;
  // Another job that holds the axis is waited for (within the stall limit).
  if (!StartXfer(a)) return 0;
  // -1 means no word yet, so n + 1 is the number of words received. This and the flag are reset
  // before the request, or an earlier read would look like a finished one.
  SetParaXferNo(a, -1);
  SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
  if (AsciiReadAllPara(a) != 0) return kErrComm;
  ShowGauge(RawCnt(), 0);
  return run_.Run(EStep::kReadWait);
}

int CEditParaSeq::StepReadWait() {
  const int a = xferAxis_;
  const int n = GetParaXferNo(a);
  AdvanceGauge(n + 1);
  // The reply handler derives the user values after storing the last word.
  if (n + 1 < RawCnt() || !GetAxisDatFlg(a, kDatFlgRawParaAll)) return 0;
  int32_t raw[kQntRawPara] = {};
  int32_t user[kQntParaDspVal] = {};
  for (int i = 0; i < kQntRawPara; ++i) raw[i] = GetRawPara(a, i);
  for (int i = 0; i < kQntParaDspVal; ++i) user[i] = GetParaDspVal(a, i);
  // Handed over before EndXfer, while the axis data still belongs to this transfer.
  ui_.TakeRead(raw, user);
  EndXfer(0);
  ui_.ShowValues();
  return 0;
}

int CEditParaSeq::StepWrite() {
  const int a = xferAxis_;
  if (!StartXfer(a)) return 0;
  SetParaXferNo(a, -1);
  // The axis data takes the new values before the controller has them.
  for (int i = 0; i < RawCnt(); ++i) SetRawPara(a, i, raw_[i]);
  DeriveAsciiParaVals(a);
  if (AsciiWriteAllPara(a) != 0) {
    // The write could not be queued, so the axis data no longer counts as a complete set read from
    // the controller.
    SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
    return kErrComm;
  }
  ShowGauge(GetParaXferLast(a) + 1, kMsgWriting);
  return run_.Run(EStep::kWriteWait);
}

int CEditParaSeq::StepWriteWait() {
  const int a = xferAxis_;
  const int n = GetParaXferNo(a);
  AdvanceGauge(n + 1);
  // The order matters: Settled is first called once the last word is through, so its time runs
  // from there and not from the start of the write.
  if (n != GetParaXferLast(a) || !Settled(kSettleMs)) return 0;
  WriteDone(a);
  return 0;
}

int CEditParaSeq::StepClearPnt() {
  const int a = xferAxis_;
  if (!StartXfer(a)) return 0;
  // Counts like the parameter words: -1 before the first position, so with 64 positions the wait
  // ends at 63.
  SetPntXferNo(a, -1);
  if (AsciiClearAllPnt(a) != 0) return kErrComm;
  ShowGauge(GetAxisPntCount(a), kMsgClearing);
  return run_.Run(EStep::kClearWait);
}

int CEditParaSeq::StepClearWait() {
  const int a = xferAxis_;
  const int n = GetPntXferNo(a);
  AdvanceGauge(n + 1);
  if (n + 1 < GetAxisPntCount(a)) return 0;
  // The axis is not given back between clearing and writing, so no other job can come in between.
  return run_.Run(EStep::kWrite);
}

int CEditParaSeq::StepWriteReg() {
  const int a = xferAxis_;
  if (!StartXfer(a)) return 0;
  hold_.SetInfoRegCnt(a, 0);
  int32_t count = 0;
  if (WriteAsciiParaRegs(a, raw_, &count) != 0) return kErrComm;
  ShowGauge(count + 3, kMsgWriting);
  // Every counted register must be answered before the store. A count of 0 does not end the write:
  // StepRegWait passes at once and the store handshake still runs.
  expectRegs_ = count;
  return run_.Run(EStep::kRegWait);
}

int CEditParaSeq::StepRegWait() {
  const int a = xferAxis_;
  const int n = hold_.GetInfoRegCnt(a);
  AdvanceGauge(n);
  if (n < expectRegs_) return 0;
  // Cleared before the request, so that a status received earlier is not taken for its answer.
  hold_.SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kModbusQueBulk) != 0) return kErrComm;
  return run_.Run(EStep::kStoreReady);
}

int CEditParaSeq::StepStoreReady() {
  bool ready = false;
  // Not ready yet returns 0 and stays in this step; a nonzero rc ends the transfer.
  if (const int rc = ParaStoreStat(xferAxis_, &ready); rc != 0 || !ready) return rc;
  const int a = xferAxis_;
  // The store steps set fixed positions after the registers: with 20 registers they are 21, 22 and
  // 23 of 23.
  AdvanceGauge(expectRegs_ + 1);
  if (ParaStoreCoil(a) != 0) return kErrComm;
  return run_.Run(EStep::kStoreCoil);
}

int CEditParaSeq::StepStoreCoil() {
  const int a = xferAxis_;
  if (!hold_.IsSaveCoilDone(a)) return 0;
  AdvanceGauge(expectRegs_ + 2);
  // The coil flag is used up, and the status flag cleared again, so that StepStoreDone judges a
  // status asked for after the save.
  hold_.SetSaveCoilDone(a, 0);
  hold_.SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kModbusQueBulk) != 0) return kErrComm;
  return run_.Run(EStep::kStoreDone);
}

int CEditParaSeq::StepStoreDone() {
  bool ready = false;
  if (const int rc = ParaStoreStat(xferAxis_, &ready); rc != 0 || !ready) return rc;
  AdvanceGauge(expectRegs_ + 3);
  WriteDone(xferAxis_);
  return 0;
}

}  // namespace tavi
