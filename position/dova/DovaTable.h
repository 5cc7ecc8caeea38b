#pragma once
// The widget-free position table of the small controllers: positions are
// chosen by a PIO operation pattern (two to four named end and middle
// positions, or up to 256 numbered ones in pattern 6). The 11 grid
// columns, the live limits from the axis's map items, the check of one
// entered cell with its recommended-range question, a row to its record
// and back, the defaults of a new row, the input-range text, and the row
// operations of the editor.
//
// Positions are counted from 0; the grid shows position p in row p + 1.
// The table belongs to an axis (limits from IPntAxis) or to a file
// (AxisEdit -1).
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/PntDat.h"
#include "position/PntAsk.h"
#include "position/PntAxis.h"
#include "position/PntCols.h"
#include "position/PntTableBase.h"

namespace tavi {

// Columns of the small controllers' grid (PntGridColTblDova).
enum DovaCol : int {
  kDvName = 0,    // position name (or number), never edited
  kDvPos = 1,     // position
  kDvVel = 2,     // speed
  kDvPush = 3,    // push force %
  kDvPushW = 4,   // push width
  kDvAcc = 5,     // acceleration
  kDvDcl = 6,     // deceleration
  kDvSave = 7,    // energy saving 0/1
  kDvChgPos = 8,  // speed-change position (patterns 1 and -1)
  kDvChgVel = 9,  // changed speed (patterns 1 and -1)
  kDvCmnt = 10,   // comment
};

// ---- Operation patterns ---------------------------------------------------------------------

constexpr int kQntPioPattern = 7;
constexpr int kPioPatternMulti = 6;   // numbered positions
constexpr int kDovaRowsMax = 256;     // positions of pattern 6
constexpr int kDovaNameAt = 31;       // the row name's place in the record's comment

struct SPioPattern {
  int32_t QntPnt;    // positions of the pattern
  int32_t Name[4];   // message numbers of the row names, 0 none
};
extern const std::array<SPioPattern, kQntPioPattern> PioPatternTbl;

// The pattern an axis reports in IOPN: 7 and above are pattern 6, negative
// ones pattern 0.
int PioPatternOfIopn(int32_t iopn);
// Rows of an online table: MAXP, cut to 4 from 5 on (in pattern 6 cut to
// 256 above 256); 0 for a negative MAXP.
int DovaRowsOnline(int pattern, int32_t maxp);
// Rows of a table of a file or a new table: the pattern's count, 4 outside
// 0..6.
int DovaRowsOffline(int pattern);
// The name of position pnt in a named pattern (empty where the pattern has
// fewer names); the number in patterns -1 and 6.
QString DovaRowName(int pattern, int pnt);
bool DovaIsNumbered(int pattern);
// Columns 8 and 9 (speed change) count only in patterns 1 and -1; the
// other patterns open in the compact view.
bool DovaUsesSpeedChange(int pattern);
// The compact view hides columns 8 and 9.
bool DovaColInCompact(int col);
// Navigation orders of the two views (column 0 never).
std::vector<int> DovaViewOrder(bool full);

// ---- The table --------------------------------------------------------------------------------

class CDovaTable : public CPntTableBase {
 public:
  // Online: axis set (modelRow = the axis's model, pattern from IOPN). A file
  // or new table: no axis, modelRow = the file's model, pattern as given
  // (-1 when unknown).
  CDovaTable(int modelRow, int pattern, std::unique_ptr<IPntAxis> axis = nullptr);

  int PioPattern = -1;
  bool IsCtlfInc = false;    // positions are incremental (CTLF bit 3)
  std::array<SPntColLmt, kQntPntColDova> InptLmtCol{};

  // A new pattern (a file read): row count and names follow it.
  void SetPattern(int pattern);

  // ---- Limits and checks ---------------------------------------------------------------------
  void UpdateColumnLimits() override;
  // 0, 260, 261 or 290; rewrites the cell in its normal form.
  int ValidatePositionCell(int col, int pnt) override;
  // 0, 260, 1028 or 1029 (online only).
  int ChkRecmdRange(int col, int pnt) override;
  QString InputRangeText(int col, int pnt) const override;
  // The first cell of the grid (positions 0..rows-1, columns 1-10) that
  // ValidatePositionCell refuses: its code, *badPnt and *badCol; 0 none.
  int ValidateAll(int rows, int* badPnt, int* badCol);

  // ---- Records -------------------------------------------------------------------------------
  int GridRowToRecord(int pnt, int* badCol) override;
  void PntDatToGridRow(int pnt) override;
  void FillRowDefaults(int pnt) override;
  // Every record without push takes the axis's INP as its band (a
  // conversion into a standard controller).
  void SetDefaultBand(int32_t inp);

  // ---- Rows --------------------------------------------------------------------------------------
  QString CopyLine(int pnt) const override;

 private:
  void ApplyRowNames();
  int32_t IncSpan(int col) const;
};

}  // namespace tavi
