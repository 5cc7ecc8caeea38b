/*
 * Moves the position table between its grid, files and paper. Opening picks the reader by file
 * kind, fills PntDat, then brings pattern, column limits and grid into line with it. Saving and
 * printing go the other way: the grid is first converted back into PntDat, and a refused row ends
 * the work before anything is written or printed. Writing takes its values from PntDat but looks
 * at the grid to see which rows have a position, so both must agree when it runs.
 */
#include "position/dova/DovaFile.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/files/ParaSet.h"
#include "data/files/PntFile.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "position/PntTable.h"
#include "position/dova/DovaTable.h"

namespace tavi {

namespace {

constexpr int kRowLastFile = 53;
constexpr int kRowCt17 = 17;
constexpr int kTblRegion7 = 2;  // information table of region 7 in a parameter data set

// IOPN of a register dump, -1 when its parameter data set cannot be built.
int PatternOfDump(const std::vector<uint16_t>& values, const std::vector<uint8_t>& present, uint32_t id) {
  SParaDataSet set;
  if (BuildParaSetFromDump(CntlrTypeToParaSet(static_cast<uint16_t>(id >> 16)), values.data(), present.data(),
                           &set) != 0)
    return -1;
  const int idx = ParaSetElemIdx(kTblRegion7, mi::IOPN.Item, 0, set);
  if (idx < 0) return -1;
  return static_cast<int>(static_cast<uint32_t>(set.Tbl[kTblRegion7][idx].Val) & 0xFFFFu);
}

int OwnModel(const CDovaTable& t) { return t.HasAxis() ? t.ModelIdx : t.ModelIdxFile; }

}  // namespace

std::vector<int> DovaFormatRows() {
  std::vector<int> rows;
  for (int row = 0; row <= kRowLastFile; ++row) {
    const SCntlrModel& m = CntlrModelTbl[row];
    if (m.Family == kFamilySmall && m.MaxPnt > 0 && row != kRowCt17) rows.push_back(row);
  }
  return rows;
}

int ReadDovaFileIntoTable(CDovaTable& t, const QString& path, bool extended) {
  bool backup = false;
  const int row = PntModelOfFile(path, &backup);
  t.ModelIdxFile = row;
  // Cleared first, so a row the file does not mention ends up as a default record and not as one
  // of the previous table.
  std::fill(t.PntDat.begin(), t.PntDat.end(), SPntDat{});
  // A backup whose IOPN cannot be found keeps the table's present pattern; a position file starts
  // from -1 instead.
  int32_t pattern = t.PioPattern;
  bool cut = false;
  if (!backup) {
    int32_t count = CntlrModelTbl[row].MaxPnt;
    pattern = -1;
    if (const int rc = ReadFilePntDova(path, kQntPntMax, t.PntDat.data(), &count, &pattern, extended, &cut)) return rc;
  } else {
    std::vector<uint16_t> values(kQntDumpReg);
    std::vector<uint8_t> present(kQntDumpReg);
    uint32_t id = 0;
    int32_t decimals = 2;
    if (const int rc = ReadRegDumpFileEx(path, values.data(), present.data(), &id, &decimals)) return rc;
    DumpToPntDat(values.data(), t.PntDat.data());
    const int p = PatternOfDump(values, present, id);
    if (p >= 0) pattern = p;
    // The pattern and the positions it should hold tell a backup cut at a
    // line end.
    cut = CountDumpPartsMissing(values.data(), present.data(), kDumpInfo | kDumpPnt) > 0;
  }
  t.FileCut = cut;
  // The pattern goes in before the limits and the grid, because the table's rows and names follow
  // it. Change marks are cleared last, so the loaded table starts out unchanged.
  t.SetPattern(pattern);
  t.UpdateColumnLimits();
  t.PntDatToGridAll();
  t.ClrChgPnt();
  return 0;
}

int WriteDovaTableFile(const CDovaTable& t, const QString& path, int rows, int fileModel, const QDateTime& when) {
  const SCntlrModel* m = CntlrModelRow(fileModel);
  if (!m) return kErrFileOpenWrite;
  SPntFileKeys keys;
  keys.QntPos = rows;
  keys.HasPattern = true;
  keys.Pattern = t.PioPattern;
  std::vector<int32_t> nos;
  // Collects the rows to write, gaps left out: with rows = 8 and positions in rows 0, 1 and 5 the
  // list is {0, 1, 5}, while QntPos stays 8.
  for (int p = 0; p < rows && p < kQntPntMax; ++p)
    if (!t.Cell(kDvPos, p).trimmed().isEmpty()) nos.push_back(p);
  const int axis = t.HasAxis() ? t.AxisEdit : -1;
  const uint32_t id = t.HasAxis() ? t.Axis()->CntlrId() : 0;
  return WritePositionFile(path, axis, id, keys, t.PntDat.data(), nos.data(), int(nos.size()), m->PntColSet == 1, 2,
                           &when);
}

int DovaSaveLimit(int pattern, int modelMaxPnt) {
  return pattern == kPioPatternMulti ? kDovaRowsMax : modelMaxPnt;
}

SPntSaveResult SaveDovaTable(CDovaTable& t, IPntFileUi& ui, IPntAsk& ask, const QString& name) {
  SPntSaveSteps steps;
  steps.rows = t.HasAxis() ? std::vector<int>{t.ModelIdx} : DovaFormatRows();
  steps.limit = [&t](int maxPnt) { return DovaSaveLimit(t.PioPattern, maxPnt); };
  // Converts the whole grid whatever row count is passed in, so a bad cell below the rows to be
  // saved refuses the save too.
  steps.check = [&t, &ask](int, int* badPnt, int* badCol) {
    if (t.GridToPntDatAll(badPnt, badCol) == 0) return 0;
    ask.ErrBox(kErrInputData, -1, -1);
    return -1;
  };
  steps.write = [&t, &ui](const QString& path, int n, int model) {
    return WriteDovaTableFile(t, path, n, model, ui.Now());
  };
  return SaveTableFile(t, ui, ask, name, steps);
}

int PrintDovaTable(CDovaTable& t, IDovaReport& report, IPntAsk& ask, const QString& title, int* badPnt,
                   int* badCol) {
  *badPnt = *badCol = -1;
  if (!report.SettingsDialog()) return -1;
  if (t.GridToPntDatAll(badPnt, badCol) != 0) {
    ask.ErrBox(kErrInputData, -1, -1);
    return -1;
  }
  int count = t.QntPnt;
  if (t.PioPattern == kPioPatternMulti) {
    count = 0;
    // Ends at the last row with a speed, gaps included: speeds in rows 0, 3 and 7 give 8 rows.
    // Without a speed the count stays 0 and nothing is printed.
    for (int p = 0; p < t.QntPnt; ++p)
      if (t.PntDat[p].Vel != 0) count = p + 1;
  }
  if (count == 0) return -1;
  report.SetPositionData(t.AxisEdit, OwnModel(t), count, t.PntDat.data(), title);
  report.PrintPositionTableDova(t.PioPattern);
  return 0;
}

}  // namespace tavi
