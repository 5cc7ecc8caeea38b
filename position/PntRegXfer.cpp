/*
 * Turns the steps of a position table transfer into queued register requests and keeps the data
 * store in line with them. QueuePntReads chooses its records by the used-position words in the
 * store, so the reads from QueueUsedWordReads must have been answered before it is called. On the
 * write side, QueuePntWrites sends chosen rows and StorePntsWritten then replaces the stored table
 * and its used words.
 */
#include "position/PntRegXfer.h"

#include <array>
#include <cstring>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "link/ModbusReq.h"
#include "position/PntAxis.h"
#include "position/PntXferPlan.h"

namespace tavi {

namespace {

// The cast gives the stored word its sign back, so a negative limit or position stays negative.
int32_t MapLong(int axis, MapItemRef it) { return static_cast<int32_t>(StoreMapItem(axis, it)); }

}  // namespace

int QueuePntInfoReads(int axis, int32_t* total) {
  *total = 0;
  for (int region : {5, 6, 7, 8, 9}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    // A region without a start or length is passed over and is no error.
    if (start == 0 || len <= 0) continue;
    if (ModbusReadRegisters(axis, start, len, kModbusQueBulk) != 0) return -1;
    *total += len;
  }
  return 0;
}

int QueueUsedWordReads(int axis) {
  std::array<SUsedWordItem, kQntUsedWord> items{};
  for (int w = 0; w < kQntUsedWord; ++w) {
    uint16_t addr = 0, len = 0;
    GetMapItemSpan(axis, kAreaCntlrInfo, UsedWordItem(w), 0, &addr, &len);
    // An item without an address keeps its place in the array but is marked absent, so index w
    // still means word w when the plan is made.
    items[w] = {addr != 0 && len != 0, addr, len};
  }
  for (const SPntSpan& s : PlanUsedWordReads(items))
    if (ModbusReadRegisters(axis, s.first, s.count, kModbusQueBulk) != 0) return -1;
  return 0;
}

int QueuePntReads(int axis, int qnt, int* last) {
  *last = -1;
  std::array<uint32_t, kQntUsedWord> words{};
  for (int w = 0; w < kQntUsedWord; ++w) words[w] = StoreMapItem(axis, MapItemRef{kAreaCntlrInfo, UsedWordItem(w)});
  SetPntXferNo(axis, -1);
  ClearAllPntDat(axis);
  const int start = GetAreaField(axis, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(axis, kAreaPnt, &stride);
  if (start == 0 || stride <= 0) return kErrUnsupportedModel;
  // Records not read must not show what an earlier read left.
  for (int r = start; r < start + qnt * stride && r < kQntRegImg; ++r) SetRegImgVal(axis, r, 0);
  // Position p is bit p % 32 of word p / 32: position 37 is bit 5 of word 1.
  const auto used = [&words](int p) { return ((words[p / 32] >> (p % 32)) & 1u) != 0; };
  for (const SPntSpan& g : PlanPntReads(qnt, used)) {
    // Spans count positions and requests count registers, so both figures are scaled by the
    // stride. A failure here leaves the earlier requests queued and *last at the last one that
    // succeeded.
    if (ModbusReadRegisters(axis, start + g.first * stride, g.count * stride, kModbusQueBulk) != 0) return -1;
    *last = g.first + g.count - 1;
  }
  return 0;
}

// Spans index recs directly, so recs must reach every row that send can pick below qnt.
int QueuePntWrites(int axis, int qnt, const SPntDat* recs, const std::function<bool(int)>& send, int* last) {
  SetPntXferNo(axis, -1);
  *last = -1;
  for (const SPntSpan& s : PlanPntWrites(qnt, send)) {
    if (ModbusWritePntRecs(axis, s.first, s.count, &recs[s.first], kModbusQueBulk) != 0) return -1;
    *last = s.first + s.count - 1;
  }
  return 0;
}

void StorePntsWritten(int axis, const SPntDat* recs, int n) {
  // Clearing first keeps old records at n and above from outliving the new table.
  ClearAllPntDat(axis);
  for (int i = 0; i < n; ++i) SetPntDat(axis, i, recs[i]);
  const auto words = UsedWordsOf(recs, n);
  // Word w belongs to item PDE0, PDE1, PDE2.. PD23: an item the controller
  // does not have takes no word.
  for (int w = 0; w < kQntUsedWord; ++w) SetMapItemLong(axis, kAreaCntlrInfo, UsedWordItem(w), 0, int32_t(words[w]));
}

SJogAxis StoreJogAxis(int axis, bool rotIdx, int lenDec, int32_t colMax, int32_t colMin) {
  SJogAxis j;
  j.rotIdx = rotIdx;
  j.homeCmplt = IsHomeCmplt(axis) != 0;
  j.lenDec = lenDec;
  j.limm = MapLong(axis, mi::LIMM);
  j.liml = MapLong(axis, mi::LIML);
  j.colMax = colMax;
  j.colMin = colMin;
  j.maxv = MapLong(axis, mi::MAXV);
  j.vcmd = MapLong(axis, mi::VCMD);
  j.acmd = MapLong(axis, mi::ACMD);
  j.inp = MapLong(axis, mi::INP);
  j.spow = MapLong(axis, mi::SPOW);
  j.dpow = MapLong(axis, mi::DPOW);
  j.pnow = MapLong(axis, mi::PNOW);
  return j;
}

}  // namespace tavi
