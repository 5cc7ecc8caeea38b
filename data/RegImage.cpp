/*
 * Keeps a register image per axis together with the map that locates items in it, both guarded by
 * that axis's lock. BuildMapDirectory takes the regions from the directory held in the image, and
 * BuildMapItems then gives their items addresses, so the header and directory must be in the image
 * before the first call and the item lists before the second. Lookups turn region, item and record
 * into an address through ItemSpanLocked, and the record readers near the end build positions and
 * press programs from such lookups. Helpers whose names end in Locked expect the caller to hold
 * the lock.
 */
#include "data/RegImage.h"

#include <cstring>

#include "common/ErrCodes.h"
#include "data/AxisDataStore.h"
#include "data/PntPush.h"
#include "data/PrssPrg.h"

namespace tavi {

using detail::Store;
using detail::ValidAxis;

namespace {

inline bool ValidArea(int region) { return region >= 0 && region < kQntRegArea; }

// Registers per record of a region (record lock held).
uint32_t StrideLocked(const SAxisData& r, int region) {
  const uint16_t* w = r.MapArea[region];
  // A region with an item list packs its items at one common length, so 10 items of 2 registers
  // make a record of 20; without a list the built-in record length applies.
  if (w[kAreaFldItemList] != 0) return static_cast<uint32_t>(w[kAreaFldItemLen]) * w[kAreaFldItemCnt];
  return r.MapAreaDef[region].RecLen;
}

// Item of the record: address and length, or false when the item has no
// address, the record lies outside the region, or the registers would run
// past the image (record lock held).
bool ItemSpanLocked(const SAxisData& r, int region, int item, int record, uint32_t* addr, uint16_t* len) {
  if (!ValidArea(region) || item < 0 || record < 0) return false;
  const SRegMapArea& def = r.MapAreaDef[region];
  if (item >= def.ItemCnt) return false;
  const int idx = def.FirstItem + item;
  if (idx >= kQntRegItem) return false;
  const SMapItemDef& d = r.MapItem[idx];
  // Address 0 marks an item without a place in the image; register 0 belongs to the header, so no
  // real item is lost by this.
  if (d.Addr == 0) return false;
  const uint32_t recCnt = r.MapArea[region][kAreaFldRecCnt];
  // Record 0 passes even when the region reports no records; only higher numbers are held against
  // the count.
  if (record > 0 && static_cast<uint32_t>(record) >= recCnt) return false;
  // Computed in 64 bits so that a large record number cannot wrap round to a valid address. An
  // item at 4096 with a stride of 20 has its record 3 at 4156.
  const uint64_t a = d.Addr + static_cast<uint64_t>(record) * StrideLocked(r, region);
  // A length of 0 is counted as one register, so the start address itself is still inside the
  // image.
  if (a + (d.Len ? d.Len : 1) > kQntRegImg) return false;
  *addr = static_cast<uint32_t>(a);
  *len = d.Len;
  return true;
}

// High word first: registers 0x0001, 0x0002 read as 65538. A pair whose second register would lie
// past the image reads as 0.
int32_t Long(const SAxisData& r, uint32_t a) {
  if (a + 1 >= kQntRegImg) return 0;
  return static_cast<int32_t>((static_cast<uint32_t>(r.RegImg[a]) << 16) | r.RegImg[a + 1]);
}

// Two registers are read whatever the item's length, so a one-register item would land in the high
// half; GetMapItemVal is the reader for those. An item that cannot be resolved gives 0, the same
// as a stored 0.
int32_t ItemLongLocked(const SAxisData& r, int region, int item, int record) {
  uint32_t a;
  uint16_t len;
  if (!ItemSpanLocked(r, region, item, record, &a, &len)) return 0;
  return Long(r, a);
}

// Region span (start, length) when it is sound: length 0 otherwise.
void AreaSpanLocked(const SAxisData& r, int region, uint32_t* start, uint32_t* length) {
  const uint16_t* w = r.MapArea[region];
  // The product is formed in 64 bits, so an oversized region fails the test below instead of
  // wrapping to a small length.
  const uint64_t len = static_cast<uint64_t>(StrideLocked(r, region)) * w[kAreaFldRecCnt];
  *start = w[kAreaFldStart];
  *length = (*start + len <= kQntRegImg) ? static_cast<uint32_t>(len) : 0;
}

// Zero addresses and zero counts make later lookups find nothing, so a rejected report cannot be
// read through old addresses. The register image itself is kept.
void ClearMapLocked(SAxisData& r) {
  std::memset(r.MapArea, 0, sizeof r.MapArea);
  std::memset(static_cast<void*>(r.MapAreaDef), 0, sizeof r.MapAreaDef);
  std::memset(static_cast<void*>(r.MapItem), 0, sizeof r.MapItem);
}

// The upper end is exclusive, so neighbours such as [8, 20) and [20, 30) do not overlap.
struct Span {
  uint32_t Lo, Hi;  // [Lo, Hi)
};
bool Overlap(Span a, Span b) { return a.Lo < b.Hi && b.Lo < a.Hi; }

constexpr Span kHeader{0, 8};
constexpr Span kFixed[] = {
    {kRegFbReadStart, kRegFbReadStart + 18u},
    {kRegFbWriteStart, kRegFbWriteStart + 18u},
    {kRegLoadCellStart, kRegLoadCellStart + 48u},
};
// The regions that sit on the fixed blocks. MapSoundLocked skips them, since otherwise each would
// collide with its own entry in kFixed.
constexpr int kFixedArea[] = {kAreaFbRead, kAreaFbWrite, kAreaLoadCell};

bool HitsReserved(Span s, Span dir) {
  if (Overlap(s, kHeader) || Overlap(s, dir)) return true;
  for (Span f : kFixed)
    if (Overlap(s, f)) return true;
  return false;
}

// The directory read from the image is sound: every region's records and
// item list lie inside the image, away from the header, the directory, the
// fixed blocks and each other (record lock held).
bool MapSoundLocked(const SAxisData& r) {
  const uint32_t entLen = r.RegImg[1], entCnt = r.RegImg[2];
  // The product of two 16-bit values is at most 4294836225, so adding 8 still fits in 32 bits.
  const Span dir{8, 8 + entLen * entCnt};
  Span used[kQntRegArea];
  int nUsed = 0;
  for (int a = 0; a < kQntRegArea; ++a) {
    bool fixed = false;
    for (int f : kFixedArea) fixed = fixed || f == a;
    if (fixed) continue;
    const uint16_t* w = r.MapArea[a];
    if (w[kAreaFldItemList] != 0 && w[kAreaFldItemCnt] != 0) {
      // A list entry takes two registers, hence the factor 2; BuildMapItems reads the key from the
      // first of them.
      const Span list{w[kAreaFldItemList], w[kAreaFldItemList] + 2u * w[kAreaFldItemCnt]};
      if (list.Hi > kQntRegImg || Overlap(list, kHeader)) return false;
      if (w[kAreaFldItemLen] == 0) return false;  // every listed item would share one register
    }
    const uint64_t len = static_cast<uint64_t>(StrideLocked(r, a)) * w[kAreaFldRecCnt];
    // A region without registers occupies nothing, so its start address is not checked.
    if (len == 0) continue;
    const Span s{w[kAreaFldStart], static_cast<uint32_t>(w[kAreaFldStart] + len)};
    if (w[kAreaFldStart] + len > kQntRegImg || HitsReserved(s, dir)) return false;
    // Comparing each new span with those already accepted covers all pairs of the regions checked
    // here.
    for (int i = 0; i < nUsed; ++i)
      if (Overlap(s, used[i])) return false;
    used[nUsed++] = s;
  }
  return true;
}

// The result counts from the region's first item, not from the start of RegMapItemTbl; callers add
// FirstItem themselves. The first match wins if a key occurs twice.
int FindKeyInDef(const SRegMapArea& def, int key) {
  for (int i = 0; i < def.ItemCnt; ++i) {
    const int idx = def.FirstItem + i;
    if (idx >= kQntRegItem) break;
    if (RegMapItemTbl[idx].Key == key) return i;
  }
  return -1;
}

}  // namespace

// ---- Register image -------------------------------------------------------------

void SetRegImgVal(int axis, int address, uint16_t value) {
  // A write outside the image is dropped silently, as the function has no return value to report
  // it.
  if (!ValidAxis(axis) || address < 0 || address >= kQntRegImg) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].RegImg[address] = value;
}

