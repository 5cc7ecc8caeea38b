#pragma once
// Which job holds an axis, and the replies to that job's own requests.
//
// A job that transfers to or from a controller (a parameter write, a
// backup, an editor's store, the enable-switch job ...) takes its axis
// with a CAxisHold before its first request and gives it back when it
// ends. One hold at a time has an axis: taking an axis another hold has
// fails, and only the hold that has it frees it, so the end of one job
// never frees an axis another job holds. AxisBusyMask shows the held axes
// to everything that must keep away from them (motions, restarts, other
// transfers); an axis whose bit is set without a hold (set by hand) counts
// as held by somebody else.
//
// Requests queued on a thread while a CReqTagScope of a hold lives carry
// the hold's tag. Their replies raise the hold's own flags (status words
// received, save coil acknowledged, information registers acknowledged),
// never the axis's common ones; replies to requests queued without a tag
// raise only the common ones. A reply whose tag names a hold that no
// longer has the axis raises nothing, so a job never takes the reply to a
// request of another job, nor one left over from an earlier job.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavi {

class CAxisHold {
 public:
  CAxisHold();
  // Frees every axis it has.
  ~CAxisHold();
  CAxisHold(const CAxisHold&) = delete;
  CAxisHold& operator=(const CAxisHold&) = delete;

  // The tag its requests carry; never 0.
  uint32_t Tag() const { return tag_; }
  // True when the axis was free (its flags start cleared) or is this
  // hold's already; false when another hold has it or it is marked busy
  // by hand, and for an axis outside 0..15.
  bool Take(int axis);
  // Gives the axis back when this hold has it; nothing otherwise.
  void Free(int axis);
  void FreeAll();
  bool Holds(int axis) const;

  // The flags of its own requests' replies (0 for an axis it does not have).
  int IsCmdStatRcvd(int axis) const;
  void SetCmdStatRcvd(int axis, uint8_t on) const;
  int IsSaveCoilDone(int axis) const;
  void SetSaveCoilDone(int axis, uint8_t on) const;
  int32_t GetInfoRegCnt(int axis) const;
  void SetInfoRegCnt(int axis, int32_t n) const;

 private:
  uint32_t tag_;
};

// Requests queued on this thread while it lives carry the hold's tag
// (nullptr: none, for what a job calls that is not its own, a restart it
// asks for); scopes nest, the innermost wins. Requests queued from an event
// loop opened inside the scope (a message box, a modal dialog) carry none.
class CReqTagScope {
 public:
  explicit CReqTagScope(const CAxisHold& hold);
  explicit CReqTagScope(std::nullptr_t);
  ~CReqTagScope();
  CReqTagScope(const CReqTagScope&) = delete;
  CReqTagScope& operator=(const CReqTagScope&) = delete;

 private:
  uint32_t prev_;
  int prevLevel_;
};

// The tag requests queued on this thread now carry; 0 outside any scope.
uint32_t CurrentReqTag();

// The steps of a sequence (a step runner's table) whose requests are all
// the hold's: each step runs in a CReqTagScope of it (empty entries stay
// empty). The hold must outlive the steps.
std::vector<std::function<int()>> TagSteps(const CAxisHold& hold, std::vector<std::function<int()>> steps);

// The reply flags of a requester by its tag: 0 the axis's common flags
// (AxisData.h), a hold's tag that hold's own while it has the axis (read
// as 0 and left alone otherwise). The reply handlers raise them with the
// tag of the request they answer.
int IsCmdStatRcvdBy(int axis, uint32_t tag);
void SetCmdStatRcvdBy(int axis, uint32_t tag, uint8_t on);
int IsSaveCoilDoneBy(int axis, uint32_t tag);
void SetSaveCoilDoneBy(int axis, uint32_t tag, uint8_t on);
int32_t GetInfoRegCntBy(int axis, uint32_t tag);
void SetInfoRegCntBy(int axis, uint32_t tag, int32_t n);
void IncInfoRegCntBy(int axis, uint32_t tag);

// The hold that has the axis (its tag), 0 when none.
uint32_t AxisHolder(int axis);
// True while a job holds the axis (its AxisBusyMask bit is set).
bool IsAxisBusy(int axis);
// Every axis free again, whoever held it (a new connection starts afresh).
void FreeAllAxisHolds();

}  // namespace tavi
