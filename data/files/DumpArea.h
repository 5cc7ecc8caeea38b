#pragma once
// Walking a region of a register dump (internal to the data-file layer):
// its directory entry, its built-in layout, and where each item of a record
// lies. Every address is checked against the 65,536 registers of the dump;
// nothing here reads outside them.
#include <cstdint>
#include <vector>

#include "data/RegMap.h"

namespace tavi::dump {

constexpr int kKeyMaxp = 2;  // key of the position count MAXP in region 2

struct SArea {
  uint16_t Ent[kQntAreaField] = {};  // directory entry as the dump gives it
  SRegMapArea Def = {};              // built-in variant of the entry's format
  uint32_t Start = 0;                // first register of record 0
  uint32_t Stride = 0;               // registers per record: entry item count x 2
  uint32_t RecCnt = 0;               // records the entry announces
  // For each item position b of a record (the dump's item list, or the
  // built-in order when the entry has no list): the built-in item number
  // within the variant, -1 when the dump's key names no built-in item.
  std::vector<int> Slot;
};

// 0, or -1 when the region is absent, of unknown layout, or its item list
// runs past the last register.
int OpenArea(int region, const uint16_t* values, SArea* area);

// Registers a and a + 1 joined high word first; 0 past the last register.
uint32_t Long(const uint16_t* values, uint32_t addr);

// Address of item position b of record r, or -1 when the two registers of
// the item would run past the last register.
int64_t ItemAddr(const SArea& area, uint32_t r, uint32_t b);

// How many of the first `want` records lie wholly inside the registers.
uint32_t RecordsThatFit(const SArea& area, uint32_t want);

// Address of the item with the given key in record 0 of a region, or -1
// when the region or the item is absent or the item lies past the last
// register.
int64_t KeyItemAddr(int region, const uint16_t* values, int key);

// Calls fn(address) for the first register of every item of records
// 0..n-1 that the region's layout names (two registers each).
template <class Fn>
void ForEachRecordItem(const SArea& area, uint32_t n, Fn&& fn) {
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t b = 0; b < area.Slot.size(); ++b) {
      if (area.Slot[b] < 0) continue;
      const int64_t addr = ItemAddr(area, r, b);
      if (addr >= 0) fn(static_cast<uint32_t>(addr), r);
    }
}

// The raw items of record r in built-in order (raw has Def.ItemCnt slots,
// cleared first); items the dump lacks stay 0.
void RawRecord(const SArea& area, const uint16_t* values, uint32_t r, uint32_t* raw);

}  // namespace tavi::dump
