#include "link/CommUnit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <type_traits>
#include <vector>

#include "common/ErrCodes.h"
#include "data/RegImage.h"
#include "link/Crc.h"
#include "link/TryLog.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
int DefaultChannels(int axis) {
  int32_t v = 0;
  GetMapItemLong(axis, mi::MNMX.Area, mi::MNMX.Item, 0, &v);  // channels in the low byte
  return v & 0xFF;
}
}  // namespace

CCommUnit::CCommUnit()
    : prio_(kPrioQueBytes, 1, kEtx), bulk_(kBulkQueBytes, 1, kEtx), channels_(DefaultChannels) {}

CCommUnit::~CCommUnit() { Close(); }

void CCommUnit::SetLine(std::unique_ptr<SerialLine> line) {
  std::lock_guard<std::mutex> g(lineLock_);
  if (line_ && line_->IsOpen()) return;
  std::lock_guard<std::mutex> w(wakeLock_);
  line_ = std::move(line);
  wakeLine_ = line_.get();
}

int CCommUnit::Open(const std::string& device, int baudIdx) {
  SetReady(0);
  SetLastErr(0);
  ClearQueues();
  if (baudIdx < 0 || baudIdx >= kQntBaud) return kErrPortOpen;
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_) {
    std::lock_guard<std::mutex> w(wakeLock_);
    line_ = MakeTermiosLine();
    wakeLine_ = line_.get();
  }
  std::string why;
  // Opening applies 8N1, raw mode and the rate; a device that refuses any
  // of it is not opened at all.
  if (!line_->Open(device, BaudRateTbl[baudIdx], &why)) return kErrPortOpen;
  LineStatus st;
  line_->TakeLineStatus(&st);  // clear what the driver noticed before
  PurgeInputLocked();
  line_->PurgeOutput();
  device_ = device;
  baudIdx_.store(baudIdx);
  SetReady(1);
  return 0;
}

int CCommUnit::Close() {
  {
    std::lock_guard<std::mutex> g(lineLock_);
    if (!line_ || !line_->IsOpen()) return -1;
    PurgeInputLocked();
    line_->PurgeOutput();
    SetReady(0);
    line_->Close();
  }
  ClearQueues();
  return 0;
}

bool CCommUnit::IsOpen() const {
  std::lock_guard<std::mutex> g(lineLock_);
  return line_ && line_->IsOpen();
}

int CCommUnit::ChangeBaud(int baudIdx) {
  SetReady(0);
  if (baudIdx < 0 || baudIdx >= kQntBaud) return -1;
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_ || !line_->SetRate(BaudRateTbl[baudIdx])) return -1;
  // What came at the old rate is no reply to anything asked at the new one.
  // The output is not purged: the rate is set once what was written has
  // drained, and a serial port has then sent it all, but a pseudo-terminal
  // drains as soon as the bytes are handed to its far end's side, and a
  // purge would throw away those the far end has not taken in yet (the
  // wake-up burst before the switch, read by a busy controller side).
  PurgeInputLocked();
  baudIdx_.store(baudIdx);
  SetReady(1);
  return 0;
}

int CCommUnit::Rate() const { return BaudRateTbl[baudIdx_.load()]; }

std::string CCommUnit::Device() const {
  std::lock_guard<std::mutex> g(lineLock_);
  return device_;
}

void CCommUnit::SetBreak(int on) {
  SetReady(0);
  bool open = false;
  {
    std::lock_guard<std::mutex> g(lineLock_);
    if (line_) line_->SetBreak(on != 0);
    open = line_ && line_->IsOpen();
  }
  SetReady(open ? 1 : 0);  // a closed port never becomes ready
}

void CCommUnit::SendBreak(uint32_t ms) {
  SetBreak(1);
  WaitMsBusy(ms);
  SetBreak(0);
}

