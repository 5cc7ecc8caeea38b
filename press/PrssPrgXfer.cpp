#include "press/PrssPrgXfer.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {
constexpr int kMsgReading = 187;      // "受信中"
constexpr int kMsgWriting = 191;      // "転送中"
constexpr int kQueBulk = 0;
constexpr int kErrQueue = 773;        // a request that could not be queued
constexpr int kPrgRegs = 2 * kQntPrssPrgXfer;  // registers a program moves (120)
constexpr int kInfoAreas[] = {kAreaAxisInfo, kAreaCntlrPara};
}  // namespace

CPrssPrgXfer::CPrssPrgXfer(CPrssPrgTbl& table, IPrssXferUi& ui, int axis)
    : table_(table),
      ui_(ui),
      axis_(axis),
      windowAxis_(axis >= 0 ? MakeStorePrssAxis(axis) : nullptr),
      steps_{&CPrssPrgXfer::StepEnd,      &CPrssPrgXfer::StepReadInfo,  &CPrssPrgXfer::StepWaitInfo,
             &CPrssPrgXfer::StepReadPrg,  &CPrssPrgXfer::StepWaitPrg,   &CPrssPrgXfer::StepWritePrg,
             &CPrssPrgXfer::StepWaitWrite, &CPrssPrgXfer::StepWaitReady, &CPrssPrgXfer::StepWaitSave,
             &CPrssPrgXfer::StepWaitSaved} {
  table_.SetAxis(windowAxis_.get());
}

CPrssPrgXfer::~CPrssPrgXfer() {
  Shutdown();
  if (table_.Axis() == windowAxis_.get() || table_.Axis() == xferAxisData_.get()) table_.SetAxis(nullptr);
}

void CPrssPrgXfer::Shutdown() {
  SetBusy(false);
  step_ = 0;
  axisXfer_ = -1;
}

uint32_t CPrssPrgXfer::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

void CPrssPrgXfer::SetBusy(bool on) {
  if (on) {
    if (axisXfer_ < 0 || axisXfer_ >= kQntAxis) return;
    AxisBusyMask.fetch_or(int32_t(1) << axisXfer_);
    busyAxis_ = axisXfer_;
  } else if (busyAxis_ >= 0) {
    AxisBusyMask.fetch_and(~(int32_t(1) << busyAxis_));
    busyAxis_ = -1;
  }
}

int CPrssPrgXfer::Run(int step) {
  step_ = step;
  return (this->*steps_[step])();
}

bool CPrssPrgXfer::StartRead() {
  if (disabled_ || axis_ < 0 || !Idle() || !IsAxisCnct(axis_)) return false;
  axisXfer_ = axis_;
  stall_.Forget();
  return Run(1) == 0 && axisXfer_ >= 0;
}

bool CPrssPrgXfer::StartWrite(int axis) {
  if (disabled_ || axis < 0 || axis >= kQntAxis || !Idle()) return false;
  const int n = std::min<int>(PrssPrgCount(axis), table_.Count());
  for (int p = 0; p < n; ++p) {
    int bad = -1;
    if (table_.CellsToRec(p, &out_[p], &bad) != 0) {
      ui_.ShowCell(p, bad);
      ui_.PrgErrBox(kErrInputData, -1, p);
      return false;
    }
  }
  axisXfer_ = axis;
  step_ = 5;
  stall_.Forget();
  return true;
}

bool CPrssPrgXfer::Tick() {
  if (axisXfer_ < 0) return false;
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

bool CPrssPrgXfer::CommWatchTick() {
  if (axis_ < 0 || (!IsAxisCommErr(axis_) && IsAxisCnct(axis_))) return true;
  Abort();
  if (!table_.LmtSet) {
    const IPrssAxis* keep = table_.Axis();
    table_.SetAxis(nullptr);
    for (int p = 0; p < kQntPrssPrgMax; ++p) table_.SetPrssItemLmt(p, -1);
    table_.SetAxis(keep);
  }
  return false;
}

void CPrssPrgXfer::Abort() {
  SetBusy(false);
  ui_.EndProgress();
  step_ = 0;
  axisXfer_ = -1;
  disabled_ = true;
  ui_.DisableXfer();
}

int CPrssPrgXfer::Fail(int code) {
  const int axis = axisXfer_;
  Run(0);
  ui_.ErrBox(code, axis);
  return -1;
}

// A transfer whose step and counters have not moved within the limit
// ends with error 769; its changed marks stay.
void CPrssPrgXfer::CheckStall() {
  const int a = axisXfer_;
  if (stall_.Stalled({step_, paused_, GetPrgRegCnt(a), GetInfoRegCnt(a)}, Now())) Fail(kErrRecvTimeout);
}

// ---- Steps --------------------------------------------------------------------------

int CPrssPrgXfer::StepEnd() {
  SetBusy(false);
  axisXfer_ = -1;
  step_ = 0;
  ui_.EndProgress();
  return 0;
}

int CPrssPrgXfer::StepReadInfo() {
  const int a = axisXfer_;
  SetInfoRegCnt(a, 0);
  infoTotal_ = 0;
  for (int region : kInfoAreas) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(a, region, &start, &len);
    if (start == 0 || len <= 0) continue;
    if (ModbusReadRegisters(a, start, len, kQueBulk) != 0) {
      step_ = 0;
      return -1;
    }
    infoTotal_ += len;
  }
  expected_ = PrssPrgCount(a) * kPrgRegs;
  SetBusy(true);
  ui_.StartProgress(MsgText(kMsgReading), infoTotal_ + expected_);
  SetInfoRegExpct(a, infoTotal_);
  step_ = 2;
  return 0;
}

