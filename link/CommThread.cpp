#include "link/CommThread.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiTransaction.h"
#include "link/Crc.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "link/TryLog.h"
#include "platform/Clock.h"

namespace tavi {

std::atomic<TCommThread*> pCommThread{nullptr};

namespace {
// "[Tx:N]" or "[Rx:N]" into buf (at least 16 bytes): its length. The log
// lines are made for every frame, so without QString's formatting.
size_t LogPrefix(char* buf, bool sent, int retry) {
  const int n = std::snprintf(buf, 16, "[%s:%d]", sent ? "Tx" : "Rx", retry);
  return n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), 15);
}
}  // namespace

QString FormatModbusLog(bool sent, int retry, const uint8_t* frame, size_t n) {
  if (n > kFrameMax) n = kFrameMax;
  static const char kHex[] = "0123456789ABCDEF";
  char text[16 + kFrameMax * 3];
  size_t k = LogPrefix(text, sent, retry);
  for (size_t i = 0; i < n; ++i) {
    text[k++] = kHex[frame[i] >> 4];
    text[k++] = kHex[frame[i] & 0xF];
    text[k++] = ' ';
  }
  return QString::fromLatin1(text, static_cast<qsizetype>(k));
}

QString FormatAsciiLog(bool sent, int retry, const uint8_t* frame, size_t n) {
  char prefix[16];
  QString s = QString::fromLatin1(prefix, static_cast<qsizetype>(LogPrefix(prefix, sent, retry)));
  // The text from the character after STX.
  for (size_t i = 1; i < n && frame[i] != 0; ++i) s.append(QLatin1Char(static_cast<char>(frame[i])));
  return s;
}

// ---- Modbus RTU transaction -------------------------------------------------------------

namespace {

constexpr int kMaxTries = 3;
// How long after a try was given up a frame of its station still counts as
// its late reply: the longest reply time-out there is.
constexpr uint32_t kLateReplyMs = 3000;

class ModbusTransaction final : public ICommTransaction {
 public:
  void Run(SCommCtx& c) override {
    if (c.state == 1 && !Send(c)) return;
    if (c.state == 2) Receive(c);
  }
  void Reset() override { resend_ = held_.Valid = false; }
  bool Busy() const override { return resend_ || held_.Valid; }

 private:
  // A request whose next try waits while a motion stop takes the line.
  struct SHeld {
    bool Valid = false;
    uint8_t Frame[kFrameBuf] = {};
    size_t Len = 0;
    int Timeout = 0;
    int Retry = 0;
    int Axis = -1;
    bool Broadcast = false;
    uint32_t Tag = 0;
  };

  // A motion stop goes out before the next try of the request in hand (the
  // try on the line has ended: its reply or its time-out has come); that
  // try follows once no stop waits any more.
  void HoldForStop(SCommCtx& c) {
    if (resend_ && !held_.Valid && c.port->HasStop()) {
      std::memcpy(held_.Frame, send_, sendLen_);
      held_.Len = sendLen_;
      held_.Timeout = timeout_;
      held_.Retry = c.retry;
      held_.Axis = c.axis;
      held_.Broadcast = broadcast_;
      held_.Tag = tag_;
      held_.Valid = true;
      resend_ = false;
      return;
    }
    if (resend_ || !held_.Valid || c.port->HasStop()) return;
    held_.Valid = false;
    // Its axis may have gone off line meanwhile: then it is dropped, as a
    // try of such an axis is.
    if (held_.Axis >= 0 && held_.Axis < kQntAxis && !IsAxisCnct(held_.Axis)) return;
    std::memcpy(send_, held_.Frame, held_.Len);
    sendLen_ = held_.Len;
    timeout_ = held_.Timeout;
    c.retry = held_.Retry;
    c.axis = held_.Axis;
    broadcast_ = held_.Broadcast;
    tag_ = held_.Tag;
    resend_ = true;
  }

