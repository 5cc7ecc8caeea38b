// The press program table from the main window: a ".prg" file opened by
// its extension after the program choice (all programs in the table, one
// program in its own editor), a file that cannot be read,
// the load of a file for a controller, a press backup opened in the table,
// the tree's program operations opening their dialog, and
// backup files printed to PDF files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QTableView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/BackupPrint.h"
#include "app/FileActions.h"
#include "app/FileDlgCore.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "press/tree/EditPrgTreeViewForm.h"
#include "data/AxisData.h"
#include "common/EnvSetting.h"
#include "common/FileHistoryMenu.h"
#include "common/MsgText.h"
#include "print/SetPrintForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/print/PrintHook.h"

namespace tavi {
namespace {

const QString kFile = QStringLiteral(TAVI_PRESS_FIXTURES "/table.prg");
const QString kCt37 = QStringLiteral(TAVI_PRESS_FIXTURES "/ct37.bkx35");
const QString kDataFiles = QStringLiteral(TAVI_PRESS_FIXTURES "/../datafiles");

std::unique_ptr<TMainForm> NewMain(const test::TempHome& home) {
  MainFormOptions opt;
  opt.programFolder = home.programFolder;
  return std::make_unique<TMainForm>(opt);
}

class PrssApp : public ::testing::Test {
 protected:
  void TearDown() override {
    SetPrssDlgRunner(nullptr);
    SetFileDlgRunner({});
    EnvSetting.ModeMaker = 0;
  }
  // The open dialog answered with path.
  static void OpenAnswer(const QString& path) {
    SetFileDlgRunner([path](QFileDialog& d) {
      d.selectFile(path);
      return int(QDialog::Accepted);
    });
  }
  static TPrgrmTblSrvPrssForm* Table(TMainForm& w) {
    const auto subs = w.MdiArea()->subWindowList();
    return subs.isEmpty() ? nullptr : qobject_cast<TPrgrmTblSrvPrssForm*>(subs.last()->widget());
  }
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

TEST_F(PrssApp, OneProgramOpensItsEditor) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(5);
  ASSERT_EQ(OpenFileAuto(w->FileHost(), kFile), 0);
  const auto subs = w->MdiArea()->subWindowList();
  ASSERT_FALSE(subs.isEmpty());
  auto* f = qobject_cast<TProgramSrvPrssForm*>(subs.last()->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NoPrg(), 5);
  EXPECT_EQ(f->windowTitle(), kFile + QStringLiteral(" \"\""));
  EXPECT_FALSE(f->Edit().FlgChg);
  EXPECT_FALSE(f->IsOnline());
  w->MdiArea()->closeAllSubWindows();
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

TEST_F(PrssApp, LoadedProgramsGoToAControllerAtOnce) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(-1);
  OpenAnswer(kFile);
  w->Act(QStringLiteral("FileLoadPrg"))->trigger();
  TPrgrmTblSrvPrssForm* f = Table(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Table().Count(), 64);
  // The write started: no axis connected to take the programs.
  EXPECT_TRUE(home.boxes.Shown(MsgText(1211)));
  EXPECT_EQ(w->GetFolderDat(), FolderOfPath(kFile));
  w->MdiArea()->closeAllSubWindows();
}

TEST_F(PrssApp, LoadedProgramGoesToAControllerAtOnce) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(5);
  OpenAnswer(kFile);
  w->Act(QStringLiteral("FileLoadPrg"))->trigger();
  const auto subs = w->MdiArea()->subWindowList();
  ASSERT_EQ(subs.size(), 1);
  auto* f = qobject_cast<TProgramSrvPrssForm*>(subs.last()->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NoPrg(), 5);
  EXPECT_FALSE(f->IsOnline());
  // The write started: no axis connected to take the program.
  EXPECT_TRUE(home.boxes.Shown(MsgText(1211)));
  EXPECT_EQ(w->GetFolderDat(), FolderOfPath(kFile));
  EXPECT_EQ(w->FileHistory()->List().Entries().value(0), kFile);
  w->MdiArea()->closeAllSubWindows();
}

// A file that cannot be read, or a program choice that is cancelled, ends
// the load: no editor, and the file does not become a recent file.
TEST_F(PrssApp, LoadThatEndsEarlyIsNoRecentFile) {
  test::TempHome home;
  auto w = NewMain(home);
  const QString bad = home.tmp.path() + "/bad.prg";
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1000,ZZZZ\r\n");
  f.close();
  const struct {
    QString path;
    bool cancel;
    bool box;  // the reader's code shown
  } cases[] = {{home.tmp.path() + "/missing.prg", false, true}, {bad, false, true}, {kFile, true, false}};
  for (const auto& c : cases) {
    home.boxes.boxes.clear();
    if (c.cancel)
      SetPrssDlgRunner([](QDialog&) { return int(QDialog::Rejected); });
    else
      Choose(-1);
    OpenAnswer(c.path);
    w->Act(QStringLiteral("FileLoadPrg"))->trigger();
    EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty()) << c.path.toStdString();
    EXPECT_EQ(home.boxes.boxes.empty(), !c.box) << c.path.toStdString();
    EXPECT_FALSE(w->FileHistory()->List().Entries().contains(c.path)) << c.path.toStdString();
  }
}

