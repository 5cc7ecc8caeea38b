// The transfers of the old-protocol parameter editor: the read when an
// online window opens, the write (after clearing the controller's
// positions where needed), the write of a file into a register controller
// through the conversion with the store handshake, the closing question
// and the restart; and the sending that starts them.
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

constexpr int kQueBulk = 0;
constexpr int kErrNotTeach = 0x124;
constexpr int kMsgClearing = 119;  // "ﾎﾟｼﾞｼｮﾝｸﾘｱ中"
constexpr int kMsgWriting = 120;   // "ﾊﾟﾗﾒｰﾀ転送中"
constexpr int kSettleMs = 100;     // the store frame after the last word
constexpr int kLastRowNoRestart = 2;
constexpr int kStepRead = 1, kStepReadWait = 2, kStepWrite = 3, kStepClear = 5, kStepWriteReg = 7;

int32_t Bit(int axis) { return int32_t(1u << axis); }

}  // namespace

// ---- Timer --------------------------------------------------------------------------------------------------

void TEditParaForm::SetTickMs(int ms) { Timer1->setInterval(ms); }

int TEditParaForm::RunStep() {
  if (NoStep < 0 || NoStep >= kQntStep) NoStep = 0;
  return (this->*StepTbl[NoStep])();
}

int TEditParaForm::RawCnt() const { return OldParaCount(ModelIdx); }

void TEditParaForm::Timer1Timer() {
  Timer1->stop();
  if (closing_) return;
  if (FlgOnline && !IsAxisCnct(NoAxis)) EnableControls(true);  // leaves tbSaveCtl off
  const int a = NoAxisXfer;
  if (a >= 0 && NoStep != 0 && (IsAxisCommErr(a) || !IsAxisCnct(a))) {
    // The link has shown its error; the transfer is given up.
    FlgCloseReq = false;
    const int step = NoStep;
    EndXfer(0);
    if (step == kStepRead || step == kStepReadWait) {
      closing_ = true;
      CloseWindow();
      return;
    }
    tbSaveCtl->setEnabled(!FlgOnline);
    setProperty("canSaveCtl", tbSaveCtl->isEnabled());
    return;
  }
  // A step that moves the table on lets the next one run in the same tick.
  for (int i = 0; i < kQntStep && !closing_; ++i) {
    const int32_t step = NoStep;
    RunStep();
    if (NoStep == step || NoStep == 0 || FlgRstReq) break;
  }
  if (closing_) return;
  CheckStall();
  if (closing_) return;
  if (FlgRstReq) {
    FlgRstReq = false;
    // The restart closes the windows of the axis, this one among them:
    // nothing of the window is touched unless it is still there.
    const auto restart = EditParaModbusEnv().restart;
    QPointer<TEditParaForm> self(this);
    if (restart) restart(NoAxisRst);
    if (self && !self->closing_) self->NoAxisRst = -1;
    return;  // Timer1 stays off until the next sending
  }
  Timer1->start();
}

void TEditParaForm::CheckStall() {
  if (NoStep == 0 || NoAxisXfer < 0) {
    stall_.Forget();
    return;
  }
  const int a = NoAxisXfer;
  if (!stall_.Stalled({NoStep, GetParaXferNo(a), GetPntXferNo(a), GetInfoRegCnt(a)}, TimeGetMs())) return;
  const int step = NoStep;
  FlgCloseReq = false;
  EndXfer(kErrRecvTimeout);
  // A window that could not read its data has nothing to show.
  if (step == kStepRead || step == kStepReadWait) {
    closing_ = true;
    CloseWindow();
  }
}

void TEditParaForm::StartXfer(int axis) {
  AxisBusyMask.fetch_or(Bit(axis));
  EnableControls(false);
  settling_ = false;
}

void TEditParaForm::EndXfer(int code) {
  const int a = NoAxisXfer;
  CGauge->setValue(0);
  CGauge->hide();
  stRW->clear();
  if (a >= 0 && a < kQntAxis) AxisBusyMask.fetch_and(~Bit(a));
  NoAxisXfer = -1;
  NoStep = 0;
  settling_ = false;
  stall_.Forget();
  EnableControls(true);
  if (code > 0) DspMsgErr(code, a, -1);
}