int GetRegImgVal(int axis, int address, uint16_t* value) {
  // The output is set to 0 on failure too, so a caller that ignores the return code does not go on
  // with an old value. GetRegImgLong, GetMapItemVal and GetMapItemLong keep to the same pattern,
  // and a null output pointer is accepted.
  uint16_t v = 0;
  int rc = -1;
  if (ValidAxis(axis) && address >= 0 && address < kQntRegImg) {
    LockGuard g(Store().Cs[axis].M);
    v = Store().Rec[axis].RegImg[address];
    rc = 0;
  }
  if (value) *value = v;
  return rc;
}

void SetRegImgLong(int axis, int address, int32_t value) {
  if (!ValidAxis(axis) || address < 0 || address + 1 >= kQntRegImg) return;
  // Both halves are written under one lock, so GetRegImgLong cannot pick up one new and one old
  // word. A value of -2 is stored as 0xFFFF, 0xFFFE.
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].RegImg[address] = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
  Store().Rec[axis].RegImg[address + 1] = static_cast<uint16_t>(value);
}

int GetRegImgLong(int axis, int address, int32_t* value) {
  int32_t v = 0;
  int rc = -1;
  if (ValidAxis(axis) && address >= 0 && address + 1 < kQntRegImg) {
    LockGuard g(Store().Cs[axis].M);
    v = Long(Store().Rec[axis], static_cast<uint32_t>(address));
    rc = 0;
  }
  if (value) *value = v;
  return rc;
}