int CPrssPrgXfer::StepWaitInfo() {
  const int a = axisXfer_;
  ui_.SetProgress(GetInfoRegCnt(a));
  if (GetInfoRegCnt(a) < GetInfoRegExpct(a)) return 0;
  return Run(3);
}

int CPrssPrgXfer::StepReadPrg() {
  const int a = axisXfer_;
  SetPrgRegCnt(a, 0);
  if (ReadAllPrssPrg(a) != 0) return Fail(kErrQueue);
  SetPrgRegExpct(a, expected_);
  paused_ = false;
  step_ = 4;
  return 0;
}

int CPrssPrgXfer::StepWaitPrg() {
  const int a = axisXfer_;
  ui_.SetProgress(GetPrgRegCnt(a) + infoTotal_);
  if (GetPrgRegCnt(a) < expected_) return 0;
  // A pause of one tick before the records are taken.
  if (!paused_) {
    paused_ = true;
    return 0;
  }
  paused_ = false;
  SetBusy(false);
  step_ = 0;
  const int n = PrssPrgCount(a);
  table_.SetCount(n);
  for (int p = 0; p < n; ++p) {
    GetPrssPrgFromImg(a, p, &table_.Rec[p]);
    table_.Mode[p] = table_.Rec[p].ModePrss;
    table_.SetPrssItemLmt(p, table_.Rec[p].ModePrss);
  }
  table_.ShowAll();
  table_.ClearPrssCellChg();
  ui_.TableRead();
  return 0;
}

int CPrssPrgXfer::StepWritePrg() {
  const int a = axisXfer_;
  xferAxisData_ = MakeStorePrssAxis(a);
  table_.SetAxis(xferAxisData_.get());
  const int n = std::min<int>(PrssPrgCount(a), table_.Count());
  for (int p = 0; p < n; ++p) table_.SetPrssItemLmt(p, table_.Mode[p]);
  const bool all = !table_.Online();
  const auto restore = [&] {
    table_.SetAxis(windowAxis_.get());
    table_.SetAllLmt();
  };
  for (int p = 0; p < n; ++p) {
    if (table_.Mode[p] < 1) continue;
    const bool modeChg = table_.Chg[p][kPiMode];
    for (int i = 0; i < kQntPrssItem; ++i) {
      if (PrssItemTbl[i].Kind != kPrssKindNumber) continue;
      const bool byMode = modeChg && (i == kPiJdgPosMax || i == kPiJdgPosMin || i == kPiPrssEnd || i == kPiPrssSwPos);
      if (!table_.Chg[p][i] && !all && !byMode) continue;
      if (const int code = table_.ChkPrssCell(p, i); code != 0) {
        ui_.ShowCell(p, i);
        ui_.PrgErrBox(code, -1, p);
        restore();
        return Run(0);
      }
    }
    int at = -1;
    if (const int code = table_.ChkPrssPrg(p, &at); code != 0) {
      if (at >= 0) ui_.ShowCell(p, at);
      ui_.PrgErrBox(code, -1, p);
      restore();
      return Run(0);
    }
  }
  restore();
  SetPrgRegCnt(a, 0);
  written_.clear();
  for (int p = 0; p < n; ++p) {
    if (!all && !table_.PrgChanged(p)) continue;
    if (WritePrssPrg(a, p, out_[p], kQueBulk) != 0) return Fail(kErrQueue);
    written_.push_back(p);
  }
  expected_ = static_cast<int32_t>(written_.size()) * kPrgRegs;
  ui_.StartProgress(MsgText(kMsgWriting), expected_ + 3);
  step_ = 6;
  return 0;
}

int CPrssPrgXfer::StepWaitWrite() {
  const int a = axisXfer_;
  ui_.SetProgress(GetPrgRegCnt(a));
  if (GetPrgRegCnt(a) < expected_) return 0;
  ui_.SetProgress(expected_);
  step_ = 7;
  SetCmdStatRcvd(a, 0);
  return ModbusReqStat(a, kQueBulk) == 0 ? 0 : Fail(kErrQueue);
}

int CPrssPrgXfer::StepWaitReady() {
  if (const int r = SaveHsReadyThenCoil(axisXfer_, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(expected_ + 1);
  step_ = 8;
  return 0;
}

int CPrssPrgXfer::StepWaitSave() {
  if (const int r = SaveHsCoilThenStat(axisXfer_, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(expected_ + 2);
  step_ = 9;
  return 0;
}

int CPrssPrgXfer::StepWaitSaved() {
  const int a = axisXfer_;
  if (const int r = PollStatPntWrite(a, kQueBulk); r <= 0) return r < 0 ? Fail(kErrQueue) : 0;
  ui_.SetProgress(expected_ + 3);
  for (int p : written_) {
    table_.Rec[p] = out_[p];
    ReadPrssPrg(a, p, kQueBulk);  // the stored program, not waited for
  }
  table_.ClearPrssCellChg();
  ui_.ChangesCleared();
  return Run(0);
}

}  // namespace tavi
