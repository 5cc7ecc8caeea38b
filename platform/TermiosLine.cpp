#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/SerialLine.h"

namespace tavi {

namespace {

speed_t SpeedFor(int bps) {
  switch (bps) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    default: return 0;
  }
}

}  // namespace

long WriteFdAll(int fd, const uint8_t* data, size_t n, int timeoutMs) {
  size_t done = 0;
  const uint32_t start = TimeGetMs();
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return -1;
    if (static_cast<int>(DiffTimeMs(TimeGetMs(), start)) >= timeoutMs) return -1;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 2);
  }
  return static_cast<long>(done);
}

int TermiosSpeedToBps(unsigned speed) {
  for (int bps : kLineRates)
    if (SpeedFor(bps) == speed) return bps;
  return 0;
}

namespace {

class TermiosLine final : public SerialLine {
 public:
  TermiosLine() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~TermiosLine() override {
    Close();
    if (wake_ >= 0) ::close(wake_);
  }

  bool Open(const std::string& path, int bps, std::string* why) override {
    Close();
    const speed_t speed = SpeedFor(bps);
    if (speed == 0) {
      if (why) *why = "unsupported rate";
      return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (why) *why = std::strerror(errno);
      return false;
    }
    // Not shared: a second program on the same line would corrupt frames.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
      // Exclusive mode is advisory; carry on without it.
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
      if (why) *why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | INPCK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
      if (why) *why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    // DTR and RTS on, as the controllers' converters expect.
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &bits);
    ::tcflush(fd, TCIOFLUSH);
    rate_ = bps;
    hasCounters_ = ::ioctl(fd, TIOCGICOUNT, &last_) == 0;
    DrainWake();  // a wake meant for the line closed before is spent
    fd_ = fd;
    return true;
  }

  void Close() override {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
      Wake();  // a wait on the descriptor must not outlive it
      ::tcflush(fd, TCIOFLUSH);
      ::close(fd);
    }
  }

  bool IsOpen() const override { return fd_ >= 0; }

  bool SetRate(int bps) override {
    const speed_t speed = SpeedFor(bps);
    if (fd_ < 0 || speed == 0) return false;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return false;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd_, TCSADRAIN, &tio) != 0) return false;
    rate_ = bps;
    return true;
  }

  int Rate() const override { return rate_; }

  bool SetBreak(bool on) override {
    if (fd_ < 0) return false;
    return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0;
  }

  void PurgeInput() override {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
  }
  void PurgeOutput() override {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
  }

  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    if (fd_ < 0) return -1;
    return WriteFdAll(fd_, data, n, timeoutMs);
  }

  long Read(uint8_t* data, size_t n) override {
    if (fd_ < 0) return -1;
    if (n == 0) return 0;
    ssize_t r = ::read(fd_, data, n);
    if (r < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<long>(r);
  }

  int WaitReadable(int timeoutMs) override { return WaitReadableUs(static_cast<int64_t>(timeoutMs) * 1000); }

  // A negative time waits without end, as poll does.
  int WaitReadableUs(int64_t timeoutUs) override {
    const int fd = fd_.load();
    if (fd < 0) return -1;
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    const timespec ts = Span(timeoutUs);
    int r = ::ppoll(p, wake_ >= 0 ? 2 : 1, timeoutUs < 0 ? nullptr : &ts, nullptr);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    if (p[1].revents & POLLIN) {
      DrainWake();
      return 0;
    }
    if (p[0].revents & (POLLERR | POLLNVAL)) return -1;
    if (p[0].revents & POLLHUP) {
      // The other side hung up: what it sent before can still be read.
      int waiting = 0;
      return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 ? 1 : -1;
    }
    return (p[0].revents & POLLIN) ? 1 : 0;
  }

  long Waiting() override {
    const int fd = fd_.load();
    int waiting = 0;
    if (fd < 0) return -1;
    // The driver hands bytes over to the reader's buffer on a worker of its
    // own, which a busy machine may hold back for tens of ms; the count
    // alone does not see what it still holds. A look on the line has it
    // hand them over first.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 0);
    if (::ioctl(fd, FIONREAD, &waiting) != 0) return -1;
    return waiting > 0 ? waiting : 0;
  }

  bool Gone() override {
    const int fd = fd_.load();
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    if (p.revents & POLLNVAL) return true;
    if (!(p.revents & (POLLHUP | POLLERR))) return false;
    // Hung up, or in error: gone once nothing it sent before is left.
    int waiting = 0;
    return ::ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0;
  }

  int SleepUs(int64_t timeoutUs) override {
    if (wake_ < 0) return -1;
    pollfd p{wake_, POLLIN, 0};
    const timespec ts = Span(timeoutUs);
    if (::ppoll(&p, 1, &ts, nullptr) > 0) DrainWake();
    return 0;
  }

  void Wake() override {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }

  bool TakeLineErrors(uint32_t* errors) override {
    if (fd_ < 0) return false;
    *errors = 0;
    if (!hasCounters_) return true;  // a pseudo-terminal: no errors to tell
    serial_icounter_struct now{};
    // A device whose counters cannot be read any more is gone.
    if (!ReadCounters(&now)) return false;
    *errors = ErrorsSince(now);
    return true;
  }

  bool TakeLineStatus(LineStatus* status) override {
    if (fd_ < 0) return false;
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) return false;
    status->waiting = waiting > 0 ? static_cast<size_t>(waiting) : 0;
    status->errors = 0;
    // The driver's error counters, where it keeps them (real UARTs and most
    // USB adapters); a pseudo-terminal has none and reports no errors.
    serial_icounter_struct now{};
    if (ReadCounters(&now)) status->errors = ErrorsSince(now);
    return true;
  }

 private:
  static timespec Span(int64_t us) {
    if (us < 0) us = 0;
    return timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  }

  // The error bits of the counters that moved since the last reading.
  uint32_t ErrorsSince(const serial_icounter_struct& now) {
    uint32_t e = 0;
    if (now.overrun != last_.overrun) e |= kLineOverrun;
    if (now.frame != last_.frame) e |= kLineFraming;
    if (now.parity != last_.parity) e |= kLineParity;
    if (now.buf_overrun != last_.buf_overrun) e |= kLineBufferOverflow;
    if (now.brk != last_.brk) e |= kLineBreak;
    last_ = now;
    return e;
  }

  void DrainWake() {
    uint64_t n = 0;
    if (wake_ >= 0) (void)!::read(wake_, &n, sizeof n);
  }

  // False for a device without counters (a pseudo-terminal), which is then
  // not asked again until the next open.
  bool ReadCounters(serial_icounter_struct* c) {
    if (fd_ < 0 || !hasCounters_) return false;
    return ::ioctl(fd_, TIOCGICOUNT, c) == 0;
  }

  std::atomic<int> fd_{-1};
  const int wake_;  // eventfd that ends a wait (Wake)
  int rate_ = 0;
  bool hasCounters_ = false;
  serial_icounter_struct last_{};
};

}  // namespace

std::unique_ptr<SerialLine> MakeTermiosLine() { return std::make_unique<TermiosLine>(); }

}  // namespace tavi