// ---- Map items -----------------------------------------------------------------------

int GetMapItemSpan(int axis, int region, int item, int record, uint16_t* address, uint16_t* length) {
  uint32_t a = 0;
  uint16_t len = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    // The return code covers only axis and region. An item that cannot be resolved still returns
    // 0, with address and length 0, so callers must test the address.
    rc = 0;
    if (!ItemSpanLocked(Store().Rec[axis], region, item, record, &a, &len)) a = 0, len = 0;
  }
  if (address) *address = static_cast<uint16_t>(a);
  if (length) *length = len;
  return rc;
}

int GetMapItemAddr(int axis, int region, int item, int record, uint16_t* address) {
  return GetMapItemSpan(axis, region, item, record, address, nullptr);
}

int GetMapItemLen(int axis, int region, int item, uint16_t* length) {
  uint16_t len = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    const SAxisData& r = Store().Rec[axis];
    const SRegMapArea& def = r.MapAreaDef[region];
    rc = 0;
    // Neither a record nor an address is needed here; the length is the one stored with the item's
    // definition.
    if (item >= 0 && item < def.ItemCnt && def.FirstItem + item < kQntRegItem) len = r.MapItem[def.FirstItem + item].Len;
  }
  if (length) *length = len;
  return rc;
}

int GetMapItemVal(int axis, int region, int item, int record, uint16_t* value) {
  uint16_t v = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    const SAxisData& r = Store().Rec[axis];
    uint32_t a;
    uint16_t len;
    rc = 0;
    // Only the first register is taken, which for a two-register item is its high half.
    if (ItemSpanLocked(r, region, item, record, &a, &len)) v = r.RegImg[a];
  }
  if (value) *value = v;
  return rc;
}

int GetMapItemLong(int axis, int region, int item, int record, int32_t* value) {
  int32_t v = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    v = ItemLongLocked(Store().Rec[axis], region, item, record);
    rc = 0;
  }
  if (value) *value = v;
  return rc;
}

int SetMapItemLong(int axis, int region, int item, int record, int32_t value) {
  if (!ValidAxis(axis)) return -1;
  LockGuard g(Store().Cs[axis].M);
  SAxisData& r = Store().Rec[axis];
  uint32_t a;
  uint16_t len;
  // Unlike the getters, a write to an item that has no address reports -1.
  if (!ItemSpanLocked(r, region, item, record, &a, &len)) return -1;
  // A one-register item keeps the low 16 bits: 0x12345 is stored as 0x2345.
  if (len == 1) {
    r.RegImg[a] = static_cast<uint16_t>(value);
    return 0;
  }
  // ItemSpanLocked lets an item of length 0 sit on the last register, so the second register needs
  // its own check.
  if (a + 1 >= kQntRegImg) return -1;
  r.RegImg[a] = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
  r.RegImg[a + 1] = static_cast<uint16_t>(value);
  return 0;
}

