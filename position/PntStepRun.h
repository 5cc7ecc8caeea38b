#pragma once
// The position editors run their tables of steps on step runners. A
// transfer's runner is set up here with how it ends; the motion's runners
// keep their step in the axis's StepMove, shared by every window of the
// axis.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/StallWatch.h"
#include "common/StepRunner.h"
#include "data/AxisHold.h"
#include "data/AxisMotion.h"

namespace tavi {

// The motion steps of the standard position editor and of the two-end
// screen by the numbers the axis's StepMove holds: old-protocol axes use
// 1..13, register axes 14..25.
enum class EStepMove : int32_t {
  kIdle = 0,
  kAsciiHome = 1,
  kAsciiHomeWait = 2,
  kAsciiJogStart = 3,
  kAsciiJogHeld = 4,
  kAsciiInch = 5,
  kAsciiInchWait = 6,
  kAsciiMove = 7,
  kAsciiMoveWait = 8,
  kAsciiPrgRun = 9,
  kAsciiPrgWait = 10,
  kAsciiStop = 11,
  kAsciiStopAck = 12,
  kAsciiStopWait = 13,
  kModbusJogStart = 14,
  kModbusHome = 15,
  kModbusHomeWait = 16,
  kModbusJogHeld = 17,
  kModbusInch = 18,
  kModbusInchWait = 19,
  kModbusMove = 20,
  kModbusMoveWait = 21,
  kModbusPrgRun = 22,
  kModbusPrgWait = 23,
  kModbusStop = 24,
  kModbusStopWait = 25,
  kCount
};

// The step an axis's motion stands at, as an editor names its steps (for
// a window that reads it without running the motion).
template <StepNames E>
E StepMoveOf(const SAxisMotion& m) {
  return static_cast<E>(m.StepMove);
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
