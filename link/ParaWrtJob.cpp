/*
 * Writes a list of 32-bit parameters to one axis and has the controller store them, one step per
 * timer tick. Control runs from queueing the writes through their acknowledgements, a ready status
 * and the save coil to a second ready status. Two locks guard the axis: a bit in g_axisMask allows
 * one job object per axis, and hold_ keeps other kinds of job off while a write runs. hold_ also
 * carries the reply count and flags on which the wait steps depend.
 */
#include "link/ParaWrtJob.h"

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

uint16_t g_axisMask = 0;

}  // namespace

uint16_t CPara::AxisMask() { return g_axisMask; }

CPara::CPara(QObject* owner, int axis) : QObject(owner), axis_(axis), run_(this, kIntervalMs) {
  if (axis < 0 || axis >= kQntAxis || (g_axisMask & (1u << axis))) throw -1;
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kUnused1>(nullptr), StepAt<EStep::kUnused2>(nullptr),
                StepAt<EStep::kWrtPara>([this] { return StpWrtPara(); }),
                StepAt<EStep::kWaitWrt>([this] { return StpWaitWrt(); }),
                StepAt<EStep::kReqStat>([this] { return StpReqStat(EStep::kWaitStat); }),
                StepAt<EStep::kWaitStat>([this] { return StpWaitStat(EStep::kReqStat, EStep::kSaveCoil); }),
                StepAt<EStep::kSaveCoil>([this] { return StpSaveCoil(); }),
                StepAt<EStep::kWaitSaveCoil>([this] { return StpWaitSaveCoil(); }),
                StepAt<EStep::kReqStatSaved>([this] { return StpReqStat(EStep::kWaitStatSaved); }),
                StepAt<EStep::kWaitStatSaved>([this] { return StpWaitStat(EStep::kReqStatSaved, EStep::kIdle); }));
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  // The whole job has one deadline, counted from its start.
  run_.SetBeforeStep([this] { return DiffTimeMs(TimeGetMs(), startMs_) >= deadlineMs_ ? -1 : 0; });
  // A run ended by the runner at a working step was cut short by a lost axis or the deadline, so
  // it is reported as stopped.
  run_.SetEnded([this](CStepRunner::EEnd, int) {
    if (run_.EndedAt() != EStep::kIdle) End(false);
  });
  // Set only after the throw above is passed: a constructor that throws runs no destructor, so the
  // bit would stay set.
  g_axisMask = uint16_t(g_axisMask | (1u << axis));
  hasSlot_ = true;
}

// A job destroyed mid-write (its owner closed) leaves the axis free for
// the next transfer (the hold frees it).
CPara::~CPara() { ReleaseSlot(); }

// hasSlot_ makes a second call harmless. After a release at the job's end another job may own the
// bit, and the destructor must not clear it.
void CPara::ReleaseSlot() {
  if (hasSlot_) g_axisMask = uint16_t(g_axisMask & ~(1u << axis_));
  hasSlot_ = false;
}

int CPara::WrtPara(const std::vector<uint16_t>& addr, const std::vector<int32_t>& value) {
  if (addr.size() != value.size() || !run_.Idle() || !hasSlot_) return -1;
  // Another job (a backup, an editor's store, the enable-switch job ...)
  // has the axis: nothing starts.
  if (!hold_.Take(axis_)) return -1;
  addr_ = addr;
  value_ = value;
  done_ = abort_ = false;
  idx_ = 0;
  // Zeroed before the first write is queued, since StpWaitWrt compares this count with the whole
  // list.
  hold_.SetInfoRegCnt(axis_, 0);
  startMs_ = TimeGetMs();
  run_.Start(EStep::kWrtPara);
  return 0;
}

// The hold, and the slot if so set, are given up before the handler is called, so the handler can
// already start another job on the axis.
void CPara::End(bool ok) {
  hold_.Free(axis_);
  run_.Halt();
  (ok ? done_ : abort_) = true;
  if (releaseAtEnd_) ReleaseSlot();
  if (onEnd_) {
    // Called through a copy, because a handler that destroys the job destroys onEnd_ with it. No
    // member may be touched after the call.
    auto fn = onEnd_;
    fn(ok);  // may destroy the job
  }
}

