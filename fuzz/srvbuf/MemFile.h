#pragma once
// A fuzz input as a file on disk, for the targets that go through the
// program's own reading path: one memory file, rewritten for every input.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>

#include <cstddef>
#include <cstdint>

namespace tavi::fuzz {

class MemFile {
 public:
  explicit MemFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;
  ~MemFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The file's path, or empty when no memory file could be made.
  QString Path() const { return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_); }
  bool Write(const uint8_t* data, size_t size) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    return size == 0 || ::pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
};

}  // namespace tavi::fuzz