void TEditParaForm::ShowGauge(int maximum, int msgNo) {
  CGauge->setRange(0, std::max(1, maximum));
  CGauge->setValue(0);
  CGauge->show();
  if (msgNo > 0) {
    stRW->setText(MsgText(msgNo));
    stRW->repaint();
  }
}

void TEditParaForm::AdvanceGauge(int n) {
  const int v = std::min(n, CGauge->maximum());
  if (v > CGauge->value()) CGauge->setValue(v);
}

bool TEditParaForm::Settled(uint32_t ms) {
  const uint32_t now = TimeGetMs();
  if (!settling_) {
    settling_ = true;
    settleStartMs_ = now;
    return false;
  }
  if (DiffTimeMs(now, settleStartMs_) < ms) return false;
  settling_ = false;
  return true;
}

void TEditParaForm::ClosingQuestion(int axis) {
  if (ModelIdx > kLastRowNoRestart &&
      ShowMsgBox(MsgText(213), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
    FlgRstReq = true;
    NoAxisRst = axis;
  } else {
    ShowMsgBox(MsgText(405), kMbIconInformation);
  }
  NoAxisXfer = -1;
  if (!FlgRstReq && FlgCloseReq) {
    FlgCloseReq = false;
    closing_ = true;
    CloseWindow();
  }
}

// ---- Steps ----------------------------------------------------------------------------------------------------

int TEditParaForm::StepIdle() { return 0; }

int TEditParaForm::StepRead() {
  const int a = NoAxisXfer;
  SetParaXferNo(a, -1);
  SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
  if (AsciiReadAllPara(a) != 0) {
    EndXfer(kErrComm);
    openRc_ = -1;
    return -1;
  }
  StartXfer(a);
  ShowGauge(RawCnt(), 0);
  NoStep = kStepReadWait;
  return 0;
}

int TEditParaForm::StepReadWait() {
  const int a = NoAxisXfer;
  const int n = GetParaXferNo(a);
  AdvanceGauge(n + 1);
  // The reply handler derives the user values after storing the last word.
  if (n + 1 < RawCnt() || !GetAxisDatFlg(a, kDatFlgRawParaAll)) return 0;
  for (int i = 0; i < kQntRawPara; ++i) ValRaw[i] = GetRawPara(a, i);
  for (int i = 0; i < kQntParaDspVal; ++i) ValUser[i] = GetParaDspVal(a, i);
  RawOrgDir = ValRaw[6];
  ClearChanged();
  EndXfer(0);
  DisplayAll();
  Grid_->setFocus();
  return 0;
}

int TEditParaForm::StepWrite() {
  const int a = NoAxisXfer;
  SetParaXferNo(a, -1);
  for (int i = 0; i < RawCnt(); ++i) SetRawPara(a, i, ValRaw[i]);
  DeriveAsciiParaVals(a);
  if (AsciiWriteAllPara(a) != 0) {
    SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
    EndXfer(kErrComm);
    return -1;
  }
  StartXfer(a);
  ShowGauge(GetParaXferLast(a) + 1, kMsgWriting);
  NoStep = 4;
  return 0;
}

int TEditParaForm::StepWriteWait() {
  const int a = NoAxisXfer;
  const int n = GetParaXferNo(a);
  AdvanceGauge(n + 1);
  if (n != GetParaXferLast(a) || !Settled(kSettleMs)) return 0;
  EndXfer(0);
  ClearChanged();
  RawOrgDir = ValRaw[6];
  DisplayAll();
  Grid_->setFocus();
  ClosingQuestion(a);
  return 0;
}

int TEditParaForm::StepClearPnt() {
  const int a = NoAxisXfer;
  SetPntXferNo(a, -1);
  if (AsciiClearAllPnt(a) != 0) {
    EndXfer(kErrComm);
    return -1;
  }
  StartXfer(a);
  ShowGauge(GetAxisPntCount(a), kMsgClearing);
  NoStep = 6;
  return 0;
}

int TEditParaForm::StepClearWait() {
  const int a = NoAxisXfer;
  const int n = GetPntXferNo(a);
  AdvanceGauge(n + 1);
  if (n + 1 < GetAxisPntCount(a)) return 0;
  NoStep = kStepWrite;
  return 0;
}

int TEditParaForm::StepWriteReg() {
  const int a = NoAxisXfer;
  SetInfoRegCnt(a, 0);
  int32_t count = 0;
  if (WriteAsciiParaRegs(a, ValRaw, &count) != 0) {
    EndXfer(kErrComm);
    return -1;
  }
  StartXfer(a);
  ShowGauge(count + 3, kMsgWriting);
  SetInfoRegExpct(a, count);
  expectRegs_ = count;
  NoStep = 8;
  return 0;
}

int TEditParaForm::StepRegWait() {
  const int a = NoAxisXfer;
  const int n = GetInfoRegCnt(a);
  AdvanceGauge(n);
  if (n < expectRegs_) return 0;
  SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kQueBulk) != 0) {
    EndXfer(kErrComm);
    return -1;
  }
  NoStep = 9;
  return 0;
}

