#include "parameter/AsciiInitSeq.h"

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "link/AsciiSeq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kDatFlgInitDone = 3;  // cleared: the controller's data are read again
}  // namespace

CAsciiInitSeq::~CAsciiInitSeq() {
  if (running_) End();
}

void CAsciiInitSeq::End() {
  running_ = false;
  hold_.FreeAll();
}

int CAsciiInitSeq::Start(int axis, const SAsciiInitInput& in) {
  if (running_ || axis < 0 || axis >= 16 || !hold_.Take(axis)) return kFailed;
  axis_ = axis;
  count_ = GetAxisPntCount(axis);
  running_ = true;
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
    End();
    return kFailed;
  }
  SetAxisDatFlg(axis, kDatFlgInitDone, 0);
  startMs_ = TimeGetMs();
  return 0;
}

int CAsciiInitSeq::Stored() const { return axis_ < 0 ? 0 : GetPntXferNo(axis_) + 1; }

int CAsciiInitSeq::Tick() {
  if (!running_) return kRunning;
  if (!IsAxisCnct(axis_)) {  // also after a communication error
    End();
    return kLost;
  }
  if (GetPntXferNo(axis_) >= count_ - 1) {
    End();
    return kDone;
  }
  if (DiffTimeMs(TimeGetMs(), startMs_) >= kWaitLimitMs) {
    End();
    return kLost;
  }
  return kRunning;
}

}  // namespace tavi
