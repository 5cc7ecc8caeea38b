// The test-run page through the real tuning window against the simulator
// (5 kg, a 40 Hz resonance): Start runs the checks with the built tuning
// library, the page's timer steps the run on the simulated clock, the
// chart shows the result with its settling marker, and the recording is
// saved, exported and opened again as comparison data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MotionSeq.h"
#include "record/MonitFileDlg.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "sim/SimKinematics.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/LimitLoads.h"
#include "tests/tuning/TestRunSimAxis.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

class TestRunWindowE2e : public test::SimRecorderRig {
 public:
  void SetUp() override {
    rav = RavWithDb();
    ASSERT_NE(rav, nullptr);
    RavFns() = *rav;
    SetRavLang(0);
    sim::SetSimClock([this] { return now.load(); });
  }
  void TearDown() override {
    w.reset();
    SetMsgBoxHook(nullptr);
    MonitFileDlg() = SMonitFileDlg{};
    EnvSetting.SetFileSav1 = setFileSavAtStart;
    test::SimRecorderRig::TearDown();
    sim::SetSimClock(nullptr);
  }

  // The simulator's axis (default gains in set 0, tight ones in set 1) and
  // the window on it, on the test-run page with a 50 mm actuator model.
  void Open() {
    test::StartTestRunAxis(*this);
    auto image = [](const MapItemRef& r, int32_t v) { SetMapItemLong(0, r.Area, r.Item, 0, v); };
    image(mi::INP, 10);
    image(mi::LIML, 0);
    image(mi::MAXV, 100000);
    image(mi::MAXA, 100);
    image(mi::MAXD, 100);
    int32_t fmnt = 0;  // the monitoring mode 1, the rest as the simulator has it
    GetMapItemLong(0, mi::FMNT.Area, mi::FMNT.Item, 0, &fmnt);
    image(mi::FMNT, (fmnt & ~0xF) | 1);
    tune::OnlineAxis(axes, true);
    w = std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, 0, 0, QFont(),
                                            test::OfflineTuneEnv(&axes, data.path()));
    tune::CapTune().CapMonitVel = tune::CapTune().CapMonitCur = 1;
    page = InstallTestRunPage(w.get());
    page->Env.question = [](ITestRunStartUi::Ask) { return true; };
    page->Env.askHome = [] { return true; };
    page->Env.showErr = [this](int code, const QString&) { errors.push_back(code); };
    page->Env.showInfo = [this](const QString& t) { infos.push_back(t); };
    page->Env.clock = [this] { return now.load(); };
    page->Env.fileDlg = [this](const QString&, const QString&, bool) { return file; };
    // The recording is saved as a binary file without asking.
    setFileSavAtStart = EnvSetting.SetFileSav1;
    EnvSetting.SetFileSav1 = kFileSavDontAsk | kFileSavBinary;
    MonitFileDlg().saveDialog = [this](const QString&, const QString&, const QString&, QString* path) {
      *path = file;
      return 0;
    };
    TTuneWizard& z = *w->Wizard;
    z.OfferRestart = [] { return false; };
    z.WrtParaList = [](const wiz::SParaList&, uint8_t*) { return 0; };
    z.ValSMotionNow = [this] { return w->ValSMotionInit; };
    // A linear model with a lead of at least 5 mm and 100 mm of stroke.
    bool found = false;
    for (const Axis& a : Axes(*rav)) {
      if (a.type != 0 || a.lead < 5 || a.strokeMin > 100 || a.strokeMax < 100) continue;
      z.DatRcrdAdjsted.NoModel = uint16_t(a.model);
      z.Lead = int32_t(a.lead * 1000);
      rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(a.model, a.lead, &z.CffcntFrctnViscs);
      found = true;
      break;
    }
    ASSERT_TRUE(found);
    z.DatRcrdAdjsted.Stroke = 100;
    z.DatRcrdAdjsted.LoadCrrier = 5000;
    w->NoPage = 4;
    w->ShowPage(4);
    page->EnblCtrlTestRun(true);
    Set("edtTestRunStartPosition", "0.00");
    Set("edtTestRunEndPosition", "50.00");
    Set("edtTestRunVelocity", "100.00");
    Set("edtTestRunAcceleration", "0.30");
    Set("edtTestRunDeceleration", "0.30");
  }

  void Set(const char* name, const QString& t) { w->Ctrl<QLineEdit>(name)->setText(t); }
  QPushButton* Btn(const char* name) { return w->Ctrl<QPushButton>(name); }

  // 10 ms steps of simulated time: the page's step every 100 ms, the motion
  // sequencer every 50 ms, the status poll every 80 ms, the engine as
  // replies come.
  bool RunToEnd(uint32_t ms, const std::function<bool()>& until = {}) {
    page->Timer1()->stop();  // stepped here on the simulated clock
    SetPollStatRcvd(0, 1);
    CMonitSrvBuf& e = *page->Engine();
    for (uint32_t t = 0; t < ms && page->Running(); t += 10) {
      LinkSettled();
      if (until && until()) return true;
      Advance(now, 10);
      if (now % 80 == 0) PollStatus();
      if (now % 50 == 0) page->Motion()->OnTimer();
      if (t % 100 == 0) page->Timer1Timer();
      test::PumpUntil([] { return false; }, 0, [&e] { e.Core().OnStateTimer(); });
      e.Core().OnStateTimer();
      QCoreApplication::processEvents();
    }
    return !page->Running();
  }

  const RavEriZeviFnTbl* rav = nullptr;
  tune::FakeTuneAxis axes;
  QTemporaryDir data;
  std::unique_ptr<TVozAzuTuningForm> w;
  TTestRunPage* page = nullptr;
  std::atomic<uint32_t> now{5000};
  std::vector<int> errors;
  std::vector<QString> infos;
  QStringList boxes;
  QString file;
  uint32_t setFileSavAtStart = 0;
};

