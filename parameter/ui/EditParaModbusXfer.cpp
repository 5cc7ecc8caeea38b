// The transfers of the register-controller parameter editor: the read of
// the five information regions, the write with the store handshake and the
// restart question, the maintenance read before a file save, and the user
// data initialisation before a file of an older model is written; the
// checks before a write; saving and printing.
#include <QComboBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "alarm/DspMsgErr.h"
#include "alarm/ErrDef.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "common/Password.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "axis/TeachMode.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/DataFileHdr.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ui/InfoCtgryForm.h"
#include "parameter/ParaText.h"
#include "parameter/ParaWrtChk.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kErrNotTeach = 292;
constexpr int kErrVersion = 291;
constexpr int kLastOldModel = 4;
constexpr int kGaugeHideMs = 200;

int32_t Bit(int axis) { return int32_t(1u << axis); }

void ClearBusy(int axis) {
  if (axis < 0 || axis >= kQntAxis) return;
  AxisBusyMask.fetch_and(~Bit(axis));
  EnvSetting.ParaWrtAxisMask &= ~Bit(axis);
}

// The other axis of a two-axis controller writes parameters that may end
// in a restart.
bool PartnerWriting(int axis) {
  const SCntlrModel* m = CntlrModelRow(GetAxisModel(axis));
  if (!m || !m->MultiAxis) return false;
  const int partner = GetAxisPair(axis);
  return partner >= 0 && partner < kQntAxis && ((EnvSetting.ParaWrtAxisMask >> partner) & 1);
}

void ShowPartnerWriting() { ShowMsgBox(MsgText(1214), kMbOk); }

}  // namespace

// ---- Timer ------------------------------------------------------------------------------------------------------

void TEditParaModbusForm::SetTickMs(int ms) { Timer1->setInterval(ms); }

int TEditParaModbusForm::RunStep() {
  if (NoStep < 0 || NoStep >= kQntStep) NoStep = 0;
  return (this->*StepTbl[NoStep])();
}

void TEditParaModbusForm::Timer1Timer() {
  Timer1->stop();
  if (closing_) return;
  if (D.Online && !IsAxisCnct(D.Axis)) EnableToolBar(true);  // leaves tbSaveCtl disabled
  const int a = NoXferAxis;
  if (a >= 0 && (IsAxisCommErr(a) || !IsAxisCnct(a))) {
    // The link has reported the error; the transfer ends here.
    FlgCloseAfterSave = false;
    ClearBusy(a);
    CGauge->hide();
    EnableToolBar(true);
    const int step = NoStep;
    NoXferAxis = -1;
    NoStep = 0;
    if (step == 1 || step == 2) {
      closing_ = true;
      CloseWindow();
      return;
    }
    if (step == 8) {
      FlgMainteRead = true;
      tbSaveCtl->setEnabled(false);
      tbSaveFileClick();
      return;
    }
    tbSaveCtl->setEnabled(!D.Online);
    setProperty("canSaveCtl", tbSaveCtl->isEnabled());
    return;
  }
  // A step that moves the table on lets the next one run in the same tick.
  for (int i = 0; i < kQntStep && !closing_; ++i) {
    const int32_t step = NoStep;
    RunStep();
    if (NoStep == step || NoStep == 0 || FlgRestartReq) break;
  }
  if (closing_) return;
  CheckStall();
  if (closing_) return;
  if (FlgRestartReq) {
    FlgRestartReq = false;
    const int axis = NoRestartAxis;
    EnvSetting.ParaWrtAxisMask &= ~Bit(axis);
    // The restart closes the windows of the axis, this one among them:
    // nothing of the window is touched unless it is still there.
    const auto restart = EditParaModbusEnv().restart;
    QPointer<TEditParaModbusForm> self(this);
    if (restart) restart(axis);
    if (self && !self->closing_ && self->D.Online) self->Timer1->start();
    return;
  }
  // Online windows watch their axis; a window on a file ticks only while
  // it transfers.
  if (D.Online || NoStep != 0) Timer1->start();
}

