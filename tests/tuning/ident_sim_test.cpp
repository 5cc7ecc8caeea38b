// Identification of the carrier load headless against the simulator: its
// recorder and two-mass mechanics carrying a known payload, the real port
// object, queues, communication thread and reply handlers, the waveform
// engine, the motion sequencer, the built tuning library with its sample
// data, and a clock the test moves for the simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"
#include "sim/SimKinematics.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tests/tuning/IdentPlant.h"
#include "tests/tuning/RavFixture.h"
#include "tuning/ident/SysIdent.h"
#include "tunelib/Ident.h"

namespace tavi::ident {
namespace {

constexpr int32_t kModel = test::kIdModel, kLead = test::kIdLead, kStroke = test::kIdStroke;
constexpr double kViscous = test::kIdViscous, kCoulomb = test::kIdCoulomb;
// The test clock's time within which what the controller does shows to the
// program: its poll's round trips take a step or two of it, but a loaded
// machine holds the link's and the simulator's threads back while the clock
// runs on.
constexpr uint32_t kSeenMs = 5000;

// The window as the sequence sees it.
struct FakeWin : ISysIdentWin {
  std::vector<int> errs, asked, infos;
  std::vector<bool> enabled;
  std::vector<uint32_t> fmntWrites;
  QString jt, bm, dm;
  bool answer = true;
  bool restartPend = false;
  int focus = -1;
  void ShowErr(int code) override { errs.push_back(code); }
  bool AskConf(int conf) override { return asked.push_back(conf), answer; }
  void InfoConf(int conf, int, const QString&) override { infos.push_back(conf); }
  void MainMsg(int msg, int) override { infos.push_back(msg); }
  void Focus(int edt) override { focus = edt; }
  void EnblPage(bool on) override { enabled.push_back(on); }
  void Results(const QString& j, const QString& b, const QString& d) override { jt = j, bm = b, dm = d; }
  bool OfferRestart() override { return false; }
  int WrtFmnt(uint32_t v, bool* pend) override {
    fmntWrites.push_back(v);
    *pend = restartPend;
    return 0;
  }
  void SafetySpeed() override {}
  void PrepChart(double, double) override {}
};

class IdentSimTest : public test::SimRecorderRig {
 public:
  void SetUp() override {
    rav = RavWithDb();
    if (!rav) GTEST_SKIP() << "the tuning library did not load";
    sim::SetSimClock([this] { return now.load(); });
    EnvSetting.SmplActive = 0;
  }
  void TearDown() override {
    id.reset();
    motion.reset();
    engine.reset();
    test::SimRecorderRig::TearDown();
    sim::SetSimClock(nullptr);
  }

  double ActuatorKg() const { return test::IdActuatorKg(*rav); }
  static double R() { return test::IdRadius(); }

  // A controller whose plant carries payload kg (vertical or not) with a
  // recorder of records per channel.
  void Open(double payload, bool vertical, int records) {
    id.reset();
    motion.reset();
    engine.reset();
    Start(test::IdentPlantCfg(*rav, 0xAE30, payload, vertical, records));
    test::IdentStiffLoop(*Ctl());
    engine = std::make_unique<test::Engine>(0, QStringLiteral("0"));
    (*engine)->ReadBufferGeometry();
    // Currents in percent of the rated current, as the carrier-load page
    // sets its chart.
    (*engine)->SetUnitCurPct(1);
    motion = std::make_unique<CCtrlMotion>(nullptr, 0);
    win = FakeWin{};
    SIdentTiming t;
    t.ReadyLimitMs = 2000;
    id = std::make_unique<CSysIdent>(0, *rav, *engine->core, engine->chart, *motion, win, t);
    id->SetClock([this] { return now.load(); });
    PollStatus(true);
  }

  SIdentRun Run(double payload, bool vertical) const {
    SIdentRun r;
    r.Page.Pos[0] = "10.00";
    r.Page.Pos[1] = "110.00";
    r.Page.Acc = r.Page.Dcl = "0.30";
    r.Page.Vel = "200.00";
    r.Page.Load = QString::number(payload, 'f', 3);
    r.Act.NoModel = kModel;
    r.Act.Lead = kLead;
    r.Act.Stroke = kStroke;
    r.Act.Attitude = vertical ? 1 : 0;
    r.Act.LoadCrrier = int32_t(payload * 1000);
    r.Ctlr.Online = true;
    r.Ctlr.MaxV = 100000;
    r.Ctlr.MaxA = r.Ctlr.MaxD = 100;
    r.Ctlr.Inp = 10;
    r.Ctlr.Spow = r.Ctlr.Dpow = 100;
    r.StrokeEnd = kStroke * 1000;
    r.Fmnt = 0x00010001;
    r.Cap = 1;
    return r;
  }

