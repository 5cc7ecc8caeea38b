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
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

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
#include "frequency/tool/FranaForms.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/SimProgram.h"
#include "tests/scan/ScanLine.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

namespace tavi {
namespace {

struct SUserCase {
  const char* name;
  std::vector<const char*> simArgs;
  int method;  // the acquisition method the user chose in the settings (0: as a new user has it)
};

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
    ASSERT_TRUE(test::WaitFor([&] { return IsAxisCnct(0) != 0; }, 30000)) << "no axis connected";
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
    // stood: here the test does what the manager would (maximised).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      w->setGeometry(w->screen()->availableGeometry());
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

  static bool Pump(const std::function<bool()>& until, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!until()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
  }

  test::SimProgram sim;
  test::TempHome home;
  std::unique_ptr<TMainForm> w;
  QTimer modal;
  int axesListed = -1;
  int manuAnswered = 0;
};

// Tuned as a new user tunes (300 mm stroke, 5 kg, the standard control
// band, the gains into set 1, every question answered Yes, the restarts
// done), the test run with the page's own settings ends by itself: with its
// result, or with error 66 and what failed beneath it.
TEST_P(NewUserTestRun, TheRunEndsByItself) {
  w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  TVozAzuTuningForm* t = test::TuningWindow(*w);
  ASSERT_NE(t, nullptr) << "axes listed " << axesListed;
  auto* page = t->findChild<TTestRunPage*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(int(EnvSetting.MthodAcqDatMonit), GetParam().method);
  // Model page: the first linear actuator with a 300 mm stroke, its first lead.
  ASSERT_TRUE(test::ChooseLinearModel(t, *Rav(), 0, 300));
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
  ASSERT_TRUE(Pump([&] { return !page->Running(); }, 60000))
      << "still running after a minute, step " << page->Seq()->Step();
  const std::vector<int> errors = test::RavToolCodes(home.boxes.boxes);
  if (errors.empty()) {
    // Its result: the settling time when the position came into the band,
    // else "PEND:" alone.
    const STestRunResult& r = page->Seq()->Result();
    EXPECT_EQ(page->Engine()->InfoBox().text,
              r.InBand ? QStringLiteral("PEND:%1[msec]").arg(r.LabelMs) : QStringLiteral("PEND:"));
    EXPECT_GT(page->Runs(), 0);
  } else {
    // Or error 66 with the step that failed.
    EXPECT_EQ(errors, std::vector<int>{66});
    EXPECT_NE(page->Seq()->Fault().what, STestRunFault::kNone);
  }
  // Long before the controller's buffer (30 s) could have been read out.
  EXPECT_LT(clock.elapsed(), 25000);
  std::printf("run %lld ms, %s\n", static_cast<long long>(clock.elapsed()),
              page->Engine()->InfoBox().text.toStdString().c_str());
  EXPECT_TRUE(t->Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
  Shot(QStringLiteral("testrun-") + QString::fromLatin1(GetParam().name));
  // The chart's tool bar stands above the chart: every command of it in
  // sight once the window shows that part of it (its own CSV button is
  // hidden on this page).
  EXPECT_TRUE(t->Ctrl("spdbtnSaveCsvBitmapTestRunResult")->isHidden());
  for (const char* n : {"spdbtnZoomInLeftAxisTestRunResult",
                        "spdbtnZoomOutLeftAxisTestRunResult", "spdbtnZoomInBottomAxisTestRunResult",
                        "spdbtnZoomOutBottomAxisTestRunResult", "spdbtnSaveBsmks", "spdbtnOpenBsmks",
                        "rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult"}) {
    QWidget* c = t->Ctrl(n);
    test::ScrollIntoView(c);
    EXPECT_TRUE(test::SeenOnScreen(c)) << n;
  }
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

// The two tools on the program's own screen: each window wholly inside the
// work area the main window leaves, every command of it within reach (in
// sight once the window shows that part), and the window just opened in
// front and active, over the one the user came from.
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

}  // namespace
}  // namespace tavi
