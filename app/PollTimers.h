#pragma once
// CPollTimers: the work of the main window's three polling timers, without
// widgets. Timer1 polls the control and status blocks of every connected
// axis, runs the follow-up work of a connection (switching the controllers'
// enable function off, the MANU mode choice), opens the windows that waited
// for data, evaluates alarms and refreshes the axis tree; Timer2 shows the
// pending alarms and takes axes with a communication error off line; Timer3
// polls the axes of the ASCII protocol.
//
// The main window owns three QTimers and one CPollTimers. Each timeout
// stops its timer, calls the tick and starts the timer again with the
// interval the tick returns, so ticks of one timer never overlap even when
// a tick shows a modal box:
//
//   void TMainForm::Timer1Timer() {
//     Timer1->stop();
//     const int ms = Poll->Timer1Tick();
//     if (ms != kPollKeep) Timer1->setInterval(ms);
//     Timer1->start();
//   }
//
// Every tick returns kPollKeep at once while the connection-scan flag is
// set (CommCtl().IsCnctChk()). The polls go straight to the link's request
// builders on the bulk queue; a poll is self-clocking: a new one is queued
// only once the previous one has been answered (IsPollStatRcvd for Timer1,
// IsStatInqRcvd for Timer3).
//
// Everything the ticks need from the main window goes through IPollHost.
// UI thread only.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "app/AxisWindows.h"
#include "link/EnblSw.h"

class QObject;

namespace tavi {

// Tick results: restart the timer with the interval it has, or with one
// of the two polling intervals.
inline constexpr int kPollKeep = 0;
inline constexpr int kPollFastMs = 80;    // a window shows live values or a motion runs
inline constexpr int kPollSlowMs = 500;   // otherwise
inline constexpr int kTimer1StartMs = 500;
inline constexpr int kTimer2StartMs = 500;
inline constexpr int kTimer3StartMs = 1000;  // until its first tick sets it

// Windows the ticks ask about. The first group exists once per axis, the
// second once in all (the axis is then ignored).
enum class PollWin : int {
  EditPnt,         // position editor
  EditPntDova,     // small-controller position editor
  EditPntQV,       // simple position screen
  EditParaModbus,  // Modbus parameter editor
  MonitAxis,       // status monitor
  MonitVelCur,     // velocity and current monitor
  MainteInfo,      // maintenance information
  SrvPrssCtrl,     // press run window
  MonitFb,         // field-bus monitor
  Move,            // multi-axis move window
  MonitDatGw,      // gateway monitor
  Direct,          // raw command window (modal)
  SetNoAxis,       // axis number dialog (modal)
  InfoReg,         // information register dialog (modal)
  SoftRst,         // restart dialog (modal)
};

// The per-axis registry kind of a per-axis PollWin; false for the windows
// kept once in all (the main window keeps those itself).
bool PollWinAxisKind(PollWin kind, AxisWinKind* out);

// What the ticks need from the main window.
class IPollHost {
 public:
  virtual ~IPollHost() = default;

  // Whether a window is open (axis 0..15; ignored for the single windows).
  virtual bool IsWinOpen(PollWin kind, int axis) = 0;

  // A message box with the flags and result of ShowMsgBox (kMb..., kId...).
  virtual int ShowMsgBox(const QString& text, unsigned flags) = 0;
  // The access-code dialog in mode 2 with the expected code (a number
  // 0..65535; -1 when the stored password is unreadable, which nothing
  // typed can match): true when the entry matched.
  virtual bool AskPassword(int code) = 0;

  // Creates, registers and shows a window that had to wait for the axis's
  // data: EditParaModbus (with the window's ModePara), EditPntDova (mode
  // model row << 16 | 1, online) or MonitAxis.
  virtual void OpenWin(PollWin kind, int axis) = 0;
  // Opens the field-bus monitor of the axis.
  virtual void ShowMonitFb(int axis) = 0;
  // The controller clock dialog of the axis, modally.
  virtual void ShowSetRtc(int axis) = 0;
  // Refreshes the control state of the open editor (EditPnt, EditPntDova
  // or EditPntQV) of the axis.
  virtual void SetEnblCtrls(PollWin kind, int axis) = 0;

