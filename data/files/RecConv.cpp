/*
 * Converts position records, press programs and custom PIO ports between the register words of a
 * dump and the program's own structures. A position's raw form is a row of 32-bit items whose
 * meaning depends on the high byte of the region's format word; PntRawToPntDat and PntDatToRaw are
 * the two directions. The dump readers open the region through its directory entry, cut the record
 * count to what both the dump and the output array hold, and then convert record by record.
 * PntDatToDump goes the other way and matches items by key, since the dump and the axis layout may
 * arrange them differently.
 */
#include "data/files/RecConv.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/RegImage.h"
#include "data/files/DumpArea.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {

constexpr int kKeyAtyp = 7;  // key of ATYP in region 6
uint32_t Hi(uint32_t v) { return v >> 16; }
uint32_t Lo(uint32_t v) { return v & 0xFFFF; }
int32_t S32(uint32_t v) { return static_cast<int32_t>(v); }

// The subtraction is done unsigned, so the smallest 32-bit value gives 0x80000000 without a signed
// overflow.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// Value of the item with the given key in record 0 of a region of the dump.
bool DumpItemByKey(const uint16_t* values, int region, int key, uint32_t* out) {
  const int64_t addr = dump::KeyItemAddr(region, values, key);
  if (addr < 0) return false;
  *out = dump::Long(values, static_cast<uint32_t>(addr));
  return true;
}

int32_t DumpPnts(const uint16_t* values, SPntDat* out, int32_t count, int modelRow) {
  dump::SArea a;
  if (dump::OpenArea(kAreaPnt, values, &a) != 0) return 0;
  count = std::clamp<int32_t>(count, 0, kQntPntMax);
  // Two bounds are needed: the clamp protects the 768 output records, this one the reads from the
  // dump.
  count = static_cast<int32_t>(dump::RecordsThatFit(a, static_cast<uint32_t>(count)));
  uint32_t raw[kQntPntRawItem];
  // A history an earlier build wrote in 1/255 (a backup of a controller it
  // wrote to) reads as it was meant.
  bool histScaled = false;
  // The test needs all four history records, so a shorter dump skips it, as does a model row whose
  // form is already the scaled one.
  if (PushItemForm(modelRow, kQvHistFirst) != EPushItem::kScaled && count >= kQvHistFirst + 4) {
    uint32_t force[4];
    for (int i = 0; i < 4; ++i) {
      dump::RawRecord(a, values, static_cast<uint32_t>(kQvHistFirst + i), raw);
      force[i] = raw[6];
    }
    histScaled = QvHistoryScaled(force);
  }
  for (int32_t r = 0; r < count; ++r) {
    // PntRawToPntDat stores nothing for a layout it does not know; clearing first makes such a
    // record come out as zeros.
    std::memset(&out[r], 0, sizeof(SPntDat));
    dump::RawRecord(a, values, static_cast<uint32_t>(r), raw);
    PntRawToPntDat(raw, &out[r], a.Def.Format, histScaled ? EPushItem::kScaled : PushItemForm(modelRow, r));
  }
  return count;
}

// Scales v by 10^n (n may be negative: division truncating toward zero).
bool ScaleDec(int32_t v, int n, int32_t* out) {
  // At most one of the two loops runs. With n = 1, 1234 becomes 12340; with n = -1, -1239 becomes
  // -123. The 64-bit intermediate lets an overflow be noticed before the result is stored.
  int64_t x = v;
  for (int i = 0; i < n; ++i) x *= 10;
  for (int i = 0; i < -n; ++i) x /= 10;
  if (x < INT32_MIN || x > INT32_MAX) return false;
  *out = static_cast<int32_t>(x);
  return true;
}

}  // namespace

// ---- Positions ---------------------------------------------------------------------------

