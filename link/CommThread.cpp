#include "link/CommThread.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiTransaction.h"
#include "link/Crc.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

std::atomic<TCommThread*> pCommThread{nullptr};

QString FormatModbusLog(bool sent, int retry, const uint8_t* frame, size_t n) {
  QString s = QStringLiteral("[%1:%2]").arg(sent ? QStringLiteral("Tx") : QStringLiteral("Rx")).arg(retry);
  if (n > kFrameMax) n = kFrameMax;
  static const char kHex[] = "0123456789ABCDEF";
  s.reserve(s.size() + static_cast<qsizetype>(n) * 3);
  for (size_t i = 0; i < n; ++i) {
    s.append(QLatin1Char(kHex[frame[i] >> 4]));
    s.append(QLatin1Char(kHex[frame[i] & 0xF]));
    s.append(QLatin1Char(' '));
  }
  return s;
}

QString FormatAsciiLog(bool sent, int retry, const uint8_t* frame, size_t n) {
  QString s = QStringLiteral("[%1:%2]").arg(sent ? QStringLiteral("Tx") : QStringLiteral("Rx")).arg(retry);
  // The text from the character after STX.
  for (size_t i = 1; i < n && frame[i] != 0; ++i) s.append(QLatin1Char(static_cast<char>(frame[i])));
  return s;
}

// ---- Modbus RTU transaction -------------------------------------------------------------

namespace {

constexpr int kMaxTries = 3;

class ModbusTransaction final : public ICommTransaction {
 public:
  void Run(SCommCtx& c) override {
    if (c.state == 1 && !Send(c)) return;
    if (c.state == 2) Receive(c);
  }
  void Reset() override { resend_ = false; }
  bool Busy() const override { return resend_; }

 private:
  bool Send(SCommCtx& c) {
    CCommUnit& port = *c.port;
    const uint32_t now = TimeGetMs();
    if (DiffTimeMs(now, c.lastRecvMs) < 1) return false;
    if (c.hold) {
      if (static_cast<int32_t>(c.holdUntilMs - now) > 0) return false;
      c.hold = false;
    }
    if (!resend_) {
      char text[kQueGetBuf];
      size_t n = 0;
      if (port.PopRequest(text, &n) != 0) return false;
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
        if (!IsAxisCnct(c.axis)) return false;  // lost its connection since it was queued
        broadcast_ = false;
        if (port.IsCnctChk() && c.times.Modbus != kNoTimeoutMs) timeout = ScanTimeout(c.axis, port.Rate());
      }
      port.SetTimeout(timeout);
      c.retry = 0;
    }
    if (port.WriteBytes(send_, sendLen_) != 0) {
      // The request is given up: a retry that cannot be written is not
      // tried again (its axis is off line now).
      resend_ = false;
      port.SetLastErr(kErrWriteModbus);
      c.thread->ReportCommError(kErrWriteModbus, c.axis);
      return false;
    }
    c.lastSendMs = TimeGetMs();
    c.thread->LogTx(FormatModbusLog(true, c.retry, send_, sendLen_));
    c.state = 2;
    return true;
  }

  // While the connection scan runs: twice the wire time of the largest
  // write frame the controller takes, plus 80 ms.
  static int ScanTimeout(int axis, int bps) {
    uint16_t f = 0;
    GetRegImgVal(axis, 3, &f);
    uint32_t frame = f == 0 ? 16 : (f > 256 ? 256 : f);
    const uint32_t num = frame * 10u * 1000u * 2u;
    return static_cast<int>((num + static_cast<uint32_t>(bps) - 1) / static_cast<uint32_t>(bps)) + 80;
  }

  void Receive(SCommCtx& c) {
    CCommUnit& port = *c.port;
    int len = 0;
    int res = send_[1] == 0x46 ? port.ReceiveBlockReply(send_, recv_, &len) : port.ReceiveRtuFrame(recv_, &len);
    c.lastRecvMs = TimeGetMs();
    c.thread->LogRx(FormatModbusLog(false, c.retry, recv_, static_cast<size_t>(len)));
    const size_t reqLen = sendLen_ - 2;
    if (res == 0) {
      SDispatchInfo info;
      res = DispatchModbusReply(send_, reqLen, recv_, static_cast<size_t>(len) - 2, &info);
      port.SetRcvCmplt(1);
      c.state = 1;
      resend_ = false;
      if (info.PauseMs) {
        c.hold = true;
        c.holdUntilMs = TimeGetMs() + info.PauseMs;
      }
      if (res == 0) return;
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
      if (++c.retry < kMaxTries) {
        c.state = 1;
        const bool gateway = c.axis == kAxisGw1 || c.axis == kAxisGw2;
        resend_ = !gateway && (c.axis < 0 || IsAxisCnct(c.axis));
        return;
      }
    }
    Fail(c, res);
  }