  bool Send(SCommCtx& c) {
    CCommUnit& port = *c.port;
    // The line's quiet time after the last reply, or a restart's pause.
    if (TimeGetUs() < c.notBeforeUs) return false;
    HoldForStop(c);
    if (!resend_) {
      char text[kQueGetBuf];
      size_t n = 0;
      if (port.PopRequest(text, &n, &tag_) != 0) return false;
      if (n > 0 && static_cast<uint8_t>(text[n - 1]) == kEtx) --n;
      // Station and function code at least, whole bytes, hexadecimal.
      if (n < 4 || n % 2 != 0 || n / 2 + 2 > kFrameMax || HexToBytes(text, static_cast<int>(n), send_) != 0) return false;
      sendLen_ = n / 2;
      AppendModbusCrc(send_, sendLen_);
      sendLen_ += 2;
      const int station = send_[0];
      int timeout = c.times.Modbus;
      if (station == 0) {
        c.axis = -1;
        broadcast_ = true;
        timeout = port.IsCnctChk() ? c.times.BroadcastScan : c.times.Broadcast;
      } else if (station == kStationGw1 || station == kStationGw2) {
        c.axis = station - 1;
        broadcast_ = false;
      } else {
        c.axis = station - 1;
        // An axis that lost its connection since the request was queued
        // gets nothing but a stop.
        const bool stop = IsModbusStopFrame(send_, sendLen_ - 2);
        if (!IsAxisCnct(c.axis) && !stop) return false;
        // A motion request of the axis whose repeat waited for this stop
        // was queued before it: its repeat never goes.
        if (stop && held_.Valid && held_.Axis == c.axis && IsModbusMotionFrame(held_.Frame, held_.Len - 2))
          held_.Valid = false;
        broadcast_ = false;
        if (port.IsCnctChk() && c.times.Modbus != kNoTimeoutMs) timeout = ReplyWindowMs(c.axis, port.Rate());
      }
      timeout_ = timeout;
      c.retry = 0;
    }
    if (settle_) {
      // What is left of a spoilt or late reply goes before the next frame.
      settle_ = false;
      port.DrainInput(static_cast<uint32_t>(ReplyWindowMs(c.axis, port.Rate())), static_cast<uint32_t>(timeout_));
    }
    port.SetTimeout(timeout_);
    if (port.WriteBytes(send_, sendLen_) != 0) {
      // The request is given up: a retry that cannot be written is not
      // tried again (its axis is off line now).
      resend_ = false;
      if (port.LineGone() && !port.IsCnctChk()) {
        Fail(c, kErrWriteModbus);
        return false;
      }
      c.thread->ReportCommError(kErrWriteModbus, c.axis, &port);
      return false;
    }
    c.lastSendMs = TimeGetMs();
    if (c.thread->Logs()) c.thread->LogTx(FormatModbusLog(true, c.retry, send_, sendLen_));
    c.state = 2;
    return true;
  }

  // The longest a reply of the axis may take: twice the wire time of the
  // largest write frame the controller takes, plus 80 ms. The receive
  // time-out while the connection scan runs.
  static int ReplyWindowMs(int axis, int bps) {
    uint16_t f = 0;
    if (axis >= 0 && axis < kQntAxis) GetRegImgVal(axis, 3, &f);
    uint32_t frame = f == 0 ? 16 : (f > 256 ? 256 : f);
    const uint32_t num = frame * 10u * 1000u * 2u;
    return static_cast<int>((num + static_cast<uint32_t>(bps) - 1) / static_cast<uint32_t>(bps)) + 80;
  }

