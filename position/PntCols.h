#pragma once
// The 17 columns of the position grid: the static column table in a short
// (set 0) and an extended (set 1) set, the live input limits of a column,
// the views (compact and full) with their navigation orders, and the
// header texts and widths every position editor derives from the table.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "common/NumUtil.h"

namespace tavi {

constexpr int kQntPntCol = 17;

// Column numbers: 0 the position number, 16 the comment.
enum PntCol : int {
  kColNo = 0,
  kColPos = 1,
  kColVel = 2,
  kColAcc = 3,
  kColDcl = 4,
  kColPush = 5,
  kColThr = 6,
  kColBand = 7,
  kColZoneP = 8,
  kColZoneM = 9,
  kColAccMode = 10,
  kColAccMax = 11,
  kColInc = 12,
  kColGain = 13,
  kColStop = 14,
  kColVib = 15,
  kColCmnt = 16,
};

// The columns that hold lengths (position, band, zone bounds).
constexpr int kPntLenCols[] = {kColPos, kColBand, kColZoneP, kColZoneM};

// Input kinds of a column (as SInptLmt::kind).
enum PntInptKind : uint8_t { kInptDec = 0, kInptHex = 1, kInptBin = 2, kInptText = 3 };

struct SPntGridCol {
  int32_t Title;    // message number
  int32_t Unit;     // message number, -1 none
  int32_t Compact;  // shown in the compact view
  int32_t Full;     // shown in the full view
  int32_t Class;    // 2 numeric, 0 text
  int32_t Max;
  int32_t Min;
  uint8_t Digits;   // integer digits; for text the width in half-width columns
  uint8_t Decimals;
  uint8_t Kind;     // PntInptKind
  uint8_t Spare;
};

using PntColSet = std::array<SPntGridCol, kQntPntCol>;
using PntColTbl = std::array<PntColSet, 2>;

// The static table: [set][column].
extern const PntColTbl PntGridColTbl;

// The 11 columns of the small controllers' position table: name, position,
// speed, push force, push width, acceleration, deceleration, energy
// saving, speed-change position, changed speed, comment.
constexpr int kQntPntColDova = 11;
extern const std::array<SPntGridCol, kQntPntColDova> PntGridColTblDova;

// The live limit of a column.
struct SPntColLmt {
  int32_t Max = 0;
  int32_t Min = 0;
  uint8_t Digits = 0;
  uint8_t Decimals = 0;
  uint8_t Kind = 0;
  uint8_t ReadOnly = 0;  // 1: the column cannot be edited
  SInptLmt Inpt() const;
};
using PntColLmts = std::array<SPntColLmt, kQntPntCol>;

// In both sets: decimals of the length columns (1, 7, 8, 9) and their
// limits 999999 (2 decimals) or 9999999 (3 decimals).
void SetPosDecimalsCol(PntColTbl* tbl, int decimals);

// The column is shown in the compact resp. full view of the set, or in
// either of them.
bool IsColCompact(const PntColSet& set, int col);
bool IsColFull(const PntColSet& set, int col);
bool IsColShown(const PntColSet& set, int col);

// The columns of a view in navigation order (column 0 never).
std::vector<int> PntViewOrder(const PntColSet& set, bool full);
// The next and previous column of a view order, wrapping round; a column
// not in the order gives the first resp. last column.
int NextColOf(const std::vector<int>& order, int col);
int PrevColOf(const std::vector<int>& order, int col);

// Header text of a column (title, line break, unit; or the title alone).
// In set 0 column 3 reads message 177 over message 195.
QString PntColHeader(const PntColSet& set, int colSet, int col);
// Width of a column in half-width characters: the widest header line, or
// the room its numbers need, whichever is larger.
int PntColWidthChr(const PntColSet& set, int colSet, int col);

}  // namespace tavi
