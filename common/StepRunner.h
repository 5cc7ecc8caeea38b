#pragma once
// CStepRunner: runs a sequence written as a table of steps, one step per
// tick of a timer, so that nothing waits inside the event loop.
//
// Step n of the table is called on each tick while the sequence stands at
// step n; a step advances with Go (or Run, which also calls the new step at
// once) and waits by returning 0 without moving. A step that returns
// anything else has failed: the run ends with that code. Before each step
// the runner asks whether what the sequence works on is still there (its
// axis on line): when it is not, the run ends lost and no step is called.
// An owner's look before each step (SetBeforeStep) may move the run
// elsewhere first (an event the sequence answers with another step).
// When neither the step nor the progress the owner reports has moved for
// the stall limit, the run ends stalled. A stop asked for ends the run at
// the next tick, before its step. Every end calls the owner's end hook once,
// with the step back at the idle step (0). The lost check runs at the idle
// step too (a sequence its owner ticks between runs hears of its axis
// going).
//
// The timer is a single shot armed again after each tick (a tick that opens
// a modal box is never overtaken by the next one). Without a timer (no
// owner given) the owner calls Tick from a timer of its own; Run and Call
// serve owners that dispatch a step themselves. The table is held as
// function objects: no member-function pointers are copied or indexed.
// A step or hook may destroy the runner with its sequence (a window that
// closes); the runner touches nothing of itself afterwards.
//
// A sequence names its steps (TStepRunner, at the end of this file): the
// table has one entry for every name, checked when it compiles, and a run
// sent to a step its table does not have ends failed (kErrNoSuchStep).
//
//   enum class S { kIdle, kSend, kWait, kDone, kCount };
//   TStepRunner<S> run_;
//   run_.SetSteps(StepAt<S::kIdle>(nullptr), StepAt<S::kSend>([this] { return StpSend(); }),
//                 StepAt<S::kWait>([this] { return StpWait(); }), StepAt<S::kDone>([this] { return StpDone(); }));
//   run_.SetLost([this] { return !IsAxisCnct(axis_); });
//   run_.SetEnded([this](CStepRunner::EEnd why, int code) { Finish(why, code); });
//   run_.Start(S::kSend);
//
//   int CX::StpWait() {
//     if (ReplyCame()) { run_.Go(S::kDone); return 0; }
//     return run_.Late(3000) ? 769 : 0;
//   }
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/StallWatch.h"

class QObject;
class QTimer;

namespace tavi {

// How a sequence stands: still running, or how its run ended. The runner's
// end hook is told one of the ends (a sequence that completes halts without
// it); a sequence that its window ticks hands back the same after each tick,
// kDone once it has completed, and gives the code of a failure itself.
enum class ESeq : int { kRunning, kDone, kFailed, kLost, kStalled, kStopped };

// The untyped engine under TStepRunner, which is the only way to use it:
// the steps are numbered here, and only a sequence's names may move a run.
class CStepRunner {
 public:
  using StepFn = std::function<int()>;
  using EEnd = ESeq;
  // The code a run ends failed with when it is sent to a step its table
  // does not have.
  static constexpr int kErrNoSuchStep = -100;

  ~CStepRunner();
  CStepRunner(const CStepRunner&) = delete;
  CStepRunner& operator=(const CStepRunner&) = delete;

 protected:
  // The timer belongs to owner and fires tickMs after it is armed; with a
  // null owner or tickMs 0 there is no timer.
  CStepRunner(QObject* owner, uint32_t tickMs);
  CStepRunner() : CStepRunner(nullptr, 0) {}

  // Step n is steps[n]; step 0 is the idle step (an empty entry does nothing).
  void SetSteps(std::vector<StepFn> steps);
  // Goes to step (the stall watch starts afresh) and arms the timer.
  void Start(int step);
  // The next step; the step's clock restarts. A step outside the table
  // ends the run failed with kErrNoSuchStep (at the end of the tick when a
  // step or the owner's look asked for it, else at once).
  void Go(int step);
  // Go(step) and that step at once: its result (0 for an empty entry).
  int Run(int step);
  int Step() const { return Cur(); }
  // The step the last end came at (0 when the axis was lost while idle).
  int EndedAt() const { return endedAt_; }

