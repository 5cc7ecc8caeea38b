/*
 * Opens a pseudo-terminal pair through which another program can talk to the simulator as if over
 * a serial port, with an optional symbolic link as a stable path to the slave. CSimPty owns the
 * descriptors and the link; the line from TakeMasterLine only borrows the descriptor numbers and
 * adds an eventfd of its own to interrupt a wait. Open must succeed before a line can be taken,
 * and the line must not be used past Close or a second Open, since the numbers may by then belong
 * to something else.
 */
#include "sim/SimPty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"

namespace tavi::sim {

namespace {

// The master end. It shares nothing with CSimPty but two descriptors that
// CSimPty keeps open for as long as it lives.
class PtyMasterLine final : public SerialLine {
 public:
  PtyMasterLine(int master, int slaveKeep)
      : fd_(master), slaveKeep_(slaveKeep), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~PtyMasterLine() override {
    if (wake_ >= 0) ::close(wake_);
  }

  bool Open(const std::string&, int, std::string*) override { return fd_ >= 0; }
  void Close() override {}
  bool IsOpen() const override { return fd_ >= 0; }
  bool SetRate(int) override { return true; }
  // Follows the other program: both ends share one termios, so a speed set on the slave is read
  // here. After HangUp the descriptor is a socket, tcgetattr fails and 9600 is returned.
  int Rate() const override {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return 9600;
    const int bps = TermiosSpeedToBps(::cfgetospeed(&t));
    return bps ? bps : 9600;
  }
  bool SetBreak(bool) override { return true; }
  void PurgeInput() override { ::tcflush(fd_, TCIFLUSH); }
  void PurgeOutput() override {}

  long Write(const uint8_t* data, size_t n, int timeoutMs) override { return WriteFdAll(fd_, data, n, timeoutMs); }

  long Read(uint8_t* data, size_t n) override {
    const ssize_t r = ::read(fd_, data, n);
    // EIO is what a master reads while no slave is open, so it counts as no data, not as a broken
    // line.
    if (r < 0) return (errno == EAGAIN || errno == EINTR || errno == EIO) ? 0 : -1;
    return static_cast<long>(r);
  }

  int WaitReadable(int timeoutMs) override {
    AllowReopen();
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int r = ::poll(p, wake_ >= 0 ? 2 : 1, timeoutMs);
    if (r <= 0) return r < 0 && errno != EINTR ? -1 : 0;
    // A wake wins over waiting data: the counter is emptied, or the next poll would return at
    // once, and the data is found by the next call. Without an eventfd this entry is not polled
    // and its revents stays 0.
    if (p[1].revents & POLLIN) {
      uint64_t n = 0;
      (void)!::read(wake_, &n, sizeof n);
      return 0;
    }
    return (p[0].revents & POLLIN) ? 1 : 0;
  }

  void Wake() override {
    const uint64_t one = 1;
    if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
  }

  bool TakeLineStatus(LineStatus* st) override {
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) return false;
    st->errors = 0;
    st->waiting = waiting > 0 ? static_cast<size_t>(waiting) : 0;
    return true;
  }

 private:
  // The program marks its open of the slave exclusive. Because the
  // simulator keeps the slave open, that mark would outlive the program's
  // close and refuse its next open; it is lifted now and then.
  void AllowReopen() {
    const uint32_t now = TimeGetMs();
    if (DiffTimeMs(now, lastNxcl_) < 200) return;
    // At most one ioctl per 200 ms, however often the reader polls.
    lastNxcl_ = now;
    ::ioctl(slaveKeep_, TIOCNXCL);
  }

  int fd_;
  int slaveKeep_;
  int wake_;
  uint32_t lastNxcl_ = 0;
};

}  // namespace

CSimPty::~CSimPty() { Close(); }

bool CSimPty::Open(const std::string& linkPath, std::string* why) {
  Close();
  // The message is built before Close, whose system calls may change errno.
  auto fail = [&](const char* what) {
    if (why) *why = std::string(what) + ": " + std::strerror(errno);
    Close();
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("unlockpt");
  char name[128] = {};
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slave_ = name;
  slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slaveKeep_ < 0) return fail("open slave");
  // Raw from the start: no echo, no line editing, 8 bits.
  termios t{};
  if (::tcgetattr(slaveKeep_, &t) != 0) return fail("tcgetattr");
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  if (::tcsetattr(slaveKeep_, TCSANOW, &t) != 0) return fail("tcsetattr");
  if (!linkPath.empty()) {
    struct stat st{};
    if (::lstat(linkPath.c_str(), &st) == 0) {
      // Only a symbolic link, such as one left by an earlier run, is replaced; a real file or
      // device stays. lstat succeeded here, so errno is set by hand for the message.
      if (!S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        return fail("link path is taken");
      }
      ::unlink(linkPath.c_str());
    }
    if (::symlink(name, linkPath.c_str()) != 0) return fail("symlink");
    // Remembered only once created, so that Close never unlinks a path this object did not make.
    link_ = linkPath;
  }
  return true;
}

void CSimPty::Close() {
  if (!link_.empty()) {
    ::unlink(link_.c_str());
    link_.clear();
  }
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  if (master_ >= 0) ::close(master_);
  if (quiet_ >= 0) ::close(quiet_);
  slaveKeep_ = master_ = quiet_ = -1;
  slave_.clear();
}

// Puts one end of a socket pair under the master's descriptor number, so a line already taken
// keeps working and simply hears nothing. Works once per Open: quiet_ marks it done.
bool CSimPty::HangUp() {
  if (master_ < 0 || quiet_ >= 0) return false;
  int sv[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) != 0) return false;
  // The last reference to the master goes: the kernel hangs the slave up.
  const bool ok = ::dup3(sv[0], master_, O_CLOEXEC) == master_;
  ::close(sv[0]);
  if (!ok) {
    ::close(sv[1]);
    return false;
  }
  // The peer stays open, or reads on the line would report end of file instead of no data.
  quiet_ = sv[1];
  return true;
}

std::unique_ptr<SerialLine> CSimPty::TakeMasterLine() {
  if (master_ < 0) return nullptr;
  return std::make_unique<PtyMasterLine>(master_, slaveKeep_);
}

}  // namespace tavi::sim
