// Test runs headless against the simulator: its two-mass plant (5 kg, a
// 40 Hz resonance) and recorder on a pseudo-terminal, the real port object,
// queues, communication thread and reply handlers, the motion sequencer
// and the waveform engine, on a clock the test moves for the simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"
#include "sim/SimKinematics.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/TestRunSimAxis.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tuning/testrun/TestRunAxisIo.h"

namespace tavi {
namespace {

class TestRunE2e : public test::SimRecorderRig {
 public:
  void SetUp() override {
    sim::SetSimClock([this] { return now.load(); });
  }
  void TearDown() override {
    seq.reset();
    io.reset();
    motion.reset();
    engine.reset();
    test::SimRecorderRig::TearDown();
    sim::SetSimClock(nullptr);
  }

  // Default gains in set 0, tight ones in set 1.
  void Open() {
    seq.reset();
    io.reset();
    motion.reset();
    engine.reset();
    running.clear();
    errors.clear();
    results = offline = 0;
    test::StartTestRunAxis(*this);
    engine = std::make_unique<test::Engine>(0, QStringLiteral("0"));
    (*engine)->ReadBufferGeometry();
    motion = std::make_unique<CCtrlMotion>(nullptr, 0);
    CTestRunAxisIo::SHooks h;
    h.AskHome = [] { return true; };
    h.RunState = [this](bool r) { running.push_back(r); };
    h.ShowResult = [this](const STestRunResult& r, bool, double) {
      shown = r;
      ++results;
      return 0;
    };
    h.ShowError = [this](int code, const STestRunFault&) { errors.push_back(code); };
    h.GoOffline = [this] { ++offline; };
    io = std::make_unique<CTestRunAxisIo>(0, *motion, *engine->core, engine->chart, h);
    io->SetClock([this] { return now.load(); });
    seq = std::make_unique<CTestRunSeq>(*io);
  }

  STestRunMoveIn In(int gainSet) {
    STestRunMoveIn in;
    in.TextStart = "0.00";
    in.TextEnd = "50.00";
    in.TextVel = "100.00";
    in.TextAcc = "0.30";
    in.TextDcl = "0.30";
    in.GainSet = gainSet;
    in.DigitDecPos = 2;
    in.Inp = 10;
    in.Liml = 0;
    return in;
  }


  // 10 ms steps: the sequence ticks every 100 ms, the motion sequencer
  // every 50 ms, the status poll every 80 ms, the engine as replies come.
  bool RunToEnd(uint32_t ms, const std::function<bool()>& until = {}) {
    SetPollStatRcvd(0, 1);
    for (uint32_t t = 0; t < ms && seq->Running(); t += 10) {
      LinkSettled();
      if (until && until()) return true;
      Advance(now, 10);
      if (now % 80 == 0) PollStatus();
      if (now % 50 == 0) motion->OnTimer();
      if (t % 100 == 0) seq->Tick();
      test::PumpUntil([] { return false; }, 0, [this] { (*engine)->OnStateTimer(); });
      (*engine)->OnStateTimer();
      QCoreApplication::processEvents();
    }
    return !seq->Running();
  }

  CTestRunSeq::SConfig Cfg() {
    CTestRunSeq::SConfig c;
    c.CapMonitVel = c.CapMonitCur = true;
    return c;
  }