void SetMapItemDef(int axis, int region, int item, uint16_t address, uint16_t length) {
  if (!ValidAxis(axis) || !ValidArea(region) || item < 0) return;
  LockGuard g(Store().Cs[axis].M);
  SAxisData& r = Store().Rec[axis];
  const SRegMapArea& def = r.MapAreaDef[region];
  if (item >= def.ItemCnt || def.FirstItem + item >= kQntRegItem) return;
  // The address is stored as given; ItemSpanLocked checks it against the image at each lookup.
  // Address 0 takes the item out of the map, and the next BuildMapItems overwrites whatever is set
  // here.
  r.MapItem[def.FirstItem + item] = SMapItemDef{address, length};
}

void SetWatchRegAddr(int axis, uint16_t address) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].WatchRegAddr = address;
}

int GetWatchRegAddr(int axis, uint16_t* address) {
  uint16_t v = 0;
  int rc = -1;
  if (ValidAxis(axis)) {
    LockGuard g(Store().Cs[axis].M);
    v = Store().Rec[axis].WatchRegAddr;
    rc = 0;
  }
  if (address) *address = v;
  return rc;
}

// ---- Regions --------------------------------------------------------------------------

void SetAreaField(int axis, int region, int word, uint16_t value) {
  if (!ValidAxis(axis) || !ValidArea(region) || word < 0 || word >= kQntAreaField) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].MapArea[region][word] = value;
}

int32_t GetAreaField(int axis, int region, int word) {
  // Bad arguments give 0, which cannot be told from a stored 0.
  if (!ValidAxis(axis) || !ValidArea(region) || word < 0 || word >= kQntAreaField) return 0;
  LockGuard g(Store().Cs[axis].M);
  return Store().Rec[axis].MapArea[region][word];
}

void SetAreaDef(int axis, int region, const SRegMapArea& def) {
  if (!ValidAxis(axis) || !ValidArea(region)) return;
  // A definition whose items would run past the item table is refused without notice, and the
  // region keeps its former one.
  if (def.FirstItem + def.ItemCnt > kQntRegItem) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].MapAreaDef[region] = def;
}

int GetAreaDef(int axis, int region, SRegMapArea* def) {
  SRegMapArea d{};
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    // The definition is copied out under the lock, so the caller holds a consistent one even if
    // the map is rebuilt afterwards.
    d = Store().Rec[axis].MapAreaDef[region];
    rc = 0;
  }
  if (def) *def = d;
  return rc;
}

int GetAreaStride(int axis, int region, int32_t* stride) {
  int32_t s = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    s = static_cast<int32_t>(StrideLocked(Store().Rec[axis], region));
    rc = 0;
  }
  if (stride) *stride = s;
  return rc;
}

// Both output pointers must be valid, as they are written before any check. Success means the
// region was found; the item stays 0 when no item matches, which looks the same as a match on item
// 0.
int FindAreaItemOfRegister(int axis, uint32_t address, int* region, int* item) {
  *region = -1;
  *item = 0;
  if (!ValidAxis(axis)) return -1;
  LockGuard g(Store().Cs[axis].M);
  const SAxisData& r = Store().Rec[axis];
  const uint16_t perEntry = r.RegImg[1], entries = r.RegImg[2];
  if (perEntry == 0 || entries == 0) return -1;
  // The directory starts at register 8, so its last register is the product plus 7: 10 entries of
  // 8 words end at 87, and 88 is the first address searched.
  if (address <= static_cast<uint32_t>(perEntry) * entries + 7) return -1;
  for (int a = 0; a < kQntRegArea; ++a) {
    const uint32_t recs = r.MapArea[a][kAreaFldRecCnt];
    if (recs == 0) continue;
    const uint32_t start = r.MapArea[a][kAreaFldStart];
    const uint32_t stride = StrideLocked(r, a);
    // A stride of 0 would divide by zero in the remainder below.
    if (stride == 0 || stride > 0x7FFFFFFFu) continue;
    const uint64_t end = static_cast<uint64_t>(start) + static_cast<uint64_t>(stride) * recs;  // one past
    if (address < start || address >= end) continue;
    *region = a;
    for (int i = 0; i < r.MapAreaDef[a].ItemCnt; ++i) {
      uint32_t ia = 0;
      uint16_t il = 0;
      if (!ItemSpanLocked(r, a, i, 0, &ia, &il) || ia == 0 || il == 0) continue;
      // An item matches on its last register only, in whichever record. With an item at 1000,
      // length 2 and stride 20, address 1041 matches because 1041 - 1001 is a multiple of 20,
      // while 1040 does not.
      const uint32_t last = ia + il - 1;
      if (address >= last && (address - last) % stride == 0) {
        *item = i;
        break;
      }
    }
    return 0;
  }
  return -1;
}