int CCommUnit::WriteText(const char* text) {
  if (!text || text[0] == 0) return -1;
  return WriteBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

int CCommUnit::WriteBytes(const uint8_t* data, size_t n) {
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_ || !line_->IsOpen()) return -1;
  // Nothing to purge when the wait before this frame has just watched the
  // line stay quiet (less than a character ago).
  const uint64_t quietAt = quietAtUs_.exchange(0);
  // What was read behind the last reply came before this frame: never
  // its reply.
  kept_.clear();
  if (quietAt == 0 || TimeGetUs() - quietAt > CharUs()) PurgeInputLocked();
  {
    // What the receives read from here on is this frame's try's.
    std::lock_guard<std::mutex> l(lookLock_);
    pieces_.Count = 0;
    pieces_.More = 0;
  }
  const uint64_t writtenUs = TimeGetUs();
  writtenUs_.store(writtenUs, std::memory_order_relaxed);
  NoteFrameWritten(data, n, writtenUs);
  // A frame that has not left within the time limit has failed.
  return line_->Write(data, n, kWriteWaitMs) == static_cast<long>(n) ? 0 : -1;
}

bool CCommUnit::InputWaiting() {
  std::lock_guard<std::mutex> g(lineLock_);
  return line_ && line_->IsOpen() && (!kept_.empty() || line_->WaitReadableUs(0) > 0);
}

size_t CCommUnit::WaitingBytes() {
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_ || !line_->IsOpen()) return 0;
  const long n = line_->Waiting();
  return kept_.size() + (n > 0 ? static_cast<size_t>(n) : 0);
}

CCommUnit::SLook CCommUnit::LastLook() const {
  std::lock_guard<std::mutex> g(lookLock_);
  return look_;
}

CCommUnit::SPieces CCommUnit::TryPieces() const {
  std::lock_guard<std::mutex> g(lookLock_);
  return pieces_;
}

void CCommUnit::NotePassedOver(const uint8_t* frame, size_t n) { NotePiece(EPiece::kPassedOver, frame, n); }

void CCommUnit::NotePiece(EPiece kind, const uint8_t* p, size_t n) {
  if (n == 0) return;
  SPiece piece;
  piece.AtUs = TimeGetUs();
  piece.Bytes = static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX));
  piece.Kind = kind;
  if (p) {
    piece.HeadLen = static_cast<uint8_t>(std::min(n, kPieceHeadMax));
    std::memcpy(piece.Head, p, piece.HeadLen);
  }
  std::lock_guard<std::mutex> g(lookLock_);
  if (pieces_.Count < kPiecesMax)
    pieces_.Piece[pieces_.Count++] = piece;
  else
    ++pieces_.More;
}

void CCommUnit::PurgeInputLocked() {
  kept_.clear();
  line_->PurgeInput();
}

bool CCommUnit::LineGone() const {
  std::lock_guard<std::mutex> g(lineLock_);
  return line_ && line_->IsOpen() && line_->Gone();
}

int CCommUnit::CheckLineErrors(int* code) {
  *code = 0;
  uint32_t e = 0;
  {
    std::lock_guard<std::mutex> g(lineLock_);
    if (!line_ || !line_->TakeLineErrors(&e)) return -1;
  }
  if (e & kLineFraming)
    *code = kErrRecvFraming;
  else if (e & kLineOverrun)
    *code = kErrRecvOverrun;
  else if (e & kLineBufferOverflow)
    *code = kErrRecvOverflow;
  else if (e)
    *code = kErrComm;
  return 0;
}

int CCommUnit::ReadAvailable(uint8_t* buf, size_t capacity, size_t* got, bool* kept) {
  *got = 0;
  if (kept) *kept = false;
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_) return kErrPortRead;
  if (!kept_.empty()) {
    if (kept) *kept = true;
    *got = std::min(capacity, kept_.size());
    std::memcpy(buf, kept_.data(), *got);
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<long>(*got));
    return 0;
  }
  const long r = line_->Read(buf, capacity);
  if (r < 0) return kErrPortRead;
  *got = static_cast<size_t>(r);
  return 0;
}

size_t CCommUnit::DrainInput(uint32_t quietMs, uint32_t maxMs) {
  size_t dropped = 0;
  ReadUntilQuiet(quietMs, maxMs, [&dropped](const uint8_t*, size_t n) {
    dropped += n;
    return false;
  });
  return dropped;
}

