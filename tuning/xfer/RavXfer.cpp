#include "tuning/xfer/RavXfer.h"

#include <QTimer>

#include <memory>

#include "link/NestedWait.h"
#include "link/ParaWrtJob.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"

namespace tavi::xfer {

namespace {

constexpr int kConfAskRestart = 11;
constexpr int kConfNeedRestart = 34;
constexpr int kMsgDirectCnct = 2116;
constexpr int kStatDirectBit = 12;
constexpr uint32_t kWaitBackupMs = 1000;  // past the write job's own deadline

SXferHooks g_hooks;

int MsgBoxRav(const QString& text, unsigned flags) {
  if (g_hooks.msgBoxRav) return g_hooks.msgBoxRav(text, flags);
  return MsgUi().ShowMsgBox(text, int(flags));
}

int MsgBoxMain(const QString& text, unsigned flags) {
  if (g_hooks.msgBoxMain) return g_hooks.msgBoxMain(text, flags);
  return MsgUi().ShowMsgBox(text, int(flags));
}

void PntEnblSave(int axis, bool on) {
  if (g_hooks.pntEnblSave) g_hooks.pntEnblSave(axis, on);
}

// One write under way: the job, then the offer, then the caller's end.
struct SWrtRun {
  std::unique_ptr<CPara> job;
  int axis = -1;
  std::vector<uint16_t> addr;
  std::vector<int32_t> value;
  WrtEndFn onEnd;
  QMetaObject::Connection ownerGone;
};

// The controller took and stored the values: the program's image of its
// registers holds them too (the reply to a write carries no values, and
// the tool reads gains and the monitoring mode from the image).
void KeepWrittenInImage(const SWrtRun& run) {
  LockGuard g(CsDat(run.axis));
  for (size_t i = 0; i < run.addr.size(); ++i) {
    const uint32_t v = uint32_t(run.value[i]);
    SetRegImgVal(run.axis, run.addr[i], uint16_t(v >> 16));
    SetRegImgVal(run.axis, run.addr[i] + 1, uint16_t(v));
  }
}

void FinishWrt(SWrtRun* run, bool ok) {
  std::unique_ptr<SWrtRun> own(run);
  QObject::disconnect(run->ownerGone);
  int rc = -1;
  uint8_t pending = kRestartNotOffered;
  if (ok) {
    KeepWrittenInImage(*run);
    rc = 0;
    pending = kIdYes == MsgBoxRav(RavConfText(kConfAskRestart), kMbYesNo | kMbIconQuestion | kMbDefButton2) &&
                      RestartCntlrRav(run->axis)
                  ? 0
                  : 1;
    if (pending && !IsAxisCnct(run->axis)) pending = 0, rc = -1;
  }
  PntEnblSave(run->axis, true);
  // Freed once this posted call has returned (it runs on the job); the axis
  // was released at the job's end already.
  run->job.release()->deleteLater();
  WrtEndFn fn = std::move(run->onEnd);
  own.reset();
  if (fn) fn(rc, pending);
}

}  // namespace

void SetXferHooks(SXferHooks hooks) { g_hooks = std::move(hooks); }
SXferHooks& XferHooks() { return g_hooks; }

bool IsDirectCnct(int axis) {
  int32_t stat = 0;
  if (GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &stat) != 0) return false;
  return (uint32_t(stat) >> kStatDirectBit) & 1u;
}

bool RestartCntlrRav(int axis) {
  if (g_hooks.pntLockClose) g_hooks.pntLockClose(axis, true);
  bool done = false;
  if (IsDirectCnct(axis)) {
    MsgBoxMain(MsgText(kMsgDirectCnct), kMbIconStop);
    done = true;
  } else {
    done = g_hooks.softRstCntlr && g_hooks.softRstCntlr(axis) == 0;
  }
  if (g_hooks.pntLockClose) g_hooks.pntLockClose(axis, false);
  return done;
}

bool OfferRestartCntlr(int axis) {
  if (MsgBoxRav(RavConfText(kConfNeedRestart), kMbYesNo | kMbIconInformation) != kIdYes) return false;
  return RestartCntlrRav(axis);
}