void PntRawToPntDat(const uint32_t raw[kQntPntRawItem], SPntDat* p, uint16_t format, EPushItem push) {
  // Only the high byte selects the layout, so a format word of 0x0102 means layout 1.
  const int layout = format >> 8;
  if (layout == 0) {
    p->Pos = S32(raw[0]);
    p->Vel = S32(raw[2]);
    p->Acc = S32(raw[3]);
    // Layout 0 has a single item for both ramps, so deceleration repeats acceleration.
    p->Dcl = S32(raw[3]);
    p->Band = S32(raw[1]);
    p->Push = PctOf255(raw[4]);
    p->CtlWord = raw[5];
  } else if (layout == 1) {
    p->Pos = S32(raw[0]);
    p->Vel = S32(raw[2]);
    p->Band = S32(raw[1]);
    p->ZoneP = S32(raw[3]);
    p->ZoneM = S32(raw[4]);
    // Both ramps share one item, acceleration in the high half: 0x001E0014 gives Acc 30 and Dcl
    // 20.
    p->Acc = static_cast<int32_t>(Hi(raw[5]));
    p->Dcl = static_cast<int32_t>(Lo(raw[5]));
    PushOfItem(push, raw[6], &p->Push, &p->PushThr);
    p->CtlWord = Hi(raw[7]);
  } else {
    // Leaves before the flags are derived, because no control word was read.
    return;
  }
  p->FlgInc = (p->CtlWord & kPntCtlInc) ? 1 : 0;
  p->FlgAccMax = (p->CtlWord & kPntCtlAccMax) ? 1 : 0;
  // The sign of a push width carries the push direction.
  if ((p->CtlWord & kPntCtlPush) && !(p->CtlWord & (kPntCtlPushDir | kPntCtlBandUnsigned)))
    p->Band = S32(0u - static_cast<uint32_t>(p->Band));
}

void PntDatToRaw(const SPntDat* recs, uint32_t (*raw)[kQntPntRawItem], uint16_t format, int count, int modelRow,
                 int firstRec) {
  const int layout = format >> 8;
  for (int r = 0; r < count; ++r) {
    uint32_t* o = raw[r];
    // Clearing comes before the speed test below because a record with speed 0 counts as empty and
    // must go out as all zeros, whatever else it holds.
    std::fill(o, o + kQntPntRawItem, 0u);
    const SPntDat& p = recs[r];
    if (p.Vel == 0) continue;
    if (layout == 0) {
      o[0] = static_cast<uint32_t>(p.Pos);
      // The sign is dropped because the control word carries the direction. A width of -500 is
      // stored as 500 and reads back as -500 when the push bit is set and the direction and
      // unsigned bits are clear.
      o[1] = Magnitude(p.Band);
      o[2] = static_cast<uint32_t>(p.Vel);
      o[3] = static_cast<uint32_t>(p.Acc);
      o[4] = static_cast<uint32_t>(Pct255Of(p.Push));
      o[5] = p.CtlWord;
    } else if (layout == 1) {
      const uint32_t dcl = p.Dcl != 0 ? static_cast<uint32_t>(p.Dcl) : static_cast<uint32_t>(p.Acc);
      o[0] = static_cast<uint32_t>(p.Pos);
      o[1] = Magnitude(p.Band);
      o[2] = static_cast<uint32_t>(p.Vel);
      o[3] = static_cast<uint32_t>(p.ZoneP);
      o[4] = static_cast<uint32_t>(p.ZoneM);
      // Each ramp has 16 bits here, so anything above 65535 is lost. The mask keeps a large
      // deceleration from spilling into the acceleration half.
      o[5] = (static_cast<uint32_t>(p.Acc) << 16) | (dcl & 0xFFFF);
      // The form of the push item depends on the position number, so firstRec has to be the number
      // of recs[0] when only part of the table is converted.
      o[6] = PushItemOf(PushItemForm(modelRow, firstRec + r), p.Push, p.PushThr);
      // Only the low 16 bits of the control word survive; they move to the high half, where
      // PntRawToPntDat looks for them.
      o[7] = p.CtlWord << 16;
    }
  }
}

int32_t DumpToPntDat(const uint16_t* values, SPntDat* out) {
  uint32_t maxp = 0;
  // A dump without MAXP yields no positions. DumpToPntDatAll does not need that item and takes the
  // count from the region itself.
  if (!DumpItemByKey(values, kAreaCntlrInfo, dump::kKeyMaxp, &maxp)) return 0;
  // MAXP comes from the file: a negative or oversized count never reaches
  // past the 768 records.
  const int32_t count = std::clamp<int32_t>(S32(maxp), 0, kQntPntMax);
  return DumpPnts(values, out, count, -1);
}

