/*
 * Simulates a serial cable in memory: both ends and the pair hold one shared State, guarded by a
 * single mutex and signalled through one condition variable. A write queues bytes with their
 * arrival times towards the opposite end, where reads, purges and counts touch only bytes whose
 * time has come. The pair's switches edit the same State, so a test can change them while other
 * threads use the ends. Arrival times are 32-bit milliseconds that wrap, so they are compared by
 * signed difference.
 */
#include "platform/FakeLine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/Clock.h"

namespace tavi {

struct FakeLinePair::State {
  struct Byte {
    uint8_t value;
    uint32_t readyAt;
    int bps;  // the writer's rate when it wrote the byte
  };
  struct Direction {  // bytes travelling towards one end
    std::deque<Byte> queue;
    int delayMs = 0;
    int splitChunk = 0;
    int splitGapMs = 0;
    int dropNext = 0;
    // Index into the next write of the byte to flip; -1 when no corruption is armed.
    int corruptOffset = -1;
    uint8_t corruptMask = 0;
    uint32_t pendingErrors = 0;
  };
  mutable std::mutex m;
  std::condition_variable cv;
  // Indexed by the receiving end: what end 0 writes goes into toEnd[1].
  Direction toEnd[2];
  bool open[2] = {false, false};
  bool woken[2] = {false, false};  // a Wake not yet taken by a wait
  bool breakOn[2] = {false, false};
  int rate[2] = {0, 0};
  uint64_t written[2] = {0, 0};
  bool unplugged = false;
  bool taken[2] = {false, false};
};

namespace {

class FakeEnd final : public SerialLine {
 public:
  FakeEnd(std::shared_ptr<FakeLinePair::State> s, int end) : s_(std::move(s)), end_(end) {}
  ~FakeEnd() override { Close(); }

  bool Open(const std::string&, int bps, std::string* why) override {
    std::lock_guard<std::mutex> g(s_->m);
    if (s_->unplugged) {
      if (why) *why = "no such device";
      return false;
    }
    s_->open[end_] = true;
    // A wake left from before would make the first wait return 0 at once.
    s_->woken[end_] = false;
    s_->rate[end_] = bps;
    s_->toEnd[end_].queue.clear();
    return true;
  }
  void Close() override {
    std::lock_guard<std::mutex> g(s_->m);
    s_->open[end_] = false;
    s_->breakOn[end_] = false;
    // A wait running in another thread must look again to see the closed end and return -1.
    s_->cv.notify_all();
  }
  bool IsOpen() const override {
    std::lock_guard<std::mutex> g(s_->m);
    return s_->open[end_];
  }
  bool SetRate(int bps) override {
    std::lock_guard<std::mutex> g(s_->m);
    if (!s_->open[end_] || s_->unplugged) return false;
    s_->rate[end_] = bps;
    return true;
  }
  int Rate() const override {
    std::lock_guard<std::mutex> g(s_->m);
    return s_->rate[end_];
  }
  bool SetBreak(bool on) override {
    std::lock_guard<std::mutex> g(s_->m);
    if (!s_->open[end_] || s_->unplugged) return false;
    s_->breakOn[end_] = on;
    // The break reaches the other end as an error bit, raised on switching on only; it stays
    // pending until that end takes its line status.
    if (on) s_->toEnd[1 - end_].pendingErrors |= kLineBreak;
    return true;
  }
  void PurgeInput() override {
    std::lock_guard<std::mutex> g(s_->m);
    // Only what has arrived is discarded; bytes still on the wire come later.
    auto& q = s_->toEnd[end_].queue;
    // With now 0xFFFFFFFE and readyAt 5 the difference is -7, so the byte counts as 7 ms away even
    // though the clock wraps in between.
    const uint32_t now = TimeGetMs();
    while (!q.empty() && static_cast<int32_t>(now - q.front().readyAt) >= 0) q.pop_front();
  }
  void PurgeOutput() override {}

