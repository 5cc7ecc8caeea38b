/*
 * Drives a press transfer one step per timer tick, from taking the axis to giving it back. Begin
 * takes the hold and starts the runner, after which each step queues requests or compares register
 * counters with the expected totals and names the next step. The counters also feed the gauge and
 * the stall watch. A normal end and a failure go through StepEnd, while a lost axis goes through
 * Abort, which also refuses further transfers. axisXfer_ is the shared sign of a running transfer:
 * -1 means none.
 */
#include "press/PrssXferSteps.h"

#include <vector>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "link/AxisReq.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {
constexpr int kXferErrQueue = 773;  // a request that could not be queued
constexpr int kInfoAreas[] = {kAreaAxisInfo, kAreaCntlrPara};
}  // namespace

CPrssXferSteps::CPrssXferSteps(IPrssStepUi& ui, int axis) : ui_(ui), axis_(axis) {
  // The requests of the steps are the transfer's own.
  seq_.SetSteps([this](std::vector<CStepRunner::StepFn> s) { return TagSteps(hold_, std::move(s)); },
                StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kEnd>([this] { return StepEnd(); }),
                StepAt<EStep::kReadInfo>([this] { return StepReadInfo(); }),
                StepAt<EStep::kWaitInfo>([this] { return StepWaitInfo(); }),
                StepAt<EStep::kReadPrg>([this] { return StepReadPrg(); }),
                StepAt<EStep::kWaitPrg>([this] { return StepWaitPrg(); }),
                StepAt<EStep::kWritePrg>([this] { return StepWritePrg(); }),
                StepAt<EStep::kWaitWrite>([this] { return StepWaitWrite(); }),
                StepAt<EStep::kWaitReady>([this] { return StepWaitReady(); }),
                StepAt<EStep::kWaitSave>([this] { return StepWaitSave(); }),
                StepAt<EStep::kWaitSaved>([this] { return StepWaitSaved(); }));
  // Watches the axis of the transfer, which can differ from the window's axis when a table from a
  // file is written.
  seq_.SetLost([this] { return IsAxisCommErr(axisXfer_) || !IsAxisCnct(axisXfer_); });
  // Movement in these values counts as progress for the stall limit, so a long transfer goes on
  // while registers keep arriving.
  seq_.SetProgress([this] {
    const int a = axisXfer_;
    return std::vector<int64_t>{paused_, GetPrgRegCnt(a), hold_.GetInfoRegCnt(a)};
  });
  seq_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  seq_.SetEnded([this](CStepRunner::EEnd why, int) { Ended(why); });
}

// Only the hold is released, since a derived Ended() can no longer be reached from here; a derived
// class that needs it calls Shutdown in its own destructor.
CPrssXferSteps::~CPrssXferSteps() { SetBusy(false); }

void CPrssXferSteps::Shutdown() {
  SetBusy(false);
  seq_.Go(EStep::kIdle);
  axisXfer_ = -1;
  Ended();
}

bool CPrssXferSteps::AxisUp() const { return !IsAxisCommErr(axis_) && IsAxisCnct(axis_); }

void CPrssXferSteps::SetBusy(bool on) {
  if (on)
    hold_.Take(axisXfer_);
  else
    hold_.FreeAll();
}

bool CPrssXferSteps::Begin(int axis) {
  if (!hold_.Take(axis)) {
    ui_.BusyBox();
    return false;
  }
  axisXfer_ = axis;
  // The runner starts at kEnd, so the caller must Run or Go to the first real step before the next
  // tick, which would otherwise end the transfer.
  seq_.Start(EStep::kEnd);
  return true;
}

// A tick with a transfer runs its step; at kEnd that ends the transfer.
bool CPrssXferSteps::Tick() {
  if (axisXfer_ < 0) return false;
  seq_.Tick();
  // StepEnd and Abort set axisXfer_ to -1, so the tick that ends a transfer also stops the timer.
  return axisXfer_ >= 0;
}

void CPrssXferSteps::Ended(CStepRunner::EEnd why) {
  switch (why) {
    case CStepRunner::EEnd::kLost:
      Abort();
      break;
    case CStepRunner::EEnd::kStalled:
      // Step and counters have not moved within the limit: error 769; the
      // edits and their marks stay.
      Fail(kErrRecvTimeout);
      break;
    default:
      if (axisXfer_ >= 0) Run(EStep::kEnd);
      break;
  }
}

void CPrssXferSteps::Abort() {
  SetBusy(false);
  ui_.EndProgress();
  seq_.Go(EStep::kIdle);
  axisXfer_ = -1;
  Ended();
  disabled_ = true;
  ui_.DisableXfer();
}

