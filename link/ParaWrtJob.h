#pragma once
// A parameter write job: writes a list of 32-bit parameters into one
// register controller and has it store them, in steps 100 ms apart so the
// UI thread never waits. The states (EStep) are numbered from 3: queue the
// writes (two registers each, high word first), wait for their
// acknowledgement, ask the status until ready, the save coil, its
// acknowledgement, the status again; then done. A request that cannot be
// queued is tried again at the next tick. The job stops (aborted) when the axis goes off line or
// a deadline passes; the caller is told once through the end handler.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

class CPara : public QObject {
 public:
  enum class EStep : int {
    kIdle = 0,
    kUnused1,
    kUnused2,
    kWrtPara = 3,
    kWaitWrt,
    kReqStat,
    kWaitStat,
    kSaveCoil,
    kWaitSaveCoil,
    kReqStatSaved,
    kWaitStatSaved,
    kCount
  };
  static constexpr int kIntervalMs = 100;
  static constexpr uint32_t kDeadlineMs = 30000;

  // Throws -1 for an axis outside 0..15 or when the axis already has a job.
  CPara(QObject* owner, int axis);
  ~CPara() override;
  CPara(const CPara&) = delete;
  CPara& operator=(const CPara&) = delete;

  // Starts writing values to the parameters at addr (the first register of
  // each); 0, or -1 when the arrays differ in size, a write runs or another
  // job has the axis (AxisBusyMask). The job holds the axis until it ends;
  // it takes only the replies to its own requests.
  int WrtPara(const std::vector<uint16_t>& addr, const std::vector<int32_t>& value);
  bool IsDone() const { return done_; }
  bool IsAbort() const { return abort_; }
  int Stp() const { return static_cast<int>(run_.Step()); }
  // Called once when the job finishes (true) or stops (false).
  void SetOnEnd(std::function<void(bool)> fn) { onEnd_ = std::move(fn); }
  void SetDeadlineMs(uint32_t ms) { deadlineMs_ = ms; }
  // The axis is free for another job as soon as this one ends (a job that
  // is thrown away when it ends), not only when it is destroyed.
  void SetReleaseAtEnd(bool on) { releaseAtEnd_ = on; }
  // One step, as the timer runs it.
  void OnTimerPara();

  // Axes that have a job object.
  static uint16_t AxisMask();

 private:
  int StpWrtPara();
  int StpWaitWrt();
  // Asks the status; queued: next.
  int StpReqStat(EStep next);
  // The status came: ready, next (kIdle: the job is done); not ready, ask.
  int StpWaitStat(EStep ask, EStep next);
  int StpSaveCoil();
  int StpWaitSaveCoil();
  void End(bool ok);
  void ReleaseSlot();

  int axis_;
  TStepRunner<EStep> run_;
  std::vector<uint16_t> addr_;
  std::vector<int32_t> value_;
  int idx_ = 0;
  bool done_ = false;
  bool abort_ = false;
  uint32_t startMs_ = 0;
  uint32_t deadlineMs_ = kDeadlineMs;
  std::function<void(bool)> onEnd_;
  bool hasSlot_ = false;
  bool releaseAtEnd_ = false;
  CAxisHold hold_;
};

// A job on axis (a child of owner) writing value to the parameters at addr
// and storing them, started; onEnd is told once whether they were written
// and stored. nullptr, with nothing started, when the axis already has a
// job (see CPara::AxisMask), another job has it, or the write cannot
// start.
std::unique_ptr<CPara> StartParaJob(QObject* owner, int axis, const std::vector<uint16_t>& addr,
                                    const std::vector<int32_t>& value, std::function<void(bool)> onEnd,
                                    uint32_t deadlineMs = CPara::kDeadlineMs);
// The same for a job that deletes itself when it ends and frees the axis
// then; onEnd gets 0 (written and stored) or -1 (the axis dropped or the
// deadline passed). -1, and nothing is called, when it cannot start.
int StartParaWrite(int axis, const std::vector<uint16_t>& addr, const std::vector<int32_t>& value, QObject* owner,
                   std::function<void(int)> onEnd, uint32_t deadlineMs = CPara::kDeadlineMs);

}  // namespace tavi
