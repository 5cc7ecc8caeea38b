#pragma once
// The receive rules of the three reply kinds, as state machines fed with
// what each poll of the line brought and the time of the poll. The port
// object polls them whenever bytes arrive and when a quiet poll is due;
// tests and fuzzers drive them directly. None of them reads the clock,
// sleeps or touches the line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ErrCodes.h"
#include "link/AsciiFrame.h"

namespace tavi {

constexpr size_t kFrameBuf = 5001;  // receive buffers: 5000 bytes and a NUL
constexpr size_t kFrameMax = 5000;

// Frame start and end bytes.
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;

// Result of a poll: kRxMore keeps the receive going; anything else ends
// it: 0 for a good frame, or an error code (770, 774).
constexpr int kRxMore = 1;

// Longest Modbus RTU frame on a serial line: address, 253 bytes of PDU, CRC.
constexpr size_t kRtuFrameMax = 256;

// Length of the reply to a request (the request frame without its CRC, as
// far as its first bytes already tell it), CRC included: > 0 the length;
// 0 when more bytes must come first; -1 when it cannot be known from them
// (no request, a broadcast, another station or function code, a code whose
// replies come in more than one length, or a byte count beyond
// kRtuFrameMax). Function codes 01-04, 0x11 and 0x17 by their byte count,
// 05, 06, 0x0F and 0x10 fixed, 08 as long as its request (its sub-function
// and data come back), an exception 5 bytes.
int ModbusReplyLength(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen);

// Length of a reply frame as its own first bytes tell it, whatever was
// asked (a reply that is not the one awaited: another station's, or
// another request's of the station), CRC included: > 0 the length; 0 when
// more bytes must come first; -1 when its bytes do not tell it. Function
// codes 01-04, 0x11 and 0x17 by their byte count, 05, 06, 0x0F and 0x10
// fixed, an exception 5 bytes.
int ModbusFrameLength(const uint8_t* rep, size_t repLen);

// The least length (CRC included) of a reply whose length its code leaves
// open: > 0 that length; 0 when more bytes must come first; -1 for any other
// reply (see ModbusReplyLength). The maker command 0x45: station, code,
// result byte and whatever bytes the command adds, so at least 5; an
// accepted command 176 carries its status word (reply bytes 2-3), at least
// 6. The block read 0x46: station, code, record count, at least 6.
int ModbusReplyLeast(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen);

// Modbus RTU frame. Given the request, a reply whose length follows from its
// first bytes (ModbusReplyLength) ends as soon as that many bytes are held
// and their CRC checks out; bytes that came behind it are not the reply's
// (Behind: the next reply, or its beginning, for the next receive). Until
// that many have come it never ends by silence: the rest may come in
// pieces, and only the receive time-out ends the wait. A reply whose code
// leaves its length open (ModbusReplyLeast) ends by silence once it holds
// its least length and its CRC checks out over all it holds; short of that
// it waits for more (the rest of a longer reply in pieces) until the
// time-out, which then gives 774 for the bytes held if they are at least
// the least length (TimeoutResult). A frame that is not the reply asked
// for but tells its own length (ModbusFrameLength: another station's late
// reply, read in one piece with what came behind it) ends at that length
// when its CRC checks out there, the rest behind it. Any other frame
// (length unknown, or a frame of the known length whose CRC fails) ends by
// silence: complete when
// more than 4 bytes are held and no byte has come for the first quiet
// poll's ms, then extendMs, then silenceMs ms after the poll that brought
// the last ones; its CRC then decides between 0 and 774.
class CRtuFrameRx {
 public:
  CRtuFrameRx(uint8_t* buf, int silenceMs, int extendMs, const uint8_t* req = nullptr, size_t reqLen = 0);
  int Poll(const uint8_t* p, size_t n, uint32_t nowMs);
  size_t Length() const { return len_; }
  // How long after nowMs a poll is due even if no byte comes (the end of
  // the silence); -1 when none is.
  int QuietWaitMs(uint32_t nowMs) const;
  // Bytes still to come of a frame whose length, or least length, is
  // known; 0 otherwise.
  size_t Missing() const {
    return (byLength_ == ByLength::Known || byLength_ == ByLength::Open) && len_ < expect_ ? expect_ - len_ : 0;
  }
  // What the receive time-out ends the frame with: 774 for a reply of open
  // length that holds its least length without a good CRC, else 769.
  int TimeoutResult() const;
  // What came behind a reply of known length in the poll that ended it.
  const std::vector<uint8_t>& Behind() const { return behind_; }