TEST_F(TestRunWindowE2e, StartRunsTheMoveShowsTheSettlingTimeAndKeepsTheRecording) {
  Open();
  ASSERT_TRUE(Btn("bitbtnTestRunStartTestRun")->isEnabled());
  Btn("bitbtnTestRunStartTestRun")->click();
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_TRUE(infos.empty()) << infos[0].toStdString();
  ASSERT_TRUE(page->Running());
  // While it steps, the inputs and Start are locked and Stop is not.
  EXPECT_FALSE(Btn("bitbtnTestRunStartTestRun")->isEnabled());
  EXPECT_FALSE(w->Ctrl("edtTestRunVelocity")->isEnabled());
  EXPECT_FALSE(w->Ctrl("spdbtnNext")->isEnabled());
  EXPECT_TRUE(Btn("bitbtnTestRunStopTestRun")->isEnabled());
  EXPECT_FALSE(w->Ctrl<QLabel>("pnlTestRunAccelerationTime")->text().isEmpty());
  ASSERT_TRUE(RunToEnd(60000)) << "step " << int(page->Seq()->Step());
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(page->Runs(), 1);
  // Start, end and rest moves.
  std::vector<sim::CSimAxis::SMotionOrder> d;
  for (const auto& o : Ctl()->MotionOrders())
    if (o.Kind == 'D' && !o.Refused) d.push_back(o);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].Target, 5000);
  // The measured band entry is the simulator's own within two samples, and
  // the chart shows it.
  const STestRunResult& r = page->Result();
  ASSERT_TRUE(r.InBand);
  const auto log = Ctl()->PlantBandLog();
  const auto end = std::find_if(log.begin(), log.end(), [&](const auto& e) { return e.MoveMs == d[1].Ms; });
  ASSERT_NE(end, log.end());
  EXPECT_NEAR(r.Tp - r.T0, double(end->Ms) - double(end->MoveMs), 2.0);
  CMonitSrvBuf& chart = *page->Engine();
  EXPECT_EQ(chart.InfoBox().text, QStringLiteral("PEND:%1[msec]").arg(r.LabelMs));
  double b0 = 0, b1 = 0;
  chart.GetSelBand(&b0, &b1);
  EXPECT_NEAR(b0, r.TimePlanRun + r.TimeSettle, 1e-6);  // the marker line (box unchecked)
  EXPECT_TRUE(chart.Band().active);
  // The velocity response shows (the velocity radio), the position response not.
  EXPECT_TRUE(chart.Series(0)->active);
  EXPECT_FALSE(chart.Series(2)->active);
  // The controls are back.
  EXPECT_TRUE(Btn("bitbtnTestRunStartTestRun")->isEnabled());
  EXPECT_TRUE(w->Ctrl("edtTestRunVelocity")->isEnabled());
  EXPECT_TRUE(w->Ctrl("spdbtnNext")->isEnabled());

  // Saved, exported and opened again as the comparison curve.
  QTemporaryDir out;
  file = out.filePath("run1.bsmks");
  page->SaveBsmksClick();
  file = out.filePath("run1.csv");
  page->SaveCsvClick();
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(QFile::exists(out.filePath("run1.bsmks")));
  EXPECT_TRUE(QFile::exists(out.filePath("run1.csv")));
  file = out.filePath("run1.bsmks");
  page->OpenBsmksClick();
  EXPECT_TRUE(errors.empty());
  EXPECT_GT(chart.GetPointCount(5), 100);
  EXPECT_TRUE(chart.Series(5)->active);
  EXPECT_EQ(w->Ctrl<QLabel>("lblNameFileCmprRsltTestRun")->toolTip(), QStringLiteral("比較中ﾌｧｲﾙ：run1.bsmks"));
}

