/*
 * Moves a position table between its grid and files or a printed report. On opening, the path's
 * extension picks a row of the model table and with it one of three readers: position file,
 * register dump or ASCII backup. Saving runs through SaveTableFile, which handles dialogs,
 * questions and bookkeeping and leaves the row limit, the conversion check and the writing to
 * callbacks; SavePntTable supplies them for CPntTable. Files and reports are made from the
 * records, so the grid must be converted into them first.
 */
#include "position/PntFileOps.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/files/BkupAscii.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/AsciiSeq.h"
#include "position/PntTable.h"

namespace tavi {

namespace {

constexpr int kRowLastFile = 53;
constexpr int kRowCt08 = 8, kRowCt14 = 14, kRowCt17 = 17;
// Backups of model rows up to this one are read as ASCII backups, those of later rows as register
// dumps.
constexpr int kRowLastAscii = 4;
// The row PntModelOfFile falls back to when no extension fits; since it reports no backup then,
// the file is read as a position file.
constexpr int kRowNoMatch = 3;

int ReadAsciiBackup(CPntTable& t, int row, const QString& path, int32_t* count, bool* cut) {
  // The conversion runs in the offline slot, emptied first so that nothing
  // of an earlier file stays.
  ClearAxisData(kAxisFile);
  int32_t missing = 0;
  const int rc = ReadFileBkupAscii(kAxisFile, row, path, count, -1, &missing);
  *cut = missing > 0;
  // An empty backup returns here with rc 0 and leaves the table's records as they were; the caller
  // then sets the position count to 0.
  if (rc != 0 || *count < 1) return rc;
  *count = std::min<int32_t>(*count, kQntPntMax);
  SetAxisModel(kAxisFile, row);
  DeriveAsciiParaVals(kAxisFile);
  // Each position is converted inside the offline slot and then copied out to the table, after the
  // slot has its model and derived parameters.
  for (int i = 0; i < *count; ++i) {
    AsciiPntToPntDat(kAxisFile, i);
    GetPntDat(kAxisFile, i, &t.PntDat[i]);
  }
  return 0;
}

}  // namespace

// ---- Paths and filters -----------------------------------------------------------------------

QString PntStr(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// An empty extension matches nothing, so a path without one cannot hit a model row whose extension
// is empty.
bool PntSameExt(const char16_t* tableExt, const QString& ext) {
  return !ext.isEmpty() && QString::compare(PntStr(tableExt), ext, Qt::CaseInsensitive) == 0;
}

// The extension of a path's file name from its last '.', the dot included.
QString PntExtOfPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension. With neither found
  // both indexes are -1 and the result is empty as well.
  return dot > slash ? path.mid(dot) : QString();
}

QString PntFolderOfPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // The slash stays on the end, so a file name can be appended directly.
  return slash >= 0 ? path.left(slash + 1) : QString();
}

// "a/b.x" with ".y" becomes "a/b.y"; a path without an extension just gets ext appended.
QString PntWithExt(const QString& path, const QString& ext) {
  const QString old = PntExtOfPath(path);
  return path.left(path.size() - old.size()) + ext;
}

QString PntFilterEntry(int row) {
  const SCntlrModel& m = CntlrModelTbl[row];
  return FormatMsg(MsgText(121), {PntStr(m.Name), PntStr(m.ExtPnt), PntStr(m.ExtPnt)});
}

// ---- Formats ------------------------------------------------------------------------------

std::vector<int> PntFormatRows(bool withSmall) {
  std::vector<int> rows;
  auto listed = [withSmall](int row) {
    const SCntlrModel& m = CntlrModelTbl[row];
    return m.MaxPnt > 0 && row != kRowCt17 && (withSmall || m.Family != kFamilySmall);
  };
  for (int row = 0; row <= kRowLastFile; ++row) {
    // Row 14 is skipped at its own place because it is listed directly behind row 8. The order
    // matters to the caller: the save dialog's filter numbers count along this list.
    if (row == kRowCt14 || !listed(row)) continue;
    rows.push_back(row);
    if (row == kRowCt08 && listed(kRowCt14)) rows.push_back(kRowCt14);
  }
  return rows;
}

// The lowest row wins when several models share an extension. Unlike PntModelOfFile there is no
// fallback: saving needs to know that the extension is unknown.
int PntModelOfExt(const QString& ext) {
  for (int row = 0; row <= kRowLastFile; ++row)
    if (PntSameExt(CntlrModelTbl[row].ExtPnt, ext)) return row;
  return -1;
}

