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

enum class S { kIdle, kSend, kWait, kFinish, kCount };
// One step beside the idle one.
enum class S1 { kIdle, kOne, kCount };
// Two steps beside the idle one.
enum class S2 { kIdle, kOne, kTwo, kCount };

// A three-step sequence on a hand-moved clock: step 1 sends and moves on,
// step 2 waits for a reply (failing after 300 ms), step 3 finishes.
struct Seq {
  TStepRunner<S> run;
  uint32_t now = 1000;
  bool axisThere = true;
  bool replyCame = false;
  int failWith = 0;
  int jumpTo = 0;  // the send step jumps there instead (a number outside the table)
  int64_t counter = 0;
  std::vector<std::string> calls;
  std::vector<std::pair<EEnd, int>> ends;
  std::vector<S> endedAt;
  bool done = false;

  Seq() {
    run.SetClock([this] { return now; });
    run.SetSteps(StepAt<S::kIdle>(nullptr), StepAt<S::kSend>([this] {
                   if (jumpTo != 0) {
                     calls.push_back("jump");
                     run.Go(static_cast<S>(jumpTo));
                     return 0;
                   }
                   calls.push_back("send");
                   run.Go(S::kWait);
                   return 0;
                 }),
                 StepAt<S::kWait>([this] {
                   calls.push_back("wait");
                   if (failWith != 0) return failWith;
                   if (replyCame) {
                     run.Go(S::kFinish);
                     return 0;
                   }
                   return run.Late(300) ? 769 : 0;
                 }),
                 StepAt<S::kFinish>([this] {
                   calls.push_back("finish");
                   done = true;
                   run.Halt();
                   return 0;
                 }));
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
    S endedAt;
    bool done;
  };
  const Case cases[] = {
      {"advances to its end", 0, [](Seq& s, int t) { s.replyCame = t >= 2; }, 5,
       {"send", "wait", "wait", "finish"}, false, EEnd::kFailed, 0, S::kIdle, true},
      {"waits, then fails on its own limit", 0, [](Seq& s, int) { s.now += 100; }, 6,
       {"send", "wait", "wait", "wait"}, true, EEnd::kFailed, 769, S::kWait, false},
      {"a step's failure code ends it", 0, [](Seq& s, int t) { s.failWith = t == 2 ? 773 : 0; }, 4,
       {"send", "wait", "wait"}, true, EEnd::kFailed, 773, S::kWait, false},
      {"stalls when nothing moves", 150, [](Seq& s, int) { s.now += 100; }, 4,
       {"send", "wait", "wait"}, true, EEnd::kStalled, 0, S::kWait, false},
      {"progress keeps a long wait alive", 150,
       [](Seq& s, int t) {
         s.now += 50;
         ++s.counter;
         s.replyCame = t == 5;
       },
       7, {"send", "wait", "wait", "wait", "wait", "wait", "finish"}, false, EEnd::kFailed, 0, S::kIdle, true},
      {"loses its axis", 0, [](Seq& s, int t) { s.axisThere = t < 2; }, 4, {"send", "wait"}, true,
       EEnd::kLost, 0, S::kWait, false},
      {"is stopped", 0,
       [](Seq& s, int t) {
         if (t == 2) s.run.RequestStop();
       },
       4, {"send", "wait"}, true, EEnd::kStopped, 0, S::kWait, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seq s;
    s.run.SetStallLimitMs(c.stallMs);
    s.run.Start(S::kSend);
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
  EXPECT_EQ(s.run.Run(S::kWait), 0);  // called at once, moves on
  EXPECT_EQ(s.run.Step(), S::kFinish);
  s.failWith = 5;
  EXPECT_EQ(s.run.Run(S::kWait), 5);  // Run hands back the result; no end
  EXPECT_TRUE(s.ends.empty());
  // A stop asked while idle is dropped at the next tick.
  s.run.Halt();
  s.run.RequestStop();
  s.run.Tick();
  EXPECT_TRUE(s.ends.empty());
  EXPECT_FALSE(s.run.StopAsked());
  // A step that sets up a new table while it runs.
  TStepRunner<S1> r;
  int second = 0;
  r.SetSteps(StepAt<S1::kIdle>(nullptr), StepAt<S1::kOne>([&] {
               r.SetSteps(StepAt<S1::kIdle>(nullptr), StepAt<S1::kOne>([&] { return ++second, 0; }));
               return 0;
             }));
  r.Start(S1::kOne);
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
    S endedAt;
  };
  const Case cases[] = {
      {"from a step", [](Seq& s) {
         s.jumpTo = 7;
         s.run.Start(S::kSend);
         s.run.Tick();
       },
       {"jump"}, S::kSend},
      {"from the owner's look", [](Seq& s) {
         s.run.SetBeforeStep([&s] {
           if (s.ends.empty()) s.run.Go(static_cast<S>(-1));
           return 0;
         });
         s.run.Start(S::kSend);
         s.run.Tick();
       },
       {}, S::kSend},
      {"between ticks", [](Seq& s) {
         s.run.Start(S::kSend);
         s.run.Go(S::kCount);
       },
       {}, S::kSend},
      {"at its start", [](Seq& s) { s.run.Start(static_cast<S>(9)); }, {}, S::kIdle},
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

// Two owners' runners keep their step in one place (a motion every window
// of an axis sees): what one moves, the other stands at and calls next.
TEST(StepRunner, RunnersThatKeepTheirStepInOnePlaceShareIt) {
  int32_t shared = 0;
  std::vector<std::string> calls;
  const auto make = [&](const char* who) {
    auto run = std::make_unique<TStepRunner<S2>>();
    TStepRunner<S2>* r = run.get();
    r->KeepStepIn([&] { return &shared; });
    r->SetSteps(StepAt<S2::kIdle>(nullptr), StepAt<S2::kOne>([&calls, r, who] {
                  calls.push_back(std::string(who) + " one");
                  r->Go(S2::kTwo);
                  return 0;
                }),
                StepAt<S2::kTwo>([&calls, r, who] {
                  calls.push_back(std::string(who) + " two");
                  r->Halt();
                  return 0;
                }));
    return run;
  };
  auto a = make("a");
  auto b = make("b");
  a->Go(S2::kOne);
  EXPECT_EQ(shared, 1);
  EXPECT_TRUE(b->At(S2::kOne));
  EXPECT_EQ(b->Call(), 0);  // b goes on from where a put the run
  EXPECT_EQ(a->Step(), S2::kTwo);
  EXPECT_EQ(a->Call(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"b one", "a two"}));
  EXPECT_EQ(shared, 0);
  EXPECT_TRUE(b->Idle());
  // A number the table has not, put there from outside, is the idle step.
  shared = 7;
  EXPECT_EQ(b->Call(), 0);
  EXPECT_EQ(shared, 0);
}

TEST(StepRunner, TheOwnersLookComesAfterTheLostCheckAndBeforeTheStep) {
  Seq s;
  int before = 0;
  int failWith = 0;
  s.run.SetBeforeStep([&] {
    s.calls.push_back("look");
    if (++before == 2) s.run.Go(S::kFinish);  // moves the step: that step is called
    return failWith;
  });
  s.run.Start(S::kSend);
  s.run.Tick();
  s.run.Tick();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"look", "send", "look", "finish"}));
  // At the idle step it looks too; a code from it ends the run, no step called.
  s.calls.clear();
  s.run.Tick();
  EXPECT_EQ(s.calls, std::vector<std::string>{"look"});
  s.run.Start(S::kWait);
  failWith = 773;
  s.run.Tick();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"look", "look"}));
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0], std::make_pair(EEnd::kFailed, 773));
  EXPECT_EQ(s.endedAt[0], S::kWait);
  // A lost axis ends the run before the look.
  s.calls.clear();
  s.run.Start(S::kWait);
  s.axisThere = false;
  s.run.Tick();
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(s.ends.back().first, EEnd::kLost);
}

