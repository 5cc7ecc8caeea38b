#include "tuning/xfer/StatWait.h"

#include <QEventLoop>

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

}  // namespace

CStatWait::CStatWait(QObject* owner) : QObject(owner), run_(this, kIntervalMs) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
  run_.SetLost([this] { return !(connected_ ? connected_(axis_) : IsAxisCnct(axis_) != 0); });
  run_.SetEnded([this](ESeq why, int) { Finish(why == ESeq::kLost ? kLost : result_); });
}

CStatWait::~CStatWait() = default;

void CStatWait::SetIntervalMs(int ms) { run_.SetTickMs(static_cast<uint32_t>(ms)); }

void CStatWait::Start(int axis, uint32_t deadlineMs, std::function<bool()> cond, std::function<void(int)> onEnd,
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
  if (cond_ && cond_()) {
    result_ = kMet;
  } else if (run_.Late(deadlineMs_)) {
    result_ = kTimeout;
  } else {
    if (poll_) poll_();
    return 0;
  }
  run_.End(ESeq::kDone, 0);
  return 0;
}

void CStatWait::Finish(int result) {
  auto fn = std::move(onEnd_);
  onEnd_ = nullptr;
  if (fn) fn(result);  // may start the next wait or destroy this one
}

int CStatWait::Wait(int axis, uint32_t deadlineMs, std::function<bool()> cond, std::function<void()> poll,
                    int intervalMs) {
  CStatWait w;
  w.SetIntervalMs(intervalMs);
  QEventLoop loop;
  int result = kTimeout;
  w.Start(axis, deadlineMs, std::move(cond), [&](int r) {
    result = r;
    loop.quit();
  }, std::move(poll));
  loop.exec();
  return result;
}

int StartRefreshStat(CStatWait& wait, int axis, uint32_t deadlineMs, std::function<void(int)> onEnd) {
  SetCtlWord0Rcvd(axis, 0);
  SetCmdStatRcvd(axis, 0);
  if (ReadItemRegs(axis, mi::DRG1) != 0 || ReadItemRegs(axis, mi::DSSE_1) != 0) return -1;
  wait.Start(axis, deadlineMs, [axis] { return IsCtlWord0Rcvd(axis) && IsCmdStatRcvd(axis); }, std::move(onEnd));
  return 0;
}

int RefreshStat(int axis, uint32_t deadlineMs) {
  CStatWait w;
  QEventLoop loop;
  int result = CStatWait::kTimeout;
  if (StartRefreshStat(w, axis, deadlineMs, [&](int r) {
        result = r;
        loop.quit();
      }) != 0)
    return -1;
  loop.exec();
  return result;
}

}  // namespace tavi::xfer
