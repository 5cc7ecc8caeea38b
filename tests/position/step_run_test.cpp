// The position editors' transfers on a step runner set up with how they
// end: a transfer that sends, waits for its replies (a counter moves with
// each) and ends, on a hand-moved clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "position/PntStepRun.h"

namespace tavi {
namespace {

struct Xfer {
  enum class S { kIdle, kSend, kWait, kCount };
  TStepRunner<S> run;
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
    how.progress = [this] { return std::vector<int64_t>{replies}; };
    how.onLost = [this] { log.push_back("lost"); };
    how.onStalled = [this] { log.push_back("stalled"); };
    how.onEnded = [this] {
      if (run.EndedAt() != S::kIdle) log.push_back("failed");
    };
    run.SetSteps(StepAt<S::kIdle>([this] {
                   log.push_back("end");
                   return -1;
                 }),
                 StepAt<S::kSend>([this] {
                   log.push_back("send");
                   run.Go(S::kWait);  // the step names the next one itself
                   return 0;
                 }),
                 StepAt<S::kWait>([this] {
                   log.push_back("wait");
                   if (failWith != 0) return failWith;
                   if (replies < expected) return 0;
                   return run.Run(S::kIdle);
                 }));
    SetUpXferRun(run, std::move(how));
    run.SetStallLimitMs(1000);
  }
  void Begin() { run.Start(S::kSend); }
  bool Ended() const { return run.Idle(); }
  // One tick of the window's timer while the transfer runs.
  void Tick() {
    if (!run.Idle()) run.Tick();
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
    for (int t = 0; t < c.ticks && !x.Ended(); ++t) {
      c.before(x, t);
      x.Tick();
      x.now += 100;
    }
    EXPECT_EQ(x.log, c.log);
    EXPECT_EQ(x.Ended(), c.ended);
  }
}

// The stall limit counts from the step the last step named: not one tick
// later when the step names its successor itself.
TEST(PntStepRun, StallsTheLimitAfterTheStepWasNamed) {
  Xfer x;
  x.Begin();
  x.Tick();  // at 5000 the send names step 2
  ASSERT_TRUE(x.run.At(Xfer::S::kWait));
  x.now = 5999;
  x.Tick();
  EXPECT_TRUE(x.run.At(Xfer::S::kWait)) << "999 ms: still waiting";
  x.now = 6000;
  x.Tick();
  EXPECT_EQ(x.log.back(), "stalled");
  EXPECT_TRUE(x.Ended());
}

}  // namespace
}  // namespace tavi