// ---- Opening -------------------------------------------------------------------------------

int PntModelOfFile(const QString& path, bool* backup) {
  const QString ext = PntExtOfPath(path);
  *backup = false;
  // Both extensions of a row are tested before the next row, so a backup match in a low row beats
  // a position-file match in a higher one.
  for (int r = 0; r <= kRowLastFile; ++r) {
    if (PntSameExt(CntlrModelTbl[r].ExtPnt, ext)) return r;
    if (PntSameExt(CntlrModelTbl[r].ExtBkup, ext)) {
      *backup = true;
      return r;
    }
  }
  return kRowNoMatch;
}

int ReadPntFileIntoTable(CPntTable& t, const QString& path, bool extended) {
  bool backup = false;
  const int row = PntModelOfFile(path, &backup);
  t.ModelIdxFile = row;
  // The dump reader returns no count, so for a register dump the model's maximum stays in force;
  // the other two readers receive count to fill in.
  int32_t count = CntlrModelTbl[row].MaxPnt;
  int32_t decimals = 2;
  int rc = 0;
  bool cut = false;
  if (!backup) {
    rc = ReadFilePnt(path, kQntPntMax, t.PntDat.data(), &count, nullptr, extended, &t.PrgBlk, &decimals, &cut);
  } else if (row > kRowLastAscii) {
    std::vector<uint16_t> values(kQntDumpReg);
    std::vector<uint8_t> present(kQntDumpReg);
    uint32_t id = 0;
    rc = ReadRegDumpFileEx(path, values.data(), present.data(), &id, &decimals);
    if (rc == 0) {
      DumpToPntDat(values.data(), t.PntDat.data());
      // A backup cut at a line end reads as a smaller one: the positions it
      // should hold tell.
      cut = CountDumpPartsMissing(values.data(), present.data(), kDumpPnt) > 0;
    }
  } else {
    rc = ReadAsciiBackup(t, row, path, &count, &cut);
  }
  // A failed read leaves grid, count and decimals alone, but ModelIdxFile is already set and the
  // reader had the table's records to write into.
  if (rc != 0) return rc;
  t.FileCut = cut;
  // The grid is filled last, once decimals, column limits and position count are those of the new
  // file.
  t.SetPosDecimals(decimals);
  t.UpdateColumnLimits();
  t.QntPnt = std::clamp<int32_t>(count, 0, kQntPntMax);
  t.PntDatToGridAll();
  return 0;
}

// ---- Saving ------------------------------------------------------------------------------------

int WritePntTableFile(const CPntTable& t, const QString& path, int n, int fileModel, const QDateTime& when) {
  const SCntlrModel* m = CntlrModelRow(fileModel);
  if (!m) return kErrFileOpenWrite;
  SPntFileKeys keys;
  keys.QntPos = m->MaxPnt;
  keys.LenDec = t.LenDecPos;
  keys.Prg = &t.PrgBlk;
  std::vector<int32_t> nos;
  // The grid text decides which positions go out, while their values come from PntDat. The caller
  // must therefore have converted the rows below n, as the check step of SavePntTable does.
  for (int p = 0; p < n && p < kQntPntMax; ++p)
    if (!t.Cell(kColPos, p).trimmed().isEmpty()) nos.push_back(p);
  const int axis = t.HasAxis() ? t.AxisEdit : -1;
  const uint32_t id = t.HasAxis() ? t.Axis()->CntlrId() : 0;
  return WritePositionFile(path, axis, id, keys, t.PntDat.data(), nos.data(), int(nos.size()), m->PntColSet == 1,
                           t.LenDecPos, &when);
}

