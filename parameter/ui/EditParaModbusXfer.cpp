// The register-controller parameter editor's side of its transfers: the
// timer that ticks the sequence, what the sequence shows and asks, the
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

constexpr int kModbusErrNotTeach = 292;
constexpr int kErrVersion = 291;
constexpr int kGaugeHideMs = 200;

// The other axis of a two-axis controller writes parameters that may end
// in a restart.
bool PartnerWriting(int axis) {
  // False for an unknown model or a single-axis controller. The range test on partner comes before
  // the shift, since shifting by a negative or too large count is undefined. With partner 3 and a
  // mask of 0x8, (0x8 >> 3) & 1 gives 1: the partner is writing.
  const SCntlrModel* m = CntlrModelRow(GetAxisModel(axis));
  if (!m || !m->MultiAxis) return false;
  const int partner = GetAxisPair(axis);
  return partner >= 0 && partner < kQntAxis && ((EnvSetting.ParaWrtAxisMask >> partner) & 1);
}

void ShowPartnerWriting() { ShowMsgBox(MsgText(1214), kMbOk); }

}  // namespace

// ---- Timer ------------------------------------------------------------------------------------------------------

void TEditParaModbusForm::SetTickMs(int ms) { Timer1->setInterval(ms); }

// The timer is stopped first and started again only at the end, so a question that Tick opens,
// with an event loop of its own, cannot lead to a second tick inside the first.
void TEditParaModbusForm::Timer1Timer() {
  Timer1->stop();
  if (closing_) return;
  if (D.Online && !IsAxisCnct(D.Axis)) EnableToolBar(true);  // leaves tbSaveCtl disabled
  // A restart after the store closes the windows of the axis, this one
  // among them: nothing of the window is touched unless it is still there.
  QPointer<TEditParaModbusForm> self(this);
  // XferLost sets this flag from inside Tick, so it has to be cleared before the call. Below, self
  // is tested first because the other flags are members of a window that may be gone.
  lostEnd_ = false;
  seq_.Tick();
  if (!self || closing_ || lostEnd_) return;
  // Online windows watch their axis; a window on a file ticks only while
  // it transfers.
  if (D.Online || !seq_.Idle()) Timer1->start();
}

// ---- What the transfers show ------------------------------------------------------------------------------

void TEditParaModbusForm::ShowGauge(int maximum) {
  // A range of 0 to 0 would turn the bar into Qt's busy indicator, hence at least 1.
  CGauge->setRange(0, std::max(1, maximum));
  CGauge->setValue(0);
  CGauge->show();
}

void TEditParaModbusForm::SetGauge(int pos) { CGauge->setValue(pos); }

void TEditParaModbusForm::HideGaugeLater() {
  // The finished gauge stays visible for a moment. Another transfer may have begun by then, so the
  // gauge is hidden only if the sequence is idle. With this as context object, the call is dropped
  // when the window is destroyed.
  QTimer::singleShot(kGaugeHideMs, this, [this] {
    if (seq_.Idle()) CGauge->hide();
  });
}

void TEditParaModbusForm::XferDone() {
  EnableToolBar(true);
  DisplayAll();
  HideGaugeLater();
}

// Unlike XferDone this drops a pending close, so the window stays open with its data after a
// failed transfer.
void TEditParaModbusForm::XferAborted() {
  FlgCloseAfterSave = false;
  CGauge->hide();
  EnableToolBar(true);
  DisplayAll();
}

// The step decides how the loss ends. A lost first read closes the window, a lost maintenance read
// goes on to the file save without that data, and after the other steps only a window on a file
// may send again. EnableToolBar(true) comes first because the branches then set tbSaveCtl
// themselves.
void TEditParaModbusForm::XferLost(CEditParaModbusSeq::EStep step) {
  lostEnd_ = true;
  FlgCloseAfterSave = false;
  CGauge->hide();
  EnableToolBar(true);
  using S = CEditParaModbusSeq::EStep;
  if (step == S::kReadStart || step == S::kReadWait) {
    ReadFailed();
    return;
  }
  if (step == S::kMainteWait) {
    // Set before the save is called again, or tbSaveFileClick would ask for the maintenance read
    // once more.
    FlgMainteRead = true;
    tbSaveCtl->setEnabled(false);
    tbSaveFileClick();
    return;
  }
  tbSaveCtl->setEnabled(!D.Online);
  setProperty("canSaveCtl", tbSaveCtl->isEnabled());
}

