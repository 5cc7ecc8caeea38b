// Parameter files of the register controllers (reader, data set, version
// fix-ups, the count of what a cut file lacks).
#include "FuzzText.h"
#include "data/files/ParaFile.h"
#include "data/files/RegDump.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  static fuzz::DumpBuf dump;
  fuzz::DumpBuf::Reset reset(dump);
  static SParaDataSet set;
  uint32_t ctlId = 0, pc = 0, chk = 0;
  bool cut = false;
  ParseParaModbusText(text, dump.Values(), dump.Present(), &set, &ctlId, &pc, &chk, &cut);
  return 0;
}
