#include "app/FileActions.h"

#include <vector>

#include "alarm/DspMsgErr.h"
#include "app/FileDlgCore.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"
#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {

constexpr int kRowLastFile = 53;   // rows 0..53 name file extensions; 54 is the undefined model
constexpr int kRowLastAscii = 4;   // rows 0..4: old ASCII-protocol controllers
constexpr int kRowPrssPrg = 37;    // its "position" extension is the press program file's

// The second parameter extensions of the press controllers and the rows
// whose parameter extension they stand for.
struct PrssParaExt {
  const char16_t* ext;
  int row;
};
constexpr PrssParaExt kPrssParaExt[] = {{u".$$prx12", 14}, {u".$$prx32", 34}, {u".$$prx38", 40}};

bool SameExt(const char16_t* tableExt, const QString& ext) {
  return !ext.isEmpty() && QString::compare(QString::fromUtf16(tableExt), ext, Qt::CaseInsensitive) == 0;
}

const char16_t* ExtOfRow(const SCntlrModel& m, ModelExt kind) {
  switch (kind) {
    case ModelExt::Pnt: return m.ExtPnt;
    case ModelExt::Para: return m.ExtPara;
    case ModelExt::Bkup: return m.ExtBkup;
  }
  return u"";
}

// A reader error that has not been shown yet goes to the alarm box.
int ReportReadError(int rc) {
  if (rc > 0) DspMsgErr(rc, -1, -1);
  return rc;
}

WinOpenArgs OfflineArgs(IFileHost& host, WinKind kind, const QString& path) {
  WinOpenArgs a;
  a.kind = kind;
  a.owner = host.DlgOwner();
  a.path = path;
  return a;
}

// The open dialog over the default folder; false when cancelled.
bool AskOpenPath(IFileHost& host, const QString& filter, QString* path) {
  host.PrepFileDlg(0, host.GetFolderDat(), kDlgNotGiven, filter, -1, QString());
  return host.ExecFileDlg(0, path) != -1;
}

// Opens an offline editor on the file and presses its transfer button as a
// click would; false when the editor could not read the file (checked
// only when asked).
bool OpenAndTransfer(const WinOpenArgs& args, bool checkRead) {
  const WinOpenResult r = Openers().Open(args);
  if (checkRead && ReportReadError(r.rc) != 0) return false;
  if (r.pressSaveCtl) r.pressSaveCtl();
  return true;
}

// The file's folder becomes the default folder and the file a recent file.
void KeepFileFolderAndHistory(IFileHost& host, const QString& path) {
  host.SetFolderDat(FolderOfPath(path));
  host.AddFileHis(path);
}

// A press program file: the program choice, then the table (all programs)
// or the editor of one program.
int OpenPrssPrgFile(IFileHost& host, const QString& path) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  if (const int rc = ReadPrssPrgFile(path, words.data(), &count); rc != 0) return ReportReadError(rc);
  const WinOpenResult choice = RunChoice(host.DlgOwner(), WinKind::SlctNoPrgrm, -1, 0, count);
  if (choice.rc != 0 || choice.value < -1 || choice.value >= count) return -1;
  WinOpenArgs a = OfflineArgs(host, WinKind::PrgrmTblSrvPrss, path);
  a.caption = path;
  if (choice.value >= 0) {
    a.kind = WinKind::ProgramSrvPrss;
    a.program = choice.value;
  }
  return ReportReadError(Openers().Open(a).rc);
}

}  // namespace

// ---- Model row of a file ------------------------------------------------------------

int FindModelRowByExt(ModelExt kind, const QString& ext) {
  for (int row = 0; row <= kRowLastFile; ++row)
    if (SameExt(ExtOfRow(CntlrModelTbl[row], kind), ext)) return row;
  return kind == ModelExt::Bkup ? kCntlrModelUndef : -1;
}

// ---- Opening any file ---------------------------------------------------------------

