#pragma once
// The test run's sequence over a real axis: the register image and the
// request queues, the motion sequencer, the waveform engine and its chart.
// What the window does (questions, controls, the chart's axes) comes in as
// hooks.
#include <QString>

#include <functional>

#include "tuning/testrun/TestRunSeq.h"

namespace tavi {

class CCtrlMotion;
class CSrvBufCore;
class CChartModel;

// The line shown beneath error 66: which step failed and how, with the
// controller's alarm code when it had one; empty for kNone.
QString TestRunFaultText(const STestRunFault& f);

class CTestRunAxisIo final : public ITestRunIo {
 public:
  struct SHooks {
    std::function<bool()> AskHome;
    std::function<void(bool)> EditorTransfer;
    std::function<void(double planMs, double velMms)> PrepareChart;
    std::function<void(bool running)> RunState;
    std::function<int(const STestRunResult&, bool forward, double velMms)> ShowResult;
    std::function<void(int code, const STestRunFault& why)> ShowError;
    std::function<void()> GoOffline;
  };

  CTestRunAxisIo(int axis, CCtrlMotion& motion, CSrvBufCore& core, CChartModel& chart, SHooks hooks);

  uint32_t NowMs() override;
  bool AxisConnected() override;
  int32_t AlarmCode() override;
  bool ManuModeSet() override;
  void RequestStatus() override;
  bool StatusArrived() override;
  uint32_t Drg1() override;
  uint32_t Dsse() override;
  bool HomeComplete() override;
  void AlarmReset() override;
  int ServoOn() override;
  int HomeRtn() override;
  int MoveDirect(const SDirectMoveBlk& blk) override;
  void StopMotion() override;
  bool MotionDone() override;
  bool MotionFailed() override;
  Rec Recorder() override;
  void SetChannels(const STestRunChannels& ch) override;
  void StartRecording(const STestRunChannels& ch) override;
  void StopRecording() override;
  STestRunSeries Series(int s) override;
  bool AskHome() override;
  void EditorTransfer(bool enable) override;
  void PrepareChart(double planMs, double velMms) override;
  void RunState(bool running) override;
  int ShowResult(const STestRunResult& r, bool forward, double velMms) override;
  void ShowError(int toolCode, const STestRunFault& why) override;
  void GoOffline() override;

  // The clock (the program's unless set; tests give the simulator's).
  void SetClock(std::function<uint32_t()> clock) { clock_ = std::move(clock); }

 private:
  int32_t Item(int region, int item) const;

  int axis_;
  CCtrlMotion& motion_;
  CSrvBufCore& core_;
  CChartModel& chart_;
  SHooks hooks_;
  std::function<uint32_t()> clock_;
};

}  // namespace tavi
