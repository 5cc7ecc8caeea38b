#include "sim/SimServer.h"

#include <algorithm>
#include <vector>

#include "platform/Clock.h"

namespace tavi::sim {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Microseconds that n bytes take on the wire at bps (10 bits a byte).
int64_t WireUs(size_t n, int bps) { return bps > 0 ? static_cast<int64_t>(n) * 10'000'000 / bps : 0; }

// The instant of a byte stamp (TimeGetMs, the same clock in whole ms).
std::chrono::steady_clock::time_point StampTime(uint32_t atMs) {
  const int64_t nowMs =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const auto back = static_cast<int32_t>(static_cast<uint32_t>(nowMs) - atMs);
  return std::chrono::steady_clock::time_point(milliseconds(nowMs - back));
}

// Bytes paced out at a time: about a millisecond's worth.
size_t PaceStep(int bps) { return static_cast<size_t>(bps / 10000 > 0 ? bps / 10000 : 1); }

}  // namespace

std::string FormatSimLate(const SSimLate& late) {
  auto ms = [](int64_t us) { return std::to_string((us + 500) / 1000); };
  return "tavi-sim: late reply to station " + std::to_string(late.Station) + ": due " + ms(late.DueUs) +
         " ms after the request, began " + ms(late.BeganUs) + " ms after it";
}

namespace {
// The bytes in hexadecimal, without spaces.
std::string HexText(const Bytes& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  return hex;
}
}  // namespace

std::string FormatSimReply(const SSimLate& reply) {
  const std::string hex = HexText(reply.Request);
  return "station " + std::to_string(reply.Station) + " request " + hex + " read " + std::to_string(reply.Read) +
         " arrived_us " + std::to_string(reply.ArrivedAtUs) + " asked_us " + std::to_string(reply.AskedUs) +
         " due_us " + std::to_string(reply.DueUs) + " began_us " + std::to_string(reply.BeganAtUs) +
         " due_end_us " + std::to_string(reply.DueEndAtUs) + " ended_us " + std::to_string(reply.EndedAtUs) + " reply " + HexText(reply.Reply) + (reply.Altered ? " altered" : "");
}

std::string FormatSimDropped(const SSimDropped& dropped) {
  return "dropped " + HexText(dropped.Data) + " read_us " + std::to_string(dropped.ReadAtUs);
}

std::string FormatSimTaken(const SSimTaken& taken) {
  return "station " + std::to_string(taken.Station) + " took " + HexText(taken.Request) + " read " +
         std::to_string(taken.Read) +
         " arrived_us " + std::to_string(taken.ArrivedAtUs) + (taken.Answered ? "" : " unanswered");
}

CSimServer::CSimServer(CSimBus& bus, std::unique_ptr<SerialLine> line)
    : CSimServer(std::make_unique<CSimRtuFrontEnd>(bus), std::move(line)) {}

CSimServer::CSimServer(std::unique_ptr<ISimFrontEnd> frontEnd, std::unique_ptr<SerialLine> line)
    : front_(std::move(frontEnd)), line_(std::move(line)) {}

CSimServer::~CSimServer() { Stop(); }

void CSimServer::SetRateSource(std::function<int()> rate) {
  std::lock_guard<std::mutex> g(cfgLock_);
  rate_ = std::move(rate);
}

void CSimServer::SetAnswerMs(int lo, int hi) {
  answerLoMs_.store(std::max(lo, 0));
  answerHiMs_.store(std::max({lo, hi, 0}));
}

void CSimServer::SetTrace(std::function<void(bool, const uint8_t*, size_t)> trace) {
  std::lock_guard<std::mutex> g(cfgLock_);
  trace_ = std::move(trace);
}

void CSimServer::SetLateHook(std::function<void(const SSimLate&)> hook) {
  std::lock_guard<std::mutex> g(cfgLock_);
  lateHook_ = std::move(hook);
}

