/*
 * Writes a peak frequency into one of three parameter sets of an axis and then offers a restart.
 * Start checks texts, connection, range, address and open editors before it asks the user, then
 * hands the write to a job; End runs later from the event loop. job_ marks a write in progress and
 * blocks a second Start until End clears it.
 */
#include "frequency/tool/FranaWrt.h"

#include <QObject>
#include <QTimer>

#include "link/ParaWrtJob.h"
#include "common/NumUtil.h"
#include "data/AxisHold.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "frequency/core/FranaNum.h"

namespace tavi {

namespace {

enum : int {
  kTxtWrtFailed = 70,
  kTxtBadPeak = 71,
  kTxtNoSet = 72,
  kTxtNotCnct = 73,
  kTxtCloseParaEdit = 75,
  kTxtClosePntEdit = 76,
  kTxtPeakRange = 77,
  kTxtAskWrite = 69,
  kWrtMsgBusy = 215,
  kMsgAskRestart = 213,
};
constexpr int kRegionDrvCtl = 8;
constexpr double kPeakMin = 0.5, kPeakMax = 30.0;

// A whole number in lo..hi, or -1.
int Number(const QString& text, int lo, int hi) {
  // The result -1 can mean a bad text because both callers ask for ranges that start at 0 or
  // above.
  int32_t v = 0;
  if (text.isEmpty() || DecToInt(text, &v) != 0 || v < lo || v > hi) return -1;
  return v;
}

}  // namespace

int FrqNatVibItem(int set) {
  static const int kItems[] = {64, 68, 72};
  return set >= 1 && set <= 3 ? kItems[set - 1] : -1;
}

// For example, 12.345 Hz becomes 12345.
int32_t FrqToMilliHz(double hz) { return RoundToInt(hz * 1000.0); }

CFranaWrt::CFranaWrt(QObject* owner, IFranaWrtWin& win) : owner_(owner), win_(win) {}
CFranaWrt::~CFranaWrt() = default;

int CFranaWrt::Start(const QString& setText, const QString& axisText, const QString& peakText) {
  if (job_) return -1;
  const int set = Number(setText, 1, 3);
  if (set < 0) return -1;
  const int axis = Number(axisText, 0, 15);
  if (axis < 0) return -1;
  if (!IsAxisCnct(axis)) {
    win_.ErrText(kTxtNotCnct);
    return kTxtNotCnct;
  }
  double hz = 0;
  if (peakText.isEmpty() || TextToDbl_Frana(peakText, &hz) != 0) {
    win_.ErrText(kTxtBadPeak);
    return kTxtBadPeak;
  }
  if (hz < kPeakMin || hz > kPeakMax) {
    win_.ErrText(kTxtPeakRange);
    win_.RestorePeak();
    return kTxtPeakRange;
  }
  const int32_t value = FrqToMilliHz(hz);
  uint16_t addr = 0;
  if (GetMapItemAddr(axis, kRegionDrvCtl, FrqNatVibItem(set), 0, &addr) != 0 || addr == 0) {
    win_.ErrText(kTxtNoSet);
    return kTxtNoSet;
  }
  if (win_.ParaEditorOpen(axis)) {
    win_.ErrText(kTxtCloseParaEdit);
    return kTxtCloseParaEdit;
  }
  if (win_.PntEditorOpen(axis)) {
    win_.ErrText(kTxtClosePntEdit);
    return kTxtClosePntEdit;
  }
  if ((CPara::AxisMask() & (1u << axis)) || IsAxisBusy(axis)) {
    // Another parameter job, or another transfer, runs on the axis.
    win_.MainMsg(kWrtMsgBusy);
    return kWrtMsgBusy;
  }
  // Asked last, so a No leaves nothing started and the controls as they were.
  if (!win_.AskText(kTxtAskWrite)) return -1;
  // The job tells its end from its own timer: finish after it returned.
  auto onEnd = [this](bool ok) {
    // End destroys job_; called directly, it would delete the job inside the job's own callback.
    // With owner_ as context, Qt drops the call if the window is destroyed first.
    auto end = [this, ok] { End(ok); };
    if (owner_) {
      QTimer::singleShot(0, owner_, end);
    } else {
      QTimer::singleShot(0, end);
    }
  };
  std::unique_ptr<CPara> job =
      StartParaJob(owner_, axis, {addr}, {value}, onEnd, deadlineMs_ > 0 ? deadlineMs_ : CPara::kDeadlineMs);
  if (!job) {
    win_.ErrText(kTxtWrtFailed);
    return kTxtWrtFailed;
  }
  axis_ = axis;
  job_ = std::move(job);
  win_.EnblCtrl(false);
  return 0;
}

void CFranaWrt::End(bool ok) {
  if (!job_) return;
  // Released before the messages, so Writing() is already false while they are shown; axis_ stays
  // for the restart.
  job_.reset();
  win_.EnblCtrl(true);
  if (!ok) {
    win_.ErrText(kTxtWrtFailed);
    return;
  }
  if (win_.AskMain(kMsgAskRestart)) win_.RestartCntlr(axis_);
}

}  // namespace tavi