void CPara::OnTimerPara() {
  if (!run_.Idle()) run_.Tick();
}

// idx_ survives between ticks: if the write at index 40 cannot be queued, the next tick resumes at
// 40 and repeats nothing. The value 0x00012345 goes out as 0x0001, then 0x2345.
int CPara::StpWrtPara() {
  CReqTagScope tag(hold_);
  for (; idx_ < int(addr_.size()); ++idx_) {
    const uint32_t v = uint32_t(value_[size_t(idx_)]);
    const uint16_t regs[2] = {uint16_t(v >> 16), uint16_t(v)};
    if (ModbusWriteRegisters(axis_, addr_[size_t(idx_)], 2, regs, 0, kModbusQueBulk) != 0) return 0;
  }
  run_.Go(EStep::kWaitWrt);
  return 0;
}

int CPara::StpWaitWrt() {
  // The count is held against parameters, not registers: 3 parameters need 3. An empty list passes
  // at once and still runs the save steps.
  if (hold_.GetInfoRegCnt(axis_) >= int32_t(addr_.size())) run_.Go(EStep::kReqStat);
  return 0;
}

int CPara::StpReqStat(EStep next) {
  CReqTagScope tag(hold_);
  hold_.SetCmdStatRcvd(axis_, 0);
  if (ModbusReqStat(axis_, kModbusQueBulk) == 0) run_.Go(next);
  return 0;
}

// Serves both status waits. A controller that is not ready is asked again without a retry limit
// here; the job's deadline bounds the loop.
int CPara::StpWaitStat(EStep ask, EStep next) {
  if (!hold_.IsCmdStatRcvd(axis_)) return 0;
  hold_.SetCmdStatRcvd(axis_, 0);
  if (ChkStatParaWrite(axis_) != 0)
    run_.Go(ask);
  else if (next == EStep::kIdle)
    End(true);
  else
    run_.Go(next);
  return 0;
}

int CPara::StpSaveCoil() {
  CReqTagScope tag(hold_);
  hold_.SetSaveCoilDone(axis_, 0);
  if (ModbusSaveParaCoil(axis_) == 0) run_.Go(EStep::kWaitSaveCoil);
  return 0;
}

int CPara::StpWaitSaveCoil() {
  if (!hold_.IsSaveCoilDone(axis_)) return 0;
  hold_.SetSaveCoilDone(axis_, 0);
  run_.Go(EStep::kReqStatSaved);
  return 0;
}

std::unique_ptr<CPara> StartParaJob(QObject* owner, int axis, const std::vector<uint16_t>& addr,
                                    const std::vector<int32_t>& value, std::function<void(bool)> onEnd,
                                    uint32_t deadlineMs) {
  // Tested beforehand because the constructor throws in these cases.
  if (axis < 0 || axis >= kQntAxis || (CPara::AxisMask() & (1u << axis))) return nullptr;
  auto job = std::make_unique<CPara>(owner, axis);
  job->SetDeadlineMs(deadlineMs);
  job->SetOnEnd(std::move(onEnd));
  // Returning here destroys the job, which frees its slot in the mask.
  if (job->WrtPara(addr, value) != 0) return nullptr;
  return job;
}

int StartParaWrite(int axis, const std::vector<uint16_t>& addr, const std::vector<int32_t>& value, QObject* owner,
                   std::function<void(int)> onEnd, uint32_t deadlineMs) {
  std::unique_ptr<CPara> job = StartParaJob(owner, axis, addr, value, nullptr, deadlineMs);
  if (!job) return -1;
  CPara* self = job.release();
  self->SetReleaseAtEnd(true);
  self->SetOnEnd([self, onEnd](bool ok) {
    // Deleted later, not at once, because End and the runner are still on the call stack.
    self->deleteLater();
    if (onEnd) onEnd(ok ? 0 : -1);
  });
  return 0;
}

}  // namespace tavi
