/*
 * Moves one press program between an axis and a CPrgEdit in steps run through CPrssXferSteps.
 * StartRead and StartWrite need an idle state, then begin with an optional info read or go
 * straight to the program step. StepWaitPrg completes a read once all registers are in;
 * StepWritePrg checks and queues a write, which Saved completes.
 */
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
}  // namespace

CPrgEditXfer::CPrgEditXfer(CPrgEdit& edit, IPrgXferUi& ui, int axis)
    : CPrssXferSteps(ui, -1), edit_(edit), pui_(ui) {
  UseAxis(axis);
}

CPrgEditXfer::~CPrgEditXfer() {
  Shutdown();
  // The editor only borrows axisData_, which goes away with this object.
  edit_.SetAxis(nullptr);
}

void CPrgEditXfer::UseAxis(int axis) {
  axis_ = axis;
  axisData_ = axis >= 0 ? MakeStorePrssAxis(axis) : nullptr;
  edit_.SetAxis(axisData_.get());
  edit_.SetLmtCell();
}

bool CPrgEditXfer::StartRead(int prg) {
  if (disabled_ || axis_ < 0 || prg < 0 || !Idle() || !IsAxisCnct(axis_)) return false;
  if (!Begin(axis_)) return false;
  prgXfer_ = prg;
  writeAfterInfo_ = false;
  return Run(EStep::kReadInfo) == 0 && axisXfer_ >= 0;
}

bool CPrgEditXfer::StartWrite(int axis, int prg, bool withInfo) {
  if (disabled_ || axis < 0 || axis >= kQntAxis || prg < 0 || !Idle()) return false;
  if (!Begin(axis)) return false;
  prgXfer_ = prg;
  readInfo_ = false;
  infoTotal_ = 0;
  writeAfterInfo_ = withInfo;
  if (withInfo) return Run(EStep::kReadInfo) == 0 && axisXfer_ >= 0;
  Go(EStep::kWritePrg);
  return true;
}

bool CPrgEditXfer::CommWatchTick() {
  // A file editor without an axis has nothing to watch.
  if (axis_ < 0 || AxisUp()) return true;
  // A transfer under way is aborted first; the controls are disabled on a later tick that finds it
  // idle.
  if (!Idle()) {
    Abort();
  } else if (!disabled_) {
    disabled_ = true;
    ui_.DisableXfer();
  }
  return false;
}

// ---- Steps --------------------------------------------------------------------------

int CPrgEditXfer::StepReadInfo() {
  readInfo_ = true;
  return StartInfoRead(MsgText(writeAfterInfo_ ? kMsgWriting : kMsgReading), kPrgRegs + (writeAfterInfo_ ? 3 : 0));
}

int CPrgEditXfer::StepReadPrg() {
  const int a = axisXfer_;
  // Zeroed before the request so that StepWaitPrg counts only registers of this read.
  SetPrgRegCnt(a, 0);
  if (ReadPrssPrg(a, prgXfer_, kQueBulk) != 0) return Run(EStep::kEnd), -1;
  SetPrgRegExpct(a, kPrgRegs);
  if (!readInfo_) {
    infoTotal_ = 0;
    ui_.StartProgress(MsgText(kMsgWriting), kPrgRegs);
  }
  paused_ = false;
  Go(EStep::kWaitPrg);
  return 0;
}

int CPrgEditXfer::StepWaitPrg() {
  const int a = axisXfer_;
  if (!PrgRegsIn(kPrgRegs)) return 0;
  // Copied before the kEnd step closes the transfer; a is taken early for the same reason.
  const int prg = prgXfer_;
  Run(EStep::kEnd);
  GetPrssPrgFromImg(a, prg, &edit_.Prg);
  edit_.SetLmtCell();
  edit_.PrgRecToCells();
  edit_.ClearChgMark();
  pui_.PrgRead();
  return 0;
}

int CPrgEditXfer::StepWritePrg() {
  const int a = axisXfer_;
  const int keep = axis_;
  // The checks must use the limits of the target axis, which can differ from the editor's. A
  // refusal switches back to keep; success stays on the target.
  UseAxis(a);
  const auto refuse = [&](int code, bool cell, int g, int row) {
    UseAxis(keep);
    Run(EStep::kEnd);
    if (cell) pui_.ShowCell(g, row);
    ui_.PrgErrBox(code, -1, -1);
    pui_.WriteRefused();
    return 0;
  };
  int g = 0, row = 0;
  // Single cells come first, so the cross checks compare values already in range, and Prg is
  // replaced only after both pass.
  if (const int code = edit_.ChkAllCells(&g, &row)) return refuse(code, true, g, row);
  if (const int code = edit_.ChkPrgRelation()) return refuse(code, false, 0, 0);
  if (edit_.CellsToPrgRec(&g, &row) != 0) return refuse(kErrInputData, true, g, row);
  SetPrgRegCnt(a, 0);
  if (WritePrssPrg(a, prgXfer_, edit_.Prg, kQueBulk) != 0) return Fail(kErrQueue);
  if (!readInfo_) {
    infoTotal_ = 0;
    ui_.StartProgress(MsgText(kMsgWriting), kPrgRegs + 3);
  }
  WriteQueued(kPrgRegs, infoTotal_);
  return 0;
}

int CPrgEditXfer::Saved() {
  const int a = axisXfer_;
  const int prg = prgXfer_;
  edit_.ClearChgMark();
  Run(EStep::kEnd);
  ReadPrssPrg(a, prg, kQueBulk);  // the stored program, not waited for
  pui_.Written();
  return 0;
}

}  // namespace tavi
