#include "platform/Clock.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tavi {

uint32_t TimeGetMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t TimeGetUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepUntilUs(uint64_t atUs) {
  using namespace std::chrono;
  std::this_thread::sleep_until(steady_clock::time_point(microseconds(atUs)));
}

void SetPreciseWaits() { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

void RaiseThreadPriority() {
  // On Linux a nice value is the thread's own; -5 is one step above normal
  // on the desktop's scale. Refused without the right: nothing changes.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -5);
}

void WaitMsBusy(uint32_t ms) {
  if (ms == 0) return;
  const uint32_t start = TimeGetMs();
  while (DiffTimeMs(TimeGetMs(), start) < ms) {
    std::this_thread::yield();
  }
}

}  // namespace tavi