int32_t DumpToPntDatAll(const uint16_t* values, SPntDat* out, int modelRow) {
  dump::SArea a;
  if (dump::OpenArea(kAreaPnt, values, &a) != 0) return 0;
  return DumpPnts(values, out, static_cast<int32_t>(std::min<uint32_t>(a.RecCnt, kQntPntMax)), modelRow);
}

int ConvPntDatDecimals(SPntDat* recs, int count, int fromDec, int toDec) {
  // Only position, band and zones depend on the position decimals; speeds and accelerations stay
  // as they are. Going from 2 to 3 decimals multiplies by 10, going back drops the last digit.
  const int n = toDec - fromDec;
  if (n == 0 || count <= 0) return 0;
  // Check every value first so that a refusal leaves the records as they were.
  for (int r = 0; r < count; ++r) {
    int32_t t;
    const SPntDat& p = recs[r];
    if (!ScaleDec(p.Pos, n, &t) || !ScaleDec(p.Band, n, &t) || !ScaleDec(p.ZoneP, n, &t) ||
        !ScaleDec(p.ZoneM, n, &t))
      return -1;
  }
  // This pass cannot fail, as the same values were tested above, so the results of ScaleDec need
  // no check.
  for (int r = 0; r < count; ++r) {
    SPntDat& p = recs[r];
    ScaleDec(p.Pos, n, &p.Pos);
    ScaleDec(p.Band, n, &p.Band);
    ScaleDec(p.ZoneP, n, &p.ZoneP);
    ScaleDec(p.ZoneM, n, &p.ZoneM);
  }
  return 0;
}

int PntDumpDecimals(int axis, const uint16_t* values) {
  uint16_t sup2Addr = 0;
  GetMapItemAddr(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2Addr);
  // An axis map without SUP2 settles the answer at 2 decimals.
  if (sup2Addr == 0) return 2;
  int32_t sup2 = 0;
  GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2);
  uint32_t atyp = 0;
  // Three decimals need both sides: bit 6 of SUP2 from the axis and bit 12 of ATYP from the dump.
  // If either is missing, 2 is the answer.
  if ((sup2 & (1 << 6)) && DumpItemByKey(values, kAreaAxisInfo, kKeyAtyp, &atyp) && (atyp & (1u << 12))) return 3;
  return 2;
}

int PntDatToDump(int axis, uint16_t* values, const SPntDat* recs, int count, int decimals) {
  count = std::clamp(count, 0, kQntPntMax);
  const int target = PntDumpDecimals(axis, values);
  // With equal decimals the dump is left untouched and none of the records are written into it, so
  // 0 does not mean that recs are now in the dump.
  if (target == decimals) return 0;
  // Converts a copy, so the caller's records keep their decimals.
  std::vector<SPntDat> work(recs, recs + count);
  if (ConvPntDatDecimals(work.data(), count, decimals, target) != 0) return -1;

  SRegMapArea axisDef{};
  GetAreaDef(axis, kAreaPnt, &axisDef);
  // One contiguous buffer viewed as rows of raw items, the shape PntDatToRaw expects.
  std::vector<uint32_t> rawBuf(static_cast<size_t>(count) * kQntPntRawItem);
  auto* raw = reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(rawBuf.data());
  PntDatToRaw(work.data(), raw, axisDef.Format, count);

  dump::SArea a;
  if (dump::OpenArea(kAreaPnt, values, &a) != 0) return -1;
  const uint32_t fit = dump::RecordsThatFit(a, static_cast<uint32_t>(count));
  for (uint32_t r = 0; r < fit; ++r) {
    for (uint32_t b = 0; b < a.Slot.size(); ++b) {
      const int j = a.Slot[b];
      // A negative slot marks a dump item without a counterpart in the item table; its registers
      // keep their contents.
      if (j < 0) continue;
      // The dump's item names a key; its value comes from the axis layout's
      // item with the same key.
      const int key = RegMapItemTbl[a.Def.FirstItem + j].Key;
      uint32_t v = 0;
      bool found = false;
      for (int k = 0; k < axisDef.ItemCnt && k < kQntPntRawItem; ++k) {
        if (RegMapItemTbl[axisDef.FirstItem + k].Key == key) {
          v = raw[r][k];
          found = true;
          break;
        }
      }
      // A key the axis layout does not have is skipped too, so the dump keeps its old value
      // instead of getting a zero.
      if (!found) continue;
      const int64_t addr = dump::ItemAddr(a, r, b);
      if (addr < 0) continue;
      values[addr] = static_cast<uint16_t>(v >> 16);
      values[addr + 1] = static_cast<uint16_t>(v);
    }
  }
  return 0;
}