void CCommUnit::TakeAsciiFrames(uint32_t quietMs, uint32_t maxMs, const std::function<bool(const uint8_t*)>& take,
                                const std::function<bool()>& done) {
  std::vector<uint8_t> held;
  ReadUntilQuiet(quietMs, maxMs, [&](const uint8_t* p, size_t n) {
    if (n == 0) return done && done();
    held.insert(held.end(), p, p + n);
    for (;;) {
      held.erase(held.begin(), std::find(held.begin(), held.end(), kStx));  // noise before a frame
      if (held.size() < kAsciiFrameLen) return false;
      if (held[kAsciiFrameLen - 1] != kEtx || AsciiChecksumOk(held.data(), kAsciiFrameLen) != 0) {
        held.erase(held.begin());  // not a frame: look for the next STX
        continue;
      }
      const bool enough = take(held.data());
      held.erase(held.begin(), held.begin() + static_cast<long>(kAsciiFrameLen));
      if (enough) return true;
    }
  });
}

void CCommUnit::ReadUntilQuiet(uint32_t quietMs, uint32_t maxMs,
                               const std::function<bool(const uint8_t*, size_t)>& got) {
  const uint32_t start = TimeGetMs();
  uint32_t last = start;
  std::vector<uint8_t> kept;
  {
    std::lock_guard<std::mutex> g(lineLock_);
    kept.swap(kept_);
  }
  if (!kept.empty() && got(kept.data(), kept.size())) return;
  uint8_t chunk[256];
  while (!IsAbort()) {
    const uint32_t now = TimeGetMs();
    if (DiffTimeMs(now, last) >= quietMs || DiffTimeMs(now, start) >= maxMs) break;
    long r = 0;
    {
      // Held for one ms at most, as in the receive loop.
      std::lock_guard<std::mutex> g(lineLock_);
      if (!line_ || !line_->IsOpen()) break;
      if (line_->WaitReadable(1) > 0) r = line_->Read(chunk, sizeof chunk);
    }
    if (r < 0) break;
    if (r > 0) last = TimeGetMs();
    if (got(chunk, static_cast<size_t>(r))) break;
  }
}

void CCommUnit::SetRcvExtendMs(int ms) { extendMs_.store(ms < 1 ? 1 : (ms > 128 ? 128 : ms)); }

void CCommUnit::SetBlockChannelSource(std::function<int(int)> source) {
  std::lock_guard<std::mutex> g(channelLock_);
  channels_ = source ? std::move(source) : DefaultChannels;
}

