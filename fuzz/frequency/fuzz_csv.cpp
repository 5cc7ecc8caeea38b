// The external measured-data reader, with the largest settings the tool offers.
#include <memory>

#include "fuzz/datafiles/FuzzText.h"
#include "frequency/core/FranaFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static auto d = std::make_unique<SDatAnlyFft>();
  SErrFileFrana err;
  const SCfgFrana cfg{16384, 31, 3, 1, 1};
  if (ParseFileFmd(d.get(), fuzz::TextOf(data, size), true, cfg, &err) == 0) (void)FormatFileFmd(*d);
  return 0;
}