// ---- Press programs --------------------------------------------------------------------

int32_t DumpToPrssPrg(const uint16_t* values, SPrssPrg* out) {
  dump::SArea a;
  if (dump::OpenArea(kAreaPrssPrg, values, &a) != 0) return 0;
  // Bounded by the region's record count, the size of the output array and the end of the dump,
  // whichever is smallest.
  const uint32_t count = dump::RecordsThatFit(a, std::min<uint32_t>(a.RecCnt, kQntPrssPrgMax));
  uint32_t raw[kQntPrssPrgItem];
  for (uint32_t r = 0; r < count; ++r) {
    std::memset(&out[r], 0, sizeof(SPrssPrg));
    dump::RawRecord(a, values, r, raw);
    PrssPrgRegsToRec(raw, &out[r]);
  }
  return static_cast<int32_t>(count);
}

void PrssPrgRecToRegs(uint16_t block[kQntPrssPrgReg], const SPrssPrg& r) {
  // Items 17 to 31 are not assigned below and go out as zeros.
  uint32_t d[kQntPrssPrgItem] = {};
  // The casts through 16 bits keep a negative low half from spreading its sign into the high one:
  // pair(1, -1) is 0x0001FFFF.
  auto pair = [](int16_t hi, int16_t lo) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
  };
  d[0] = static_cast<uint32_t>(r.PosOrg);
  d[1] = static_cast<uint32_t>(r.VelAprch);
  d[2] = pair(r.AccAprch, r.DclAprch);
  d[3] = static_cast<uint32_t>(r.PosEndAprch);
  d[4] = static_cast<uint32_t>(r.LoadMaxAprch);
  d[5] = static_cast<uint32_t>(r.VelExpl);
  d[6] = pair(r.AccExpl, r.DclExpl);
  d[7] = static_cast<uint32_t>(r.LoadEndExpl);
  d[8] = static_cast<uint32_t>(r.PosLmtExpl);
  d[9] = static_cast<uint32_t>(r.VelPrss);
  d[10] = pair(r.AccPrss, r.DclPrss);
  d[11] = static_cast<uint32_t>(r.LoadMaxPrss);
  d[12] = static_cast<uint32_t>(r.PosEndPrss);
  d[13] = pair(r.TimeLmtPrss, r.TimeStopPrss);
  d[14] = static_cast<uint32_t>(r.LoadSwPrss);
  d[15] = static_cast<uint32_t>(r.PosSwPrss);
  d[16] = static_cast<uint32_t>(r.VelSwPrss);
  d[32] = pair(r.TimeLmtPrg, r.TimeWait);
  d[33] = static_cast<uint32_t>(r.VelDprs);
  d[34] = pair(r.AccDprs, r.DclDprs);
  d[35] = static_cast<uint32_t>(r.LoadEndDprs);
  d[36] = static_cast<uint32_t>(r.VelRtrn);
  d[37] = pair(r.AccRtrn, r.DclRtrn);
  d[38] = static_cast<uint32_t>(r.JdgPosMax);
  d[39] = static_cast<uint32_t>(r.JdgPosMin);
  d[40] = static_cast<uint32_t>(r.JdgLoadMax);
  d[41] = static_cast<uint32_t>(r.JdgLoadMin);
  // The comment as a text: it ends at its first NUL, the rest of the 64
  // bytes goes out as zeros.
  uint8_t cm[64] = {};
  for (int i = 0; i < 64 && r.Cmnt[i] != 0; ++i) cm[i] = r.Cmnt[i];
  // Four characters go into each item, the first in the top byte: "ABCD" becomes 0x41424344.
  for (int k = 0; k < 16; ++k)
    d[42 + k] = (uint32_t(cm[4 * k]) << 24) | (uint32_t(cm[4 * k + 1]) << 16) | (uint32_t(cm[4 * k + 2]) << 8) |
                uint32_t(cm[4 * k + 3]);
  d[58] = r.FlgPrg;
  d[59] = pair(r.ModePrss, r.NoPrgLink);
  for (int k = 0; k < kQntPrssPrgItem; ++k) {
    block[2 * k] = static_cast<uint16_t>(d[k] >> 16);
    block[2 * k + 1] = static_cast<uint16_t>(d[k]);
  }
}

