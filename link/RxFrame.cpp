#include "link/RxFrame.h"

#include <cstring>

#include "common/ErrCodes.h"
#include "link/Crc.h"

namespace tavi {

namespace {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
}  // namespace

int RtuSilenceMs(int bps) {
  if (bps <= 0) return 4;
  const int ms = (35000 + bps - 1) / bps;
  return ms < 3 ? 3 : ms;
}

// ---- RTU -------------------------------------------------------------------------

CRtuFrameRx::CRtuFrameRx(uint8_t* buf, int silenceMs, int extendMs)
    : buf_(buf), silenceMs_(silenceMs), extendMs_(extendMs < 0 ? 0 : extendMs) {}

int CRtuFrameRx::Poll(const uint8_t* p, size_t n, uint32_t nowMs) {
  if (n > 0) {
    if (len_ + n > kFrameMax) return kErrRecvOverflow;
    std::memcpy(buf_ + len_, p, n);
    len_ += n;
    lastBrought_ = true;
    return kRxMore;
  }
  if (len_ == 0) return kRxMore;
  if (lastBrought_) {
    // The first quiet poll: silence counts from the end of the extension.
    lastBrought_ = false;
    silenceFrom_ = nowMs + static_cast<uint32_t>(extendMs_);
    return kRxMore;
  }
  if (static_cast<int32_t>(nowMs - silenceFrom_) < silenceMs_ || len_ <= 4) return kRxMore;
  return ModbusCrcOk(buf_, len_) ? 0 : kErrChecksum;
}

// ---- Block read --------------------------------------------------------------------

CBlockReplyRx::CBlockReplyRx(uint8_t* buf, int channels, int bps, int silenceMs, int extendMs)
    : buf_(buf), channels_(channels), bps_(bps > 0 ? bps : 9600), bySilence_(buf, silenceMs, extendMs) {}

int CBlockReplyRx::Poll(const uint8_t* p, size_t n, uint32_t nowMs) {
  if (channels_ <= 0) {
    const int r = bySilence_.Poll(p, n, nowMs);
    len_ = bySilence_.Length();
    return r;
  }
  if (n > 0) {
    if (len_ + n > kFrameMax) return kErrRecvOverflow;
    std::memcpy(buf_ + len_, p, n);
    len_ += n;
  }
  if (expect_ == 0 && len_ >= 4) {
    if (buf_[1] & 0x80) {
      expect_ = 5;  // station, 0xC6, exception code, CRC
    } else {
      const size_t count = (static_cast<size_t>(buf_[2]) << 8) | buf_[3];
      const size_t expect = static_cast<size_t>(channels_) * count * 4 + 6;
      if (expect > kFrameMax) return kErrRecvOverflow;
      expect_ = expect;
    }
    // Twice the wire time of the whole reply (10 bits a byte) plus 500 ms.
    const double ms = static_cast<double>(expect_) * 10.0 / bps_ * 2.0 * 1000.0 + 500.0;
    timeout_ = ms > 2147483647.0 ? 2147483647 : static_cast<int>(ms);
  }
  if (expect_ == 0 || len_ < expect_) return kRxMore;
  // Every byte held counts: bytes beyond the expected length spoil the CRC.
  return ModbusCrcOk(buf_, len_) ? 0 : kErrChecksum;
}

// ---- ASCII ---------------------------------------------------------------------------

CAsciiFrameRx::CAsciiFrameRx(uint8_t* buf) : buf_(buf) {}

int CAsciiFrameRx::Poll(const uint8_t* p, size_t n, uint32_t) {
  if (n == 0) return kRxMore;
  if (len_ + n > kFrameMax) return kErrRecvOverflow;
  const size_t from = len_;
  std::memcpy(buf_ + len_, p, n);
  len_ += n;
  if (buf_[0] != kStx) {
    std::memset(buf_, 0, len_);
    len_ = 0;
    return kRxMore;
  }
  for (size_t i = from; i < len_; ++i) {
    if (buf_[i] != kEtx) continue;
    std::memset(buf_ + i + 1, 0, len_ - (i + 1));
    len_ = i + 1;
    buf_[len_] = 0;
    return AsciiChecksumOk(buf_, len_) == 0 ? 0 : kErrChecksum;
  }
  return kRxMore;
}

}  // namespace tavi
