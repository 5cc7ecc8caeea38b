#pragma once
// The widget-free position table of one editor: the texts of its grid
// cells (one row per position, columns 0..16), the working records, the
// change marks and the column limits, with the rules that tie them
// together: the live limits of every column, the check of one entered
// cell, the recommended ranges, a row to its record and back, the defaults
// of a new row, the input-range text, and the row operations of the
// editor (copy, cut, paste, insert, delete, clear).
//
// Positions are counted from 0 here; the grid shows position p in row p + 1.
// A table belongs to an axis (its limits come from the axis through
// IPntAxis) or to a file (AxisEdit -1, limits from the file's model row).
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/PntDat.h"
#include "data/files/PntFile.h"
#include "position/PntAsk.h"
#include "position/PntAxis.h"
#include "position/PntCols.h"
#include "position/PntTableBase.h"

namespace tavi {

// Entry errors of a cell.
enum PntCellErr : int {
  kPntErrSmall = 260,   // value too small
  kPntErrLarge = 261,   // value too large
  kPntErrIncOld = 271,  // incremental not supported
  kPntErrInput = 290,   // input data error
  kPntRecmdVel = 1028,  // below the recommended speed (a question, not an error)
  kPntRecmdAcc = 1029,  // above the recommended acceleration
};

class CPntTable : public CPntTableBase {
 public:
  // A table of a file (axis null, modelRow = the file's model row) or of an
  // axis (modelRow = the axis's model row). colSet 0 short, 1 extended.
  CPntTable(int colSet, int modelRow, std::unique_ptr<IPntAxis> axis = nullptr);

  // ---- State (names as the editors use them) ----------------------------------------
  PntColTbl GridColTbl{};      // the editor's own copy of the column table
  PntColLmts InptLmtCol{};     // live limits
  int LenDecPos = 2;           // position decimals 2 or 3
  bool IsCtlfBit14 = false;
  bool IsLayoutQV = false;
  SPntPrgBlk PrgBlk{};             // the simple program a file carries

  const PntColSet& Cols() const { return GridColTbl[ColSet]; }

  // ---- Limits -------------------------------------------------------------------------
  void SetPosDecimals(int decimals);  // LenDecPos and the length columns
  void UpdateColumnLimits() override;
  // A length in mm in integer units of the position column.
  int32_t LenToUnits(double mm) const;
  // What a band of 0 becomes: the smallest valid band (never below 1 unit).
  int32_t BandZeroValue() const;

  // ---- Checks -------------------------------------------------------------------------
  // 0, 260, 261, 271 or 290; rewrites the cell in its normal form.
  int ValidatePositionCell(int col, int pnt) override;
  // 0, 260, 290, 1028 or 1029 (only for a table of an axis).
  int ChkRecmdRange(int col, int pnt) override;
  // The status-bar text of the allowed range of a cell.
  QString InputRangeText(int col, int pnt) const override;

  // ---- Records ------------------------------------------------------------------------
  // 0, or -1 with *badCol the column refused.
  int GridRowToRecord(int pnt, int* badCol) override;
  void PntDatToGridRow(int pnt) override;
  void FillRowDefaults(int pnt) override;
  // The simple tuning's cycle-time mode: an empty gain-set cell of a new row
  // gets this pattern (when not negative), and the hook runs after the fill.
  int DefaultGainSet = -1;
  std::function<void(int pnt)> RowDefaultsHook;

  // ---- Rows ----------------------------------------------------------------------------
  // A row's line holds every column of the full view: a column the model
  // does not show goes out as zero (the deceleration as the acceleration);
  // a pasted length takes the table's decimals, a column not shown stays
  // empty.
  QString CopyLine(int pnt) const override;
  QString PastedCell(int col, const QString& text) const override;

  // ---- Helpers the editors share ----------------------------------------------------------
  // The row's incremental cell says incremental ("1" or any non-zero text).
  bool IsIncRow(int pnt) const;
  int Prt() const;  // protocol of the settings: 0 old, 1 register

 private:
  void UpdateRegisterLimits();
  void UpdateAsciiLimits();
  void UpdateOnlineCommon();
  int ColumnRule(int col, int pnt, int32_t n);
  int ParseCellText(int col, int pnt, bool forRecmd, int32_t* n, bool* empty);
};

// The program-wide rows clipboard: one CSV line per copied row.
QStringList& GridCopyBuf();

}  // namespace tavi