int PutPrssPrgInFileBuf(uint16_t* fileBuf, const SPrssPrg& rec, int prgNo) {
  // Program numbers repeat every 512, so 515 lands in slot 3. A negative number leaves a negative
  // remainder, or 0 for multiples of 512, and a negative slot is refused below.
  const int slot = prgNo % 512;
  if (slot < 0 || slot >= kQntPrssPrgMax) return -1;
  PrssPrgRecToRegs(fileBuf + slot * kQntPrssPrgReg, rec);
  return 0;
}

int32_t PrssPrgCount(int axis) {
  int32_t n = 0;
  GetMapItemLong(axis, mi::MXPG.Area, mi::MXPG.Item, 0, &n);
  // A count outside the table is answered with the full table size, not with 0.
  if (n > kQntPrssPrgMax || n < 0) return kQntPrssPrgMax;
  return n;
}

namespace {
constexpr int kPioRegion = 7;
constexpr int kPioKeyPattern = 2;   // item (7,1) + 1
constexpr int kPioKeyInputs = 25;   // item (7,24) + 1
constexpr int kPioKeyOutputs = 29;  // item (7,28) + 1
constexpr uint32_t kPioDumpRegs = 65536;
}  // namespace

// Gives -1 when the dump's pattern item is absent or names another pattern, and kErrFileRead when
// the region is malformed or lacks the port items. The outputs are written only on success.
int DumpToPioPorts(const uint16_t* image, int pattern, uint8_t in[kQntPioCstmPort], uint8_t out[kQntPioCstmPort]) {
  uint16_t entry[kQntAreaField] = {};
  if (CopyDumpDirEntry(kPioRegion, image, entry) != 0) return kErrFileRead;
  const uint32_t items = entry[kAreaFldItemCnt];
  const uint32_t values = entry[kAreaFldStart];
  // The item list and the values both take two registers per item and run in parallel: entry i has
  // its key at list + 2i and its value at values + 2i. The sums stay below 200000, so they cannot
  // wrap in 32 bits.
  const uint32_t list = entry[kAreaFldItemList];
  // The directory's words come from the file: the item list and the values
  // they name must lie inside the image.
  if (list == 0 || list + 2 * items > kPioDumpRegs || values + 2 * items > kPioDumpRegs) return kErrFileRead;
  auto valueOf = [&](int key, uint32_t regs) -> int64_t {
    for (uint32_t i = 0; i < items; ++i)
      if (image[list + 2 * i] == key) {
        // A caller may ask for more registers than one item has, so the end is checked again here.
        // -2 tells a value running past the image from a missing key, which gives -1.
        const uint32_t at = values + 2 * i;
        return at + regs <= kPioDumpRegs ? int64_t(at) : -2;
      }
    return -1;
  };
  const int64_t pat = valueOf(kPioKeyPattern, 2);
  if (pat == -2) return kErrFileRead;
  if (pat < 0 || (int32_t(image[pat]) << 16 | image[pat + 1]) != pattern) return -1;
  // Four registers cover the named item and the one after it.
  const int64_t ins = valueOf(kPioKeyInputs, 4), outs = valueOf(kPioKeyOutputs, 4);
  if (ins < 0 || outs < 0) return kErrFileRead;
  // Each register holds two ports, the lower-numbered one in the high byte: 0x0102 in the first
  // register gives port 0 the value 1 and port 1 the value 2.
  for (int k = 0; k < 4; ++k) {
    in[2 * k] = static_cast<uint8_t>(image[ins + k] >> 8);
    in[2 * k + 1] = static_cast<uint8_t>(image[ins + k] & 0xFF);
    out[2 * k] = static_cast<uint8_t>(image[outs + k] >> 8);
    out[2 * k + 1] = static_cast<uint8_t>(image[outs + k] & 0xFF);
  }
  return 0;
}

}  // namespace tavi
