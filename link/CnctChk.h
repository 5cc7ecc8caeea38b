#pragma once
// The connection scan without its window: it brings the line up and finds
// the controllers on it. It (re)creates the communication thread, opens the
// port at 9,600 bps, wakes the controllers with a break (unless the settings
// skip it), orders them to the configured rate, tries the configured
// protocol and then the other one, probes every axis number, identifies
// each controller, reads the register map and the first data of every
// register controller, and at the end checks that the controllers found may
// be used together.
//
// It is a table of steps run by a timer: Tick() does what is due now and
// returns when the next tick is wanted, so the event loop never waits on
// the line. The scan's fixed pauses (the closed port, the break, the
// silences) are those of SCnctChkTiming; tests may shorten them.
//
// Rounds: with P the configured protocol and Q the other one, P on the
// first axis, Q on the first axis, P on all axes, Q on all axes; the first
// round that finds an axis wins and SEnvSetting::Prt keeps its protocol.
#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "common/StepRunner.h"
#include "link/CommThread.h"

class QObject;

namespace tavi {

// Pauses and limits of the scan in ms.
struct SCnctChkTiming {
  uint32_t ClosedMs = 3000;     // port closed before it is opened again
  uint32_t PreBreakMs = 100;    // quiet line before the break
  uint32_t BreakMs = 200;       // the break itself
  uint32_t PostBreakMs = 300;   // controllers wake up at 9,600 bps
  uint32_t PreSwitchMs = 200;   // after the rate order, before the PC port follows
  uint32_t EndMs = 300;         // pause at the end of a Modbus or ASCII scan
  uint32_t ProbeLimitMs = 30000;  // a probe or identification request unanswered
  uint32_t TickMs = 100;        // the step timer
  uint32_t PollMs = 1;          // polling a reply while a probe waits
};

// Grid states of an axis row (message numbers); 0 is an empty cell.
enum CnctChkState : int {
  kCnctStateNone = 0,
  kCnctStateProbing = 93,      // "(確認中)"
  kCnctStateAsciiFound = 96,   // "(接続中)"
  kCnctStateConnected = 94,    // "接続    "
  kCnctStateUnsupported = 473, // "未ｻﾎﾟｰﾄ"
  kCnctStateMapUnknown = 502,  // "不明"
};

// What the scan shows: its window, or a recorder in tests.
class ICnctChkView {
 public:
  virtual ~ICnctChkView() = default;
  virtual void ShowState(int axis, int state) { (void)axis, (void)state; }
  // The error box of a code of the alarm and error table (axis -1: none).
  virtual void ShowErr(int code, int axis) { (void)code, (void)axis; }
  // A message box with Windows-style flags (0x10 stop, 0x30 warning).
  virtual void ShowMsg(const QString& text, unsigned flags) { (void)text, (void)flags; }
};

struct SCnctChkConfig {
  std::string Device;           // serial device of the configured port
  ICommUi* Ui = nullptr;        // for a thread the scan creates
  QObject* UiContext = nullptr;
  SCommTimes Times;             // time limits of a thread the scan creates
  SCnctChkTiming Timing;
};

class CCnctChk {
 public:
  // The scan's steps. A step that ends in a fixed pause (Wait) names the
  // step that follows it; the pause runs out before that step is called.
  enum class EStep : int {
    kIdle,
    kReset,       // a fresh thread and data, the port closed
    kOpen,        // the port opened at 9,600 bps
    kLineSetup,   // the line at 9,600 bps, quiet before the break
    kBreakOn,
    kBreakOff,
    kLineReady,   // the controllers awake: ASCII probes, or the Modbus rate order
    kBaudOrder,   // the broadcast rate order
    kBaudAck,     // its silence ended on the link
    kBaudSwitch,  // the PC port follows to the configured rate
    kRoundBegin,  // a probe round of the protocol in use
    kNextAxis,
    kProbeAxis,   // the probe steps of one axis (probe_)
    kRoundEnd,
    kIdentSend,   // ASCII: the controllers ordered to the rate, identified
    kIdentWait,
    kIdentEnd,
    kScanEnd,
    kCount
  };
  // The probe steps of one axis, a table of their own.
  enum class EProbe : int {
    kIdle,
    kAsciiP,
    kAsciiSelBaud,
    kAsciiWriteBaud,
    kAsciiSelC,
    kAsciiWriteC,
    kAsciiServo,
    kAsciiEnd,
    kMapHdr,
    kMapDir,
    kMapLists,
    kReportId,
    kIdent,
    kEnd,
    kCount
  };
  static constexpr int kTickClose = -1;