void TEditParaModbusForm::ReadFailed() {
  // closing_ keeps Timer1Timer from restarting the timer once control returns to it.
  closing_ = true;
  CloseWindow();
}

// Second half of an online save: tbSaveFileClick started the read and returned, and is now called
// again with the flag set, so it goes on to the save dialog. A pending FlgCloseAfterSave survives
// this way and is honoured after the save.
void TEditParaModbusForm::MainteRead() {
  FlgMainteRead = true;
  EnableToolBar(true);
  tbSaveFileClick();
}

void TEditParaModbusForm::ShowErr(int code, int axis) { DspMsgErr(code, axis, -1); }

bool TEditParaModbusForm::AskRestart() {
  return ShowMsgBox(MsgText(213), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

void TEditParaModbusForm::TellStored() { ShowMsgBox(MsgText(405), kMbIconInformation); }

void TEditParaModbusForm::Stored(bool restarting) {
  if (restarting || !FlgCloseAfterSave) return;
  FlgCloseAfterSave = false;
  closing_ = true;
  CloseWindow();
}

bool TEditParaModbusForm::Restart(int axis) {
  // Taken as a copy, so the function object being run does not depend on the environment staying
  // unchanged during the call.
  const auto restart = EditParaModbusEnv().restart;
  QPointer<TEditParaModbusForm> self(this);
  if (restart) restart(axis);
  // False when the window was destroyed by the restart. The sequence is a member of the window, so
  // its caller must then touch nothing of its own either.
  return self;
}

// ---- Writing ---------------------------------------------------------------------------------------------------

void TEditParaModbusForm::ShowParaErr(int code, int axis, int no) {
  // A code without a record in ErrDefTbl still gets its message, only with an empty title. The
  // parameter number counts from 1 and the definitions from 0, so No. 1 is looked up as D.Def(0).
  const int rec = FindErrDef(code);
  const QString title = rec >= 0 ? MsgTextErr(ErrDefTbl[rec].Title) : QString();
  const QString text = FormatMsg(MsgTextAbs(kMsgSliceErr), {code}) + title +
                       FormatMsg(MsgTextAbs(kMsgSliceErr + 1), {axis}) + u'\n' +
                       QStringLiteral("[No.%1 : %2]").arg(no).arg(ParaNameText(D.Def(no - 1)));
  ShowMsgBox(text, kMbIconStop);
}

// Runs the refusals and questions in order and changes the data set only after the last one has
// passed. On a return of -1 both flags are still false and D is as it was.
int TEditParaModbusForm::PrepareWrite(bool* initUserDat, bool* dropHighOutput) {
  *initUserDat = false;
  *dropHighOutput = false;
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
    // The configured highest axis is clamped to the axis table, then the lowest selected axis
    // wins: a mask of 0x0C gives target 2. No selected axis in that range counts as a cancel.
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
  // The connection may have dropped while the questions above were open.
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
      DspMsgErr(kModbusErrNotTeach, target, -1);
      return -1;
    }
  }
  // windowFmt is only for the dialog, which takes 16-bit codes; the check itself compares
  // D.Set.Format with the codes of the target.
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
  if (!D.Online && !AskPasswordFor(this, kPassSys)) return -1;
  // Every check has passed: what the older model's data needs is done now.
  ApplyParaCompatLocks(compat, &D.Set);
  if (compat.DropHighOutput) {
    int tbl = -1, col = -1;
    // Clears bit 18 alone and keeps the rest of the value: 0x40003 becomes 0x3.
    if (FindParaItem("ATYP", &tbl, &col))
      if (SParaItemVal* atyp = D.Rec(tbl, ParaSetElemIdx(tbl, col, 0, D.Set))) atyp->Val &= ~int32_t(1 << 18);
    *dropHighOutput = true;
  }
  *initUserDat = compat.InitUserDat;
  return target;
}

