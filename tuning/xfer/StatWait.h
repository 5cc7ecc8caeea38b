#pragma once
// Waiting for a controller status without blocking: a condition checked on a
// timer until it holds, its deadline passes or the axis drops. The test run,
// the identification and the status refresh of the tuning window wait this
// way.
#include <QObject>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"

namespace tavi::xfer {

class CStatWait : public QObject {
 public:
  static constexpr int kIntervalMs = 20;

  explicit CStatWait(QObject* owner = nullptr);
  ~CStatWait() override;
  CStatWait(const CStatWait&) = delete;
  CStatWait& operator=(const CStatWait&) = delete;

  // How often the condition is checked (20 ms unless set).
  void SetIntervalMs(int ms);
  // How the axis is known to be connected (the register image's connection
  // unless set; tests give their own).
  void SetConnected(std::function<bool(int axis)> fn) { connected_ = std::move(fn); }

  // Starts waiting (a running wait is dropped without its end). Each tick:
  // the axis lost ends with kLost; cond() true ends with kDone; the deadline
  // passed ends with kStalled; otherwise poll(), when given, may ask the
  // controller again. onEnd is called once, from a tick.
  void Start(int axis, uint32_t deadlineMs, std::function<bool()> cond, std::function<void(ESeq result)> onEnd,
             std::function<void()> poll = {});
  // Drops the running wait; its end is not called.
  void Cancel();
  bool Waiting() const;

 private:
  enum class EStep { kIdle, kWait, kCount };
  int StpWait();
  // Ends the wait with result: onEnd once.
  void Finish(ESeq result);

  TStepRunner<EStep> run_;
  int axis_ = -1;
  ESeq result_ = ESeq::kStalled;
  uint32_t deadlineMs_ = 0;
  std::function<bool()> cond_;
  std::function<void()> poll_;
  std::function<void(ESeq)> onEnd_;
  std::function<bool(int)> connected_;
};

// The status refresh: clears the arrival flags of DRG1 (10,0) and DSSE (1,2),
// reads both, and waits until both have arrived. Returns 0 when the reads
// are queued (onEnd gets how the wait ended later), -1 when they could not be.
int StartRefreshStat(CStatWait& wait, int axis, uint32_t deadlineMs, std::function<void(ESeq result)> onEnd);

}  // namespace tavi::xfer
