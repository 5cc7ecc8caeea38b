#pragma once
// The readiness question to a two-axis board before its restart: maker
// command 176 asks whether both servos of the board are off and both axes
// stand still. The main window asks it before it offers to switch the
// servos off; the wait processes window messages and has a deadline.
#include <cstdint>

namespace tavi {

enum PairStatResult : int {
  kPairStatAnswered = 0,   // *word holds the board's readiness word
  kPairStatRefused = -1,   // the board refused the question
  kPairStatNotQueued = -2, // the request could not be queued
  kPairStatLost = -3,      // the axis went off line while waiting
  kPairStatTimeout = -4,   // no answer within the deadline
};

constexpr uint32_t kPairStatLimitMs = 15000;

// kPairStatLost at once for an axis that is not connected. Otherwise clears
// the answer flags of the axis, queues command 176 on the priority
// queue and processes window messages until the answer, a refusal, the axis
// going off line or limitMs have passed.
int QueryPairStat(int axis, int16_t* word, uint32_t limitMs = kPairStatLimitMs);

// True when the word says a servo is on or an axis moves (bits 1, 2, 5, 6):
// the board must be switched off before the reset.
bool PairNeedsServoOff(int16_t word);

}  // namespace tavi
