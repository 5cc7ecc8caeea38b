/*
 * Asks a board for its readiness word and waits for the reply in a nested wait. The reply arrives
 * through the axis's done and fail flags, which the wait polls until one is set, the axis is lost
 * or the time is up; PairNeedsServoOff then judges the word.
 */
#include "parameter/PairStatQuery.h"

#include "data/AxisData.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "link/NestedWait.h"

namespace tavi {

namespace {

constexpr int kQuePriority = 1;
constexpr int kPollMs = 10;

}  // namespace

bool PairNeedsServoOff(int16_t word) { return (static_cast<uint16_t>(word) & (0x02 | 0x04 | 0x20 | 0x40)) != 0; }

int QueryPairStat(int axis, int16_t* word, uint32_t limitMs) {
  if (!IsAxisCnct(axis)) return kPairStatLost;
  // Cleared before queuing, so that a flag left from an earlier question cannot end this wait.
  SetPairStatDone(axis, 0);
  SetPairStatFail(axis, 0);
  if (ModbusMakerCommand(axis, CmdPairStat, 0, 0, 0, 0, kQuePriority) != 0) return kPairStatNotQueued;
  SNestedWait how;
  how.axis = axis;
  how.deadlineMs = limitMs;
  how.intervalMs = kPollMs;
  int result = kPairStatTimeout;
  // *word is written on an answer alone; with any other result the caller's value stays as it was.
  const ESeq end = WaitNested(how, [&] {
    if (IsPairStatDone(axis)) {
      *word = GetPairStatWord(axis);
      result = kPairStatAnswered;
    } else if (IsPairStatFail(axis)) {
      result = kPairStatRefused;
    } else {
      return false;
    }
    return true;
  });
  if (end == ESeq::kLost) return kPairStatLost;
  return end == ESeq::kDone ? result : kPairStatTimeout;
}

}  // namespace tavi
