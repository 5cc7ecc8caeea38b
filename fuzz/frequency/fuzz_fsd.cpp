// The spectrum reader, its peak search included, then the writer.
#include <memory>

#include "fuzz/datafiles/FuzzText.h"
#include "frequency/core/FranaFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static auto d = std::make_unique<SDatAnlyFft>();
  SErrFileFrana err;
  SRsltFft r;
  if (ParseFileFsd(d.get(), fuzz::TextOf(data, size), &err, &r) == 0) (void)FormatFileFsd(*d);
  return 0;
}