  bool IsListenOnly() const {
    static const uint8_t kListenOnly[5] = {0x08, 0x00, 0x04, 0x00, 0x00};
    return sendLen_ == 8 && std::memcmp(send_ + 1, kListenOnly, sizeof kListenOnly) == 0;
  }

  void Done(SCommCtx& c) {
    c.lastRecvMs = TimeGetMs();
    c.port->SetRcvCmplt(1);
    c.state = 1;
    resend_ = false;
  }

  void Fail(SCommCtx& c, int code) {
    CCommUnit& port = *c.port;
    port.SetLastErr(code);
    if (port.IsCnctChk()) {
      if (c.axis >= 0) SetAxisCnct(c.axis, 0);
    } else {
      c.thread->ReportCommError(code, c.axis);
      bool any = false;
      const int last = EnvSetting.Axis;  // shared with the UI thread, read atomically
      for (int a = 0; a <= last && a < kQntAxis; ++a) any = any || IsAxisCnct(a);
      if (!any) port.Close();
    }
    c.state = 1;
    resend_ = false;
  }

  uint8_t send_[kFrameBuf] = {};
  uint8_t recv_[kFrameBuf] = {};
  size_t sendLen_ = 0;
  bool broadcast_ = false;
  bool resend_ = false;
};

}  // namespace

std::unique_ptr<ICommTransaction> MakeModbusTransaction() { return std::make_unique<ModbusTransaction>(); }

// ---- Thread ---------------------------------------------------------------------------------

TCommThread::TCommThread(CCommUnit& port, int protocolMode, bool noTimeout, const SCommTimes& times)
    : port_(port), mode_(protocolMode == kProtocolAscii ? kProtocolAscii : kProtocolModbus) {
  ctx_.port = &port_;
  ctx_.thread = this;
  ctx_.times = times;
  if (noTimeout) ctx_.times.Modbus = ctx_.times.Ascii = kNoTimeoutMs;
  handlers_[kProtocolModbus] = MakeModbusTransaction();
  handlers_[kProtocolAscii] = MakeAsciiTransaction();
}

TCommThread::~TCommThread() {
  Terminate();
  if (th_.joinable()) th_.join();
  port_.Close();
  TCommThread* self = this;
  pCommThread.compare_exchange_strong(self, nullptr);
}

void TCommThread::SetUi(ICommUi* ui, QObject* uiContext) {
  ui_ = ui;
  uiCtx_ = uiContext;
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
  port_.SetAbort(1);
  stop_.store(true);
}

void TCommThread::Execute() {
  ctx_.lastSendMs = ctx_.lastRecvMs = TimeGetMs();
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
    if (port_.IsReady() && h) h->Run(ctx_);
    // Every ms while there is work; otherwise until a request is queued, so
    // an idle line costs no wake-ups.
    const bool work = ctx_.state != 1 || ctx_.hold || (h && h->Busy()) || port_.HasRequest();
    if (work)
      SleepMs(1);
    else
      port_.WaitForWork(50);
  }
  port_.Close();
  finished_.store(true);
}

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
  auto w = std::make_shared<Wait>();
  // Marks the call done however it ends: run, or dropped by Qt because the
  // context went away. The queued functor holds the only reference.
  struct Finisher {
    std::shared_ptr<Wait> w;
    ~Finisher() {
      std::lock_guard<std::mutex> g(w->m);
      w->done = true;
      w->cv.notify_all();
    }
  };
  auto fin = std::make_shared<Finisher>();
  fin->w = w;
  ICommUi* ui = ui_;
  QMetaObject::invokeMethod(
      ctx, [ui, f = std::move(f), fin]() { f(ui); }, Qt::QueuedConnection);
  fin.reset();
  if (!wait) return;
  std::unique_lock<std::mutex> lk(w->m);
  while (!w->done && !stop_.load()) w->cv.wait_for(lk, std::chrono::milliseconds(10));
}

void TCommThread::LogTx(const QString& line) {
  CallUi([line](ICommUi* ui) { ui->AddLogComm(line); }, false);
}

void TCommThread::LogRx(const QString& line) {
  CallUi([line](ICommUi* ui) { ui->AddLogComm(line); }, false);
}

void TCommThread::ReportCommError(int code, int axis) {
  if (axis < 0 || axis > kAxisFile) return;
  SetAxisCommErr(axis, 1);
  SetAxisCnct(axis, 0);
  if (stop_.load()) return;  // ending: nobody is to be told any more
  CallUi(
      [code, axis](ICommUi* ui) {
        ui->UpdateNodeAxis(axis);
        if (code > 0) ui->ShowCommError(code, axis);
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
