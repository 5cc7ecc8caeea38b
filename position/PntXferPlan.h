#pragma once
// What a position transfer asks of a controller, worked out without the
// link: which records a read requests together, which register reads bring
// the used-position words, which rows a write sends together, and the
// record conversions before and after a write.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/PntDat.h"

namespace tavi {

constexpr int kQntUsedWord = 24;  // used-position words of a register controller

// A run of records or registers: the first and how many.
struct SPntSpan {
  int first = 0;
  int count = 0;
  bool operator==(const SPntSpan&) const = default;
};

// The reads of positions 0..qnt-1 of a register controller: a group starts
// at the current position, an unused position ends it (and is skipped), a
// group holds at most two used positions. One span (first record, used
// count) per group with used positions.
std::vector<SPntSpan> PlanPntReads(int qnt, const std::function<bool(int pnt)>& used);

// Where a used-position word lies in the register map: present (the
// controller has the item), its register and length.
struct SUsedWordItem {
  bool present = false;
  int addr = 0;
  int len = 0;
};

// The reads of the 24 used-position words (items PDE0, PDE1, then PDE2 to
// PD23 in that order): the present items among PDE2..PD23 first, each run
// whose registers follow each other without a gap in one read; then PDE0
// and PDE1 in one read when PDE1 starts where PDE0 ends, else each alone.
// PDE1 comes last: its reply tells that the words are all in. Spans of
// registers (first register, count).
std::vector<SPntSpan> PlanUsedWordReads(const std::array<SUsedWordItem, kQntUsedWord>& items);

// The writes of positions 0..qnt-1 to a register controller: a row to send
// goes together with the row after it (which is then not looked at again);
// the last row goes alone. Spans of records.
std::vector<SPntSpan> PlanPntWrites(int qnt, const std::function<bool(int pnt)>& send);

// The used-position words of records 0..count-1: bit n of word w for
// record 32 w + n with a speed (records beyond 768 do not exist).
std::array<uint32_t, kQntUsedWord> UsedWordsOf(const SPntDat* recs, int count);

// Records as a small position controller keeps them: a push record's
// position moves on by its push width and the width becomes its
// magnitude; every record gets control bit 14 and loses bit 2.
void ConvPntForSmallCntlr(SPntDat* recs, int count);

}  // namespace tavi
