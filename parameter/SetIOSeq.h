#pragma once
// Writing parameter registers and having the controller store them, free
// of widgets: the registers written, the controller asked until it is
// ready, the save coil, asked again until the store is done, and a short
// pause. The small controllers' I/O settings dialog (operation pattern IOPN
// and settings word SPIO) and the PIO assignment dialog run one Tick() on
// their timers.
//
// While it runs it holds the axis (AxisBusyMask) and takes only the
// replies to its own requests; the axis is given back on every way out.
// Every wait has a deadline and ends when the axis drops.
#include <cstdint>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

// Registers written with one request.
struct SRegWrite {
  uint16_t Addr = 0;
  std::vector<uint16_t> Regs;
};

// The writes of a small controller's pattern and settings word; empty when
// the axis's map lacks either item.
std::vector<SRegWrite> SetIOWrites(int axis, int pattern, uint32_t spio);

class CParaWriteSeq {
 public:
  static constexpr uint32_t kWaitLimitMs = 30000;
  static constexpr uint32_t kPauseMs = 200;

  CParaWriteSeq();
  ~CParaWriteSeq();

  // Starts the writes; false when one runs, there is nothing to write or
  // another job holds the axis.
  // pointBits: the store counts as done by the position-write bits (DRGE
  // bit 6, DSSE bit 6), else by the parameter-write bits (bit 7).
  bool Start(int axis, std::vector<SRegWrite> writes, bool pointBits);
  // kRunning while it runs (and when it does not); how it ended once, in
  // the tick it ended: kDone (written and stored), kFailed (an item without
  // an address or a request not queued), kStalled (a wait ran out), kLost
  // (the axis dropped).
  [[nodiscard]] ESeq Tick();
  // Stops a running write (the busy bit is cleared).
  void Stop();

  // The step the write stands at, 0 when idle.
  int Step() const { return static_cast<int>(run_.Step()); }
  bool Running() const { return !run_.Idle(); }
  // The gauge: its maximum (registers written + 3) and position.
  int GaugeMax() const { return count_ + 3; }
  int GaugePos() const { return gauge_; }
  void SetWaitLimitMs(uint32_t ms) { waitLimitMs_ = ms; }

 private:
  int Write();
  int WaitWritten();
  int WaitReadyToSave();
  int WaitSaveAck();
  int WaitSaved();
  int Pause();
  int ReqStat();
  bool Expired() const;
  void Gauge(int value);
  void End();
  void FreeAxis();

  int axis_ = -1;
  std::vector<SRegWrite> writes_;
  bool pointBits_ = false;
  int count_ = 0;
  int gauge_ = 0;
  bool saved_ = false;
  // The codes a step fails the run with.
  static constexpr int kErrQueue = 1;  // an item without an address or a request not queued
  static constexpr int kErrLate = 2;   // a wait ran out
  ESeq result_ = ESeq::kRunning;  // of the tick under way, set at its end
  uint32_t waitLimitMs_ = kWaitLimitMs;
  CAxisHold hold_;
  enum class EStep { kIdle, kWrite, kWaitWritten, kWaitReadyToSave, kWaitSaveAck, kWaitSaved, kPause, kCount };
  TStepRunner<EStep> run_;
};

// The store handshake of the parameter editors after their registers were
// written. ParaStoreStat: once the device status asked for has come, *ready
// when the controller is ready to store (or has stored); while it is not,
// the status is asked again. ParaStoreCoil: the save coil on (its done flag
// cleared first). Each: 0, or kErrComm when a request could not be queued.
// The flags are the requester's (CReqTagScope, data/AxisHold.h).
int ParaStoreStat(int axis, bool* ready);
int ParaStoreCoil(int axis);

// Marks a small controller's initial I/O setting as done without the
// dialog: clears bit 15 of the settings word, writes the word (the
// information-register counter expecting its two registers), switches on
// the save coil and keeps the word in the register image. 0 when queued,
// -1 when a request could not be queued (the image is left as it was).
int MarkSpioSet(int axis);

}  // namespace tavi
