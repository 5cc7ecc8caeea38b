// The history file: the parser on any text; every entry is one line.
#include <cstdlib>

#include "common/FileHistory.h"
#include "fuzz/datafiles/FuzzText.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  const QStringView body = QStringView(text).chopped(1);  // without the end marker
  const QStringList list = ParseHistoryText(body);
  qsizetype chars = 0;
  for (const QString& e : list) {
    if (e.contains(u'\r') || e.contains(u'\n')) std::abort();
    chars += e.size();
  }
  if (chars > body.size()) std::abort();
  return 0;
}
