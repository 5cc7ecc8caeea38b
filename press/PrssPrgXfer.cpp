/*
 * Moves the programs of one press table between its cells and an axis, by supplying the read,
 * write and after-save steps to the shared step machine. A read sizes the gauge, waits for the
 * registers and fills the table from the register image. A write builds the records in out_ before
 * the transfer begins, checks the cells against the target axis on the first step, then queues the
 * programs to be sent. The table is shared with the window, so the axis it computes limits for is
 * swapped during the checks and put back afterwards.
 */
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
}  // namespace

CPrssPrgXfer::CPrssPrgXfer(CPrssPrgTbl& table, IPrssXferUi& ui, int axis)
    : CPrssXferSteps(ui, axis),
      table_(table),
      tui_(ui),
      windowAxis_(axis >= 0 ? MakeStorePrssAxis(axis) : nullptr) {
  table_.SetAxis(windowAxis_.get());
}

CPrssPrgXfer::~CPrssPrgXfer() {
  Shutdown();
  // The table is only referenced and keeps a raw pointer, so an axis object owned here must not
  // stay set in it.
  if (table_.Axis() == windowAxis_.get() || table_.Axis() == xferAxisData_.get()) table_.SetAxis(nullptr);
}

bool CPrssPrgXfer::StartRead() {
  if (disabled_ || axis_ < 0 || !Idle() || !IsAxisCnct(axis_)) return false;
  if (!Begin(axis_)) return false;
  // A request that cannot be queued has already ended the transfer, so the timer is not to run.
  return Run(EStep::kReadInfo) == 0 && axisXfer_ >= 0;
}

bool CPrssPrgXfer::StartWrite(int axis) {
  if (disabled_ || axis < 0 || axis >= kQntAxis || !Idle()) return false;
  const int n = std::min<int>(PrssPrgCount(axis), table_.Count());
  // Converting before Begin means an unreadable cell is refused without taking the axis or opening
  // the gauge.
  for (int p = 0; p < n; ++p) {
    int bad = -1;
    if (table_.CellsToRec(p, &out_[p], &bad) != 0) {
      tui_.ShowCell(p, bad);
      ui_.PrgErrBox(kErrInputData, -1, p);
      return false;
    }
  }
  if (!Begin(axis)) return false;
  Go(EStep::kWritePrg);
  return true;
}

bool CPrssPrgXfer::CommWatchTick() {
  if (axis_ < 0 || AxisUp()) return true;
  Abort();
  // Without limits so far, the table gets those of a table without an axis; the axis pointer is
  // put back afterwards.
  if (!table_.LmtSet) {
    const IPrssAxis* keep = table_.Axis();
    table_.SetAxis(nullptr);
    for (int p = 0; p < kQntPrssPrgMax; ++p) table_.SetPrssItemLmt(p, -1);
    table_.SetAxis(keep);
  }
  return false;
}

// ---- Steps --------------------------------------------------------------------------

int CPrssPrgXfer::StepReadInfo() {
  expected_ = PrssPrgCount(axisXfer_) * kPrgRegs;
  return StartInfoRead(MsgText(kMsgReading), expected_);
}

int CPrssPrgXfer::StepReadPrg() {
  const int a = axisXfer_;
  // Zeroed before the requests are queued, so that only registers of this read count towards
  // expected_.
  SetPrgRegCnt(a, 0);
  if (ReadAllPrssPrg(a) != 0) return Fail(kErrQueue);
  SetPrgRegExpct(a, expected_);
  paused_ = false;
  Go(EStep::kWaitPrg);
  return 0;
}

int CPrssPrgXfer::StepWaitPrg() {
  const int a = axisXfer_;
  if (!PrgRegsIn(expected_)) return 0;
  SetBusy(false);
  Go(EStep::kEnd);
  const int n = PrssPrgCount(a);
  table_.SetCount(n);
  for (int p = 0; p < n; ++p) {
    GetPrssPrgFromImg(a, p, &table_.Rec[p]);
    table_.Mode[p] = table_.Rec[p].ModePrss;
    table_.SetPrssItemLmt(p, table_.Rec[p].ModePrss);
  }
  table_.ShowAll();
  table_.ClearPrssCellChg();
  tui_.TableRead();
  return 0;
}

int CPrssPrgXfer::StepWritePrg() {
  const int a = axisXfer_;
  xferAxisData_ = MakeStorePrssAxis(a);
  table_.SetAxis(xferAxisData_.get());
  const int n = std::min<int>(PrssPrgCount(a), table_.Count());
  // The limits follow the target axis, which for a table from a file is not the window's;
  // restore() must run on every way out of the checks.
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
      // A changed mode can move the limits of these four items, so they are checked even when
      // their own cells are unmarked.
      const bool byMode = modeChg && (i == kPiJdgPosMax || i == kPiJdgPosMin || i == kPiPrssEnd || i == kPiPrssSwPos);
      if (!table_.Chg[p][i] && !all && !byMode) continue;
      if (const int code = table_.ChkPrssCell(p, i); code != 0) {
        tui_.ShowCell(p, i);
        ui_.PrgErrBox(code, -1, p);
        restore();
        return Run(EStep::kEnd);
      }
    }
    int at = -1;
    if (const int code = table_.ChkPrssPrg(p, &at); code != 0) {
      if (at >= 0) tui_.ShowCell(p, at);
      ui_.PrgErrBox(code, -1, p);
      restore();
      return Run(EStep::kEnd);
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
  // Three written programs give 3 * 120 = 360 registers and a gauge of 363, the last three being
  // the handshake steps.
  expected_ = static_cast<int32_t>(written_.size()) * kPrgRegs;
  ui_.StartProgress(MsgText(kMsgWriting), expected_ + 3);
  WriteQueued(expected_, 0);
  return 0;
}

int CPrssPrgXfer::Saved() {
  const int a = axisXfer_;
  // The records sent become the table's records before the marks that selected them are cleared.
  for (int p : written_) {
    table_.Rec[p] = out_[p];
    ReadPrssPrg(a, p, kQueBulk);  // the stored program, not waited for
  }
  table_.ClearPrssCellChg();
  tui_.ChangesCleared();
  return Run(EStep::kEnd);
}

}  // namespace tavi
