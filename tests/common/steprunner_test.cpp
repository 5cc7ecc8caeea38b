#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

#include "common/StepRunner.h"

namespace tavi {
namespace {

using EEnd = CStepRunner::EEnd;

// A three-step sequence on a hand-moved clock: step 1 sends and moves on,
// step 2 waits for a reply (failing after 300 ms), step 3 finishes.
struct Seq {
  CStepRunner run;
  uint32_t now = 1000;
  bool axisThere = true;
  bool replyCame = false;
  int failWith = 0;
  int64_t counter = 0;
  std::vector<std::string> calls;
  std::vector<std::pair<EEnd, int>> ends;
  std::vector<int> endedAt;
  bool done = false;

  Seq() {
    run.SetClock([this] { return now; });
    run.SetSteps({nullptr,
                  [this] {
                    calls.push_back("send");
                    run.Go(2);
                    return 0;
                  },
                  [this] {
                    calls.push_back("wait");
                    if (failWith != 0) return failWith;
                    if (replyCame) {
                      run.Go(3);
                      return 0;
                    }
                    return run.Late(300) ? 769 : 0;
                  },
                  [this] {
                    calls.push_back("finish");
                    done = true;
                    run.Halt();
                    return 0;
                  }});
    run.SetLost([this] { return !axisThere; });
    run.SetProgress([this] { return std::vector<int64_t>{counter}; });
    run.SetEnded([this](EEnd why, int code) {
      ends.emplace_back(why, code);
      endedAt.push_back(run.EndedAt());
    });
  }
};

TEST(StepRunner, EndsAsEachCaseAsks) {
  struct Case {
    const char* name;
    uint32_t stallMs;
    // What happens before each tick (tick index, clock step in ms).
    std::function<void(Seq&, int tick)> before;
    int ticks;
    std::vector<std::string> calls;
    bool ended;
    EEnd why;
    int code;
    int endedAt;
    bool done;
  };
  const Case cases[] = {
      {"advances to its end", 0, [](Seq& s, int t) { s.replyCame = t >= 2; }, 5,
       {"send", "wait", "wait", "finish"}, false, EEnd::kFailed, 0, 0, true},
      {"waits, then fails on its own limit", 0, [](Seq& s, int) { s.now += 100; }, 6,
       {"send", "wait", "wait", "wait"}, true, EEnd::kFailed, 769, 2, false},
      {"a step's failure code ends it", 0, [](Seq& s, int t) { s.failWith = t == 2 ? 773 : 0; }, 4,
       {"send", "wait", "wait"}, true, EEnd::kFailed, 773, 2, false},
      {"stalls when nothing moves", 150, [](Seq& s, int) { s.now += 100; }, 4,
       {"send", "wait", "wait"}, true, EEnd::kStalled, 0, 2, false},
      {"progress keeps a long wait alive", 150,
       [](Seq& s, int t) {
         s.now += 50;
         ++s.counter;
         s.replyCame = t == 5;
       },
       7, {"send", "wait", "wait", "wait", "wait", "wait", "finish"}, false, EEnd::kFailed, 0, 0, true},
      {"loses its axis", 0, [](Seq& s, int t) { s.axisThere = t < 2; }, 4, {"send", "wait"}, true,
       EEnd::kLost, 0, 2, false},
      {"is stopped", 0,
       [](Seq& s, int t) {
         if (t == 2) s.run.RequestStop();
       },
       4, {"send", "wait"}, true, EEnd::kStopped, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seq s;
    s.run.SetStallLimitMs(c.stallMs);
    s.run.Start(1);
    for (int t = 0; t < c.ticks && !s.run.Idle(); ++t) {
      c.before(s, t);
      s.run.Tick();
    }
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_EQ(s.done, c.done);
    EXPECT_TRUE(s.run.Idle());
    ASSERT_EQ(s.ends.size(), c.ended ? 1u : 0u);
    if (c.ended) {
      EXPECT_EQ(s.ends[0].first, c.why);
      EXPECT_EQ(s.ends[0].second, c.code);
      EXPECT_EQ(s.endedAt[0], c.endedAt);
    }
  }
}

TEST(StepRunner, TableEdgesAndDirectCalls) {
  Seq s;
  EXPECT_EQ(s.run.Call(), 0);  // the empty idle entry
  s.replyCame = true;
  EXPECT_EQ(s.run.Run(2), 0);  // called at once, moves on
  EXPECT_EQ(s.run.Step(), 3);
  s.failWith = 5;
  EXPECT_EQ(s.run.Run(2), 5);  // Run hands back the result; no end
  EXPECT_TRUE(s.ends.empty());
  // A stop asked while idle is dropped at the next tick.
  s.run.Halt();
  s.run.RequestStop();
  s.run.Tick();
  EXPECT_TRUE(s.ends.empty());
  EXPECT_FALSE(s.run.StopAsked());
  // A step that sets up a new table while it runs.
  CStepRunner r;
  int second = 0;
  r.SetSteps({nullptr, [&] {
                r.SetSteps({nullptr, [&] { return ++second, 0; }});
                return 0;
              }});
  r.Start(1);
  r.Tick();
  r.Tick();
  EXPECT_EQ(second, 1);
}

TEST(StepRunner, AJumpOutsideTheTableEndsTheRunFailed) {
  // Asked for by a step, by the owner's look, and by the owner between ticks.
  struct Case {
    const char* name;
    std::function<void(Seq&)> run;
    std::vector<std::string> calls;
    int endedAt;
  };
  const Case cases[] = {
      {"from a step", [](Seq& s) {
         s.run.SetSteps({nullptr, [&s] {
                           s.calls.push_back("jump");
                           s.run.Go(7);
                           return 0;
                         }});
         s.run.Start(1);
         s.run.Tick();
       },
       {"jump"}, 1},
      {"from the owner's look", [](Seq& s) {
         s.run.SetBeforeStep([&s] {
           if (s.ends.empty()) s.run.Go(-1);
           return 0;
         });
         s.run.Start(1);
         s.run.Tick();
       },
       {}, 1},
      {"between ticks", [](Seq& s) {
         s.run.Start(1);
         s.run.Go(4);
       },
       {}, 1},
      {"at its start", [](Seq& s) { s.run.Start(9); }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seq s;
    c.run(s);
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_TRUE(s.run.Idle());
    ASSERT_EQ(s.ends.size(), 1u);
    EXPECT_EQ(s.ends[0], std::make_pair(EEnd::kFailed, CStepRunner::kErrNoSuchStep));
    EXPECT_EQ(s.endedAt[0], c.endedAt);
    s.run.Tick();  // and nothing more
    EXPECT_EQ(s.ends.size(), 1u);
  }
}

enum class SNamed { kIdle, kSend, kWait, kCount };

template <class R, class... F>
concept TakesTable = requires(R r, F... f) { r.SetSteps(f...); };
using RNamed = TStepRunner<SNamed>;
using FIdle = SStepAt<SNamed::kIdle>;
using FSend = SStepAt<SNamed::kSend>;
using FWait = SStepAt<SNamed::kWait>;
static_assert(TakesTable<RNamed, FIdle, FSend, FWait>);
static_assert(!TakesTable<RNamed, FIdle, FSend>, "a name without its step");
static_assert(!TakesTable<RNamed, FIdle, FWait, FSend>, "steps out of the order of their names");
static_assert(!TakesTable<RNamed, FIdle, FSend, FWait, FWait>, "a step without a name");

TEST(StepRunner, NamedStepsRunAsTheirNamesSay) {
  TStepRunner<SNamed> run;
  std::vector<std::string> calls;
  bool replyCame = false;
  run.SetSteps(StepAt<SNamed::kIdle>(nullptr), StepAt<SNamed::kSend>([&] {
                 calls.push_back("send");
                 run.Go(SNamed::kWait);
                 return 0;
               }),
               StepAt<SNamed::kWait>([&] {
                 calls.push_back("wait");
                 return replyCame ? 5 : 0;
               }));
  std::vector<std::pair<EEnd, SNamed>> ends;
  run.SetEnded([&](EEnd why, int) { ends.emplace_back(why, run.EndedAt()); });
  run.Start(SNamed::kSend);
  EXPECT_TRUE(run.At(SNamed::kSend));
  run.Tick();
  EXPECT_EQ(run.Step(), SNamed::kWait);
  run.Tick();
  replyCame = true;
  run.Tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"send", "wait", "wait"}));
  EXPECT_EQ(ends, (std::vector<std::pair<EEnd, SNamed>>{{EEnd::kFailed, SNamed::kWait}}));
  EXPECT_TRUE(run.At(SNamed::kIdle));
  EXPECT_EQ(run.Run(SNamed::kWait), 5);  // at once, its result handed back
}

TEST(StepRunner, TheOwnersLookComesAfterTheLostCheckAndBeforeTheStep) {
  Seq s;
  int before = 0;
  int failWith = 0;
  s.run.SetBeforeStep([&] {
    s.calls.push_back("look");
    if (++before == 2) s.run.Go(3);  // moves the step: that step is called
    return failWith;
  });
  s.run.Start(1);
  s.run.Tick();
  s.run.Tick();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"look", "send", "look", "finish"}));
  // At the idle step it looks too; a code from it ends the run, no step called.
  s.calls.clear();
  s.run.Tick();
  EXPECT_EQ(s.calls, std::vector<std::string>{"look"});
  s.run.Start(2);
  failWith = 773;
  s.run.Tick();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"look", "look"}));
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0], std::make_pair(EEnd::kFailed, 773));
  EXPECT_EQ(s.endedAt[0], 2);
  // A lost axis ends the run before the look.
  s.calls.clear();
  s.run.Start(2);
  s.axisThere = false;
  s.run.Tick();
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(s.ends.back().first, EEnd::kLost);
}