template <class Rx>
int CCommUnit::ReceiveLoop(Rx& rx, uint8_t* buf, int* len, bool purgeOnTimeout) {
  uint32_t limit = static_cast<uint32_t>(Timeout());
  const uint32_t start = TimeGetMs();
  lastByteUs_.store(0, std::memory_order_relaxed);
  // The receive's last look at the line is when it ends, unless its time
  // runs out: then it is the look taken when the time was up, and what
  // waited then is all read before the reply is given up. Noted as the
  // receive ends, with what it left unread of that and what it held.
  struct SLookNote {
    SLookNote(CCommUnit& p, const Rx& r, const uint8_t* b) : port(p), rx(r), buf(b) {}
    CCommUnit& port;
    const Rx& rx;
    const uint8_t* buf;
    bool taken = false;  // the look when the time was up
    SLook look;
    size_t read = 0;  // bytes read since that look
    ~SLookNote() {
      if (!taken) {
        look.AtUs = TimeGetUs();
        look.Waiting = port.WaitingBytes();
      }
      look.Unread = look.Waiting > read ? look.Waiting - read : 0;
      look.Held = rx.Length();
      std::memcpy(look.HeldHead, buf, std::min(look.Held, kLookHeadMax));
      std::lock_guard<std::mutex> g(port.lookLock_);
      port.look_ = look;
    }
  } lookNote{*this, rx, buf};
  // A frame held when the time was up that waits only for the silence
  // that ends it is given that silence; a byte that comes meanwhile ends
  // the wait (the frame goes on past the time: it is given up).
  bool silenceOver = false;
  uint8_t chunk[kFrameMax];
  // Ms until the receive has timed out (more than limit ms since the start).
  auto msLeft = [&] {
    const uint32_t spent = DiffTimeMs(TimeGetMs(), start);
    return spent > limit ? 0 : static_cast<int>(std::min<uint32_t>(limit - spent + 1, 0x7FFFFFFF));
  };
  // Bytes are read once a wait on the line has found some: a request just
  // written has no reply waiting yet (but what an earlier read kept).
  bool readable = false;
  {
    std::lock_guard<std::mutex> g(lineLock_);
    readable = !kept_.empty();
  }
  for (;;) {
    if (IsAbort()) {
      SetAbort(0);
      *len = static_cast<int>(rx.Length());
      return -1;
    }
    int code = 0;
    if (CheckLineErrors(&code) != 0) {
      // A device that has gone away fails the read at once; a status that
      // cannot be read otherwise ends the receive at its time-out (or at
      // once on abort).
      if (LineGone()) return kErrPortRead;
      const int left = msLeft();
      if (left == 0) return kErrRecvTimeout;
      WaitForAbort(left);
      continue;
    }
    if (code != 0) return code;
    size_t got = 0;
    if (readable) {
      bool kept = false;
      const int rr = ReadAvailable(chunk, sizeof chunk, &got, &kept);
      if (rr != 0) return rr;
      readable = false;
      if (got > 0) lastByteUs_.store(TimeGetUs(), std::memory_order_relaxed);
      NotePiece(kept ? EPiece::kKept : EPiece::kRead, chunk, got);
      if (lookNote.taken) lookNote.read += got;
    }
    const uint32_t now = TimeGetMs();
    const int r = rx.Poll(chunk, got, now);
    *len = static_cast<int>(rx.Length());
    if constexpr (!std::is_same_v<Rx, CBlockReplyRx>) {
      if (r != kRxMore && !rx.Behind().empty()) {
        std::lock_guard<std::mutex> g(lineLock_);
        kept_.insert(kept_.begin(), rx.Behind().begin(), rx.Behind().end());
      }
    }
    if (r != kRxMore) {
      if (r == 0) buf[rx.Length()] = 0;
      return r;
    }
    if constexpr (std::is_same_v<Rx, CBlockReplyRx>) {
      if (rx.NewTimeoutMs() >= 0) limit = static_cast<uint32_t>(rx.NewTimeoutMs());
    }
    const int left = msLeft();
    if (left == 0 && !lookNote.taken) {
      // The time is up, but what came in time is still taken: a thread that
      // comes to look at the line late (the machine let it wait) reads what
      // is waiting before it gives the reply up.
      lookNote.taken = true;
      lookNote.look.AtUs = TimeGetUs();
      lookNote.look.Waiting = WaitingBytes();
      if (lookNote.look.Waiting > 0) {
        readable = true;
        continue;
      }
    } else if (left == 0 && got > 0 && lookNote.read < lookNote.look.Waiting) {
      // A read gives what the line hands over at once: the rest of what
      // waited at the look is read too.
      readable = true;
      continue;
    }
    if (left == 0 && !silenceOver) {
      const int quiet = rx.QuietWaitMs(now);
      if (quiet > 0) {
        SerialLine* line = nullptr;
        {
          std::lock_guard<std::mutex> g(lineLock_);
          line = line_.get();
        }
        // Polled again once the silence is over (or the wait woken).
        if (line && line->WaitReadable(quiet) == 0) continue;
        silenceOver = true;
      }
    }
    if (left == 0) {
      if (purgeOnTimeout) {
        size_t dropped = 0;
        {
          std::lock_guard<std::mutex> g(lineLock_);
          if (line_) {
            const long n = line_->Waiting();
            dropped = kept_.size() + (n > 0 ? static_cast<size_t>(n) : 0);
            PurgeInputLocked();
          }
        }
        NotePiece(EPiece::kDropped, nullptr, dropped);
      }
      return rx.TimeoutResult();
    }
    SerialLine* line = nullptr;
    {
      std::lock_guard<std::mutex> g(lineLock_);
      line = line_.get();
    }
    // The rest of a frame of known length cannot come sooner than its
    // bytes take on the wire: when it is more than the line has just
    // handed over at once, one wake-up reads it, not one a piece. (A rest
    // that fits in one such piece is waited for on the line below: one
    // wake-up either way, and none after the bytes are in.) The sleep asks
    // to end sooner by the lateness timed wakes have had; what is still
    // missing then is waited for on the line.
    if (got > 0 && rx.Missing() > got) {
      const uint64_t restUs = static_cast<uint64_t>(rx.Missing()) * CharUs();
      const uint64_t sleepUs = std::min<uint64_t>(restUs, static_cast<uint64_t>(left) * 1000u);
      const uint64_t lead = wakeLeadUs_.load(std::memory_order_relaxed);
      if (sleepUs > lead) {
        const uint64_t asked = TimeGetUs() + sleepUs - lead;
        SleepUs(line, sleepUs - lead);
        NoteTimedWake(asked, TimeGetUs());
      }
      // What came meanwhile is read before the silence rule looks at the
      // frame: the sleep was ours, not the line's. The line never blocks a
      // read; one with nothing to give gives nothing.
      readable = line != nullptr;
      continue;
    }
    // Sleep on the line until a byte comes, a quiet poll is due, the time
    // is up or the abort flag wakes it. The line lock is not held while
    // waiting, so closing the port never waits for a reply.
    const int quiet = rx.QuietWaitMs(now);
    const int wait = quiet < 0 ? left : std::min(quiet, left);
    const int w = line ? line->WaitReadable(wait) : -1;
    if (w < 0) {
      if (LineGone()) return kErrPortRead;
      WaitForAbort(wait);
    } else {
      readable = w > 0;
    }
  }
}

