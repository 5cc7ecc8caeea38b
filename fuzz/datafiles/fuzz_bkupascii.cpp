// Old-protocol backup text, with the values each line named (what tells a
// file cut short).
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
  std::vector<uint8_t> named;
  ParseBkupAsciiText(text, 48, raw, words, &n, &named);
  return 0;
}