FileOpenPlan PntEditorPlan(int row) {
  FileOpenPlan p;
  p.step = FileOpenPlan::Pnt;
  p.row = row;
  const SCntlrModel* m = CntlrModelRow(row);
  const int family = m ? m->Family : kFamilyReg;
  p.colSet = family == kFamilyQv ? 1 : (m ? m->PntColSet : 0);
  p.kind = family == kFamilySmall ? WinKind::EditPntDova : family == kFamilyQv ? WinKind::EditPntQV : WinKind::EditPnt;
  p.model = int32_t(uint32_t(row) << 16 | uint32_t(p.colSet));
  return p;
}

FileOpenPlan PlanOpenFileAuto(const QString& path) {
  QString ext = FileExtOf(path);
  for (const PrssParaExt& e : kPrssParaExt)
    if (SameExt(e.ext, ext)) ext = QString::fromUtf16(CntlrModelTbl[e.row].ExtPara);

  FileOpenPlan p;
  // Recordings: the extension exactly as the monitors write it.
  if (!ext.isEmpty() && (ext == MsgText(1014) || ext == MsgText(1505))) {
    p.step = FileOpenPlan::Monitor;
    p.kind = ext == MsgText(1014) ? WinKind::MonitSrvBuf : WinKind::DspMonitSrvPrs;
    return p;
  }
  for (int row = 0; row <= kRowLastFile; ++row) {
    const SCntlrModel& m = CntlrModelTbl[row];
    if (SameExt(m.ExtPnt, ext)) {
      if (row != kRowPrssPrg) return PntEditorPlan(row);
      p.step = FileOpenPlan::PrssPrg;
      p.kind = WinKind::PrgrmTblSrvPrss;
      p.row = row;
      return p;
    }
    if (SameExt(m.ExtPara, ext)) {
      p.step = FileOpenPlan::Para;
      p.kind = row <= kRowLastAscii ? WinKind::EditPara : WinKind::EditParaModbus;
      p.row = row;
      return p;
    }
  }
  return p;
}

int OpenFileAuto(IFileHost& host, const QString& path) {
  const FileOpenPlan plan = PlanOpenFileAuto(path);
  WinOpenArgs a = OfflineArgs(host, plan.kind, path);
  int result = -1;
  switch (plan.step) {
    case FileOpenPlan::NoMatch:
      return -1;
    case FileOpenPlan::Monitor:
      result = Openers().Open(a).rc;
      break;
    case FileOpenPlan::Para:
      if (ChkModePara(host) != 0) return -1;
      a.modePara = host.GetModePara();
      if (plan.kind == WinKind::EditPara) a.caption = path;
      result = ReportReadError(Openers().Open(a).rc);
      break;
    case FileOpenPlan::PrssPrg:
      result = OpenPrssPrgFile(host, path);
      break;
    case FileOpenPlan::Pnt:
      a.model = plan.model;
      a.colSet = plan.colSet;
      a.caption = path;
      result = ReportReadError(Openers().Open(a).rc);
      break;
  }
  if (result == 0) host.AddFileHis(path);
  return result;
}

// ---- New and open ----------------------------------------------------------------------

QString NewFileCaption(uint8_t counter) { return FormatMsg(MsgText(72), {int(counter)}); }

QString FileOpenFilter() {
  QString filter, part;
  int index = 0;
  MakeFilterAllModel(1, &part);
  filter += part;
  // All parameter files with the press controllers' second extensions
  // added to the same mask list.
  MakeFilterAllModel(2, &part);
  if (part.endsWith(u'|')) part.chop(1);
  if (!part.endsWith(u';')) part += u';';
  for (const PrssParaExt& e : kPrssParaExt) part += FormatMsg(MsgText(963), {QString::fromUtf16(e.ext)});
  filter += part + u'|';
  MakeFilterPrgFile(&part, &index);
  filter += part;
  MakeFilterPntFile(-1, true, &part, &index);
  filter += part;
  MakeFilterParaFile(-1, true, &part, &index);
  filter += part;
  filter += FormatMsg(MsgText(1013), {MsgText(1014), MsgText(1014)});
  filter += FormatMsg(MsgText(1504), {MsgText(1505), MsgText(1505)});
  return filter;
}