void CCommUnit::SleepUs(SerialLine* line, uint64_t us) {
  // The line's own sleep ends on the abort flag's wake as well.
  if (!line || line->SleepUs(static_cast<int64_t>(us)) < 0) WaitUntilUs(TimeGetUs() + us);
}

void CCommUnit::WaitQuietUntilUs(uint64_t atUs) {
  quietAtUs_.store(0);
  bool quiet = true;
  // The lead is taken once: what this wait's own wake teaches is for the
  // next one.
  const uint64_t lead = wakeLeadUs_.load(std::memory_order_relaxed);
  for (;;) {
    if (IsAbort()) break;
    const uint64_t now = TimeGetUs();
    SerialLine* line = nullptr;
    {
      std::lock_guard<std::mutex> g(lineLock_);
      line = line_.get();
    }
    if (now >= atUs || atUs - now <= lead) {
      // The last stretch is watched on the clock (a timed wake would end
      // it later than asked by more than it lasts), and the line looked at
      // once when it ends: also when a wake came so late that the gap is
      // already over, since a byte may have come after the line was last
      // watched.
      SpinUntilUs(atUs);
      if (quiet && (!line || line->WaitReadableUs(0) != 0)) quiet = false;
      break;
    }
    const uint64_t wakeAt = atUs - lead;
    const int64_t left = static_cast<int64_t>(wakeAt - now);
    // Once a byte has come the line is no longer watched (the purge before
    // the next frame drops it); the rest of the time is slept.
    const int r = !line ? -1 : quiet ? line->WaitReadableUs(left) : line->SleepUs(left);
    if (r < 0) {
      quiet = false;
      WaitUntilUs(atUs);
      break;
    }
    if (r > 0)
      quiet = false;
    else
      NoteTimedWake(wakeAt, TimeGetUs());
  }
  if (quiet && !IsAbort()) quietAtUs_.store(TimeGetUs());
}

void CCommUnit::NoteTimedWake(uint64_t askedUs, uint64_t wokeUs) {
  // A wake that came early was woken by something else and says nothing.
  if (wokeUs < askedUs) return;
  // About the least lateness seen lately: it falls at once to a lower one
  // and rises by a sixteenth of the way to a higher one, so that a few late
  // wakes on a busy machine do not make the watched stretch long.
  const uint64_t late = wokeUs - askedUs;
  uint64_t lead = wakeLeadUs_.load(std::memory_order_relaxed);
  lead = late <= lead ? late : lead + std::max<uint64_t>((late - lead) / 16, 1);
  wakeLeadUs_.store(std::min(lead, kMaxWakeLeadUs), std::memory_order_relaxed);
}