  // Reads the settings (protocol, first axis) as they are now.
  CCnctChk(const SCnctChkConfig& config, ICnctChkView* view);
  CCnctChk(const CCnctChk&) = delete;
  CCnctChk& operator=(const CCnctChk&) = delete;

  // Runs what is due; the ms until the next tick is wanted, or kTickClose
  // when the window is to close (the scan ended, failed or was cancelled).
  int Tick();
  // Esc: every axis is left not connected; the window closes after the tick
  // that sees it.
  void Cancel() { cancel_ = true; }
  // The checks made when the window closes: unsupported controllers named,
  // mixes of controller kinds refused, the gateway's registers requested.
  void FinalChecks();

  bool IsCancelled() const { return cancel_; }
  bool IsDone() const { return done_; }
  bool IsClosed() const { return closed_; }
  EStep Step() const { return run_.Step(); }
  int ProtocolAtStart() const { return prtAtStart_; }
  bool IsUnsupported(int axis) const { return axis >= 0 && axis < 16 && unsupported_[axis]; }
  // Sum of the fixed pauses the scan made so far, and the rounds it began.
  uint32_t FixedWaitMs() const { return fixedWaitMs_; }
  int Rounds() const { return rounds_; }

 private:
  // Result of a probe step beside 0 (went on) and -1 (failed).
  static constexpr int kWaiting = 1;

  // Main steps.
  int StpReset();
  int StpOpen();
  int StpLineSetup();
  int StpBreakOn();
  int StpBreakOff();
  int StpLineReady();
  int StpBaudOrder();
  int StpBaudAck();
  int StpBaudSwitch();
  int StpRoundBegin();
  int StpNextAxis();
  int StpProbeAxis();
  int StpRoundEnd();
  int StpIdentSend();
  int StpIdentWait();
  int StpIdentEnd();
  int StpScanEnd();
  // Probe steps of one axis.
  int SubAsciiP();
  int SubAsciiSelBaud();
  int SubAsciiWriteBaud();
  int SubAsciiSelC();
  int SubAsciiWriteC();
  int SubAsciiServo();
  int SubAsciiEnd();
  int SubMapHdr();
  int SubMapDir();
  int SubMapLists();
  int SubReportId();
  int SubIdent();
  int SubEnd();

  int CancelNow();
  int RunProbeAxis();
  int WaitReply(bool arrived);
  // A probe request is out: its reply is waited for from now.
  int Sent();
  // One request of the ASCII probe and its reply.
  int AsciiProbe(const char* cmd, int32_t a1, int32_t a2, EProbe next, bool restartClock);
  // The reply came (the next probe step follows), failed, or is still awaited.
  int Replied(bool arrived, EProbe next);
  int Fail(int code);
  // The scan ends (done) at this step.
  int Finish(int result);
  // The step `next` follows after a fixed pause of ms.
  void After(uint32_t ms, EStep next);
  void SwitchProtocol(int prt);
  void Show(int axis, int state);
  bool Ascii() const;
  int LastAxis() const;

  SCnctChkConfig cfg_;
  ICnctChkView* view_;
  // The main steps, and the probe steps of the axis being probed (idle:
  // finished). Tick calls them; the window owns the timer.
  TStepRunner<EStep> run_;
  TStepRunner<EProbe> probe_;
  bool cancel_ = false;
  bool done_ = false;
  bool closed_ = false;
  bool subSent_ = false;   // the probe step's request is out; waiting for its reply
  int prtAtStart_ = 1;
  int axisFirst_ = 0;
  int axisHigh_ = 0;       // highest axis to probe
  uint32_t subStartMs_ = 0;
  std::array<uint8_t, 16> unsupported_{};
  // A fixed pause before the next step is called.
  uint32_t waitUntil_ = 0;
  bool waiting_ = false;
  int next_ = 0;           // ms to the next tick, as the step asked
  int probeAxis_ = 0;
  bool found_ = false;
  bool roundOver_ = false;
  uint32_t fixedWaitMs_ = 0;
  int rounds_ = 0;
};

}  // namespace tavi
