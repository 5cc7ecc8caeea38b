// The old-protocol parameter editor's side of its transfers: the timer
// that ticks the sequence, what the sequence shows and asks, and the
// sending that starts a write.
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "data/files/OldParaFile.h"
#include "data/files/DataFileHdr.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/ui/EditParaForm.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/OldParaRules.h"

namespace tavi {

namespace {

constexpr int kErrNotTeach = 0x124;
using EXferStep = CEditParaSeq::EStep;

}  // namespace

// ---- Timer --------------------------------------------------------------------------------------------------

void TEditParaForm::SetTickMs(int ms) { Timer1->setInterval(ms); }

void TEditParaForm::Timer1Timer() {
  Timer1->stop();
  if (closing_) return;
  if (FlgOnline && !IsAxisCnct(NoAxis)) EnableControls(true);  // leaves tbSaveCtl off
  // A restart after the write closes the windows of the axis, this one
  // among them: nothing of the window is touched unless it is still there.
  QPointer<TEditParaForm> self(this);
  tickEnds_ = false;
  seq_.Tick();
  if (!self || closing_ || tickEnds_) return;
  Timer1->start();
}

// ---- What the transfers show --------------------------------------------------------------------------

void TEditParaForm::ShowGauge(int maximum, int msgNo) {
  CGauge->setRange(0, std::max(1, maximum));
  CGauge->setValue(0);
  CGauge->show();
  if (msgNo > 0) {
    stRW->setText(MsgText(msgNo));
    stRW->repaint();
  }
}

void TEditParaForm::SetGauge(int pos) { CGauge->setValue(pos); }

void TEditParaForm::XferStarted() { EnableControls(false); }

void TEditParaForm::XferEnded(int code, int axis, bool givenUp) {
  if (givenUp) FlgCloseReq = false;
  CGauge->setValue(0);
  CGauge->hide();
  stRW->clear();
  EnableControls(true);
  if (code > 0) DspMsgErr(code, axis, -1);
}

void TEditParaForm::XferLost() {
  tickEnds_ = true;
  tbSaveCtl->setEnabled(!FlgOnline);
  setProperty("canSaveCtl", tbSaveCtl->isEnabled());
}

void TEditParaForm::ReadFailed() {
  closing_ = true;
  CloseWindow();
}

void TEditParaForm::TakeRead(const int32_t* raw, const int32_t* user) {
  std::copy(raw, raw + kQntRawPara, ValRaw);
  std::copy(user, user + kQntParaDspVal, ValUser);
  RawOrgDir = ValRaw[6];
  ClearChanged();
}

void TEditParaForm::Written() {
  ClearChanged();
  RawOrgDir = ValRaw[6];
}

void TEditParaForm::ShowValues() {
  DisplayAll();
  Grid_->setFocus();
}

bool TEditParaForm::AskRestart() {
  return ShowMsgBox(MsgText(213), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

void TEditParaForm::TellStored() { ShowMsgBox(MsgText(405), kMbIconInformation); }

void TEditParaForm::Stored(bool restarting) {
  if (restarting || !FlgCloseReq) return;
  FlgCloseReq = false;
  closing_ = true;
  CloseWindow();
}

bool TEditParaForm::Restart(int axis) {
  const auto restart = EditParaModbusEnv().restart;
  QPointer<TEditParaForm> self(this);
  if (restart) restart(axis);
  if (self) self->tickEnds_ = true;
  return self;
}

// ---- Sending ------------------------------------------------------------------------------------------------

void TEditParaForm::tbSaveCtlClick() {
  // A close that asked for this sending waits for it; a sending that does
  // not start lets the window stay.
  const bool closeAfter = FlgCloseReq;
  FlgCloseReq = false;
  if (FlgEditing || !seq_.Idle()) return;
  if (FlgOnline && !AnyChanged()) return;
  if (FindAxisPcMotion() >= 0) {
    ShowMsgBox(MsgText(129), kMbIconWarning);
    return;
  }
  // Nothing is sent while a cell does not parse.
  if (const int rc = ParseAll()) {
    if (rc > 0) DspMsgErr(rc, -1, -1);
    return;
  }
  DisplayAll();
  // Values a cut file lacks read as 0: nothing of it goes to a controller
  // unasked.
  if (!FlgOnline && FileCut &&
      ShowMsgBox(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  if (ShowMsgBox(MsgText(456), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
  int target = -1;
  EXferStep first = EXferStep::kWrite;
  if (FlgOnline) {
    target = NoAxis;
    if ((ValRaw[6] & 1) != (RawOrgDir & 1)) {
      if (ShowMsgBox(MsgText(114), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
      first = EXferStep::kClearPnt;
    }
  } else {
    const auto& select = EditParaModbusEnv().selectAxes;
    const int32_t mask = select ? select(this, kSlctXferPara) : SelectAxes(this, kSlctXferPara);
    for (int n = 0; n < kQntAxis && target < 0; ++n)
      if ((mask >> n) & 1) target = n;
    if (target < 0) return;
    if (!OldParaFileFits(GetAxisModel(target), ModelIdx)) {
      DspMsgErr(kErrFileFormat, -1, -1);
      return;
    }
    const bool modbus = EnvSetting.Prt == 1;
    if (ShowMsgBox(MsgText(modbus ? 468 : 126), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
    first = modbus ? EXferStep::kWriteReg : EXferStep::kClearPnt;
  }
  if (!IsAxisCnct(target)) return;
  if (!IsModeTeach(target)) {
    DspMsgErr(kErrNotTeach, target, -1);
    return;
  }
  FlgCloseReq = closeAfter;
  seq_.StartWrite(target, first, ModelIdx);
  if (!seq_.Idle() && !closing_) Timer1->start();
}

}  // namespace tavi