  std::atomic<uint32_t> now{5000};
  std::unique_ptr<test::Engine> engine;
  std::unique_ptr<CCtrlMotion> motion;
  std::unique_ptr<CTestRunAxisIo> io;
  std::unique_ptr<CTestRunSeq> seq;
  std::vector<bool> running;
  std::vector<int> errors;
  int offline = 0, results = 0;
  STestRunResult shown{};
};

TEST_F(TestRunE2e, RunMovesRecordsAndMeasuresTheSettlingTime) {
  double settle[2] = {};
  for (int tight = 0; tight < 2; ++tight) {
    SCOPED_TRACE(tight);
    Open();
    ASSERT_EQ(seq->Prep(In(tight), Cfg(), 600), 0);
    const bool ended = RunToEnd(60000);
    ASSERT_TRUE(ended) << "step " << int(seq->Step()) << " rec " << int(io->Recorder()) << " stored "
                       << (*engine)->GetRecordsStored() << " moves " << Ctl()->MotionOrders().size();
    EXPECT_EQ(errors, std::vector<int>{}) << "step " << int(seq->Step());
    ASSERT_EQ(results, 1);
    // Start, end and rest moves with the gain set chosen.
    std::vector<sim::CSimAxis::SMotionOrder> d;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == 'D' && !o.Refused) d.push_back(o);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].Target, 0);
    EXPECT_EQ(d[1].Target, 5000);
    EXPECT_EQ(d[2].Target, 30);
    EXPECT_EQ(d[1].Ctlf & 0x30, tight ? 0x10 : 0);
    // The measured band entry is the simulator's own within two samples.
    {
      const STestRunSeries p = io->Series(2), pl = io->Series(3), v = io->Series(0);
      ASSERT_GT(p.N, 0);
      ASSERT_TRUE(shown.InBand) << "n " << p.N << " max pos " << *std::max_element(p.Y, p.Y + p.N)
                                << " plan max " << *std::max_element(pl.Y, pl.Y + pl.N) << " vel max "
                                << *std::max_element(v.Y, v.Y + v.N) << " t0 " << shown.T0 << " t1 "
                                << shown.T1;
    }
    const auto log = Ctl()->PlantBandLog();
    const auto end = std::find_if(log.begin(), log.end(), [&](const auto& e) { return e.MoveMs == d[1].Ms; });
    ASSERT_NE(end, log.end());
    ASSERT_TRUE(end->Entered);
    const double truth = double(end->Ms) - double(end->MoveMs), measured = shown.Tp - shown.T0;
    EXPECT_NEAR(measured, truth, 2.0);  // 1 ms samples
    settle[tight] = shown.TimeSettle;
    EXPECT_EQ(running.back(), false);
    // While the plan cruises, the velocity response of the tight loop holds
    // the commanded 100 mm/s within 2 % (its median: the motor swings
    // against the load).
    if (!tight) continue;
    const STestRunSeries v = io->Series(0), plan = io->Series(3);
    std::vector<double> cruise;
    for (int i = 0; i < std::min(v.N, plan.N); ++i)
      if (plan.Y[i] >= 99.99 && plan.Y[i] <= 100.01) cruise.push_back(v.Y[i]);
    ASSERT_GT(cruise.size(), 100u);
    std::nth_element(cruise.begin(), cruise.begin() + cruise.size() / 2, cruise.end());
    EXPECT_NEAR(cruise[cruise.size() / 2], 100.0, 2.0);
  }
  EXPECT_LT(settle[1], settle[0]) << "tight gains settle sooner";
  std::printf("settling after the plan: default %.0f ms, tight %.0f ms\n", settle[0], settle[1]);
}

TEST_F(TestRunE2e, ReadyBitsNeverSetOrAxisLost) {
  // The controller never reports the PC's MANU mode: error 66 at the
  // deadline, nothing moved, the controls back.
  Open();
  Ctl()->SetManu(false);
  ASSERT_EQ(seq->Prep(In(0), Cfg(), 600), 0);
  ASSERT_TRUE(RunToEnd(20000));
  EXPECT_EQ(errors, std::vector<int>{kTrErrMoveFailed});
  EXPECT_TRUE(Ctl()->MotionOrders().empty());
  EXPECT_EQ(running.back(), false);

  // The axis lost during the end move: the window goes offline, no error,
  // the axis is sent nothing more.
  Open();
  ASSERT_EQ(seq->Prep(In(0), Cfg(), 600), 0);
  auto endMoving = [this] { return seq->Step() == CTestRunSeq::EStep::kWaitEnd; };
  RunToEnd(30000, endMoving);
  ASSERT_TRUE(endMoving());
  const size_t logAtLoss = ui.LogSize();
  const size_t ordersAtLoss = Ctl()->MotionOrders().size();
  SetAxisCnct(0, 0);
  ASSERT_TRUE(RunToEnd(1000));
  ASSERT_TRUE(LinkSettled());
  EXPECT_EQ(offline, 1);
  EXPECT_TRUE(errors.empty());
  // A request the line had already taken when the axis was lost still
  // goes; nothing after it.
  const std::vector<std::vector<uint8_t>> written = ui.FirstTries(logAtLoss);
  std::string frames;
  for (const auto& f : written) {
    frames += " [";
    for (uint8_t b : f) frames += QString::asprintf(" %02X", b).toStdString();
    frames += " ]";
  }
  EXPECT_LE(written.size(), 1u) << "requests written after the axis was lost:" << frames;
  EXPECT_LE(Ctl()->MotionOrders().size(), ordersAtLoss + written.size()) << [&] {
    std::string o;
    for (const auto& m : Ctl()->MotionOrders())
      o += std::string(1, m.Kind) + std::to_string(m.Target) + "@" + std::to_string(m.Ms) + " ";
    return o + "; written after the loss:" + frames;
  }();
  SetAxisCnct(0, 1);
}

}  // namespace
}  // namespace tavi
