#pragma once
// Millisecond clock, short sleeps and the re-entrant lock type used across
// the program.
#include <cstdint>
#include <mutex>

namespace tavi {

// Milliseconds from a monotonic clock, truncated to 32 bits: the counter
// wraps after about 49.7 days, so elapsed times are always taken as
// differences modulo 2^32 (see DiffTimeMs).
uint32_t TimeGetMs();

// Elapsed milliseconds a - b, correct across the 32-bit wrap.
inline uint32_t DiffTimeMs(uint32_t a, uint32_t b) { return a - b; }

// Puts the calling thread to sleep for about ms milliseconds.
void SleepMs(uint32_t ms);

// Microseconds from the same monotonic clock, for waits shorter than a
// millisecond (the gap between frames on the line). Never wraps.
uint64_t TimeGetUs();

// Sleeps until TimeGetUs() reaches atUs (returns at once when it has).
void SleepUntilUs(uint64_t atUs);

// Lets the calling thread's timed waits end within microseconds of their
// deadline instead of the kernel's default slack of about 50 us; for the
// thread that keeps the line's timing.
void SetPreciseWaits();

// Raises the calling thread one step above normal priority where the
// system allows it (otherwise it stays as it is): for the thread that keeps
// the line's timing.
void RaiseThreadPriority();

// Spins until ms milliseconds have passed since the call; pumps nothing.
void WaitMsBusy(uint32_t ms);

// Locks are re-entrant: the same thread may take a lock it already holds.
using RecursiveLock = std::recursive_mutex;
using LockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace tavi