  long Write(const uint8_t* data, size_t n, int) override {
    std::lock_guard<std::mutex> g(s_->m);
    if (!s_->open[end_] || s_->unplugged) return -1;
    auto& d = s_->toEnd[1 - end_];
    // Counted before the drop switch acts: a write of 10 bytes with 3 to drop adds 10 here and
    // returns 10, but queues 7.
    s_->written[end_] += n;
    const uint32_t now = TimeGetMs();
    uint32_t base = now + static_cast<uint32_t>(d.delayMs);
    // After the delay is lowered, new bytes could be due before queued ones. If the last queued
    // byte is due at 1050 and base is 1000, base becomes 1050. This keeps the queue in arrival
    // order, which lets readers look at the front alone.
    if (!d.queue.empty() && static_cast<int32_t>(d.queue.back().readyAt - base) > 0)
      base = d.queue.back().readyAt;  // bytes never overtake each other
    for (size_t i = 0; i < n; ++i) {
      // A dropped byte still uses up its index, so the corrupt offset and the split pieces count
      // positions in the caller's buffer. Drops left over carry into later writes.
      if (d.dropNext > 0) {
        --d.dropNext;
        continue;
      }
      uint8_t v = data[i];
      if (d.corruptOffset == static_cast<int>(i)) v ^= d.corruptMask;
      uint32_t at = base;
      // Integer division gives the piece number: with chunk 4 and gap 10, bytes 0 to 3 arrive at
      // base, 4 to 7 at base + 10, and byte 8 at base + 20.
      if (d.splitChunk > 0)
        at += static_cast<uint32_t>(static_cast<int>(i) / d.splitChunk * d.splitGapMs);
      d.queue.push_back({v, at, s_->rate[end_]});
    }
    // Disarmed after one write, even when the offset lay beyond its end.
    d.corruptOffset = -1;
    s_->cv.notify_all();
    return static_cast<long>(n);
  }

  long Read(uint8_t* data, size_t n) override { return Take(data, nullptr, n); }

  long ReadStamped(uint8_t* data, LineByteStamp* stamps, size_t n) override { return Take(data, stamps, n); }

  int WaitReadable(int timeoutMs) override { return WaitReadableUs(static_cast<int64_t>(timeoutMs) * 1000); }

  // Returns 1 when a byte can be read, 0 on timeout or wake, -1 when closed or unplugged. A
  // pending wake is taken before data is looked at, so 0 does not mean the queue is empty. A
  // negative timeout polls once.
  int WaitReadableUs(int64_t timeoutUs) override {
    std::unique_lock<std::mutex> lk(s_->m);
    const uint64_t end = TimeGetUs() + static_cast<uint64_t>(std::max<int64_t>(timeoutUs, 0));
    for (;;) {
      if (!s_->open[end_] || s_->unplugged) return -1;  // as a tty that hung up
      if (s_->woken[end_]) {
        s_->woken[end_] = false;
        return 0;
      }
      auto& q = s_->toEnd[end_].queue;
      if (!q.empty() && static_cast<int32_t>(TimeGetMs() - q.front().readyAt) >= 0) return 1;
      const uint64_t now = TimeGetUs();
      if (now >= end) return 0;
      uint64_t wait = end - now;
      // The first byte is ready once the ms clock reaches its time.
      if (!q.empty()) {
        // At now = 1000300 us with a byte due at 1002 ms, aheadMs is 2 and the wait is 2000 - 300
        // = 1700 us, ending exactly on the millisecond.
        const int32_t aheadMs = static_cast<int32_t>(q.front().readyAt - static_cast<uint32_t>(now / 1000u));
        if (aheadMs > 0) wait = std::min<uint64_t>(wait, uint64_t(aheadMs) * 1000u - now % 1000u);
      }
      // The 50 us floor keeps tiny remainders from spinning the loop. The wait may end early for
      // any notification, so the loop tests everything again.
      s_->cv.wait_for(lk, std::chrono::microseconds(std::max<uint64_t>(wait, 50)));
    }
  }

  int SleepUs(int64_t timeoutUs) override {
    std::unique_lock<std::mutex> lk(s_->m);
    if (!s_->open[end_]) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<int64_t>(timeoutUs, 0));
    // Only a wake ends the sleep early; arriving bytes, a close or an unplug notify too, but the
    // predicate sends it back to sleep.
    s_->cv.wait_until(lk, end, [&] { return s_->woken[end_]; });
    s_->woken[end_] = false;
    return 0;
  }

  void Wake() override {
    std::lock_guard<std::mutex> g(s_->m);
    // The flag remembers a wake given before the wait starts; several wakes collapse into one.
    s_->woken[end_] = true;
    s_->cv.notify_all();
  }

  bool Gone() override {
    std::lock_guard<std::mutex> g(s_->m);
    return s_->open[end_] && s_->unplugged;
  }

  bool TakeLineStatus(LineStatus* status) override {
    std::lock_guard<std::mutex> g(s_->m);
    if (!s_->open[end_] || s_->unplugged) return false;
    auto& d = s_->toEnd[end_];
    // Reading the status clears the errors, so they are reported once; a failed call leaves them
    // pending.
    status->errors = d.pendingErrors;
    d.pendingErrors = 0;
    status->waiting = ArrivedLocked();
    return true;
  }

