#pragma once
// Plausible positions (within every simulated controller's limits) put
// straight into a simulated controller's position region, in the layout of
// its region, told apart by a seed.
#include <vector>

#include "data/PntDat.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "sim/SimStation.h"

namespace tavi::test {

inline void FillSimPositions(sim::CSimAxis& ctl, int count, int seed) {
  uint16_t format = 0;
  for (const sim::SSimRegion& r : ctl.Regions())
    if (r.Region == kAreaPnt) format = r.Format;
  std::vector<SPntDat> recs(size_t(count), SPntDat{});
  for (int i = 0; i < count; ++i) {
    SPntDat& p = recs[size_t(i)];
    // Within what any simulated controller takes.
    p.Pos = 100 * (i + 1) + seed;
    p.Vel = 1000 + seed + i;
    p.Acc = p.Dcl = 30 + i % 5;
    p.Band = 10 + seed;
  }
  std::vector<uint32_t> raw(size_t(count) * kQntPntRawItem);
  auto* r = reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(raw.data());
  PntDatToRaw(recs.data(), r, format, count);
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < kQntPntRawItem; ++k) ctl.SetItemLong(kAreaPnt, k, i, r[i][k]);
}

}  // namespace tavi::test
