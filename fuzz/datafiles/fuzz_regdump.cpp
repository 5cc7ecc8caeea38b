// Register dumps: the reader, then every converter that walks a dump's own
// directory (positions, press programs, the parameter data set).
#include <vector>

#include "FuzzText.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  std::vector<uint16_t> values(kQntDumpReg, 0);
  std::vector<uint8_t> present(kQntDumpReg, 0);
  uint32_t ctlId = 0;
  int32_t dec = 0;
  ParseRegDumpText(text, values.data(), present.data(), &ctlId, &dec);
  static SPntDat pnts[kQntPntMax];
  DumpToPntDat(values.data(), pnts);
  DumpToPntDatAll(values.data(), pnts);
  static SPrssPrg prgs[kQntPrssPrgMax];
  DumpToPrssPrg(values.data(), prgs);
  SParaDataSet set;
  BuildParaSetFromDump(9, values.data(), present.data(), &set);
  BuildParaSetFromDump(21, values.data(), present.data(), &set);
  BuildParaSetFromDump(68, values.data(), present.data(), &set);
  return 0;
}
