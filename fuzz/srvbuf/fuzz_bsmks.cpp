// Waveform recordings: the reader of the binary format, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/srvbuf/MonitFile.h"
#include "monitor/srvbuf/SrvBufGeometry.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static std::vector<int32_t> store(size_t(kMonitChMax) * kMonitRcrdMax);
  int32_t* rows[kMonitChMax];
  for (int c = 0; c < kMonitChMax; ++c) rows[c] = store.data() + size_t(c) * kMonitRcrdMax;
  SMonitFileHdr hdr;
  uint16_t items[kMonitChMax];
  // The servo recordings (8 blocks) and the press recordings (4 blocks).
  ParseMonitFile(data, size, kMonitChMax, kMonitRcrdMax, kMonitChMax, &hdr, items, rows);
  ParseMonitFile(data, size, 4, kMonitRcrdMax, 4, &hdr, items, rows);
  return 0;
}
