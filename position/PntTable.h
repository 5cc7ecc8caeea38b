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

class CPntTable {
 public:
  // A table of a file (axis null, modelRow = the file's model row) or of an
  // axis (modelRow = the axis's model row). colSet 0 short, 1 extended.
  CPntTable(int colSet, int modelRow, std::unique_ptr<IPntAxis> axis = nullptr);

  // ---- State (names as the editors use them) ----------------------------------------
  int ColSet = 0;
  PntColTbl GridColTbl{};      // the editor's own copy of the column table
  PntColLmts InptLmtCol{};     // live limits
  int LenDecPos = 2;           // position decimals 2 or 3
  int QntPnt = 0;              // positions 0..768
  int AxisEdit = -1;           // axis 0..15, -1 for a file
  bool IsOnline = false;
  int ModelIdx = 0;            // model row of the axis
  int ModelIdxFile = 0;        // model row of the file format
  bool IsRotIdx = false;
  bool IsCtlfBit14 = false;
  bool IsLayoutQV = false;
  bool IsAxisInvalid = false;
  bool IsChgPnt = false;
  std::vector<SPntDat> PntDat;     // 768 working records
  std::vector<uint8_t> FlgChgPnt;  // 768 change marks
  SPntPrgBlk PrgBlk{};             // the simple program a file carries

  IPntAxis* Axis() const { return axis_.get(); }
  // Exchanges the axis the limits come from (the target of a write while
  // its rows are checked); returns the one it held.
  std::unique_ptr<IPntAxis> SwapAxis(std::unique_ptr<IPntAxis> axis) {
    axis_.swap(axis);
    return axis;
  }
  const PntColSet& Cols() const { return GridColTbl[ColSet]; }

  // ---- Cells --------------------------------------------------------------------------
  const QString& Cell(int col, int pnt) const;
  void SetCell(int col, int pnt, const QString& text);
  // Every cell from column 1 on is empty.
  bool IsPntRowEmpty(int pnt) const;
  // Called with the first and last position whose cells or marks changed.
  void SetChangeHook(std::function<void(int first, int last)> hook) { hook_ = std::move(hook); }

  // ---- Limits -------------------------------------------------------------------------
  void SetPosDecimals(int decimals);  // LenDecPos and the length columns
  void UpdateColumnLimits();
  // A length in mm in integer units of the position column.
  int32_t LenToUnits(double mm) const;
  // What a band of 0 becomes: the smallest valid band (never below 1 unit).
  int32_t BandZeroValue() const;

  // ---- Checks -------------------------------------------------------------------------
  // 0, 260, 261, 271 or 290; rewrites the cell in its normal form.
  int ValidatePositionCell(int col, int pnt);
  // 0, 260, 290, 1028 or 1029 (only for a table of an axis).
  int ChkRecmdRange(int col, int pnt);
  // The end of an edit of one cell: 0 accepted, -1 refused (the cell has its
  // old text back). *textOrg is the text before the edit; it takes the new
  // text when a recommended-range question was answered OK.
  int CommitPosCell(int col, int pnt, QString* textOrg, IPntAsk& ask);
  // The status-bar text of the allowed range of a cell.
  QString InputRangeText(int col, int pnt) const;

  // ---- Records ------------------------------------------------------------------------
  // 0, or -1 with *badCol the column refused.
  int GridRowToRecord(int pnt, int* badCol);
  // Positions 0..QntPnt-1; stops at the first refusal with its position and
  // column.
  int GridToPntDatAll(int* badPnt, int* badCol);
  void PntDatToGridRow(int pnt);
  void PntDatToGridAll();
  void FillRowDefaults(int pnt);

  // ---- Change marks --------------------------------------------------------------------
  void SetChgPnt(int pnt, bool on);
  void ClrChgPnt();

  // ---- Rows ----------------------------------------------------------------------------
  // The CSV lines of positions first..last (each with CR LF); cut empties
  // them and marks them changed.
  QStringList CopyPntRows(int first, int last, bool cut);
  // Lines from position top on, no further than the last position.
  void PastePntRows(int top, const QStringList& lines);
  // Moves the rows from pnt on one down (the last row is lost) resp. one up
  // (the last row empties), and marks them.
  void InsertPntRow(int pnt);
  void DeletePntRow(int pnt);
  void ClearPntRows(int first, int last);

  // ---- Helpers the editors share ----------------------------------------------------------
  // The row's incremental cell says incremental ("1" or any non-zero text).
  bool IsIncRow(int pnt) const;
  int Prt() const;  // protocol of the settings: 0 old, 1 register
  bool HasAxis() const { return AxisEdit >= 0 && AxisEdit < 16 && axis_ != nullptr; }

 private:
  void Changed(int first, int last);
  void UpdateRegisterLimits();
  void UpdateAsciiLimits();
  void UpdateOnlineCommon();
  int ColumnRule(int col, int pnt, int32_t n);
  int ParseCellText(int col, int pnt, bool forRecmd, int32_t* n, bool* empty);
  QString DecText(int32_t v, int d) const;

  std::unique_ptr<IPntAxis> axis_;
  std::vector<std::array<QString, kQntPntCol>> cells_;
  std::function<void(int, int)> hook_;
};

// The program-wide rows clipboard: one CSV line per copied row.
QStringList& GridCopyBuf();

}  // namespace tavi
