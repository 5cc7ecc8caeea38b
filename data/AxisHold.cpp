#include "data/AxisHold.h"

#include <QThread>

#include <atomic>

#include "data/AxisData.h"

namespace tavi {

namespace {

// The hold that has an axis and its flags; under the axis's lock.
struct SHeld {
  uint32_t Tag = 0;
  uint8_t CmdStatRcvd = 0;
  uint8_t SaveCoilDone = 0;
  int32_t InfoRegCnt = 0;
};

SHeld g_held[kQntAxis];
std::atomic<uint32_t> g_nextTag{1};
thread_local uint32_t t_reqTag = 0;
thread_local int t_reqLevel = 0;  // the event-loop depth the scope was opened at

int LoopLevel() {
  QThread* t = QThread::currentThread();
  return t ? t->loopLevel() : 0;
}

bool Valid(int axis) { return axis >= 0 && axis < kQntAxis; }
int32_t Bit(int axis) { return int32_t(uint32_t(1) << axis); }
bool Marked(int axis) { return (AxisBusyMask.load() & Bit(axis)) != 0; }

// The record of the hold with tag while it has the axis; null otherwise.
// The caller holds the axis's lock.
SHeld* HeldBy(int axis, uint32_t tag) {
  if (!Valid(axis) || tag == 0 || g_held[axis].Tag != tag || !Marked(axis)) return nullptr;
  return &g_held[axis];
}

}  // namespace

CAxisHold::CAxisHold() {
  uint32_t t = g_nextTag.fetch_add(1);
  if (t == 0) t = g_nextTag.fetch_add(1);
  tag_ = t;
}

CAxisHold::~CAxisHold() { FreeAll(); }

bool CAxisHold::Take(int axis) {
  if (!Valid(axis)) return false;
  LockGuard g(CsDat(axis));
  if (Marked(axis)) return g_held[axis].Tag == tag_;
  g_held[axis] = SHeld{};
  g_held[axis].Tag = tag_;
  AxisBusyMask.fetch_or(Bit(axis));
  return true;
}

void CAxisHold::Free(int axis) {
  if (!Valid(axis)) return;
  LockGuard g(CsDat(axis));
  if (g_held[axis].Tag != tag_) return;
  g_held[axis] = SHeld{};
  AxisBusyMask.fetch_and(~Bit(axis));
}

void CAxisHold::FreeAll() {
  for (int a = 0; a < kQntAxis; ++a) Free(a);
}

bool CAxisHold::Holds(int axis) const {
  if (!Valid(axis)) return false;
  LockGuard g(CsDat(axis));
  return HeldBy(axis, tag_) != nullptr;
}

int CAxisHold::IsCmdStatRcvd(int axis) const { return IsCmdStatRcvdBy(axis, tag_); }
void CAxisHold::SetCmdStatRcvd(int axis, uint8_t on) const { SetCmdStatRcvdBy(axis, tag_, on); }
int CAxisHold::IsSaveCoilDone(int axis) const { return IsSaveCoilDoneBy(axis, tag_); }
void CAxisHold::SetSaveCoilDone(int axis, uint8_t on) const { SetSaveCoilDoneBy(axis, tag_, on); }
int32_t CAxisHold::GetInfoRegCnt(int axis) const { return GetInfoRegCntBy(axis, tag_); }
void CAxisHold::SetInfoRegCnt(int axis, int32_t n) const { SetInfoRegCntBy(axis, tag_, n); }

CReqTagScope::CReqTagScope(const CAxisHold& hold) : prev_(t_reqTag), prevLevel_(t_reqLevel) {
  t_reqTag = hold.Tag();
  t_reqLevel = LoopLevel();
}

CReqTagScope::CReqTagScope(std::nullptr_t) : prev_(t_reqTag), prevLevel_(t_reqLevel) { t_reqTag = 0; }

CReqTagScope::~CReqTagScope() {
  t_reqTag = prev_;
  t_reqLevel = prevLevel_;
}

// A box or dialog the job opens runs an event loop of its own, in which
// timers of windows and of the main window queue their requests: those are
// none of the job's.
uint32_t CurrentReqTag() { return t_reqTag != 0 && LoopLevel() == t_reqLevel ? t_reqTag : 0; }

namespace {

// A field of the holder's record while the hold with tag has the axis: 0
// (read) or nothing (write) otherwise.
template <class T>
T HeldField(int axis, uint32_t tag, T SHeld::*field) {
  if (!Valid(axis)) return T{};
  LockGuard g(CsDat(axis));
  const SHeld* h = HeldBy(axis, tag);
  return h ? h->*field : T{};
}

template <class T, class Fn>
void ChangeHeldField(int axis, uint32_t tag, T SHeld::*field, Fn change) {
  if (!Valid(axis)) return;
  LockGuard g(CsDat(axis));
  if (SHeld* h = HeldBy(axis, tag)) h->*field = change(h->*field);
}

}  // namespace

int IsCmdStatRcvdBy(int axis, uint32_t tag) {
  return tag == 0 ? IsCmdStatRcvd(axis) : HeldField(axis, tag, &SHeld::CmdStatRcvd);
}

void SetCmdStatRcvdBy(int axis, uint32_t tag, uint8_t on) {
  if (tag == 0) return SetCmdStatRcvd(axis, on);
  ChangeHeldField(axis, tag, &SHeld::CmdStatRcvd, [on](uint8_t) { return uint8_t(on ? 1 : 0); });
}

int IsSaveCoilDoneBy(int axis, uint32_t tag) {
  return tag == 0 ? IsSaveCoilDone(axis) : HeldField(axis, tag, &SHeld::SaveCoilDone);
}

void SetSaveCoilDoneBy(int axis, uint32_t tag, uint8_t on) {
  if (tag == 0) return SetSaveCoilDone(axis, on);
  ChangeHeldField(axis, tag, &SHeld::SaveCoilDone, [on](uint8_t) { return uint8_t(on ? 1 : 0); });
}

int32_t GetInfoRegCntBy(int axis, uint32_t tag) {
  return tag == 0 ? GetInfoRegCnt(axis) : HeldField(axis, tag, &SHeld::InfoRegCnt);
}

void SetInfoRegCntBy(int axis, uint32_t tag, int32_t n) {
  if (tag == 0) return SetInfoRegCnt(axis, n);
  ChangeHeldField(axis, tag, &SHeld::InfoRegCnt, [n](int32_t) { return n; });
}

void IncInfoRegCntBy(int axis, uint32_t tag) {
  if (tag == 0) return IncInfoRegCnt(axis);
  ChangeHeldField(axis, tag, &SHeld::InfoRegCnt, [](int32_t n) { return n + 1; });
}

std::vector<std::function<int()>> TagSteps(const CAxisHold& hold, std::vector<std::function<int()>> steps) {
  for (std::function<int()>& f : steps)
    if (f) f = [&hold, f] {
      CReqTagScope tag(hold);
      return f();
    };
  return steps;
}

uint32_t AxisHolder(int axis) {
  if (!Valid(axis)) return 0;
  LockGuard g(CsDat(axis));
  return Marked(axis) ? g_held[axis].Tag : 0;
}

bool IsAxisBusy(int axis) { return Valid(axis) && Marked(axis); }

void FreeAllAxisHolds() {
  for (int a = 0; a < kQntAxis; ++a) {
    LockGuard g(CsDat(a));
    g_held[a] = SHeld{};
    AxisBusyMask.fetch_and(~Bit(a));
  }
}

}  // namespace tavi
