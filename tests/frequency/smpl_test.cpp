// The frequency tool's sampling sequence headless against the simulator:
// its recorder and resonant mechanics on a pseudo-terminal, the real port
// object, queues, communication thread and reply handlers, the waveform
// engine stepped as fast as the replies come and a clock the test moves
// for the simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "link/ModbusReq.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/core/AnlyFft.h"
#include "frequency/tool/FranaModel.h"
#include "frequency/tool/FranaSmpl.h"
#include "link/MotionSeq.h"
#include "sim/SimKinematics.h"
#include "tests/frequency/PlantPeak.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi {
namespace {

// The window as the sequence sees it: what it was told and asked.
struct FakeSmplWin : IFranaSmplWin {
  std::vector<int> shown;  // tool texts and main messages, in order
  std::vector<int> asked;
  std::vector<int> askArgs;
  std::vector<bool> enabled;
  bool answer = true;
  int editStep = -1;
  std::vector<bool> locks;
  void WarnText(int text) override { shown.push_back(text); }
  void MainMsg(int msg, int, bool) override { shown.push_back(msg); }
  bool AskText(int text, int arg) override {
    asked.push_back(text);
    askArgs.push_back(arg);
    return answer;
  }
  void EnblCtrl(bool on) override { enabled.push_back(on); }
  int EditPntStepMove(int) override { return editStep; }
  void LockEditPnt(int, bool lock) override { locks.push_back(lock); }
  void Redo(unsigned) override {}
};

class FranaSmplTest : public test::SimRecorderRig {
 public:
  void SetUp() override {
    sim::SetSimClock([this] { return now.load(); });
    AxisBusyMask = 0;
  }
  void TearDown() override {
    smpl.reset();
    motion.reset();
    engine.reset();
    test::SimRecorderRig::TearDown();
    sim::SetSimClock(nullptr);
    AxisBusyMask = 0;
  }

  // A controller resonating at fr with a buffer of `records` per channel,
  // and the sequence of a tool window with N samples. soft: its gains read
  // in the simulator's own units, a loop so soft that the motor swings with
  // the load while it shuttles (its own moves would hide the resonance in
  // the velocity of a stiff loop).
  void Open(double fr, int records, int n, bool soft = false) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Channels = 2;
    c.Recorder.Cycle = 1;
    c.Recorder.Records = records;
    c.Plant.Fr = fr;
    c.Plant.Zeta = 0.002;
    c.Plant.OwnUnits = soft;
    if (soft) {
      // Hardly any friction: an actuator's would fill the current with the
      // moves.
      c.Plant.Viscous = 0.2;
      c.Plant.Coulomb = 0.1;
    }
    smpl.reset();
    motion.reset();
    engine.reset();
    Start(c);
    Ctl()->Place(0, true, true);
    SetHomed(true);
    engine = std::make_unique<test::Engine>(0, QStringLiteral("0"));
    (*engine)->ReadBufferGeometry();
    SCfgFrana cfg;
    cfg.QntDatUse = n;
    model = std::make_unique<CFranaModel>(cfg);
    model->Dat().Online = 1;
    model->Dat().TrgtTimeFft = n * model->Dat().CycleSmpl;
    motion = std::make_unique<CCtrlMotion>(nullptr, 0);
    win = FakeSmplWin{};
    smpl = std::make_unique<CFranaSmpl>(0, *model, *engine->core, engine->chart, *motion, win);
  }