  // Simulated time in 10 ms steps; the engine runs as the replies come,
  // the sequence ticks every 100 ms, the motion sequencer every 50 ms and
  // the status poll every 80 ms.
  void RunFor(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      StepSettled();
      Advance(now, 10);
      if (now % 80 == 0) PollStatus();
      if (now % 50 == 0) motion->OnTimer();
      if (now % 100 == 0) id->Tick();
      test::PumpUntil([] { return false; }, 0, [this] { (*engine)->OnStateTimer(); });
      (*engine)->OnStateTimer();
      QCoreApplication::processEvents();
    }
  }
  // Steps the clock until cond holds, at most ms of it.
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms) {
    for (uint32_t t = 0; !cond(); t += 10) {
      if (t >= ms) return false;
      RunFor(10);
    }
    return true;
  }
  // Runs until the identification ends, at most clockMs of the test's clock.
  ::testing::AssertionResult RunToEnd(uint32_t clockMs) {
    return StepToEnd(
        now, clockMs, [this] { return id->Running(); }, [this] { RunFor(100); },
        [this] {
          return "step " + std::to_string(id->Step()) + ", samples " + std::to_string(engine->chart.GetPointCount(0)) +
                 ", " + test::EngineWhere(*engine->core);
        });
  }
  static double Num(const QString& s) { return s.toDouble(); }

  const RavEriZeviFnTbl* rav = nullptr;
  std::atomic<uint32_t> now{5000};
  std::unique_ptr<test::Engine> engine;
  std::unique_ptr<CCtrlMotion> motion;
  std::unique_ptr<CSysIdent> id;
  FakeWin win;
};

// The plant itself: a shuttle's velocity and force, fitted directly, give
// the simulator's total mass and, when vertical, its weight.
TEST(IdentPlant, PayloadIsTheKnownTruth) {
  std::atomic<uint32_t> now{1000};
  sim::SetSimClock([&] { return now.load(); });
  for (auto [payload, vertical] : {std::pair{2.0, false}, {8.0, true}}) {
    sim::SAxisConfig cfg;
    cfg.Plant.Fr = 250;
    cfg.Plant.Zeta = 0.05;
    cfg.Plant.Load = 0.5;
    cfg.Plant.Motor = 6;
    cfg.Plant.Payload = payload;
    cfg.Plant.Vertical = vertical;
    cfg.Plant.NPerAmp = 30;
    cfg.Plant.OwnUnits = true;  // the stiff loop below
    sim::CSimAxis axis(cfg);
    axis.SetItemLong(mi::PLG0.Area, mi::PLG0.Item, 0, 600);
    axis.SetItemLong(mi::VLPG.Area, mi::VLPG.Item, 0, 300000);
    axis.SetItemLong(mi::VLPG.Area, 7, 0, 20);
    axis.Place(0, true, true);
    std::vector<double> vel, force;
    int32_t target = 0;
    for (uint32_t ms = 0; ms < 12000; ++ms) {
      now = 1000 + ms;
      int32_t v = 0, f = 0;
      ASSERT_TRUE(axis.PlantSample(now, 5, &v));
      ASSERT_TRUE(axis.PlantSample(now, 7, &f));
      vel.push_back(0);  // filled from the plant's own units below
      force.push_back(f * 30 / 1000.0);
      if (!axis.Moving()) {
        target = target == 0 ? 10000 : 0;
        axis.Move(target, 20000);
      }
    }
    // Item 5 is a share of the top speed; read the plant's velocity again
    // in m/s through its scale (LEAD x MSPD / 245,760, 0.01 mm/s).
    const double lead = axis.ItemLong(6, 2), mspd = axis.ItemLong(3, 25);
    for (uint32_t ms = 0; ms < 12000; ++ms) {
      int32_t v = 0;
      ASSERT_TRUE(axis.PlantSample(1000 + ms, 5, &v));
      vel[ms] = (lead * mspd > 0 ? v * lead * mspd / 245760.0 : v) * 1e-5;
    }
    rav::IdentResult r;
    ASSERT_EQ(rav::Identify(vel.data(), force.data(), int(vel.size()), 1e-3, 20, 1, true, &r),
              rav::IdentStatus::Ok);
    const double total = 6 + 0.5 + payload;
    EXPECT_NEAR(r.inrtia, total, total * 0.03) << payload;
    EXPECT_NEAR(r.offset, vertical ? total * 9.80665 : 0.0, total * 9.80665 * 0.03) << payload;
  }
  sim::SetSimClock(nullptr);
}