void CCommUnit::SpinUntilUs(uint64_t atUs) {
  while (TimeGetUs() < atUs && !IsAbort()) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

uint64_t CCommUnit::CharUs() const {
  const int bps = Rate();
  return bps > 0 ? 10000000u / static_cast<uint64_t>(bps) : 1000u;
}

int CCommUnit::ReceiveAsciiFrame(uint8_t* buf, int* len) {
  std::memset(buf, 0, kFrameBuf);
  *len = 0;
  CAsciiFrameRx rx(buf);
  return ReceiveLoop(rx, buf, len, false);
}

int CCommUnit::ReceiveRtuFrame(uint8_t* buf, int* len) { return ReceiveRtuReply(nullptr, 0, buf, len); }

int CCommUnit::ReceiveRtuReply(const uint8_t* req, size_t reqLen, uint8_t* buf, int* len) {
  std::memset(buf, 0, kFrameBuf);
  *len = 0;
  CRtuFrameRx rx(buf, RtuSilenceMs(Rate()), RcvExtendMs(), req, reqLen);
  return ReceiveLoop(rx, buf, len, false);
}

int CCommUnit::ReceiveBlockReply(const uint8_t* req, uint8_t* buf, int* len) {
  std::memset(buf, 0, kFrameBuf);
  *len = 0;
  int channels = 0;
  {
    std::lock_guard<std::mutex> g(channelLock_);
    channels = channels_(static_cast<int>(req[0]) - 1);
  }
  // Station, code, 32-bit start and 16-bit count: the request without its CRC.
  constexpr size_t kBlockReadReqLen = 8;
  CBlockReplyRx rx(buf, channels, Rate(), RtuSilenceMs(Rate()), RcvExtendMs(), req, kBlockReadReqLen);
  return ReceiveLoop(rx, buf, len, true);
}

int CCommUnit::PushTagged(CQue& q, std::deque<STagMark>& marks, const char* text, size_t n, uint32_t tag) {
  int r = 0;
  if (tag == 0) {
    r = q.Put(text, n);
  } else {
    std::lock_guard<std::mutex> g(tagLock_);
    uint64_t end = 0;
    r = q.Put(text, n, &end);
    if (r == 0) marks.push_back({end, tag});
  }
  if (r == 0) Wake();
  return r;
}

int CCommUnit::PushPriority(const char* text, size_t n, uint32_t tag) {
  return PushTagged(prio_, prioTags_, text, n, tag);
}

int CCommUnit::PushBulk(const char* text, size_t n, uint32_t tag) {
  return PushTagged(bulk_, bulkTags_, text, n, tag);
}

int CCommUnit::PushStop(const char* text, size_t n, bool priority) {
  CQue& q = priority ? prio_ : bulk_;
  std::lock_guard<std::mutex> g(stopLock_);
  while (!stops_.empty() && stops_.front().first->Taken() >= stops_.front().second) stops_.pop_front();
  uint64_t end = 0;
  const int r = q.Put(text, n, &end);
  if (r != 0) return r;
  stops_.emplace_back(&q, end);
  Wake();
  return 0;
}

bool CCommUnit::HasStop() {
  std::lock_guard<std::mutex> g(stopLock_);
  // A stop taken out (or cleared away) with its queue no longer waits.
  while (!stops_.empty() && stops_.front().first->Taken() >= stops_.front().second) stops_.pop_front();
  for (const auto& s : stops_)
    if (s.first->Taken() < s.second) return true;
  return false;
}

void CCommUnit::Wake() {
  bool line = false;
  {
    std::lock_guard<std::mutex> g(workLock_);
    workCv_.notify_all();
    line = lineWaiter_;
  }
  if (line) WakeLine();
}

void CCommUnit::WakeLine() {
  std::lock_guard<std::mutex> g(wakeLock_);
  if (wakeLine_) wakeLine_->Wake();
}

void CCommUnit::SetAbort(int on) {
  abort_.store(on != 0);
  if (!on) return;
  {
    std::lock_guard<std::mutex> g(workLock_);
    workCv_.notify_all();
    abortCv_.notify_all();
  }
  WakeLine();
}

void CCommUnit::WaitForWork(int ms) {
  std::unique_lock<std::mutex> lk(workLock_);
  workCv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return HasRequest() || abort_.load(); });
}