// Invalid arguments, an empty region and one running past the image all give 0; GetAreaSpan
// returns a code that sets the first case apart.
int32_t GetAreaLen(int axis, int region, int32_t* length) {
  uint32_t start = 0, len = 0;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    AreaSpanLocked(Store().Rec[axis], region, &start, &len);
  }
  if (length) *length = static_cast<int32_t>(len);
  return static_cast<int32_t>(len);
}

int GetAreaSpan(int axis, int region, uint16_t* start, int32_t* length) {
  uint32_t s = 0, len = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    AreaSpanLocked(Store().Rec[axis], region, &s, &len);
    rc = 0;
  }
  if (start) *start = static_cast<uint16_t>(s);
  if (length) *length = static_cast<int32_t>(len);
  return rc;
}

int FindRegMapItem(int axis, int region, int key, SRegMapItem* def) {
  if (def) *def = SRegMapItem{};
  if (!ValidAxis(axis) || !ValidArea(region)) return -1;
  // GetAreaDef takes the axis lock itself, so this function must not hold it around the call.
  SRegMapArea area;
  GetAreaDef(axis, region, &area);
  const int item = FindKeyInDef(area, key);
  if (item >= 0 && def) *def = RegMapItemTbl[area.FirstItem + item];
  // A found item only means that the installed variant defines the key; whether it has an address
  // is what HasMapItem tells.
  return item;
}

int ItemCoilNo(int axis, int region, int item, int bit, uint16_t* coil) {
  uint32_t c = 0;
  int rc = -1;
  if (ValidAxis(axis) && ValidArea(region)) {
    LockGuard g(Store().Cs[axis].M);
    const SAxisData& r = Store().Rec[axis];
    rc = 0;
    const uint32_t first = r.MapArea[region][kAreaFldCoil];
    const uint32_t start = r.MapArea[region][kAreaFldStart];
    uint32_t a;
    uint16_t len;
    // Coil 0 stands for no coil, so a region without a first coil or a start address yields it, as
    // does an item lying before the region's start.
    if (first != 0 && start != 0 && bit >= 0 && ItemSpanLocked(r, region, item, 0, &a, &len) && a >= start) {
      // Each register covers 16 coils. With first coil 256, an item 2 registers past the start and
      // bit 3, the number is 256 + 32 + 3 = 291; a result beyond 16 bits leaves 0.
      const uint64_t n = first + static_cast<uint64_t>(a - start) * 16 + static_cast<uint32_t>(bit);
      if (n <= 0xFFFF) c = static_cast<uint32_t>(n);
    }
  }
  if (coil) *coil = static_cast<uint16_t>(c);
  return rc;
}

int32_t InfoAreaItemLong(int axis, int area, int n) {
  if (!ValidAxis(axis) || area < 0 || area >= static_cast<int>(InfoAreaTbl.size()) || n < 0) return 0;
  const int region = InfoAreaTbl[area].Area;
  LockGuard g(Store().Cs[axis].M);
  const SAxisData& r = Store().Rec[axis];
  const int cnt = r.MapAreaDef[region].ItemCnt;
  // Guards the division below, as a region that is not installed has no items.
  if (cnt == 0) return 0;
  // The number n runs through the items of record 0, then record 1 and so on: with 12 items, n =
  // 30 is item 6 of record 2.
  return ItemLongLocked(r, region, n % cnt, n / cnt);
}