TEST(StepRunner, LostWhileIdleIsHeardWhenItTicksBetweenRuns) {
  Seq s;
  s.axisThere = false;
  s.run.Tick();
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0].first, EEnd::kLost);
  EXPECT_EQ(s.endedAt[0], S::kIdle);
}

TEST(StepRunner, TheHookBeforeEachStepMayMoveOrEndTheRun) {
  Seq s;
  int before = 0;
  bool jump = false, fail = false;
  s.run.SetBeforeStep([&] {
    ++before;
    if (jump) s.run.Go(S::kFinish);
    if (fail) s.run.End(EEnd::kFailed, 9);
    return 0;
  });
  s.run.Start(S::kSend);
  s.run.Tick();
  jump = true;
  s.run.Tick();  // moved on before the wait: the step after it is called
  EXPECT_EQ(s.calls, (std::vector<std::string>{"send", "finish"}));
  EXPECT_TRUE(s.done);
  EXPECT_EQ(before, 2);

  jump = false;
  fail = true;
  s.run.Start(S::kWait);
  s.run.Tick();  // ended before the wait, which is not called
  EXPECT_EQ(s.calls.size(), 2u);
  ASSERT_EQ(s.ends.size(), 1u);
  EXPECT_EQ(s.ends[0], std::make_pair(EEnd::kFailed, 9));
  EXPECT_EQ(s.endedAt[0], S::kWait);
  EXPECT_EQ(before, 3);

  fail = false;
  s.run.Tick();  // idle: called too
  EXPECT_EQ(before, 4);
  s.axisThere = false;
  s.run.Start(S::kSend);
  s.run.Tick();  // the lost end comes first; no hook, no step
  EXPECT_EQ(before, 4);
  EXPECT_EQ(s.calls.size(), 2u);
  ASSERT_EQ(s.ends.size(), 2u);
  EXPECT_EQ(s.ends[1].first, EEnd::kLost);
}

