#pragma once
// The receive rules of the three reply kinds, as state machines fed with
// what each poll of the line brought and the time of the poll. The port
// object drives them from its poll loop; tests and fuzzers drive them
// directly. None of them reads the clock, sleeps or touches the line.
#include <cstddef>
#include <cstdint>

namespace tavi {

constexpr size_t kFrameBuf = 5001;  // receive buffers: 5000 bytes and a NUL
constexpr size_t kFrameMax = 5000;

// Result of a poll: kRxMore keeps the receive going; anything else ends
// it: 0 for a good frame, or an error code (770, 774).
constexpr int kRxMore = 1;

// Modbus RTU frame ended by line silence. The frame is complete when, after
// a poll that brought bytes, no byte has come for extendMs + silenceMs ms
// and more than 4 bytes are held; its CRC then decides between 0 and 774.
class CRtuFrameRx {
 public:
  CRtuFrameRx(uint8_t* buf, int silenceMs, int extendMs);
  int Poll(const uint8_t* p, size_t n, uint32_t nowMs);
  size_t Length() const { return len_; }

 private:
  uint8_t* buf_;
  int silenceMs_;
  int extendMs_;
  size_t len_ = 0;
  bool lastBrought_ = false;
  uint32_t silenceFrom_ = 0;
};

// Silence limit of an RTU frame at a rate: 3.5 character times of 10 bits,
// rounded up to whole ms and at least 3 ms.
int RtuSilenceMs(int bps);

// Reply to the maker block read (0x46), whose length follows from the reply
// itself: station, 0x46, record count (16-bit), channels x count x 4 data
// bytes, CRC. An exception reply (0xC6) is 5 bytes. Once the length is known
// the receive time-out becomes the wire time of that length twice over plus
// 500 ms (NewTimeoutMs). A length beyond the buffer ends the receive with
// 770. Without a channel count (0) the reply is taken as an RTU frame ended
// by silence.
class CBlockReplyRx {
 public:
  CBlockReplyRx(uint8_t* buf, int channels, int bps, int silenceMs, int extendMs);
  int Poll(const uint8_t* p, size_t n, uint32_t nowMs);
  size_t Length() const { return len_; }
  size_t Expected() const { return expect_; }
  // Receive time-out in force after the last poll; -1 while unchanged.
  int NewTimeoutMs() const { return timeout_; }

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

 private:
  uint8_t* buf_;
  size_t len_ = 0;
};

}  // namespace tavi