void TEditParaModbusForm::tbSaveCtlClick() {
  if (!seq_.Idle() || AnyEditing()) return;
  // An online window needs a changed value to write, a window on a file at least one item that the
  // file supplied.
  if (D.Online ? !D.Modified : !D.AnySupplied()) return;
  if (FindAxisPcMotion() >= 0) {
    ShowMsgBox(MsgText(129), kMbIconWarning);
    return;
  }
  if (D.Online && IsSrvPrssAxis(D.Axis)) {
    uint16_t ppst = 0;
    GetMapItemVal(D.Axis, mi::PPST.Area, mi::PPST.Item, 0, &ppst);
    // Only bit 1 blocks the write: 0x2 and 0x3 are refused, 0x1 passes.
    if (ppst & 0x2) {
      ShowMsgBoxAxisPnt(216, 217, D.Axis, -1, kMbIconWarning);
      return;
    }
  }
  // Items a cut file lacks are not written: nothing of it goes to a
  // controller unasked.
  if (!D.Online && D.FileCut &&
      ShowMsgBox(DataFileCutItemsAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  // Packed before the checks, because PrepareWrite judges the contents of D.Set. A refusal
  // therefore redisplays the values.
  D.Pack();
  bool init = false, dropHighOutput = false;
  const int target = PrepareWrite(&init, &dropHighOutput);
  if (target < 0) {
    DisplayAll();
    return;
  }
  // Disabled before the start: the transfer can already be over when StartWrite returns, and its
  // callbacks enable the tool bar again. Disabling it afterwards would leave it off.
  EnableToolBar(false);
  seq_.StartWrite(target, init, dropHighOutput);
  if (!seq_.Idle() && !closing_) Timer1->start();
}

// ---- Saving and printing -------------------------------------------------------------------------------------

void TEditParaModbusForm::tbSaveFileClick() {
  // An online save can take two passes. If the axis has a maintenance area, the first pass only
  // starts its read and returns; the second, from MainteRead or XferLost, asks for the path and
  // writes the file.
  if (!seq_.Idle() || AnyEditing()) return;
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
      if (const int rc = seq_.StartMainteRead(start, len); rc != 0) {
        DspMsgErr(rc, D.Axis, -1);
        FlgCloseAfterSave = false;
        return;
      }
      EnableToolBar(false);
      Timer1->start();
      return;
    }
    // Used up here, even if the dialog is then cancelled, so the next save reads the maintenance
    // data afresh.
    FlgMainteRead = false;
  }

  const SEditParaModbusEnv& env = EditParaModbusEnv();
  QString path;
  const QString folder = env.folderDat ? env.folderDat() : QString();
  if (!env.saveDialog || env.saveDialog(this, folder, ext, filter, index, name, &path) != 0 || path.isEmpty()) {
    // Without a chosen path nothing is saved, so a close that waited for the save is called off.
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
  // An online window stays modified, since its controller has not received the values and
  // tbSaveCtlClick writes only modified data.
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
  if (!p || AnyEditing() || !seq_.Idle()) return;
  if (p->SetPrint(this) != 1) return;
  p->SetFontSize(9);
  const int axis = D.Online ? D.Axis : -1;
  const QString title = D.Online ? QString() : D.Path;
  // The index of ComboBox1 is passed on as the radix, so its entries must keep the printer's
  // order: signed, unsigned, hexadecimal. The user list is packed first, so that D.Set holds what
  // is printed.
  if (D.SysMode) {
    p->PrintSysParamsModbus(axis, D.ModelRow, ComboBox1->currentIndex(), D.Set, title);
  } else {
    D.Pack();
    DisplayAll();
    p->PrintUserParamsModbus(axis, D.ModelRow, D.ParaSet, D.Set, title);
  }
}

}  // namespace tavi