  long Waiting() override {
    std::lock_guard<std::mutex> g(s_->m);
    if (!s_->open[end_] || s_->unplugged) return -1;
    return static_cast<long>(ArrivedLocked());
  }

 private:
  // How many of the bytes towards this end have arrived; under the lock.
  size_t ArrivedLocked() const {
    const uint32_t now = TimeGetMs();
    size_t n = 0;
    for (const auto& b : s_->toEnd[end_].queue) {
      if (static_cast<int32_t>(now - b.readyAt) < 0) break;
      ++n;
    }
    return n;
  }

  // The bytes that have arrived, of one rate at a time: a reader that
  // follows the writer's rate changes meets each change between two
  // reads, as a UART switched between the two would. stamps may be null.
  long Take(uint8_t* data, LineByteStamp* stamps, size_t n) {
    std::lock_guard<std::mutex> g(s_->m);
    // Unplugging does not fail a read: bytes already queued can still be taken once due. With
    // nothing due the result is 0, without waiting.
    if (!s_->open[end_]) return -1;
    auto& q = s_->toEnd[end_].queue;
    const uint32_t now = TimeGetMs();
    size_t got = 0;
    int bps = 0;
    while (got < n && !q.empty() && static_cast<int32_t>(now - q.front().readyAt) >= 0) {
      // With three bytes written at 9600 and two at 19200, a read of 10 returns 3 and the next
      // returns 2.
      if (got > 0 && q.front().bps != bps) break;
      bps = q.front().bps;
      if (stamps) stamps[got] = {q.front().readyAt, bps};
      data[got++] = q.front().value;
      q.pop_front();
    }
    return static_cast<long>(got);
  }

  std::shared_ptr<FakeLinePair::State> s_;
  int end_;
};

// Any end other than 0 counts as 1, so the array indices stay in range.
int Clamp(int end) { return end == 0 ? 0 : 1; }

}  // namespace

FakeLinePair::FakeLinePair() : s_(std::make_shared<State>()) {}
FakeLinePair::~FakeLinePair() = default;

std::unique_ptr<SerialLine> FakeLinePair::TakeEnd(int end) {
  end = Clamp(end);
  std::lock_guard<std::mutex> g(s_->m);
  // The mark is not cleared when an end is destroyed, so a second request for it gets nullptr.
  if (s_->taken[end]) return nullptr;
  s_->taken[end] = true;
  return std::make_unique<FakeEnd>(s_, end);
}

void FakeLinePair::SetDelayMs(int from, int ms) {
  std::lock_guard<std::mutex> g(s_->m);
  // Applied when bytes are written; those already queued keep their times.
  s_->toEnd[1 - Clamp(from)].delayMs = std::max(ms, 0);
}

void FakeLinePair::SetSplit(int from, int chunk, int gapMs) {
  std::lock_guard<std::mutex> g(s_->m);
  auto& d = s_->toEnd[1 - Clamp(from)];
  d.splitChunk = std::max(chunk, 0);
  d.splitGapMs = std::max(gapMs, 0);
}

void FakeLinePair::DropNext(int from, int bytes) {
  std::lock_guard<std::mutex> g(s_->m);
  s_->toEnd[1 - Clamp(from)].dropNext = std::max(bytes, 0);
}

void FakeLinePair::CorruptNext(int from, int offset, uint8_t xorMask) {
  std::lock_guard<std::mutex> g(s_->m);
  auto& d = s_->toEnd[1 - Clamp(from)];
  d.corruptOffset = offset;
  d.corruptMask = xorMask;
}

void FakeLinePair::RaiseLineErrors(int to, uint32_t bits) {
  std::lock_guard<std::mutex> g(s_->m);
  s_->toEnd[Clamp(to)].pendingErrors |= bits;
}

void FakeLinePair::SetUnplugged(bool unplugged) {
  std::lock_guard<std::mutex> g(s_->m);
  // Open flags, rates and queues are left alone, so an open end works again after replugging
  // without a new Open.
  s_->unplugged = unplugged;
  s_->cv.notify_all();
}

bool FakeLinePair::BreakOn(int end) const {
  std::lock_guard<std::mutex> g(s_->m);
  return s_->breakOn[Clamp(end)];
}

int FakeLinePair::Rate(int end) const {
  std::lock_guard<std::mutex> g(s_->m);
  return s_->rate[Clamp(end)];
}

uint64_t FakeLinePair::BytesWritten(int end) const {
  std::lock_guard<std::mutex> g(s_->m);
  return s_->written[Clamp(end)];
}

}  // namespace tavi
