#pragma once
// The press recording of the run window without widgets: the channel setup
// behind the wait box, a recording started now or on a trigger, the
// trigger-wait blink and the trigger's record, the stop, and which of the
// monitor tool buttons are usable. CPrssRunMonit drives the window's press
// monitor engine; the window calls Tick from its 100 ms monitor timer and
// shows what the tick reports.
//
// Every wait ends: the setup at its deadline (the run then ends with the
// error flag), the stop when the controller stops sampling (STAT bit 21
// clear in a status read made after the stop command), when the axis drops
// or at its deadline.
#include <QString>

#include <cstdint>
#include <functional>

namespace tavi {

class CPrssMonitCore;

// What a tick has to show.
enum PrssMonitEv : uint32_t {
  kMonEvButtons = 1u << 0,       // the tool buttons changed (Buttons())
  kMonEvWaitBox = 1u << 1,       // close the wait box of the setup
  kMonEvSetupTimeout = 1u << 2,  // the setup's deadline passed (message)
  kMonEvStopTimeout = 1u << 3,   // the stop's deadline passed (message)
  kMonEvWaitPanel = 1u << 4,     // the trigger-wait panel shows or hides (WaitPanel())
  kMonEvWaitPlace = 1u << 5,     // the panel appears: place it over the chart
  kMonEvMarker = 1u << 6,        // the marker line stands at MarkerX()
  kMonEvTrgTime = 1u << 7,       // the trigger time was taken into the engine
};

// Which monitor tool buttons are enabled.
struct SPrssMonitBtns {
  bool Save = false, Set = false, Stop = false, StartNrml = false, StartTrgr = false, Link = false;
  bool operator==(const SPrssMonitBtns&) const = default;
};

class CPrssRunMonit {
 public:
  enum class Run { None, Setup, Recording, Stopping };
  static constexpr uint32_t kTickMs = 100;
  static constexpr uint32_t kSetupDeadlineMs = 10000;
  static constexpr uint32_t kStopDeadlineMs = 5000;
  static constexpr int kBlinkTicks = 5;  // 0.5 s phases

  CPrssRunMonit(int axis, CPrssMonitCore& core);

  // The channel setup: false when the engine refuses it (nothing runs).
  bool Setup(uint32_t nowMs);
  // A recording now (link: the program start follows it) or on a trigger:
  // 0 started; -1 refused by the engine; 2098 another axis samples (the
  // caller shows it with SmplAxis).
  int StartNow(bool link, uint32_t nowMs);
  int StartOnTrigger(uint32_t nowMs);
  // Stops a recording: the stop command, then the wait for the controller.
  void Stop(uint32_t nowMs);
  // One tick of the monitor timer; whether the timer goes on is Active().
  uint32_t Tick(uint32_t nowMs);
  bool Active() const { return run_ != Run::None || trgInfoTicks_ > 0; }

  Run RunState() const { return run_; }
  bool TrgrUsable() const { return trgrUsable_; }
  bool TrgrWait() const { return trgrWait_; }
  bool WaitPanel() const { return waitPanel_; }
  double MarkerX() const { return markerX_; }
  // The tool buttons now, with the link box checked or not.
  SPrssMonitBtns Buttons(bool linkChecked) const;
  void SetDeadlines(uint32_t setupMs, uint32_t stopMs) {
    setupDeadlineMs_ = setupMs;
    stopDeadlineMs_ = stopMs;
  }

 private:
  int Start(bool trigger, uint32_t nowMs);
  bool StatBit(int bit) const;
  void QueueStatRead();
  void TriggerFired();
  uint32_t TakeTrgInfo();
  uint32_t EndStop();

  int axis_;
  CPrssMonitCore& core_;
  Run run_ = Run::None;
  uint32_t since_ = 0;
  uint32_t setupDeadlineMs_ = kSetupDeadlineMs, stopDeadlineMs_ = kStopDeadlineMs;
  bool trgrUsable_ = false;
  bool trgrWait_ = false;
  bool waitPanel_ = false;
  bool bit25_ = false;
  int blinkCnt_ = 0;
  int trgInfoTicks_ = 0;
  double markerX_ = 0;
};

// ---- Saving --------------------------------------------------------------------------

// The save options (SetFileSav1: bit 0 do not ask, bit 1 binary, bit 2 CSV)
// as the save uses them: without a format the dialog is shown anyway.
uint32_t PrssSaveOptions(uint32_t sav);
// The save dialog's filter and default extension for the chosen formats.
QString PrssSaveFilter(bool bin, bool csv, QString* defExt);
// Writes the recording under path's base name: the ".psmks" file with the
// axis's port functions (map items (15,i) and (16,i), the byte STAT bit 18
// selects) and the CSV file. The binary file, once written, goes to
// addHistory. 0, or -1 when a writer failed.
int SavePrssRecording(CPrssMonitCore& core, int axis, const QString& path, bool bin, bool csv,
                      const std::function<void(const QString&)>& addHistory);

// The series title of a channel: "CH%d(item)" of message 1046, or "CH" and
// the channel number when the channel's item has no text.
QString PrssSeriesTitle(int ch, int msgNo);

}  // namespace tavi
