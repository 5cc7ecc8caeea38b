// The waveform viewer's look at a recording before it opens it: the header
// read through the program's reading path, and what the viewer takes from
// it (model code, trigger and trigger-position support, decimals). The
// file's bytes and the header parsed from them in memory must agree.
#include <cstdlib>

#include "MemFile.h"
#include "record/MonitFile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static fuzz::MemFile file("fuzz_probe");
  if (!file.Write(data, size)) return 0;
  const QString path = file.Path();
  SMonitFileHdr h, mem;
  const int rc = ReadMonitFileHdr(path, &h);
  const int memRc = ParseMonitFileHdr(data, size, &mem);
  Check(rc == memRc);
  Check(rc == 0 || rc == -1);
  Check(rc != 0 || size >= size_t(kMonitHdrBytes));
  SMonitFileProbe probe;
  if (rc == 0) {
    Check(ProbeMonitFileHdr(h, &probe) == 0);
    Check(probe.ModelCode == static_cast<uint16_t>(data[10] | data[11] << 8));
    Check(!probe.TrgPosSup || probe.TrgSup);
    Check(ReadMonitFileModelCode(path) == probe.ModelCode);
    const int dec = ReadMonitFileDecimals(path);
    Check(dec == -1 || dec == 2 || dec == 3);
    // The slots and the port functions pack back into the bytes they came
    // from (the reserved tail from offset 160 is not kept).
    uint8_t again[kMonitHdrBytes];
    PackMonitFileHdr(h, again);
    for (int i = 0; i < 160; ++i) Check(again[i] == data[i]);
  } else {
    Check(ReadMonitFileModelCode(path) == -1 && ReadMonitFileDecimals(path) == -1);
  }
  return 0;
}