  void Receive(SCommCtx& c) {
    CCommUnit& port = *c.port;
    int len = 0;
    const size_t reqLen = sendLen_ - 2;
    int res = 0;
    const uint32_t begin = TimeGetMs();
    for (;;) {
      res = send_[1] == 0x46 ? port.ReceiveBlockReply(send_, recv_, &len)
                             : port.ReceiveRtuReply(send_, reqLen, recv_, &len);
      NoteReceiveEnd(c);
      if (c.thread->Logs()) c.thread->LogRx(FormatModbusLog(false, c.retry, recv_, static_cast<size_t>(len)));
      if (res != 0 || !IsLateReply(reqLen, static_cast<size_t>(len))) break;
      port.NotePassedOver(recv_, static_cast<size_t>(len));
      // The late reply of a try given up: the time-out keeps running. What
      // came behind it in time (this try's reply among it) is still read
      // when the time is up, as a receive reads what waits at its end.
      const int64_t left = static_cast<int64_t>(timeout_) - DiffTimeMs(c.lastRecvMs, begin);
      if (left <= 0 && !port.InputWaiting()) {
        res = kErrRecvTimeout;
        break;
      }
      port.SetTimeout(static_cast<int>(std::max<int64_t>(left, 0)));
    }
    port.SetTimeout(timeout_);
    if (res == 0) {
      SDispatchInfo info;
      res = DispatchModbusReply(send_, reqLen, recv_, static_cast<size_t>(len) - 2, &info, tag_);
      port.SetRcvCmplt(1);
      c.state = 1;
      resend_ = false;
      if (info.PauseMs) c.notBeforeUs = std::max(c.notBeforeUs, TimeGetUs() + uint64_t{info.PauseMs} * 1000);
      if (res == 0) {
        // A reply that came on a later try may be followed by the one to an
        // earlier try.
        if (c.retry > 0) settle_ = true;
        return;
      }
      NoteTryGivenUp(port, false, c.axis, c.retry, res, send_, sendLen_);
      Spoilt(true);
      // While the connection scan runs a reply that does not fit is tried
      // again like a spoilt one: one noisy reply must not cost the axis.
      if (port.IsCnctChk() && Retry(c)) return;
    } else if (res == kErrRecvTimeout && broadcast_) {
      DispatchModbusReply(send_, reqLen, nullptr, 0);
      Done(c);
      return;
    } else if (res == kErrRecvTimeout && IsListenOnly()) {
      // The station was told to listen only and never answers.
      DispatchModbusReply(send_, reqLen, send_, reqLen);
      Done(c);
      return;
    } else if (res == kErrRecvTimeout || res == kErrRecvOverrun || res == kErrChecksum) {
      // Nothing came in time: the late reply is still welcome to the next
      // try of the same request, so the line is not drained before it.
      NoteTryGivenUp(port, false, c.axis, c.retry, res, send_, sendLen_);
      Spoilt(res != kErrRecvTimeout);
      if (Retry(c)) return;
    } else {
      NoteTryGivenUp(port, false, c.axis, c.retry, res, send_, sendLen_);
      Spoilt(true);
    }
    Fail(c, res);
  }

  // Another try unless this was the last: true when the request is not
  // given up yet (the gateway's and a lost axis's requests are dropped
  // without a word).
  bool Retry(SCommCtx& c) {
    if (++c.retry >= kMaxTries) return false;
    c.state = 1;
    const bool gateway = c.axis == kAxisGw1 || c.axis == kAxisGw2;
    resend_ = !gateway && (c.axis < 0 || IsAxisCnct(c.axis));
    return true;
  }

  // The try went wrong: its reply, or the rest of it, may still come. A
  // frame of this station that comes while another is asked is taken for
  // that reply; with drain the next frame waits for the line to fall quiet.
  void Spoilt(bool drain) {
    if (drain) settle_ = true;
    const uint8_t station = send_[0];
    if (station == 0) return;
    lateFrom_[station] = true;
    lateUntil_[station] = TimeGetMs() + kLateReplyMs;
    lateReq_[station].assign(send_, send_ + (sendLen_ - 2));
  }

  // A frame from a station one of whose tries was given up lately, that
  // is not the reply to this request: another station's, or one of this
  // station's that fits the request of the try given up and not this one.
  // It is the late reply to that try: dropped, and the wait for this
  // request's reply goes on.
  bool IsLateReply(size_t reqLen, size_t len) {
    const uint8_t from = recv_[0];
    if (broadcast_ || len < 4 || !lateFrom_[from]) return false;
    if (static_cast<int32_t>(lateUntil_[from] - TimeGetMs()) <= 0) {
      lateFrom_[from] = false;
      return false;
    }
    if (from != send_[0]) return true;
    const std::vector<uint8_t>& given = lateReq_[from];
    return !ModbusReplyFits(send_, reqLen, recv_, len - 2) &&
           ModbusReplyFits(given.data(), given.size(), recv_, len - 2);
  }

  bool IsListenOnly() const {
    static const uint8_t kListenOnly[5] = {0x08, 0x00, 0x04, 0x00, 0x00};
    return sendLen_ == 8 && std::memcmp(send_ + 1, kListenOnly, sizeof kListenOnly) == 0;
  }

  // The end of a receive: the next request waits for the line's gap after
  // the last byte received, or after now when none came. A reply that
  // ended by silence has kept the gap already: that silence is longer.
  static void NoteReceiveEnd(SCommCtx& c) {
    c.lastRecvMs = TimeGetMs();
    c.lastRecvUs = TimeGetUs();
    const uint64_t lastByteUs = c.port->LastByteUs();
    c.notBeforeUs = (lastByteUs != 0 ? lastByteUs : c.lastRecvUs) + static_cast<uint64_t>(FrameGapUs(c.port->Rate()));
  }

  void Done(SCommCtx& c) {
    NoteReceiveEnd(c);
    c.port->SetRcvCmplt(1);
    c.state = 1;
    resend_ = false;
  }

