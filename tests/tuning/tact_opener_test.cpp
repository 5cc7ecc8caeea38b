// The cycle-time calculator opened from the tuning window's button as the
// program wires it: one window at a time, the tuning window's navigation
// locked while it is open, and closed first when the tuning window closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>

#include <array>
#include <vector>

#include "app/TactWindows.h"
#include "common/MsgBox.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TactFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

// An offline tuning window's environment over the built library's folder.
SVozAzuTuningEnv OfflineEnv(tune::FakeTuneAxis* axes, int* mode) {
  SVozAzuTuningEnv env;
  env.axes = axes;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  env.modeManu = [mode] { return *mode; };
  env.setModeManu = [mode](int m) { *mode = m; };
  env.posDecimals = [](int) { return 2; };
  env.makerMode = [] { return false; };
  return env;
}

// The library in the tuning window's table, the tool's boxes noted (and
// answered Yes).
class TactOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    rav = RavWithDb();
    ASSERT_NE(rav, nullptr);
    RavFns() = *rav;
    SetRavLang(0);
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes << r.text;
      return int(kIdYes);
    });
  }
  void TearDown() override { SetMsgBoxHook({}); }
  // The working record and values the earlier pages leave.
  void ChooseActuator(TVozAzuTuningForm* t) const { tact::ApplyTunedWindow(*t->Wizard, tact::TunedWindow(*rav)); }

  const RavEriZeviFnTbl* rav = nullptr;
  QStringList boxes;
  tune::FakeTuneAxis axes;
  int mode = 0;
};

TEST_F(TactOpener, OpensOneCalculatorLocksTheTuningWindowAndClosesFirst) {
  const SVozAzuTuningEnv env = OfflineEnv(&axes, &mode);
  auto* tuning = new TVozAzuTuningForm(nullptr, 3, 0, 0, -1, 0, QFont(), env);
  tuning->setAttribute(Qt::WA_DeleteOnClose, false);
  ChooseActuator(tuning);
  tuning->ValSMotionInit = {50, 51, 52, 53, 40};
  int locks = 0;
  InstallTactOpener(tuning, axes, [&locks](int) { ++locks; });
  tuning->show();
  auto* button = tuning->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc");
  ASSERT_NE(button, nullptr);
  // The model page has no calculator; the test-run page has.
  ASSERT_EQ(tuning->NoPage, 0);
  EXPECT_FALSE(button->isEnabled());
  test::EnterTuningPage(tuning, 4);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  tact::TTactTimeCalcForm* calc = tact::TactTimeCalcForm();
  ASSERT_NE(calc, nullptr) << boxes.join("|").toStdString();
  EXPECT_TRUE(calc->isVisible());
  for (const char* n : {"spdbtnBack", "spdbtnNext", "spdbtnDspFormTactTimeCalc", "gpbTestRunSetting"})
    EXPECT_FALSE(tuning->Ctrl(n)->isEnabled()) << n;
  // A copy of the tuning window's record: its actuator and load, the tuned
  // gains in every set (offline), its saved S-motion values; pattern 1 filled.
  const tact::SDatTactTimeCalc& d = calc->Plan().Dat();
  EXPECT_EQ(d.NoModel, 1);
  EXPECT_EQ(d.Lead, 10000);
  EXPECT_EQ(d.Stroke, 400);
  EXPECT_EQ(d.LoadCrrier, 5000);
  EXPECT_EQ(d.GainSet[3].GainPos, 45);
  EXPECT_EQ(d.GainSet[3].GainFeedfrwrd, 60);
  EXPECT_EQ(d.ValSMotionInit, (std::array<int32_t, 5>{50, 51, 52, 53, 40}));
  EXPECT_EQ(calc->Grid()->item(1, 1)->text(), "5.000");
  EXPECT_FALSE(calc->Grid()->item(1, tact::kColVel)->text().isEmpty());
  EXPECT_EQ(locks, 0);  // offline: no position editor of an axis
  // A second open gives the same window.
  EXPECT_EQ(tact::OpenTactTimeCalc(tuning, calc->Plan().Dat(), {}), calc);
  // Closing the tuning window closes the calculator first.
  EXPECT_TRUE(tuning->close());
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tact::TactTimeCalcForm(), nullptr);
  delete tuning;
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

TEST_F(TactOpener, TheCalculatorClosingUnlocksTheTuningWindow) {
  const SVozAzuTuningEnv env = OfflineEnv(&axes, &mode);
  TVozAzuTuningForm tuning(nullptr, 3, 0, 0, -1, 0, QFont(), env);
  ChooseActuator(&tuning);
  InstallTactOpener(&tuning, axes);
  test::EnterTuningPage(&tuning, 5);
  const char* const pageCtrls[] = {"spdbtnBack", "spdbtnNext", "spdbtnDspFormTactTimeCalc", "bitbtnSaveDataSave"};
  tuning.Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  ASSERT_NE(tact::TactTimeCalcForm(), nullptr);
  for (const char* n : pageCtrls) EXPECT_FALSE(tuning.Ctrl(n)->isEnabled()) << n;
  EXPECT_FALSE(tuning.Ctrl("gpbTestRunSetting")->isEnabled());
  EXPECT_TRUE(tact::TactTimeCalcForm()->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tact::TactTimeCalcForm(), nullptr);
  for (const char* n : pageCtrls) EXPECT_TRUE(tuning.Ctrl(n)->isEnabled()) << n;
  // Offline the test-run controls stay off.
  EXPECT_FALSE(tuning.Ctrl("gpbTestRunSetting")->isEnabled());
  EXPECT_FALSE(tuning.Ctrl("bitbtnTestRunStartTestRun")->isEnabled());
}

TEST_F(TactOpener, AnActuatorTheLibraryCannotComputeOpensNothing) {
  TVozAzuTuningForm tuning(nullptr, 3, 0, 0, -1, 0, QFont(), OfflineEnv(&axes, &mode));
  ChooseActuator(&tuning);
  tuning.Wizard->DatRcrdAdjsted.NoModel = 999;
  InstallTactOpener(&tuning, axes);
  test::EnterTuningPage(&tuning, 4);
  tuning.Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  EXPECT_EQ(tact::TactTimeCalcForm(), nullptr);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("ｻｲｸﾙﾀｲﾑ計算画面を起動できません。"))) << boxes[0].toStdString();
  EXPECT_TRUE(tuning.Ctrl("spdbtnDspFormTactTimeCalc")->isEnabled());  // nothing locked
}

}  // namespace
}  // namespace tavi