int FindRegMapItemIdx(int axis, int address) {
  if (!ValidAxis(axis) || address < 0 || address >= kQntRegImg) return -1;
  LockGuard g(Store().Cs[axis].M);
  const SAxisData& r = Store().Rec[axis];
  const uint32_t reg = static_cast<uint32_t>(address);
  for (int region = 0; region < kQntRegArea; ++region) {
    uint32_t start, len;
    AreaSpanLocked(r, region, &start, &len);
    // Regions whose span is empty or runs past the image are passed over, since AreaSpanLocked
    // gives them length 0.
    if (len == 0 || reg < start || reg >= start + len) continue;
    const SRegMapArea& def = r.MapAreaDef[region];
    const uint32_t stride = StrideLocked(r, region);
    const uint32_t recCnt = r.MapArea[region][kAreaFldRecCnt];
    // The walk over records and, within each, items in layout order: the
    // first (record, item) whose registers hold the address.
    int64_t bestRec = -1;
    int bestItem = -1;
    for (int i = 0; i < def.ItemCnt && def.FirstItem + i < kQntRegItem; ++i) {
      const SMapItemDef& d = r.MapItem[def.FirstItem + i];
      if (d.Addr == 0 || d.Len == 0 || reg < d.Addr) continue;
      const uint32_t off = reg - d.Addr;
      // The division gives the latest record starting at or before the address. For an item at 100
      // with stride 10, register 123 gives record 2; at length 25 the loop below steps back to
      // record 0, which covers 100 to 124.
      uint32_t rec = stride ? off / stride : 0;
      // The item may also reach the address from an earlier record when it
      // is longer than the stride; take the earliest record that does.
      while (rec > 0 && d.Addr + (rec - 1) * stride + d.Len > reg) --rec;
      if (rec >= (recCnt ? recCnt : 1)) continue;
      // The address may fall into a gap behind the item's last register; such an item does not
      // hold it.
      if (reg >= d.Addr + rec * stride + d.Len) continue;
      // The strict comparison keeps the lower item when two items hold the address in the same
      // record.
      if (bestRec < 0 || rec < bestRec) {
        bestRec = rec;
        bestItem = i;
      }
    }
    // The result is an index into the whole item table, not an item number within the region. If
    // no item of this region holds the address, the search goes on with the next region.
    if (bestItem >= 0) return def.FirstItem + bestItem;
  }
  return -1;
}

// ---- Installing the controller's report -------------------------------------------------

int BuildMapDirectory(int axis) {
  if (!ValidAxis(axis)) return kErrUnsupportedModel;
  LockGuard g(Store().Cs[axis].M);
  SAxisData& r = Store().Rec[axis];
  // The old map goes first, so whatever happens below, nothing of an earlier report stays behind.
  ClearMapLocked(r);
  const uint32_t entLen = r.RegImg[1], entCnt = r.RegImg[2];
  const uint64_t dirEnd = 8 + static_cast<uint64_t>(entLen) * entCnt;
  // A directory with no entries is accepted and leaves just the fixed regions; entries of length 0
  // are not.
  bool ok = !(entCnt != 0 && entLen == 0) && dirEnd <= kQntRegImg;
  if (ok)
    for (Span f : kFixed) ok = ok && !Overlap(Span{8, static_cast<uint32_t>(dirEnd)}, f);
  bool seen[kQntRegArea] = {};
  for (uint32_t k = 0; ok && k < entCnt; ++k) {
    const uint32_t base = 8 + k * entLen;
    uint16_t w[kQntAreaField] = {};
    // Entries may be shorter or longer than the fields kept here: missing words stay 0 and extra
    // ones are ignored.
    for (uint32_t j = 0; j < entLen && j < kQntAreaField; ++j) w[j] = r.RegImg[base + j];
    // An entry with identifier 0 is an empty slot, not an error.
    if (w[kAreaFldId] == 0) continue;
    int region = -1;
    for (int a = 0; a < kQntRegArea; ++a)
      if (RegMapAreaTbl[a][0].Id == w[kAreaFldId]) region = a;
    if (region < 0) continue;  // a region this program does not know
    const int v = MatchAreaVariant(region, w[kAreaFldFormat]);
    // An unknown format or a region listed twice rejects the whole map, not just the entry,
    // because its items could not be placed reliably.
    if (v < 0 || seen[region]) {
      ok = false;
      break;
    }
    seen[region] = true;
    const SRegMapArea& def = RegMapAreaTbl[region][v];
    // Without a list, items beyond the built-in definition have no known layout, so a reported 12
    // against 10 defined becomes 10. With a list the reported count must stay, since StrideLocked
    // derives the record length from it.
    if (w[kAreaFldItemList] == 0 && w[kAreaFldItemCnt] > def.ItemCnt) w[kAreaFldItemCnt] = def.ItemCnt;
    std::memcpy(r.MapArea[region], w, sizeof w);
    r.MapAreaDef[region] = def;
  }
  if (ok) {
    const struct {
      int Area;
      uint16_t Items, Start;
    } fixed[] = {{kAreaLoadCell, 42, kRegLoadCellStart}, {kAreaFbRead, 18, kRegFbReadStart},
                 {kAreaFbWrite, 18, kRegFbWriteStart}};
    // These three regions get their place from constants, replacing whatever the directory may
    // have said about them. With no item list set, their stride is the built-in record length.
    for (const auto& f : fixed) {
      uint16_t* w = r.MapArea[f.Area];
      std::memset(w, 0, sizeof(uint16_t) * kQntAreaField);
      w[kAreaFldItemCnt] = f.Items;
      w[kAreaFldRecCnt] = 1;
      w[kAreaFldStart] = f.Start;
      r.MapAreaDef[f.Area] = RegMapAreaTbl[f.Area][0];
    }
    ok = MapSoundLocked(r);
  }
  // All or nothing: after a failure the axis has no map, not even the fixed regions.
  if (!ok) {
    ClearMapLocked(r);
    return kErrUnsupportedModel;
  }
  return 0;
}