 public:
  // ---- Setting up ----------------------------------------------------------------------
  // True once what the sequence works on has gone; empty: never.
  void SetLost(std::function<bool()> lost) { lost_ = std::move(lost); }
  // What moves while the sequence makes progress besides its step (counters
  // the reply handlers advance); the stall limit counts from the last change.
  void SetProgress(std::function<std::vector<int64_t>()> progress) { progress_ = std::move(progress); }
  // 0 (the default): no stall watch.
  void SetStallLimitMs(uint32_t ms) { stallMs_ = ms; }
  uint32_t StallLimitMs() const { return stallMs_; }
  // The owner's own look on every tick after the lost and stop checks and
  // before the step, at the idle step too (an event the sequence answers
  // with another step, a watch of its own): it may move the run (Go), and
  // the step then called is the one the run stands at; anything but 0 ends
  // the run failed with that code, and a run it ends itself (End, Halt)
  // calls no step in that tick.
  void SetBeforeStep(std::function<int()> before) { before_ = std::move(before); }
  // Called once at every end, after the run has gone idle; it may Start again.
  void SetEnded(std::function<void(EEnd why, int code)> ended) { ended_ = std::move(ended); }
  // The timer's interval (when it has a timer; at least 1 ms).
  void SetTickMs(uint32_t ms);
  // Millisecond clock of Late and the stall watch (empty: the platform clock).
  void SetClock(std::function<uint32_t()> nowMs) { nowMs_ = std::move(nowMs); }
  // The step is kept where `at` points (null: in the runner), for a step
  // that several owners' runners share and every one of them moves: each
  // runner reads and moves the same step.
  void KeepStepIn(std::function<int32_t*()> at) { store_ = std::move(at); }

  // ---- Running --------------------------------------------------------------------------
  // The current step once, as a tick would call it, without the lost, stop
  // and stall checks: its result.
  int Call();
  // The next tick ends the run with EEnd::kStopped before its step.
  void RequestStop() { stopAsked_ = true; }
  bool StopAsked() const { return stopAsked_; }
  // Ends the run now, without calling the end hook: idle, timer stopped
  // (unless it ticks while idle).
  void Halt();
  // Ends the run as a tick would (the end hook is called).
  void End(EEnd why, int code);
  // One tick: see the top of this file.
  void Tick();

  // ---- State ----------------------------------------------------------------------------
  bool Idle() const { return Cur() == 0; }
  bool Ticking() const;
  // ms since the current step began; Late: at least limitMs.
  uint32_t StepAgeMs() const;
  bool Late(uint32_t limitMs) const { return StepAgeMs() >= limitMs; }
  // Arms the timer again (a tick that was held back by the owner).
  void Arm();
  void Disarm();

 private:
  uint32_t Now() const;
  bool Stalled();

