// Press recordings: the reader of the ".psmks" format on any bytes, and the
// scaling of every sample it takes in.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "record/SrvBufCatalog.h"
#include "press/monitor/PrssMonitCore.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static const auto d = std::make_unique<SMonitPrssDat>();
  if (ParsePrssMonitFile(data, size, d.get()) != 0) return 0;
  const SScaleParams p = PrssScaleParams(*d, 1, 3);
  double sum = 0;
  for (int c = 0; c < kPrssCh; ++c)
    for (uint32_t j = 0; j < d->RcrdStored && j < kPrssRcrdMax; ++j) sum += ScaleSample(d->ChItem[c], d->Smpl[c][j], p);
  if (std::isnan(sum)) __builtin_trap();  // no sample of a file may scale to NaN
  return 0;
}
