#include "link/RxFrame.h"

#include <cstring>

#include "common/ErrCodes.h"
#include "link/Crc.h"

namespace tavi {

int RtuSilenceMs(int bps) {
  if (bps <= 0) return 4;
  const int ms = (35000 + bps - 1) / bps;
  return ms < 3 ? 3 : ms;
}

int FrameGapUs(int bps) {
  if (bps <= 0) return 4000;
  const int us = bps > 19200 ? 1750 : static_cast<int>((35000000LL + bps - 1) / bps);
  return us < 1000 ? 1000 : us;
}

namespace {

// The length of a reply of function code fc, as far as its first bytes
// tell it (see ModbusReplyLength); 0x08 only given its request's length.
int ReplyLengthOfCode(uint8_t fc, const uint8_t* rep, size_t repLen, size_t reqLen = 0) {
  switch (fc) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x11: case 0x17: {
      if (repLen < 3) return 0;
      const size_t n = 5u + rep[2];  // station, code, byte count, data, CRC
      return n > kRtuFrameMax ? -1 : static_cast<int>(n);
    }
    case 0x05: case 0x06: case 0x0F: case 0x10:
      return 8;
    case 0x08:
      return reqLen == 0 || reqLen + 2 > kRtuFrameMax ? -1 : static_cast<int>(reqLen + 2);
    default:
      return -1;
  }
}

}  // namespace

int ModbusReplyLength(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen) {
  if (!req || reqLen < 2 || req[0] == 0) return -1;
  if (repLen < 2) return 0;
  if (rep[0] != req[0]) return -1;
  const uint8_t fc = req[1];
  if (rep[1] == (fc | 0x80)) return 5;  // station, code, exception code, CRC
  if (rep[1] != fc) return -1;
  return ReplyLengthOfCode(fc, rep, repLen, reqLen);
}

int ModbusFrameLength(const uint8_t* rep, size_t repLen) {
  if (repLen < 2) return 0;
  if (rep[0] == 0) return -1;  // no station answers a broadcast
  if (rep[1] & 0x80) return 5;
  return ReplyLengthOfCode(rep[1], rep, repLen);
}

int ModbusReplyLeast(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen) {
  if (!req || reqLen < 2 || req[0] == 0) return -1;
  if (repLen < 2) return 0;
  if (rep[0] != req[0] || rep[1] != req[1]) return -1;
  switch (req[1]) {
    case 0x45:
      // Command 176 accepted (result byte 0, the high byte of its word).
      if (reqLen >= 4 && req[3] == 0xB0) {
        if (repLen < 3) return 0;
        return rep[2] == 0 ? 6 : 5;
      }
      return 5;  // station, code, result byte, CRC
    case 0x46:
      return 6;  // station, code, record count, CRC
    default:
      return -1;
  }
}

// ---- RTU -------------------------------------------------------------------------

CRtuFrameRx::CRtuFrameRx(uint8_t* buf, int silenceMs, int extendMs, const uint8_t* req, size_t reqLen)
    : buf_(buf),
      silenceMs_(silenceMs),
      extendMs_(extendMs < 0 ? 0 : extendMs),
      req_(req),
      reqLen_(reqLen),
      byLength_(req ? ByLength::Pending : ByLength::Off) {}

int CRtuFrameRx::Poll(const uint8_t* p, size_t n, uint32_t nowMs) {
  if (n > 0) {
    if (len_ + n > kFrameMax) return kErrRecvOverflow;
    std::memcpy(buf_ + len_, p, n);
    len_ += n;
    lastDataMs_ = nowMs;
    if (byLength_ == ByLength::Pending) {
      int e = ModbusReplyLength(req_, reqLen_, buf_, len_);
      const int least = e < 0 ? ModbusReplyLeast(req_, reqLen_, buf_, len_) : 0;
      // Not the reply asked for: it may still tell its own length.
      if (e < 0 && least < 0 && reqLen_ > 0 && req_[0] != 0) e = ModbusFrameLength(buf_, len_);
      if (e > 0) {
        byLength_ = ByLength::Known;
        expect_ = static_cast<size_t>(e);
      } else if (least > 0) {
        byLength_ = ByLength::Open;
        expect_ = static_cast<size_t>(least);
      } else if (e < 0 && least < 0) {
        byLength_ = ByLength::Off;
      }
    }
    if (byLength_ == ByLength::Open) crcOk_ = len_ >= expect_ && ModbusCrcOk(buf_, len_);
    if (byLength_ == ByLength::Known && len_ >= expect_) {
      if (ModbusCrcOk(buf_, expect_)) {
        behind_.assign(buf_ + expect_, buf_ + len_);  // not the reply's
        std::memset(buf_ + expect_, 0, len_ - expect_);
        len_ = expect_;
        return 0;
      }
      byLength_ = ByLength::Off;  // not the frame it seemed: silence decides
    }
    return kRxMore;
  }
  // A frame whose length is known and not yet reached waits for its rest
  // (an adapter hands a reply over in pieces with pauses of its own): only
  // the receive time-out ends it.
  if (!EndsBySilence() || static_cast<int32_t>(nowMs - lastDataMs_) < QuietMs()) return kRxMore;
  return ModbusCrcOk(buf_, len_) ? 0 : kErrChecksum;
}

int CRtuFrameRx::TimeoutResult() const {
  return byLength_ == ByLength::Open && len_ >= expect_ ? kErrChecksum : kErrRecvTimeout;
}

int CRtuFrameRx::QuietWaitMs(uint32_t nowMs) const {
  if (!EndsBySilence()) return -1;
  const int32_t left = QuietMs() - static_cast<int32_t>(nowMs - lastDataMs_);
  return left > 0 ? left : 0;
}

// ---- Block read --------------------------------------------------------------------

CBlockReplyRx::CBlockReplyRx(uint8_t* buf, int channels, int bps, int silenceMs, int extendMs, const uint8_t* req,
                             size_t reqLen)
    : buf_(buf), channels_(channels), bps_(bps > 0 ? bps : 9600), bySilence_(buf, silenceMs, extendMs, req, reqLen) {}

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
    behind_.assign(buf_ + i + 1, buf_ + len_);
    std::memset(buf_ + i + 1, 0, len_ - (i + 1));
    len_ = i + 1;
    buf_[len_] = 0;
    return AsciiChecksumOk(buf_, len_) == 0 ? 0 : kErrChecksum;
  }
  return kRxMore;
}

}  // namespace tavi
