// The test run's steps over a fake axis and recorder on simulated time:
// the whole run with and without a recording, the ready checks and their
// deadlines, Stop, refused moves and a lost axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tuning/testrun/TestRunSeq.h"

namespace tavi {
namespace {

// Motion commands end after two ticks; the recorder's channel setup after
// one; a started recording reads until the last move ended and a tick
// more, then its samples are there.
class FakeIo final : public ITestRunIo {
 public:
  uint32_t now = 0;
  bool connected = true, manu = true, home = false, homeYes = true;
  bool statusAnswers = true, ready = true;
  std::vector<int32_t> alarms;  // alarm code by tick of step 1 (then 0)
  size_t alarmIdx = 0;
  int refuseMoveNo = -1;  // the n-th MoveDirect (0-based) is refused
  bool failNextMotion = false;
  int showResultRet = 0;

  std::vector<std::string> log;
  std::vector<SDirectMoveBlk> moves;
  std::vector<int> errors;
  std::vector<STestRunFault> faults;  // what each error said failed
  int offline = 0;
  std::vector<bool> runStates;
  bool editorEnabled = true;
  STestRunResult shown{};

  // Motion.
  int motionTicks = 0;
  bool motionDone = true, motionFailed = false;
  // Recorder.
  Rec rec = Rec::Idle;
  int recTicks = 0;
  bool shortBuffer = true;  // the recording ends soon after the last move
  bool recordingStarted = false;
  bool statusPending = false;
  int statusTicks = 0;

  // Recorded series: x, velocity, current, position, plan. While the
  // recording reads, readPerTick > 0 hands the samples over that many a
  // tick (a buffer read out slower than the controller fills it).
  std::vector<double> x, vel, cur, pos, plan, empty;
  int readPerTick = 0, read = 0;

  void Advance() {
    now += 100;
    if (motionTicks > 0 && --motionTicks == 0) {
      motionDone = !failNextMotion;
      motionFailed = failNextMotion;
      failNextMotion = false;
    }
    if (recTicks > 0 && --recTicks == 0) rec = Rec::DoneOk;
    if (rec == Rec::Reading && motionDone && moves.size() >= 3 && recTicks == 0 && shortBuffer) recTicks = 2;
    if (statusPending && statusAnswers && ++statusTicks >= 1) statusPending = false;
    if (rec == Rec::Reading && recordingStarted) read += readPerTick;
  }