  void Fail(SCommCtx& c, int code) {
    CCommUnit& port = *c.port;
    if (port.IsCnctChk()) {
      if (c.axis >= 0) SetAxisCnct(c.axis, 0);
      port.SetLastErr(code);
    } else {
      // An unplugged line costs every axis at once, told in one box.
      if (port.LineGone())
        c.thread->ReportLineLost(code, c.axis, &port);
      else
        c.thread->ReportCommError(code, c.axis, &port);
      bool any = false;
      const int last = EnvSetting.Axis;  // shared with the UI thread, read atomically
      for (int a = 0; a <= last && a < kQntAxis; ++a) any = any || IsAxisCnct(a);
      if (!any) {
        port.Close();
        held_.Valid = false;
      }
    }
    c.state = 1;
    resend_ = false;
  }

  uint8_t send_[kFrameBuf] = {};
  uint8_t recv_[kFrameBuf] = {};
  size_t sendLen_ = 0;
  int timeout_ = 3000;  // receive time-out of the request in hand
  bool broadcast_ = false;
  uint32_t tag_ = 0;  // the tag the request in hand was queued with
  bool resend_ = false;
  bool settle_ = false;
  SHeld held_;
  std::array<bool, 256> lateFrom_{};
  std::array<uint32_t, 256> lateUntil_{};
  std::array<std::vector<uint8_t>, 256> lateReq_;  // the request of the try given up (CRC excluded)
};

}  // namespace

std::unique_ptr<ICommTransaction> MakeModbusTransaction() { return std::make_unique<ModbusTransaction>(); }

// ---- Log lines for a UI on another thread ------------------------------------------------------

// Log lines on their way to a UI on another thread. The communication
// thread adds lines and, for the first of a batch, asks the sink (by name,
// so that the call carries no data of its own) to hand them over; on the
// UI thread the sink hands over what has gathered, at once or kLogBatchMs
// after the hand-over before.
class CLogSink final : public QObject {
  Q_OBJECT
 public:
  CLogSink(ICommUi* ui, QObject* uiContext) : ui_(ui), ctx_(uiContext) {}

  // Communication thread.
  void Add(const QString& line) {
    bool post = false;
    {
      std::lock_guard<std::mutex> g(m_);
      lines_.append(line);
      post = !posted_;
      posted_ = true;
    }
    if (post) QMetaObject::invokeMethod(this, "Flush", Qt::QueuedConnection);
  }

 public slots:
  // UI thread: hand over now, or once kLogBatchMs have passed since the
  // last hand-over.
  void Flush() {
    const uint32_t since = DiffTimeMs(TimeGetMs(), lastMs_);
    if (flushed_ && since < static_cast<uint32_t>(kLogBatchMs)) {
      if (!timerSet_) {
        timerSet_ = true;
        QTimer::singleShot(static_cast<int>(kLogBatchMs - since), this, &CLogSink::FlushNow);
      }
      return;
    }
    FlushNow();
  }

 public:
  void FlushNow() {
    timerSet_ = false;
    QStringList lines;
    {
      std::lock_guard<std::mutex> g(m_);
      lines.swap(lines_);
      posted_ = false;
    }
    flushed_ = true;
    lastMs_ = TimeGetMs();
    if (!lines.isEmpty() && ctx_) ui_->AddLogCommLines(lines);
  }

 private:
  ICommUi* ui_;
  QPointer<QObject> ctx_;  // the UI's object: once it is gone, lines go nowhere
  std::mutex m_;
  QStringList lines_;    // guarded by m_
  bool posted_ = false;  // guarded by m_: a hand-over has been asked for
  // UI thread only:
  bool flushed_ = false;
  bool timerSet_ = false;
  uint32_t lastMs_ = 0;
};

// ---- Thread ---------------------------------------------------------------------------------

TCommThread::TCommThread(CCommUnit& port, int protocolMode, bool noTimeout, const SCommTimes& times)
    : port_(port), mode_(protocolMode == kProtocolAscii ? kProtocolAscii : kProtocolModbus) {
  ctx_.port = &port_;
  ctx_.thread = this;
  ctx_.times = times;
  if (noTimeout) ctx_.times.Modbus = ctx_.times.Ascii = kNoTimeoutMs;
  handlers_[kProtocolModbus] = MakeModbusTransaction();
  handlers_[kProtocolAscii] = MakeAsciiTransaction();
  mailbox_ = std::make_shared<UiMailbox>();
}

