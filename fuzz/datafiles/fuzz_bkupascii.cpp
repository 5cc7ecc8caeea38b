// Old-protocol backup text.
#include <vector>

#include "FuzzText.h"
#include "data/files/BkupAscii.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  int32_t raw[kQntRawPara] = {};
  static int32_t words[kQntPntMax][kQntPntRawWord];
  int32_t n = 0;
  ParseBkupAsciiText(text, 48, raw, words, &n);
  return 0;
}