TEST_F(PrssApp, LoadOfAnUnreadableFileShowsTheCode) {
  test::TempHome home;
  auto w = NewMain(home);
  Choose(-1);
  OpenAnswer(home.tmp.path() + "/missing.prg");
  w->Act(QStringLiteral("FileLoadPrg"))->trigger();
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(home.boxes.boxes.empty()) << "the reader's code";
}

TEST_F(PrssApp, PressBackupOpensInTheTable) {
  test::TempHome home;
  auto w = NewMain(home);
  // An upper-case extension is the same model.
  const QString upper = home.tmp.path() + "/PRESS.BKX35";
  ASSERT_TRUE(QFile::copy(kCt37, upper));
  Choose(-1);
  OpenAnswer(upper);
  w->Act(QStringLiteral("FileBackupOpenPrg"))->trigger();
  TPrgrmTblSrvPrssForm* f = Table(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), upper);
  EXPECT_EQ(f->Table().Count(), 64);
  EXPECT_EQ(f->Table().Cell[0][kPiCmnt], QStringLiteral("PRG00"));
  w->MdiArea()->closeAllSubWindows();
  home.boxes.boxes.clear();

  // Another model's backup: nothing, silently.
  OpenAnswer(kDataFiles + "/dump_small.bkx06");
  w->Act(QStringLiteral("FileBackupOpenPrg"))->trigger();
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(home.boxes.boxes.empty());

  // Programs placed elsewhere by the directory: refused with 0x111.
  QFile in(kCt37);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray text = in.readAll();
  ASSERT_TRUE(text.contains("009C,1000\r\n"));
  text.replace("009C,1000\r\n", "009C,1800\r\n");
  const QString moved = home.tmp.path() + "/moved.bkx35";
  QFile out(moved);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  out.close();
  OpenAnswer(moved);
  w->Act(QStringLiteral("FileBackupOpenPrg"))->trigger();
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(home.boxes.Shown(QStringLiteral("ﾌｧｲﾙﾃﾞｰﾀｴﾗｰ")));
}

TEST_F(PrssApp, TreeOperationsOpenTheDialog) {
  test::TempHome home;
  auto w = NewMain(home);
  int mode = -1;
  SetPrssDlgRunner([&mode](QDialog& d) {
    if (auto* t = qobject_cast<TEditPrgTreeViewForm*>(&d)) mode = t->Mode();
    return int(QDialog::Rejected);
  });
  // No connected axis chosen in the tree: nothing opens, nothing is said.
  w->Act(QStringLiteral("MenuDelPrgrm"))->trigger();
  EXPECT_EQ(mode, -1);
  EXPECT_FALSE(home.boxes.Shown(MsgTextAbs(2096)));
  EXPECT_FALSE(home.boxes.Shown(WinNotAvailableText()));
  SetAxisCnct(0, 1);
  for (int op : {0, 1, 2}) {
    WinOpenArgs a;
    a.owner = w.get();
    a.kind = WinKind::EditPrgTreeView;
    a.axis = 0;
    a.program = 3;
    a.value = op;
    EXPECT_EQ(Openers().Open(a).rc, 2);
    EXPECT_EQ(mode, op);
  }
  SetAxisCnct(0, 0);
}

