#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/Clock.h"

namespace tavi {
namespace {

TEST(Clock, DifferencesSurviveTheWrap) {
  EXPECT_EQ(DiffTimeMs(5u, 0xFFFFFFFBu), 10u);
  EXPECT_EQ(DiffTimeMs(1000u, 400u), 600u);
  EXPECT_EQ(DiffTimeMs(0u, 0u), 0u);
}

TEST(Clock, BusyWaitWaitsAtLeastTheTime) {
  const uint32_t start = TimeGetMs();
  WaitMsBusy(20);
  EXPECT_GE(DiffTimeMs(TimeGetMs(), start), 20u);
  // No time at all returns at once: the least of a few tries, so that this
  // machine holding the test back once does not count.
  uint32_t least = UINT32_MAX;
  for (int i = 0; i < 5; ++i) {
    const uint32_t again = TimeGetMs();
    WaitMsBusy(0);
    least = std::min(least, DiffTimeMs(TimeGetMs(), again));
  }
  EXPECT_LT(least, 5u);
}

// Tried, never waited for: a lock that is not re-entrant fails the test
// instead of hanging it.
TEST(Clock, LocksAreReentrant) {
  RecursiveLock lock;
  auto otherThreadTakes = [&lock] {
    bool taken = false;
    std::thread([&] {
      taken = lock.try_lock();
      if (taken) lock.unlock();
    }).join();
    return taken;
  };
  lock.lock();
  ASSERT_TRUE(lock.try_lock());      // the holder takes it again
  lock.unlock();
  EXPECT_FALSE(otherThreadTakes());  // still held once
  lock.unlock();
  EXPECT_TRUE(otherThreadTakes());   // free again
}

}  // namespace
}  // namespace tavi
