#pragma once
// Internal to the data layer: the storage behind the accessors.
#include "data/AxisData.h"

namespace tavi::detail {

// One lock per cache line: readers of one axis must not slow down because
// another axis' lock next to theirs is taken and released.
struct alignas(64) PaddedLock {
  RecursiveLock M;
};

struct AxisStore {
  PaddedLock Cs[kQntCsDat];
  SAxisData Rec[kQntAxisRec];
  SGwDat Gw;
  uint8_t DispPntCur;
  uint8_t DispPnt;
};

// The one store, allocated on first use and kept for the life of the
// process (records never move while the communication thread runs).
AxisStore& Store();

inline bool ValidAxis(int axis) { return static_cast<unsigned>(axis) < static_cast<unsigned>(kQntAxisRec); }

}  // namespace tavi::detail
