/*
 * Prints a backup file picked in the open dialog. FileBackupPrintExecute asks for the file and the
 * print settings, then the model row found from the extension picks the path: rows 0 to 4 are
 * loaded into the data store's kAxisFile slot, rows 5 to 53 into local register arrays. Both paths
 * remember the file's folder once the read has succeeded and then feed the shared pDRPrint object
 * one table at a time, each set call followed by its print call, positions first and user
 * parameters last.
 */
#include "app/BackupPrint.h"

#include <QApplication>

#include <algorithm>
#include <vector>

#include "alarm/DspMsgErr.h"
#include "app/FileActions.h"
#include "app/FileDlgCore.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/BkupAscii.h"
#include "data/files/DataFileHdr.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/AsciiSeq.h"
#include "position/dova/DovaTable.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "print/DRPrint.h"
#include "print/SetPrintForm.h"

namespace tavi {

namespace {

constexpr int kRowLastAscii = 4;
constexpr int kRowCt37 = 37;
constexpr int kErrDumpData = 0x111;    // "ﾌｧｲﾙﾃﾞｰﾀｴﾗｰ"
constexpr int kRegionPnt = 12;

// The small controllers' positions are named by their role in the print
// (the name field of their records, from character 31 on), whatever the
// dump's comments.
void NameDovaPositions(std::vector<SPntDat>& recs, int count) {
  // Message numbers in record order. Any count other than 2, 3 or 4 has no names, and the record
  // number is written instead.
  static const int k2[] = {886, 885}, k3[] = {886, 885, 891}, k4[] = {889, 887, 890, 888};
  const int* names = count == 2 ? k2 : count == 3 ? k3 : count == 4 ? k4 : nullptr;
  for (int n = 0; n < count; ++n) {
    char16_t* c = recs[size_t(n)].Cmnt;
    const QString text = names ? MsgText(names[n]) : QString::number(n);
    std::fill(c, c + std::size(recs[size_t(n)].Cmnt), char16_t(0));
    // One character is held back so that the zero fill above still ends the name; a longer text is
    // cut.
    const int room = int(std::size(recs[size_t(n)].Cmnt)) - kDovaNameAt - 1;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), std::min<int>(int(text.size()), room), c + kDovaNameAt);
  }
}

void PrintAsciiBackup(IFileHost& host, const QString& path, int row) {
  CDRPrint& pr = *pDRPrint;
  ClearAllPntDat(kAxisFile);
  int32_t count = 0;
  if (const int rc = ReadFileBkupAscii(kAxisFile, row, path, &count); rc != 0) {
    DspMsgErr(rc, -1, -1);
    return;
  }
  host.SetFolderDat(FolderOfPath(path));
  SetAxisModel(kAxisFile, row);
  DeriveAsciiParaVals(kAxisFile);
  pr.SetFontSize(9);
  const SCntlrModel& m = CntlrModelTbl[row];
  // The count comes from the file, so it is capped before it sizes recs and drives the loop.
  count = std::min<int32_t>(count, kQntPntMax);
  if (count > 0) {
    std::vector<SPntDat> recs(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
      // Converts the record inside the slot first; GetPntDat then copies out the converted one.
      AsciiPntToPntDat(kAxisFile, j);
      GetPntDat(kAxisFile, j, &recs[size_t(j)]);
    }
    pr.SetPositionData(-1, row, count, recs.data(), path);
    pr.PrintPositionTable();
  }
  if (EnvSetting.ModeMaker) {
    // The max keeps a negative table count from turning into a huge size_t.
    std::vector<int32_t> raw(size_t(std::max(0, m.QntRawPara)));
    for (int i = 0; i < m.QntRawPara; ++i) raw[size_t(i)] = GetRawPara(kAxisFile, i);
    pr.SetSysParams(-1, row, m.QntRawPara, raw.data(), path);
    pr.PrintSysParams(2);
  }
  std::vector<int32_t> user(size_t(std::max(0, m.QntUserPara)));
  for (int i = 0; i < m.QntUserPara; ++i) user[size_t(i)] = GetParaDspVal(kAxisFile, i);
  pr.SetUserParams(-1, row, m.QntUserPara, user.data(), path);
  pr.PrintUserParams();
}

