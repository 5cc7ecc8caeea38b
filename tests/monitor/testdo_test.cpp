// The output test's captions and pattern, and ending a test that could not
// be ended at once.
#include <gtest/gtest.h>

#include "data/PioSig.h"
#include "link/MakerCmd.h"
#include "monitor/TestDo.h"

namespace tavi {
namespace {

TEST(TestDo, CaptionsNameOneOrBothFunctions) {
  const QString a = QString::fromUtf16(PioOutSigTbl[5].Mnem), b = QString::fromUtf16(PioOutSigTbl[9].Mnem);
  bool both = true;
  EXPECT_EQ(TestDoCaption(0, 0x0505, &both), QStringLiteral("OUT 0 : ") + a);
  EXPECT_FALSE(both);
  EXPECT_EQ(TestDoCaption(3, 0x0905, &both), QStringLiteral("OUT 3 : ") + a + u'/' + b);
  EXPECT_TRUE(both);
  EXPECT_EQ(TestDoCaption(15, 0x7171), QStringLiteral("OUT 15 : ????"));  // code 113
  EXPECT_EQ(TestDoCaption(1, 0x7005), QStringLiteral("OUT 1 : ") + a + u'/' + QString::fromUtf16(PioOutSigTbl[112].Mnem));
}

TEST(TestDo, PatternOfTheTickedBoxes) {
  bool ticked[16] = {true, false, false, true};
  EXPECT_EQ(TestDoPattern(ticked, 16), 9);
  ticked[0] = false;
  EXPECT_EQ(TestDoPattern(ticked, 16), 8);
  ticked[15] = true;
  EXPECT_EQ(TestDoPattern(ticked, 16), 0x8008);
  EXPECT_EQ(TestDoPattern(ticked, 12), 8);  // boxes past the count do not count
}

// The end of the test is queued on the priority queue; one that cannot be
// queued is tried again on later ticks until it goes out or the axis is
// gone, and a test that could never be ended is reported.
TEST(TestDo, EndIsRetriedUntilQueuedOrTheAxisIsGone) {
  struct Case {
    std::vector<int> sendResults;  // result of each attempt
    std::vector<bool> connected;   // before each tick
    CTestDoEnd::State end;
    int attempts;
  } cases[] = {
      {{0}, {true}, CTestDoEnd::State::Sent, 1},
      {{-1, -1, 0}, {true, true, true}, CTestDoEnd::State::Sent, 3},
      {{-1, -1}, {true, true, false}, CTestDoEnd::State::Lost, 2},
      {{}, {false}, CTestDoEnd::State::Skipped, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::tuple<int, int, int, int>> sent;
    size_t tick = 0, attempt = 0;
    CTestDoEnd end(4, {[&](int axis, int cmd, int p1, int p2) {
                         sent.emplace_back(axis, cmd, p1, p2);
                         return c.sendResults[attempt++];
                       },
                       [&](int) { return c.connected[tick]; }});
    CTestDoEnd::State s = CTestDoEnd::State::Pending;
    for (; tick < c.connected.size() && s == CTestDoEnd::State::Pending; ++tick) s = end.Tick();
    EXPECT_EQ(s, c.end);
    EXPECT_EQ(end.attempts(), c.attempts);
    for (const auto& m : sent) EXPECT_EQ(m, std::make_tuple(4, int(CmdTestDo), 0, 0));
    EXPECT_EQ(end.Tick(), c.end);  // settled for good
  }
}

}  // namespace
}  // namespace tavi
