// Press-program files, telling a file cut short.
#include <vector>

#include "FuzzText.h"
#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  // TextOf returns text without an end marker when nothing decodes, so such input stops here and
  // the parser is not called.
  if (text.isEmpty()) return 0;
  std::vector<uint16_t> words(kQntPrgFileWord, 0);
  int32_t count = 0;
  bool cut = false;
  ParsePrssPrgText(text, words.data(), &count, &cut);
  return 0;
}