TEST(StepRunner, AStepOrItsEndMayTakeTheRunnerDown) {
  // The sequence goes with its window: from a step, from the end hook after
  // a failure, and from the end hook of a run ended by hand.
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    auto run = std::make_unique<TStepRunner<S1>>();
    int calls = 0;
    run->SetSteps(StepAt<S1::kIdle>(nullptr), StepAt<S1::kOne>([&] {
                    ++calls;
                    if (where == 0) run.reset();
                    return where == 1 ? 5 : 0;
                  }));
    run->SetEnded([&](EEnd, int) { run.reset(); });
    run->Start(S1::kOne);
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
  TStepRunner<S1> run(&owner, 5);
  int ticks = 0;
  bool ended = false;
  run.SetSteps(StepAt<S1::kIdle>(nullptr), StepAt<S1::kOne>([&] {
                 if (++ticks == 3) run.End(EEnd::kFailed, 1);
                 return 0;
               }));
  run.SetEnded([&](EEnd, int) { ended = true; });
  run.Start(S1::kOne);
  EXPECT_TRUE(run.Ticking());
  QElapsedTimer t;
  t.start();
  while (!ended && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(ended);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(run.Ticking());
  // Restarted from its end hook, it ticks again.
  run.SetEnded([&](EEnd, int) {
    if (ticks < 5) run.Start(S1::kOne);
  });
  ticks = 2;
  run.Start(S1::kOne);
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
  TStepRunner<S1> run(&owner, 60000);
  run.SetTickMs(5);
  int ticks = 0;
  run.SetSteps(StepAt<S1::kIdle>(nullptr), StepAt<S1::kOne>([&] {
                 if (++ticks == 3) run.Halt();
                 return 0;
               }));
  run.Start(S1::kOne);
  QElapsedTimer t;
  t.start();
  while (ticks < 3 && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(ticks, 3);
  EXPECT_LT(t.elapsed(), 5000);
}

}  // namespace
}  // namespace tavi