void FileNew1Execute(IFileHost& host) {
  const WinOpenResult chosen = RunChoice(host.DlgOwner(), WinKind::SlctPosFrmt, int(EnvSetting.FrmtPos));
  if (chosen.rc != 0) return;
  EnvSetting.FrmtPos = uint32_t(chosen.value);
  const int row = int(EnvSetting.FrmtPos >> 16);
  const SCntlrModel* m = CntlrModelRow(row);
  if (!m) return;

  WinOpenArgs a;
  a.owner = host.DlgOwner();
  a.model = int32_t(EnvSetting.FrmtPos);
  a.caption = NewFileCaption(host.GetCntNewFile());
  switch (m->Family) {
    case kFamilySmall: {
      const WinOpenResult pattern = RunChoice(host.DlgOwner(), WinKind::PIOSlct, -1, row);
      if (pattern.rc != 0) return;
      a.kind = WinKind::EditPntDova;
      a.axis = -100 - pattern.value;
      break;
    }
    case kFamilyQv:
      ShowMsgBox(MsgText(1206), kMbIconWarning);
      return;
    default:
      a.kind = WinKind::EditPnt;
      break;
  }
  if (Openers().Open(a).rc == 0) host.SetCntNewFile(uint8_t(host.GetCntNewFile() + 1));
}

void FileOpen1Execute(IFileHost& host) {
  QString path;
  if (!AskOpenPath(host, FileOpenFilter(), &path)) return;
  (void)OpenFileAuto(host, path);
  host.SetFolderDat(FolderOfPath(path));
}

// ---- Loading a file into a controller ----------------------------------------------------

void FileLoadPntExecute(IFileHost& host) {
  QString path;
  if (!AskOpenPath(host, MakeFilterKindAllModels(1), &path)) return;
  const int row = FindModelRowByExt(ModelExt::Pnt, FileExtOf(path));
  if (row < 0) return;
  const FileOpenPlan p = PntEditorPlan(row);
  WinOpenArgs a = OfflineArgs(host, p.kind, path);
  a.model = p.model;
  a.colSet = p.colSet;
  if (!OpenAndTransfer(a, true)) return;
  KeepFileFolderAndHistory(host, path);
}

void FileLoadParaExecute(IFileHost& host) {
  QString path;
  if (!AskOpenPath(host, MakeFilterKindAllModels(2), &path)) return;
  const int row = FindModelRowByExt(ModelExt::Para, FileExtOf(path));
  if (row >= 0 && row <= kRowLastAscii) {
    WinOpenArgs a = OfflineArgs(host, WinKind::EditPara, path);
    a.modePara = host.GetModePara();
    a.caption = path;
    if (!OpenAndTransfer(a, true)) return;
  } else if (row >= 0) {
    if (!OpenAndTransfer(OfflineArgs(host, WinKind::EditParaModbus, path), true)) return;
  }
  KeepFileFolderAndHistory(host, path);
}

// ---- Opening a backup in the editors ---------------------------------------------------------

void FileBackupOpenParaExecute(IFileHost& host) {
  QString path;
  if (!AskOpenPath(host, MakeFilterKindAllModels(3), &path)) return;
  const int row = FindModelRowByExt(ModelExt::Bkup, FileExtOf(path));
  if (ChkModePara(host) != 0) return;
  host.SetFolderDat(FolderOfPath(path));
  WinOpenArgs a = OfflineArgs(host, row <= kRowLastAscii ? WinKind::EditPara : WinKind::EditParaModbus, path);
  a.modePara = host.GetModePara();
  if (row <= kRowLastAscii) a.caption = path;
  ReportReadError(Openers().Open(a).rc);
}

