#include "sim/SimServer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/Clock.h"

namespace tavi::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds that n bytes take on the wire at bps (10 bits a byte).
int64_t WireUs(size_t n, int bps) { return bps > 0 ? static_cast<int64_t>(n) * 10'000'000 / bps : 0; }

}  // namespace

CSimServer::CSimServer(CSimBus& bus, std::unique_ptr<SerialLine> line)
    : CSimServer(std::make_unique<CSimRtuFrontEnd>(bus), std::move(line)) {}

CSimServer::CSimServer(std::unique_ptr<ISimFrontEnd> frontEnd, std::unique_ptr<SerialLine> line)
    : front_(std::move(frontEnd)), line_(std::move(line)) {}

CSimServer::~CSimServer() { Stop(); }

void CSimServer::SetRateSource(std::function<int()> rate) {
  std::lock_guard<std::mutex> g(cfgLock_);
  rate_ = std::move(rate);
}

void CSimServer::SetTrace(std::function<void(bool, const uint8_t*, size_t)> trace) {
  std::lock_guard<std::mutex> g(cfgLock_);
  trace_ = std::move(trace);
}

void CSimServer::Start() {
  if (th_.joinable()) return;
  stop_.store(false);
  th_ = std::thread([this] { Run(); });
}

void CSimServer::Stop() {
  stop_.store(true);
  if (th_.joinable()) th_.join();
}

int CSimServer::CurrentRate() {
  std::lock_guard<std::mutex> g(cfgLock_);
  const int r = rate_ ? rate_() : line_->Rate();
  return r > 0 ? r : 9600;
}

void CSimServer::Run() {
  // Replies leave on time, as a controller's would: no timer slack, and
  // ahead of ordinary work where the system allows it.
  SetPreciseWaits();
  RaiseThreadPriority();
  constexpr size_t kChunk = 4096;
  std::vector<uint8_t> chunk(kChunk);
  std::vector<LineByteStamp> when(kChunk);
  std::vector<SExchange> ready;
  while (!stop_.load()) {
    if (line_->WaitReadable(2) < 0) {
      SleepMs(2);
      continue;
    }
    const long r = line_->ReadStamped(chunk.data(), when.data(), kChunk);
    ready.clear();
    const int rate = CurrentRate();
    if (r <= 0) {
      front_->Feed(nullptr, 0, TimeGetMs(), rate, &ready);
    } else {
      // The bytes as they came: each run of one time and rate at that time,
      // so that a late read costs time, never a frame. Where the line keeps
      // no times (a pseudo-terminal) they all came now, at the line's rate.
      for (long i = 0, j = 0; i < r; i = j) {
        while (j < r && when[j].atMs == when[i].atMs && when[j].bps == when[i].bps) ++j;
        front_->Feed(chunk.data() + i, static_cast<size_t>(j - i), when[i].atMs, when[i].bps > 0 ? when[i].bps : rate,
                     &ready);
      }
    }
    badFrames_.store(front_->BadFrames());
    for (const SExchange& x : ready) Answer(x);
  }
}

void CSimServer::Answer(const SExchange& x) {
  framesIn_.fetch_add(1);
  const uint8_t* frame = x.Request.data();
  const size_t n = x.Request.size();
  std::function<void(bool, const uint8_t*, size_t)> trace;
  {
    std::lock_guard<std::mutex> g(cfgLock_);
    trace = trace_;
  }
  if (trace) trace(true, frame, n);
  // The request was whole when the poll that brought its last byte
  // returned; the reply is timed from then.
  const auto t0 = Clock::now();
  const SReplyPlan& plan = x.Plan;
  if (plan.Pieces.empty()) {
    framesDone_.fetch_add(1);
    return;
  }
  const bool paced = pacing_.load();
  const int bps = CurrentRate();
  auto at = t0;
  // On a real line the request only now finished arriving, and the reply
  // may only start after 3.5 character times of silence.
  if (paced) at += std::chrono::microseconds(WireUs(n, bps) + WireUs(1, bps) * 35 / 10);
  for (const SPiece& p : plan.Pieces) {
    at += std::chrono::milliseconds(p.DelayMs);
    if (!paced) {
      std::this_thread::sleep_until(at);
      line_->Write(p.Data.data(), p.Data.size(), 1000);
      continue;
    }
    // At most about a millisecond's worth of bytes at a time, each piece
    // handed over once its last bit would have left the wire.
    const size_t step = static_cast<size_t>(bps / 10000 > 0 ? bps / 10000 : 1);
    for (size_t i = 0; i < p.Data.size(); i += step) {
      const size_t k = std::min(step, p.Data.size() - i);
      at += std::chrono::microseconds(WireUs(k, bps));
      std::this_thread::sleep_until(at);
      line_->Write(p.Data.data() + i, k, 1000);
    }
  }
  if (trace)
    for (const SPiece& p : plan.Pieces) trace(false, p.Data.data(), p.Data.size());
  framesDone_.fetch_add(1);
}

}  // namespace tavi::sim