void TEditParaModbusForm::CheckStall() {
  if (NoStep == 0 || NoXferAxis < 0) {
    stall_.Forget();
    return;
  }
  if (!stall_.Stalled({NoStep, GetInfoRegCnt(NoXferAxis)}, TimeGetMs())) return;
  const int step = NoStep;
  AbortXfer(kErrRecvTimeout);
  // A window that could not read its data has nothing to show.
  if (step == 1 || step == 2) {
    closing_ = true;
    CloseWindow();
  }
}

void TEditParaModbusForm::AbortXfer(int code) {
  const int a = NoXferAxis >= 0 ? NoXferAxis : D.Axis;
  FlgCloseAfterSave = false;
  FlgBudoPending = false;
  ClearBusy(a);
  CGauge->hide();
  NoStep = 0;
  NoXferAxis = -1;
  stall_.Forget();
  EnableToolBar(true);
  DisplayAll();
  if (code > 0) DspMsgErr(code, a, -1);
}

void TEditParaModbusForm::ShowGauge(int maximum) {
  CGauge->setRange(0, std::max(1, maximum));
  CGauge->setValue(0);
  CGauge->show();
}

void TEditParaModbusForm::HideGaugeLater() {
  QTimer::singleShot(kGaugeHideMs, this, [this] {
    if (NoStep == 0) CGauge->hide();
  });
}

// ---- Steps -----------------------------------------------------------------------------------------------------

int TEditParaModbusForm::StepIdle() { return 0; }

int TEditParaModbusForm::StepReadStart() {
  const int a = D.Axis;
  NoXferAxis = a;
  SetInfoRegCnt(a, 0);
  int32_t sum = 0;
  for (const SInfoArea& ia : InfoAreaTbl) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(a, ia.Area, &start, &len);
    if (len <= 0) continue;
    if (ModbusReadRegisters(a, start, len, kQueBulk) != 0) {
      // Nothing can be shown without the read: the window gives up.
      AbortXfer(kErrComm);
      openRc_ = -1;
      return -1;
    }
    sum += len;
  }
  AxisBusyMask.fetch_or(Bit(a));
  ShowGauge(sum);
  SetInfoRegExpct(a, sum);
  ExpectCnt = sum;
  NoStep = 2;
  return 0;
}

int TEditParaModbusForm::StepReadWait() {
  const int a = D.Axis;
  const int32_t n = GetInfoRegCnt(a);
  CGauge->setValue(std::min(n, CGauge->maximum()));
  if (n < ExpectCnt) return 0;
  D.TakeItemsFromAxis();
  AxisBusyMask.fetch_and(~Bit(a));
  NoXferAxis = -1;
  NoStep = 0;
  EnableToolBar(true);
  DisplayAll();
  HideGaugeLater();
  return 0;
}

int TEditParaModbusForm::StepWrite() {
  const int a = NoXferAxis;
  SetInfoRegCnt(a, 0);
  int32_t regs = 0;
  if (FlgBudoPending) {
    // The high-output item of the older model is switched off first.
    FlgBudoPending = false;
    const int rc = ModbusWriteItemLong(a, mi::BUDO.Area, mi::BUDO.Item, 0, 0, 0, kQueBulk);
    if (rc == 0)
      regs += 2;
    else if (rc != -2 && !Queued(rc))  // -2: the controller has no such item
      return -1;
  }
  int32_t n = 0;
  if (!Queued(WriteChangedParaRegs(a, D.Set, &n))) return -1;
  regs += n;
  if (regs == 0) {
    EnvSetting.ParaWrtAxisMask &= ~Bit(a);
    NoXferAxis = -1;
    NoStep = 0;
    EnableToolBar(true);
    DisplayAll();
    return 0;
  }
  AxisBusyMask.fetch_or(Bit(a));
  ShowGauge(regs + 3);
  ExpectCnt = regs;
  SetInfoRegExpct(a, regs);
  NoStep = 4;
  return 0;
}

// A request that cannot be queued ends the transfer (false).
bool TEditParaModbusForm::Queued(int rc) {
  if (rc == 0) return true;
  AbortXfer(kErrComm);
  return false;
}