int BuildMapItems(int axis) {
  if (!ValidAxis(axis)) return kErrUnsupportedModel;
  LockGuard g(Store().Cs[axis].M);
  SAxisData& r = Store().Rec[axis];
  // Checked again because the lock was released since BuildMapDirectory and the image may have
  // changed. A cleared map passes and yields no addresses with result 0, so the result of
  // BuildMapDirectory has to be tested as well.
  if (!MapSoundLocked(r)) {
    ClearMapLocked(r);
    return kErrUnsupportedModel;
  }
  std::memset(static_cast<void*>(r.MapItem), 0, sizeof r.MapItem);
  for (int region = 0; region < kQntRegArea; ++region) {
    const uint16_t* w = r.MapArea[region];
    const SRegMapArea& def = r.MapAreaDef[region];
    const uint32_t start = w[kAreaFldStart];
    // Start 0 marks a region that the controller did not report.
    if (start == 0) continue;
    if (w[kAreaFldItemList] != 0) {
      const uint32_t list = w[kAreaFldItemList];
      const uint16_t len = w[kAreaFldItemLen];
      uint32_t addr = start;
      // The address advances in the loop header, so an entry skipped for an unknown key still
      // takes up its registers. With start 1000 and length 2, the third entry sits at 1004
      // whatever the first two were.
      for (uint32_t j = 0; j < w[kAreaFldItemCnt]; ++j, addr += len) {
        const int key = r.RegImg[list + 2 * j];
        // Press-program items are matched by their position in the list, the others by key.
        const int item = region == kAreaPrssPrg ? (j < def.ItemCnt ? static_cast<int>(j) : -1) : FindKeyInDef(def, key);
        if (item < 0 || addr + len > kQntRegImg) continue;
        r.MapItem[def.FirstItem + item] = SMapItemDef{static_cast<uint16_t>(addr), len};
      }
    } else {
      // Built-in items one after another; an item that would not fit in the
      // record gets no address rather than one inside the next record.
      const uint32_t stride = def.RecLen;
      uint32_t off = 0;
      for (int i = 0; i < w[kAreaFldItemCnt] && i < def.ItemCnt; ++i) {
        const uint16_t len = RegMapItemTbl[def.FirstItem + i].Len;
        if (off + len <= stride && start + off + len <= kQntRegImg)
          r.MapItem[def.FirstItem + i] = SMapItemDef{static_cast<uint16_t>(start + off), len};
        // The offset grows even when an item did not fit, so later ones cannot slide into its
        // place. With a record length of 6 and item lengths 2, 2 and 4, the third would end at 8
        // and gets no address.
        off += len;
      }
    }
  }
  return 0;
}

// ---- Records from the image ----------------------------------------------------------------

