// The S-motion items of a register controller: the position feed-forward
// gain of each gain set and the S-motion ratio, as the configuration gives
// them at start. They are ordinary parameters afterwards: written,
// stored and read back like the others.
#include "sim/SimStation.h"

namespace tavi::sim {

void CSimAxis::InitSMotion() {
  static constexpr int kItems[5] = {32, 78, 84, 90, 39};  // PLFG, PLF1, PLF2, PLF3, SCRV
  for (int i = 0; i < 5; ++i)
    if (ItemAddr(8, kItems[i]) != 0) SetItemLong(8, kItems[i], 0, cfg_.SMotionItems[i]);
}

}  // namespace tavi::sim