  uint32_t NowMs() override { return now; }
  bool AxisConnected() override { return connected; }
  int32_t AlarmCode() override { return alarmIdx < alarms.size() ? alarms[alarmIdx++] : 0; }
  bool ManuModeSet() override { return manu; }
  void RequestStatus() override {
    log.push_back("status");
    statusPending = true;
    statusTicks = 0;
  }
  bool StatusArrived() override { return !statusPending; }
  uint32_t Drg1() override { return ready ? 1u << 12 : 0; }
  uint32_t Dsse() override { return ready ? 1u << 8 : 0; }
  bool HomeComplete() override { return home; }
  void AlarmReset() override { log.push_back("alarm reset"); }
  int Command(const char* what) {
    if (!motionDone && !motionFailed) return -1;
    log.push_back(what);
    motionDone = motionFailed = false;
    motionTicks = 2;
    return 0;
  }
  int ServoOn() override { return Command("servo on"); }
  int HomeRtn() override {
    home = true;
    return Command("home");
  }
  int MoveDirect(const SDirectMoveBlk& blk) override {
    if (int(moves.size()) == refuseMoveNo) {
      moves.push_back(blk);
      return -1;
    }
    moves.push_back(blk);
    return Command("move");
  }
  void StopMotion() override {
    log.push_back("stop motion");
    motionTicks = 1;
  }
  bool MotionDone() override { return motionDone; }
  bool MotionFailed() override { return motionFailed; }
  Rec Recorder() override { return rec; }
  void SetChannels(const STestRunChannels&) override {
    log.push_back("channels");
    rec = Rec::Busy;
    recTicks = 1;
  }
  void StartRecording(const STestRunChannels&) override {
    log.push_back("record");
    rec = Rec::Reading;
    recordingStarted = true;
  }
  void StopRecording() override {
    log.push_back("stop recording");
    if (rec != Rec::Idle) rec = Rec::DoneOk;
  }
  STestRunSeries Series(int s) override {
    const std::vector<double>& y = s == 0 ? vel : s == 1 ? cur : s == 2 ? pos : s == 3 ? plan : empty;
    int n = rec == Rec::DoneOk || rec == Rec::Reading ? int(y.size()) : 0;
    if (readPerTick > 0) n = std::min(n, read);
    return {x.data(), y.data(), n};
  }
  // The last sample handed over.
  double LastX() const { return read > 0 && !x.empty() ? x[size_t(std::min<int>(read, int(x.size())) - 1)] : -1; }
  bool AskHome() override {
    log.push_back("ask home");
    return homeYes;
  }
  void EditorTransfer(bool enable) override { editorEnabled = enable; }
  void PrepareChart(double, double) override { log.push_back("chart"); }
  void RunState(bool running) override { runStates.push_back(running); }
  int ShowResult(const STestRunResult& r, bool, double) override {
    shown = r;
    log.push_back("result");
    return showResultRet;
  }
  void ShowError(int code, const STestRunFault& why) override {
    errors.push_back(code);
    faults.push_back(why);
  }
  void GoOffline() override { ++offline; }
};

STestRunMoveIn In() {
  STestRunMoveIn in;
  in.TextStart = "0";
  in.TextEnd = "10";
  in.TextVel = "100";
  in.TextAcc = "0.3";
  in.TextDcl = "0.3";
  in.Inp = 10;
  return in;
}

CTestRunSeq::SConfig Cfg(bool monit) {
  CTestRunSeq::SConfig c;
  c.CapMonitVel = c.CapMonitCur = monit;
  return c;
}

// A recording of the move to 10 mm: plan from 100 to 400 ms, in band at
// 500 ms; the velocity stays at 0 there or runs back.
void FillRecording(FakeIo& io, bool reverse = false) {
  for (int i = 0; i < 10; ++i) {
    io.x.push_back(100.0 * i);
    io.plan.push_back(i >= 2 && i <= 3 ? 100 : 0);
    io.pos.push_back(i >= 5 ? 10.0 : i * 2.0);
    io.vel.push_back(i < 5 ? 50 : reverse ? -1 : 0);
  }
}

int RunTicks(FakeIo& io, CTestRunSeq& seq, int most) {
  int n = 0;
  for (; n < most && seq.Running(); ++n) {
    io.Advance();
    seq.Tick();
  }
  return n;
}

TEST(TestRunSeq, RunWithRecordingMovesRecordsAndAnalyses) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    FakeIo io;
    FillRecording(io, reverse);
    CTestRunSeq seq(io);
    ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
    EXPECT_EQ(seq.Step(), CTestRunSeq::EStep::kChkReady);
    RunTicks(io, seq, 100);
    EXPECT_FALSE(seq.Running());
    EXPECT_TRUE(io.errors.empty());
    // In the band and running back or not: the recording is read to its
    // end, as it holds only the first of the two moves.
    const std::vector<std::string> expected = {"alarm reset", "stop recording", "chart", "status",   "ask home",
                                               "servo on",    "home",           "move",  "channels", "record",
                                               "move",        "move",           "result"};
    EXPECT_EQ(io.log, expected);
    ASSERT_EQ(io.moves.size(), 3u);
    EXPECT_EQ(io.moves[0].Pcmd, 0);
    EXPECT_EQ(io.moves[1].Pcmd, 1000);
    EXPECT_EQ(io.moves[2].Pcmd, 30);  // rest: LIML 0 + 0.30 mm
    EXPECT_DOUBLE_EQ(io.shown.TimePlanRun, 300);
    EXPECT_DOUBLE_EQ(io.shown.TimeSettle, 100);
    EXPECT_EQ(io.shown.LabelMs, 400);
    EXPECT_EQ(io.runStates, (std::vector<bool>{true, false}));
    EXPECT_TRUE(io.editorEnabled);
  }
}