void CSimServer::SetDropHook(std::function<void(const SSimDropped&)> hook) {
  std::lock_guard<std::mutex> g(cfgLock_);
  dropHook_ = std::move(hook);
}

void CSimServer::SetTakeHook(std::function<void(const SSimTaken&)> hook) {
  std::lock_guard<std::mutex> g(cfgLock_);
  takeHook_ = std::move(hook);
}

void CSimServer::Start() {
  if (reader_.joinable()) return;
  stop_.store(false);
  writer_ = std::thread([this] { Write(); });
  reader_ = std::thread([this] { Read(); });
}

void CSimServer::Stop() {
  stop_.store(true);
  {
    std::lock_guard<std::mutex> g(pendLock_);
    pendCv_.notify_all();
  }
  if (reader_.joinable()) reader_.join();
  if (writer_.joinable()) writer_.join();
  std::lock_guard<std::mutex> g(pendLock_);
  pending_.clear();
  held_.clear();
}

int CSimServer::CurrentRate() {
  std::lock_guard<std::mutex> g(cfgLock_);
  const int r = rate_ ? rate_() : line_->Rate();
  return r > 0 ? r : 9600;
}

void CSimServer::Trace(bool rx, const uint8_t* p, size_t n) {
  std::function<void(bool, const uint8_t*, size_t)> trace;
  {
    std::lock_guard<std::mutex> g(cfgLock_);
    trace = trace_;
  }
  if (!trace) return;
  std::lock_guard<std::mutex> g(traceLock_);
  trace(rx, p, n);
}

void CSimServer::Read() {
  // Requests are taken as they come, as a controller's would: no timer
  // slack, and ahead of ordinary work where the system allows it.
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
    if (std::vector<Bytes> dropped = front_->TakeDropped(); !dropped.empty()) {
      std::function<void(const SSimDropped&)> hook;
      {
        std::lock_guard<std::mutex> g(cfgLock_);
        hook = dropHook_;
      }
      const uint64_t atUs = TimeGetUs();
      if (hook)
        for (Bytes& d : dropped) hook({std::move(d), atUs});
    }
    for (SExchange& x : ready) Take(x);
  }
}

void CSimServer::Take(SExchange& x) {
  const uint64_t read = framesIn_.fetch_add(1) + 1;
  const size_t n = x.Request.size();
  Trace(true, x.Request.data(), n);
  const Clock::time_point arrived = StampTime(x.AtMs);
  {
    std::function<void(const SSimTaken&)> hook;
    {
      std::lock_guard<std::mutex> g(cfgLock_);
      hook = takeHook_;
    }
    if (hook) {
      SSimTaken t;
      t.Station = x.Station;
      t.Request = x.Request;
      t.ArrivedAtUs =
          static_cast<uint64_t>(std::chrono::duration_cast<microseconds>(arrived.time_since_epoch()).count());
      t.Read = read;
      t.Answered = !x.Plan.Pieces.empty();
      hook(t);
    }
  }
  if (x.Plan.Pieces.empty()) {
    framesDone_.fetch_add(1);
    std::lock_guard<std::mutex> g(pendLock_);
    ReadNext(x.Station);
    pendCv_.notify_all();
    return;
  }
  SPending p;
  p.Paced = pacing_.load();
  p.Bps = CurrentRate();
  p.Station = x.Station;
  p.Request = x.Request;
  p.Read = read;
  p.Arrived = arrived;
  p.Start = p.Arrived;
  // The controller's own time to answer.
  if (const int hi = answerHiMs_.load(); hi > 0)
    p.Start += milliseconds(std::uniform_int_distribution<int>(std::min(answerLoMs_.load(), hi), hi)(answerRng_));
  // On a real line the request only now finished arriving, and the reply
  // may only start after 3.5 character times of silence.
  if (p.Paced) p.Start += microseconds(WireUs(n, p.Bps) + WireUs(1, p.Bps) * 35 / 10);
  const SPiece& first = x.Plan.Pieces.front();
  p.Due = p.Start + milliseconds(first.DelayMs);
  if (p.Paced) p.Due += microseconds(WireUs(std::min(PaceStep(p.Bps), first.Data.size()), p.Bps));
  p.Plan = std::move(x.Plan);
  std::unique_lock<std::mutex> g(pendLock_);
  if (!held_.empty() || p.Plan.Hold != EHold::kNone) {
    Place(std::move(p));
    pendCv_.notify_all();
    return;
  }
  // A controller answers its requests one at a time, in the order it read
  // them: a reply never leaves before one of its station's read before it.
  Clock::time_point after = StationDue(p.Station);
  if (after > p.Due) {
    p.HeldBack = after - p.Due;
    p.Start += p.HeldBack;
    p.Due = after;
  }
  g.unlock();
  // A reply of one piece due now, with none waiting before it, goes out
  // from here: no hand-over to the writing thread to wait for.
  if (p.Plan.Pieces.size() == 1 && !p.Paced && p.Due <= Clock::now()) {
    std::unique_lock<std::mutex> w(writeLock_, std::try_to_lock);
    bool idle = false;
    if (w.owns_lock()) {
      std::lock_guard<std::mutex> g(pendLock_);
      idle = pending_.empty() && !writerHolds_;
    }
    if (idle) {
      Send(p);
      return;
    }
  }
  g.lock();
  pending_.emplace(p.Due, std::move(p));
  pendCv_.notify_all();
}