void CCommUnit::WaitForReady(int ms) {
  std::unique_lock<std::mutex> lk(workLock_);
  workCv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return ready_.load() || abort_.load(); });
}

void CCommUnit::WaitForWorkOrInput(uint64_t untilUs) {
  for (;;) {
    {
      // A request queued after this look wakes the line (Wake): a wake-up
      // that comes before the wait below ends it at once.
      std::lock_guard<std::mutex> g(workLock_);
      lineWaiter_ = true;
      if (HasRequest() || abort_.load()) break;
    }
    SerialLine* line = nullptr;
    {
      std::lock_guard<std::mutex> g(lineLock_);
      if (!kept_.empty()) break;
      line = line_.get();
    }
    const uint64_t now = TimeGetUs();
    if (now >= untilUs) break;
    const int r = line ? line->WaitReadableUs(static_cast<int64_t>(untilUs - now)) : -1;
    if (r > 0) break;
    if (r < 0) {
      // No line to wait on: the queues and the abort flag on the clock.
      std::unique_lock<std::mutex> lk(workLock_);
      workCv_.wait_until(lk, std::chrono::steady_clock::time_point(std::chrono::microseconds(untilUs)),
                         [this] { return HasRequest() || abort_.load(); });
      break;
    }
  }
  std::lock_guard<std::mutex> g(workLock_);
  lineWaiter_ = false;
}

void CCommUnit::WaitUntilUs(uint64_t atUs) {
  std::unique_lock<std::mutex> lk(workLock_);
  abortCv_.wait_until(lk, std::chrono::steady_clock::time_point(std::chrono::microseconds(atUs)),
                      [this] { return abort_.load(); });
}

void CCommUnit::WaitForAbort(int ms) {
  std::unique_lock<std::mutex> lk(workLock_);
  abortCv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return abort_.load(); });
}

void CCommUnit::SetRcvCmplt(int on) {
  rcvCmplt_.store(on != 0);
  if (on) NotifyDone();
}

void CCommUnit::SetLastErr(int code) {
  lastErr_.store(code);
  if (code != 0) NotifyDone();
}

void CCommUnit::NotifyDone() {
  // The lock only orders the flag before a waiter's check; the waiter woken
  // after it is released does not run into it.
  { std::lock_guard<std::mutex> g(doneLock_); }
  doneCv_.notify_all();
}

bool CCommUnit::WaitRcvCmplt(int ms) {
  std::unique_lock<std::mutex> lk(doneLock_);
  return doneCv_.wait_for(lk, std::chrono::milliseconds(ms),
                          [this] { return rcvCmplt_.load() || lastErr_.load() != 0; });
}

int CCommUnit::TakeTagged(CQue& q, std::deque<STagMark>& marks, char* buf, size_t* len, uint32_t* tag) {
  if (q.Get(buf, len) != 0) return -1;
  // Marks of requests taken or cleared away before this one go.
  const uint64_t taken = q.Taken();
  while (!marks.empty() && marks.front().End < taken) marks.pop_front();
  if (!marks.empty() && marks.front().End == taken) {
    if (tag) *tag = marks.front().Tag;
    marks.pop_front();
  }
  return 0;
}

int CCommUnit::PopRequest(char* buf, size_t* len, uint32_t* tag, uint64_t* clears) {
  std::memset(buf, 0, kQueGetBuf);
  if (tag) *tag = 0;
  std::lock_guard<std::mutex> g(tagLock_);
  if (clears) *clears = queueClears_.load();
  if (TakeTagged(prio_, prioTags_, buf, len, tag) == 0) return 0;
  return TakeTagged(bulk_, bulkTags_, buf, len, tag);
}

void CCommUnit::ClearQueues() {
  std::lock_guard<std::mutex> g(tagLock_);
  queueClears_.fetch_add(1);
  bulk_.Clear();
  prio_.Clear();
  bulkTags_.clear();
  prioTags_.clear();
}

CCommUnit& CommUnit() {
  // Kept for the life of the process: the communication thread may still
  // hold it while static objects are torn down.
  static CCommUnit* unit = new CCommUnit();
  return *unit;
}

}  // namespace tavi