  QPointer<QTimer> timer_;
  // False once the runner is gone (a step or hook may destroy it).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<StepFn> steps_;
  std::function<bool()> lost_;
  std::function<int()> before_;
  std::function<std::vector<int64_t>()> progress_;
  std::function<void(EEnd, int)> ended_;
  std::function<uint32_t()> nowMs_;
  CStallWatch stall_;
  uint32_t stallMs_ = 0;
  uint32_t stepMs_ = 0;
  // The step the run stands at: its own, or where the owner keeps it.
  int32_t own_ = 0;
  std::function<int32_t*()> store_;
  int32_t& Cur() {
    int32_t* at = store_ ? store_() : nullptr;
    return at ? *at : own_;
  }
  int32_t Cur() const { return const_cast<CStepRunner*>(this)->Cur(); }
  int endedAt_ = 0;
  uint32_t ends_ = 0;  // runs ended (End, Halt) so far
  bool stopAsked_ = false;
  bool inTick_ = false;
  bool noSuchStep_ = false;  // a step outside the table was asked for in this tick
};

// A sequence names its steps in an enum class: its first name (value 0) is
// the idle step, the names that follow number the table without gaps, and
// the last, kCount, is the table's size.
template <class E>
concept StepNames = std::is_enum_v<E> && requires { E::kCount; };

// One entry of a table of named steps: StepAt<S::kSend>([this] { ... }).
template <auto Name>
struct SStepAt {
  CStepRunner::StepFn fn;
};
template <auto Name, class F>
SStepAt<Name> StepAt(F&& fn) {
  return SStepAt<Name>{CStepRunner::StepFn(std::forward<F>(fn))};
}

// The runner of a sequence whose steps have names: the table gives one
// entry for every name, in the order of the names (checked when it
// compiles), and the run moves only to a name.
//
//   enum class S { kIdle, kSend, kWait, kCount };
//   TStepRunner<S> run_;
//   run_.SetSteps(StepAt<S::kIdle>(nullptr), StepAt<S::kSend>([this] { return StpSend(); }),
//                 StepAt<S::kWait>([this] { return StpWait(); }));
//   run_.Start(S::kSend);
template <StepNames E>
class TStepRunner : private CStepRunner {
 public:
  TStepRunner(QObject* owner, uint32_t tickMs) : CStepRunner(owner, tickMs) {}
  TStepRunner() = default;
  using CStepRunner::EEnd;
  using CStepRunner::kErrNoSuchStep;
  using CStepRunner::StepFn;
  static constexpr size_t kSteps = static_cast<size_t>(E::kCount);

 private:
  static constexpr int Index(E step) { return static_cast<int>(step); }
  template <E... Names>
  static constexpr bool InOrder() {
    int i = 0;
    return ((Index(Names) == i++) && ...);
  }

 public:

  // One step for every name, in the order of the names.
  template <E... Names>
    requires(sizeof...(Names) == kSteps && InOrder<Names...>())
  void SetSteps(SStepAt<Names>... steps) {
    CStepRunner::SetSteps({std::move(steps.fn)...});
  }
  // The same, the table passed through `wrap` (steps in, steps out), e.g.
  // to run every step under a scope of its owner's.
  template <class Wrap, E... Names>
    requires(std::is_invocable_r_v<std::vector<StepFn>, Wrap, std::vector<StepFn>> && sizeof...(Names) == kSteps &&
             InOrder<Names...>())
  void SetSteps(Wrap&& wrap, SStepAt<Names>... steps) {
    CStepRunner::SetSteps(std::forward<Wrap>(wrap)(std::vector<StepFn>{std::move(steps.fn)...}));
  }
  void Start(E step) { CStepRunner::Start(Index(step)); }
  void Go(E step) { CStepRunner::Go(Index(step)); }
  [[nodiscard]] int Run(E step) { return CStepRunner::Run(Index(step)); }
  E Step() const { return static_cast<E>(CStepRunner::Step()); }
  bool At(E step) const { return CStepRunner::Step() == Index(step); }
  E EndedAt() const { return static_cast<E>(CStepRunner::EndedAt()); }

  using CStepRunner::Arm;
  using CStepRunner::Call;
  using CStepRunner::Disarm;
  using CStepRunner::End;
  using CStepRunner::Halt;
  using CStepRunner::Idle;
  using CStepRunner::Late;
  using CStepRunner::RequestStop;
  using CStepRunner::SetBeforeStep;
  using CStepRunner::SetClock;
  using CStepRunner::KeepStepIn;
  using CStepRunner::SetEnded;
  using CStepRunner::SetLost;
  using CStepRunner::SetProgress;
  using CStepRunner::SetStallLimitMs;
  using CStepRunner::SetTickMs;
  using CStepRunner::StallLimitMs;
  using CStepRunner::StepAgeMs;
  using CStepRunner::StopAsked;
  using CStepRunner::Tick;
  using CStepRunner::Ticking;
};

}  // namespace tavi
