// Fuzz target: the receive rules of the three reply kinds, fed with what
// polls of the line bring and the time between them.
//
// Input: byte 0 picks the receiver (RTU ended by silence, block read with a
// channel count, ASCII, RTU reply to a request of the function code its
// upper bits pick); then records of [length, gap ms, bytes...] until the
// input ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/ErrCodes.h"
#include "link/Crc.h"
#include "link/RxFrame.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class Rx>
void Feed(Rx& rx, const uint8_t* buf, const uint8_t* p, size_t n, bool rtuRule) {
  uint32_t now = 1000;
  size_t i = 0;
  int r = tavi::kRxMore;
  while (i < n && r == tavi::kRxMore) {
    const size_t len = p[i];
    const uint32_t gap = i + 1 < n ? p[i + 1] : 0;
    i += 2;
    const size_t take = len < n - (i < n ? i : n) ? len : n - (i < n ? i : n);
    r = rx.Poll(p + (i < n ? i : n), take, now);
    i += take;
    // Quiet polls through the gap, one a millisecond, as the port polls.
    for (uint32_t t = 1; t <= gap && r == tavi::kRxMore; ++t) r = rx.Poll(nullptr, 0, now + t);
    now += gap + 1;
  }
  Check(rx.Length() <= tavi::kFrameMax);
  Check(r == tavi::kRxMore || r == 0 || r == tavi::kErrRecvOverflow || r == tavi::kErrChecksum);
  if (r == 0 && rtuRule) Check(tavi::ModbusCrcOk(buf, rx.Length()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static uint8_t buf[tavi::kFrameBuf];
  std::memset(buf, 0, sizeof buf);
  const uint8_t kind = data[0] % 4;
  const uint8_t* p = data + 1;
  const size_t n = size - 1;
  if (kind == 0) {
    tavi::CRtuFrameRx rx(buf, 3, 1 + (data[0] >> 4));
    Feed(rx, buf, p, n, true);
  } else if (kind == 1) {
    tavi::CBlockReplyRx rx(buf, data[0] >> 5, 115200, 3, 1);
    Feed(rx, buf, p, n, true);
    if (rx.Expected() > 0) Check(rx.Expected() <= tavi::kFrameMax);
  } else if (kind == 2) {
    tavi::CAsciiFrameRx rx(buf);
    Feed(rx, buf, p, n, false);
  } else {
    static const uint8_t kCodes[8] = {0x01, 0x03, 0x05, 0x08, 0x10, 0x11, 0x17, 0x45};
    const uint8_t req[6] = {1, kCodes[(data[0] >> 2) & 7], 0x06, 0x10, 0x00, 0x02};
    tavi::CRtuFrameRx rx(buf, 3, 1, req, sizeof req);
    Feed(rx, buf, p, n, true);
  }
  return 0;
}
