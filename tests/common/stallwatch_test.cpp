#include <gtest/gtest.h>

#include "common/StallWatch.h"

namespace tavi {
namespace {

TEST(StallWatch, StallsOnlyWhenNothingMovesForTheLimit) {
  CStallWatch w;
  w.SetLimitMs(100);
  EXPECT_FALSE(w.Stalled({1, 0}, 1000));  // the first look starts the clock
  EXPECT_FALSE(w.Stalled({1, 0}, 1099));
  EXPECT_FALSE(w.Stalled({1, 1}, 1150));  // a counter moved: the clock starts again
  EXPECT_FALSE(w.Stalled({1, 1}, 1249));
  EXPECT_TRUE(w.Stalled({1, 1}, 1250));
  EXPECT_TRUE(w.Stalled({1, 1}, 5000));  // stays stalled until something moves
}

TEST(StallWatch, ForgetStartsAfreshAndTheClockWraps) {
  CStallWatch w;
  w.SetLimitMs(50);
  EXPECT_FALSE(w.Stalled({3}, 0xFFFFFFF0u));
  EXPECT_TRUE(w.Stalled({3}, 0x00000030u));  // 64 ms across the wrap
  w.Forget();
  // The same values after Forget() are a new transfer, not an old stall.
  EXPECT_FALSE(w.Stalled({3}, 0x00000100u));
  EXPECT_FALSE(w.Stalled({3}, 0x00000131u));
  EXPECT_TRUE(w.Stalled({3}, 0x00000132u));
}

TEST(StallWatch, ValuesInAnotherOrderAreProgress) {
  CStallWatch w;
  w.SetLimitMs(10);
  EXPECT_FALSE(w.Stalled({2, 5}, 0));
  EXPECT_FALSE(w.Stalled({5, 2}, 20));
  EXPECT_EQ(w.LimitMs(), 10u);
}

}  // namespace
}  // namespace tavi