// The test run with the pattern the page fills in itself as the wizard's
// Next enters it (the fastest over the stroke), for identified loads whose
// velocity limit ends in every third decimal: Start starts the run without
// a box, and the velocity shown is the limit rounded down. A velocity one
// hundredth above it gets the box naming that same value. On a long stroke
// the page fills the actuator's own top velocity for it.
TEST_F(TestRunWindowE2e, TheFastestPatternItFillsStartsForEveryLoad) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  // SL42-M with its 5 mm lead and 400 mm of stroke: a limit there can end
  // in any digit, and the load's limit is the lowest.
  TTuneWizard& z = *w->Wizard;
  z.DatRcrdAdjsted.NoModel = 1;
  z.Lead = 5000;
  z.DatRcrdAdjsted.Stroke = 400;
  z.Attitude = 0;
  rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(1, 5.0, &z.CffcntFrctnViscs);
  rav->GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(1, 5.0, &z.TrqFrctnDynamic);
  SetMsgBoxHook([this](const MsgBoxRequest& r) {
    boxes << r.text;
    return int(kIdYes);
  });
  // Next from the method page fills the page for the load and stroke.
  auto enter = [&](int32_t load, int32_t stroke) {
    z.DatRcrdAdjsted.LoadCrrier = load;
    z.DatRcrdAdjsted.Stroke = stroke;
    EXPECT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(1, 5.0, load, stroke, &z.InrtiaTotal), 0);
    test::EnterTuningPage(w.get(), 2);
    Btn("spdbtnNext")->click();
    EXPECT_EQ(w->NoPage, 4) << boxes.join(u'|').toStdString();
    return w->NoPage == 4;
  };
  // Start runs what the page shows without a box; Stop ends it.
  auto runs = [&] {
    Btn("bitbtnTestRunStartTestRun")->click();
    EXPECT_TRUE(infos.empty()) << infos[0].toStdString();
    EXPECT_TRUE(errors.empty()) << errors[0];
    const bool running = page->Running();
    EXPECT_TRUE(running);
    if (!running) return false;
    Btn("bitbtnTestRunStopTestRun")->click();
    return RunToEnd(20000);
  };
  const auto loads = test::LoadsByLimitDigit(*rav, 1, 5.0, 0, 5821, 40000);
  for (const test::SLimitLoad& l : loads) {
    SCOPED_TRACE(::testing::Message() << "load " << l.Load << " g, limit " << l.Limit);
    ASSERT_NE(l.Load, 0);
    ASSERT_TRUE(enter(l.Load, 400));
    const QString filled = w->Ctrl<QLineEdit>("edtTestRunVelocity")->text();
    EXPECT_EQ(filled.toStdString(), test::LimitText(l.Limit).toStdString());
    // One hundredth more: the box names the value filled.
    Set("edtTestRunVelocity", test::LimitText(l.Limit + 10));
    Btn("bitbtnTestRunStartTestRun")->click();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_TRUE(infos[0].endsWith(filled + QStringLiteral("までです。"))) << infos[0].toStdString();
    EXPECT_FALSE(page->Running());
    infos.clear();
    // The page's own pattern runs.
    Set("edtTestRunVelocity", filled);
    ASSERT_TRUE(runs());
  }
  // At 800 mm of stroke the screw's top velocity is the limit, below the
  // load's: the page fills that one.
  double top = 0;
  ASSERT_EQ(rav->GetMaxVelRavEriZevi(1, 5.0, 800, &top), 0);
  ASSERT_TRUE(enter(loads[0].Load, 800));
  EXPECT_EQ(w->Ctrl<QLineEdit>("edtTestRunVelocity")->text().toStdString(),
            test::LimitText(int32_t(std::floor(top * 1000))).toStdString());
  EXPECT_TRUE(runs());
}