TCommThread::~TCommThread() {
  Terminate();
  if (th_.joinable()) th_.join();
  // Lines not yet handed over go with it (the thread has ended: nothing
  // adds to them any more).
  if (logSink_) logSink_->deleteLater();
  port_.Close();
  // The abort that woke this thread was for it alone: left set, the next
  // thread on the port would take it for its own and drop the requests
  // queued before it first ran, without a word.
  port_.SetAbort(0);
  TCommThread* self = this;
  pCommThread.compare_exchange_strong(self, nullptr);
}

void TCommThread::SetUi(ICommUi* ui, QObject* uiContext) {
  if (started_.load()) return;
  ui_ = ui;
  uiCtx_ = uiContext;
  if (logSink_) logSink_->deleteLater();
  logSink_ = nullptr;
  // A UI with a thread of its own (never the communication thread) gets
  // its lines in batches.
  if (ui && uiContext) {
    logSink_ = new CLogSink(ui, uiContext);
    logSink_->moveToThread(uiContext->thread());
  }
}

void TCommThread::SetTransaction(int mode, std::unique_ptr<ICommTransaction> t) {
  if (started_.load() || (mode != kProtocolAscii && mode != kProtocolModbus)) return;
  handlers_[mode] = std::move(t);
}

void TCommThread::Start() {
  if (started_.exchange(true)) return;
  th_ = std::thread([this] { Execute(); });
}

void TCommThread::SetProtocol(int mode) {
  port_.SetAbort(1);
  mode_.store(mode == kProtocolAscii ? kProtocolAscii : kProtocolModbus);
}

void TCommThread::Terminate() {
  // Stop first: the abort flag wakes the thread, which must then see it.
  stop_.store(true);
  port_.SetAbort(1);
}

namespace {
// The longest idle wait; every change that gives the thread work wakes it
// sooner, so this only bounds a wake-up that went astray.
constexpr int kIdleWaitMs = 500;
}  // namespace

void TCommThread::Execute() {
  SetPreciseWaits();
  RaiseThreadPriority();
  ctx_.lastSendMs = ctx_.lastRecvMs = TimeGetMs();
  ctx_.lastRecvUs = TimeGetUs();
  ctx_.retry = 0;
  int mode = mode_.load();
  while (!stop_.load()) {
    if (port_.IsAbort()) {
      port_.SetAbort(0);
      port_.ClearQueues();
      ctx_.state = 1;
    }
    const int now = mode_.load();
    if (now != mode) {
      for (auto& h : handlers_)
        if (h) h->Reset();
      mode = now;
      ctx_.state = 1;
    }
    ICommTransaction* h = handlers_[mode].get();
    if (!h || !port_.IsReady()) {
      port_.WaitForReady(kIdleWaitMs);
      continue;
    }
    // Raised before the transaction may take a request, lowered once it
    // holds none it took (no receive goes on, nothing waits to be tried
    // again or set aside).
    port_.SetRequestInHand(true);
    h->Run(ctx_);
    if (ctx_.state == 1 && !h->Busy()) port_.SetRequestInHand(false);
    if (ctx_.state != 1 || stop_.load()) continue;  // a receive goes on
    // The line's quiet time after a reply (or a restart's pause) first:
    // the next request, queued meanwhile or not, waits for it anyway.
    if (TimeGetUs() < ctx_.notBeforeUs) {
      port_.WaitQuietUntilUs(ctx_.notBeforeUs);
      continue;
    }
    if (!h->Busy() && !port_.HasRequest()) port_.WaitForWork(kIdleWaitMs);  // idle: no wake-ups
  }
  port_.SetRequestInHand(false);  // what it held goes with it
  port_.Close();
  finished_.store(true);
}

// Calls for the UI thread wait in this mailbox, under its lock; a wake-up
// posted to the UI thread runs them there in order and frees them there.
// Everything the two threads hand each other passes the lock; the event
// queue only carries the wake-up.
struct TCommThread::UiMailbox {
  std::mutex m;
  std::deque<std::function<void()>> calls;
  bool wakePosted = false;

  // UI thread: runs what has come until none is left.
  static void Drain(const std::shared_ptr<UiMailbox>& mb) {
    for (;;) {
      std::deque<std::function<void()>> batch;
      {
        std::lock_guard<std::mutex> g(mb->m);
        if (mb->calls.empty()) {
          mb->wakePosted = false;
          return;
        }
        batch.swap(mb->calls);
      }
      for (auto& call : batch) {
        call();
        call = nullptr;
      }
    }
  }
};

