// The measured-data reader (the full header), then the writer over what it read.
#include <memory>

#include "fuzz/datafiles/FuzzText.h"
#include "frequency/core/FranaFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static auto d = std::make_unique<SDatAnlyFft>();
  SErrFileFrana err;
  if (ParseFileFmd(d.get(), fuzz::TextOf(data, size), false, SCfgFrana{}, &err) == 0) (void)FormatFileFmd(*d);
  return 0;
}
