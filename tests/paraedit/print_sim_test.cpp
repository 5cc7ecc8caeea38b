// A simulated axis's parameters printed from the editor through the
// program's report printer, as a user prints them.
#include <gtest/gtest.h>

#include <QFile>
#include <QToolButton>

#include "tests/paraedit/ParaFormRig.h"
#include "tests/print/PdfPages.h"
#include "tests/print/PrintHook.h"

namespace tavi {
namespace {

using test::SimLine;

class ParaPrint : public test::ParaFormRig {};

// Prints the same axis twice, first from the user window and then from the one opened with the
// second argument true, and compares each PDF with its own golden pages.
TEST_F(ParaPrint, ASimulatedAxisPrintsItsParameterListAndRegions) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  SimLine line({sim::SAxisConfig{}});
  const uint8_t firstSettings[4] = {5, 5, 2, 0};
  std::copy(firstSettings, firstSettings + 4, EnvSetting.Print);
  const QString dir = test::FixedDir(QStringLiteral("para"));
  test::PrintHook hook(dir + QStringLiteral("/job"));
  SEditParaModbusEnv env = EditParaModbusEnv();
  env.printer = &ParaReportPrinter();
  SetEditParaModbusEnv(env);
  TEditParaModbusForm* user = Online(0);
  ASSERT_TRUE(user->tbPrint->isVisible());
  // The answer has to be arranged before the click, because the click runs the print handler
  // before it returns.
  test::PrintHook::AnswerDialog();
  user->tbPrint->click();
  // The first window must be idle and closed before another is opened for axis 0.
  ASSERT_EQ(user->CloseIfIdle(), 0);
  TEditParaModbusForm* sys = Online(0, true);
  test::PrintHook::AnswerDialog();
  sys->tbPrint->click();
  EXPECT_TRUE(hook.errors.empty());
  const QString golden = QStringLiteral(TAVI_PRINT_GOLDEN);
  // Job files are numbered in printing order, so swapping the two prints would compare each with
  // the wrong golden pages.
  ExpectGoldenPages(golden, QStringLiteral("window_para_user"), dir + QStringLiteral("/job001.pdf"), -1, 1);
  ExpectGoldenPages(golden, QStringLiteral("window_para_sys"), dir + QStringLiteral("/job002.pdf"), -1, 1);
}

}  // namespace
}  // namespace tavi
