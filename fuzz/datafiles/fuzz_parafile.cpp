// Parameter files of the register controllers (reader, data set, version
// fix-ups).
#include <vector>

#include "FuzzText.h"
#include "data/files/ParaFile.h"
#include "data/files/RegDump.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  std::vector<uint16_t> values(kQntDumpReg, 0);
  std::vector<uint8_t> present(kQntDumpReg, 0);
  SParaDataSet set;
  uint32_t ctlId = 0, pc = 0, chk = 0;
  ParseParaModbusText(text, values.data(), present.data(), &set, &ctlId, &pc, &chk);
  return 0;
}
