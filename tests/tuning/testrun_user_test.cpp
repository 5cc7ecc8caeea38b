// The test run as a new user meets it: the program started as its entry
// starts it (the link, the connection scan, the main window's own timers),
// a settings file that names only the port device (as scripts/run.sh
// writes it), the simulator program with its own defaults, and every
// question answered as a user does. The window is the one the main
// window's tuning action opens; the run must end by itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"
#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/tool/FranaForms.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/SimProgram.h"
#include "tests/scan/ScanLine.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "sim/SimPlant.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "link/MotionSeq.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

namespace tavi {
namespace {

struct SUserCase {
  const char* name;
  std::vector<const char*> simArgs;
  int method;  // the acquisition method the user chose in the settings (0: as a new user has it)
  bool identOffered = true;  // the controller's model row offers the load identification
  bool viaTestRun = false;   // the test-run page visited before the identification
  int storedModel = -1;      // the actuator setting the controller holds: model No. (-1 none) and stroke
  int storedStroke = 0;
  // The identification stopped with the page's Stop button once its chart
  // holds as many samples as the model's evaluation needs (else the run
  // ends by itself once the controller's buffer is full and read).
  bool stopAtLeast = false;
  const char* typedLoad = nullptr;  // the carrier load typed (kg) in place of the identification
};
void PrintTo(const SUserCase& c, std::ostream* os) { *os << c.name; }

class NewUserTestRun : public ::testing::TestWithParam<SUserCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(RavWithDb(), nullptr);
    QStringList args;
    for (const char* a : GetParam().simArgs) args << QString::fromLatin1(a);
    ASSERT_TRUE(sim.Start(args)) << "the simulator did not start";
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    QString settings = QStringLiteral("PortDev:%1\r\n").arg(sim.link);
    if (GetParam().method != 0) settings += QStringLiteral("IndexMthodAcqDatMonit:%1\r\n").arg(GetParam().method);
    home.WriteSettings(settings);
    // As the program's entry does.
    InstallLink();
    InstallScanHooks();
    InstallSrvBufHooks();
    // Every window a user meets on the way, answered as a user does.
    QObject::connect(&modal, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) return;
      if (auto* d = qobject_cast<TSlctModeManuForm*>(m)) {
        ++manuAnswered;
        d->accept();
      } else if (auto* d = qobject_cast<TLowSpeedWarnForm*>(m)) {
        d->btnYes->click();
      } else if (auto* d = qobject_cast<TSlctAxisRavEriZeviForm*>(m)) {
        d->rbOnLine->setChecked(true);
        d->rbOnLineClick();
        axesListed = d->cmbNoAxis->count();
        d->cmbNoAxis->setCurrentText(QStringLiteral("0"));
        d->btnOkClick();
        if (d->isVisible()) d->btnCancelClick();
      } else if (auto* d = qobject_cast<TSlctModeMonitRavEriZeviForm*>(m)) {
        d->btnYes->click();  // the mode it offers
      }
    });
    modal.start(5);
    w = std::make_unique<TMainForm>(MainFormOptions{});
    InstallSrvBufWindows(*w);
    w->show();
    ASSERT_TRUE(test::WaitScanFound(
        *w, [this] { return test::ScanMark{manuAnswered, scans.scansEnded}; }, {}, sim.axes,
        [this] { return test::AxisTreeNodes(*w); }, 30000, &sim.late));
    ASSERT_NE(IsAxisCnct(0), 0);
    // A user first answers what the main window asks after the connection:
    // switching the enable function off (its jobs, then the restart
    // question), then the MANU operation mode; only then the tuning tool.
    ASSERT_TRUE(test::WaitFor(
        [&] {
          const bool enblAsked = home.boxes.Shown(MsgTextAbs(1892));
          const bool enblDone = home.boxes.Shown(MsgText(213)) || home.boxes.Shown(MsgText(405));
          return manuAnswered > 0 && (!enblAsked || enblDone) && !QApplication::activeModalWidget();
        },
        60000))
        << "start-up questions: enable function asked " << home.boxes.Shown(MsgTextAbs(1892)) << ", restart asked "
        << home.boxes.Shown(MsgText(213)) << ", MANU mode chosen " << manuAnswered;
    // A display server without a window manager keeps the window where it
    // stood: here the test does what the manager would (maximised); without
    // a display, as maximised on a screen of 1280 x 800.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      w->setGeometry(w->screen()->availableGeometry());
    else
      w->resize(1280, 800);
  }
  void TearDown() override {
    modal.stop();
    if (w) {
      for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
      w->close();
    }
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RavFns() = *Rav();
  }

  void Shot(const QString& name) const { test::ShotOfScreen(w.get(), name); }

  // The carrier-load page's side of a tuning window.
  static TIdentPage* IdentPageOf(TVozAzuTuningForm* t) {
    for (QObject* o : t->findChildren<QObject*>())
      if (auto* p = dynamic_cast<TIdentPage*>(o)) return p;
    return nullptr;
  }
  // An item of axis 0 as the program's register image holds it.
  static int32_t AxisItem(MapItemRef r) {
    int32_t v = 0;
    GetMapItemLong(0, r.Area, r.Item, 0, &v);
    return v;
  }
  // Runs the event loop until until() holds or ms pass. It sleeps until
  // the next event (the dialog answerer's timer comes every 5 ms) rather
  // than spin: on a machine of two cores a spinning test would take a core
  // from the program's line thread and the simulator for the minutes of an
  // identification.
  static bool Pump(const std::function<bool()>& until, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!until()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
  }

  // Waits while a run goes on (running()) and moves (its mark: its step,
  // its samples, its engine's state and records); a run that stood still
  // longer than it may on its own fails, naming where it stood and what the
  // simulator last took in and answered.
  ::testing::AssertionResult WhileMoving(const char* what, const std::function<bool()>& running,
                                         const std::function<std::string()>& mark) {
    return test::RunWhileMoving(what, running, mark, [this] {
      return test::SimLastText(sim.late) + "; boxes " + home.boxes.Texts();
    });
  }
  // The page's identification, while more() holds.
  ::testing::AssertionResult WhileIdentMoves(TIdentPage* p, const std::function<bool()>& more = [] { return true; }) {
    return WhileMoving(
        "the identification", [&] { return p->Seq()->Running() && more(); },
        [p] { return test::RunMark(p->Seq()->Step(), p->Engine()); });
  }
  // The page's test run.
  ::testing::AssertionResult WhileTestRunMoves(TTestRunPage* p) {
    return WhileMoving(
        "the test run", [p] { return p->Running(); }, [p] { return test::RunMark(int(p->Seq()->Step()), p->Engine()); });
  }

  test::SimProgram sim;
  test::TempHome home;
  std::unique_ptr<TMainForm> w;
  QTimer modal;
  test::ScanEndCounter scans;
  int axesListed = -1;
  int manuAnswered = 0;
};