// The device status after a request of it: true when ready for the store;
// while not ready it is asked again (*rc -1 when that could not be queued).
bool TEditParaForm::StoreReady(int* rc) {
  *rc = 0;
  const int a = NoAxisXfer;
  if (!IsCmdStatRcvd(a)) return false;
  SetCmdStatRcvd(a, 0);
  if (ChkStatParaWrite(a) == 0) return true;
  if (ModbusReqStat(a, kQueBulk) != 0) {
    EndXfer(kErrComm);
    *rc = -1;
  }
  return false;
}

int TEditParaForm::StepStoreReady() {
  int rc = 0;
  if (!StoreReady(&rc)) return rc;
  const int a = NoAxisXfer;
  AdvanceGauge(expectRegs_ + 1);
  SetSaveCoilDone(a, 0);
  if (ModbusWriteCoilAt(a, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0) {
    EndXfer(kErrComm);
    return -1;
  }
  NoStep = 10;
  return 0;
}

int TEditParaForm::StepStoreCoil() {
  const int a = NoAxisXfer;
  if (!IsSaveCoilDone(a)) return 0;
  AdvanceGauge(expectRegs_ + 2);
  SetSaveCoilDone(a, 0);
  SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kQueBulk) != 0) {
    EndXfer(kErrComm);
    return -1;
  }
  NoStep = 11;
  return 0;
}

int TEditParaForm::StepStoreDone() {
  int rc = 0;
  if (!StoreReady(&rc)) return rc;
  const int a = NoAxisXfer;
  AdvanceGauge(expectRegs_ + 3);
  ClearChanged();
  EndXfer(0);
  DisplayAll();
  Grid_->setFocus();
  ClosingQuestion(a);
  return 0;
}

// ---- Sending ------------------------------------------------------------------------------------------------

void TEditParaForm::tbSaveCtlClick() {
  // A close that asked for this sending waits for it; a sending that does
  // not start lets the window stay.
  const bool closeAfter = FlgCloseReq;
  FlgCloseReq = false;
  if (FlgEditing || NoStep != 0) return;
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
  int first = kStepWrite;
  if (FlgOnline) {
    target = NoAxis;
    if ((ValRaw[6] & 1) != (RawOrgDir & 1)) {
      if (ShowMsgBox(MsgText(114), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
      first = kStepClear;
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
    first = modbus ? kStepWriteReg : kStepClear;
  }
  if (!IsAxisCnct(target)) return;
  if (!IsModeTeach(target)) {
    DspMsgErr(kErrNotTeach, target, -1);
    return;
  }
  FlgCloseReq = closeAfter;
  NoAxisXfer = target;
  NoStep = first;
  stall_.Forget();
  RunStep();
  if (NoStep != 0 && !closing_) Timer1->start();
}

}  // namespace tavi
