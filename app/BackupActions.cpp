#include "app/BackupActions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "alarm/DspMsgErr.h"
#include "app/FileDlgCore.h"
#include "app/YesNoAllBox.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "axis/TeachMode.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/BkupAscii.h"
#include "data/files/DataFileHdr.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "parameter/ui/BackupForm.h"
#include "parameter/BkupChk.h"
#include "parameter/ui/DispResultForm.h"
#include "parameter/ui/InfoCtgryForm.h"
#include "parameter/ui/SoftRstForm.h"

namespace tavi {

namespace {

// Messages.
constexpr int kMsgAxisTag = 107;         // "[軸No.%d]"
constexpr int kMsgConfirm = 117;         // "確認"
constexpr int kMsgServoOffAsk = 212;     // single-axis servo-off question
constexpr int kMsgRestartAsk = 213;      // "ｺﾝﾄﾛｰﾗを再起動しますか?"
constexpr int kMsgBusy = 215;            // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgMoving = 216;          // "動作中です。"
constexpr int kMsgStopFirst = 217;       // "先に軸移動を停止させて下さい。"
constexpr int kMsgAxisList = 326;        // "軸No.:"
constexpr int kMsgReadDone = 401;        // read complete, choose the file
constexpr int kMsgWriteDone = 402;       // "ﾌｧｲﾙへの書込が完了しました。"
constexpr int kMsgChooseSrc = 403;       // "読込元のﾌｧｲﾙを選択して下さい。"
constexpr int kMsgXferAsk = 404;         // "このﾌｧｲﾙを転送します。よろしいですか?"
constexpr int kMsgPowerCycle = 405;      // transfer complete, cycle the power
constexpr int kMsgXferParaAsk = 456;     // "ﾊﾟﾗﾒｰﾀをｺﾝﾄﾛｰﾗへ転送します。..."
constexpr int kMsgAxisFile = 459;        // "Axis%02d"
constexpr int kMsgOldVerAsk = 468;       // old-version conversion question
constexpr int kMsgExists = 977;          // " は既に存在しています。\n上書きしますか？"
constexpr int kMsgNoRestart = 979;       // "ｺﾝﾄﾛｰﾗの再起動未実施"
constexpr int kMsgCyclePower = 981;      // "ﾊﾟﾗﾒｰﾀ変更後は、必ず電源再投入を行って下さい。"
constexpr int kMsgNoFile = 982;          // no backup file for the connected controllers
constexpr int kMsgPairServoOffAsk = 1129;
constexpr int kMsgDecimalsLostAsk = 1225;  // positions lose their last decimal

constexpr int kErrNotTeach = 0x124;      // "非MANUﾃｨｰﾁﾓｰﾄﾞ時ﾃﾞｰﾀ編集禁止"

// Controller IDs of files without a controller-ID line, by the axis's model.
constexpr uint32_t kCtlIdCt05 = 0xAD10u << 16;
constexpr uint32_t kCtlIdCt07 = 0xAD11u << 16;

// The model code of row 29 that takes the backups of row 20, resp. 26.
constexpr uint16_t kCodeCt29Ct20 = 0xAE4A;
constexpr uint16_t kCodeCt29Ct26 = 0xAE4B;
constexpr int kParaSetCt29 = 41;
constexpr int kParaSetCt20 = 32;
constexpr int kParaSetCt26 = 38;
constexpr int32_t kIopnDova = 6;  // PIO pattern a small multi-axis controller's backup must hold

bool Has(uint32_t mask, int n) { return (mask >> n) & 1u; }
uint32_t Bit(int n) { return 1u << n; }

bool IsAscii() { return EnvSetting.Prt == 0; }

int AxisLast() { return std::clamp(int(EnvSetting.Axis), 0, kQntAxis - 1); }

QString Str(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

QString ModelBkupExt(int model) {
  const SCntlrModel* row = CntlrModelRow(model);
  return row ? Str(row->ExtBkup) : QString();
}

// The folder with one trailing separator, as the file dialogs keep it.
QString FolderWithSep(const QString& folder) {
  QString f = QDir::fromNativeSeparators(folder);
  if (!f.endsWith(u'/')) f += u'/';
  return f;
}

bool SameExt(const QString& a, const QString& b) {
  return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Foreign backups a register controller takes: connected rows, the row
// whose backup they take, and how it is written.
struct SBkupConv {
  int Row;
  int SrcRow;
  BkupRestoreKind Kind;
};
constexpr SBkupConv kBkupConvTbl[] = {
    {5, 3, kBkupRstOldVer},     {6, 3, kBkupRstOldVer},     {15, 3, kBkupRstOldVer},
    {7, 4, kBkupRstOldVer},     {10, 4, kBkupRstOldVer},    {16, 4, kBkupRstOldVer},
    {29, 20, kBkupRstFromDova}, {29, 26, kBkupRstFromDova}, {30, 19, kBkupRstFromDova},
    {31, 25, kBkupRstFromDova}, {43, 52, kBkupRstPartner},  {52, 43, kBkupRstPartner},
};

// ---- Shared steps of the actions ----------------------------------------------------------------

// False (after the box) when a PC-side motion runs.
bool NoPcMotion(IBackupHost& host) {
  const int axis = host.FindAxisPcMotion();
  if (axis < 0) return true;
  ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, axis, -1, kMbIconWarning);
  return false;
}

// The axis of the single-axis actions, -1 when none was chosen.
int ChooseBkupAxis(IBackupHost& host) {
  const uint32_t mask = static_cast<uint32_t>(SelectAxes(host.Owner(), kSlctBkup));
  for (int n = 0; n <= AxisLast(); ++n)
    if (Has(mask, n)) return n;
  return -1;
}

bool MayChooseAxis(IBackupHost& host, int axis) {
  return IsAxisCnct(axis) && !host.IsPntEditOpen(axis) && !host.IsParaEditOpen(axis) &&
         !Has(static_cast<uint32_t>(AxisBusyMask.load()), axis);
}

// The PC may operate the axis, or the user switched it to a teach mode.
bool TeachModeOrSwitched(int axis) {
  if (IsModeTeach(axis) || AskSwitchToTeachMode(axis) != -1) return true;
  DspMsgErr(kErrNotTeach, axis, -1);
  return false;
}

bool RunBackupForm(IBackupHost& host, TBackupForm* form) {
  host.PrepBackupForm(form);
  return form->ShowModal() == kIdOk;
}

int ShowDispResult(IBackupHost& host, int kind, TMltBackUp* mb) {
  SBkupRslt r;
  r.MaskSlct = mb->SlctMask;
  r.MaskCnct = mb->CnctMask;
  r.MaskEnbl = mb->EnbMask;
  r.MaskFile = mb->FileMask;
  r.MaskDone = mb->DoneMask;
  r.MaskNoRst = mb->NoRstMask;
  const int result = (new TDispResultForm(host.Owner(), kind, &r))->ShowModal();
  mb->SlctMask = r.MaskSlct;
  return result;
}

// A register dump held in memory while it is checked and written.
struct SDumpBuf {
  std::vector<uint16_t> Val = std::vector<uint16_t>(kQntDumpReg, 0);
  std::vector<uint8_t> Flg = std::vector<uint8_t>(kQntDumpReg, 0);
  uint32_t CtlId = 0;
  int32_t Dec = 2;
};

// Reads the dump of a file for an axis; a file without a controller-ID line
// counts as a CT05 resp. CT07 backup on those models. False after the box.
bool ReadDumpFor(int axis, const QString& path, SDumpBuf* d) {
  const int model = GetAxisModel(axis);
  d->CtlId = model == 5 ? kCtlIdCt05 : model == 7 ? kCtlIdCt07 : 0;
  const int rc = ReadRegDumpFileEx(path, d->Val.data(), d->Flg.data(), &d->CtlId, &d->Dec);
  if (rc == 0) return true;
  DspMsgErr(rc, -1, -1);
  return false;
}

// The dump's positions re-encoded for the axis's position layout and
// decimals (not on a servo-press axis), asking first when the axis takes
// fewer decimals than the file has. False when declined or impossible.
bool AdaptDumpPositions(int axis, SDumpBuf* d) {
  if (IsSrvPrssAxis(axis)) return true;
  if (PntDumpDecimals(axis, d->Val.data()) < d->Dec &&
      ShowMsgBox(MsgText(kMsgDecimalsLostAsk), kMbYesNo | kMbIconWarning) != kIdYes)
    return false;
  std::vector<SPntDat> recs(kQntPntMax);
  const int32_t n = DumpToPntDat(d->Val.data(), recs.data());
  return PntDatToDump(axis, d->Val.data(), recs.data(), n, d->Dec) == 0;
}

// The information regions of the dump against the axis's; false after the
// alarm box and the comparison table.
bool InfoFormatsFit(IBackupHost& host, int axis, const SDumpBuf& d) {
  uint16_t fmt[kQntInfoTbl] = {};
  GetBkupInfoFormats(d.Val.data(), fmt);
  const int rc = ChkBkupInfoFormats(axis, fmt);
  ShowBkupChkErr(host.Owner(), rc, axis, fmt);
  return rc == 0;
}

// Yes when nothing is missing or the user takes the file as it is.
bool AskMissing(int32_t missing) {
  return missing <= 0 ||
         ShowMsgBox(BkupMissingRegsText(missing), kMbYesNo | kMbIconWarning | kMbDefButton2) == kIdYes;
}

// A dump cut at a line end reads as a smaller one: before such a file is
// written, the user hears how many of the controller's registers it lacks
// (those keep what the controller holds). False when declined.
bool AcceptMissingRegs(int axis, const SDumpBuf& d) {
  return AskMissing(CountDumpRegsMissing(axis, d.Flg.data()));
}

// The same for a dump of another model converted on the way: what the
// restore takes from it (as its own header places it) and it lacks.
bool AcceptMissingFileRegs(int axis, const SDumpBuf& d) {
  return AskMissing(CountRestoreRegsMissing(axis, d.Val.data(), d.Flg.data()));
}

bool AskXfer() { return ShowMsgBox(MsgText(kMsgXferAsk), kMbOkCancel | kMbIconWarning | kMbDefButton2) == kIdOk; }

// The last steps every dump write shares: the question, the positions and
// the backup window in the mode given.
int WriteDump(IBackupHost& host, int axis, int mode, bool ask, SDumpBuf* d) {
  if (ask && !AskXfer()) return -1;
  if (!AdaptDumpPositions(axis, d)) return -1;
  return RunBackupForm(host, new TBackupForm(host.Owner(), mode, d->Flg.data(), d->Val.data(), axis)) ? 0 : -1;
}

// A dump of the axis's own model: controller type and region layouts
// checked, then written. 0 written, -1 not.
int RestoreOwnDump(IBackupHost& host, const QString& path, int axis, bool ask) {
  SDumpBuf d;
  if (!ReadDumpFor(axis, path, &d)) return -1;
  uint16_t fmt[kQntInfoTbl] = {};
  const int rc = ChkBkupDump(axis, d.Val.data(), d.CtlId, fmt);
  if (rc != 0) {
    ShowBkupChkErr(host.Owner(), rc, axis, fmt);
    return -1;
  }
  if (!AcceptMissingRegs(axis, d)) return -1;
  return WriteDump(host, axis, kBkupWrite, ask, &d);
}

// An old-protocol backup into an old-protocol axis.
int RestoreAsciiBkup(IBackupHost& host, const QString& path, int axis, bool ask) {
  ClearAllPntDat(axis);
  int32_t count = 0, missing = 0;
  const int rc = ReadFileBkupAscii(axis, GetAxisModel(axis), path, &count, GetAxisPntCount(axis), &missing);
  if (rc != 0) {
    DspMsgErr(rc, -1, -1);
    return -1;
  }
  // A backup cut at a line end reads as a smaller one: the user hears how
  // many values it lacks before anything is written.
  if (!AskMissing(missing)) return -1;
  if (ask && !AskXfer()) return -1;
  return RunBackupForm(host, new TBackupForm(host.Owner(), kBkupWrite, count, axis)) ? 0 : -1;
}

// An old-protocol backup of model row srcRow converted for a register
// controller: read into the offline record with the rules of its own model,
// then written by the backup window's old-data path.
int RestoreOldVersion(IBackupHost& host, const QString& path, int axis, int srcRow) {
  SetAxisModel(kAxisFile, srcRow);
  int32_t count = 0, missing = 0;
  const int rc = ReadFileBkupAscii(kAxisFile, srcRow, path, &count, CntlrModelRow(srcRow)->MaxPnt, &missing);
  if (rc != 0) {
    DspMsgErr(rc, -1, -1);
    return -1;
  }
  // As for a backup of the axis's own kind: what the file lacks is asked about.
  if (!AskMissing(missing)) return -1;
  DeriveAsciiParaVals(kAxisFile);
  if (ShowMsgBox(MsgText(kMsgOldVerAsk), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return -1;
  return RunBackupForm(host, new TBackupForm(host.Owner(), kBkupWrite, count, axis)) ? 0 : -1;
}

// ---- Restart after the batch restore -------------------------------------------------------------

int AskServoOff(IBackupHost& host, int a, int b) {
  if (b < 0)
    return ShowYesNoAllBox(host.Owner(), QStringLiteral("Axis") + FormatMsg(MsgText(kMsgAxisTag), {a}),
                           MsgText(kMsgServoOffAsk), false);
  return ShowYesNoAllBox(host.Owner(),
                         MsgText(kMsgConfirm) + FormatMsg(MsgText(kMsgAxisTag), {a}) +
                             FormatMsg(MsgText(kMsgAxisTag), {b}),
                         FormatMsg(MsgText(kMsgPairServoOffAsk), {a, b, a, b}), false);
}

bool ServoOnNow(int axis) {
  if (!IsAscii()) return IsServoOn(axis) != 0;
  uint8_t stat = 0;
  GetRplyStat(axis, &stat);
  return (stat >> 1) & 1u;
}

// Runs the restart dialog over the mask; failed axes are cleared from it.
void RunSoftRst(IBackupHost& host, uint32_t* mask) {
  int32_t m = static_cast<int32_t>(*mask);
  (new TSoftRstForm(host.Owner(), &m, host.SoftRstEnv()))->ShowModal();
  *mask = static_cast<uint32_t>(m);
}

void RestartRestored(IBackupHost& host, TMltBackUp* mb) {
  int32_t models[kQntAxis];
  for (int n = 0; n < kQntAxis; ++n) models[n] = GetAxisModel(n);
  SBkupRstSets s = MakeBkupRstSets(mb->DoneMask, models);
  if (s.Rst != 0 && ShowMsgBox(MsgText(kMsgRestartAsk), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes)
    s = {};
  if (s.Rst != 0) {
    SBkupServoOffOps ops;
    ops.cnct = [](int n) { return IsAxisCnct(n) != 0; };
    ops.busy = [](int n) { return Has(static_cast<uint32_t>(AxisBusyMask.load()), n); };
    ops.closeFormAxis = [&host](int n) { return host.CloseFormAxis(n); };
    ops.servoOn = ServoOnNow;
    ops.showBusy = [] { ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning); };
    ops.ask = [&host](int a, int b) { return AskServoOff(host, a, b); };
    const int prt = EnvSetting.Prt;
    ops.sendServoOff = [prt](int n) { return SendSoftRstServoOff(n, prt); };
    ops.sendPairServoOff = SendSoftRstPairServoOff;
    PlanBkupServoOff(&s, ops, &mb->YesToAll, &mb->NoToAll);
  }
  if (s.Rst != 0) {
    if (s.Sngl == 0) {
      RunSoftRst(host, &s.Rst);
    } else {
      if (s.Pair != 0) RunSoftRst(host, &s.Pair);
      RunSoftRst(host, &s.Sngl);
      s.Rst = s.Pair | s.Sngl;
    }
  }
  mb->NoRstMask = mb->DoneMask & ~s.Rst;
  if (mb->NoRstMask != 0)
    ShowMsgBox(MsgText(kMsgNoRestart) + u'\n' + BkupAxisListText(mb->NoRstMask) + u'\n' + MsgText(kMsgCyclePower),
               kMbIconInformation);
}

// ---- Servo-off plan ------------------------------------------------------------------------------

class ServoOffPlanner {
 public:
  ServoOffPlanner(SBkupRstSets& s, const SBkupServoOffOps& ops, uint8_t& yes, uint8_t& no)
      : s_(s), ops_(ops), yes_(yes), no_(no) {}

  void Run() {
    if (s_.Pair == 0)
      Singles();
    else
      WithPairs();
  }

 private:
  void Drop(int n) {
    s_.Rst &= ~Bit(n);
    s_.Pair &= ~Bit(n);
    s_.Sngl &= ~Bit(n);
  }
  // Connected, not busy (else box 215) and its windows closed; otherwise
  // dropped.
  bool Keep(int n) {
    if (ops_.cnct(n)) {
      if (ops_.busy(n))
        ops_.showBusy();
      else if (ops_.closeFormAxis(n) != -1)
        return true;
    }
    Drop(n);
    return false;
  }
  // Whether the servo of an axis (b < 0) or a board (a, b) that is on may
  // be switched off.
  bool Consent(int a, int b) {
    if (no_) return false;
    if (yes_) return true;
    switch (ops_.ask(a, b)) {
      case kIdYesToAll: yes_ = 1; return true;
      case kIdYes: return true;
      case kIdNoToAll: no_ = 1; return false;
      default: return false;
    }
  }
  void SingleOff(int n, bool on) {
    if ((on && !Consent(n, -1)) || ops_.sendServoOff(n) != 0) Drop(n);
  }
  // Both axes k, k + 1 of one board.
  void BoardOff(int k) {
    const bool on = Has(on_, k) || Has(on_, k + 1);
    const int to = Has(s_.Rst, k) ? k : k + 1;
    if ((on && !Consent(k, k + 1)) || ops_.sendPairServoOff(to) != 0) {
      Drop(k);
      Drop(k + 1);
    }
  }
  // An axis of a board whose other axis is not restarted.
  void HalfBoardOff(int n) {
    const int p = GetAxisPair(n);
    const bool on = Has(on_, n) || Has(on_, p);
    if ((on && !Consent(std::min(n, p), std::max(n, p))) || ops_.sendPairServoOff(n) != 0) Drop(n);
  }

  void Singles() {
    for (int n = 0; n < kQntAxis; ++n)
      if (Has(s_.Rst, n) && Keep(n)) SingleOff(n, ops_.servoOn(n));
  }

  void WithPairs() {
    for (int n = 0; n < kQntAxis; ++n) {
      if (!Has(s_.Rst, n) || !Keep(n)) continue;
      if (ops_.servoOn(n)) on_ |= Bit(n);
      if (!Has(s_.Pair, n)) continue;
      const int p = GetAxisPair(n);
      if (!ops_.cnct(p)) continue;
      if (ops_.busy(p)) {
        ops_.showBusy();
        Drop(n);
      } else if (ops_.closeFormAxis(p) == -1) {
        Drop(n);
      } else if (ops_.servoOn(p)) {
        on_ |= Bit(p);
      }
    }
    if (s_.Sngl == 0) {
      for (int k = 0; k < kQntAxis; k += 2)
        if (Has(s_.Rst, k) || Has(s_.Rst, k + 1)) BoardOff(k);
      return;
    }
    for (int n = 0; n < kQntAxis; ++n) {
      if (Has(s_.Sngl, n)) {
        SingleOff(n, Has(on_, n));
      } else if (Has(s_.Pair, n)) {
        if (n % 2 == 0 && Has(s_.Pair, n + 1)) {
          BoardOff(n);
          ++n;  // done with its board
        } else {
          HalfBoardOff(n);
        }
      }
    }
  }

  SBkupRstSets& s_;
  const SBkupServoOffOps& ops_;
  uint8_t& yes_;
  uint8_t& no_;
  uint32_t on_ = 0;  // axes whose servo is on
};

}  // namespace

// ---- Host defaults ------------------------------------------------------------------------------

QString IBackupHost::SlctFolderDlg(const QString& startFolder, bool save) {
  return tavi::SlctFolderDlg(Owner(), startFolder, save);
}
int IBackupHost::FindAxisPcMotion() { return tavi::FindAxisPcMotion(); }
bool IBackupHost::IsPntEditOpen(int axis) { return tavi::IsPntEditOpen(axis) != 0; }
bool IBackupHost::IsParaEditOpen(int axis) { return tavi::IsParaEditOpen(axis) != 0; }
SSoftRstEnv IBackupHost::SoftRstEnv() { return {}; }
void IBackupHost::PrepBackupForm(TBackupForm*) {}

// ---- Plain decisions ----------------------------------------------------------------------------

int ClassifyBkupRestore(int prt, int model, const QString& ext, int* srcRow) {
  int src = -1;
  int kind = kBkupRstRefuse;
  if (SameExt(ext, ModelBkupExt(model))) {
    src = model;
    kind = kBkupRstOwn;
  } else if (prt != 0) {
    for (const SBkupConv& c : kBkupConvTbl) {
      if (c.Row == model && SameExt(ext, ModelBkupExt(c.SrcRow))) {
        src = c.SrcRow;
        kind = c.Kind;
        break;
      }
    }
  }
  if (srcRow) *srcRow = src;
  return kind;
}

int BkupSubstituteRow(int model, uint16_t modelCode) {
  switch (model) {
    case 29:
      if (modelCode == kCodeCt29Ct20) return 20;
      if (modelCode == kCodeCt29Ct26) return 26;
      return -1;
    case 30: return 19;
    case 31: return 25;
    case 43: return 52;
    case 52: return 43;
    default: return -1;
  }
}

QString BkupAxisFilePath(const QString& folder, int axis, const QString& ext) {
  return QDir(folder).filePath(QStringLiteral("Axis%1").arg(axis, 2, 10, QChar(u'0')) + ext);
}

SBkupAxisFile FindBkupAxisFile(const QString& folder, int axis, int model, uint16_t modelCode) {
  SBkupAxisFile f;
  f.Path = BkupAxisFilePath(folder, axis, ModelBkupExt(model));
  if (QFileInfo(f.Path).isFile()) {
    f.Found = true;
    return f;
  }
  const int sub = BkupSubstituteRow(model, modelCode);
  if (sub < 0) return f;
  const QString path = BkupAxisFilePath(folder, axis, ModelBkupExt(sub));
  if (QFileInfo(path).isFile()) {
    f.Found = true;
    f.Substitute = true;
    f.Path = path;
  }
  return f;
}

SBkupRstSets MakeBkupRstSets(uint32_t doneMask, const int32_t (&model)[kQntAxis]) {
  SBkupRstSets s;
  for (int n = 0; n < kQntAxis; ++n) {
    if (!Has(doneMask, n) || model[n] < 3) continue;
    s.Rst |= Bit(n);
    const SCntlrModel* row = CntlrModelRow(model[n]);
    if (row && row->MultiAxis)
      s.Pair |= Bit(n);
    else
      s.Sngl |= Bit(n);
  }
  return s;
}

void PlanBkupServoOff(SBkupRstSets* sets, const SBkupServoOffOps& ops, uint8_t* yesToAll, uint8_t* noToAll) {
  ServoOffPlanner(*sets, ops, *yesToAll, *noToAll).Run();
}

QString BkupMissingRegsText(int32_t missing) {
  return QStringLiteral("このﾌｧｲﾙにはｺﾝﾄﾛｰﾗのﾃﾞｰﾀが%1個ありません(ﾌｧｲﾙが途中で切れている可能性があります)。\n"
                        "ﾌｧｲﾙにあるﾃﾞｰﾀだけを転送しますか?")
      .arg(missing);
}

QString BkupAxisListText(uint32_t mask) {
  QString s = MsgText(kMsgAxisList);
  for (int n = 0; n < kQntAxis; ++n)
    if (Has(mask, n)) s += u'[' + QString::number(n) + QStringLiteral("] ");
  return s;
}

// ---- One axis -------------------------------------------------------------------------------------

void FileBackupDExecute(IBackupHost& host) {
  if (!NoPcMotion(host)) return;
  const int axis = ChooseBkupAxis(host);
  if (axis < 0) return;
  ClearAllPntDat(axis);
  const int model = GetAxisModel(axis);
  const SCntlrModel* row = CntlrModelRow(model);
  int32_t count = 0;
  if (IsAscii())
    count = GetAxisPntCount(axis);
  else if (row && row->Family == kFamilyQv)
    count = GetAreaField(axis, kAreaPnt, kAreaFldRecCnt) & 0xFFFF;
  else
    GetMapItemLong(axis, mi::MAXP.Area, mi::MAXP.Item, 0, &count);
  if (!RunBackupForm(host, new TBackupForm(host.Owner(), kBkupRead, count, axis))) return;
  if (ShowMsgBox(MsgText(kMsgReadDone), kMbOkCancel | kMbIconInformation) != kIdOk) return;

  QString filter;
  int index = 0;
  MakeFilterBkupFile(model, false, &filter, &index);
  QString ext = ModelBkupExt(model);
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  host.PrepFileDlg(1, host.GetFolderDat(), ext, filter, index, FormatMsg(MsgText(kMsgAxisFile), {axis}));
  QString path;
  if (host.ExecFileDlg(1, &path) != 0) return;
  const int rc = IsAscii() ? WrtFileBkupAscii(axis, path) : WriteRegDumpFile(axis, path);
  if (rc != 0) {
    DspMsgErr(rc, -1, -1);
    return;
  }
  ShowMsgBox(MsgText(kMsgWriteDone), kMbIconInformation);
  host.SetFolderDat(FolderOfPath(path));
}

void FileBackupUExecute(IBackupHost& host) {
  if (!NoPcMotion(host)) return;
  if (ShowMsgBox(MsgText(kMsgChooseSrc), kMbOkCancel | kMbIconInformation) != kIdOk) return;
  host.PrepFileDlg(0, host.GetFolderDat(), kDlgNotGiven, MakeFilterKindAllModels(3), -1, QString());
  QString path;
  if (host.ExecFileDlg(0, &path) != 0) return;
  const int axis = ChooseBkupAxis(host);
  if (axis < 0) return;
  if (!TeachModeOrSwitched(axis)) return;

  const int model = GetAxisModel(axis);
  int src = -1;
  int rc = -1;
  switch (ClassifyBkupRestore(EnvSetting.Prt, model, FileExtOf(path), &src)) {
    case kBkupRstOwn:
      rc = IsAscii() ? RestoreAsciiBkup(host, path, axis, true) : RestoreOwnDump(host, path, axis, true);
      break;
    case kBkupRstOldVer: rc = RestoreOldVersion(host, path, axis, src); break;
    case kBkupRstFromDova: rc = WrtBkupFromDova(host, path, axis, 1); break;
    case kBkupRstPartner: rc = WrtBkupPartnerModel(host, path, axis, 1); break;
    default: DspMsgErr(kErrFileFormat, -1, -1); return;
  }
  if (rc != 0) return;

  host.SetFolderDat(FolderOfPath(path));
  if (model >= 0 && model <= 2) {
    ShowMsgBox(MsgText(kMsgPowerCycle), kMbIconInformation);
  } else if (ShowMsgBox(MsgText(kMsgRestartAsk), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
    host.SoftRstCntlr(axis);
  } else {
    ShowMsgBox(MsgText(kMsgPowerCycle), kMbIconInformation);
  }
}

int WrtBkupFromDova(IBackupHost& host, const QString& path, int axis, int ask) {
  SDumpBuf d;
  if (!ReadDumpFor(axis, path, &d)) return -1;
  const int fileSet = CntlrTypeToParaSet(static_cast<uint16_t>(d.CtlId >> 16));
  const uint16_t axisCode = GetCntlrModelCode(axis);
  if (CntlrTypeToParaSet(axisCode) == kParaSetCt29 &&
      !((fileSet == kParaSetCt20 && axisCode == kCodeCt29Ct20) ||
        (fileSet == kParaSetCt26 && axisCode == kCodeCt29Ct26))) {
    DspMsgErr(kErrFileFormat, -1, -1);
    return -1;
  }
  SParaDataSet set;
  if (BuildParaSetFromDump(fileSet, d.Val.data(), d.Flg.data(), &set) != 0) {
    DspMsgErr(kErrFileFormat, -1, -1);
    return -1;
  }
  const int tbl = mi::IOPN.Area - kAreaMfgInfo;
  const int idx = ParaSetElemIdx(tbl, mi::IOPN.Item, 0, set);
  if (idx < 0 || set.Tbl[tbl][idx].Val != kIopnDova) {
    DspMsgErr(kErrFileFormat, -1, -1);
    return -1;
  }
  if (!InfoFormatsFit(host, axis, d)) return -1;
  if (!AcceptMissingFileRegs(axis, d)) return -1;
  return WriteDump(host, axis, kBkupWriteInit, ask == 1, &d);
}

int WrtBkupPartnerModel(IBackupHost& host, const QString& path, int axis, int ask) {
  SDumpBuf d;
  if (!ReadDumpFor(axis, path, &d)) return -1;
  if (!InfoFormatsFit(host, axis, d)) return -1;
  if (!AcceptMissingFileRegs(axis, d)) return -1;
  return WriteDump(host, axis, kBkupWrite, ask == 1, &d);
}

// ---- All axes ---------------------------------------------------------------------------------------

void FileBackupAllDExecute(IBackupHost& host) {
  if (!NoPcMotion(host)) return;
  TMltBackUp mb;
  for (int n = 0; n <= AxisLast(); ++n) {
    if (!IsAxisCnct(n)) continue;
    mb.CnctMask |= Bit(n);
    if (MayChooseAxis(host, n)) mb.EnbMask |= Bit(n);
  }
  mb.SlctMask = mb.EnbMask;
  if (ShowDispResult(host, kDspRsltSlctBkup, &mb) != kIdOk || mb.SlctMask == 0) return;
  for (int n = 0; n <= AxisLast(); ++n)
    if (Has(mb.SlctMask, n)) ClearAllPntDat(n);
  if (!RunBackupForm(host, new TBackupForm(host.Owner(), kBkupReadMask, &mb.DoneMask, mb.SlctMask))) return;

  mb.FolderPath = host.GetFolderDat();
  mb.FolderPath = host.SlctFolderDlg(mb.FolderPath, true);
  if (mb.FolderPath.isEmpty()) return;

  bool cancelled = false;
  for (int n = 0; n < kQntAxis; ++n) {
    if (!Has(mb.DoneMask, n)) continue;
    if (cancelled) {
      mb.DoneMask &= ~Bit(n);
      continue;
    }
    mb.FilePath = BkupAxisFilePath(mb.FolderPath, n, ModelBkupExt(GetAxisModel(n)));
    if (QFileInfo::exists(mb.FilePath) && !mb.YesToAll) {
      bool write = false;
      if (!mb.NoToAll) {
        switch (ShowYesNoAllBox(host.Owner(), MsgText(kMsgConfirm), mb.FilePath + MsgText(kMsgExists), true)) {
          case kIdYes: write = true; break;
          case kIdYesToAll:
            mb.YesToAll = 1;
            write = true;
            break;
          case kIdNoToAll: mb.NoToAll = 1; break;
          case kIdNo: break;
          default: cancelled = true; break;
        }
      }
      if (!write) {
        mb.DoneMask &= ~Bit(n);
        continue;
      }
    }
    const int rc = IsAscii() ? WrtFileBkupAscii(n, mb.FilePath) : WriteRegDumpFile(n, mb.FilePath);
    if (rc != 0) mb.DoneMask &= ~Bit(n);
  }
  if (mb.DoneMask != 0) host.SetFolderDat(FolderWithSep(mb.FolderPath));
  ShowDispResult(host, kDspRsltBkup, &mb);
}

void FileBackupAllUExecute(IBackupHost& host) {
  if (!NoPcMotion(host)) return;
  TMltBackUp mb;
  mb.FolderPath = host.GetFolderDat();
  mb.FolderPath = host.SlctFolderDlg(mb.FolderPath, false);
  if (mb.FolderPath.isEmpty()) return;
  if (ShowMsgBox(mb.FolderPath + QStringLiteral("\n\n") + MsgText(kMsgXferParaAsk), kMbOkCancel | kMbIconInformation) !=
      kIdOk)
    return;
  for (int n = 0; n <= AxisLast(); ++n)
    if (IsAxisCnct(n)) mb.CnctMask |= Bit(n);

  bool substitute[kQntAxis] = {};
  for (int n = 0; n < kQntAxis; ++n) {
    if (!Has(mb.CnctMask, n)) continue;
    const SBkupAxisFile f = FindBkupAxisFile(mb.FolderPath, n, GetAxisModel(n), GetCntlrModelCode(n));
    if (!f.Found) continue;
    mb.FileMask |= Bit(n);
    substitute[n] = f.Substitute;
    if (MayChooseAxis(host, n)) mb.EnbMask |= Bit(n);
  }
  if (mb.FileMask == 0) {
    ShowMsgBox(MsgText(kMsgNoFile) + u'\n' + mb.FolderPath, kMbIconWarning);
    return;
  }
  mb.SlctMask = mb.EnbMask;
  if (ShowDispResult(host, kDspRsltSlctRstr, &mb) != kIdOk || mb.SlctMask == 0) return;

  for (int n = 0; n <= AxisLast(); ++n) {
    if (!Has(mb.SlctMask, n)) continue;
    if (!TeachModeOrSwitched(n)) continue;
    const int model = GetAxisModel(n);
    const QString own = ModelBkupExt(model);
    mb.FilePath = BkupAxisFilePath(mb.FolderPath, n, own);
    if (IsAscii()) {
      if (RestoreAsciiBkup(host, mb.FilePath, n, false) == 0) mb.DoneMask |= Bit(n);
      continue;
    }
    if (substitute[n])
      mb.FilePath = BkupAxisFilePath(mb.FolderPath, n, ModelBkupExt(BkupSubstituteRow(model, GetCntlrModelCode(n))));
    const QString ext = FileExtOf(mb.FilePath);
    if (SameExt(ext, own)) {
      if (RestoreOwnDump(host, mb.FilePath, n, false) == 0) mb.DoneMask |= Bit(n);
      continue;
    }
    int rc = -1;
    switch (ClassifyBkupRestore(EnvSetting.Prt, model, ext)) {
      case kBkupRstFromDova: rc = WrtBkupFromDova(host, mb.FilePath, n, 0); break;
      case kBkupRstPartner: rc = WrtBkupPartnerModel(host, mb.FilePath, n, 0); break;
      default: DspMsgErr(kErrFileFormat, -1, -1); break;
    }
    if (rc != 0) return;  // a failed conversion ends the whole action
    mb.DoneMask |= Bit(n);
  }
  if (mb.DoneMask != 0) host.SetFolderDat(FolderWithSep(mb.FolderPath));
  RestartRestored(host, &mb);
  ShowDispResult(host, kDspRsltRstr, &mb);
}

}  // namespace tavi
