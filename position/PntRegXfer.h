#pragma once
// The register-protocol pieces both position editors' step machines share:
// the requests of a table read and write (information regions, used-
// position words, records, the store into non-volatile memory) and of a
// direct move, and what the data store keeps once a write is stored.
// Each queues and returns; none waits.
#include <cstdint>
#include <functional>

#include "data/AxisMotion.h"
#include "data/PntDat.h"
#include "link/AxisReq.h"
#include "position/PntMotionRules.h"

namespace tavi {

// Item of used-position word w (PDE0, PDE1, PDE2..PD23) in region 2.
constexpr int UsedWordItem(int w) { return w == 0 ? 2 : w == 1 ? 3 : 26 + (w - 2); }

// Bulk reads of the information regions 5-9: 0 with the registers asked
// for in *total, or -1 when one could not be queued.
int QueuePntInfoReads(int axis, int32_t* total);
// Bulk reads of the used-position words: 0, or -1 when one could not be
// queued (as for every queueing function below).
int QueueUsedWordReads(int axis);
// The reads of positions 0..qnt-1 that the used words mark, at most two
// per request, after the axis's records and their image registers are
// cleared: 0 with the last position asked for in *last (-1 none), or
// kErrUnsupportedModel when the map has no position region, or -1.
int QueuePntReads(int axis, int qnt, int* last);
// Writes the rows `send` picks among 0..qnt-1 in pairs: *last the last row
// queued (-1 none).
int QueuePntWrites(int axis, int qnt, const SPntDat* recs, const std::function<bool(int)>& send, int* last);
// After the store: the axis's records are recs[0..n-1] and its used words
// follow them.
void StorePntsWritten(int axis, const SPntDat* recs, int n);

// The soft limits, defaults and position of a register axis for its jog
// and inching blocks; rotIdx, lenDec and the position column's range come
// from the editor.
SJogAxis StoreJogAxis(int axis, bool rotIdx, int lenDec, int32_t colMax, int32_t colMin);

}  // namespace tavi
