// Register dumps: the reader, then every converter that walks a dump's own
// directory (positions, press programs, the parameter data set, the PIO
// port functions) and the counts of what a cut dump lacks.
#include "FuzzText.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  const QString text = fuzz::TextOf(data, size);
  if (text.isEmpty()) return 0;
  static fuzz::DumpBuf dump;
  fuzz::DumpBuf::Reset reset(dump);
  uint16_t* values = dump.Values();
  uint8_t* present = dump.Present();
  uint32_t ctlId = 0;
  int32_t dec = 0;
  ParseRegDumpText(text, values, present, &ctlId, &dec);
  static SPntDat pnts[kQntPntMax];
  DumpToPntDat(values, pnts);
  DumpToPntDatAll(values, pnts);
  static SPrssPrg prgs[kQntPrssPrgMax];
  DumpToPrssPrg(values, prgs);
  SParaDataSet set;
  BuildParaSetFromDump(9, values, present, &set);
  BuildParaSetFromDump(21, values, present, &set);
  BuildParaSetFromDump(68, values, present, &set);
  uint8_t in[kQntPioCstmPort], out[kQntPioCstmPort];
  DumpToPioPorts(values, 5, in, out);
  CountFileRegsMissing(values, present);
  CountDumpPartsMissing(values, present, kDumpInfo | kDumpPnt | kDumpPntAll | kDumpPrg);
  CountDumpPartsMissing(values, present, kDumpPrg, 1);
  DumpRecordsWhole(kAreaPnt, values, present, kQntPntMax);
  DumpRecordsWhole(kAreaPrssPrg, values, present, kQntPrssPrgMax);
  return 0;
}
