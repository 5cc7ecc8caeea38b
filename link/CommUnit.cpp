#include "link/CommUnit.h"

#include <chrono>
#include <cstring>
#include <type_traits>

#include "common/ErrCodes.h"
#include "data/RegImage.h"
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
  line_ = std::move(line);
}

int CCommUnit::Open(const std::string& device, int baudIdx) {
  SetReady(0);
  SetLastErr(0);
  ClearQueues();
  if (baudIdx < 0 || baudIdx >= kQntBaud) return kErrPortOpen;
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_) line_ = MakeTermiosLine();
  std::string why;
  // Opening applies 8N1, raw mode and the rate; a device that refuses any
  // of it is not opened at all.
  if (!line_->Open(device, BaudRateTbl[baudIdx], &why)) return kErrPortOpen;
  LineStatus st;
  line_->TakeLineStatus(&st);  // clear what the driver noticed before
  line_->PurgeInput();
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
    line_->PurgeInput();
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
  line_->PurgeInput();
  line_->PurgeOutput();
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
  line_->PurgeInput();
  // A frame that has not left within the time limit has failed.
  return line_->Write(data, n, kWriteWaitMs) == static_cast<long>(n) ? 0 : -1;
}

int CCommUnit::CheckLineErrors(LineStatus* status, int* code) {
  *code = 0;
  {
    std::lock_guard<std::mutex> g(lineLock_);
    if (!line_ || !line_->TakeLineStatus(status)) return -1;
  }
  const uint32_t e = status->errors;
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

int CCommUnit::ReadAvailable(uint8_t* buf, size_t capacity, size_t waiting, size_t* got) {
  *got = 0;
  if (waiting == 0) return 0;
  std::lock_guard<std::mutex> g(lineLock_);
  if (!line_) return kErrPortRead;
  const long r = line_->Read(buf, waiting < capacity ? waiting : capacity);
  if (r < 0) return kErrPortRead;
  *got = static_cast<size_t>(r);
  return 0;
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
  uint8_t chunk[kFrameMax];
  auto timedOut = [&] {
    const uint32_t now = TimeGetMs();
    return DiffTimeMs(now, start) > limit;
  };
  for (;;) {
    if (IsAbort()) {
      SetAbort(0);
      *len = static_cast<int>(rx.Length());
      return -1;
    }
    LineStatus st;
    int code = 0;
    if (CheckLineErrors(&st, &code) != 0) {
      if (timedOut()) return kErrRecvTimeout;
      SleepMs(1);
      continue;
    }
    if (code != 0) return code;
    size_t got = 0;
    const int rr = ReadAvailable(chunk, sizeof chunk, st.waiting, &got);
    if (rr != 0) return rr;
    const int r = rx.Poll(chunk, got, TimeGetMs());
    *len = static_cast<int>(rx.Length());
    if (r != kRxMore) {
      if (r == 0) buf[rx.Length()] = 0;
      return r;
    }
    if constexpr (std::is_same_v<Rx, CBlockReplyRx>) {
      if (rx.NewTimeoutMs() >= 0) limit = static_cast<uint32_t>(rx.NewTimeoutMs());
    }
    if (timedOut()) {
      if (purgeOnTimeout) {
        std::lock_guard<std::mutex> g(lineLock_);
        if (line_) line_->PurgeInput();
      }
      return kErrRecvTimeout;
    }
    // Wait at most 1 ms, waking at once when a byte arrives. The lock is
    // held for that ms only, so closing the port never waits longer.
    bool waited = false;
    if (got == 0) {
      std::lock_guard<std::mutex> g(lineLock_);
      waited = line_ && line_->WaitReadable(1) >= 0;
    }
    if (!waited) SleepMs(1);
  }
}

int CCommUnit::ReceiveAsciiFrame(uint8_t* buf, int* len) {
  std::memset(buf, 0, kFrameBuf);
  *len = 0;
  CAsciiFrameRx rx(buf);
  return ReceiveLoop(rx, buf, len, false);
}

int CCommUnit::ReceiveRtuFrame(uint8_t* buf, int* len) {
  std::memset(buf, 0, kFrameBuf);
  *len = 0;
  CRtuFrameRx rx(buf, RtuSilenceMs(Rate()), RcvExtendMs());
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
  CBlockReplyRx rx(buf, channels, Rate(), RtuSilenceMs(Rate()), RcvExtendMs());
  return ReceiveLoop(rx, buf, len, true);
}

int CCommUnit::PushPriority(const char* text, size_t n) {
  const int r = prio_.Put(text, n);
  if (r == 0) Wake();
  return r;
}

int CCommUnit::PushBulk(const char* text, size_t n) {
  const int r = bulk_.Put(text, n);
  if (r == 0) Wake();
  return r;
}

void CCommUnit::Wake() {
  std::lock_guard<std::mutex> g(workLock_);
  workCv_.notify_all();
}

void CCommUnit::WaitForWork(int ms) {
  std::unique_lock<std::mutex> lk(workLock_);
  workCv_.wait_for(lk, std::chrono::milliseconds(ms),
                   [this] { return HasRequest() || abort_.load(); });
}

int CCommUnit::PopRequest(char* buf, size_t* len) {
  std::memset(buf, 0, kQueGetBuf);
  if (prio_.Get(buf, len) == 0) return 0;
  return bulk_.Get(buf, len);
}

void CCommUnit::ClearQueues() {
  bulk_.Clear();
  prio_.Clear();
}

CCommUnit& CommUnit() {
  // Kept for the life of the process: the communication thread may still
  // hold it while static objects are torn down.
  static CCommUnit* unit = new CCommUnit();
  return *unit;
}

}  // namespace tavi