// Tuned as a new user tunes (the actuator with the controller's 10 mm lead
// and its 300 mm stroke, 5 kg, the standard control band, the gains into
// set 1, every question answered Yes, the restarts done), the test run with
// the page's own settings ends by itself with its settling time, and the
// recording holds the whole run: the move to the end and the one back to
// the rest position, and the axis at rest there. The page stands whole on
// the screen with its chart.
TEST_P(NewUserTestRun, TheRunEndsByItself) {
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  auto* page = t->findChild<TTestRunPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(int(EnvSetting.MthodAcqDatMonit), GetParam().method);
  // Model page: the first linear actuator with the controller's lead (LEAD,
  // 10 mm) and a 300 mm stroke.
  const int32_t lead = AxisItem(mi::LEAD);
  ASSERT_EQ(lead, 1000);
  ASSERT_TRUE(test::ChooseLinearModel(t, *Rav(), lead / 100.0, 300));
  t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_EQ(t->NoPage, 1);
  t->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  t->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_EQ(t->NoPage, 2);
  EXPECT_TRUE(t->Ctrl<QRadioButton>("rdbTuningMethodSetStandardControlZone")->isChecked());
  t->Ctrl<QComboBox>("cmbNoGainAdjsting")->setCurrentIndex(1);
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_TRUE(Pump([&] { return t->NoPage == 4; }, 30000)) << t->NoPage;
  home.boxes.boxes.clear();
  t->Ctrl<QAbstractButton>("bitbtnTestRunStartTestRun")->click();
  ASSERT_TRUE(page->Running()) << home.boxes.Texts();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(WhileTestRunMoves(page));
  EXPECT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{})
      << "failed: " << int(page->Seq()->Fault().what) << " how " << int(page->Seq()->Fault().how);
  // The settling time.
  const STestRunResult& r = page->Seq()->Result();
  EXPECT_TRUE(r.InBand);
  EXPECT_GT(r.LabelMs, 0);
  EXPECT_EQ(page->Engine()->InfoBox().text, QStringLiteral("PEND:%1[msec]").arg(r.LabelMs));
  EXPECT_GT(page->Runs(), 0);
  // The whole run in the recording: the plan's two moves, each back to
  // zero, then the axis at rest at the rest position (0.30 mm inside the
  // minus soft limit) within its band (0.10 mm).
  const CMonitSrvBuf& rec = *page->Engine();
  std::vector<double> x, pos, plan;
  for (int64_t i = 0; i < std::min(rec.GetPointCount(2), rec.GetPointCount(3)); ++i) {
    double px = 0, py = 0, qx = 0, qy = 0;
    rec.GetPoint(2, i, &px, &py);
    rec.GetPoint(3, i, &qx, &qy);
    x.push_back(px), pos.push_back(py), plan.push_back(qy);
  }
  int moves = 0;
  double lastMoveEnd = 0;
  for (size_t i = 1; i < plan.size(); ++i) {
    if (plan[i - 1] != 0 && plan[i] == 0) ++moves, lastMoveEnd = x[i];
  }
  EXPECT_EQ(moves, 2);
  ASSERT_FALSE(x.empty());
  EXPECT_GE(x.back(), lastMoveEnd + 400);
  const double rest = (AxisItem(mi::LIML) + 30) / 100.0;
  EXPECT_NEAR(pos.back(), rest, 0.10);
  // Ended by what the recording shows, long before the controller's
  // buffer (30 s) was read out: judged on the recording's own clock, which
  // a loaded machine does not stretch.
  EXPECT_LT(x.back(), 25000) << "the recording was read to its buffer's end";
  std::printf("run %lld ms, %s, recorded %.0f ms\n", static_cast<long long>(clock.elapsed()),
              page->Engine()->InfoBox().text.toStdString().c_str(), x.back());
  EXPECT_TRUE(t->Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
  Shot(QStringLiteral("testrun-") + QString::fromLatin1(GetParam().name));
  // The page whole, the chart's tool bar above the chart with every command
  // in sight (its own CSV button is hidden on this page), the chart large
  // enough to read.
  test::ExpectWhole(t);
  EXPECT_TRUE(t->Ctrl("spdbtnSaveCsvBitmapTestRunResult")->isHidden());
  for (const char* n : {"spdbtnZoomInLeftAxisTestRunResult",
                        "spdbtnZoomOutLeftAxisTestRunResult", "spdbtnZoomInBottomAxisTestRunResult",
                        "spdbtnZoomOutBottomAxisTestRunResult", "spdbtnSaveBsmks", "spdbtnOpenBsmks",
                        "rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult"})
    EXPECT_TRUE(test::SeenOnScreen(t->Ctrl(n))) << n;
  test::ExpectChart(t->Ctrl("pnlTestRunResultGraph"), 600, 300);
  // The cycle-time calculator opens from here inside the work area, in front.
  t->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  tact::TTactTimeCalcForm* calc = tact::TactTimeCalcForm();
  ASSERT_NE(calc, nullptr) << ::testing::PrintToString(test::RavToolCodes(home.boxes.boxes));
  auto* calcSub = qobject_cast<QMdiSubWindow*>(calc->parentWidget());
  ASSERT_NE(calcSub, nullptr);
  ASSERT_TRUE(test::WaitFor([&] { return calcSub->isVisible(); }, 3000));
  EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(calcSub->geometry()))
      << calcSub->x() << "," << calcSub->y() << " " << calcSub->width() << "x" << calcSub->height() << " in "
      << w->MdiArea()->viewport()->width() << "x" << w->MdiArea()->viewport()->height();
  EXPECT_EQ(w->MdiArea()->activeSubWindow(), calcSub);
  Shot(QStringLiteral("cycletime-") + QString::fromLatin1(GetParam().name));
}