int CPrssXferSteps::Fail(int code) {
  // Running kEnd resets axisXfer_, so the axis is kept for the message; the gauge is closed before
  // the box opens.
  const int axis = axisXfer_;
  Run(EStep::kEnd);
  ui_.ErrBox(code, axis);
  return -1;
}

// ---- Steps --------------------------------------------------------------------------

int CPrssXferSteps::StepEnd() {
  SetBusy(false);
  axisXfer_ = -1;
  seq_.Go(EStep::kIdle);
  Ended();
  ui_.EndProgress();
  return 0;
}

int CPrssXferSteps::StartInfoRead(const QString& caption, int extra) {
  const int a = axisXfer_;
  hold_.SetInfoRegCnt(a, 0);
  infoTotal_ = 0;
  for (int region : kInfoAreas) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(a, region, &start, &len);
    // A region without a start or length is left out of both the requests and the total.
    if (start == 0 || len <= 0) continue;
    // The comma expression returns -1 whatever kEnd returns, so the caller sees the failure.
    if (ModbusReadRegisters(a, start, len, kModbusQueBulk) != 0) return Run(EStep::kEnd), -1;
    infoTotal_ += len;
  }
  SetBusy(true);
  // Regions of 100 and 50 registers with an extra of 240 give a gauge of 390.
  ui_.StartProgress(caption, infoTotal_ + extra);
  seq_.Go(EStep::kWaitInfo);
  return 0;
}

int CPrssXferSteps::StepWaitInfo() {
  const int a = axisXfer_;
  ui_.SetProgress(hold_.GetInfoRegCnt(a));
  if (hold_.GetInfoRegCnt(a) < infoTotal_) return 0;
  // The next step runs within this same tick; a total of 0 passes straight through.
  return Run(AfterInfo());
}

bool CPrssXferSteps::PrgRegsIn(int32_t want) {
  const int a = axisXfer_;
  // Program registers are added on top of the information already read, so the gauge does not fall
  // back between the two phases.
  ui_.SetProgress(GetPrgRegCnt(a) + infoTotal_);
  if (GetPrgRegCnt(a) < want) return false;
  // A pause of one tick before the records are taken.
  if (!paused_) {
    paused_ = true;
    return false;
  }
  paused_ = false;
  return true;
}

void CPrssXferSteps::WriteQueued(int32_t regs, int32_t base) {
  writeRegs_ = regs;
  writeBase_ = base;
  paused_ = false;
  seq_.Go(EStep::kWaitWrite);
}

int CPrssXferSteps::StepWaitWrite() {
  const int a = axisXfer_;
  ui_.SetProgress(GetPrgRegCnt(a) + writeBase_);
  if (GetPrgRegCnt(a) < writeRegs_) return 0;
  // Sets the gauge to the full register count, from which the three handshake steps add one each:
  // 360, then 361, 362 and 363.
  ui_.SetProgress(writeRegs_ + writeBase_);
  seq_.Go(EStep::kWaitReady);
  // Cleared before the status request goes out, so that an earlier reply is not taken for this
  // one.
  hold_.SetCmdStatRcvd(a, 0);
  return ModbusReqStat(a, kModbusQueBulk) == 0 ? 0 : Fail(kXferErrQueue);
}

int CPrssXferSteps::StepWaitReady() {
  // The handshake helpers share one convention: negative fails the transfer, 0 stays at this step
  // for the next tick, positive moves on.
  if (const int r = SaveHsReadyThenCoil(axisXfer_, kModbusQueBulk); r <= 0) return r < 0 ? Fail(kXferErrQueue) : 0;
  ui_.SetProgress(writeRegs_ + writeBase_ + 1);
  seq_.Go(EStep::kWaitSave);
  return 0;
}

int CPrssXferSteps::StepWaitSave() {
  if (const int r = SaveHsCoilThenStat(axisXfer_, kModbusQueBulk); r <= 0) return r < 0 ? Fail(kXferErrQueue) : 0;
  ui_.SetProgress(writeRegs_ + writeBase_ + 2);
  seq_.Go(EStep::kWaitSaved);
  return 0;
}

int CPrssXferSteps::StepWaitSaved() {
  if (const int r = PollStatPntWrite(axisXfer_, kModbusQueBulk); r <= 0) return r < 0 ? Fail(kXferErrQueue) : 0;
  ui_.SetProgress(writeRegs_ + writeBase_ + 3);
  // The derived class must end the transfer from Saved, as no further step is set here.
  return Saved();
}

}  // namespace tavi
