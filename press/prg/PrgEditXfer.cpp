#include "press/prg/PrgEditXfer.h"

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AxisReq.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {
constexpr int kMsgReading = 187;  // "受信中"
constexpr int kMsgWriting = 191;  // "転送中"
constexpr int kQueBulk = 0;
constexpr int kErrQueue = 773;
constexpr int kPrgRegs = 2 * kQntPrssPrgXfer;  // 120
constexpr int kInfoAreas[] = {kAreaAxisInfo, kAreaCntlrPara};
}  // namespace

CPrgEditXfer::CPrgEditXfer(CPrgEdit& edit, IPrgXferUi& ui, int axis)
    : edit_(edit),
      ui_(ui),
      axis_(-1),
      steps_{&CPrgEditXfer::StepEnd,       &CPrgEditXfer::StepReadInfo,  &CPrgEditXfer::StepWaitInfo,
             &CPrgEditXfer::StepReadPrg,   &CPrgEditXfer::StepWaitPrg,   &CPrgEditXfer::StepWritePrg,
             &CPrgEditXfer::StepWaitWrite, &CPrgEditXfer::StepWaitReady, &CPrgEditXfer::StepWaitSave,
             &CPrgEditXfer::StepWaitSaved} {
  UseAxis(axis);
}

CPrgEditXfer::~CPrgEditXfer() {
  Shutdown();
  edit_.SetAxis(nullptr);
}

void CPrgEditXfer::UseAxis(int axis) {
  axis_ = axis;
  axisData_ = axis >= 0 ? MakeStorePrssAxis(axis) : nullptr;
  edit_.SetAxis(axisData_.get());
  edit_.SetLmtCell();
}

void CPrgEditXfer::Shutdown() {
  SetBusy(false);
  step_ = 0;
  axisXfer_ = -1;
  prgXfer_ = -1;
}

uint32_t CPrgEditXfer::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

void CPrgEditXfer::SetBusy(bool on) {
  if (on) {
    if (axisXfer_ < 0 || axisXfer_ >= kQntAxis) return;
    AxisBusyMask.fetch_or(int32_t(1) << axisXfer_);
    busyAxis_ = axisXfer_;
  } else if (busyAxis_ >= 0) {
    AxisBusyMask.fetch_and(~(int32_t(1) << busyAxis_));
    busyAxis_ = -1;
  }
}

int CPrgEditXfer::Run(int step) {
  step_ = step;
  return (this->*steps_[step])();
}

bool CPrgEditXfer::StartRead(int prg) {
  if (disabled_ || axis_ < 0 || !Idle() || !IsAxisCnct(axis_)) return false;
  axisXfer_ = axis_;
  prgXfer_ = prg;
  writeAfterInfo_ = false;
  stall_.Forget();
  return Run(1) == 0 && axisXfer_ >= 0;
}

bool CPrgEditXfer::StartWrite(int axis, int prg, bool withInfo) {
  if (disabled_ || axis < 0 || axis >= kQntAxis || prg < 0 || !Idle()) return false;
  axisXfer_ = axis;
  prgXfer_ = prg;
  readInfo_ = false;
  infoTotal_ = 0;
  writeAfterInfo_ = withInfo;
  stall_.Forget();
  if (withInfo) return Run(1) == 0 && axisXfer_ >= 0;
  step_ = 5;
  return true;
}

bool CPrgEditXfer::Tick() {
  if (axisXfer_ < 0 || prgXfer_ < 0) return false;
  if (IsAxisCommErr(axisXfer_) || !IsAxisCnct(axisXfer_)) {
    Abort();
    return false;
  }
  const int r = Run(step_);
  if (r != 0) {
    if (axisXfer_ >= 0) Run(0);
    return false;
  }
  if (axisXfer_ < 0) return false;
  CheckStall();
  return axisXfer_ >= 0;
}

bool CPrgEditXfer::CommWatchTick() {
  // A file editor without an axis has nothing to watch.
  if (axis_ < 0 || (!IsAxisCommErr(axis_) && IsAxisCnct(axis_))) return true;
  if (!Idle()) {
    Abort();
  } else if (!disabled_) {
    disabled_ = true;
    ui_.DisableXfer();
  }
  return false;
}

void CPrgEditXfer::Abort() {
  SetBusy(false);
  ui_.EndProgress();
  step_ = 0;
  axisXfer_ = -1;
  prgXfer_ = -1;
  disabled_ = true;
  ui_.DisableXfer();
}

int CPrgEditXfer::Fail(int code) {
  const int axis = axisXfer_;
  Run(0);
  ui_.ErrBox(code, axis);
  return -1;
}

// A transfer whose step and counters have not moved within the limit
// ends with error 769; the edits and their marks stay.
void CPrgEditXfer::CheckStall() {
  const int a = axisXfer_;
  if (stall_.Stalled({step_, paused_, GetPrgRegCnt(a), GetInfoRegCnt(a)}, Now())) Fail(kErrRecvTimeout);
}

