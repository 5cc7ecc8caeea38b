/*
 * Runs a timed wait on a step runner and hands its outcome to a callback. Start stores the
 * callbacks and enters the wait step; StpWait then decides between done and too late, and the
 * runner's ended hook leads into Finish. StartRefreshStat uses such a wait to follow two queued
 * register reads until their arrival flags are set.
 */
#include "tuning/xfer/StatWait.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi::xfer {

namespace {

constexpr int kQueBulk = 0;

int ReadItemRegs(int axis, MapItemRef it) {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(axis, it.Area, it.Item, 0, &addr, &len) != 0 || addr == 0 || len == 0) return -1;
  return ModbusReadRegisters(axis, addr, len, kQueBulk);
}

// The status refresh's reads, their arrival flags cleared first: false when
// they could not be queued.
bool QueueRefreshReads(int axis) {
  // Cleared before the reads are queued, so an earlier reply cannot pass for the new one.
  SetCtlWord0Rcvd(axis, 0);
  SetCmdStatRcvd(axis, 0);
  return ReadItemRegs(axis, mi::DRG1) == 0 && ReadItemRegs(axis, mi::DSSE_1) == 0;
}

bool RefreshArrived(int axis) { return IsCtlWord0Rcvd(axis) && IsCmdStatRcvd(axis); }

}  // namespace

CStatWait::CStatWait(QObject* owner) : QObject(owner), run_(this, kIntervalMs) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
  run_.SetLost([this] { return !(connected_ ? connected_(axis_) : IsAxisCnct(axis_) != 0); });
  // StpWait ends the runner with kDone even when late, so the true outcome travels in result_;
  // only a loss comes from the runner's reason.
  run_.SetEnded([this](ESeq why, int) { Finish(why == ESeq::kLost ? ESeq::kLost : result_); });
}

CStatWait::~CStatWait() = default;

void CStatWait::SetIntervalMs(int ms) { run_.SetTickMs(static_cast<uint32_t>(ms)); }

void CStatWait::Start(int axis, uint32_t deadlineMs, std::function<bool()> cond, std::function<void(ESeq)> onEnd,
                      std::function<void()> poll) {
  axis_ = axis;
  deadlineMs_ = deadlineMs;
  cond_ = std::move(cond);
  onEnd_ = std::move(onEnd);
  poll_ = std::move(poll);
  run_.Start(EStep::kWait);
}

void CStatWait::Cancel() {
  run_.Halt();
  onEnd_ = nullptr;
}

bool CStatWait::Waiting() const { return !run_.Idle(); }

// The axis lost ends the wait before this step (the runner's look).
int CStatWait::StpWait() {
  // Tested before the deadline, so a condition met on a late tick still counts as done.
  if (cond_ && cond_()) {
    result_ = ESeq::kDone;
  } else if (run_.Late(deadlineMs_)) {
    result_ = ESeq::kStalled;
  } else {
    if (poll_) poll_();
    return 0;
  }
  run_.End(ESeq::kDone, 0);
  return 0;
}

void CStatWait::Finish(ESeq result) {
  // Moved out first, so a callback that calls Start keeps the new onEnd_ it sets.
  auto fn = std::move(onEnd_);
  onEnd_ = nullptr;
  if (fn) fn(result);  // may start the next wait or destroy this one
}

int StartRefreshStat(CStatWait& wait, int axis, uint32_t deadlineMs, std::function<void(ESeq)> onEnd) {
  // On failure the wait is not started and onEnd is not called.
  if (!QueueRefreshReads(axis)) return -1;
  wait.Start(axis, deadlineMs, [axis] { return RefreshArrived(axis); }, std::move(onEnd));
  return 0;
}

}  // namespace tavi::xfer
