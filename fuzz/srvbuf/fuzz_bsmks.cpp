// Waveform recordings: the reader of the binary format, on any bytes. A
// file that holds its header and 4 N + 2 x channels bytes reads; it says
// that it was cut exactly when samples are missing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "record/MonitFile.h"
#include "record/SrvBufGeometry.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  static std::vector<int32_t> store(size_t(kMonitChMax) * kMonitRcrdMax);
  int32_t* rows[kMonitChMax];
  for (int c = 0; c < kMonitChMax; ++c) rows[c] = store.data() + size_t(c) * kMonitRcrdMax;
  SMonitFileHdr hdr;
  uint16_t items[kMonitChMax];
  // The servo recordings (8 blocks) and the press recordings (4 blocks).
  for (const int blocks : {int(kMonitChMax), 4}) {
    bool cut = false;
    if (ParseMonitFile(data, size, blocks, kMonitRcrdMax, uint32_t(blocks), &hdr, items, rows, &cut) != 0) continue;
    const uint32_t n = hdr.Slot[kHdrRcrd];
    if (size < 4ull * n + 2ull * hdr.Slot[kHdrCh]) std::abort();
    if (cut != (n > 0 && size < MonitFileBytes(blocks, n))) std::abort();
  }
  return 0;
}
