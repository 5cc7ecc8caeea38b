#pragma once
// A byte ring queue of messages ended by a terminator byte, shared by one
// producer side (request builders on the UI thread) and one consumer (the
// communication thread). Every operation takes the queue's own lock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Clock.h"

namespace tavi {

// Longest message, terminator included, that Get hands out in one piece.
constexpr size_t kQueMsgMax = 4999;
// Size of the caller's buffer for Get: the message and a NUL behind it.
constexpr size_t kQueGetBuf = 5000;

class CQue {
 public:
  // capacity records of recordSize bytes; the queue holds at most
  // capacity x recordSize - 1 bytes of messages.
  CQue(size_t capacity, size_t recordSize, uint8_t terminator);
  CQue(const CQue&) = delete;
  CQue& operator=(const CQue&) = delete;

  void Clear();

  // Appends one whole message of n bytes. The message must end in the
  // terminator, hold no other terminator and no NUL, and be at most
  // kQueMsgMax bytes; anything else is refused, so a bad text can never be
  // merged with, or split into, neighbouring messages. 0 when queued; -1 when
  // refused or when it does not fit (nothing is queued then). endMark
  // (optional) receives the message's end as a count of bytes ever queued:
  // the message has been taken (or cleared) once Taken() reaches it.
  int Put(const void* msg, size_t n, uint64_t* endMark = nullptr);

  // Takes the oldest message into out (at least kQueGetBuf bytes) with a NUL
  // behind it; *len (optional) receives its length, terminator included.
  // 0, or -1 when the queue is empty.
  int Get(char* out, size_t* len = nullptr);

  size_t Used() const;
  // Bytes ever taken out or cleared away.
  uint64_t Taken() const;
  size_t Capacity() const { return bytes_; }

 private:
  mutable RecursiveLock lock_;
  size_t bytes_;  // capacity in bytes
  uint8_t term_;
  std::vector<uint8_t> buf_;
  size_t read_ = 0;
  size_t write_ = 0;
  size_t used_ = 0;
  uint64_t put_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace tavi