int StartWrtParaListRavEriZevi(int axis, const std::vector<uint16_t>& addr, const std::vector<int32_t>& value,
                               WrtEndFn onEnd, QObject* owner) {
  if (addr.size() != value.size()) return -1;
  auto run = std::make_unique<SWrtRun>();
  run->axis = axis;
  run->addr = addr;
  run->value = value;
  run->onEnd = std::move(onEnd);
  try {
    run->job = std::make_unique<CPara>(nullptr, axis);
  } catch (...) {
    return -1;
  }
  run->job->SetDeadlineMs(g_hooks.writeDeadlineMs);
  run->job->SetReleaseAtEnd(true);
  PntEnblSave(axis, false);
  if (run->job->WrtPara(addr, value) != 0) {
    PntEnblSave(axis, true);
    return -1;
  }
  SWrtRun* raw = run.release();
  // The rest runs from the event loop, outside the job's own tick; the
  // job's end posts it to the job itself, so a run stopped meanwhile drops it.
  raw->job->SetOnEnd([raw](bool ok) {
    QTimer::singleShot(0, raw->job.get(), [raw, ok] { FinishWrt(raw, ok); });
  });
  if (owner) {
    raw->ownerGone = QObject::connect(owner, &QObject::destroyed, [raw] {
      PntEnblSave(raw->axis, true);
      delete raw;
    });
  }
  return 0;
}

int WrtParaListRavEriZevi(int count, int axis, const uint16_t* addr, const int32_t* value, uint8_t* restartPending) {
  if (count < 0 || (count > 0 && (!addr || !value))) return -1;
  const std::vector<uint16_t> a(addr, addr + count);
  const std::vector<int32_t> v(value, value + count);
  bool ended = false;
  int rc = -1;
  uint8_t pending = kRestartNotOffered;
  // Owns the run while this call waits: a wait that ends before the run
  // (the axis gone, the deadline past) stops the job as it returns.
  QObject scope;
  const int s = StartWrtParaListRavEriZevi(axis, a, v, [&](int r, uint8_t p) {
    ended = true;
    rc = r;
    pending = p;
  }, &scope);
  if (s != 0) return -1;
  // The job's own deadline ends the write first; the restart offer that
  // follows it runs inside this wait and finishes before the wait returns.
  SNestedWait how;
  how.axis = axis;
  how.deadlineMs = g_hooks.writeDeadlineMs + kWaitBackupMs;
  (void)WaitNested(how, [&] { return ended; });
  if (!ended) return -1;
  if (restartPending && pending != kRestartNotOffered) *restartPending = pending;
  return rc;
}

int ItemGainFeedfrwrd(int set) {
  switch (set) {
    case 1: return 78;
    case 2: return 84;
    case 3: return 90;
    default: return mi::PLFG.Item;
  }
}

void GetGainFeedfrwrdSet(const tune::ITuneAxis& ax, int axis, int set, int32_t* table) {
  table[set >= 0 && set < 4 ? set : 0] = ax.ItemLong(axis, 8, ItemGainFeedfrwrd(set));
}

void GetRatioSMotion(const tune::ITuneAxis& ax, int axis, int32_t* table) {
  table[4] = ax.ItemLong(axis, 8, kItemRatioSMotion);
}

void GetValSMotionAll(const tune::ITuneAxis& ax, int axis, int32_t* table) {
  for (int s = 0; s < 4; ++s) GetGainFeedfrwrdSet(ax, axis, s, table);
  GetRatioSMotion(ax, axis, table);
}

void GetGainFeedfrwrdSet(int axis, int set, int32_t* table) {
  GetGainFeedfrwrdSet(tune::RegImageTuneAxis(), axis, set, table);
}
void GetRatioSMotion(int axis, int32_t* table) { GetRatioSMotion(tune::RegImageTuneAxis(), axis, table); }
void GetValSMotionAll(int axis, int32_t* table) { GetValSMotionAll(tune::RegImageTuneAxis(), axis, table); }

}  // namespace tavi::xfer
