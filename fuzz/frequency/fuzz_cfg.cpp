// The settings and history readers. Whatever the text, the settings that
// come out are ones the tool offers.
#include <cstdlib>

#include "fuzz/datafiles/FuzzText.h"
#include "frequency/core/CfgFrana.h"
#include "frequency/lib/DatAnlyFft.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  SCfgFrana cfg;
  if (ParseCfgFrana(text, &cfg) == 0) {
    const bool sound = IsValidQntFft(cfg.QntDatUse) && cfg.QntDatCut >= 0 && cfg.QntDatCut <= 31 &&
                       int64_t(cfg.QntDatUse) * (cfg.QntDatCut + 1) - cfg.QntDatCut <= 30000 &&
                       cfg.TypeWinFnc >= 0 && cfg.TypeWinFnc <= 3 && cfg.TypeDat >= 0 && cfg.TypeDat <= 2 &&
                       cfg.ApplyWinFnc <= 1;
    if (!sound) std::abort();
  }
  const SHisFrana his = ParseHisFrana(text);
  if (his.ext.size() > kQntHisFrana || his.anly.size() > kQntHisFrana) std::abort();
  return 0;
}
