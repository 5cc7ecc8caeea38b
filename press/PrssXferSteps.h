#pragma once
// The step machine the press program transfers share (the program table's
// and the single program editor's): ten steps, one per tick of the
// window's timer, that read the axis's information regions, then programs,
// or write programs followed by the controller's save handshake. A step
// queues requests or polls the counters the communication thread sets, and
// nothing here waits. A transfer holds its axis (AxisBusyMask) from its
// start, a read until the programs have been read, and takes only the
// replies to its own requests; a transfer whose axis another job holds does
// not start (the busy box). Everything ends at once when the axis drops,
// and with error 769 when nothing moves within the stall limit (a write
// never acknowledged, a controller never ready again).
//
// Steps (EStep): the end, the information read queued and waited for, the
// program read queued and waited for, the write checked, queued and waited
// for, then the save handshake (ready and the save coil, the save started,
// saved). A transfer supplies the information read's gauge, the program
// read and its wait, the write and what follows a save.
#include <QString>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

// What the shared steps do to the window.
class IPrssStepUi {
 public:
  virtual ~IPrssStepUi() = default;
  // The progress window (created on demand, modal while shown).
  virtual void StartProgress(const QString& caption, int max) = 0;
  virtual void SetProgress(int pos) = 0;
  virtual void EndProgress() = 0;
  // Reading and writing are refused for the rest of the window's life.
  virtual void DisableXfer() = 0;
  // The press-program alarm box and the error box.
  virtual void PrgErrBox(int code, int axis, int prg) = 0;
  virtual void ErrBox(int code, int axis) = 0;
  // Another job holds the axis ("ﾃﾞｰﾀ送受信中です。").
  virtual void BusyBox() = 0;
};

class CPrssXferSteps {
 public:
  // kEnd is a step of its own: it gives the axis back and closes the gauge
  // (a tick at it ends the transfer); the runner rests at kIdle.
  enum class EStep {
    kIdle,
    kEnd,
    kReadInfo,
    kWaitInfo,
    kReadPrg,
    kWaitPrg,
    kWritePrg,
    kWaitWrite,
    kWaitReady,
    kWaitSave,
    kWaitSaved,
    kCount
  };

  virtual ~CPrssXferSteps();
  CPrssXferSteps(const CPrssXferSteps&) = delete;
  CPrssXferSteps& operator=(const CPrssXferSteps&) = delete;

  void SetNowMs(std::function<uint32_t()> now) { seq_.SetClock(std::move(now)); }
  void SetStallLimitMs(uint32_t ms) { seq_.SetStallLimitMs(ms); }

  // One tick of the window's step timer: true to arm it again.
  bool Tick();
  // The window goes: the busy bit is given back.
  void Shutdown();

  EStep Step() const { return seq_.Step(); }
  int AxisXfer() const { return axisXfer_; }
  bool Idle() const { return axisXfer_ < 0 && seq_.Idle(); }
  bool XferDisabled() const { return disabled_; }

 protected:
  CPrssXferSteps(IPrssStepUi& ui, int axis);

  // kEnd ends the transfer; Run calls the step at once.
  int Run(EStep step) { return seq_.Run(step); }
  void Go(EStep step) { seq_.Go(step); }
  // A new transfer with axis, which it holds from now on: the stall clock
  // starts anew. False (the busy box shown, nothing started) when another
  // job holds the axis.
  bool Begin(int axis);
  // The axis dropped: the transfer ends and transfers are refused.
  void Abort();
  int Fail(int code);
  void SetBusy(bool on);
  // The window's axis is connected without a communication error.
  bool AxisUp() const;

  // kReadInfo for the derived steps: queues the information regions, takes
  // the axis's busy bit and starts the gauge at caption with the
  // information registers + extra. -1 (and the transfer ended) when a
  // request cannot be queued.
  int StartInfoRead(const QString& caption, int extra);
  // kWaitPrg's wait: true once want program registers have come and one
  // tick has passed since.
  bool PrgRegsIn(int32_t want);
  // kWritePrg's end: regs registers are written, the gauge counts from base.
  void WriteQueued(int32_t regs, int32_t base);

  // Where kWaitInfo goes once the information is in.
  virtual EStep AfterInfo() const { return EStep::kReadPrg; }
  // Cleared with the transfer (kEnd, an abort, a shutdown).
  virtual void Ended() {}
  // kReadInfo: StartInfoRead with the transfer's gauge.
  virtual int StepReadInfo() = 0;
  virtual int StepReadPrg() = 0;
  virtual int StepWaitPrg() = 0;
  virtual int StepWritePrg() = 0;
  // kWaitSaved once saved: takes the written programs and ends the transfer.
  virtual int Saved() = 0;

  IPrssStepUi& ui_;
  int axis_;  // the window's axis (-1 for a file)
  int axisXfer_ = -1;
  int32_t infoTotal_ = 0;
  bool paused_ = false;  // the tick's pause after the programs came
  bool disabled_ = false;

 private:
  void Ended(CStepRunner::EEnd why);

  int StepEnd();
  int StepWaitInfo();
  int StepWaitWrite();
  int StepWaitReady();
  int StepWaitSave();
  int StepWaitSaved();

  int32_t writeRegs_ = 0;
  int32_t writeBase_ = 0;
  CAxisHold hold_;
  TStepRunner<EStep> seq_;
};

}  // namespace tavi
