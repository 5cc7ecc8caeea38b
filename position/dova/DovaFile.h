#pragma once
// The small controllers' position tables in files and on paper: opening a
// position file or a backup into a table, saving a table under a small
// controller's format with its pattern, and printing it.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

#include "data/PntDat.h"
#include "position/PntAsk.h"
#include "position/PntFileOps.h"

namespace tavi {

class CDovaTable;

// Model rows a table of a file may be saved as: the small controllers with
// positions, row 17 left out.
std::vector<int> DovaFormatRows();

// Reads a position file or a register dump into a table of a file (model
// row from the extension: the first row whose position or backup extension
// matches, none: a position file of row 3). The pattern comes from the
// file's ";PATTERN=" line (-1 without one) or the backup's IOPN; the rows
// and names follow it. 0, or the reader's code.
int ReadDovaFileIntoTable(CDovaTable& table, const QString& path, bool extended);

// Writes rows 0..rows-1 that have a position, with ";POSITION=" rows and
// ";PATTERN=" the table's pattern, in the model's layout: 0, 268 or 259.
int WriteDovaTableFile(const CDovaTable& table, const QString& path, int rows, int fileModel, const QDateTime& when);

// Rows a save into a model may hold: 256 in pattern 6, else the model's
// position count.
int DovaSaveLimit(int pattern, int modelMaxPnt);

// The save command: the dialog (an axis's own format, or every small
// controller's), message 1206 for an extension that names no model, 1870
// when extended columns are lost, 353 when the model keeps fewer rows
// (always 256 in pattern 6). Every row is converted first: a refused row
// shows 290 and nothing is written (badPnt, badCol name the cell). On
// success the folder is remembered, the file joins the history,
// ModelIdxFile takes its model and a table of a file loses its marks.
SPntSaveResult SaveDovaTable(CDovaTable& table, IPntFileUi& ui, IPntAsk& ask, const QString& name);

// The report printer as this editor uses it.
class IDovaReport {
 public:
  virtual ~IDovaReport() = default;
  virtual bool SettingsDialog() = 0;
  virtual void SetPositionData(int axis, int model, int count, const SPntDat* recs, const QString& title) = 0;
  virtual void PrintPositionTableDova(int pattern) = 0;
};

// The print command: 0 printed; -1 nothing (cancelled, no position, or a
// refused row: 290 shown, *badPnt and *badCol name the cell). In pattern 6
// the rows up to the last with a speed are printed, else every row.
int PrintDovaTable(CDovaTable& table, IDovaReport& report, IPntAsk& ask, const QString& title, int* badPnt,
                   int* badCol);

}  // namespace tavi
