#pragma once
// The communication thread: the only code that takes requests out of the
// queues, writes them to the line, receives the replies and hands them to
// the reply dispatcher of the protocol in force. It retries time-outs,
// overruns and check-sum errors (three tries in all; during the connection
// scan a reply that does not fit its request too) and reports what fails. Windows never wait on it: they poll the per-axis flags and the
// port object's response-complete flag.
//
// The main window reaches it through ICommUi. When the UI object lives on
// another thread (a QObject context is given), log lines go to that thread
// in order without waiting, gathered into batches (at most one hand-over
// every kLogBatchMs), and an error report waits until the UI has shown it,
// after the lines logged before it, as the traffic must stand still while
// an error box is open; that wait ends at once when the thread is asked to
// stop, so ending the thread never depends on the UI answering. The calls
// other than log lines wait in a mailbox under a lock and run on the UI
// thread in order; the event queue only carries the wake-up.
//
// The thread sleeps on the line while it waits for a reply, on the queues
// while it has nothing to send, and on the clock for the quiet time the
// line needs before the next request (FrameGapUs).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "link/CommUnit.h"
#include "link/RxFrame.h"

namespace tavi {

// What the communication thread asks of the main window; each call runs on
// the UI thread (or on the communication thread itself when no UI context
// is given, as in tests and tools).
class ICommUi {
 public:
  virtual ~ICommUi() = default;
  // One line of the communication log.
  virtual void AddLogComm(const QString& line) { (void)line; }
  // Several lines at once, oldest first (the batches of a UI on another
  // thread); by default one AddLogComm each.
  virtual void AddLogCommLines(const QStringList& lines) {
    for (const QString& l : lines) AddLogComm(l);
  }
  // The axis lost its connection: refresh its node of the axis tree.
  virtual void UpdateNodeAxis(int axis) { (void)axis; }
  // The error box for a failed request (code above 0), axis 0..16.
  virtual void ShowCommError(int code, int axis) { (void)code, (void)axis; }
};

enum ProtocolMode : int { kProtocolAscii = 0, kProtocolModbus = 1 };

// Time limits of the thread in ms.
struct SCommTimes {
  int Modbus = 3000;
  int Ascii = 3000;
  int Broadcast = 50;
  int BroadcastScan = 200;  // broadcast silence while the connection scan runs
};
constexpr int kNoTimeoutMs = 0x7FFFFFFF;
// Least time between two hand-overs of log lines to a UI on another thread:
// each hand-over costs the UI a repaint of its log, so a polling line's
// lines go over twice a second (the first of a quiet spell at once).
constexpr int kLogBatchMs = 500;

// Log lines of the two protocols.
QString FormatModbusLog(bool sent, int retry, const uint8_t* frame, size_t n);
QString FormatAsciiLog(bool sent, int retry, const uint8_t* frame, size_t n);

class TCommThread;
class CLogSink;

// State shared by the thread and the protocol transactions.
struct SCommCtx {
  CCommUnit* port = nullptr;
  TCommThread* thread = nullptr;
  SCommTimes times;
  int state = 1;            // 1 send, 2 receive
  int retry = 0;            // failed tries of the current request
  int axis = -1;            // axis of the current request; -1 broadcast
  uint32_t lastSendMs = 0;
  uint32_t lastRecvMs = 0;
  uint64_t lastRecvUs = 0;   // TimeGetUs() at the end of the last receive
  uint64_t notBeforeUs = 0;  // no Modbus send before this time (frame gap, restart pause)
};

// One protocol's transaction: at most one send step and one receive step
// per run. The ASCII protocol plugs in here (TCommThread::SetTransaction).
class ICommTransaction {
 public:
  virtual ~ICommTransaction() = default;
  virtual void Run(SCommCtx& c) = 0;
  // The abort flag was taken or the protocol changed: forget any resend.
  virtual void Reset() {}
  // True while the transaction has something of its own to do (a resend)
  // besides what waits in the queues.
  virtual bool Busy() const { return false; }
};

// The Modbus RTU transaction.
std::unique_ptr<ICommTransaction> MakeModbusTransaction();

class TCommThread {
 public:
  // noTimeout: replies are waited for without limit.
  TCommThread(CCommUnit& port, int protocolMode, bool noTimeout, const SCommTimes& times = SCommTimes{});
  // Asks the thread to stop, waits for it, and closes the port.
  ~TCommThread();
  TCommThread(const TCommThread&) = delete;
  TCommThread& operator=(const TCommThread&) = delete;

  // Before Start: the UI and the thread its calls must run on (null context:
  // call directly from the communication thread).
  void SetUi(ICommUi* ui, QObject* uiContext);
  void SetTransaction(int mode, std::unique_ptr<ICommTransaction> t);

  void Start();
  // Sets the port's abort flag, then the protocol in force.
  void SetProtocol(int mode);
  int Protocol() const { return mode_.load(); }
  // Asks the thread to end (abort flag set, stop requested); returns at once.
  void Terminate();
  bool StopRequested() const { return stop_.load(); }
  // True once the thread function has returned.
  bool IsFinished() const { return finished_.load(); }

  // ---- For the transactions (communication thread) --------------------------------
  // Whether log lines go anywhere (a UI is set); lines need not be made otherwise.
  bool Logs() const { return ui_ != nullptr; }
  void LogTx(const QString& line);
  void LogRx(const QString& line);
  // The request of the context's axis has failed with the port's last error:
  // the axis is marked with a communication error and not connected, and
  // the UI refreshes its node and shows the error box (code above 0).
  // With port given, its last error becomes code once the axis is off line
  // and before the UI is told: a waiter that reads the error finds the axis
  // off line already, and a connection it makes again on it stays.
  void ReportCommError(int code, int axis, CCommUnit* port = nullptr);
  // The line's device has gone away (unplugged): every connected axis is
  // marked with a communication error and not connected, the UI refreshes
  // their nodes and shows one error box for the code, on axis (or on the
  // first axis lost when axis names none). Port: as ReportCommError.
  void ReportLineLost(int code, int axis, CCommUnit* port = nullptr);
  // Failures passed to the UI for its error box so far (code above 0).
  uint64_t ErrorsReported() const { return reported_.load(); }

 private:
  struct UiMailbox;

  void Execute();
  void CallUi(std::function<void(ICommUi*)> f, bool wait);
  void Log(const QString& line);

  CCommUnit& port_;
  std::atomic<int> mode_;
  SCommCtx ctx_;
  std::unique_ptr<ICommTransaction> handlers_[2];
  ICommUi* ui_ = nullptr;
  QPointer<QObject> uiCtx_;
  // Gathers the log lines for a UI on another thread and hands them over
  // there (lives on the UI's thread; set with the UI, before Start).
  CLogSink* logSink_ = nullptr;
  // The other calls for such a UI (CallUi).
  std::shared_ptr<UiMailbox> mailbox_;
  std::thread th_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> started_{false};
  std::atomic<uint64_t> reported_{0};
};

// The thread while it exists (set by CreateCommThread, cleared by
// EndCommThread).
extern std::atomic<TCommThread*> pCommThread;

// Creates and starts the process' communication thread on CommUnit().
TCommThread* CreateCommThread(int protocolMode, bool noTimeout, ICommUi* ui, QObject* uiContext,
                              const SCommTimes& times = SCommTimes{});
// Ends it: abort flag, stop request, then pump() (e.g. processing UI events)
// until the thread has ended or deadlineMs have passed. True when it has
// ended and been freed (pCommThread is then null); false leaves it to a
// later call.
bool EndCommThread(const std::function<void()>& pump, uint32_t deadlineMs);

}  // namespace tavi