// A plant that runs behind a move which came in meanwhile reads the new
// move's chain from its beginning, not its target.
TEST(IdentPlant, ProfileBeforeItsBeginningReadsItsStart) {
  sim::CSimProfile p;
  p.SetPosition(1000);
  p.MoveTo(11000, 20000, 29420, 29420, 5000);
  EXPECT_EQ(p.Position(4990), 1000);
  EXPECT_EQ(p.Speed(4990), 0);
  EXPECT_EQ(p.Position(5000), 1000);
  EXPECT_GT(p.Position(5100), 1000);
}

TEST_F(IdentSimTest, PayloadsAreIdentified) {
  struct Case {
    double payload;
    bool vertical;
  } cases[] = {{2.0, false}, {8.0, true}};
  for (const Case& k : cases) {
    Open(k.payload, k.vertical, 15000);
    ASSERT_EQ(id->Start(Run(k.payload, k.vertical)), 0) << k.payload;
    EXPECT_TRUE(win.fmntWrites.empty()) << "FMNT already at cycle 1 and the mode";
    // The recording's 15 s on the test's clock, its readout and the way to
    // the rest position, with room.
    ASSERT_TRUE(RunToEnd(60000)) << k.payload;
    ASSERT_TRUE(win.errs.empty()) << k.payload << ": error " << win.errs.front();
    ASSERT_FALSE(win.jt.isEmpty()) << k.payload;
    const double truth = (ActuatorKg() + k.payload) * R() * R();
    EXPECT_NEAR(Num(win.jt), truth, truth * 0.05) << k.payload;
    double load = 0;
    ASSERT_EQ(rav->CalcLoadCrrierFromInrtiaEquivalntRavEriZevi(kModel, kLead / 1000.0, Num(win.jt), kStroke, &load),
              0);
    EXPECT_NEAR(load / 1000.0, k.payload, k.payload * 0.05) << k.payload;
    // Friction: two masses, each with its viscous and Coulomb friction.
    EXPECT_NEAR(Num(win.bm), 2 * kViscous * R() * R(), 2 * kViscous * R() * R() * 0.15) << k.payload;
    EXPECT_NEAR(Num(win.dm), 2 * kCoulomb * R(), 2 * kCoulomb * R() * 0.15) << k.payload;
    EXPECT_TRUE(id->Done());
    EXPECT_TRUE(win.enabled.back());
    // Shuttled start, end, start ... and rested next to the minus soft limit.
    std::vector<int32_t> targets;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == 'D' && !o.Refused) targets.push_back(o.Target);
    ASSERT_GE(targets.size(), 4u);
    EXPECT_EQ(targets[0], 1000);
    EXPECT_EQ(targets[1], 11000);
    EXPECT_EQ(targets[2], 1000);
    EXPECT_EQ(targets.back(), id->Blocks().Fin.Pcmd);
  }
}