// The two tools on the program's own screen (1280 x 800 without a display):
// each window wholly inside the work area the main window leaves, whole as
// it opens (no scroll bar, every control of its page in sight, its charts
// large enough to read), and the window just opened in front and active,
// over the one the user came from.
class ToolWindowsOnScreen : public NewUserTestRun {
 protected:
  static bool InsideArea(QMdiSubWindow* sub) {
    return sub && sub->mdiArea() && sub->mdiArea()->viewport()->rect().contains(sub->geometry());
  }
  static bool InFront(QMdiSubWindow* sub) {
    const auto order = sub->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    return !order.isEmpty() && order.last() == sub && sub->mdiArea()->activeSubWindow() == sub;
  }
  static void CheckReach(QWidget* window, const std::vector<QWidget*>& commands) {
    for (QWidget* c : commands) {
      ASSERT_NE(c, nullptr);
      test::ScrollIntoView(c);
      EXPECT_TRUE(test::SeenOnScreen(c)) << window->metaObject()->className() << " " << c->objectName().toStdString();
    }
  }
};

TEST_P(ToolWindowsOnScreen, InsideTheWorkAreaAndInFront) {
  // The frequency tool on the controller's axis, then the tuning window.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TFranaSlctDatForm*>(QApplication::activeModalWidget());
    if (!d) return;
    answer.stop();
    d->rbCtl->click();
    d->btnOk->click();
  });
  answer.start(5);
  ASSERT_TRUE(test::WaitFor([this] { return w->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 5000));
  w->Act(QStringLiteral("ParaFrana"))->trigger();
  answer.stop();
  TFranaMainForm* frana = FranaMainForm();
  ASSERT_NE(frana, nullptr) << home.boxes.boxes.size();
  auto* franaSub = qobject_cast<QMdiSubWindow*>(frana->parentWidget());
  ASSERT_TRUE(test::WaitFor([&] { return franaSub && InFront(franaSub); }, 3000));
  EXPECT_TRUE(InsideArea(franaSub));
  Shot(QStringLiteral("frequency"));
  // Whole as it opens: every control of its sampling page in sight without
  // scrolling, both charts large enough to read.
  std::vector<QWidget*> controls;
  for (QWidget* c : frana->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c);
    if (control && c->isVisible() && !qobject_cast<QComboBox*>(c->parentWidget())) controls.push_back(c);
  }
  EXPECT_GE(controls.size(), 30u);
  test::ExpectWhole(frana, controls);
  test::ExpectChart(frana->pnlChartDatSmpl, 400, 200);
  test::ExpectChart(frana->pnlChartDatTrgtFft, 400, 200);
  CheckReach(frana, {frana->sbtnStartSmpl, frana->sbtnExecFft, frana->sbtnFullScaleDatSmpl,
                     frana->sbtnFullScaleDatTrgtFft, frana->EdtVal[kEdtMaxXSmpl], frana->EdtVal[kEdtMinYTrgt],
                     frana->tbtnSaveFile});

  // One tool at a time: the frequency tool closes; another window is the
  // active one when the tuning window opens.
  franaSub->close();
  ASSERT_TRUE(test::WaitFor([] { return FranaMainForm() == nullptr; }, 3000));
  QMdiSubWindow* other = w->MdiArea()->addSubWindow(new QLabel(QStringLiteral("editor")));
  other->show();
  w->MdiArea()->setActiveSubWindow(other);
  ASSERT_TRUE(InFront(other));
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  auto* tuningSub = qobject_cast<QMdiSubWindow*>(t->parentWidget());
  ASSERT_TRUE(test::WaitFor([&] { return InFront(tuningSub); }, 3000)) << "the tuning window stays behind";
  EXPECT_TRUE(InsideArea(tuningSub));
  test::ExpectWhole(t);
  std::vector<QWidget*> commands;
  for (const char* n : {"spdbtnNext", "spdbtnDspFormTactTimeCalc", "edtSelectModelNewKindModelStroke",
                        "cmbSelectModelNewKindModel"})
    commands.push_back(t->Ctrl(n));
  CheckReach(t, commands);
  Shot(QStringLiteral("tuning"));
}