// The device status after a request of it: 1 ready for the store, 0 still
// waiting (asked again while not ready), -1 the transfer ended.
int TEditParaModbusForm::StoreReady() {
  const int a = NoXferAxis;
  if (!IsCmdStatRcvd(a)) return 0;
  SetCmdStatRcvd(a, 0);
  if (ChkStatParaWrite(a) == 0) return 1;
  return Queued(ModbusReqStat(a, kQueBulk)) ? 0 : -1;
}

int TEditParaModbusForm::StepWriteWait() {
  const int a = NoXferAxis;
  const int32_t n = GetInfoRegCnt(a);
  CGauge->setValue(std::min(n, CGauge->maximum()));
  if (n < ExpectCnt) return 0;
  if (!Queued(ModbusReqStat(a, kQueBulk))) return -1;
  NoStep = 5;
  return 0;
}

int TEditParaModbusForm::StepStoreReady() {
  const int ready = StoreReady();
  if (ready <= 0) return ready;
  const int a = NoXferAxis;
  CGauge->setValue(CGauge->value() + 1);
  SetSaveCoilDone(a, 0);
  if (!Queued(ModbusWriteCoilAt(a, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk))) return -1;
  NoStep = 6;
  return 0;
}

int TEditParaModbusForm::StepStoreCoil() {
  const int a = NoXferAxis;
  if (!IsSaveCoilDone(a)) return 0;
  CGauge->setValue(CGauge->value() + 1);
  SetSaveCoilDone(a, 0);
  if (!Queued(ModbusReqStat(a, kQueBulk))) return -1;
  NoStep = 7;
  return 0;
}

