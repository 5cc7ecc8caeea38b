#pragma once
// What the main window needs of the communication link: the port object's
// abort and connection-scan flags and the communication thread's life. The
// link layer installs its implementation once at start; until then the
// flags are kept here and no thread ever runs.
namespace tavi {

class ICommCtl {
 public:
  virtual ~ICommCtl() = default;
  // Abort flag: while set, the receive loops return at once and the thread
  // empties both request queues.
  virtual void SetAbort(int on) = 0;
  virtual int IsAbort() const = 0;
  // Connection-scan flag: while set, the polling timers stand still and the
  // thread reports no errors.
  virtual void SetCnctChk(int on) = 0;
  virtual int IsCnctChk() const = 0;
  // The communication thread exists (it clears this itself when it ends).
  virtual bool ThreadExists() const = 0;
  // Asks the thread to end; returns at once.
  virtual void RequestTerminate() = 0;
};

// Install (nullptr restores the default). The object must outlive its use.
void SetCommCtl(ICommCtl* ctl);
ICommCtl& CommCtl();

// How long closing the window or ending the communication waits for the
// thread to end.
inline constexpr int kCommStopDeadlineMs = 5000;

// Asks the thread to end and processes events (painting and timers, no
// user input) until it has ended or the deadline has passed. True when no
// thread runs afterwards. Returns at once when none runs.
bool StopCommThread(ICommCtl& ctl, int deadlineMs = kCommStopDeadlineMs);

}  // namespace tavi
