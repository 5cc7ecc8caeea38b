#pragma once
// Equal division between two positions: the dialog's record, the positions
// it computes, and its application to a position table.
#include <cstdint>
#include <vector>

#include "data/PntDat.h"
#include "position/PntAsk.h"

namespace tavi {

class CPntTableBase;

// Rounding of the divided values.
enum DivRound : int32_t {
  kDivRoundHalf = 0,  // half away from zero
  kDivRoundUp = 1,    // away from zero
  kDivRoundDown = 2,  // toward zero
};

// The dialog's record (16 bytes), kept in the settings record for the run.
struct SDivPos {
  int32_t PntStart = 0;
  int32_t PntEnd = 0;
  int32_t ModeRound = 0;
  int32_t IsDivSpd = 0;
};
static_assert(sizeof(SDivPos) == 16, "division record");

// The record the settings keep, and storing a confirmed one.
SDivPos DivPosLast();
void SetDivPosLast(const SDivPos& d);

int32_t RoundDiv(double x, int mode);

// The n - 1 records between start and end (n steps): copies of the start
// record with the position (and with divSpd the speed) stepped evenly and
// the comment emptied before character keepCmnt (0: all of it). The steps
// are added one after the other.
std::vector<SPntDat> DividePositions(const SPntDat& start, const SPntDat& end, int n, int mode, bool divSpd,
                                     int keepCmnt = 0);

// The division of a confirmed record applied to the table: empty start or
// end position (messages 338, 339), fewer than two steps (nothing), filled
// positions between (question 340). 0 when positions were divided; -1
// when nothing changed; -2 when the start or end row does not convert
// (*badPnt and *badCol name the cell; the caller shows it). Column 1 is
// the position in every editor's table; keepCmnt as DividePositions.
int ApplyDivision(CPntTableBase& table, const SDivPos& d, IPntAsk& ask, int* badPnt, int* badCol, int keepCmnt = 0);

}  // namespace tavi