CSimServer::Clock::time_point CSimServer::StationDue(int station) const {
  Clock::time_point after = writerHolds_ && writerStation_ == station ? writerDue_ : Clock::time_point::min();
  for (const auto& [due, q] : pending_)
    if (q.Station == station) after = std::max(after, due);
  return after;
}

void CSimServer::ReadNext(int station) {
  const auto h = held_.find(station);
  if (h == held_.end()) return;
  std::deque<SPending>& q = h->second;
  while (!q.empty() && q.front().Plan.Hold != EHold::kUntilRelease) {
    Queue(std::move(q.front()));
    q.pop_front();
  }
  if (q.empty()) held_.erase(h);
}

void CSimServer::Place(SPending p) {
  ReadNext(p.Station);
  if (p.Plan.Hold != EHold::kNone || held_.count(p.Station) != 0)
    held_[p.Station].push_back(std::move(p));
  else
    Queue(std::move(p));
}

void CSimServer::Queue(SPending p) {
  // A reply held past its time goes now (its pieces keep their spacing),
  // after those its station read before it.
  const Clock::time_point now = Clock::now();
  Clock::time_point at = std::max(now, StationDue(p.Station));
  if (at > p.Due) {
    p.Start += at - p.Due;
    p.Due = at;
  }
  pending_.emplace(p.Due, std::move(p));
}

void CSimServer::Release() {
  std::lock_guard<std::mutex> g(pendLock_);
  for (auto& [station, q] : held_)
    for (SPending& p : q) Queue(std::move(p));
  held_.clear();
  pendCv_.notify_all();
}

size_t CSimServer::Held() {
  std::lock_guard<std::mutex> g(pendLock_);
  size_t n = 0;
  for (const auto& [station, q] : held_) n += q.size();
  return n;
}

void CSimServer::Write() {
  SetPreciseWaits();
  RaiseThreadPriority();
  std::unique_lock<std::mutex> lk(pendLock_);
  while (!stop_.load()) {
    if (pending_.empty()) {
      pendCv_.wait(lk);
      continue;
    }
    const auto next = pending_.begin();
    if (Clock::now() < next->first) {
      pendCv_.wait_until(lk, next->first);
      continue;
    }
    SPending p = std::move(next->second);
    pending_.erase(next);
    writerHolds_ = true;
    writerStation_ = p.Station;
    writerDue_ = p.Due;
    lk.unlock();
    {
      std::lock_guard<std::mutex> w(writeLock_);
      Send(p);
    }
    lk.lock();
    writerHolds_ = false;
  }
}

