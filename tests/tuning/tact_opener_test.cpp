// The cycle-time calculator opened from the tuning window's button as the
// program wires it: one window at a time, the tuning window's navigation
// locked while it is open, and closed first when the tuning window closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>

#include <vector>

#include "app/TactWindows.h"
#include "common/MsgBox.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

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

TEST(TactOpener, OpensOneCalculatorLocksTheTuningWindowAndClosesFirst) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  RavFns() = *rav;
  SetRavLang(0);
  QStringList boxes;
  SetMsgBoxHook([&boxes](const MsgBoxRequest& r) {
    boxes << r.text;
    return int(kIdYes);
  });
  tune::FakeTuneAxis axes;
  int mode = 0;
  const SVozAzuTuningEnv env = OfflineEnv(&axes, &mode);
  auto* tuning = new TVozAzuTuningForm(nullptr, 3, 0, 0, -1, 0, QFont(), env);
  tuning->setAttribute(Qt::WA_DeleteOnClose, false);
  InstallTactOpener(tuning, axes);
  tuning->show();
  auto* button = tuning->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  tact::TTactTimeCalcForm* calc = tact::TactTimeCalcForm();
  ASSERT_NE(calc, nullptr) << boxes.join("|").toStdString();
  EXPECT_TRUE(calc->isVisible());
  for (const char* n : {"spdbtnBack", "spdbtnNext", "spdbtnDspFormTactTimeCalc", "gpbTestRunSetting"})
    EXPECT_FALSE(tuning->Ctrl(n)->isEnabled()) << n;
  // The opening record: the model page's model with its library data, pattern 1 filled.
  EXPECT_FALSE(calc->Grid()->item(1, tact::kColVel)->text().isEmpty());
  // A second open gives the same window.
  EXPECT_EQ(tact::OpenTactTimeCalc(tuning, calc->Plan().Dat(), {}), calc);
  // Closing the tuning window closes the calculator first.
  EXPECT_TRUE(tuning->close());
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tact::TactTimeCalcForm(), nullptr);
  delete tuning;
  SetMsgBoxHook({});
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

TEST(TactOpener, TheCalculatorClosingUnlocksTheTuningWindow) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  RavFns() = *rav;
  tune::FakeTuneAxis axes;
  int mode = 0;
  const SVozAzuTuningEnv env = OfflineEnv(&axes, &mode);
  TVozAzuTuningForm tuning(nullptr, 3, 0, 0, -1, 0, QFont(), env);
  InstallTactOpener(&tuning, axes);
  const char* const locked[] = {"spdbtnBack", "spdbtnNext", "spdbtnDspFormTactTimeCalc", "gpbTestRunSetting"};
  std::vector<bool> before;
  for (const char* n : locked) before.push_back(tuning.Ctrl(n)->isEnabled());
  tuning.Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  ASSERT_NE(tact::TactTimeCalcForm(), nullptr);
  EXPECT_TRUE(tact::TactTimeCalcForm()->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tact::TactTimeCalcForm(), nullptr);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(tuning.Ctrl(locked[i])->isEnabled(), before[i]) << locked[i];
}

}  // namespace
}  // namespace tavi
