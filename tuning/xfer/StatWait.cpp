#include "tuning/xfer/StatWait.h"

#include <QEventLoop>
#include <QTimer>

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

CStatWait::CStatWait(QObject* owner) : QObject(owner), timer_(new QTimer(this)) {
  timer_->setInterval(kIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

CStatWait::~CStatWait() = default;

void CStatWait::SetIntervalMs(int ms) { timer_->setInterval(ms); }

void CStatWait::Start(int axis, uint32_t deadlineMs, std::function<bool()> cond, std::function<void(int)> onEnd,
                      std::function<void()> poll) {
  axis_ = axis;
  deadlineMs_ = deadlineMs;
  startMs_ = TimeGetMs();
  cond_ = std::move(cond);
  onEnd_ = std::move(onEnd);
  poll_ = std::move(poll);
  timer_->start();
}

void CStatWait::Cancel() {
  timer_->stop();
  onEnd_ = nullptr;
}

bool CStatWait::Waiting() const { return timer_->isActive(); }

void CStatWait::Tick() {
  int result = -1;
  const bool cnct = connected_ ? connected_(axis_) : IsAxisCnct(axis_) != 0;
  if (!cnct) result = kLost;
  else if (cond_ && cond_()) result = kMet;
  else if (DiffTimeMs(TimeGetMs(), startMs_) >= deadlineMs_) result = kTimeout;
  if (result < 0) {
    if (poll_) poll_();
    return;
  }
  timer_->stop();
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
