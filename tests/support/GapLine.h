#pragma once
// The link's end of a line, noting the time from the last read that brought
// reply bytes to the next request written (us), for tests of the quiet time
// the link keeps after a reply.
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
      if (lastReadUs_ > 0) gapsUs_.push_back(t - lastReadUs_);
      lastReadUs_ = 0;
    }
    return Inner().Write(data, n, timeoutMs);
  }
  long Read(uint8_t* data, size_t n) override {
    const long r = Inner().Read(data, n);
    if (r > 0) {
      std::lock_guard<std::mutex> g(m_);
      lastReadUs_ = TimeGetUs();
    }
    return r;
  }
  // The gaps so far, oldest first; the next request written starts afresh.
  std::vector<uint64_t> TakeGapsUs() {
    std::lock_guard<std::mutex> g(m_);
    lastReadUs_ = 0;
    return std::exchange(gapsUs_, {});
  }

 private:
  std::mutex m_;
  uint64_t lastReadUs_ = 0;
  std::vector<uint64_t> gapsUs_;  // from the last byte read to the next request
};

}  // namespace tavi::test
