#pragma once
// The controller work of the axis tree's comment, copy and delete of one
// press program: ten steps, one per tick of the dialog's 100 ms timer.
//
//   comment  1 write 32 registers -> 2 wait -> 7, 8, 9 save, re-read
//   copy     (source read) 3 write 120 registers -> 4 wait -> 7, 8, 9
//   delete   5 command 99 -> 6 wait for its answer, re-read
//
// Steps queue requests or poll the counters and flags of the communication
// thread; nothing waits. From its start to its end a sequence holds the
// axis (AxisBusyMask) and takes only the replies to its own requests. Every
// wait ends when the axis drops, and when nothing moves (step, register
// counter) within the stall limit.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

// A press program's comment in the file code page: cut at whole characters
// to 64 bytes, and the 32 registers it fills (two bytes a register, first
// byte high, zeros after the text).
constexpr int kPrssCmntBytes = 64;
constexpr int kPrssCmntRegs = kPrssCmntBytes / 2;
QByteArray PrssCmntBytes(const QString& text);
std::array<uint16_t, kPrssCmntRegs> PackPrssCmnt(const QByteArray& bytes);
// The comment of program prg in the axis's register image.
QByteArray PrssCmntInImg(int axis, int prg);

class CPrgTreeSteps {
 public:
  enum Mode : int { kModeCmnt = 0, kModeCopy = 1, kModeDel = 2 };
  // What a tick came to.
  enum Result : int {
    kGoOn = 0,       // running (or idle)
    kDone,           // written (or deleted), saved, target re-read: close with OK
    kLost,           // the axis dropped: close with cancel, no message
    kNotQueued,      // a request could not be queued: communication error, then kFailed's box
    kFailed,         // the controller refused: error 0x127
    kTimedOut,       // nothing moved within the stall limit
    kBusy,           // another job holds the axis: nothing was sent
  };

  CPrgTreeSteps(int axis, int mode);
  ~CPrgTreeSteps();
  CPrgTreeSteps(const CPrgTreeSteps&) = delete;
  CPrgTreeSteps& operator=(const CPrgTreeSteps&) = delete;

  void SetNowMs(std::function<uint32_t()> now) { seq_.SetClock(std::move(now)); }
  void SetStallLimitMs(uint32_t ms) { seq_.SetStallLimitMs(ms); }

  // Each starts its sequence (the timer then runs Tick); a request that
  // cannot be queued at once gives kNotQueued and nothing runs.
  Result StartComment(int prg, const QByteArray& comment);
  Result StartCopy(int source, int target);
  Result StartDelete(int prg);
  Result Tick();

  // The step the job stands at, 0 when idle.
  int Step() const { return static_cast<int>(seq_.Step()); }
  int Target() const { return target_; }
  int Axis() const { return axis_; }
  // The progress bar.
  int BarMax() const { return barMax_; }
  int BarPos() const { return barPos_; }

 private:
  // A comment written, a program copied, or one deleted; after a write the
  // store handshake.
  enum class EStep {
    kIdle, kWriteCmnt, kWaitCmnt, kWriteCopy, kWaitCopy, kDel, kWaitDel, kWaitReady, kWaitSave, kWaitSaved, kCount
  };
  void Begin(EStep step);

  int StepWriteCmnt();
  int StepWaitCmnt();
  int StepWriteCopy();
  int StepWaitCopy();
  int StepDel();
  int StepWaitDel();
  int StepWaitReady();
  int StepWaitSave();
  int StepWaitSaved();
  int AskStatus(EStep next);

  int axis_;
  int mode_;
  int target_ = -1;
  int source_ = -1;
  int barMax_ = 0;
  int barPos_ = 0;
  int waitRegs_ = 0;
  Result end_ = kGoOn;
  std::array<uint16_t, kPrssCmntRegs> cmnt_{};
  CAxisHold hold_;  // the axis, from the start to the end
  TStepRunner<EStep> seq_;
};

}  // namespace tavi
