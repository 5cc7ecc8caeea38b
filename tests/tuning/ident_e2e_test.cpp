// The identification through the tuning window as the main window's tuning
// action opens it, against the simulator on a pseudo-terminal: the plant
// carries a known payload, the window's own waveform engine and motion
// sequencer run the shuttle, the result panels, the load and the tuned
// gains that follow, and what closing the window writes back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QFile>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/RegImage.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "sim/SimKinematics.h"
#include "tests/app/AppTestUtil.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/IdentPlant.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

constexpr uint16_t kTuneModel = 0xAA02;  // model row 14: identification with 15,000 samples
constexpr uint32_t kFmntBefore = 0x00050001, kFmntIdent = 0x00010001;

class IdentWindowE2e : public test::SimRecorderRig {
 public:
  void SetUp() override {
    rav = RavWithDb();
    if (!rav) GTEST_SKIP() << "the tuning library did not load";
    SetRavLang(0);
    sim::SetSimClock([this] { return now.load(); });
    // Every question is answered Yes but the gain transfer's (No: the
    // controller keeps its gains) and, on closing, all but confirmation 7
    // (the restart after the write is left to the user).
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      if (closing && r.text != RavConfText(7)) return int(kIdNo);
      return (r.flags & 0xF) == kMbYesNoCancel ? int(kIdNo) : int(kIdYes);
    });
  }
  void TearDown() override {
    if (main) main->MdiArea()->closeAllSubWindows();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::SimRecorderRig::TearDown();
    SetMsgBoxHook({});
    sim::SetSimClock(nullptr);
    if (rav) RavFns() = *rav;
  }

  // The main window as the program starts, the controller with payload
  // kg on the pseudo-terminal, and the tuning window opened on axis 0.
  TVozAzuTuningForm* Open(double payload) {
    // As the program starts: it finds its folder itself.
    MainFormOptions opt;
    main = std::make_unique<TMainForm>(opt);
    EnvSetting.MthodAcqDatMonit = 2;  // no low-speed warning before the engine
    EnvSetting.SmplActive = 0;
    sim::SAxisConfig cfg = test::IdentPlantCfg(*rav, kTuneModel, payload, false, 15000);
    cfg.ActuatorSet[0] = uint32_t(test::kIdModel) | 2u << 16;  // lead No. 2: 10 mm
    cfg.ActuatorSet[1] = uint32_t(test::kIdStroke);
    Start(cfg);
    test::IdentStiffLoop(*Ctl());
    Ctl()->SetItemLong(7, 53, 0, kFmntBefore);
    test::InstallSimMap(0, *Ctl());
    PollStatus(true);
    test::AxisDialogAnswerer dlg(0);
    main->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
    QCoreApplication::processEvents();
    TVozAzuTuningForm* f = test::TuningWindow(*main);
    if (!f) return nullptr;
    for (QObject* o : f->findChildren<QObject*>())
      if (auto* p = dynamic_cast<TIdentPage*>(o)) page = p;
    return f;
  }

  // Simulated time in 10 ms steps: the engine runs as the replies come, the
  // page ticks every 100 ms, the motion sequencer every 50 ms and the
  // status poll every 80 ms.
  void RunFor(TVozAzuTuningForm& f, uint32_t ms) {
    CSrvBufCore& core = f.pMonitSrvBuf->Core();
    for (uint32_t t = 0; t < ms; t += 10) {
      StepSettled();
      Advance(now, 10);
      if (now % 80 == 0) PollStatus();
      if (now % 50 == 0) f.pCtrlMotion->OnTimer();
      if (now % 100 == 0) page->Tick();
      test::PumpUntil([] { return false; }, 0, [&core] { core.OnStateTimer(); });
      core.OnStateTimer();
    }
  }
  // Runs until the identification ends, at most clockMs of the test's clock.
  ::testing::AssertionResult RunToEnd(TVozAzuTuningForm& f, uint32_t clockMs) {
    return StepToEnd(
        now, clockMs, [this] { return page->Seq()->Running(); }, [&] { RunFor(f, 100); },
        [&] {
          return "step " + std::to_string(page->Seq()->Step()) + ", samples " +
                 std::to_string(f.pMonitSrvBuf->GetPointCount(0)) + ", " + test::EngineWhere(f.pMonitSrvBuf->Core());
        });
  }
  static void Set(TVozAzuTuningForm& f, const char* n, const QString& t) {
    if (auto* e = f.Ctrl<QLineEdit>(n)) e->setText(t);
    else if (auto* c = f.Ctrl<QComboBox>(n)) c->setCurrentIndex(c->findText(t));
  }
  static QString T(TVozAzuTuningForm& f, const char* n) {
    QWidget* c = f.Ctrl(n);
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    return qobject_cast<QLineEdit*>(c)->text();
  }
  static void Click(TVozAzuTuningForm& f, const char* n) { f.Ctrl<QAbstractButton>(n)->click(); }
  std::vector<int> ToolErrs() const { return test::RavToolCodes(boxes); }
  bool Asked(int conf) const {
    for (const MsgBoxRequest& b : boxes)
      if (b.text == RavConfText(conf)) return true;
    return false;
  }

  const RavEriZeviFnTbl* rav = nullptr;
  std::atomic<uint32_t> now{5000};
  test::TempHome home;
  std::unique_ptr<TMainForm> main;
  TIdentPage* page = nullptr;
  std::vector<MsgBoxRequest> boxes;
  bool closing = false;
};

