// Parameter files of the old-protocol controllers and the parameters of
// their backups: every model row, both kinds of file, with the count of
// parameters named (what tells a file cut short).
#include "FuzzText.h"
#include "data/files/OldParaFile.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  for (int model = 0; model <= kLastOldParaModel; ++model)
    for (bool backup : {false, true}) {
      int32_t raw[kQntRawPara] = {};
      int named = 0;
      ParseOldParaText(text, model, backup, raw, &named);
    }
  return 0;
}