void TCommThread::CallUi(std::function<void(ICommUi*)> f, bool wait) {
  if (!ui_) return;
  QObject* ctx = uiCtx_.data();
  if (!ctx || ctx->thread() == QThread::currentThread()) {
    f(ui_);
    return;
  }
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  std::shared_ptr<Wait> w = wait ? std::make_shared<Wait>() : nullptr;
  ICommUi* ui = ui_;
  bool post = false;
  {
    std::lock_guard<std::mutex> g(mailbox_->m);
    mailbox_->calls.push_back([ui, f = std::move(f), w] {
      f(ui);
      if (!w) return;
      std::lock_guard<std::mutex> done(w->m);
      w->done = true;
      w->cv.notify_all();
    });
    post = !mailbox_->wakePosted;
    mailbox_->wakePosted = true;
  }
  if (post) QMetaObject::invokeMethod(ctx, [mb = mailbox_] { UiMailbox::Drain(mb); }, Qt::QueuedConnection);
  if (!w) return;
  // Ends when the call has run, when the thread is to stop, and when the UI
  // went away (its calls are then never run).
  std::unique_lock<std::mutex> lk(w->m);
  while (!w->done && !stop_.load() && !uiCtx_.isNull()) w->cv.wait_for(lk, std::chrono::milliseconds(10));
}

void TCommThread::Log(const QString& line) {
  if (!ui_) return;
  if (logSink_) {
    logSink_->Add(line);
    return;
  }
  ui_->AddLogComm(line);
}

void TCommThread::LogTx(const QString& line) { Log(line); }

void TCommThread::LogRx(const QString& line) { Log(line); }

void TCommThread::ReportCommError(int code, int axis, CCommUnit* port) {
  const bool named = axis >= 0 && axis <= kAxisFile;
  if (named) {
    SetAxisCommErr(axis, 1);
    SetAxisCnct(axis, 0);
  }
  if (port) port->SetLastErr(code);
  if (!named) return;
  if (stop_.load()) return;  // ending: nobody is to be told any more
  if (code > 0) reported_.fetch_add(1);
  CLogSink* sink = logSink_;
  CallUi(
      [code, axis, sink](ICommUi* ui) {
        if (sink) sink->FlushNow();  // the box comes after the lines that led to it
        ui->UpdateNodeAxis(axis);
        if (code > 0) ui->ShowCommError(code, axis);
      },
      true);
}

void TCommThread::ReportLineLost(int code, int axis, CCommUnit* port) {
  std::vector<int> lost;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!IsAxisCnct(a) && a != axis) continue;
    SetAxisCommErr(a, 1);
    SetAxisCnct(a, 0);
    lost.push_back(a);
  }
  if (port) port->SetLastErr(code);
  if (stop_.load()) return;
  const int boxAxis = axis >= 0 && axis <= kAxisFile ? axis : (lost.empty() ? -1 : lost.front());
  if (boxAxis < 0) return;
  if (code > 0) reported_.fetch_add(1);
  CLogSink* sink = logSink_;
  CallUi(
      [code, boxAxis, lost, sink](ICommUi* ui) {
        if (sink) sink->FlushNow();
        for (int a : lost) ui->UpdateNodeAxis(a);
        if (code > 0) ui->ShowCommError(code, boxAxis);
      },
      true);
}

// ---- Process-wide thread -----------------------------------------------------------------------

TCommThread* CreateCommThread(int protocolMode, bool noTimeout, ICommUi* ui, QObject* uiContext,
                              const SCommTimes& times) {
  if (TCommThread* t = pCommThread.load()) return t;
  auto* t = new TCommThread(CommUnit(), protocolMode, noTimeout, times);
  t->SetUi(ui, uiContext);
  pCommThread.store(t);
  t->Start();
  return t;
}

bool EndCommThread(const std::function<void()>& pump, uint32_t deadlineMs) {
  TCommThread* t = pCommThread.load();
  if (!t) return true;
  t->Terminate();
  const uint32_t start = TimeGetMs();
  while (!t->IsFinished()) {
    if (DiffTimeMs(TimeGetMs(), start) >= deadlineMs) return false;
    if (pump) pump();
    SleepMs(1);
  }
  pCommThread.store(nullptr);
  delete t;
  return true;
}

}  // namespace tavi

#include "CommThread.moc"
