// The press program table from the main window: a ".prg" file opened by
// its extension after the program choice (all programs: the table; one
// program: its editor, not yet available), and a file that cannot be read.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/FileActions.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "tests/app/AppTestUtil.h"

namespace tavi {
namespace {

const QString kFile = QStringLiteral(TAVI_PRESS_FIXTURES "/table.prg");

std::unique_ptr<TMainForm> NewMain(const test::TempHome& home) {
  MainFormOptions opt;
  opt.programFolder = home.programFolder;
  return std::make_unique<TMainForm>(opt);
}

class PrssApp : public ::testing::Test {
 protected:
  void TearDown() override { SetPrssDlgRunner(nullptr); }
  // The program choice answered with all programs (-1) or one.
  static void Choose(int program) {
    SetPrssDlgRunner([program](QDialog& d) {
      auto& dlg = static_cast<TSlctNoPrgrmForm&>(d);
      if (program < 0)
        dlg.rbPrgAll->setChecked(true);
      else
        dlg.cbNoPrg->setCurrentIndex(program);
      dlg.btnOk->click();
      return dlg.result();
    });
  }
};

TEST_F(PrssApp, FileOpensInTheTable) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(-1);
  ASSERT_EQ(OpenFileAuto(w->FileHost(), kFile), 0);
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  auto* f = qobject_cast<TPrgrmTblSrvPrssForm*>(w->MdiArea()->subWindowList().last()->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), kFile);
  EXPECT_EQ(f->Table().Count(), 64);
  EXPECT_EQ(f->Table().Cell[0][kPiOrg], QStringLiteral("1.250"));
  EXPECT_FALSE(f->IsOnline());
  w->MdiArea()->closeAllSubWindows();
}

TEST_F(PrssApp, OneProgramIsNotAvailableYet) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(1);
  OpenFileAuto(w->FileHost(), kFile);
  EXPECT_TRUE(home.boxes.Shown(WinNotAvailableText()));
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty());
}

TEST_F(PrssApp, UnreadableFileSaysWhy) {
  test::TempHome home;
  auto w = NewMain(home);
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.prg");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1000,ZZZZ\r\n");
  f.close();
  Choose(-1);
  EXPECT_NE(OpenFileAuto(w->FileHost(), bad), 0);
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(home.boxes.boxes.empty());
}

}  // namespace
}  // namespace tavi