bool CSimServer::SleepUntil(Clock::time_point t) {
  std::unique_lock<std::mutex> lk(pendLock_);
  while (!stop_.load() && Clock::now() < t) pendCv_.wait_until(lk, t);
  return !stop_.load();
}

void CSimServer::Send(SPending& p) {
  bool first = true;
  auto at = p.Start;
  SSimLate late;
  {
    // When the last byte is due, as the writes below are timed.
    auto end = p.Start;
    for (const SPiece& piece : p.Plan.Pieces) {
      end += milliseconds(piece.DelayMs);
      if (!p.Paced) continue;
      const size_t step = PaceStep(p.Bps);
      for (size_t i = 0; i < piece.Data.size(); i += step)
        end += microseconds(WireUs(std::min(step, piece.Data.size() - i), p.Bps));
    }
    late.DueEndAtUs =
        static_cast<uint64_t>(std::chrono::duration_cast<microseconds>(end.time_since_epoch()).count());
  }
  // One write at its time; the first tells how late the reply began, and
  // what follows keeps its spacing from there. Each piece is traced as its
  // first byte is about to be written.
  auto put = [&](const uint8_t* d, size_t k, const SPiece* piece) {
    if (!SleepUntil(at)) return false;
    if (piece) Trace(false, piece->Data.data(), piece->Data.size());
    // The reply's time is taken before its first byte is written: it is on
    // the line no later than that.
    const auto began = Clock::now();
    line_->Write(d, k, 1000);
    late.Reply.insert(late.Reply.end(), d, d + k);
    if (!first) return true;
    first = false;
    late.Station = p.Station;
    late.DueUs = std::chrono::duration_cast<microseconds>(at - p.Arrived).count();
    late.BeganUs = std::chrono::duration_cast<microseconds>(began - p.Arrived).count();
    late.ArrivedAtUs = static_cast<uint64_t>(
        std::chrono::duration_cast<microseconds>(p.Arrived.time_since_epoch()).count());
    late.BeganAtUs =
        static_cast<uint64_t>(std::chrono::duration_cast<microseconds>(began.time_since_epoch()).count());
    late.Request = p.Request;
    late.Read = p.Read;
    late.AskedUs = late.DueUs - std::chrono::duration_cast<microseconds>(p.HeldBack).count();
    const int64_t us = late.LateUs();
    int64_t most = lateMaxUs_.load();
    while (us > most && !lateMaxUs_.compare_exchange_weak(most, us)) {
    }
    if (us > int64_t{kSimLateReportMs} * 1000) lateReplies_.fetch_add(1);
    at = std::max(at, began);
    return true;
  };
  for (const SPiece& piece : p.Plan.Pieces) {
    at += milliseconds(piece.DelayMs);
    if (!p.Paced) {
      if (!put(piece.Data.data(), piece.Data.size(), &piece)) return;
      continue;
    }
    // At most about a millisecond's worth of bytes at a time, each piece
    // handed over once its last bit would have left the wire.
    const size_t step = PaceStep(p.Bps);
    for (size_t i = 0; i < piece.Data.size(); i += step) {
      const size_t k = std::min(step, piece.Data.size() - i);
      at += microseconds(WireUs(k, p.Bps));
      if (!put(piece.Data.data() + i, k, i == 0 ? &piece : nullptr)) return;
    }
  }
  // Told once the whole reply is on the line: when its last byte went, and
  // what it was.
  late.Altered = p.Plan.Altered;
  late.EndedAtUs = static_cast<uint64_t>(
      std::chrono::duration_cast<microseconds>(Clock::now().time_since_epoch()).count());
  std::function<void(const SSimLate&)> hook;
  {
    std::lock_guard<std::mutex> g(cfgLock_);
    hook = lateHook_;
  }
  if (hook) hook(late);
  framesDone_.fetch_add(1);
}

}  // namespace tavi::sim
