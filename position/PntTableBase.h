#pragma once
// What the position tables of the editors have in common: the cell texts
// (one row per position, column 0 the row's name or number), the working
// records and change marks, the axis the limits come from, and the row
// operations and the end of a cell's edit that do not depend on the
// columns. Each table adds its columns' rules (the check of a cell, the
// recommended ranges, a row's defaults) through the virtual functions.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/PntDat.h"
#include "position/PntAsk.h"
#include "position/PntAxis.h"

namespace tavi {

class CPntTableBase {
 public:
  virtual ~CPntTableBase();
  CPntTableBase(const CPntTableBase&) = delete;
  CPntTableBase& operator=(const CPntTableBase&) = delete;

  // Column 1 of every table holds the position (column 0 the row's name).
  static constexpr int kPosCol = 1;

  // ---- State (names as the editors use them) ----------------------------------------
  int ColSet = 0;                  // column set of the model (file layout)
  int QntPnt = 0;                  // positions 0..768
  int AxisEdit = -1;               // axis 0..15, -1 for a file
  bool IsOnline = false;
  int ModelIdx = 0;                // model row of the axis
  int ModelIdxFile = 0;            // model row of the file format
  bool IsRotIdx = false;
  bool IsAxisInvalid = false;
  bool IsChgPnt = false;
  bool FileCut = false;            // the records came from a file cut short (what it lacks reads as 0)
  std::vector<SPntDat> PntDat;     // 768 working records
  std::vector<uint8_t> FlgChgPnt;  // 768 change marks

  IPntAxis* Axis() const { return axis_.get(); }
  // Exchanges the axis the limits come from (the target of a write while
  // its rows are checked); returns the one it held.
  std::unique_ptr<IPntAxis> SwapAxis(std::unique_ptr<IPntAxis> axis) {
    axis_.swap(axis);
    return axis;
  }
  bool HasAxis() const { return AxisEdit >= 0 && AxisEdit < 16 && axis_ != nullptr; }

  // ---- Cells --------------------------------------------------------------------------
  int QntCol() const { return qntCol_; }
  const QString& Cell(int col, int pnt) const;
  void SetCell(int col, int pnt, const QString& text);
  // Every cell from column 1 on is empty.
  bool IsPntRowEmpty(int pnt) const;
  // Called with the first and last position whose cells or marks changed.
  void SetChangeHook(std::function<void(int first, int last)> hook) { hook_ = std::move(hook); }

  // ---- The columns' rules ------------------------------------------------------------
  // The check of one cell (0 or the entry error; the cell in its normal
  // form), the recommended ranges (0, an error or the question's number,
  // only for a table of an axis) and the defaults of a row.
  virtual int ValidatePositionCell(int col, int pnt) = 0;
  virtual int ChkRecmdRange(int col, int pnt) = 0;
  virtual void FillRowDefaults(int pnt) = 0;
  // The live limits of the columns; a row's cells to its record (0, or -1
  // with *badCol the column refused) and back; every row's cells from its
  // record.
  virtual void UpdateColumnLimits() = 0;
  virtual int GridRowToRecord(int pnt, int* badCol) = 0;
  virtual void PntDatToGridRow(int pnt) = 0;
  // Positions 0..QntPnt-1 into their records; stops at the first refusal
  // with its position and column (-1 then, else 0).
  int GridToPntDatAll(int* badPnt, int* badCol);
  // Every row's cells from its record, told as one change.
  void PntDatToGridAll();
  // The status-bar text of the allowed range of a cell.
  virtual QString InputRangeText(int col, int pnt) const = 0;
  // The end of an edit of one cell: 0 accepted, -1 refused (the cell has its
  // old text back). *textOrg is the text before the edit; it takes the new
  // text when a recommended-range question was answered OK. A cell entered
  // into an empty row (the comment aside) fills the row's defaults.
  int CommitPosCell(int col, int pnt, QString* textOrg, IPntAsk& ask);

  // ---- Change marks --------------------------------------------------------------------
  void SetChgPnt(int pnt, bool on);
  void ClrChgPnt();

  // ---- Rows ----------------------------------------------------------------------------
  // The CSV lines of positions first..last (each ends as the clipboard
  // wants); cut empties them and marks them changed.
  QStringList CopyPntRows(int first, int last, bool cut);
  // Lines from position top on, no further than the last position; each
  // field trimmed and taken as the column allows (PastedCell).
  void PastePntRows(int top, const QStringList& lines);
  // Moves the rows from pnt on one down (the last row is lost) resp. one up
  // (the last row empties), and marks them.
  void InsertPntRow(int pnt);
  void DeletePntRow(int pnt);
  void ClearPntRows(int first, int last);

 protected:
  // qntCol columns, the comment in column cmntCol.
  CPntTableBase(int qntCol, int cmntCol, std::unique_ptr<IPntAxis> axis);
  void Changed(int first, int last);
  QString DecText(int32_t v, int d) const;
  // The CSV line of one position for the clipboard.
  virtual QString CopyLine(int pnt) const = 0;
  // A pasted field (trimmed) as the cell of column col takes it.
  virtual QString PastedCell(int col, const QString& text) const { return text; }
  std::unique_ptr<IPntAxis> axis_;
  std::vector<std::vector<QString>> cells_;  // [position][column]
  std::function<void(int, int)> hook_;

 private:
  int qntCol_;
  int cmntCol_;
};

}  // namespace tavi
