#pragma once
// The position editors run their tables of steps on step runners. A
// transfer's runner is set up here with how it ends; the motion steps keep
// their number in the axis's StepMove (shared by every window of the
// axis), and RunStepAt keeps the runner with it.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/StallWatch.h"
#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

// A table of steps: step n is entry n.
using PntSteps = std::vector<std::function<int()>>;

// Goes to step (one outside the table becomes the idle step 0), keeps it in
// `at` and calls it: the step's result.
template <class Int>
int RunStepAt(CStepRunner& run, int step, Int& at) {
  run.Go(step > 0 && static_cast<size_t>(step) < run.StepCount() ? step : 0);
  at = static_cast<Int>(run.Step());
  return run.Call();
}

// What ends a transfer of a position editor besides its own steps.
struct SPntXferRun {
  // Millisecond clock (empty: the platform clock).
  std::function<uint32_t()> nowMs;
  // The transfer's axis dropped off line.
  std::function<bool()> lost;
  // What moves while the transfer makes progress (the step named, the
  // pause before the records are taken, the counters the replies advance).
  std::function<std::vector<int64_t>()> progress;
  // The axis dropped; nothing moved for the stall limit; a step ended the
  // transfer (failed, or gone to its end step).
  std::function<void()> onLost;
  std::function<void()> onStalled;
  std::function<void()> onEnded;
};

// The runner of a transfer set up with how it ends: its clock, its axis,
// its progress and the stall limit at its default.
template <StepNames E>
void SetUpXferRun(TStepRunner<E>& run, SPntXferRun how) {
  run.SetClock(std::move(how.nowMs));
  run.SetLost(std::move(how.lost));
  run.SetProgress(std::move(how.progress));
  run.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run.SetEnded([lost = std::move(how.onLost), stalled = std::move(how.onStalled),
                ended = std::move(how.onEnded)](ESeq why, int) {
    if (why == ESeq::kLost)
      lost();
    else if (why == ESeq::kStalled)
      stalled();
    else
      ended();
  });
}

}  // namespace tavi
