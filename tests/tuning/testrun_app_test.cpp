// The tuning window as the main window opens it, with all its pages,
// against the simulator on a pseudo-terminal (5 kg, a 40 Hz resonance),
// in real time: the wizard's tuned gains go into gain set 1 (maker mode:
// the monitoring-mode dialog; the restart offer answered), then the
// test-run page's Start moves the axis on the window's own timers. Default
// and Tight gains are run one after the other on the same plant.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/AxisReq.h"
#include "record/MonitFileDlg.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TestRunSimAxis.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

namespace tavi {
namespace {

constexpr int kSet = 1;  // the gain set the tuned gains go into

class TestRunAppE2e : public test::SimRecorderRig {
 public:
  void SetUp() override {
    ASSERT_NE(RavWithDb(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
  }
  void TearDown() override {
    poll.stop();
    modal.stop();
    if (main) main->MdiArea()->closeAllSubWindows();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MonitFileDlg() = SMonitFileDlg{};
    EnvSetting.SetFileSav1 = setFileSavAtStart;
    test::SimRecorderRig::TearDown();
    RavFns() = *Rav();
  }

  // Both the controller and the program's image of it.
  void Item(const MapItemRef& r, uint32_t v) {
    Ctl()->SetItemLong(r.Area, r.Item, 0, v);
    SetMapItemLong(0, r.Area, r.Item, 0, int32_t(v));
  }

  // The main window as the program starts, the simulator's axis connected
  // (directly: a restart is the user's power cycle), maker mode on, and the
  // tuning window opened through the main window's action on axis 0.
  // standard: the axis the simulator program gives with "--type AE30
  // --plant 14.2" (its own defaults, nothing set up for the test).
  void Open(bool standard = false) {
    // As the program starts: it finds its folder itself.
    MainFormOptions opt;
    main = std::make_unique<TMainForm>(opt);
    EnvSetting.MthodAcqDatMonit = 2;  // no low-speed warning before the engine
    EnvSetting.ModeMaker = 1;
    if (standard) {
      sim::SAxisConfig c;
      c.Recorder.RealTime = true;
      c.Recorder.Cycle = 1;
      c.MainteValues = true;
      c.Station = 1;
      c.TypeCode = 0xAE30;
      c.Plant.Fr = 14.2;
      Start(c);
      Ctl()->SetManu(true);
    } else {
      test::StartTestRunAxis(*this, [](sim::SAxisConfig& c) {
        c.Recorder.RealTime = true;
        c.Recorder.Records = 1500;  // enough for a run; it fills in real time
        c.Recorder.Epls = 8000;     // the position in steps far below the band
        c.DirectConnection = true;
      });
      Item(mi::INP, 10);
      Item(mi::LIML, 0);
      Item(mi::MAXV, 100000);
      Item(mi::MAXA, 100);
      Item(mi::MAXD, 100);
      // The monitoring nibble 0: the dialog offers 8CH first.
      Item(mi::FMNT, Ctl()->ItemLong(mi::FMNT.Area, mi::FMNT.Item) & ~0xFu);
    }
    test::InstallSimMap(0, *Ctl());
    // The MANU operation mode the user chose at the connection, sent as the
    // connection sends it.
    if (standard) SetManuOprMode(0, EnvSetting.ModeManu);
    // The main window's status poll, as after the connection scan.
    SetPollStatRcvd(0, 1);
    // Like the main window's, it sends the MANU operation mode again when
    // the controller asks for it (STAT bit 19, after a restart).
    QObject::connect(&poll, &QTimer::timeout, [] {
      PollStatus();
      int32_t stat = 0;
      GetMapItemLong(0, mi::STAT.Area, mi::STAT.Item, 0, &stat);
      if (stat >> 19 & 1) SetManuOprMode(0, EnvSetting.ModeManu);
    });
    poll.start(80);
    // The monitoring-mode dialog: 4CH chosen, Yes.
    QObject::connect(&modal, &QTimer::timeout, [this] {
      auto* d = qobject_cast<TSlctModeMonitRavEriZeviForm*>(QApplication::activeModalWidget());
      if (!d) return;
      preset8ch.push_back(d->rbtn8ch->isChecked());
      d->rbtn4ch->setChecked(true);
      d->btnYes->click();
    });
    modal.start(5);

    test::AxisDialogAnswerer dlg(0);
    main->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
    w = test::TuningWindow(*main);
    ASSERT_NE(w, nullptr);
    page = w->findChild<TTestRunPage*>();
    ASSERT_NE(page, nullptr);
    page->Env.fileDlg = [this](const QString&, const QString&, bool) { return file; };
    // Recordings are saved as binary files without asking.
    setFileSavAtStart = EnvSetting.SetFileSav1;
    EnvSetting.SetFileSav1 = kFileSavDontAsk | kFileSavBinary;
    MonitFileDlg().saveDialog = [this](const QString&, const QString&, const QString&, QString* path) {
      *path = file;
      return 0;
    };
    home.boxes.boxes.clear();
    // Shown when pictures are taken (docs/screenshots/testrun.sh).
    if (!ShotsDir().isEmpty()) main->show();
  }

  static QString ShotsDir() { return QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR")); }
  // The window as the user sees it, into the pictures' folder when one is given.
  void Shot(const QString& name) const {
    if (ShotsDir().isEmpty()) return;
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->parentWidget()->grab().save(ShotsDir() + u'/' + name));
  }

  QString T(const char* n) const {
    QWidget* c = w->Ctrl(n);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText();
    return qobject_cast<QLabel*>(c)->text();
  }
  void Set(const char* n, const QString& t) {
    QWidget* c = w->Ctrl(n);
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(t);
    if (auto* b = qobject_cast<QComboBox*>(c)) {
      const int i = b->findText(t);
      ASSERT_GE(i, 0) << n << " has no " << t.toStdString();
      b->setCurrentIndex(i);
      emit b->activated(i);
    }
  }
  void Click(const char* n) { w->Ctrl<QAbstractButton>(n)->click(); }
  std::vector<int> ToolErrors() const { return test::RavToolCodes(home.boxes.boxes); }

  // The page's test run, waited for while it moves.
  ::testing::AssertionResult RunEnds() {
    return test::RunWhileMoving(
        "the test run", [this] { return page->Running(); },
        [this] { return test::RunMark(int(page->Seq()->Step()), page->Engine()); });
  }

  // Model page, load page (5 kg), method page: simple tuning with the
  // rule. The actuator is a linear one with the controller's 10 mm lead:
  // on the simulator's standard axis with its 300 mm stroke; on the test
  // axis with a 100 mm stroke, which the simulated axis then becomes.
  void TuneTo(const QString& rule, bool standard = false) {
    // The cycle-time calculator opens from the test-run and save pages only.
    QWidget* calc = w->Ctrl("spdbtnDspFormTactTimeCalc");
    EXPECT_EQ(w->NoPage, 0);
    EXPECT_FALSE(calc->isEnabled());
    const int stroke = standard ? 300 : 100;
    ASSERT_TRUE(test::ChooseLinearModel(w, *Rav(), 10, stroke));
    Set("edtSelectModelNewKindModelStroke", QString::number(stroke));
    Click("spdbtnNext");
    ASSERT_EQ(w->NoPage, 1) << ::testing::PrintToString(ToolErrors());
    EXPECT_FALSE(calc->isEnabled());
    w->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
    Set("edtMassTransportAssignment", "5.000");
    Click("spdbtnNext");
    ASSERT_EQ(w->NoPage, 2) << ::testing::PrintToString(ToolErrors());
    EXPECT_FALSE(calc->isEnabled());
    if (!standard) AsChosenActuator();
    Method(rule);
  }
  // The simulated axis becomes the actuator chosen, carrying the 5 kg
  // typed: the library's own mass of the actuator on the motor side and the
  // force per ampere of the actuator's motor over its lead (the library's
  // proportional gain for a 1 Hz velocity band over the total inertia gives
  // the torque per ampere).
  void AsChosenActuator() {
    const TTuneWizard& z = *w->Wizard;
    const double leadMm = z.Lead / 1000.0, radius = leadMm * 1e-3 / (2 * M_PI);
    ASSERT_EQ(std::lround(leadMm * 100), long(Ctl()->ItemLong(mi::LEAD.Area, mi::LEAD.Item))) << "the controller's lead";
    double j0 = 0, p1Hz = 0;
    ASSERT_EQ(Rav()->CalcInrtiaEquivalntRavEriZevi(z.DatRcrdAdjsted.NoModel, leadMm, 0, z.DatRcrdAdjsted.Stroke, &j0),
              0);
    ASSERT_EQ(Rav()->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(z.DatRcrdAdjsted.NoModel,
                                                                                   z.InrtiaTotal, 0, 1.0, &p1Hz),
              0);
    ASSERT_GT(p1Hz, 0);
    const double kt = 1000 * z.InrtiaTotal * 2 * M_PI / p1Hz;
    sim::SPlantConfig cfg = Ctl()->PlantConfig();
    cfg.OwnUnits = false;
    cfg.Motor = j0 / (radius * radius);
    cfg.Load = 5;
    cfg.NPerAmp = kt / radius;
    Ctl()->SetPlant(cfg);
  }
  // On the method page: the rule and the gain set, Next (the transfer).
  void Method(const QString& rule) {
    w->Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning")->setChecked(true);
    Set("cmbTuningMethodTuningRule", rule);
    w->Ctrl<QComboBox>("cmbNoGainAdjsting")->setCurrentIndex(kSet);
    Click("spdbtnNext");
    ASSERT_EQ(w->NoPage, 4) << ::testing::PrintToString(ToolErrors());
    EXPECT_TRUE(w->Ctrl("spdbtnDspFormTactTimeCalc")->isEnabled());
  }

  // One test run from the page's Start to its drawn result: 0 to 50 mm at
  // 100 mm/s, 0.3 G, with the transferred set.
  void TestRun() {
    Set("edtTestRunStartPosition", "0.00");
    Set("edtTestRunEndPosition", "50.00");
    Set("edtTestRunVelocity", "100.00");
    Set("edtTestRunAcceleration", "0.30");
    Set("edtTestRunDeceleration", "0.30");
    ASSERT_EQ(w->Ctrl<QComboBox>("cmbNoGainTestRun")->currentIndex(), kSet);
    const int runs = page->Runs();
    home.boxes.boxes.clear();
    ASSERT_TRUE(w->Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
    Click("bitbtnTestRunStartTestRun");
    ASSERT_TRUE(page->Running()) << ::testing::PrintToString(ToolErrors());
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(ToolErrors(), std::vector<int>{});
    ASSERT_EQ(page->Runs(), runs + 1);
    EXPECT_TRUE(w->Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
  }

  // The median of the velocity response while the plan cruises at v.
  double CruiseVelocity(double v) const {
    const CMonitSrvBuf& c = *page->Engine();
    std::vector<double> cruise;
    const int64_t n = std::min(c.GetPointCount(0), c.GetPointCount(3));
    for (int64_t i = 0; i < n; ++i) {
      double x = 0, resp = 0, plan = 0;
      c.GetPoint(0, i, &x, &resp);
      c.GetPoint(3, i, &x, &plan);
      if (std::abs(plan - v) <= 0.01) cruise.push_back(resp);
    }
    if (cruise.size() < 100) return 0;
    std::nth_element(cruise.begin(), cruise.begin() + ptrdiff_t(cruise.size() / 2), cruise.end());
    return cruise[cruise.size() / 2];
  }

  // Where the last direct move the simulator took went (PCMD), -1: none.
  int32_t LastDirectMove() {
    int32_t last = -1;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == 'D' && !o.Refused) last = o.Target;
    return last;
  }

  // The end move's band entry as the simulator logged it, from the move's start.
  double LoggedBandEntry() {
    std::vector<sim::CSimAxis::SMotionOrder> d;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == 'D' && !o.Refused && o.Target == 5000) d.push_back(o);
    if (d.empty()) return -1;
    for (const auto& e : Ctl()->PlantBandLog())
      if (e.MoveMs == d.back().Ms) return double(e.Ms) - double(e.MoveMs);
    return -1;
  }

  test::TempHome home;
  std::unique_ptr<TMainForm> main;
  TVozAzuTuningForm* w = nullptr;
  TTestRunPage* page = nullptr;
  QTimer poll, modal;
  std::vector<bool> preset8ch;
  QTemporaryDir out;
  QString file;  // what the page's file dialog answers
  uint32_t setFileSavAtStart = 0;
};

TEST_F(TestRunAppE2e, TunedGainsGoIntoSet1AndTightSettlesFasterThanDefault) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  const int storesBefore = Ctl()->Stores();
  TuneTo(RavCaption(101));  // Default
  ASSERT_FALSE(HasFatalFailure());
  // The monitoring mode: 8CH offered first, 4CH chosen and written.
  EXPECT_EQ(preset8ch, std::vector<bool>{true});
  EXPECT_EQ(Ctl()->ItemLong(mi::FMNT.Area, mi::FMNT.Item) & 0xF, 1u);
  // The restart was offered and, the controller being connected directly,
  // left to the user's power cycle.
  EXPECT_TRUE(home.boxes.Shown(RavConfText(11)));
  EXPECT_EQ(w->Wizard->FlgRestartPend, 0);
  // Set 1's gains in the controller, registers and store, with the set's
  // bit in the actuator setting and the carrier load in its load word.
  const TTuneWizard& z = *w->Wizard;
  int32_t noGainSrv = 0;
  ASSERT_EQ(RavFns().CalcNoGainSrvRavEriZevi(z.DatRcrdAdjsted.GainPosTuned, &noGainSrv), 0);
  const std::vector<std::pair<int, int32_t>> gains{{77, noGainSrv},
                                                   {78, z.DatRcrdAdjsted.GainFfTuned},
                                                   {79, z.Tuned.VelLoopP},
                                                   {80, z.Tuned.VelLoopI},
                                                   {81, z.DatRcrdAdjsted.FilterTrqTuned},
                                                   {82, z.DatRcrdAdjsted.NoBandCrrntTuned}};
  for (const auto& [item, v] : gains) EXPECT_EQ(Ctl()->ItemLong(8, item), uint32_t(v)) << "item " << item;
  EXPECT_EQ((Ctl()->ItemLong(6, 15) >> (16 + kSet)) & 1, 1u) << "set 1's bit";
  EXPECT_EQ(Ctl()->ItemLong(6, 16 + kSet), 5000u) << "set 1's load";
  EXPECT_GT(Ctl()->Stores(), storesBefore);
  const uint32_t defaultPlg = Ctl()->ItemLong(8, 77);
  const uint32_t defaultVlpg = Ctl()->ItemLong(8, 79);

  // The test run with the Default gains: the settling time measured on the
  // recording is the simulator's own, within two samples. The final
  // position as the page offers it: next to the minus soft limit (LIML 0,
  // 0.30 mm inside it).
  auto* fin = w->Ctrl<QComboBox>("cmbSlctFinPosTestRun");
  EXPECT_EQ(fin->currentIndex(), 0);
  EXPECT_EQ(fin->currentText(), QStringLiteral("ｿﾌﾄﾘﾐｯﾄ-側"));
  TestRun();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(LastDirectMove(), 30);
  const STestRunResult def = page->Result();
  ASSERT_TRUE(def.InBand);
  EXPECT_NEAR(def.Tp - def.T0, LoggedBandEntry(), 2.0);
  EXPECT_EQ(page->Engine()->InfoBox().text, QStringLiteral("PEND:%1[msec]").arg(def.LabelMs));

  // Kept as a recording for the comparison.
  file = out.filePath("default.bsmks");
  Click("spdbtnSaveBsmks");
  EXPECT_EQ(ToolErrors(), std::vector<int>{});
  ASSERT_TRUE(QFile::exists(file));

  // Back to the method page, Tight, the transfer again (the mode is kept:
  // the dialog offers 4CH, nothing more to write), another run.
  Click("spdbtnBack");
  ASSERT_EQ(w->NoPage, 2) << ::testing::PrintToString(ToolErrors());
  Method(RavCaption(102));  // Tight
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(preset8ch, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Ctl()->ItemLong(8, 77) > defaultPlg || Ctl()->ItemLong(8, 79) > defaultVlpg) << "tighter gains";
  // The Default run opened as the comparison curve.
  Click("spdbtnOpenBsmks");
  EXPECT_EQ(ToolErrors(), std::vector<int>{});
  EXPECT_TRUE(T("lblNameFileCmprRsltTestRun").endsWith(QStringLiteral("default.bsmks"))) << T("lblNameFileCmprRsltTestRun").toStdString();
  // This run ends back at its start: the second item.
  Set("cmbSlctFinPosTestRun", QStringLiteral("開始位置"));
  TestRun();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(LastDirectMove(), 0);
  const STestRunResult tight = page->Result();
  ASSERT_TRUE(tight.InBand);
  EXPECT_NEAR(tight.Tp - tight.T0, LoggedBandEntry(), 2.0);
  // The velocity response holds the commanded 100 mm/s within 2 % while
  // the plan cruises; Tight settles sooner than Default.
  EXPECT_NEAR(CruiseVelocity(100.0), 100.0, 2.0);
  EXPECT_LT(tight.Tp - tight.T0, def.Tp - def.T0);
  // The comparison curve re-plotted under the new run; the settling time
  // as a band from the plan's end.
  CMonitSrvBuf& chart = *page->Engine();
  EXPECT_GT(chart.GetPointCount(5), 100);
  w->Ctrl<QCheckBox>("chkDspTimeCnvrgnc")->click();
  double b0 = 0, b1 = 0;
  chart.GetSelBand(&b0, &b1);
  EXPECT_NEAR(b0, tight.TimePlanRun, 1e-6);
  EXPECT_NEAR(b1 - b0, tight.TimeSettle, 1e-6);
  Shot(QStringLiteral("tuning-testrun.png"));
  // The cycle-time calculator from the test-run page: a child window of the
  // main window's MDI area; closing the tuning window closes it first.
  Click("spdbtnDspFormTactTimeCalc");
  EXPECT_EQ(ToolErrors(), std::vector<int>{});
  tact::TTactTimeCalcForm* calc = tact::TactTimeCalcForm();
  ASSERT_NE(calc, nullptr);
  auto* calcSub = qobject_cast<QMdiSubWindow*>(calc->parentWidget());
  ASSERT_NE(calcSub, nullptr);
  EXPECT_EQ(calcSub->mdiArea(), main->MdiArea());
  EXPECT_FALSE(w->Ctrl("spdbtnNext")->isEnabled());
  std::printf("band entry after the move's start: default %.0f ms, tight %.0f ms\n", def.Tp - def.T0,
              tight.Tp - tight.T0);
}

// A test run on the register axis a user gets from the simulator program
// ("--type AE30 --plant 14.2"): tuned with Default into set 1 (the
// transfer restarts the controller, which then asks for its MANU operation
// mode again), then run to its end without an error, long before its
// buffer is full.
TEST_F(TestRunAppE2e, ATestRunOnTheSimulatorsStandardAxis) {
  Open(true);
  ASSERT_FALSE(HasFatalFailure());
  TuneTo(RavCaption(101), true);
  ASSERT_FALSE(HasFatalFailure());
  const QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
  TestRun();
  ASSERT_FALSE(HasFatalFailure());
  // The transfer chose the 4CH monitoring mode and restarted the
  // controller, whose buffer came up with four channels; the engine read
  // that shape again, recorded the position, and the run ended when the
  // axis had settled, long before the buffer was full.
  EXPECT_EQ(page->Engine()->Core().GetMaxRecords(), 30000);
  EXPECT_TRUE(page->Seq()->Result().InBand);
  // Ended by the settled axis, not by a full buffer: told by what was
  // recorded, however long a busy machine took over it.
  EXPECT_LT(page->Engine()->Core().GetRecordsStored(), static_cast<uint32_t>(page->Engine()->Core().GetMaxRecords()))
      << "the run took " << t.elapsed() << " ms";
  std::printf("run %lld ms, band entry %.0f ms after the plan's start\n", static_cast<long long>(t.elapsed()),
              page->Seq()->Result().Tp - page->Seq()->Result().T0);
}

// A run the controller does not go along with says what failed beneath
// error 66: here the simulator refuses every maker command from the moment
// Start is clicked. The servo is on and the axis at home already, the move
// to the start is a register write; the recorder's channel setup is the
// first command whose refusal the program sees.
TEST_F(TestRunAppE2e, AFailedRunSaysWhichStepFailed) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  TuneTo(RavCaption(101));
  ASSERT_FALSE(HasFatalFailure());
  Set("edtTestRunStartPosition", "0.00");
  Set("edtTestRunEndPosition", "50.00");
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("refuse fc=0x45 code=3 count=-1", &f, &why)) << why;
  bus->AddFault(f);
  home.boxes.boxes.clear();
  Click("bitbtnTestRunStartTestRun");
  ASSERT_TRUE(page->Running());
  ASSERT_TRUE(RunEnds());
  bus->ClearFaults();
  EXPECT_EQ(ToolErrors(), std::vector<int>{66});
  // The error box (the safety-speed question may come before it).
  const QString shown = home.boxes.boxes.empty() ? QString() : home.boxes.boxes.back().text;
  EXPECT_EQ(shown, RavErrText(65) + QStringLiteral("\nﾓﾆﾀﾘﾝｸﾞのﾁｬﾝﾈﾙ設定に失敗しました。")) << shown.toStdString();
  EXPECT_EQ(page->Seq()->Fault().what, STestRunFault::kSetCh);
  EXPECT_TRUE(w->Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
  // The next run, with the controller willing again, goes through.
  TestRun();
}

}  // namespace
}  // namespace tavi