int TEditParaModbusForm::StepStoreDone() {
  const int ready = StoreReady();
  if (ready <= 0) return ready;
  const int a = NoXferAxis;
  CGauge->setValue(CGauge->value() + 1);
  D.ClearModified();
  EnableToolBar(true);
  DisplayAll();
  HideGaugeLater();
  AxisBusyMask.fetch_and(~Bit(a));
  NoStep = 0;
  NoXferAxis = -1;
  stall_.Forget();
  const int row = GetAxisModel(a);
  if (row >= 0 && row <= kLastOldModel) {
    EnvSetting.ParaWrtAxisMask &= ~Bit(a);
    ShowMsgBox(MsgText(405), kMbIconInformation);
  } else if (ShowMsgBox(MsgText(213), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
    FlgRestartReq = true;
    NoRestartAxis = a;
  } else {
    EnvSetting.ParaWrtAxisMask &= ~Bit(a);
    ShowMsgBox(MsgText(405), kMbIconInformation);
  }
  if (!FlgRestartReq && FlgCloseAfterSave) {
    FlgCloseAfterSave = false;
    closing_ = true;
    CloseWindow();
  }
  return 0;
}

int TEditParaModbusForm::StepMainteWait() {
  const int a = NoXferAxis;
  if (!IsMainteInfoRcvd(a)) return 0;
  SetMainteInfoRcvd(a, 0);
  NoXferAxis = -1;
  NoStep = 0;
  FlgMainteRead = true;
  EnableToolBar(true);
  tbSaveFileClick();
  return 0;
}

int TEditParaModbusForm::StepInitUserDat() {
  const int a = NoXferAxis;
  SetUserDatInitDone(a, 0);
  SetUserDatInitFail(a, 0);
  SetMoveCmdDone(a, 0);
  // A request that cannot be queued is tried again at the next tick.
  if (ModbusMakerCommand(a, CmdInitUserDat, 1, 0, 0, 0, kQueBulk) != 0) return -1;
  NoStep = 10;
  return 0;
}

int TEditParaModbusForm::StepInitWait() {
  const int a = NoXferAxis;
  if (IsUserDatInitDone(a)) {
    SetUserDatInitDone(a, 0);
    const auto restart = EditParaModbusEnv().restart;
    QPointer<TEditParaModbusForm> self(this);
    if (restart) restart(a);
    if (!self) return -1;
    NoStep = 3;
    return 0;
  }
  if (IsUserDatInitFail(a)) {
    SetUserDatInitFail(a, 0);
    AbortXfer(0);
    return -1;
  }
  return 0;
}

// ---- Writing ---------------------------------------------------------------------------------------------------

void TEditParaModbusForm::ShowParaErr(int code, int axis, int no) {
  const int rec = FindErrDef(code);
  const QString title = rec >= 0 ? MsgTextErr(ErrDefTbl[rec].Title) : QString();
  const QString text = FormatMsg(MsgTextAbs(kMsgSliceErr), {code}) + title +
                       FormatMsg(MsgTextAbs(kMsgSliceErr + 1), {axis}) + u'\n' +
                       QStringLiteral("[No.%1 : %2]").arg(no).arg(ParaNameText(D.Def(no - 1)));
  ShowMsgBox(text, kMbIconStop);
}

int TEditParaModbusForm::PrepareWrite(bool* initUserDat) {
  *initUserDat = false;
  SParaCompat compat;
  int target = -1;
  if (D.Online) {
    target = D.Axis;
    if (PartnerWriting(target)) {
      ShowPartnerWriting();
      return -1;
    }
    if (ShowMsgBox(MsgText(456), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return -1;
  } else {
    const auto& select = EditParaModbusEnv().selectAxes;
    const int32_t mask = select ? select(this, kSlctXferPara) : SelectAxes(this, kSlctXferPara);
    const int last = std::clamp(int(EnvSetting.Axis), 0, kQntAxis - 1);
    for (int n = 0; n <= last && target < 0; ++n)
      if ((mask >> n) & 1) target = n;
    if (target < 0) return -1;
    compat = ParaModelCompat(D.ModelRow, GetAxisModel(target), GetCntlrModelCode(target), EnvSetting.Prt == 1,
                             EnvSetting.ModeMaker != 0);
    if (compat.Code != 0) {
      DspMsgErr(compat.Code, -1, -1);
      return -1;
    }
    if (compat.DropHighOutput) ShowMsgBox(MsgText(1190), kMbIconWarning);
    if (PartnerWriting(target)) {
      ShowPartnerWriting();
      return -1;
    }
    if (ShowMsgBox(MsgText(749), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return -1;
  }
  if (!IsAxisCnct(target)) return -1;
  if (!D.SysMode) {
    const SParaPlausErr e = ParaPlausChk(D.Set, ParaTargetOfAxis(target));
    if (e.Code != 0) {
      ShowParaErr(e.Code, target, e.No);
      return -1;
    }
  }
  if (!IsModeTeach(target)) {
    const auto& ask = EditParaModbusEnv().askTeachMode;
    if ((ask ? ask(target) : AskSwitchToTeachMode(target)) != 0) {
      DspMsgErr(kErrNotTeach, target, -1);
      return -1;
    }
  }
  uint16_t targetFmt[kQntInfoTbl] = {}, windowFmt[kQntInfoTbl] = {};
  for (int t = 0; t < kQntInfoTbl; ++t) {
    targetFmt[t] = static_cast<uint16_t>(GetAreaField(target, kAreaMfgInfo + t, kAreaFldFormat));
    windowFmt[t] = static_cast<uint16_t>(D.Set.Format[t]);
  }
  if (ParaFormatChk(D.Set.Format, targetFmt) != 0) {
    DspMsgErr(kErrVersion, -1, -1);
    TInfoCtgryForm(this, windowFmt, target).ShowModal();
    return -1;
  }
  if (!D.Online && !AskUserPassword(this, kPassSys)) return -1;
  // Every check has passed: what the older model's data needs is done now.
  ApplyParaCompatLocks(compat, &D.Set);
  if (compat.DropHighOutput) {
    int tbl = -1, col = -1;
    if (FindParaItem("ATYP", &tbl, &col))
      if (SParaItemVal* atyp = D.Rec(tbl, ParaSetElemIdx(tbl, col, 0, D.Set))) atyp->Val &= ~int32_t(1 << 18);
    FlgBudoPending = true;
  }
  *initUserDat = compat.InitUserDat;
  return target;
}

void TEditParaModbusForm::tbSaveCtlClick() {
  if (NoStep != 0 || AnyEditing()) return;
  if (D.Online ? !D.Modified : !D.AnySupplied()) return;
  if (FindAxisPcMotion() >= 0) {
    ShowMsgBox(MsgText(129), kMbIconWarning);
    return;
  }
  if (D.Online && IsSrvPrssAxis(D.Axis)) {
    uint16_t ppst = 0;
    GetMapItemVal(D.Axis, mi::PPST.Area, mi::PPST.Item, 0, &ppst);
    if (ppst & 0x2) {
      ShowMsgBoxAxisPnt(216, 217, D.Axis, -1, kMbIconWarning);
      return;
    }
  }
  // Values a cut file lacks read as 0: nothing of it goes to a controller
  // unasked.
  if (!D.Online && D.FileCut &&
      ShowMsgBox(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  D.Pack();
  bool init = false;
  const int target = PrepareWrite(&init);
  if (target < 0) {
    NoStep = 0;
    DisplayAll();
    return;
  }
  EnableToolBar(false);
  EnvSetting.ParaWrtAxisMask |= Bit(target);
  NoXferAxis = target;
  NoStep = init ? 9 : 3;
  stall_.Forget();
  RunStep();
  if (NoStep != 0 && !closing_) Timer1->start();
}

// ---- Saving and printing -------------------------------------------------------------------------------------

void TEditParaModbusForm::tbSaveFileClick() {
  if (NoStep != 0 || AnyEditing()) return;
  const SCntlrModel* m = CntlrModelRow(D.ModelRow);
  QString ext = m && m->ExtPara ? QString::fromUtf16(m->ExtPara) : QString();
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  QString filter;
  int index = 0;
  MakeFilterParaFile(D.ModelRow, false, &filter, &index);
  const QString name = D.Online ? AxisFileStem(D.Axis) : QFileInfo(D.Path).completeBaseName();

  if (D.Online) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(D.Axis, kAreaMainte, &start, &len);
    if (start != 0 && len > 0 && !FlgMainteRead) {
      SetMainteInfoRcvd(D.Axis, 0);
      if (ModbusReadRegisters(D.Axis, start, len, kQueBulk) != 0) {
        DspMsgErr(kErrComm, D.Axis, -1);
        FlgCloseAfterSave = false;
        return;
      }
      NoXferAxis = D.Axis;
      NoStep = 8;
      EnableToolBar(false);
      stall_.Forget();
      Timer1->start();
      return;
    }
    FlgMainteRead = false;
  }

  const SEditParaModbusEnv& env = EditParaModbusEnv();
  QString path;
  const QString folder = env.folderDat ? env.folderDat() : QString();
  if (!env.saveDialog || env.saveDialog(this, folder, ext, filter, index, name, &path) != 0 || path.isEmpty()) {
    FlgCloseAfterSave = false;
    return;
  }
  if (env.setFolderDat) env.setFolderDat(QFileInfo(path).absolutePath() + u'/');
  const QDateTime when = env.now ? env.now() : QDateTime::currentDateTime();
  const int rc = D.SaveFile(path, &when);
  DisplayAll();
  if (rc != 0) {
    FlgCloseAfterSave = false;
    DspMsgErr(rc, -1, -1);
    return;
  }
  if (env.addFileHis) env.addFileHis(path);
  if (!D.Online) {
    D.Path = path;
    SetCaptionFile();
    D.Modified = false;
  }
  if (FlgCloseAfterSave) {
    FlgCloseAfterSave = false;
    closing_ = true;
    CloseWindow();
  }
}

void TEditParaModbusForm::tbPrintClick() {
  IParaModbusPrinter* p = EditParaModbusEnv().printer;
  if (!p || AnyEditing() || NoStep != 0) return;
  if (p->SetPrint(this) != 1) return;
  p->SetFontSize(9);
  const int axis = D.Online ? D.Axis : -1;
  const QString title = D.Online ? QString() : D.Path;
  if (D.SysMode) {
    p->PrintSysParamsModbus(axis, D.ModelRow, ComboBox1->currentIndex(), D.Set, title);
  } else {
    D.Pack();
    DisplayAll();
    p->PrintUserParamsModbus(axis, D.ModelRow, D.ParaSet, D.Set, title);
  }
}

}  // namespace tavi