// ---- Steps --------------------------------------------------------------------------

int CPrgEditXfer::StepEnd() {
  SetBusy(false);
  axisXfer_ = -1;
  prgXfer_ = -1;
  step_ = 0;
  ui_.EndProgress();
  return 0;
}

int CPrgEditXfer::StepReadInfo() {
  const int a = axisXfer_;
  readInfo_ = true;
  infoTotal_ = 0;
  SetInfoRegCnt(a, 0);
  for (int region : kInfoAreas) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(a, region, &start, &len);
    if (start == 0 || len <= 0) continue;
    if (ModbusReadRegisters(a, start, len, kQueBulk) != 0) return Run(0), -1;
    infoTotal_ += len;
  }
  SetBusy(true);
  ui_.StartProgress(MsgText(writeAfterInfo_ ? kMsgWriting : kMsgReading),
                    infoTotal_ + kPrgRegs + (writeAfterInfo_ ? 3 : 0));
  SetInfoRegExpct(a, infoTotal_);
  step_ = 2;
  return 0;
}

int CPrgEditXfer::StepWaitInfo() {
  const int a = axisXfer_;
  ui_.SetProgress(GetInfoRegCnt(a));
  if (GetInfoRegCnt(a) < GetInfoRegExpct(a)) return 0;
  return Run(writeAfterInfo_ ? 5 : 3);
}

int CPrgEditXfer::StepReadPrg() {
  const int a = axisXfer_;
  SetPrgRegCnt(a, 0);
  if (ReadPrssPrg(a, prgXfer_, kQueBulk) != 0) return Run(0), -1;
  SetPrgRegExpct(a, kPrgRegs);
  if (!readInfo_) {
    infoTotal_ = 0;
    ui_.StartProgress(MsgText(kMsgWriting), kPrgRegs);
  }
  paused_ = false;
  step_ = 4;
  return 0;
}

int CPrgEditXfer::StepWaitPrg() {
  const int a = axisXfer_;
  ui_.SetProgress(GetPrgRegCnt(a) + infoTotal_);
  if (GetPrgRegCnt(a) < kPrgRegs) return 0;
  // A pause of one tick before the record is taken.
  if (!paused_) {
    paused_ = true;
    return 0;
  }
  paused_ = false;
  const int prg = prgXfer_;
  Run(0);
  GetPrssPrgFromImg(a, prg, &edit_.Prg);
  edit_.SetLmtCell();
  edit_.PrgRecToCells();
  edit_.ClearChgMark();
  ui_.PrgRead();
  return 0;
}

int CPrgEditXfer::StepWritePrg() {
  const int a = axisXfer_;
  const int keep = axis_;
  UseAxis(a);
  const auto refuse = [&](int code, bool cell, int g, int row) {
    UseAxis(keep);
    Run(0);
    if (cell) ui_.ShowCell(g, row);
    ui_.PrgErrBox(code, -1, -1);
    ui_.WriteRefused();
    return 0;
  };
  int g = 0, row = 0;
  if (const int code = edit_.ChkAllCells(&g, &row)) return refuse(code, true, g, row);
  if (const int code = edit_.ChkPrgRelation()) return refuse(code, false, 0, 0);
  if (edit_.CellsToPrgRec(&g, &row) != 0) return refuse(kErrInputData, true, g, row);
  SetPrgRegCnt(a, 0);
  if (WritePrssPrg(a, prgXfer_, edit_.Prg, kQueBulk) != 0) return Fail(kErrQueue);
  if (!readInfo_) {
    infoTotal_ = 0;
    ui_.StartProgress(MsgText(kMsgWriting), kPrgRegs + 3);
  }
  step_ = 6;
  return 0;
}

int CPrgEditXfer::StepWaitWrite() {
  const int a = axisXfer_;
  ui_.SetProgress(GetPrgRegCnt(a) + infoTotal_);
  if (GetPrgRegCnt(a) < kPrgRegs) return 0;
  step_ = 7;
  SetCmdStatRcvd(a, 0);
  return ModbusReqStat(a, kQueBulk) == 0 ? 0 : Fail(kErrQueue);
}

int CPrgEditXfer::StepWaitReady() {
  if (const int r = SaveHsReadyThenCoil(axisXfer_, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(kPrgRegs + infoTotal_ + 1);
  step_ = 8;
  return 0;
}

int CPrgEditXfer::StepWaitSave() {
  if (const int r = SaveHsCoilThenStat(axisXfer_, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(kPrgRegs + infoTotal_ + 2);
  step_ = 9;
  return 0;
}

int CPrgEditXfer::StepWaitSaved() {
  const int a = axisXfer_;
  if (const int r = PollStatPntWrite(a, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(kPrgRegs + infoTotal_ + 3);
  const int prg = prgXfer_;
  edit_.ClearChgMark();
  Run(0);
  ReadPrssPrg(a, prg, kQueBulk);  // the stored program, not waited for
  ui_.Written();
  return 0;
}

}  // namespace tavi
