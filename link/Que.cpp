#include "link/Que.h"

#include <algorithm>
#include <cstring>

namespace tavi {

CQue::CQue(size_t capacity, size_t recordSize, uint8_t terminator)
    : bytes_(capacity * recordSize), term_(terminator), buf_(capacity * recordSize + 2, 0) {}

void CQue::Clear() {
  LockGuard g(lock_);
  std::fill(buf_.begin(), buf_.end(), 0);
  read_ = write_ = used_ = 0;
  taken_ = put_;  // what was dropped counts as taken
}

int CQue::Put(const void* msg, size_t n, uint64_t* endMark) {
  const auto* p = static_cast<const uint8_t*>(msg);
  if (!p || n == 0 || n > kQueMsgMax || p[n - 1] != term_) return -1;
  for (size_t i = 0; i < n; ++i)
    if (p[i] == 0 || (p[i] == term_ && i + 1 < n)) return -1;
  LockGuard g(lock_);
  if (used_ + n >= bytes_) return -1;  // strict: one byte always stays free
  const size_t first = std::min(n, bytes_ - write_);
  std::memcpy(buf_.data() + write_, p, first);
  std::memcpy(buf_.data(), p + first, n - first);
  write_ = (write_ + n) % bytes_;
  used_ += n;
  put_ += n;
  if (endMark) *endMark = put_;
  return 0;
}

int CQue::Get(char* out, size_t* len) {
  LockGuard g(lock_);
  if (len) *len = 0;
  if (used_ == 0) return -1;
  size_t k = 0;
  // Put only ever stores whole messages, so the terminator is always found
  // within the used bytes; the bounds only guard the caller's buffer.
  while (k < used_ && k < kQueMsgMax) {
    const uint8_t b = buf_[read_];
    out[k++] = static_cast<char>(b);
    read_ = (read_ + 1) % bytes_;
    if (b == term_) break;
  }
  out[k] = 0;
  used_ -= k;
  taken_ += k;
  if (len) *len = k;
  return 0;
}

uint64_t CQue::Taken() const {
  LockGuard g(lock_);
  return taken_;
}

size_t CQue::Used() const {
  LockGuard g(lock_);
  return used_;
}

}  // namespace tavi