  // Positions 0 and 1: 0 and 1 mm at 10 mm/s, 0.3 G.
  void StorePositions() {
    for (int rec : {0, 1}) {
      Ctl()->SetItemLong(12, 0, rec, rec == 0 ? 0u : 100u);
      Ctl()->SetItemLong(12, 2, rec, 1000u);
      Ctl()->SetItemLong(12, 5, rec, 30u << 16 | 30u);
    }
  }
  // The main window's status poll of the axis, every 80 ms.
  void Poll() {
    if (!IsPollStatRcvd(0)) return;
    SetPollStatRcvd(0, 0);
    for (int region : {kAreaCtlWord, kAreaStat}) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(0, region, &start, &len);
      if (start) ModbusReadRegisters(0, start, len, 0);
    }
  }

  // Simulated time passes in 10 ms steps for the controller; the engine
  // runs as the replies come, the sequence ticks every 100 ms, the motion
  // sequencer every 50 ms and the status poll every 80 ms.
  bool RunFor(uint32_t ms, const std::function<bool()>& until = {}) {
    for (uint32_t t = 0; t < ms; t += 10) {
      StepSettled();
      Advance(now, 10);
      if (now % 80 == 0) Poll();
      if (now % 50 == 0) motion->OnTimer();
      if (t % 100 == 0) smpl->Tick();
      if (until && until()) return true;
      test::PumpUntil([] { return false; }, 0, [this] { (*engine)->OnStateTimer(); });
      (*engine)->OnStateTimer();
      QCoreApplication::processEvents();
    }
    return false;
  }
  // Runs until the sampling ends, at most clockMs of the test's clock.
  ::testing::AssertionResult RunToEnd(uint32_t clockMs) {
    return StepToEnd(
        now, clockMs, [this] { return smpl->Sampling(); }, [this] { RunFor(100); }, [this] { return Where(); });
  }
  // Where a run stands: the sequence's step, the samples drawn on both
  // channels and the engine's side.
  std::string Where() {
    return "step " + std::to_string(int(smpl->Step())) + ", samples " +
           std::to_string(engine->chart.GetPointCount(0)) + " and " + std::to_string(engine->chart.GetPointCount(1)) +
           ", " + test::EngineWhere(*engine->core);
  }
  // The home-complete bit as the last status poll left it.
  static void SetHomed(bool on) {
    SetMapItemLong(0, mi::DSS1.Area, mi::DSS1.Item, 0, on ? 1 << 4 : 0);
  }
  bool AnySample(int from, int to) const {
    return std::any_of(model->Dat().DatSmpl + from, model->Dat().DatSmpl + to, [](double v) { return v != 0.0; });
  }
  double FirstCandidate() {
    std::vector<double> v(model->Dat().DatSmpl, model->Dat().DatSmpl + model->Dat().QntDatSmpl);
    return test::FirstCandidate(v);
  }

  std::atomic<uint32_t> now{5000};
  std::unique_ptr<test::Engine> engine;
  std::unique_ptr<CFranaModel> model;
  std::unique_ptr<CCtrlMotion> motion;
  std::unique_ptr<CFranaSmpl> smpl;
  FakeSmplWin win;
};

SFranaSmplSet Standing(bool trq, bool vel) {
  SFranaSmplSet s;
  s.Trq = trq;
  s.Vel = vel;
  s.Dwell = QStringLiteral("0.500");
  return s;
}

TEST_F(FranaSmplTest, StandingRunFindsTheResonanceOnBothChannels) {
  for (double fr : {6.5, 14.2, 23.0}) {
    Open(fr, 20000, test::kPlantN);
    ASSERT_EQ(smpl->Start(Standing(true, true)), 0);
    EXPECT_EQ(smpl->Step(), CFranaSmpl::EStep::kRecSetChWait);
    EXPECT_EQ(smpl->Items()[0], 7);
    EXPECT_EQ(smpl->Items()[1], 5);
    // The recording's 20 s on the test's clock and its readout, with room.
    ASSERT_TRUE(RunToEnd(60000)) << fr;
    ASSERT_EQ(engine->chart.GetPointCount(0), 20000) << fr;
    EXPECT_EQ(model->Dat().QntDatSmpl, 20000);
    EXPECT_TRUE(win.asked.empty()) << "a full buffer needs no padding";
    EXPECT_TRUE(smpl->TimerOn()) << "a run the sequence ended keeps the timer ticking";
    EXPECT_NEAR(FirstCandidate(), fr, 2 * test::kPlantBin) << fr << " Hz, torque current";
    smpl->SelectChannel(false);
    EXPECT_NEAR(FirstCandidate(), fr, 2 * test::kPlantBin) << fr << " Hz, velocity";
    EXPECT_EQ(win.enabled.back(), true);
  }
}