TEST_F(TestRunWindowE2e, RefusalsStartNothingAndStopEndsTheRun) {
  Open();
  // Equal positions: tool error 32, nothing sent.
  Set("edtTestRunEndPosition", "0.00");
  Btn("bitbtnTestRunStartTestRun")->click();
  EXPECT_EQ(errors, std::vector<int>{kTrErrPos});
  EXPECT_FALSE(page->Running());
  // A velocity above the axis's limit: the "too large" box.
  errors.clear();
  Set("edtTestRunEndPosition", "50.00");
  Set("edtTestRunVelocity", "2000.00");
  Btn("bitbtnTestRunStartTestRun")->click();
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_TRUE(infos[0].contains(w->Ctrl<QLabel>("lblTestRunVelocity")->text()));
  EXPECT_FALSE(page->Running());
  EXPECT_TRUE(Ctl()->MotionOrders().empty());
  // Stop during the run: the analysis follows, the controls come back.
  Set("edtTestRunVelocity", "100.00");
  Btn("bitbtnTestRunStartTestRun")->click();
  ASSERT_TRUE(page->Running());
  auto endMoving = [this] { return page->Seq()->Step() == CTestRunSeq::EStep::kWaitEnd; };
  RunToEnd(30000, endMoving);
  ASSERT_TRUE(endMoving());
  Btn("bitbtnTestRunStopTestRun")->click();
  EXPECT_EQ(w->FlgReqStop, 1);
  ASSERT_TRUE(RunToEnd(20000));
  EXPECT_TRUE(Btn("bitbtnTestRunStartTestRun")->isEnabled());
  EXPECT_EQ(w->FlgReqStop, 0);
}

TEST_F(TestRunWindowE2e, ARestartDeclinedAfterTheMonitoringModeWriteSaysTheRunStops) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  // Monitoring mode 0: the mode is written (Yes) and the restart declined.
  int32_t fmnt = 0;
  GetMapItemLong(0, mi::FMNT.Area, mi::FMNT.Item, 0, &fmnt);
  SetMapItemLong(0, mi::FMNT.Area, mi::FMNT.Item, 0, fmnt & ~0xF);
  int writes = 0;
  w->Wizard->WrtParaList = [&writes](const wiz::SParaList&, uint8_t* restartPend) {
    ++writes;
    if (restartPend) *restartPend = 1;
    return 0;
  };
  Btn("bitbtnTestRunStartTestRun")->click();
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(page->Running());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(infos, std::vector<QString>{QStringLiteral("ｺﾝﾄﾛｰﾗを再起動していない為、試運転を中止します。")});
  EXPECT_TRUE(Ctl()->MotionOrders().empty());
}

}  // namespace
}  // namespace tavi
