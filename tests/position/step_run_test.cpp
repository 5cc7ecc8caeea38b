// The position editors' transfers on a step runner, with their step number
// kept where the windows read it: a transfer that sends, waits for its
// replies (a counter moves with each) and ends, on a hand-moved clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "position/PntStepRun.h"

namespace tavi {
namespace {

struct Xfer {
  CStepRunner run;
  int32_t stepXfer = 0;  // the number the window reads
  uint32_t now = 5000;
  bool axisThere = true;
  int64_t replies = 0;
  int64_t expected = 3;
  int failWith = 0;
  std::vector<std::string> log;

  Xfer() {
    SPntXferRun how;
    how.nowMs = [this] { return now; };
    how.lost = [this] { return !axisThere; };
    how.progress = [this] { return std::vector<int64_t>{stepXfer, replies}; };
    how.onLost = [this] { End("lost"); };
    how.onStalled = [this] { End("stalled"); };
    how.onEnded = [this] {
      if (stepXfer != 0) End("failed");
    };
    SetUpXferRun(run, stepXfer,
                 {[this] {
                    log.push_back("end");
                    stepXfer = 0;
                    return -1;
                  },
                  [this] {
                    log.push_back("send");
                    stepXfer = 2;  // the step names the next one itself
                    return 0;
                  },
                  [this] {
                    log.push_back("wait");
                    if (failWith != 0) return failWith;
                    if (replies < expected) return 0;
                    return RunStepAt(run, 0, stepXfer);
                  }},
                 std::move(how));
    run.SetStallLimitMs(1000);
  }
  void End(const char* why) {
    log.push_back(why);
    stepXfer = 0;
  }
  void Begin() {
    stepXfer = 1;
    run.Start(stepXfer);
  }
  // One tick of the window's timer while the transfer runs.
  void Tick() {
    if (stepXfer != 0) TickXfer(run, stepXfer);
  }
};

TEST(PntStepRun, EndsAsEachCaseAsks) {
  struct Case {
    const char* name;
    // Before each 100 ms tick (its index).
    std::function<void(Xfer&, int tick)> before;
    int ticks;
    std::vector<std::string> log;
    bool ended;
  };
  const Case cases[] = {
      {"the replies come: the wait chains to the end step",
       [](Xfer& x, int t) { x.replies = t; }, 6, {"send", "wait", "wait", "wait", "end"}, true},
      {"the axis drops: no step is called, the transfer ends lost",
       [](Xfer& x, int t) { x.axisThere = t < 2; }, 4, {"send", "wait", "lost"}, true},
      {"a step fails: the transfer ends through its end hook",
       [](Xfer& x, int t) { x.failWith = t == 2 ? 769 : 0; }, 5, {"send", "wait", "wait", "failed"}, true},
      {"replies keep coming: no stall however long",
       [](Xfer& x, int t) {
         x.expected = 1000;
         x.replies = t;
         x.now += 900;
       },
       8, {"send", "wait", "wait", "wait", "wait", "wait", "wait", "wait"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Xfer x;
    x.Begin();
    for (int t = 0; t < c.ticks && x.stepXfer != 0; ++t) {
      c.before(x, t);
      x.Tick();
      x.now += 100;
    }
    EXPECT_EQ(x.log, c.log);
    EXPECT_EQ(x.stepXfer == 0, c.ended);
    EXPECT_EQ(x.run.Idle(), c.ended) << "the runner stands where the transfer does";
  }
}

// The stall limit counts from the step the last step named, as the window
// reads it: not one tick later when the step names its successor itself.
TEST(PntStepRun, StallsTheLimitAfterTheStepWasNamed) {
  Xfer x;
  x.Begin();
  x.Tick();  // at 5000 the send names step 2
  ASSERT_EQ(x.stepXfer, 2);
  x.now = 5999;
  x.Tick();
  EXPECT_EQ(x.stepXfer, 2) << "999 ms: still waiting";
  x.now = 6000;
  x.Tick();
  EXPECT_EQ(x.log.back(), "stalled");
  EXPECT_EQ(x.stepXfer, 0);
}

// A step number outside the table is the end step, and the number the
// window reads says so.
TEST(PntStepRun, AStepOutsideTheTableIsTheEndStep) {
  Xfer x;
  x.Begin();
  EXPECT_EQ(RunStepAt(x.run, 7, x.stepXfer), -1);
  EXPECT_EQ(x.stepXfer, 0);
  EXPECT_EQ(x.log, std::vector<std::string>{"end"});
}

}  // namespace
}  // namespace tavi