TEST_F(IdentWindowE2e, TwoKilogramsIdentifiedTunedAndOnlyTheMonitoringParameterRestored) {
  TVozAzuTuningForm* f = Open(2.0);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(f->NoAxis, 0);
  ASSERT_NE(f->pCtrlMotion, nullptr);
  // The model page: the controller's actuator, its 10 mm lead, 400 mm.
  EXPECT_EQ(f->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentIndex(), test::kIdModel);
  Set(*f, "cmbSelectModelNewKindModelLead", QStringLiteral("10"));
  Set(*f, "edtSelectModelNewKindModelStroke", QStringLiteral("400"));
  Click(*f, "spdbtnNext");
  ASSERT_EQ(f->NoPage, 1) << (boxes.empty() ? "" : boxes.back().text.toStdString());
  // The chart sits on the page's graph panel.
  QWidget* graph = f->Ctrl("pnlMassTransportIdentificationGraph");
  EXPECT_TRUE(graph->isAncestorOf(f->pMonitSrvBuf->BasePanel()));

  // Identification: 10 mm to 110 mm at 200 mm/s, 0.3 G, expecting 2 kg.
  f->Ctrl<QRadioButton>("rdbMassTransportSystemIdentification")->setChecked(true);
  Set(*f, "edtMassTransportStartPosition", QStringLiteral("10.00"));
  Set(*f, "edtMassTransportEndPosition", QStringLiteral("110.00"));
  Set(*f, "edtMassTransportAcceleration", QStringLiteral("0.30"));
  Set(*f, "edtMassTransportDeceleration", QStringLiteral("0.30"));
  Set(*f, "edtMassTransportVelocity", QStringLiteral("200.00"));
  Set(*f, "edtMassTransport_MassTransport", QStringLiteral("2.000"));
  boxes.clear();
  Click(*f, "bitbtnMassTransportStartSystemIdentification");
  // The monitoring parameter asked for and written: cycle 1, mode 1.
  EXPECT_TRUE(Asked(3));
  ASSERT_TRUE(page->Seq() && page->Seq()->Running()) << (boxes.empty() ? "" : boxes.back().text.toStdString());
  EXPECT_EQ(uint32_t(Ctl()->ItemLong(7, 53)), kFmntIdent);
  EXPECT_FALSE(f->Ctrl("spdbtnNext")->isEnabled());
  // The run's chart: velocity +-1.05 x 200 mm/s, time 0 .. 15,500 ms.
  double lo = 0, hi = 0;
  f->pMonitSrvBuf->GetRangeY(&lo, &hi);
  EXPECT_DOUBLE_EQ(lo, -210);
  EXPECT_DOUBLE_EQ(hi, 210);
  EXPECT_DOUBLE_EQ(f->pMonitSrvBuf->Axis(kAxisBottom).max, 15500);

  // The recording's 15 s on the test's clock, its readout and the way to
  // the rest position, with room.
  ASSERT_TRUE(RunToEnd(*f, 60000));
  ASSERT_EQ(ToolErrs(), std::vector<int>{}) << boxes.back().text.toStdString();
  // Within 5 % of the simulator's total inertia; the recording drawn.
  const double truth = test::IdTruthInrtia(*rav, 2.0);
  EXPECT_NEAR(T(*f, "pnlMassTransport_Jt").toDouble(), truth, truth * 0.05);
  EXPECT_GE(f->pMonitSrvBuf->GetPointCount(0), 15000);
  EXPECT_GE(f->pMonitSrvBuf->GetPointCount(1), 15000);
  EXPECT_GT(f->pMonitSrvBuf->GetSeriesMaxY(0), 150);
  EXPECT_TRUE(f->Ctrl("spdbtnNext")->isEnabled());
  // The chart as a csv file through its button (the file dialog answered).
  QTemporaryDir out;
  QString filter;
  page->askCsvPath = [&](const QString& f) {
    filter = f;
    return out.filePath(QStringLiteral("ident.csv"));
  };
  Click(*f, "spdbtnSaveCsvBitmapMovResultSysIdentify");
  EXPECT_EQ(filter, QStringLiteral("ｼｽﾃﾑ同定ﾓﾆﾀﾘﾝｸﾞﾃﾞｰﾀ (*.csv)|*.csv"));
  EXPECT_EQ(ToolErrs(), std::vector<int>{});
  QFile csv(out.filePath(QStringLiteral("ident.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_GT(csv.readAll().count('\n'), 15000);
  // The page as the run left it, for docs/screenshots/ident.sh.
  const QString shots = qEnvironmentVariable("TAVI_SHOTS_DIR");
  if (!shots.isEmpty()) {
    EXPECT_TRUE(f->grab().save(shots + QStringLiteral("/tuning-ident.png")));
  }

  // The load taken over from it, and the gains tuned for it: those of
  // the same window with 2 kg typed in.
  Click(*f, "spdbtnNext");
  ASSERT_EQ(f->NoPage, 2) << (boxes.empty() ? "" : boxes.back().text.toStdString());
  TTuneWizard& z = *f->Wizard;
  EXPECT_NEAR(z.DatRcrdAdjsted.LoadCrrier, 2000, 100);
  const auto tuned = [&] {
    f->Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning")->setChecked(true);
    Set(*f, "cmbTuningMethodTuningRule", QStringLiteral("Tight"));
    Click(*f, "spdbtnNext");
    EXPECT_EQ(f->NoPage, 4) << (boxes.empty() ? "" : boxes.back().text.toStdString());
    return std::vector<double>{T(*f, "pnlTestRunGainTuned_PG").toDouble(),
                               T(*f, "pnlTestRunGainTuned_PrptnlLoopVel").toDouble(),
                               T(*f, "pnlTestRunGainTuned_IntgrlLoopVel").toDouble()};
  };
  const std::vector<double> identified = tuned();
  EXPECT_TRUE(f->Ctrl("pnlTestRunResultGraph")->isAncestorOf(f->pMonitSrvBuf->BasePanel()));
  Click(*f, "spdbtnBack");
  Click(*f, "spdbtnBack");
  ASSERT_EQ(f->NoPage, 1);
  EXPECT_TRUE(graph->isAncestorOf(f->pMonitSrvBuf->BasePanel()));  // back from the test-run page
  f->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  Set(*f, "edtMassTransportAssignment", QStringLiteral("2.000"));
  Click(*f, "spdbtnNext");
  ASSERT_EQ(f->NoPage, 2);
  const std::vector<double> typed = tuned();
  for (size_t i = 0; i < typed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(typed[i], 0);
    EXPECT_NEAR(identified[i], typed[i], typed[i] * 0.05);
  }

  // Closing offers to restore the monitoring parameter alone and changes
  // nothing else: the S-motion items that go with it are written back as
  // they are.
  const uint16_t fmnt = Ctl()->ItemAddr(7, 53);
  std::map<uint32_t, uint32_t> before;  // address -> value of region 8
  for (int item = 0; item < 200; ++item)
    if (const uint16_t a = Ctl()->ItemAddr(8, item)) before[a] = Ctl()->ItemLong(8, item);
  {
    std::lock_guard<std::mutex> g(m);
    frames.clear();
  }
  boxes.clear();
  closing = true;
  f->parentWidget()->close();
  QCoreApplication::processEvents();
  // Confirmation 7 first (then the write's restart offer, declined); the
  // S-motion items are not asked about.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, RavConfText(7));
  EXPECT_FALSE(Asked(27));
  EXPECT_EQ(uint32_t(Ctl()->ItemLong(7, 53)), kFmntBefore);
  const std::vector<test::Frame> writes = Frames(0x10);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0].start, fmnt);
  for (int item = 0; item < 200; ++item)
    if (const uint16_t a = Ctl()->ItemAddr(8, item)) {
      EXPECT_EQ(Ctl()->ItemLong(8, item), before[a]) << item;
    }
}

}  // namespace
}  // namespace tavi