void PrintRegDump(IFileHost& host, const QString& path, int row) {
  CDRPrint& pr = *pDRPrint;
  std::vector<uint16_t> values(kQntDumpReg);
  std::vector<uint8_t> present(kQntDumpReg);
  uint32_t id = 0;
  int32_t dec = 2;
  if (const int rc = ReadRegDumpFileEx(path, values.data(), present.data(), &id, &dec); rc != 0) {
    DspMsgErr(rc, -1, -1);
    return;
  }
  host.SetFolderDat(FolderOfPath(path));
  const SCntlrModel& m = CntlrModelTbl[row];
  std::vector<SPntDat> recs(kQntPntMax);
  const int count = DumpToPntDat(values.data(), recs.data());
  if (count > 0) {
    if (m.Family == kFamilySmall) NameDovaPositions(recs, count);
    pr.SetPositionDataDec(-1, row, count, recs.data(), path, dec);
    SRegMapArea def{};
    // The region's format picks the table layout, so without a definition the whole print ends
    // here, parameters included.
    if (FindDumpRegionDef(kRegionPnt, values.data(), &def) != 0) {
      DspMsgErr(kErrDumpData, -1, -1);
      return;
    }
    if (def.Format > 0xFF) {
      if (m.Family == kFamilySmall)
        pr.PrintPositionTableDova(-1);
      else
        pr.PrintPositionTableExt();
    } else {
      pr.SetFontSize(9);
      pr.PrintPositionTable();
    }
  }
  if (row == kRowCt37) {
    // The programs where the dump's directory puts them; a dump without
    // them prints none.
    std::vector<SPrssPrg> prgs(kQntPrssPrgMax);
    const int n = DumpToPrssPrg(values.data(), prgs.data());
    if (n > 0) {
      int first = 0, last = n - 1;
      // The range starts as all programs, 0 to n - 1. Cancelling also skips the parameters, while
      // positions have already been printed.
      TSetRangeNoPrgForm dlg(host.DlgOwner(), &first, &last, n);
      if (RunPrssDlg(dlg) != QDialog::Accepted) return;
      // SetPressPrograms is not told n, so the unused slots are marked: with n = 10, from slot 10
      // on.
      for (int p = n; p < kQntPrssPrgMax; ++p) prgs[size_t(p)].ModePrss = -1;
      pr.SetPressPrograms(-1, first, last, prgs.data(), path);
      pr.PrintPressProgram();
    }
  }
  // The set follows the controller type in the high half of id (0x12340001 gives 0x1234), not the
  // extension's row.
  const int set = CntlrTypeToParaSet(uint16_t(id >> 16));
  SParaDataSet data;
  if (BuildParaSetFromDump(set, values.data(), present.data(), &data) != 0) return;
  pr.SetFontSize(9);
  if (EnvSetting.ModeMaker) pr.PrintSysParamsModbus(-1, row, 2, data, path);
  pr.PrintUserParamsModbus(-1, row, set, data, path);
}

}  // namespace

void FileBackupPrintExecute(IFileHost& host) {
  // Both print functions dereference pDRPrint unchecked, so this test must stay ahead of them.
  if (!pDRPrint) return;
  QString all, each;
  MakeFilterAllModel(3, &all);
  int index = -1;
  MakeFilterBkupFile(-1, true, &each, &index);
  host.PrepFileDlg(0, host.GetFolderDat(), kDlgNotGiven, all + each, -1, QString());
  QString path;
  if (host.ExecFileDlg(0, &path) != 0) return;
  if (!ExecSetPrint(host.DlgOwner())) return;
  const int row = FindModelRowByExt(ModelExt::Bkup, FileExtOf(path));
  if (row >= 0 && row <= kRowLastAscii) {
    PrintAsciiBackup(host, path, row);
    return;
  }
  // An unknown backup extension yields the undefined row 54 rather than -1, so the upper bound
  // catches it.
  if (row < 0 || row > 53) {
    DspMsgErr(kErrFileFormat, -1, -1);
    return;
  }
  PrintRegDump(host, path, row);
}

}  // namespace tavi
