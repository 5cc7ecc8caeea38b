/*
 * Holds the column tables of the position grids and derives from them the input limits, the view
 * orders, the header texts and the widths. The tables are constant; a caller that needs other
 * decimals changes its own copy through SetPosDecimalsCol and hands the sets of that copy to the
 * other functions. A set does not know its own number, so the header and width functions take it
 * as colSet beside the set, and the two must belong together.
 */
#include "position/PntCols.h"

#include <algorithm>

#include "common/MsgText.h"
#include "common/TextUtil.h"

namespace tavi {

namespace {

// Class follows from the kind, so a row cannot contradict itself: text gives 0, the other kinds
// give 2. Max and Min are whole numbers in units of the last decimal: 999999 with 2 decimals
// stands for 9999.99.
constexpr SPntGridCol Col(int32_t title, int32_t unit, int32_t compact, int32_t full, int32_t max, int32_t min,
                          uint8_t digits, uint8_t decimals, uint8_t kind) {
  return SPntGridCol{title, unit, compact, full, kind == kInptText ? 0 : 2, max, min, digits, decimals, kind, 0};
}

// The rows must stay in the order of PntCol, because the code indexes a set by column number. A
// row with 0 for both views, such as column 4 here, keeps its number but appears in neither view.
constexpr PntColSet kSet0 = {{
    Col(102, -1, 1, 1, 999, 0, 3, 0, kInptDec),
    Col(175, 193, 1, 1, 999999, -999999, 4, 2, kInptDec),
    Col(176, 194, 1, 1, 9999, 1, 4, 0, kInptDec),
    Col(483, 195, 1, 1, 999, 1, 1, 2, kInptDec),
    Col(479, 195, 0, 0, 999, 1, 1, 2, kInptDec),
    Col(178, 196, 0, 1, 70, 0, 2, 0, kInptDec),
    Col(480, 196, 0, 0, 70, 0, 2, 0, kInptDec),
    Col(179, 193, 0, 1, 999999, -999999, 4, 2, kInptDec),
    Col(482, 193, 0, 0, 999999, -999999, 4, 2, kInptDec),
    Col(481, 193, 0, 0, 999999, -999999, 4, 2, kInptDec),
    Col(500, 501, 0, 0, 3, 0, 1, 0, kInptDec),
    Col(180, 197, 0, 1, 1, 0, 1, 0, kInptBin),
    Col(181, 198, 0, 1, 1, 0, 1, 0, kInptBin),
    Col(528, 529, 0, 0, 3, 0, 1, 0, kInptDec),
    Col(543, 544, 0, 0, 7, 0, 1, 0, kInptDec),
    Col(1053, 1054, 0, 0, 0, 0, 1, 0, kInptDec),
    Col(182, -1, 1, 1, 0, 0, 30, 0, kInptText),
}};

// Same columns and order as set 0, with more of them shown; column 11 is the one that neither view
// shows here.
constexpr PntColSet kSet1 = {{
    Col(102, -1, 1, 1, 999, 0, 3, 0, kInptDec),
    Col(175, 193, 1, 1, 999999, -999999, 4, 2, kInptDec),
    Col(176, 194, 1, 1, 9999, 1, 4, 2, kInptDec),
    Col(483, 195, 1, 1, 999, 1, 1, 2, kInptDec),
    Col(479, 195, 1, 1, 999, 1, 1, 2, kInptDec),
    Col(178, 196, 0, 1, 70, 0, 2, 0, kInptDec),
    Col(480, 196, 0, 1, 70, 0, 2, 0, kInptDec),
    Col(179, 193, 0, 1, 999999, -999999, 4, 2, kInptDec),
    Col(482, 193, 0, 1, 999999, -999999, 4, 2, kInptDec),
    Col(481, 193, 0, 1, 999999, -999999, 4, 2, kInptDec),
    Col(500, 501, 0, 1, 3, 0, 1, 0, kInptDec),
    Col(180, 197, 0, 0, 1, 0, 1, 0, kInptBin),
    Col(181, 198, 0, 1, 1, 0, 1, 0, kInptBin),
    Col(528, 529, 0, 1, 3, 0, 1, 0, kInptDec),
    Col(543, 544, 0, 1, 7, 0, 1, 0, kInptDec),
    Col(1053, 1054, 0, 1, 3, 0, 1, 0, kInptDec),
    Col(182, -1, 1, 1, 0, 0, 30, 0, kInptText),
}};

}  // namespace

const PntColTbl PntGridColTbl = {kSet0, kSet1};

// This table has its own column order. Columns 1 and 2 agree with PntCol, but from column 3 on the
// numbers mean something else: 3 is the push force here, not the acceleration.
const std::array<SPntGridCol, kQntPntColDova> PntGridColTblDova = {{
    Col(893, -1, 1, 1, 0, 0, 14, 0, kInptText),
    Col(175, 193, 1, 1, 999999, -999999, 4, 2, kInptDec),
    Col(176, 194, 1, 1, 9999, 1, 4, 2, kInptDec),
    Col(923, 196, 1, 1, 70, 0, 2, 0, kInptDec),
    Col(924, 193, 1, 1, 999999, 1, 4, 2, kInptDec),
    Col(483, 195, 1, 1, 999, 1, 1, 2, kInptDec),
    Col(479, 195, 1, 1, 999, 1, 1, 2, kInptDec),
    Col(882, 949, 1, 1, 1, 0, 1, 0, kInptDec),
    Col(883, 193, 0, 1, 999999, -999999, 4, 2, kInptDec),
    Col(884, 194, 0, 1, 9999, 1, 4, 2, kInptDec),
    Col(182, -1, 1, 1, 0, 0, 30, 0, kInptText),
}};

// ReadOnly has no place in the result, so a caller that must respect it has to read it from the
// SPntColLmt itself.
SInptLmt SPntColLmt::Inpt() const {
  SInptLmt l;
  l.max = Max;
  l.min = Min;
  l.digits = Digits;
  l.decimals = Decimals;
  l.kind = Kind;
  return l;
}

void SetPosDecimalsCol(PntColTbl* tbl, int decimals) {
  // The limit grows with the decimals so that the range in length units keeps its four integer
  // digits: 9999.99 with 2 decimals, 9999.999 with 3. Any value other than 3 gets the smaller
  // limit.
  const int32_t lim = decimals == 3 ? 9999999 : 999999;
  for (PntColSet& set : *tbl)
    for (int c : kPntLenCols) {
      set[c].Decimals = static_cast<uint8_t>(decimals);
      set[c].Max = lim;
      set[c].Min = -lim;
      set[c].Digits = 4;
    }
}

bool IsColCompact(const PntColSet& set, int col) { return col >= 0 && col < kQntPntCol && set[col].Compact != 0; }
bool IsColFull(const PntColSet& set, int col) { return col >= 0 && col < kQntPntCol && set[col].Full != 0; }
bool IsColShown(const PntColSet& set, int col) { return IsColCompact(set, col) || IsColFull(set, col); }

// For set 0 of the static table the compact view gives 1, 2, 3, 16 and the full view 1, 2, 3, 5,
// 7, 11, 12, 16.
std::vector<int> PntViewOrder(const PntColSet& set, bool full) {
  std::vector<int> order;
  for (int c = 1; c < kQntPntCol; ++c)
    if (full ? IsColFull(set, c) : IsColCompact(set, c)) order.push_back(c);
  return order;
}

// In the order 1, 2, 3, 16 column 3 leads to 16, and both 16 and the absent 5 lead to 1. An empty
// order returns col unchanged, so the caller stays where it is.
int NextColOf(const std::vector<int>& order, int col) {
  if (order.empty()) return col;
  const auto it = std::find(order.begin(), order.end(), col);
  if (it == order.end() || it + 1 == order.end()) return order.front();
  return *(it + 1);
}

int PrevColOf(const std::vector<int>& order, int col) {
  if (order.empty()) return col;
  const auto it = std::find(order.begin(), order.end(), col);
  if (it == order.end() || it == order.begin()) return order.back();
  return *(it - 1);
}

QString PntColHeader(const PntColSet& set, int colSet, int col) {
  if (col < 0 || col >= kQntPntCol) return {};
  int title = set[col].Title, unit = set[col].Unit;
  // The replacement is made here and not in the table, so code that reads Title and Unit directly
  // sees 483 and 195 for this column.
  if (colSet == 0 && col == kColAcc) {
    title = 177;
    unit = 195;
  }
  if (unit < 0) return MsgText(title);
  return FormatMsg(MsgText(199), {MsgText(title), MsgText(unit)});
}

int PntColWidthChr(const PntColSet& set, int colSet, int col) {
  if (col < 0 || col >= kQntPntCol) return 0;
  int w = 0;
  // The header is measured line by line because title and unit stand one above the other; the
  // longer line counts, not their sum.
  for (const QString& line : PntColHeader(set, colSet, col).split(u'\n')) w = std::max(w, int(WidthTextHalf(line)));
  const SPntGridCol& c = set[col];
  // Digits, decimals, a sign if negative values are allowed, and a decimal point if there are
  // decimals. The position column needs 4 + 2 + 1 + 1 = 8; the comment needs its 30 alone.
  const int room = c.Digits + c.Decimals + (c.Min < 0 ? 1 : 0) + (c.Decimals > 0 ? 1 : 0);
  return std::max(w, room);
}

}  // namespace tavi