  // Restarts the controller (asks, then runs the restart dialog).
  virtual void SoftRstCntlr(int axis) = 0;
  // The modal choice of the MANU operation mode.
  virtual void SlctModeManu() = 0;
  // Sends the new actuator's data after its maintenance data arrived.
  virtual void ChgActSend(int axis) = 0;

  // The status-bar progress gauge.
  virtual bool IsGaugeVisible() = 0;
  virtual int GaugeMax() = 0;
  virtual void SetGaugeProgress(int position) = 0;
  virtual void HideGauge() = 0;

  // Refreshes one axis node of the tree (force 0: only what changed).
  virtual void UpdateNodeAxis(int axis, int force) = 0;
  // The alarm box of a code (axis, sub-code or -1).
  virtual void DspMsgErr(int code, int axis, int sub) = 0;
};

class CPollTimers {
 public:
  // jobOwner owns the timers of the enable-switch jobs (may be null);
  // jobTiming is their tick and wait limit.
  explicit CPollTimers(IPollHost& host, QObject* jobOwner = nullptr,
                       const SChkEnblTiming& jobTiming = SChkEnblTiming{});
  ~CPollTimers();
  CPollTimers(const CPollTimers&) = delete;
  CPollTimers& operator=(const CPollTimers&) = delete;

  // The three ticks: the interval (ms) to restart the timer with, or
  // kPollKeep.
  int Timer1Tick();
  int Timer2Tick();
  int Timer3Tick();

  // Timer1's interval as its ticks last set it (kTimer1StartMs before);
  // Timer2 takes it.
  int Interval1() const { return interval1_; }

  // The connect action's first step: no enable-switch hand-off pending.
  void ClearChkEnbl();
  // The enable-switch job of an axis, or null.
  CChkEnbl* ChkEnblJob(int axis) const;

  // ---- State shared with the main window's actions -------------------------------
  // Enable-switch hand-off after a connection: the axes to switch, those
  // whose job is done, and the question still to be asked. An axis another
  // job holds when the user agrees gets its job once that job has given it
  // back (MaskChkEnblWait); polling goes on while the hand-off only waits.
  int32_t MaskChkEnbl = 0;
  int32_t MaskChkEnblDone = 0;
  int32_t MaskChkEnblWait = 0;
  uint8_t FlgAskChkEnbl = 0;
  // Windows to open once the axis's information regions have been read
  // again (one kind per tick, in this order).
  int32_t MaskOpenParaModbus = 0;
  int32_t MaskOpenPntDova = 0;
  int32_t MaskOpenMonitAxis = 0;
  // Ask for the MANU operation mode on the next tick with a connected axis.
  uint8_t FlgSlctModeManu = 0;
  // Axes whose new actuator's data are sent once their maintenance data
  // arrived.
  int32_t ChgActAxisMask = 0;
  // Axes not polled while a dialog reads their status itself or their
  // controller restarts (a silent controller would otherwise be taken off
  // line by the unanswered poll); their alarms and tree nodes are still
  // refreshed from what is read.
  int32_t MaskPollHold = 0;

 private:
  int ChkEnblHandOff();
  // Creates the axis's job, or keeps the one of an earlier hand-off that
  // still runs; an axis another job holds waits (MaskChkEnblWait).
  void StartChkEnbl(int axis);
  void OpenDeferred();
  void OpenOneKind(int32_t* mask, PollWin kind);
  bool ModalOpen();
  void UpdateGauge();
  int QueuePoll(int axis);
  int QueuePollModbus(int axis);
  int QueuePollAscii(int axis);
  void ResendManuMode(int axis);
  bool FastWinOpen(int axis);
  void ChgActStep();
  void RefreshEditCtrls(int axis, int code);
  bool Open(PollWin kind, int axis) { return host_.IsWinOpen(kind, axis); }

  IPollHost& host_;
  QObject* jobOwner_;
  SChkEnblTiming jobTiming_;
  std::array<std::unique_ptr<CChkEnbl>, 16> chkEnbl_;
  int interval1_ = kTimer1StartMs;
};

}  // namespace tavi
