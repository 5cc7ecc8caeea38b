#pragma once
// A serial line as the link layer sees it: one device opened raw at 8N1,
// whose rate can be changed, which can hold a break, and which tells the
// line errors its driver noticed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace tavi {

// Line error bits, as collected since the last TakeLineStatus call.
enum LineErrorBits : uint32_t {
  kLineOverrun = 0x01,         // the UART lost bytes
  kLineFraming = 0x02,         // a stop bit was missing
  kLineParity = 0x04,          // parity error
  kLineBufferOverflow = 0x08,  // the driver's input buffer overflowed
  kLineBreak = 0x10,           // a break condition was received
};

// When a byte had come whole, and at which rate its sender wrote it.
struct LineByteStamp {
  uint32_t atMs = 0;  // TimeGetMs() of its arrival
  int bps = 0;        // the sender's rate; 0 where the line cannot tell
};

struct LineStatus {
  uint32_t errors = 0;  // LineErrorBits noticed since the last call
  size_t waiting = 0;   // bytes that can be read now
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Opens the device at the given rate, raw 8N1 without flow control.
  // Returns false and fills *why when the device cannot be opened or set up.
  virtual bool Open(const std::string& path, int bps, std::string* why) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Changes the rate of an open line; false when the device refuses it.
  virtual bool SetRate(int bps) = 0;
  virtual int Rate() const = 0;

  // Raises (true) or clears (false) a break on the line.
  virtual bool SetBreak(bool on) = 0;

  // Discards what is waiting to be read and what is still to be sent.
  virtual void PurgeInput() = 0;
  virtual void PurgeOutput() = 0;

  // Writes all bytes (waiting until they are handed to the driver, at most
  // timeoutMs). Returns the number written or -1 on failure.
  virtual long Write(const uint8_t* data, size_t n, int timeoutMs = 10000) = 0;

  // Reads at most n of the bytes waiting without blocking; -1 on failure.
  virtual long Read(uint8_t* data, size_t n) = 0;

  // As Read, with each byte's stamp. A tty keeps neither: its bytes carry
  // the time of this call and no rate (the reader takes the line's own).
  virtual long ReadStamped(uint8_t* data, LineByteStamp* stamps, size_t n) {
    const long r = Read(data, n);
    const uint32_t now = TimeGetMs();
    for (long i = 0; i < r; ++i) stamps[i] = {now, 0};
    return r;
  }

  // Waits until a byte can be read or timeoutMs passes: 1, 0 or -1 on error.
  // The one call that may run while another thread uses the line: a wait
  // on a line that another thread closes ends at once.
  virtual int WaitReadable(int timeoutMs) = 0;

  // As WaitReadable, to the microsecond.
  virtual int WaitReadableUs(int64_t timeoutUs) { return WaitReadable(static_cast<int>((timeoutUs + 999) / 1000)); }

  // The bytes that can be read now, all the driver holds for the reader
  // (what it has not yet moved into the reader's buffer too); -1 when the
  // line is closed or gone. A line that cannot count them tells 1 while
  // any is waiting.
  virtual long Waiting() {
    const int r = WaitReadableUs(0);
    return r < 0 ? -1 : r;
  }

  // Sleeps timeoutUs unless Wake ends it sooner; bytes coming in do not end
  // it. 0, or -1 when this line cannot be waited on (the caller then waits
  // its own way).
  virtual int SleepUs(int64_t timeoutUs) {
    (void)timeoutUs;
    return -1;
  }

  // Ends a WaitReadable, WaitReadableUs or SleepUs running on another
  // thread at once (it returns 0). Without a wait running, the next one
  // returns 0 at once. Safe from any thread at any time.
  virtual void Wake() = 0;

  // True when the device has gone away (an adapter unplugged, a
  // pseudo-terminal whose other side was closed): nothing passes until it
  // is opened again.
  virtual bool Gone() { return false; }

  // Line errors since the last call and the bytes waiting. False when the
  // status cannot be read (the line is closed or gone).
  virtual bool TakeLineStatus(LineStatus* status) = 0;

  // The line errors alone, where a line can tell them without counting the
  // bytes waiting (one system call less on a tty). False as above.
  virtual bool TakeLineErrors(uint32_t* errors) {
    LineStatus st;
    if (!TakeLineStatus(&st)) return false;
    *errors = st.errors;
    return true;
  }
};

// The rates every line offers.
constexpr int kLineRates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800};

// A serial line on a tty device (POSIX termios).
std::unique_ptr<SerialLine> MakeTermiosLine();

// Writes all n bytes to a non-blocking descriptor, waiting for room at most
// timeoutMs in all: n, or -1 on an error or when the time is up.
long WriteFdAll(int fd, const uint8_t* data, size_t n, int timeoutMs);

// The rate of a termios speed code; 0 for a code of no listed rate.
int TermiosSpeedToBps(unsigned speed);

}  // namespace tavi