TEST(StepRunner, LostWhileIdleIsHeardWhenItTicksBetweenRuns) {
  Seq s;
  s.run.SetTickWhileIdle(true);
  s.axisThere = false;
  s.run.Tick();
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0].first, EEnd::kLost);
  EXPECT_EQ(s.endedAt[0], 0);
}

TEST(StepRunner, TheHookBeforeEachStepMayMoveOrEndTheRun) {
  Seq s;
  int before = 0;
  bool jump = false, fail = false;
  s.run.SetBeforeStep([&] {
    ++before;
    if (jump) s.run.Go(3);
    if (fail) s.run.End(EEnd::kFailed, 9);
    return 0;
  });
  s.run.Start(1);
  s.run.Tick();
  jump = true;
  s.run.Tick();  // moved on before the wait: the step after it is called
  EXPECT_EQ(s.calls, (std::vector<std::string>{"send", "finish"}));
  EXPECT_TRUE(s.done);
  EXPECT_EQ(before, 2);

  jump = false;
  fail = true;
  s.run.Start(2);
  s.run.Tick();  // ended before the wait, which is not called
  EXPECT_EQ(s.calls.size(), 2u);
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0], std::make_pair(EEnd::kFailed, 9));
  EXPECT_EQ(s.endedAt[0], 2);
  EXPECT_EQ(before, 3);

  fail = false;
  s.run.Tick();  // idle: called too
  EXPECT_EQ(before, 4);
  s.axisThere = false;
  s.run.Start(1);
  s.run.Tick();  // the lost end comes first; no hook, no step
  EXPECT_EQ(before, 4);
  EXPECT_EQ(s.calls.size(), 2u);
  ASSERT_EQ(s.ends.size(), 2u);
  EXPECT_EQ(s.ends[1].first, EEnd::kLost);
}

