/*
 * Fills the positions between two rows of a table with evenly stepped values. ApplyDivision first
 * questions the grid cells and the user, then refreshes the two end records from the grid, lets
 * DividePositions compute the records between them, and writes these back to records and grid. The
 * dialog's last record is kept as raw bytes in the settings.
 */
#include "position/PntDivide.h"

#include <algorithm>
#include <cstring>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "position/PntTable.h"

namespace tavi {

// The two functions below copy sizeof(SDivPos) bytes; if the sizes differed, they would run past
// the settings field or leave part of it stale.
static_assert(sizeof(SDivPos) == sizeof(SEnvSetting::DivPosLast), "division record in the settings");

SDivPos DivPosLast() {
  SDivPos d;
  std::memcpy(&d, EnvSetting.DivPosLast, sizeof d);
  return d;
}

void SetDivPosLast(const SDivPos& d) { std::memcpy(EnvSetting.DivPosLast, &d, sizeof d); }

int32_t RoundDiv(double x, int mode) {
  switch (mode) {
    case kDivRoundUp: return RoundUpToInt(x);
    case kDivRoundDown: return TruncToInt(x);
    default: return RoundToInt(x);
  }
}

std::vector<SPntDat> DividePositions(const SPntDat& start, const SPntDat& end, int n, int mode, bool divSpd,
                                     int keepCmnt) {
  constexpr int kLenCmnt = int(sizeof(SPntDat::Cmnt) / sizeof(char16_t));
  // A keepCmnt outside 1 to kLenCmnt - 1 empties the whole comment.
  const int clear = keepCmnt > 0 && keepCmnt < kLenCmnt ? keepCmnt : kLenCmnt;
  std::vector<SPntDat> out;
  if (n < 2) return out;
  const double dP = (double(end.Pos) - start.Pos) / n;
  const double dS = (double(end.Vel) - start.Vel) / n;
  // The sums stay unrounded and just the stored copy is rounded, so rounding errors do not add up.
  // From 0 to 100 in 3 steps gives 33 and 67 by half, 34 and 67 up, 33 and 66 down.
  double p = start.Pos, s = start.Vel;
  for (int j = 1; j < n; ++j) {
    p += dP;
    s += dS;
    SPntDat r = start;
    r.Pos = RoundDiv(p, mode);
    if (divSpd) r.Vel = RoundDiv(s, mode);
    std::fill(r.Cmnt, r.Cmnt + clear, u'\0');
    out.push_back(r);
  }
  return out;
}

int ApplyDivision(CPntTableBase& t, const SDivPos& d, IPntAsk& ask, int* badPnt, int* badCol, int keepCmnt) {
  *badPnt = *badCol = -1;
  if (t.Cell(kColPos, d.PntStart).isEmpty()) {
    ask.Box(MsgText(338), kMbIconWarning);
    return -1;
  }
  if (t.Cell(kColPos, d.PntEnd).isEmpty()) {
    ask.Box(MsgText(339), kMbIconWarning);
    return -1;
  }
  // An end at or before the start also lands here, as n is then 0 or negative, and is turned down
  // without a message.
  const int n = d.PntEnd - d.PntStart;
  if (n < 2) return -1;
  for (int p = d.PntStart + 1; p < d.PntEnd; ++p) {
    if (t.Cell(kColPos, p).isEmpty()) continue;
    // Asked at the first filled position and once for the whole range; No is the default button,
    // since a yes overwrites what stands there.
    if (ask.Box(MsgText(340), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return -1;
    break;
  }
  // The end rows as they stand now; a row that does not convert would
  // divide from stale records.
  for (int p : {d.PntStart, d.PntEnd}) {
    if (t.GridRowToRecord(p, badCol) != 0) {
      *badPnt = p;
      return -2;
    }
  }
  const std::vector<SPntDat> recs =
      DividePositions(t.PntDat[d.PntStart], t.PntDat[d.PntEnd], n, d.ModeRound, d.IsDivSpd != 0, keepCmnt);
  for (int j = 1; j < n; ++j) {
    const int p = d.PntStart + j;
    // recs starts at the first position after the start, hence j - 1. Record, grid row and change
    // mark are updated together so that they do not disagree.
    t.PntDat[p] = recs[j - 1];
    t.PntDatToGridRow(p);
    t.SetChgPnt(p, true);
  }
  return 0;
}

}  // namespace tavi