// Backup files printed to numbered PDF files: the jobs a file gives.
class PrssBackupPrint : public PrssApp {
 protected:
  int Jobs() const { return int(QDir(dir).entryList({QStringLiteral("job*.pdf")}, QDir::Files).size()); }
  // Prints path with the settings dialog answered Print and the range
  // dialog answered OK (or Cancel).
  void Print(TMainForm& w, const QString& path, bool rangeOk = true) {
    OpenAnswer(path);
    SetPrssDlgRunner([rangeOk](QDialog& d) {
      auto* range = qobject_cast<TSetRangeNoPrgForm*>(&d);
      if (!range) return int(QDialog::Rejected);
      if (!rangeOk) return int(QDialog::Rejected);
      range->cbNoPrgStart->setCurrentIndex(0);
      range->cbNoPrgEnd->setCurrentIndex(2);
      range->btOkClick();
      return range->result();
    });
    test::PrintHook::AnswerDialog(true);
    FileBackupPrintExecute(w.FileHost());
  }
  // A folder of each test's own: ctest runs the tests of this file side by
  // side, and each clears its folder.
  static QString OwnDir() {
    return test::FixedDir(QStringLiteral("press-backup-") +
                          QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  QString dir = OwnDir();
};

TEST_F(PrssBackupPrint, JobsOfEachKindOfBackup) {
  test::TempHome home;
  auto w = NewMain(home);
  struct Case {
    const char* name;
    QString path;
    bool maker, rangeOk;
    int jobs;
  };
  // The press backup (its dump holds programs, no positions): programs and
  // user parameters (and the system table in maker mode); a cancelled
  // range prints nothing more. The old-protocol backup: positions and user
  // parameters (and the raw table in maker mode).
  const Case cases[] = {
      {"press", kCt37, false, true, 2},
      {"press, maker", kCt37, true, true, 3},
      {"press, range cancelled", kCt37, false, false, 0},
      {"old protocol", kDataFiles + "/bkup_ascii.bkx02", false, true, 2},
      {"old protocol, maker", kDataFiles + "/bkup_ascii.bkx02", true, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir = OwnDir();
    test::PrintHook hook(dir + "/job");
    EnvSetting.ModeMaker = c.maker ? 1 : 0;
    Print(*w, c.path, c.rangeOk);
    EXPECT_EQ(Jobs(), c.jobs);
    EXPECT_TRUE(hook.errors.empty());
  }
}

TEST_F(PrssBackupPrint, SmallControllerPositionsNamedAndBadFiles) {
  test::TempHome home;
  auto w = NewMain(home);
  {
    test::PrintHook hook(dir + "/job");
    Print(*w, QStringLiteral(TAVI_PRESS_FIXTURES "/small3.bkx18"));
    // Three positions: retracted end, advanced end, midpoint, whatever the
    // dump's comments.
    ASSERT_EQ(pDRPrint->QntDat, 3);
    const int names[] = {886, 885, 891};
    for (int n = 0; n < 3; ++n)
      EXPECT_EQ(QString::fromUtf16(pDRPrint->PntDat[size_t(n)].Cmnt + 31), MsgText(names[n])) << n;
    EXPECT_GE(Jobs(), 2) << "positions and user parameters";
  }
  {
    test::PrintHook hook(dir + "/bad");
    const QString odd = home.tmp.path() + "/odd.xyz";
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0000,0001\r\n");
    f.close();
    Print(*w, odd);
    EXPECT_TRUE(home.boxes.Shown(QStringLiteral("ﾌｧｲﾙ形式ｴﾗｰ")));
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("bad*.pdf")}, QDir::Files).isEmpty());
  }
}

}  // namespace
}  // namespace tavi