TEST_F(FranaSmplTest, ShuttlingRunFindsTheResonanceOnBothChannels) {
  for (double fr : {6.5, 14.2, 23.0}) {
    Open(fr, 20000, test::kPlantN, true);
    StorePositions();
    SetPollStatRcvd(0, 1);
    SFranaSmplSet s = Standing(true, true);
    s.Move = true;
    ASSERT_EQ(smpl->Start(s), 0);
    EXPECT_EQ(smpl->Step(), CFranaSmpl::EStep::kStAlmServo);
    // The recording's 20 s on the test's clock, the moves and the readout.
    ASSERT_TRUE(RunToEnd(120000)) << fr;
    std::vector<int> moves;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == 'P' && !o.Refused) moves.push_back(o.Target);
    ASSERT_GE(moves.size(), 6u) << fr;
    EXPECT_EQ(moves[0], 0);
    EXPECT_EQ(moves[1], 1);
    EXPECT_EQ(moves[2], 0);
    EXPECT_EQ(engine->chart.GetPointCount(0), 20000) << fr;
    EXPECT_NEAR(FirstCandidate(), fr, 2 * test::kPlantBin) << fr << " Hz, torque current";
    smpl->SelectChannel(false);
    EXPECT_NEAR(FirstCandidate(), fr, 2 * test::kPlantBin) << fr << " Hz, velocity";
  }
}

TEST_F(FranaSmplTest, StartChecks) {
  Open(14.2, 4096, 4096);
  struct Case {
    const char* what;
    std::function<void(SFranaSmplSet*)> setup;
    int msg;
  } cases[] = {
      {"another sampling", [](SFranaSmplSet*) { EnvSetting.SmplActive = 1; EnvSetting.SmplAxis = 3; }, 421},
      {"not homed, No", [this](SFranaSmplSet*) { SetHomed(false); win.answer = false; }, 118},
      {"no channel", [](SFranaSmplSet* s) { s->Trq = s->Vel = false; }, 59},
      {"a transfer", [](SFranaSmplSet*) { AxisBusyMask = 4; }, 215},
      {"dwell 10.000", [](SFranaSmplSet* s) { s->Dwell = QStringLiteral("10.000"); }, 55},
      {"dwell text", [](SFranaSmplSet* s) { s->Dwell = QStringLiteral("x"); }, 55},
      {"equal points", [](SFranaSmplSet* s) { s->PntEnd = s->PntStart; }, 56},
      {"no end point", [](SFranaSmplSet* s) { s->PntEnd = -1; }, 56},
      {"editor moving", [this](SFranaSmplSet* s) { s->Move = true; win.editStep = 3; }, 117},
  };
  for (const Case& c : cases) {
    EnvSetting.SmplActive = 0;
    AxisBusyMask = 0;
    SetHomed(true);
    win = FakeSmplWin{};
    SFranaSmplSet s = Standing(true, false);
    c.setup(&s);
    EXPECT_EQ(smpl->Start(s), c.msg) << c.what;
    EXPECT_FALSE(smpl->Sampling()) << c.what;
    if (c.msg != 118) {
      EXPECT_EQ(win.shown, std::vector<int>{c.msg}) << c.what;
    }
    if (!win.enabled.empty()) {
      EXPECT_TRUE(win.enabled.back()) << c.what << ": controls come back";
    }
  }
  EnvSetting.SmplActive = 0;
  AxisBusyMask = 0;
  SetHomed(false);
  // The home question is asked while the axis has not homed, even
  // without motion; 9.999 s of dwell is accepted.
  win = FakeSmplWin{};
  SFranaSmplSet s = Standing(true, false);
  s.Dwell = QStringLiteral("9.999");
  EXPECT_EQ(smpl->Start(s), 0);
  EXPECT_EQ(win.asked, std::vector<int>{118});
  smpl->Stop();
}

TEST_F(FranaSmplTest, AnAlarmThatStaysFailsAtTheFifthLook) {
  Open(14.2, 4096, 4096);
  SetMapItemLong(0, mi::ALMC.Area, mi::ALMC.Item, 0, 0x0E0);
  SFranaSmplSet s = Standing(true, false);
  s.Move = true;
  win.answer = false;  // the short recording is dropped
  ASSERT_EQ(smpl->Start(s), 0);
  for (int look = 1; look <= 4; ++look) {
    smpl->Tick();
    EXPECT_TRUE(smpl->Sampling()) << look;
  }
  smpl->Tick();
  EXPECT_FALSE(smpl->Sampling());
  EXPECT_FALSE(smpl->TimerOn());
  EXPECT_EQ(win.asked, std::vector<int>{68});
  EXPECT_EQ(win.locks, (std::vector<bool>{}));
}