// A controller buffer of many seconds on an axis whose position never
// comes into the band and whose plan holds the first move only: once the
// samples reach a few seconds past the moment the axis came to rest, the
// rest of the buffer is left unread and the run ends with its result (no
// band entry).
TEST(TestRunSeq, ALongBufferEndsTheRunOnceItCoversTheAxisAtRest) {
  FakeIo io;
  io.shortBuffer = false;
  for (int i = 0; i < 300; ++i) {  // 30 s
    io.x.push_back(100.0 * i);
    io.plan.push_back(i >= 2 && i <= 3 ? 100 : 0);
    io.pos.push_back(2.0);
    io.vel.push_back(50);
  }
  CTestRunSeq seq(io);
  ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
  uint32_t recordAt = 0, restAt = 0;
  int ticks = 0;
  for (; ticks < 500 && seq.Running(); ++ticks) {
    io.Advance();
    seq.Tick();
    if (!recordAt && io.recordingStarted) recordAt = io.now;
    if (!restAt && seq.Step() == CTestRunSeq::EStep::kWatch) restAt = io.now;
  }
  EXPECT_FALSE(seq.Running());
  EXPECT_LT(ticks, 50);
  EXPECT_TRUE(io.errors.empty());
  ASSERT_FALSE(io.log.empty());
  EXPECT_EQ(io.log.back(), "result");
  EXPECT_EQ(io.log[io.log.size() - 2], "stop recording");
  EXPECT_FALSE(io.shown.InBand);
  EXPECT_GT(restAt, recordAt);
}