void FileBackupOpenPntExecute(IFileHost& host) {
  QString path;
  if (!AskOpenPath(host, MakeFilterKindAllModels(3), &path)) return;
  const int row = FindModelRowByExt(ModelExt::Bkup, FileExtOf(path));
  if (CntlrModelTbl[row].MaxPnt == 0) return;
  host.SetFolderDat(FolderOfPath(path));
  const FileOpenPlan p = PntEditorPlan(row);
  WinOpenArgs a = OfflineArgs(host, p.kind, path);
  a.model = p.model;
  a.colSet = p.colSet;
  a.caption = path;
  ReportReadError(Openers().Open(a).rc);
}

// ---- Press programs ---------------------------------------------------------------------------

namespace {

// The programs of a ".prg" file or a press backup without an axis: the
// table, or the editor of the chosen program. 0, or the code shown.
int OpenPrssTable(IFileHost& host, const QString& path, int program, bool transfer, WinOpenResult* out) {
  WinOpenArgs a = OfflineArgs(host, program < 0 ? WinKind::PrgrmTblSrvPrss : WinKind::ProgramSrvPrss, path);
  a.caption = path;
  a.program = program;
  *out = Openers().Open(a);
  if (ReportReadError(out->rc) != 0) return out->rc;
  if (transfer && out->pressSaveCtl) out->pressSaveCtl();
  return 0;
}

// Reads a program file (or a backup through the same reader) for its
// program count and asks for the program: -2 cancelled, -1 all, else the
// program; *rc the reader's code, shown.
int ChoosePrssPrg(IFileHost& host, const QString& path, int* rc) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  *rc = ReportReadError(ReadPrssPrgFile(path, words.data(), &count));
  if (*rc != 0) return -2;
  const WinOpenResult choice = RunChoice(host.DlgOwner(), WinKind::SlctNoPrgrm, -1, 0, count);
  if (choice.rc != 0 || choice.value < -1 || choice.value >= count) return -2;
  return choice.value;
}

constexpr int kRowCt37 = 37;      // the servo press: backups ".bkx35"
constexpr int kErrDumpData = 0x111;  // "ﾌｧｲﾙﾃﾞｰﾀｴﾗｰ"

}  // namespace

void FileLoadPrgExecute(IFileHost& host) {
  QString filter, path;
  int index = 1;
  MakeFilterPrgFile(&filter, &index);
  if (!AskOpenPath(host, filter, &path)) return;
  int rc = 0;
  // A file that cannot be read, or a cancelled choice, ends here: the file
  // is no recent file then.
  const int program = ChoosePrssPrg(host, path, &rc);
  if (program < -1) return;
  // The table of all programs, or the editor of the chosen one, writes to a
  // controller at once; whether its load succeeded or not, the file counts.
  WinOpenResult r;
  OpenPrssTable(host, path, program, true, &r);
  KeepFileFolderAndHistory(host, path);
}

void FileBackupOpenPrgExecute(IFileHost& host) {
  QString filter, path;
  int index = 1;
  MakeFilterBkupFile(kRowCt37, false, &filter, &index);
  if (!AskOpenPath(host, filter, &path)) return;
  if (FindModelRowByExt(ModelExt::Bkup, FileExtOf(path)) != kRowCt37) return;
  // The program reader takes the registers 0x1000..0x2FFF; a backup whose
  // directory puts its programs elsewhere (or names none) is refused
  // rather than shown as programs.
  std::vector<uint16_t> values(65536);
  std::vector<uint8_t> present(65536);
  uint32_t id = 0;
  int32_t dec = 0;
  if (ReportReadError(ReadRegDumpFileEx(path, values.data(), present.data(), &id, &dec)) != 0) return;
  uint16_t entry[kQntAreaField] = {};
  if (CopyDumpDirEntry(kAreaPrssPrg, values.data(), entry) != 0 || entry[kAreaFldStart] != kRegPrgFileFirst) {
    DspMsgErr(kErrDumpData, -1, -1);
    return;
  }
  int rc = 0;
  const int program = ChoosePrssPrg(host, path, &rc);
  if (rc == 0) host.SetFolderDat(FolderOfPath(path));
  if (program < -1) return;
  WinOpenResult r;
  OpenPrssTable(host, path, program, false, &r);
}

}  // namespace tavi