int GetPntDatFromImg(int axis, int n, SPntDat* out) {
  if (!out) return -1;
  *out = SPntDat{};
  if (!ValidAxis(axis) || n < 0 || n >= kQntPntMax) return -1;
  LockGuard g(Store().Cs[axis].M);  // one record of one instant
  const SAxisData& r = Store().Rec[axis];
  uint32_t it[8];
  // Items without an address read as 0, so a short record leaves the matching fields 0.
  for (int i = 0; i < 8; ++i) it[i] = static_cast<uint32_t>(ItemLongLocked(r, kAreaPnt, i, n));
  const uint16_t format = r.MapAreaDef[kAreaPnt].Format;
  SPntDat& p = *out;
  uint32_t ctl = 0;
  int32_t push = 0;
  // This layout has no zones, deceleration or push threshold; those fields keep the 0 set above.
  if (format < 0x0100) {
    p.Pos = static_cast<int32_t>(it[0]);
    p.Band = static_cast<int32_t>(it[1]);
    p.Vel = static_cast<int32_t>(it[2]);
    p.Acc = static_cast<int32_t>(it[3]);
    ctl = it[5];
    push = PctOf255(static_cast<int32_t>(it[4]));
  } else if ((format >> 8) == 1) {
    p.Pos = static_cast<int32_t>(it[0]);
    p.Band = static_cast<int32_t>(it[1]);
    p.Vel = static_cast<int32_t>(it[2]);
    p.ZoneP = static_cast<int32_t>(it[3]);
    p.ZoneM = static_cast<int32_t>(it[4]);
    // Both rates share item 5: 0x001E0014 gives an acceleration of 30 (0.30 G) and a deceleration
    // of 20 (0.20 G).
    p.Acc = static_cast<int32_t>(it[5] >> 16);
    p.Dcl = static_cast<int32_t>(it[5] & 0xFFFF);
    ctl = it[7] >> 16;
    EPushItem form = PushItemForm(r.ModelIdx, n);
    if (form != EPushItem::kScaled) {
      // A history an earlier build wrote in 1/255 reads as it was meant.
      uint32_t force[4];
      // The test needs the four force records whichever history record is asked for, since only
      // their size tells the scaled form.
      for (int i = 0; i < 4; ++i) force[i] = static_cast<uint32_t>(ItemLongLocked(r, kAreaPnt, 6, kQvHistFirst + i));
      if (QvHistoryScaled(force)) form = EPushItem::kScaled;
    }
    PushOfItem(form, it[6], &push, &p.PushThr);
  } else {
    // An unfamiliar format still returns 0 with an all-zero record, which by its velocity of 0
    // counts as an undefined position.
    return 0;
  }
  p.CtlWord = ctl;
  if (ctl & kPntCtlPush) {
    // The image holds the push width without direction; it turns negative when neither the
    // direction bit nor the unsigned bit is set. A band of 500 becomes -500 with control word
    // 0x0002 and stays 500 with 0x0006 or 0x4002.
    if (!(ctl & (kPntCtlPushDir | kPntCtlBandUnsigned))) p.Band = -p.Band;
    p.Push = push;
  }
  p.FlgInc = (ctl & kPntCtlInc) ? 1 : 0;
  p.FlgAccMax = (ctl & kPntCtlAccMax) ? 1 : 0;
  return 0;
}

int GetPrssPrgFromImg(int axis, int n, SPrssPrg* out) {
  if (!out) return -1;
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  if (!ValidAxis(axis) || n < 0 || n >= kQntPrssPrgMax) return -1;
  // Starts as zeros, so the items skipped below and those past the transferred 60 are defined when
  // the array is unpacked.
  uint32_t d[kQntPrssPrgItem] = {};
  {
    // The lock covers only the copying, which keeps the items of one program from one moment;
    // unpacking works on the local array. If the region is missing, the result is still 0 and the
    // record all zeros, so ModePrss is then 0 and not the -1 of an empty program.
    LockGuard g(Store().Cs[axis].M);
    const SAxisData& r = Store().Rec[axis];
    for (int i = 0; i < kQntPrssPrgXfer; ++i) {
      if (i >= 17 && i <= 31) continue;  // reserved items have no record field
      d[i] = static_cast<uint32_t>(ItemLongLocked(r, kAreaPrssPrg, i, n));
    }
  }
  PrssPrgRegsToRec(d, out);
  return 0;
}

void SetPntDefaultBand(SPntDat* rec, int axis) {
  // With push set, the band is the push width and must not be replaced by the positioning default.
  if (!rec || rec->Push != 0) return;
  int32_t inp = 0;
  GetMapItemLong(axis, mi::INP.Area, mi::INP.Item, 0, &inp);
  rec->Band = inp;
}

int32_t MapItemLong(int axis, MapItemRef it) {
  int32_t v = 0;
  // The return code can be ignored because the value is set to 0 on failure; HasMapItem tells a
  // missing item from a real 0.
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return v;
}

uint16_t MapItemVal(int axis, MapItemRef it) {
  uint16_t v = 0;
  GetMapItemVal(axis, it.Area, it.Item, 0, &v);
  return v;
}

bool HasMapItem(int axis, MapItemRef it) {
  uint16_t a = 0;
  GetMapItemAddr(axis, it.Area, it.Item, 0, &a);
  // An address of 0 covers an invalid axis as well as an item that the map does not place.
  return a != 0;
}

}  // namespace tavi
