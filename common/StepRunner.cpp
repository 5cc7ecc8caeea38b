#include "common/StepRunner.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "platform/Clock.h"

namespace tavi {

CStepRunner::CStepRunner(QObject* owner, uint32_t tickMs) {
  if (owner == nullptr || tickMs == 0) return;
  timer_ = new QTimer(owner);
  timer_->setSingleShot(true);
  timer_->setInterval(static_cast<int>(tickMs));
  QObject::connect(timer_.data(), &QTimer::timeout, [this] { Tick(); });
}

CStepRunner::~CStepRunner() {
  *alive_ = false;
  delete timer_.data();
}

void CStepRunner::SetSteps(std::vector<StepFn> steps) {
  steps_ = std::move(steps);
  if (Cur() < 0 || static_cast<size_t>(Cur()) >= steps_.size()) Cur() = 0;
}

void CStepRunner::SetTickMs(uint32_t ms) {
  if (timer_) timer_->setInterval(static_cast<int>(std::clamp<uint32_t>(ms, 1u, static_cast<uint32_t>(INT_MAX))));
}

uint32_t CStepRunner::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

void CStepRunner::Start(int step) {
  stopAsked_ = false;
  stall_.Forget();
  Go(step);
  Arm();
}

void CStepRunner::Go(int step) {
  stepMs_ = Now();
  if (step == 0 || (step > 0 && static_cast<size_t>(step) < steps_.size())) {
    Cur() = step;
    return;
  }
  // A step the table does not have: the run ends failed, at the end of the
  // step (or look) that asked for it when a tick is under way.
  if (inTick_) {
    noSuchStep_ = true;
    return;
  }
  End(EEnd::kFailed, kErrNoSuchStep);
}

int CStepRunner::Run(int step) {
  Go(step);
  return Call();
}

int CStepRunner::Call() {
  if (Cur() < 0 || static_cast<size_t>(Cur()) >= steps_.size()) Cur() = 0;
  if (steps_.empty()) return 0;
  // A copy: the step may set up a new table while it runs.
  const StepFn fn = steps_[static_cast<size_t>(Cur())];
  return fn ? fn() : 0;
}

void CStepRunner::Halt() {
  ++ends_;
  Cur() = 0;
  noSuchStep_ = false;
  stopAsked_ = false;
  stall_.Forget();
  Disarm();
}

void CStepRunner::End(EEnd why, int code) {
  ++ends_;
  endedAt_ = Cur();
  Cur() = 0;
  noSuchStep_ = false;
  stopAsked_ = false;
  stall_.Forget();
  Disarm();
  if (ended_) {
    const auto alive = alive_;
    const auto ended = ended_;
    ended(why, code);
    if (!*alive) return;  // the hook took the sequence down with its runner
  }
  if (!inTick_ && Cur() != 0) Arm();
}

bool CStepRunner::Stalled() {
  if (stallMs_ == 0) return false;
  std::vector<int64_t> seen = progress_ ? progress_() : std::vector<int64_t>{};
  seen.push_back(Cur());
  stall_.SetLimitMs(stallMs_);
  return stall_.Stalled(seen.data(), seen.size(), Now());
}

void CStepRunner::Tick() {
  if (inTick_) return;
  inTick_ = true;
  Disarm();
  // A step or hook may take the sequence down with its runner (a window
  // that closes): nothing of the runner is touched after that.
  const auto alive = alive_;
  const auto tick = [this, &alive] {
    if (lost_ && lost_()) {
      End(EEnd::kLost, 0);
      return;
    }
    if (!*alive) return;
    if (stopAsked_) {
      stopAsked_ = false;
      if (Cur() != 0) {
        End(EEnd::kStopped, 0);
        return;
      }
    }
    if (before_) {
      const uint32_t ends = ends_;
      const int code = before_();
      if (!*alive) return;
      if (code != 0 || noSuchStep_) {
        End(EEnd::kFailed, code != 0 ? code : kErrNoSuchStep);
        return;
      }
      if (ends_ != ends) return;
    }
    const int code = Call();
    if (!*alive) return;
    if (code != 0 || noSuchStep_) {
      End(EEnd::kFailed, code != 0 ? code : kErrNoSuchStep);
      return;
    }
    if (Cur() != 0 && Stalled()) End(EEnd::kStalled, 0);
  };
  tick();
  if (!*alive) return;
  inTick_ = false;
  if (Cur() != 0) Arm();
}

bool CStepRunner::Ticking() const { return timer_ && timer_->isActive(); }

uint32_t CStepRunner::StepAgeMs() const { return DiffTimeMs(Now(), stepMs_); }

void CStepRunner::Arm() {
  if (timer_) timer_->start();
}

void CStepRunner::Disarm() {
  if (timer_) timer_->stop();
}

}  // namespace tavi
