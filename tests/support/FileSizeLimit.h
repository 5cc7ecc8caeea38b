#pragma once
// Lowers the process's file size limit for the lifetime of the object, so
// that a write fails part-way (the signal such a write raises is ignored
// meanwhile); the limit and the signal's handler are put back afterwards.
#include <sys/resource.h>

#include <csignal>

namespace tavi::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ok_ = getrlimit(RLIMIT_FSIZE, &before_) == 0;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before_;
    small.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // The limit is in force.
  bool Ok() const { return ok_; }

 private:
  rlimit before_{};
  void (*handler_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace tavi::test