TEST_F(FranaSmplTest, ShortRunsAskToPadAndALostAxisKeepsItsSamples) {
  for (const bool yes : {true, false}) {
    Open(14.2, 8000, 4096);
    now += 10000;  // the disturbance has set the axis swinging
    ASSERT_EQ(smpl->Start(Standing(true, false)), 0);
    RunFor(100000, [this] { return engine->chart.GetPointCount(0) >= 1000; });
    const int had = int(engine->chart.GetPointCount(0));
    ASSERT_LT(had, 4096);
    win.answer = yes;
    smpl->Stop();
    ASSERT_EQ(win.asked, std::vector<int>{68});
    EXPECT_EQ(win.askArgs, std::vector<int>{4096});
    EXPECT_EQ(model->Dat().QntDatSmpl, 8000);
    EXPECT_DOUBLE_EQ(model->Dat().RngDatSmpl[1], 7.999);
    if (yes) {
      EXPECT_EQ(engine->chart.GetPointCount(0), 8000);
      EXPECT_TRUE(AnySample(0, had));
      EXPECT_FALSE(AnySample(had, 8000)) << "padded with zeros";
    } else {
      EXPECT_EQ(engine->chart.GetPointCount(0), 0);
      EXPECT_FALSE(AnySample(0, 8000));
    }
  }

  // The axis drops mid-run: the run ends, the controls come back, and what
  // was recorded is kept.
  Open(14.2, 8000, 4096);
  now += 10000;
  ASSERT_EQ(smpl->Start(Standing(true, false)), 0);
  RunFor(100000, [this] { return engine->chart.GetPointCount(0) >= 1000; });
  win.answer = true;
  SetAxisCnct(0, 0);
  smpl->Tick();
  EXPECT_FALSE(smpl->Sampling());
  EXPECT_FALSE(smpl->TimerOn());
  EXPECT_TRUE(win.enabled.back());
  EXPECT_TRUE(AnySample(0, 1000));
  SetAxisCnct(0, 1);
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

TEST(FranaOnline, ConstructionFromTheEngine) {
  struct Case {
    SFranaOnlineGeom g;
    int n, cut;
    int rc, smpl, nAfter, cutAfter;
    double cycle, target;
  } cases[] = {
      {{true, 2, 60000, 1}, 16384, 0, 0, 30000, 16384, 0, 0.001, 16.384},
      {{true, 8, 15000, 1}, 16384, 0, 0, 15000, 128, 0, 0.001, 0.128},
      {{true, 4, 30000, 2}, 4096, 3, 0, 30000, 4096, 3, 0.002, (4096 * 4 - 3) * 0.002},
      {{false, 2, 60000, 1}, 4096, 0, 57, 0, 4096, 0, 0, 0},
      {{true, 1, 60000, 1}, 4096, 0, 57, 0, 4096, 0, 0, 0},
      {{true, 2, 127, 1}, 4096, 0, 57, 0, 4096, 0, 0, 0},
      {{true, 2, 60000, 0}, 4096, 0, 58, 0, 4096, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto d = std::make_unique<SDatAnlyFft>();
    ClearDatAnlyFft(d.get());
    d->QntDatUse = c.n;
    d->QntDatCut = c.cut;
    EXPECT_EQ(SetupOnlineFrana(c.g, d.get()), c.rc) << c.g.Records;
    EXPECT_EQ(d->QntDatSmpl, c.smpl) << c.g.Records;
    EXPECT_EQ(d->QntDatUse, c.nAfter) << c.g.Records;
    EXPECT_EQ(d->QntDatCut, c.cutAfter) << c.g.Records;
    EXPECT_DOUBLE_EQ(d->CycleSmpl, c.cycle) << c.g.Records;
    EXPECT_NEAR(d->TrgtTimeFft, c.target, 1e-9) << c.g.Records;
    EXPECT_EQ(d->Online, c.rc == 0 ? 1 : 0);
  }
}

}  // namespace
}  // namespace tavi
