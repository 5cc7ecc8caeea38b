#pragma once
// The position editors run their tables of steps on a step runner, but keep
// their step numbers where the windows, the other windows of the axis and
// the tests read them: the transfer's StepXfer, the axis's StepMove (shared
// by every window of the axis), the multi-axis window's StepMvAll. The
// steps name the next step in that number; these keep the runner with it.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/StallWatch.h"
#include "common/StepRunner.h"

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

// The runner of a transfer whose steps name the next one in `at`: after
// each step that goes on the runner stands where the step named, so that
// its stall watch sees the same steps. The stall limit starts at its
// default.
inline void SetUpXferRun(CStepRunner& run, const int32_t& at, PntSteps steps, SPntXferRun how) {
  for (std::function<int()>& fn : steps) {
    if (!fn) continue;
    fn = [&run, &at, step = std::move(fn)] {
      const int r = step();
      if (r == 0) run.Go(at);
      return r;
    };
  }
  run.SetSteps(std::move(steps));
  run.SetClock(std::move(how.nowMs));
  run.SetLost(std::move(how.lost));
  run.SetProgress(std::move(how.progress));
  run.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run.SetEnded([lost = std::move(how.onLost), stalled = std::move(how.onStalled),
                ended = std::move(how.onEnded)](CStepRunner::EEnd why, int) {
    if (why == CStepRunner::EEnd::kLost)
      lost();
    else if (why == CStepRunner::EEnd::kStalled)
      stalled();
    else
      ended();
  });
}

// One tick of a transfer standing at step `at`: the axis checked, the step
// called, a failure or a stall ended.
inline void TickXfer(CStepRunner& run, int32_t at) {
  run.Go(at > 0 && static_cast<size_t>(at) < run.StepCount() ? at : 0);
  run.Tick();
}

}  // namespace tavi
