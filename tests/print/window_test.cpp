// The position editor prints through the program's report printer as a
// user prints: the print button, the settings dialog, the PDF pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QToolButton>

#include "common/MsgBox.h"
#include "data/CntlrModel.h"
#include "position/ui/EditPntForm.h"
#include "tests/position/PntTestUtil.h"
#include "tests/print/PdfPages.h"
#include "tests/print/PrintHook.h"

namespace tavi {
namespace {

// The model row whose position files have this extension.
int RowOfExt(const char16_t* ext) {
  // Rows without an extension are skipped before the conversion, and the first match wins. An
  // extension found nowhere also gives 0, the same answer as a match in the first row.
  for (int r = 0; r < kQntCntlrModel; ++r)
    if (CntlrModelRow(r)->ExtPnt && QString::fromUtf16(CntlrModelRow(r)->ExtPnt) == QString::fromUtf16(ext)) return r;
  return 0;
}

TEST(PrintWindow, APositionFileFromItsEditor) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  test::ResetPntSettings();
  const uint8_t landscape[4] = {5, 5, 2, 1};
  // The print settings go in after the reset, so that the reset cannot overwrite them, and before
  // the form is made.
  std::copy(landscape, landscape + 4, EnvSetting.Print);
  const QString dir = test::FixedDir(QStringLiteral("pnt"));
  test::PrintHook hook(dir + QStringLiteral("/job"));
  test::CFakeFileUi ui;
  test::CRecordAsk ask;
  // The model row goes in the upper 16 bits and 1 in the lower. Shifting as unsigned keeps a large
  // row from overflowing a signed int.
  TEditPntForm f(nullptr, int32_t(uint32_t(RowOfExt(u".ptx06")) << 16 | 1u), nullptr, &ui);
  f.SetAsk(&ask);
  ASSERT_EQ(f.ReadFilePnt(test::PntFixture("example_ext.ptx06"), true), 0);
  f.setWindowTitle(QStringLiteral("example_ext.ptx06"));
  f.SetReport(&PntReportPrinter());
  f.show();
  auto* button = f.findChild<QToolButton*>(QStringLiteral("tbPrint"));
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());
  // Cancel prints nothing.
  test::PrintHook::AnswerDialog(false);
  button->click();
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/job001.pdf")));
  // The first accepted job is still expected as job001, so the cancelled one must not have used up
  // a number.
  test::PrintHook::AnswerDialog(true);
  button->click();
  EXPECT_TRUE(hook.errors.empty());
  ASSERT_TRUE(QFile::exists(dir + QStringLiteral("/job001.pdf")));
  ExpectGoldenPages(QStringLiteral(TAVI_PRINT_GOLDEN), QStringLiteral("window_pnt_ext"),
                    dir + QStringLiteral("/job001.pdf"), 1);
}

TEST(PrintWindow, WithoutAReportPrinterThereIsNoButton) {
  test::ResetPntSettings();
  test::CFakeFileUi ui;
  // Row 11 packs to 0x000B0001, which is 720897. SetReport is left out on purpose, as it is the
  // condition under test.
  TEditPntForm f(nullptr, int32_t(uint32_t(11) << 16 | 1u), nullptr, &ui);
  f.show();
  auto* button = f.findChild<QToolButton*>(QStringLiteral("tbPrint"));
  // findChild finds hidden widgets too, so the button has to exist and only its visibility depends
  // on the printer.
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isVisible());
}

}  // namespace
}  // namespace tavi