INSTANTIATE_TEST_SUITE_P(Sim, ToolWindowsOnScreen,
                         ::testing::Values(SUserCase{"AE30Plant", {"--type", "AE30", "--plant", "14.2"}, 0}),
                         [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

const SUserCase kCases[] = {
    {"AE30Plant", {"--type", "AE30", "--plant", "14.2"}, 0},
    {"AE30PlantMiddle", {"--axes", "1", "--type", "AE30", "--plant", "14.2"}, 1},
    {"AE30PlantLow", {"--axes", "1", "--type", "AE30", "--plant", "14.2"}, 2},
    {"AE30", {"--axes", "1", "--type", "AE30"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Sim, NewUserTestRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

// The tuning window opened from the main window on a controller as the
// simulator starts it: no actuator stored (or none the tuning data name)
// is no news to a user who has not chosen one, so the window opens without
// a box; an actuator of the tuning data stored in the controller is chosen
// on the model page, also without a box.
class NewUserOpensTuning : public NewUserTestRun {};

TEST_P(NewUserOpensTuning, NoBoxAboutTheControllersActuator) {
  const SUserCase& c = GetParam();
  home.boxes.boxes.clear();
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed << ": " << home.boxes.Texts();
  EXPECT_EQ(home.boxes.Texts(), "") << c.name;
  EXPECT_FALSE(home.boxes.Shown(RavConfText(29)));
  EXPECT_EQ(t->NoPage, 0);
  if (c.storedModel >= 0) {
    char16_t buf[256] = {};
    ASSERT_EQ(Rav()->GetStrTypeActuatorRavEriZevi(c.storedModel, buf, 255), 0);
    EXPECT_EQ(t->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentText(), QString::fromUtf16(buf));
    EXPECT_EQ(t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->text(), QString::number(c.storedStroke));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sim, NewUserOpensTuning,
    ::testing::Values(SUserCase{"AC30Plant", {"--type", "AC30", "--plant", "14.2"}, 0},
                      SUserCase{"AE30Plant", {"--type", "AE30", "--plant", "14.2"}, 0},
                      SUserCase{"StoredActuator", {"--axes", "1", "--type", "AA02", "--actuator", "0,2,300"}, 0, true,
                                false, 0, 300}),
    [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

// The gain set a new user picks on the method page with the arrow keys is
// the one the tuned gains are for: the transfer asks for it, the test-run
// page names the set the gains went into ("-" when the user kept them out
// of the controller) and the save page offers that set's gains as the
// ones before tuning.
class NewUserGainSet : public NewUserTestRun {
 protected:
  static void Key(QWidget* c, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(c, &press);
    QCoreApplication::sendEvent(c, &release);
  }
};

TEST_P(NewUserGainSet, TheChosenSetIsTheTunedGainsSet) {
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  const int32_t lead = AxisItem(mi::LEAD);
  ASSERT_TRUE(test::ChooseLinearModel(t, *Rav(), lead / 100.0, 300));
  t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_EQ(t->NoPage, 1) << home.boxes.Texts();
  t->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  t->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_EQ(t->NoPage, 2) << home.boxes.Texts();
  auto* sets = t->Ctrl<QComboBox>("cmbNoGainAdjsting");
  ASSERT_EQ(sets->count(), 4);
  auto* shown = t->Ctrl<QLabel>("pnlTestRunNoGainAdjsted");
  const struct {
    const char* what;
    int downs;       // arrow-down presses from the item the page selects (set 1)
    int answer;      // to the transfer question
    QString wantShown;
    int wantTestRunSet;
  } passes[] = {
      {"set 2, transferred", 1, kIdYes, QStringLiteral("2"), 2},
      {"set 3, kept out of the controller", 2, kIdNo, QStringLiteral("-"), 0},
  };
  for (const auto& p : passes) {
    SCOPED_TRACE(p.what);
    ASSERT_EQ(t->NoPage, 2);
    EXPECT_EQ(sets->currentIndex(), 1);
    sets->setFocus();
    for (int i = 0; i < p.downs; ++i) Key(sets, Qt::Key_Down);
    const int set = 1 + p.downs;
    ASSERT_EQ(sets->currentText(), QString::number(set));
    home.boxes.boxes.clear();
    home.boxes.answer = p.answer;
    t->Ctrl<QAbstractButton>("spdbtnNext")->click();
    home.boxes.answer = kIdYes;
    ASSERT_TRUE(Pump([&] { return t->NoPage == 4; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
    EXPECT_TRUE(home.boxes.Shown(QString(RavConfText(15)).replace(QStringLiteral("%hd"), QString::number(set))))
        << home.boxes.Texts();
    EXPECT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{}) << home.boxes.Texts();
    // The test-run page shows the tuned gains with the set they went into.
    EXPECT_EQ(t->Ctrl<QComboBox>("cmbTestRunGainDsp")->currentText(), RavCaption(25));
    EXPECT_TRUE(test::SeenOnScreen(shown));
    EXPECT_EQ(shown->text(), p.wantShown);
    EXPECT_EQ(t->Ctrl<QComboBox>("cmbNoGainTestRun")->currentIndex(), p.wantTestRunSet);
    // On to the save page: the chosen set's gains as the gains before tuning.
    t->Ctrl<QAbstractButton>("spdbtnNext")->click();
    ASSERT_TRUE(Pump([&] { return t->NoPage == 5; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
    EXPECT_EQ(t->Ctrl<QComboBox>("cmbNoGain")->currentText(), QString::number(set));
    // Back to the method page for the next pass.
    t->Ctrl<QAbstractButton>("spdbtnBack")->click();
    ASSERT_TRUE(Pump([&] { return t->NoPage == 4; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
    t->Ctrl<QAbstractButton>("spdbtnBack")->click();
    ASSERT_TRUE(Pump([&] { return t->NoPage == 2; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, NewUserGainSet,
                         ::testing::Values(SUserCase{"AE30Plant", {"--type", "AE30", "--plant", "14.2"}, 0}),
                         [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

// The load identification as a new user runs it on the simulator as its
// options start it (its plant's own mass, friction and force per ampere):
// the actuator with the controller's lead (10 mm) and a 300 mm stroke, the
// page's fastest pattern from 0 to 300 mm, Start, every question answered
// Yes; straight from the model page, or after the user went on to the
// test-run page with a typed load and came back. Straight, the run
// shuttles the axis until the controller's buffer is full and read (a
// minute of motion, read at one chunk of the page window per tick of the
// waveform engine: half a minute more on a quiet machine, minutes beside
// load) and ends by itself; the other way the user presses Stop once the
// chart holds the samples the evaluation needs (the model's least number),
// the shortest identification the page evaluates. Then the three panels
// hold the plant's inertia and friction as the library reads them, the
// same on either way: the chart's current in percent of the controller's
// rated current (MCUR), taken as that share of the actuator's rated current
// times its torque constant, so each value is the plant's own (total mass,
// viscous friction of both masses, Coulomb friction of both) times
// r x seen, with r = lead / 2 pi and seen = kt x rated / (NPerAmp x MCUR)
// (Dm: times seen alone).
class NewUserIdent : public NewUserTestRun {};

TEST_P(NewUserIdent, FindsThePlantsInertiaAndFriction) {
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  TIdentPage* page = IdentPageOf(t);
  ASSERT_NE(page, nullptr);
  const int32_t lead = AxisItem(mi::LEAD);
  ASSERT_EQ(lead, 1000);
  ASSERT_TRUE(test::ChooseLinearModel(t, *Rav(), lead / 100.0, 300));
  // The sample data's actuator of that lead, its torque constant and
  // rated current.
  ASSERT_EQ(t->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentText(), QStringLiteral("SL28-S"));
  constexpr double kKt = 0.021, kRatedA = 1.2;
  t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
  t->Ctrl<QAbstractButton>("spdbtnNext")->click();
  ASSERT_EQ(t->NoPage, 1);
  auto* ident = t->Ctrl<QRadioButton>("rdbMassTransportSystemIdentification");
  if (!GetParam().identOffered) {
    // The controller's model row has no identification: the page offers
    // only the typed load.
    EXPECT_FALSE(ident->isEnabled());
    EXPECT_TRUE(t->Ctrl<QRadioButton>("rdbMassTransportAssignment")->isChecked());
    return;
  }
  if (GetParam().viaTestRun) {
    // A typed load, the standard band, on to the test run; then back.
    t->Ctrl<QRadioButton>("rdbMassTransportAssignment")->click();
    t->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
    t->Ctrl<QAbstractButton>("spdbtnNext")->click();
    ASSERT_EQ(t->NoPage, 2) << home.boxes.Texts();
    t->Ctrl<QAbstractButton>("spdbtnNext")->click();
    ASSERT_TRUE(Pump([&] { return t->NoPage == 4; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
    t->Ctrl<QAbstractButton>("spdbtnBack")->click();
    ASSERT_TRUE(Pump([&] { return t->NoPage == 2; }, 30000)) << t->NoPage << " " << home.boxes.Texts();
    t->Ctrl<QAbstractButton>("spdbtnBack")->click();
    ASSERT_EQ(t->NoPage, 1) << home.boxes.Texts();
  }
  ASSERT_TRUE(ident->isEnabled());
  ident->click();
  t->Ctrl<QLineEdit>("edtMassTransportStartPosition")->setText(QStringLiteral("0"));
  t->Ctrl<QLineEdit>("edtMassTransportEndPosition")->setText(QStringLiteral("300"));
  t->Ctrl<QAbstractButton>("bitbtnSetPtnRunFastestSysIdentify")->click();
  ASSERT_FALSE(t->Ctrl<QLineEdit>("edtMassTransportVelocity")->text().isEmpty()) << home.boxes.Texts();
  home.boxes.boxes.clear();
  t->Ctrl<QAbstractButton>("bitbtnMassTransportStartSystemIdentification")->click();
  ASSERT_TRUE(Pump([&] { return page->Seq() && page->Seq()->Running(); }, 30000)) << home.boxes.Texts();
  QElapsedTimer clock;
  clock.start();
  if (GetParam().stopAtLeast) {
    // The chart's time axis past the least number of samples, as the user
    // watches it; then Stop.
    const int least = page->RunOfPage().MinSmpl;
    ASSERT_GT(least, 0);
    ASSERT_TRUE(WhileIdentMoves(page, [&] { return page->Engine()->GetPointCount(0) < least; }))
        << "fewer than " << least << " samples";
    ASSERT_TRUE(page->Seq()->Running()) << home.boxes.Texts();
    auto* stop = t->Ctrl<QAbstractButton>("bitbtnMassTransportStopSystemIdentification");
    ASSERT_TRUE(stop->isEnabled());
    EXPECT_TRUE(test::SeenOnScreen(stop));
    stop->click();
  }
  ASSERT_TRUE(WhileIdentMoves(page));
  std::printf("identification %lld ms, %lld samples\n", static_cast<long long>(clock.elapsed()),
              static_cast<long long>(page->Engine()->GetPointCount(0)));
  EXPECT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{}) << home.boxes.Texts();
  const auto panel = [&](const char* n) {
    QWidget* c = t->Ctrl(n);
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text().toDouble();
    return qobject_cast<QLineEdit*>(c)->text().toDouble();
  };
  const double jt = panel("pnlMassTransport_Jt"), bm = panel("pnlMassTransport_Bm"), dm = panel("pnlMassTransport_Dm");
  std::printf("Jt %.9f Bm %.9f Dm %.6f\n", jt, bm, dm);
  const sim::SPlantConfig plant;
  const int32_t mcur = AxisItem(mi::MCUR);
  ASSERT_GT(mcur, 0);
  const double r = lead * 1e-5 / (2 * M_PI), seen = kKt * kRatedA / (plant.NPerAmp * mcur * 1e-3);
  const double jtPlant = plant.MassTotal() * r * seen, bmPlant = 2 * plant.Viscous * r * seen,
               dmPlant = 2 * plant.Coulomb * seen;
  EXPECT_NEAR(jt, jtPlant, jtPlant * 0.05);
  EXPECT_NEAR(bm, bmPlant, bmPlant * 0.3);
  EXPECT_NEAR(dm, dmPlant, dmPlant * 0.3);
  EXPECT_TRUE(t->Ctrl("spdbtnNext")->isEnabled());
  Shot(QStringLiteral("ident-") + QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Sim, NewUserIdent,
    ::testing::Values(SUserCase{"AC30Plant", {"--type", "AC30", "--plant", "14.2"}, 0},
                      SUserCase{"AC30PlantAfterTestRun", {"--type", "AC30", "--plant", "14.2"}, 0, true, true, -1, 0,
                                true},
                      SUserCase{"AE30Plant", {"--type", "AE30", "--plant", "14.2"}, 0, false}),
    [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

// The fastest test run as a new user reaches it on the simulator as the
// README starts it with an AC30 and its plant: the first actuator of the
// list with its first lead and a 300 mm stroke; the load identified on the
// carrier-load page (the page's fastest pattern from 0 to 300 mm, Stop once
// the chart holds what the evaluation needs; the load found varies from run
// to run by some grams), or typed as an identification gave it (5.821 kg:
// the velocity limit for it ends in a third decimal of 8); tuned by hand on
// the manual page from the standard band's gains (one step of the first
// adjuster that moves); the gains transferred with every question answered
// Yes. The test-run page as Next fills it: Start runs it without a box to
// its end, and the cycle-time window opened from the page computes its
// first pattern, filled by itself, without a box.
class NewUserFastestRun : public NewUserTestRun {};

TEST_P(NewUserFastestRun, ThePatternThePageFillsRuns) {
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  TIdentPage* ident = IdentPageOf(t);
  ASSERT_NE(ident, nullptr);
  auto* page = t->findChild<TTestRunPage*>();
  ASSERT_NE(page, nullptr);
  auto next = [&](int to) {
    t->Ctrl<QAbstractButton>("spdbtnNext")->click();
    return Pump([&] { return t->NoPage == to; }, 30000);
  };
  // Model page: the first actuator of the list with its first lead.
  ASSERT_TRUE(test::ChooseLinearModel(t, *Rav(), 0, 300));
  t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
  ASSERT_TRUE(next(1)) << home.boxes.Texts();
  // Carrier-load page: the load identified, or typed.
  if (const char* typed = GetParam().typedLoad) {
    t->Ctrl<QRadioButton>("rdbMassTransportAssignment")->click();
    t->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QString::fromLatin1(typed));
  } else {
    t->Ctrl<QRadioButton>("rdbMassTransportSystemIdentification")->click();
    t->Ctrl<QLineEdit>("edtMassTransportStartPosition")->setText(QStringLiteral("0"));
    t->Ctrl<QLineEdit>("edtMassTransportEndPosition")->setText(QStringLiteral("300"));
    t->Ctrl<QAbstractButton>("bitbtnSetPtnRunFastestSysIdentify")->click();
    home.boxes.boxes.clear();
    t->Ctrl<QAbstractButton>("bitbtnMassTransportStartSystemIdentification")->click();
    ASSERT_TRUE(Pump([&] { return ident->Seq() && ident->Seq()->Running(); }, 30000)) << home.boxes.Texts();
    // Stop once the chart holds what the evaluation needs.
    const int least = ident->RunOfPage().MinSmpl;
    ASSERT_TRUE(WhileIdentMoves(ident, [&] { return ident->Engine()->GetPointCount(0) < least; }));
    if (ident->Seq()->Running()) t->Ctrl<QAbstractButton>("bitbtnMassTransportStopSystemIdentification")->click();
    ASSERT_TRUE(WhileIdentMoves(ident));
    ASSERT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{}) << home.boxes.Texts();
  }
  ASSERT_TRUE(next(2)) << home.boxes.Texts();
  const int32_t load = t->Wizard->DatRcrdAdjsted.LoadCrrier;
  // Method page: by hand, from the standard band's gains.
  t->Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->click();
  auto* base = t->Ctrl<QComboBox>("cmbTuningMethodBaseGain");
  base->setCurrentIndex(base->findText(RavCaption(224)));
  ASSERT_GE(base->currentIndex(), 0);
  home.boxes.boxes.clear();
  ASSERT_TRUE(next(3)) << home.boxes.Texts();
  QScrollBar* adjuster = nullptr;
  for (const char* s : tune::kAdjstrSuffix) {
    auto* bar = t->Ctrl<QScrollBar>(QStringLiteral("slbManualTuningSetting") + QString::fromLatin1(s));
    if (bar && bar->isEnabled() && bar->value() < bar->maximum()) {
      adjuster = bar;
      break;
    }
  }
  ASSERT_NE(adjuster, nullptr);
  adjuster->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  home.boxes.boxes.clear();
  ASSERT_TRUE(next(4)) << home.boxes.Texts();
  EXPECT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{}) << home.boxes.Texts();
  // The test-run page as Next filled it.
  const QString vel = t->Ctrl<QLineEdit>("edtTestRunVelocity")->text();
  std::printf("load %d g; the page fills %s mm/s\n", load, vel.toUtf8().constData());
  ASSERT_FALSE(vel.isEmpty());
  home.boxes.boxes.clear();
  t->Ctrl<QAbstractButton>("bitbtnTestRunStartTestRun")->click();
  EXPECT_FALSE(home.boxes.Shown(QStringLiteral("の設定が過大です"))) << home.boxes.Texts();
  const bool runs = page->Running();
  EXPECT_TRUE(runs) << home.boxes.Texts();
  if (runs) {
    ASSERT_TRUE(WhileTestRunMoves(page));
    EXPECT_EQ(test::RavToolCodes(home.boxes.boxes), std::vector<int>{}) << home.boxes.Texts();
    EXPECT_TRUE(page->Seq()->Result().InBand);
    Shot(QStringLiteral("fastest-testrun-") + QString::fromLatin1(GetParam().name));
  }
  // The cycle-time window from the page: pattern 1 computed as filled.
  t->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  tact::TTactTimeCalcForm* calc = tact::TactTimeCalcForm();
  ASSERT_NE(calc, nullptr) << home.boxes.Texts();
  EXPECT_EQ(calc->Grid()->item(1, tact::kColVel)->text(), vel);
  Shot(QStringLiteral("fastest-cycletime-plan-") + QString::fromLatin1(GetParam().name));
  home.boxes.boxes.clear();
  calc->Button(QStringLiteral("Execute"))->click();
  EXPECT_EQ(home.boxes.Texts(), "");
  EXPECT_EQ(calc->Pages()->currentIndex(), 1);
  Shot(QStringLiteral("fastest-cycletime-result-") + QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Sim, NewUserFastestRun,
                         ::testing::Values(SUserCase{"AC30Plant", {"--axes", "2", "--type", "AC30", "--plant", "14.2"},
                                                     0},
                                           SUserCase{"AC30PlantTyped",
                                                     {"--axes", "2", "--type", "AC30", "--plant", "14.2"},
                                                     0, true, false, -1, 0, false, "5.821"}),
                         [](const ::testing::TestParamInfo<SUserCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi
