#include <gtest/gtest.h>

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
  const uint32_t again = TimeGetMs();
  WaitMsBusy(0);
  EXPECT_LT(DiffTimeMs(TimeGetMs(), again), 5u);
}

TEST(Clock, LocksAreReentrant) {
  RecursiveLock lock;
  LockGuard a(lock);
  LockGuard b(lock);  // would deadlock with a plain mutex
  SUCCEED();
}

}  // namespace
}  // namespace tavi