// A recording of 6 s at 10 ms, read out at 50 ms of it a tick (100 ms),
// while the PC sees each move done after two ticks: the move to 10 mm
// (plan 100..700 ms) and the last one (plan 1200..1800 ms) to where the
// case has it; then the axis comes to rest within the band of 0.10 mm, or
// keeps swinging by 1 mm. The watch reads on past the end of the last
// move's plan, never stopping before it is in the recording, and leaves
// the rest of the buffer unread.
TEST(TestRunSeq, TheRecordingHoldsTheWholeRunAndNoMore) {
  struct Case {
    const char* name;
    bool finAtStart;  // the last move back to the start (0 mm), else to the rest position (0.30 mm)
    bool settles;
    double stopFrom, stopTo;  // where the recording stops (ms of the samples)
  };
  const Case cases[] = {
      {"back to the start", true, true, 2300, 2400},
      {"to the rest position", false, true, 2300, 2400},
      {"never at rest", true, false, 4800, 4900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo io;
    io.shortBuffer = false;
    io.readPerTick = 5;
    const double fin = c.finAtStart ? 0 : 0.3;
    for (int i = 0; i < 600; ++i) {
      const double t = 10.0 * i;
      io.x.push_back(t);
      io.plan.push_back(t >= 100 && t < 700 ? 100 : t >= 1200 && t < 1800 ? -100 : 0);
      const double p = t < 100 ? 0 : t < 800 ? (t - 100) / 70 : t < 1200 ? 10 : t < 1900 ? 10 - (t - 1200) / 70 * (10 - fin) / 10 : fin;
      io.pos.push_back(!c.settles && t >= 1900 ? fin + (i % 2 ? 1 : -1) : p);
      io.vel.push_back(0);
    }
    CTestRunSeq seq(io);
    CTestRunSeq::SConfig cfg = Cfg(true);
    cfg.FinAtStart = c.finAtStart;
    STestRunMoveIn in = In();
    in.Liml = 0;
    ASSERT_EQ(seq.Prep(in, cfg, 600), 0);
    RunTicks(io, seq, 400);
    EXPECT_FALSE(seq.Running());
    EXPECT_TRUE(io.errors.empty());
    ASSERT_GE(io.log.size(), 2u);
    EXPECT_EQ(io.log[io.log.size() - 2], "stop recording");
    EXPECT_GE(io.LastX(), c.stopFrom);
    EXPECT_LT(io.LastX(), c.stopTo);
    EXPECT_TRUE(io.shown.InBand);
    EXPECT_DOUBLE_EQ(io.shown.TimePlanRun, 610);  // from the last zero before the plan
  }
}

// Without the plan in the recording (a controller that records the
// current only) the watch ends a few seconds past the moment the PC saw
// the last move done, not at the end of a buffer of a minute.
TEST(TestRunSeq, ARecordingWithoutThePlanEndsSecondsAfterTheLastMove) {
  FakeIo io;
  io.shortBuffer = false;
  io.readPerTick = 10;
  for (int i = 0; i < 6000; ++i) {
    io.x.push_back(10.0 * i);
    io.cur.push_back(i % 7);
  }
  CTestRunSeq seq(io);
  CTestRunSeq::SConfig cfg;
  cfg.CapMonitCur = true;
  ASSERT_EQ(seq.Prep(In(), cfg, 300), 0);
  uint32_t recordAt = 0, restAt = 0;
  for (int ticks = 0; ticks < 2000 && seq.Running(); ++ticks) {
    io.Advance();
    seq.Tick();
    if (!recordAt && io.recordingStarted) recordAt = io.now;
    if (!restAt && seq.Step() == CTestRunSeq::EStep::kWatch) restAt = io.now;
  }
  EXPECT_FALSE(seq.Running());
  EXPECT_TRUE(io.errors.empty());
  EXPECT_EQ(io.log[io.log.size() - 2], "stop recording");
  EXPECT_GE(io.LastX(), double(restAt - recordAt) + 5000);
  EXPECT_LT(io.LastX(), double(restAt - recordAt) + 5200);
}

TEST(TestRunSeq, RunWithoutRecordingMovesBackAndCloses) {
  FakeIo io;
  io.home = true;
  CTestRunSeq seq(io);
  CTestRunSeq::SConfig cfg = Cfg(false);
  cfg.FinAtStart = true;
  ASSERT_EQ(seq.Prep(In(), cfg, 300), 0);
  RunTicks(io, seq, 100);
  EXPECT_FALSE(seq.Running());
  EXPECT_TRUE(io.errors.empty());
  const std::vector<std::string> expected = {"alarm reset", "status", "servo on", "move", "move", "move"};
  EXPECT_EQ(io.log, expected);
  EXPECT_EQ(io.moves[2].Pcmd, io.moves[0].Pcmd);
  EXPECT_EQ(io.runStates.back(), false);
}

TEST(TestRunSeq, ReadyStepCases) {
  struct Case {
    const char* name;
    std::vector<int32_t> alarms;
    bool manu, statusAnswers, ready, homeYes;
    int error;  // 0: the run goes on past servo on (or ends quietly)
    bool servoSent;
    int mostTicks;  // the step ends within this many ticks
    STestRunFault::What what = STestRunFault::kNone;  // what the error says failed
    STestRunFault::How how = STestRunFault::kFailed;
    int32_t alarm = 0;
  };
  using F = STestRunFault;
  const Case cases[] = {
      {"alarm cleared in the fourth tick", {1, 1, 1, 1}, true, true, true, true, 0, true, 10},
      {"alarm staying fails at the fifth", {1, 1, 1, 1, 0xB0}, true, true, true, true, kTrErrMoveFailed, false, 5,
       F::kAlarm, F::kFailed, 0xB0},
      {"MANU never set", {}, false, true, true, true, kTrErrMoveFailed, false, 60, F::kManuMode, F::kTimedOut},
      {"status never answers", {}, true, false, true, true, kTrErrMoveFailed, false, 40, F::kStatus, F::kTimedOut},
      {"ready bits never set", {}, true, true, false, true, kTrErrMoveFailed, false, 60, F::kReady, F::kTimedOut},
      {"No to the home question", {}, true, true, true, false, 0, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo io;
    io.alarms = c.alarms;
    io.manu = c.manu;
    io.statusAnswers = c.statusAnswers;
    io.ready = c.ready;
    io.homeYes = c.homeYes;
    CTestRunSeq seq(io);
    ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
    int n = 0;
    while (n < 200 && seq.Step() == CTestRunSeq::EStep::kChkReady) {
      io.Advance();
      seq.Tick();
      ++n;
    }
    EXPECT_LE(n, c.mostTicks);
    const bool servo = std::find(io.log.begin(), io.log.end(), "servo on") != io.log.end();
    EXPECT_EQ(servo, c.servoSent);
    if (c.error) {
      EXPECT_EQ(io.errors, std::vector<int>{c.error});
      ASSERT_EQ(io.faults.size(), 1u);
      EXPECT_EQ(io.faults[0].what, c.what);
      EXPECT_EQ(io.faults[0].how, c.how);
      EXPECT_EQ(io.faults[0].alarm, c.alarm);
      EXPECT_EQ(seq.Fault().what, c.what);
    } else {
      EXPECT_TRUE(io.errors.empty());
    }
    if (!c.servoSent) {
      EXPECT_FALSE(seq.Running());
      EXPECT_EQ(io.runStates.back(), false);  // controls back
      EXPECT_TRUE(io.editorEnabled);
    }
  }
}

TEST(TestRunSeq, RefusedOrFailedMoves) {
  // Refused end move stops the recording; failed move fails the run.
  FakeIo io;
  io.home = true;
  io.refuseMoveNo = 1;
  CTestRunSeq seq(io);
  ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
  RunTicks(io, seq, 100);
  EXPECT_EQ(io.errors, std::vector<int>{kTrErrMoveFailed});
  EXPECT_EQ(io.log.back(), "stop recording");
  EXPECT_EQ(io.runStates.back(), false);
  EXPECT_EQ(seq.Fault().what, STestRunFault::kMoveEnd);
  EXPECT_EQ(seq.Fault().how, STestRunFault::kRefused);

  FakeIo io2;
  io2.home = true;
  CTestRunSeq seq2(io2);
  ASSERT_EQ(seq2.Prep(In(), Cfg(false), 300), 0);
  while (seq2.Step() != CTestRunSeq::EStep::kWaitStart) {
    io2.Advance();
    seq2.Tick();
  }
  io2.failNextMotion = true;
  RunTicks(io2, seq2, 10);
  EXPECT_EQ(io2.errors, std::vector<int>{kTrErrMoveFailed});
  EXPECT_EQ(io2.moves.size(), 1u);
  EXPECT_EQ(seq2.Fault().what, STestRunFault::kMoveStart);
  EXPECT_EQ(seq2.Fault().how, STestRunFault::kFailed);
}

TEST(TestRunSeq, StopDuringMoveAnalysesAndStopDuringAnalysisIsIgnored) {
  FakeIo io;
  FillRecording(io);
  io.home = true;
  CTestRunSeq seq(io);
  ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
  while (seq.Step() != CTestRunSeq::EStep::kWaitEnd) {
    io.Advance();
    seq.Tick();
  }
  seq.RequestStop();
  io.Advance();
  seq.Tick();
  EXPECT_NE(std::find(io.log.begin(), io.log.end(), "stop motion"), io.log.end());
  EXPECT_EQ(seq.Step(), CTestRunSeq::EStep::kAnalyze);
  // Stop again while the analysis waits: ignored, the analysis completes.
  seq.RequestStop();
  RunTicks(io, seq, 10);
  EXPECT_FALSE(seq.Running());
  EXPECT_EQ(io.log.back(), "result");
  EXPECT_EQ(io.moves.size(), 2u);
  EXPECT_TRUE(io.errors.empty());
}

TEST(TestRunSeq, StopWithoutRecordingGivesTheControlsBack) {
  FakeIo io;
  io.home = true;
  CTestRunSeq seq(io);
  ASSERT_EQ(seq.Prep(In(), Cfg(false), 300), 0);
  for (int i = 0; i < 4; ++i) {
    io.Advance();
    seq.Tick();
  }
  seq.RequestStop();
  io.Advance();
  seq.Tick();
  EXPECT_FALSE(seq.Running());
  EXPECT_EQ(io.runStates.back(), false);
  EXPECT_TRUE(io.editorEnabled);
}

TEST(TestRunSeq, ComparisonFailureFailsTheAnalysis) {
  FakeIo io;
  FillRecording(io);
  io.home = true;
  io.showResultRet = -1;
  CTestRunSeq seq(io);
  ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
  RunTicks(io, seq, 100);
  EXPECT_EQ(io.errors, std::vector<int>{kTrErrMoveFailed});
  EXPECT_DOUBLE_EQ(seq.Result().TimeSettle, 100);  // the values were set
  EXPECT_EQ(seq.Fault().what, STestRunFault::kResult);
}

TEST(TestRunSeq, LostAxisTakesTheWindowOfflineForGood) {
  for (int at : {1, 3, 6, 9}) {  // ready checks, homing, recording, back move
    SCOPED_TRACE(at);
    FakeIo io;
    FillRecording(io);
    CTestRunSeq seq(io);
    ASSERT_EQ(seq.Prep(In(), Cfg(true), 300), 0);
    for (int i = 0; i < at; ++i) {
      io.Advance();
      seq.Tick();
    }
    io.connected = false;
    const size_t sent = io.log.size();
    io.Advance();
    seq.Tick();
    EXPECT_EQ(io.offline, 1);
    EXPECT_FALSE(seq.Running());
    EXPECT_TRUE(seq.Offline());
    EXPECT_TRUE(io.errors.empty());
    io.connected = true;
    io.Advance();
    seq.Tick();
    EXPECT_EQ(io.log.size(), sent);  // nothing more sent
    EXPECT_EQ(seq.Prep(In(), Cfg(true), 300), -1);
  }
}

TEST(TestRunSeq, TextsThatDoNotConvertStartNothing) {
  FakeIo io;
  CTestRunSeq seq(io);
  STestRunMoveIn in = In();
  in.TextVel = "fast";
  EXPECT_EQ(seq.Prep(in, Cfg(true), 300), -1);
  EXPECT_TRUE(io.log.empty());
  EXPECT_FALSE(seq.Running());
}

}  // namespace
}  // namespace tavi
