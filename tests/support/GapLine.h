#pragma once
// The link's end of a line, noting the time from the last read that brought
// reply bytes to the next request written (us), for tests of the quiet time
// the link keeps after a reply; and how far past that read the link's last
// wait on the microsecond clock (WaitReadableUs, SleepUs: the waits for the
// gap before a request) was asked to end.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/ForwardingLine.h"

namespace tavi::test {

class GapLine final : public ForwardingLine {
 public:
  explicit GapLine(std::unique_ptr<SerialLine> inner) : ForwardingLine(std::move(inner)) {}
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    const uint64_t t = TimeGetUs();
    {
      std::lock_guard<std::mutex> g(m_);
      if (lastReadUs_ > 0) {
        gapsUs_.push_back(t - lastReadUs_);
        waitEndsUs_.push_back(waitEndUs_ > lastReadUs_ ? waitEndUs_ - lastReadUs_ : 0);
      }
      lastReadUs_ = waitEndUs_ = 0;
    }
    return Inner().Write(data, n, timeoutMs);
  }
  long Read(uint8_t* data, size_t n) override {
    const long r = Inner().Read(data, n);
    if (r > 0) {
      std::lock_guard<std::mutex> g(m_);
      lastReadUs_ = TimeGetUs();
      waitEndUs_ = 0;
    }
    return r;
  }
  int WaitReadableUs(int64_t timeoutUs) override {
    NoteWait(timeoutUs);
    return Inner().WaitReadableUs(timeoutUs);
  }
  int SleepUs(int64_t timeoutUs) override {
    NoteWait(timeoutUs);
    return Inner().SleepUs(timeoutUs);
  }
  // The gaps so far, oldest first, and beside each how long after the last
  // read the link's last microsecond wait before the request was asked to
  // end (0: no such wait); the next request written starts afresh.
  struct SGaps {
    std::vector<uint64_t> gapsUs;
    std::vector<uint64_t> waitEndsUs;
  };
  SGaps TakeGaps() {
    std::lock_guard<std::mutex> g(m_);
    lastReadUs_ = waitEndUs_ = 0;
    return {std::exchange(gapsUs_, {}), std::exchange(waitEndsUs_, {})};
  }
  std::vector<uint64_t> TakeGapsUs() { return TakeGaps().gapsUs; }

 private:
  void NoteWait(int64_t timeoutUs) {
    const uint64_t end = TimeGetUs() + static_cast<uint64_t>(std::max<int64_t>(timeoutUs, 0));
    std::lock_guard<std::mutex> g(m_);
    if (lastReadUs_ > 0) waitEndUs_ = std::max(waitEndUs_, end);
  }

  std::mutex m_;
  uint64_t lastReadUs_ = 0;
  uint64_t waitEndUs_ = 0;          // the latest end asked of a wait since the last read
  std::vector<uint64_t> gapsUs_;    // from the last byte read to the next request
  std::vector<uint64_t> waitEndsUs_;  // from the last byte read to the end asked of the last wait
};

}  // namespace tavi::test