TEST_F(IdentSimTest, StartAsksBeforeChangingTheMonitoringParameter) {
  struct Case {
    const char* what;
    uint32_t fmnt;
    bool answer, restartPend;
    int result;
    std::vector<uint32_t> writes;
  } cases[] = {
      {"already right", 0x00010001, true, false, 0, {}},
      {"cycle 5, No", 0x00050001, false, false, 3, {}},
      {"cycle 5, Yes", 0x00050001, true, false, 0, {0x00010001}},
      {"written, restart declined", 0x00050001, true, true, 16, {0x00010001}},
  };
  Open(2, false, 15000);
  for (const Case& k : cases) {
    win = FakeWin{};
    win.answer = k.answer;
    win.restartPend = k.restartPend;
    SIdentRun r = Run(2, false);
    r.Fmnt = k.fmnt;
    EXPECT_EQ(id->Start(r), k.result) << k.what;
    EXPECT_EQ(win.fmntWrites, k.writes) << k.what;
    EXPECT_EQ(win.asked, k.fmnt == 0x00010001 ? std::vector<int>{} : std::vector<int>{3}) << k.what;
    EXPECT_EQ(id->Running(), k.result == 0) << k.what;
    if (k.result == 16) {
      EXPECT_EQ(win.infos, std::vector<int>{16}) << k.what;
      EXPECT_TRUE(id->RestartPend()) << k.what;
    }
    id->ReqStop();
    EXPECT_TRUE(RunToEnd(test::kRigWaitMs)) << k.what;
  }
  // Another servo monitor running: the main message with its axis.
  win = FakeWin{};
  EnvSetting.SmplActive = 1;
  EnvSetting.SmplAxis = 3;
  EXPECT_EQ(id->Start(Run(2, false)), 421);
  EnvSetting.SmplActive = 0;
  EXPECT_FALSE(id->Running());
}

// The waits of the ready check end after their deadline or when the axis
// drops, with 67, and the run ends through the evaluation; No to the home
// question ends it quietly.
TEST_F(IdentSimTest, ReadyWaitsEndWithTheirDeadline) {
  // seen: the program's poll has seen what setup did (the ready bits the
  // run reads itself).
  struct Case {
    const char* what;
    std::function<void(IdentSimTest&)> setup, during;
    std::function<bool()> seen;
    std::vector<int> errs;
  } cases[] = {
      {"MANU mode never set", [](IdentSimTest& t) { t.Ctl()->SetManu(false); }, {}, [] { return !IsModeTeach(0); },
       {67}},
      {"ready bit never set",
       [](IdentSimTest& t) { t.Ctl()->SetItemLong(mi::DRG1.Area, mi::DRG1.Item, 0, 0); }, {}, [] { return true; },
       {67}},
      {"axis dropped", [](IdentSimTest& t) { t.Ctl()->SetManu(false); }, [](IdentSimTest&) { SetAxisCnct(0, 0); },
       [] { return !IsModeTeach(0); }, {67}},
      {"home declined",
       [](IdentSimTest& t) {
         t.Ctl()->Place(1000, true, false);
         t.win.answer = false;
       },
       {}, [] { return !IsHomeCmplt(0); }, {}},
  };
  for (const Case& k : cases) {
    Open(2, false, 15000);
    k.setup(*this);
    ASSERT_TRUE(RunUntil(k.seen, kSeenMs)) << k.what << ": the poll did not see it";
    ASSERT_EQ(id->Start(Run(2, false)), 0) << k.what;
    RunFor(500);
    if (k.during) k.during(*this);
    // The waits' 2 s deadline on the test's clock, with room.
    RunToEnd(15000);
    EXPECT_FALSE(id->Running()) << k.what;
    EXPECT_EQ(win.errs, k.errs) << k.what;
    EXPECT_TRUE(win.enabled.back()) << k.what;
    for (const auto& o : Ctl()->MotionOrders()) EXPECT_NE(o.Kind, 'D') << k.what;
    SetAxisCnct(0, 1);
  }
}

// Stop with fewer samples than the model needs: its message, 65 or 92.
TEST_F(IdentSimTest, StopWithTooFewSamplesShowsTheModelsMessage) {
  for (auto [min, code] : {std::pair{15000, 65}, {8000, 92}}) {
    Open(2, false, 15000);
    SIdentRun r = Run(2, false);
    r.MinSmpl = min;
    r.CodeShort = code;
    ASSERT_EQ(id->Start(r), 0);
    RunFor(4000);  // a few seconds of samples, fewer than the model needs
    ASSERT_TRUE(RunUntil([this] { return engine->chart.GetPointCount(0) > 0; }, kSeenMs)) << min;
    id->ReqStop();
    EXPECT_TRUE(RunToEnd(test::kRigWaitMs)) << min;
    EXPECT_EQ(win.errs, std::vector<int>{code});
    EXPECT_TRUE(win.jt.isEmpty());
    EXPECT_TRUE(id->Done());
  }
}

}  // namespace
}  // namespace tavi::ident
