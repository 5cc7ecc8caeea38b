#pragma once
// The axis name a register controller keeps in its manufacturing
// information region (items ANA1..ANA3, twelve bytes of the file code
// page), written by a ten-step sequence, and the settings bits that choose
// where the program shows the axis number, the name or both.
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "data/RegMap.h"

namespace tavi {

constexpr int kAxisNameBytes = 12;

// The name's bytes in the code page for ANA1..ANA3: byte k of the name is
// byte k mod 4 of word k / 4, counted from the most significant byte;
// unused bytes are 0. A name longer than 12 bytes is cut before the first
// character that would not fit whole.
std::array<uint32_t, 3> PackAxisName(const QString& name);

// Writes the name words into the axis: DRGE bit 11 on, the three items
// (each item the map has), back to normal, save to non-volatile memory,
// and the manufacturing region read again. Tick() runs one step; the
// dialog calls it every 100 ms. Every wait has a deadline. While it runs it
// holds the axis (AxisBusyMask) and takes only the replies to its own
// requests.
class CAxisNameWrite {
 public:
  static constexpr int kStepLast = 9;
  static constexpr uint32_t kWaitLimitMs = 30000;

  explicit CAxisNameWrite(int axis);

  // Starts writing the words; false when a write already runs or another
  // job holds the axis.
  bool Start(const std::array<uint32_t, 3>& words);
  // The same sequence for other items of the manufacturing region (the
  // serial numbers): each item with its 32-bit value.
  bool StartItems(std::vector<std::pair<MapItemRef, uint32_t>> items);
  // kRunning while it runs (and when it does not); how it ended once, in
  // the tick it ended: kDone (written, saved and read back), kFailed (a
  // request could not be queued or a wait ran out), kLost (the axis went
  // off line).
  [[nodiscard]] ESeq Tick();

  int AxisNo() const { return AxisNo_; }
  // The step the write stands at, 0 when idle (the progress bar).
  int StepNo() const { return static_cast<int>(run_.Step()); }
  bool Running() const { return !run_.Idle(); }
  const std::array<uint32_t, 3>& NameWord() const { return NameWord_; }
  void SetWaitLimitMs(uint32_t ms) { waitLimitMs_ = ms; }

 private:
  // The edit mode on, the items written, the edit mode off, the parameters
  // saved once the controller is ready, and the name read back.
  enum class EStep {
    kIdle, kEditOn, kWrite, kWriteWait, kEditOff, kSave, kSaveWait, kSavedReady, kReadBack, kReadBackWait, kCount
  };
  int StpEditOn();
  int StpWrite();
  int StpWriteWait();
  int StpEditOff();
  int StpSave();
  int StpSaveWait();
  int StpSavedReady();
  int StpReadBack();
  int StpReadBackWait();
  bool Expired() const;
  // 0 while the controller is busy (asked again), -1 when it fails; *ready
  // once it is ready.
  int WaitReady(bool* ready);

  int32_t AxisNo_;
  std::array<uint32_t, 3> NameWord_{};
  std::vector<std::pair<MapItemRef, uint32_t>> items_;
  int32_t expected_ = 0;  // registers the writes or the read-back must see acknowledged
  TStepRunner<EStep> run_;
  ESeq result_ = ESeq::kRunning;  // what this tick ends with
  uint32_t waitLimitMs_ = kWaitLimitMs;
  CAxisHold hold_;
};

// ---- Where the axis is named (settings word Flg0) ---------------------------

// Each label choice: 0 axis number, 1 axis name, 2 both.
struct SDspNameAxisOpts {
  int Tree = 0;            // bits 11-12: axis tree node
  bool ShowTypeTV = true;  // bit 13 clear: controller type shown in the tree
  bool ShowTimeTV = true;  // bit 14 clear: elapsed run time shown in the tree
  int Caption = 0;         // bits 15-16: window captions
  int FileName = 0;        // bits 17-18: default names of saved files
};

SDspNameAxisOpts DspNameAxisOptsFromFlg0(uint32_t flg0);
// flg0 with the five options written into their bits; every other bit kept.
uint32_t DspNameAxisOptsToFlg0(uint32_t flg0, const SDspNameAxisOpts& opts);

}  // namespace tavi