// Asks everything before it writes anything: path, format, loss of extended columns, surplus rows,
// then the conversion check. rc is set to 0 at the very end; each earlier return leaves it at its
// initial value.
SPntSaveResult SaveTableFile(CPntTableBase& t, IPntFileUi& ui, IPntAsk& ask, const QString& name,
                             const SPntSaveSteps& steps) {
  SPntSaveResult res;
  const std::vector<int>& rows = steps.rows;
  const int ownRow = t.HasAxis() ? t.ModelIdx : t.ModelIdxFile;
  QString filter;
  int index = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!CntlrModelRow(rows[i])) continue;
    filter += PntFilterEntry(rows[i]);
    // Filter numbers start at 1; an index of 0 means the table's own model is not in the list.
    if (rows[i] == ownRow) index = int(i) + 1;
  }
  const QString defaultExt = CntlrModelRow(ownRow) ? PntStr(CntlrModelRow(ownRow)->ExtPnt) : QString();

  QString path;
  int chosen = 0;
  if (ui.SaveDialog(filter, index, ui.FolderDat(), name, defaultExt, &path, &chosen) != 0) return res;
  // Without an axis the chosen filter decides the format, so its extension replaces a typed one.
  // With an axis the path stays as the dialog returned it.
  if (!t.HasAxis() && chosen >= 1 && chosen <= int(rows.size()))
    path = PntWithExt(path, PntStr(CntlrModelTbl[rows[chosen - 1]].ExtPnt));

  const int model = PntModelOfExt(PntExtOfPath(path));
  if (model < 0) {
    ask.Box(MsgText(1206), kMbIconWarning);
    return res;
  }
  const SCntlrModel& m = CntlrModelTbl[model];
  // The target format has just the short column set, so the user must agree before an extended
  // table is written to it.
  if (t.ColSet == 1 && m.PntColSet == 0 && ask.Box(MsgText(1870), kMbOkCancel | kMbIconWarning) != kIdOk) return res;
  const int limit = steps.limit(m.MaxPnt);
  int n = t.QntPnt;
  // A table of 512 positions saved to a format that takes 64 asks with the range 0 to 63 and then
  // writes the first 64.
  if (limit < n) {
    if (ask.Box(FormatMsg(MsgText(353), {0, limit - 1}), kMbOkCancel | kMbIconQuestion) != kIdOk) return res;
    n = limit;
  }
  // Every row that goes out must convert; nothing is written otherwise.
  if (steps.check(n, &res.badPnt, &res.badCol) != 0) return res;
  // The folder is remembered before the write, so it is kept even if the write fails.
  ui.SetFolderDat(PntFolderOfPath(path));
  if (const int rc = steps.write(path, n, model)) {
    ask.ErrBox(rc, -1, -1);
    return res;
  }
  t.ModelIdxFile = model;
  ui.AddFileHis(path);
  // For a table with an axis the change marks survive the save.
  if (!t.HasAxis()) t.ClrChgPnt();
  res.rc = 0;
  res.path = path;
  return res;
}

SPntSaveResult SavePntTable(CPntTable& t, IPntFileUi& ui, IPntAsk& ask, const QString& name) {
  SPntSaveSteps steps;
  // A table with an axis can offer its own model alone; one without an axis offers the formats
  // other than the small family's.
  steps.rows = t.HasAxis() ? std::vector<int>{t.ModelIdx} : PntFormatRows(false);
  steps.limit = [](int maxPnt) { return maxPnt; };
  steps.check = [&t, &ask](int n, int* badPnt, int* badCol) {
    for (int p = 0; p < n; ++p) {
      // Stops at the first row that does not convert and shows the error itself, because
      // SaveTableFile returns silently after a failed check.
      if (t.GridRowToRecord(p, badCol) != 0) {
        *badPnt = p;
        ask.ErrBox(kErrInputData, t.AxisEdit, p);
        return -1;
      }
    }
    return 0;
  };
  steps.write = [&t, &ui](const QString& path, int n, int model) {
    return WritePntTableFile(t, path, n, model, ui.Now());
  };
  return SaveTableFile(t, ui, ask, name, steps);
}

// ---- Printing ----------------------------------------------------------------------------------

int PrintPntTable(CPntTable& t, IPntReport& report, IPntAsk& ask, const QString& title, int* badPnt,
                  int* badCol) {
  *badPnt = *badCol = -1;
  if (!report.SettingsDialog()) return -1;
  // The -1 that follows is the same as for a cancelled dialog; the caller can tell them apart by
  // badPnt, which is still -1 after a cancel.
  if (t.GridToPntDatAll(badPnt, badCol) != 0) {
    ask.ErrBox(kErrInputData, t.AxisEdit, *badPnt);
    return -1;
  }
  int count = 0;
  // The report runs to the last position with a speed, gaps included: speeds at positions 0, 2 and
  // 5 give a count of 6. With no speed anywhere nothing is printed.
  for (int p = 0; p < t.QntPnt; ++p)
    if (t.PntDat[p].Vel != 0) count = p + 1;
  if (count == 0) return -1;
  report.SetPositionDataDec(t.AxisEdit, t.HasAxis() ? t.ModelIdx : t.ModelIdxFile, count, t.PntDat.data(), title,
                            t.LenDecPos);
  if (t.ColSet == 1) {
    report.PrintPositionTableExt();
  } else {
    report.SetFontSize(9);
    report.PrintPositionTable();
  }
  return 0;
}

}  // namespace tavi
