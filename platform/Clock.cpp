#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace tavi {

uint32_t TimeGetMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WaitMsBusy(uint32_t ms) {
  if (ms == 0) return;
  const uint32_t start = TimeGetMs();
  while (DiffTimeMs(TimeGetMs(), start) < ms) {
    std::this_thread::yield();
  }
}

}  // namespace tavi
