/*
 * Keeps the registry of open windows by kind, axis and index, and closes the windows of an axis in
 * a fixed order. Editors are asked first, and each may refuse, which ends the run with -1; the
 * monitors close without a question only after every editor has agreed. A closing window can
 * remove its own entry during the callback, so the loops walk lists of ids and call copies of the
 * stored functions.
 */
#include "app/AxisWindows.h"

#include <algorithm>

namespace tavi {

int AxisWindows::Add(AxisWinKind kind, int axis, int index, AxisWinOps ops) {
  // Ids count upwards and are not handed out again, so an id kept after its window has gone finds
  // no entry.
  const int id = nextId_++;
  entries_.push_back({id, kind, axis, index, std::move(ops)});
  return id;
}

void AxisWindows::Remove(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

bool AxisWindows::IsOpen(AxisWinKind kind, int axis, int index) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // A negative index matches every index of that kind and axis.
    return e.kind == kind && e.axis == axis && (index < 0 || e.index == index);
  });
}

bool AxisWindows::AnyOpen(AxisWinKind kind) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == kind; });
}

std::vector<int> AxisWindows::Find(AxisWinKind kind, int axis) const {
  std::vector<const Entry*> found;
  for (const Entry& e : entries_)
    if (e.kind == kind && e.axis == axis) found.push_back(&e);
  // Sorted by index; windows with equal indexes keep the order in which they were added.
  std::stable_sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->index < b->index; });
  std::vector<int> ids;
  for (const Entry* e : found) ids.push_back(e->id);
  return ids;
}

// The pointer leads into entries_ and is void after the next Add or Remove.
const AxisWinOps* AxisWindows::Ops(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e.ops;
  return nullptr;
}

AxisWindows& AxisWins() {
  static AxisWindows wins;
  return wins;
}

namespace {

constexpr unsigned kIconWarning = 0x30;

// Closes one window unless busy; on refusal shows it and the message.
// Ops are copied first: closing removes the entry.
bool CloseOrRefuse(AxisWindows& wins, int id, const CloseFormAxisEnv& env, int n, int m, int msgAxis,
                   bool bringToFront) {
  const AxisWinOps* p = wins.Ops(id);
  // An entry that has disappeared since the list was made counts as closed.
  if (!p) return true;
  const AxisWinOps ops = *p;
  if (!ops.closeUnlessBusy || ops.closeUnlessBusy()) return true;
  if (bringToFront && ops.show) ops.show();
  if (env.msgBoxAxisPnt) env.msgBoxAxisPnt(n, m, msgAxis, -1, kIconWarning);
  return false;
}

void CloseAll(AxisWindows& wins, AxisWinKind kind, int axis) {
  for (int id : wins.Find(kind, axis)) {
    const AxisWinOps* p = wins.Ops(id);
    if (!p) continue;
    const AxisWinOps ops = *p;
    if (ops.close) ops.close();
  }
}

}  // namespace

int CloseFormAxisPnt(int axis, AxisWindows& wins, const CloseFormAxisEnv& env) {
  // Never while the axis moves under PC control.
  for (AxisWinKind k : {AxisWinKind::EditPnt, AxisWinKind::EditPntDova, AxisWinKind::EditPntQV}) {
    for (int id : wins.Find(k, axis)) {
      // Tested only when a position editor is open; without one the function returns 0 even while
      // the axis moves.
      if (env.isPcMotionActive && env.isPcMotionActive(axis)) {
        if (env.msgBoxAxisPnt) env.msgBoxAxisPnt(216, 217, -1, -1, kIconWarning);
        return -1;
      }
      if (!CloseOrRefuse(wins, id, env, 412, 413, axis, true)) return -1;
    }
  }
  return 0;
}

int CloseFormAxis(int axis, AxisWindows& wins, const CloseFormAxisEnv& env) {
  if (CloseFormAxisPnt(axis, wins, env) != 0) return -1;
  // Closed before the remaining questions, so it stays closed even if a later editor refuses.
  CloseAll(wins, AxisWinKind::CalcCycleTimeWave, axis);
  for (int id : wins.Find(AxisWinKind::SrvPrssCtrl, axis))
    if (!CloseOrRefuse(wins, id, env, 216, 217, -1, false)) return -1;
  for (AxisWinKind k : {AxisWinKind::PrgrmTblSrvPrss, AxisWinKind::ProgramSrvPrss})
    for (int id : wins.Find(k, axis))
      if (!CloseOrRefuse(wins, id, env, 412, 413, axis, true)) return -1;
  for (AxisWinKind k : {AxisWinKind::EditPara, AxisWinKind::EditParaModbus})
    for (int id : wins.Find(k, axis))
      if (!CloseOrRefuse(wins, id, env, 411, 413, axis, true)) return -1;
  CloseAll(wins, AxisWinKind::MonitAxis, axis);
  CloseAll(wins, AxisWinKind::MonitVelCur, axis);
  CloseAll(wins, AxisWinKind::Error, axis);
  // Find compares the axis exactly, so -1 is no wildcard: it reaches only entries registered under
  // -1.
  CloseAll(wins, AxisWinKind::SetIO, -1);
  // The range test keeps the shift defined. With mask 0x5, axis 2 gives 1 and closes the monitor,
  // while axis 1 gives 2, whose lowest bit is 0, and leaves it open.
  if (env.srvBufAxisMask && axis >= 0 && axis < 32 && (env.srvBufAxisMask() >> axis & 1u))
    CloseAll(wins, AxisWinKind::MonitSrvBuf, -1);
  CloseAll(wins, AxisWinKind::MainteInfo, axis);
  CloseAll(wins, AxisWinKind::MonitFb, axis);
  return 0;
}

}  // namespace tavi