TEST(StepRunner, StepsThatMoveOnFollowInTheSameTick) {
  // Step 1 moves through three sub-steps, then on to step 2, which waits.
  struct Case {
    const char* name;
    int perTick;
    bool withPlace;
    std::vector<std::vector<std::string>> perTickCalls;
  };
  const Case cases[] = {
      {"one step a tick", 1, true, {{"1.0"}, {"1.1"}, {"1.2"}, {"1.3"}, {"2"}}},
      {"sub-steps and the next step at once", 8, true, {{"1.0", "1.1", "1.2", "1.3", "2"}, {"2"}}},
      {"capped", 3, true, {{"1.0", "1.1", "1.2"}, {"1.3", "2"}}},
      {"without a place only the step counts", 8, false, {{"1.0"}, {"1.1"}, {"1.2"}, {"1.3", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStepRunner run;
    int sub = 0;
    bool here = true;
    std::vector<std::string> calls;
    run.SetSteps({nullptr,
                  [&] {
                    calls.push_back("1." + std::to_string(sub));
                    if (sub < 3)
                      ++sub;
                    else
                      run.Go(2);
                    return 0;
                  },
                  [&] {
                    calls.push_back("2");
                    return 0;
                  }});
    run.SetLost([&] { return !here; });
    run.SetStepsPerTick(c.perTick, c.withPlace ? std::function<int64_t()>([&] { return int64_t{sub}; }) : nullptr);
    run.Start(1);
    for (const std::vector<std::string>& want : c.perTickCalls) {
      calls.clear();
      run.Tick();
      EXPECT_EQ(calls, want);
    }
  }
  // The axis that drops between two steps of a tick ends the run before the next.
  CStepRunner run;
  bool here = true;
  int calls = 0;
  std::vector<EEnd> ends;
  run.SetSteps({nullptr, [&] {
                  ++calls;
                  here = false;
                  run.Go(2);
                  return 0;
                },
                [&] { return ++calls, 0; }});
  run.SetLost([&] { return !here; });
  run.SetEnded([&](EEnd why, int) { ends.push_back(why); });
  run.SetStepsPerTick(4);
  run.Start(1);
  run.Tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ends, std::vector<EEnd>{EEnd::kLost});
  EXPECT_EQ(run.EndedAt(), 2);
}

TEST(StepRunner, AStepOrItsEndMayTakeTheRunnerDown) {
  // The sequence goes with its window: from a step, from the end hook after
  // a failure, and from the end hook of a run ended by hand.
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    auto run = std::make_unique<CStepRunner>();
    int calls = 0;
    run->SetSteps({nullptr, [&] {
                     ++calls;
                     if (where == 0) run.reset();
                     return where == 1 ? 5 : 0;
                   }});
    run->SetEnded([&](EEnd, int) { run.reset(); });
    run->Start(1);
    if (where == 2) {
      run->End(EEnd::kStopped, 0);
    } else {
      run->Tick();
    }
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(calls, where == 2 ? 0 : 1);
  }
}

TEST(StepRunner, ItsTimerRunsTheStepsAndStopsAtTheEnd) {
  int argc = 1;
  char name[] = "steprunner_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QObject owner;
  CStepRunner run(&owner, 5);
  int ticks = 0;
  bool ended = false;
  run.SetSteps({nullptr, [&] {
                  if (++ticks == 3) run.End(EEnd::kFailed, 1);
                  return 0;
                }});
  run.SetEnded([&](EEnd, int) { ended = true; });
  run.Start(1);
  EXPECT_TRUE(run.Ticking());
  QElapsedTimer t;
  t.start();
  while (!ended && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(ended);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(run.Ticking());
  // Restarted from its end hook, it ticks again.
  run.SetEnded([&](EEnd, int) {
    if (ticks < 5) run.Start(1);
  });
  ticks = 2;
  run.Start(1);
  t.restart();
  while (ticks < 5 && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(ticks, 5);
}

TEST(StepRunner, ItsTickIntervalCanChangeBeforeARun) {
  int argc = 1;
  char name[] = "steprunner_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QObject owner;
  CStepRunner run(&owner, 60000);
  run.SetTickMs(5);
  int ticks = 0;
  run.SetSteps({nullptr, [&] {
                  if (++ticks == 3) run.Halt();
                  return 0;
                }});
  run.Start(1);
  QElapsedTimer t;
  t.start();
  while (ticks < 3 && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(ticks, 3);
  EXPECT_LT(t.elapsed(), 5000);
}

}  // namespace
}  // namespace tavi