 private:
  // Pending: the first bytes do not tell yet; Known: the length is expect_;
  // Open: at least expect_ bytes, the rest told by silence and the CRC;
  // Off: silence alone.
  enum class ByLength { Pending, Known, Open, Off };
  uint8_t* buf_;
  int silenceMs_;
  int extendMs_;
  const uint8_t* req_;
  size_t reqLen_;
  ByLength byLength_;
  size_t expect_ = 0;
  // No byte for this long after the last ones ends the frame by silence.
  int32_t QuietMs() const { return 1 + extendMs_ + silenceMs_; }
  // Whether silence may end the frame: more than 4 bytes held, not a frame
  // of known length still short of it, and for one of open length its
  // least length held with a good CRC.
  bool EndsBySilence() const { return len_ > 4 && Missing() == 0 && (byLength_ != ByLength::Open || crcOk_); }

  size_t len_ = 0;
  bool crcOk_ = false;  // open length: the CRC checks out over what is held
  std::vector<uint8_t> behind_;
  uint32_t lastDataMs_ = 0;  // time of the poll that brought the last bytes
};

// Silence limit of an RTU frame at a rate: 3.5 character times of 10 bits,
// rounded up to whole ms and at least 3 ms.
int RtuSilenceMs(int bps);

// The quiet time on the line before each request, in us: the Modbus serial
// line's inter-frame delay of 3.5 character times (10 bits), fixed at
// 1750 us above 19,200 bps, and never under 1 ms.
int FrameGapUs(int bps);

// Reply to the maker block read (0x46), whose length follows from the reply
// itself: station, 0x46, record count (16-bit), channels x count x 4 data
// bytes, CRC. An exception reply (0xC6) is 5 bytes. Once the length is known
// the receive time-out becomes the wire time of that length twice over plus
// 500 ms (NewTimeoutMs). A length beyond the buffer ends the receive with
// 770. Without a channel count (0) the reply is taken as an RTU frame of
// open length (given the request, req and reqLen, CRC excluded).
class CBlockReplyRx {
 public:
  CBlockReplyRx(uint8_t* buf, int channels, int bps, int silenceMs, int extendMs, const uint8_t* req = nullptr,
                size_t reqLen = 0);
  int Poll(const uint8_t* p, size_t n, uint32_t nowMs);
  size_t Length() const { return len_; }
  size_t Expected() const { return expect_; }
  // Receive time-out in force after the last poll; -1 while unchanged.
  int NewTimeoutMs() const { return timeout_; }
  int QuietWaitMs(uint32_t nowMs) const { return channels_ <= 0 ? bySilence_.QuietWaitMs(nowMs) : -1; }
  size_t Missing() const {
    if (channels_ <= 0) return bySilence_.Missing();
    return expect_ > len_ ? expect_ - len_ : 0;
  }
  int TimeoutResult() const { return channels_ <= 0 ? bySilence_.TimeoutResult() : kErrRecvTimeout; }

 private:
  uint8_t* buf_;
  int channels_;
  int bps_;
  size_t len_ = 0;
  size_t expect_ = 0;
  int timeout_ = -1;
  CRtuFrameRx bySilence_;
};

// 16-byte ASCII frame from STX to ETX. A buffer that does not begin with STX
// is dropped whole; the frame ends at the first ETX among the bytes of the
// poll that brought it (bytes behind it are dropped) and its check sum
// decides between 0 and 774. A NUL stands behind the frame.
class CAsciiFrameRx {
 public:
  explicit CAsciiFrameRx(uint8_t* buf);
  int Poll(const uint8_t* p, size_t n, uint32_t nowMs);
  size_t Length() const { return len_; }
  int QuietWaitMs(uint32_t) const { return -1; }  // only ETX ends it
  int TimeoutResult() const { return kErrRecvTimeout; }
  // Bytes still to come of a 16-byte frame begun (the only length that can
  // pass the check); ETX still ends a shorter one.
  size_t Missing() const { return len_ > 0 && len_ < kAsciiFrameLen ? kAsciiFrameLen - len_ : 0; }
  // What came behind the frame's ETX in the same piece: the beginning of
  // the next frame, for the next receive.
  const std::vector<uint8_t>& Behind() const { return behind_; }

 private:
  uint8_t* buf_;
  size_t len_ = 0;
  std::vector<uint8_t> behind_;
};

}  // namespace tavi
