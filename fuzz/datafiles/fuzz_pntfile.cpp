// Position files: the standard reader (both layouts, with program block),
// the QV reader, each telling a file cut inside its last line, and the line
// parser on every line.
#include <QStringList>

#include <vector>

#include "FuzzText.h"
#include "data/files/PntFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  static SPntDat recs[kQntPntMax];
  int32_t count = 0, pattern = 0, dec = 0;
  SPntPrgBlk prg{};
  bool cut = false;
  ParseFilePntText(text, kQntPntMax, recs, &count, &pattern, false, &prg, &dec, &cut);
  ParseFilePntText(text, kQntPntMax, recs, &count, &pattern, true, &prg, &dec, &cut);
  const int32_t extra[] = {256, 257, 258, 259, 260, 261, 262, 263};
  int32_t settings[8];
  ParseFilePntQVText(text, 2, recs, 8, extra, 8, settings, &cut);
  for (const QString& line : text.split(u'\n')) {
    SPntDat p{};
    int32_t no = 0;
    if (ParseLinePnt(line, &no, &p, true, 3) == 0) {
      QString out;
      FrmtLinePnt(&out, no, p, true, 3);
    }
  }
  return 0;
}
