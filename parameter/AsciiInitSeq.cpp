#include "parameter/AsciiInitSeq.h"

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "link/AsciiSeq.h"

namespace tavi {

namespace {
constexpr int kDatFlgInitDone = 3;  // cleared: the controller's data are read again
}  // namespace

CAsciiInitSeq::CAsciiInitSeq() {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
  // Also after a communication error.
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  run_.SetEnded([this](ESeq why, int) {
    result_ = why;
    hold_.FreeAll();
  });
}

CAsciiInitSeq::~CAsciiInitSeq() {
  run_.Halt();
  hold_.FreeAll();
}

bool CAsciiInitSeq::Start(int axis, const SAsciiInitInput& in) {
  if (Running() || axis < 0 || axis >= 16 || !hold_.Take(axis)) return false;
  axis_ = axis;
  count_ = GetAxisPntCount(axis);
  // Every frame is checked: a frame that cannot be queued stops the
  // initialisation there rather than leaving a controller half set up that
  // the dialog would report as done.
  bool ok = AsciiInitRst(axis) == 0;
  for (const SRawParaWrite& w : AsciiInitWrites(in)) {
    if (!ok) break;
    ok = AsciiWriteMem(axis, w.Addr, w.Value) == 0;
  }
  ok = ok && AsciiStoreArea(axis, kAsciiAreaPara, 0) == 0;
  SetPntXferNo(axis, -1);
  for (int i = 0; ok && i < count_; ++i) ok = AsciiStoreArea(axis, kAsciiAreaPnt, i) == 0;
  if (ok && in.model == 0) {
    ok = AsciiHomeRtn(axis, AsciiInitHomeMethod(in.homeCode), kAsciiQueBulk) == 0 &&
         AsciiCmdD(axis, kAsciiQueBulk) == 0;
  }
  if (!ok) {
    hold_.FreeAll();
    return false;
  }
  SetAxisDatFlg(axis, kDatFlgInitDone, 0);
  run_.Start(EStep::kWait);
  return true;
}

int CAsciiInitSeq::Stored() const { return axis_ < 0 ? 0 : GetPntXferNo(axis_) + 1; }

ESeq CAsciiInitSeq::Tick() {
  result_ = ESeq::kRunning;
  if (Running()) run_.Tick();
  return result_;
}

int CAsciiInitSeq::StpWait() {
  if (GetPntXferNo(axis_) >= count_ - 1)
    run_.End(ESeq::kDone, 0);
  else if (run_.Late(kWaitLimitMs))
    run_.End(ESeq::kLost, 0);
  return 0;
}

}  // namespace tavi
