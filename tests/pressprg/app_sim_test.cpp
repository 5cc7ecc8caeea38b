// A program node of a connected main window's axis tree opens the single
// program editor, which reads the program from the simulated servo press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/AxisTree.h"
#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/files/DataFileHdr.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "press/PrssItem.h"
#include "press/prg/PrgCell.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "sim/SimStation.h"
#include "tests/app/FrameClose.h"
#include "tests/app/TreeClick.h"
#include "tests/support/ChartInSight.h"
#include "tests/support/CutFile.h"
#include "tests/support/InSight.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

using test::WaitFor;

class PrgEditApp : public ::testing::Test, public test::MonitSession {
 protected:
  void TearDown() override {
    SetMsgBoxHook({});
    SetPrssDlgRunner(nullptr);
    SetFileDlgRunner({});
    Close();
  }
  // A servo press at station 1 (with its press recorder when asked),
  // connected; every box answered with answer.
  sim::CSimAxis& ConnectPress(test::SimLine& line, bool recorder = false) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAA0D;
    c.ServoPress = true;
    if (recorder) {
      c.Channels = 4;
      c.Recorder.Press = true;
    }
    sim::CSimAxis& ctl = line.Bus().AddAxis(c);
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      asked.push_back(r.text);
      // The user's Yes to the close is OK to the transfer's own question.
      return (r.flags & 0xFu) == kMbOkCancel && answer == kIdYes ? int(kIdOk) : answer;
    });
    line.Start();
    Open(QStringLiteral("00000001"));
    connected = WaitConnected(1);
    if (connected) connected = WaitTeachAndIdle(0);
    return ctl;
  }
  // The close of a changed window through its frame's X, answered Yes (and
  // OK to the table's transfer question): the write reaches the controller
  // and the frame goes with the window.
  void CloseWithYes(QMdiSubWindow* frame, const std::function<bool()>& gone, size_t questions) {
    answer = kIdYes;
    asked.clear();
    ASSERT_TRUE(test::ClickFrameClose(frame));
    ASSERT_EQ(asked.size(), questions);
    EXPECT_TRUE(asked.front().contains(MsgText(414))) << "the close asks whether to transfer";
    ASSERT_TRUE(WaitFor(gone, 20000));
    EXPECT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 2000)) << "no empty frame stays";
    EXPECT_EQ(WindowMenuEntries(), 0);
    EXPECT_TRUE(WaitFor([&] { return w->Act(QStringLiteral("ReConnect"))->isEnabled(); }, 5000))
        << "reconnect is open at once";
    EXPECT_EQ(asked.size(), questions);
  }
  std::vector<QString> asked;
  int answer = kIdNo;
  // A double click on the node, as the user gives it.
  void DoubleClick(QTreeWidgetItem* item) {
    test::DoubleClickTreeItem(w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
  }
  // The child windows the window menu lists when it opens.
  int WindowMenuEntries() {
    QMenu* menu = nullptr;
    for (QMenu* m : w->findChildren<QMenu*>())
      if (m->objectName() == QStringLiteral("MenuWindow")) menu = m;
    if (!menu) return -1;
    emit menu->aboutToShow();
    int n = 0;
    for (QAction* a : menu->actions()) n += a->property("childWindow").isValid();
    return n;
  }
};

TEST_F(PrgEditApp, ProgramFiveOfTheTreeOpensItsEditor) {
  test::SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAA0D;
  c.ServoPress = true;
  line.Bus().AddAxis(c);
  SetMsgBoxHook([](const MsgBoxRequest&) { return kIdNo; });
  line.Start();
  Open(QStringLiteral("00000001"));
  ASSERT_TRUE(WaitConnected(1));
  ASSERT_TRUE(WaitFor([&] { return IsModeTeach(0) && !w->IsGaugeVisible(); }, 10000));
  QTreeWidgetItem* prgs = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
  ASSERT_NE(prgs, nullptr);
  ASSERT_GT(prgs->childCount(), 5);
  DoubleClick(prgs->child(5));
  TProgramSrvPrssForm* form = TProgramSrvPrssForm::Find(0, 5);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsOnline());
  EXPECT_EQ(form->NoPrg(), 5);
  ASSERT_TRUE(WaitFor([&] { return form->Xfer().Idle() && form->Edit().ModePrss >= 0; }, 10000));
  EXPECT_EQ(PrssCmntText(form->Edit().Prg), QStringLiteral("PRG05"));
  EXPECT_NE(IsPntEditOpen(0), 0);
  // A second double click shows the same editor.
  DoubleClick(prgs->child(5));
  EXPECT_EQ(TProgramSrvPrssForm::Find(0, 5), form);
  w->MdiArea()->closeAllSubWindows();
  EXPECT_TRUE(WaitFor([] { return TProgramSrvPrssForm::Find(0, 5) == nullptr; }, 2000));
  EXPECT_EQ(IsPntEditOpen(0), 0);
}

// Prg原点 of program 0 typed in, the window closed with its title bar's X
// and the question answered Yes: the program goes to the controller and the
// window goes with its frame, so that the menus that need an empty work
// area are open at once.
TEST_F(PrgEditApp, ClosingAChangedProgramWithYesWritesAndTakesTheFrame) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectPress(line);
  ASSERT_TRUE(connected);
  QAction* reconnect = w->Act(QStringLiteral("ReConnect"));
  ASSERT_TRUE(WaitFor([&] { return reconnect->isEnabled(); }, 5000));
  QTreeWidgetItem* prgs = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
  ASSERT_NE(prgs, nullptr);
  DoubleClick(prgs->child(0));
  TProgramSrvPrssForm* form = TProgramSrvPrssForm::Find(0, 0);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitFor([&] { return form->Xfer().Idle() && form->Edit().ModePrss >= 0; }, 10000));
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  QMdiSubWindow* frame = w->MdiArea()->subWindowList().front();
  EXPECT_EQ(frame->widget(), form);
  EXPECT_EQ(WindowMenuEntries(), 1);
  EXPECT_TRUE(WaitFor([&] { return !reconnect->isEnabled(); }, 5000));

  QTableWidget* grid = form->Grid(kGrdPosHome);
  grid->setFocus();
  grid->setCurrentCell(0, 1);
  QApplication::processEvents();
  QTest::keyClicks(grid, QStringLiteral("3"));
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_TRUE(form->Edit().FlgChg);

  CloseWithYes(frame, [] { return TProgramSrvPrssForm::Find(0, 0) == nullptr; }, 1);
  EXPECT_EQ(int32_t(ctl.Reg(0x1000) << 16 | ctl.Reg(0x1001)), 3000) << "Prg原点 3 mm reached the controller";
}

// The same for the table of all programs, opened by the program edit
// action with all programs chosen.
TEST_F(PrgEditApp, ClosingAChangedTableWithYesWritesAndTakesTheFrame) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectPress(line);
  ASSERT_TRUE(connected);
  SetPrssDlgRunner([](QDialog& d) {
    auto& dlg = static_cast<TSlctNoPrgrmForm&>(d);
    dlg.rbPrgAll->click();
    dlg.btnOk->click();
    return dlg.result();
  });
  QAction* edit = w->Act(QStringLiteral("PrgEdit"));
  ASSERT_TRUE(WaitFor([&] { return edit->isVisible() && edit->isEnabled(); }, 5000));
  edit->trigger();
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  QMdiSubWindow* frame = w->MdiArea()->subWindowList().front();
  auto* table = qobject_cast<TPrgrmTblSrvPrssForm*>(frame->widget());
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(WaitFor([&] { return table->Xfer().Idle() && !table->Table().AnyChg; }, 15000));
  QPointer<TPrgrmTblSrvPrssForm> alive(table);

  // Prg原点 of program 1, typed in.
  QTableView* grid = table->Grid(PrssItemTbl[kPiOrg].Group);
  const QModelIndex cell = grid->model()->index(PrssItemTbl[kPiOrg].Row - 1, 1);
  grid->setFocus();
  grid->scrollTo(cell);
  grid->setCurrentIndex(cell);
  QApplication::processEvents();
  QTest::keyClicks(grid, QStringLiteral("3"));
  QTest::keyClick(grid, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_TRUE(table->Table().AnyChg);

  CloseWithYes(frame, [&] { return alive.isNull(); }, 2);
  EXPECT_EQ(int32_t(ctl.Reg(0x1000 + 128) << 16 | ctl.Reg(0x1000 + 128 + 1)), 3000);
}

// Programs loaded into the controller from a file cut at a line end: the
// table says that the file was cut, in sight, and asks before the write;
// No writes nothing. A whole file is not asked about.
TEST_F(PrgEditApp, ProgramsFromACutFileAskBeforeTheyAreWritten) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectPress(line);
  ASSERT_TRUE(connected);
  QTemporaryDir dir;
  const QString cut = dir.filePath(QStringLiteral("cut.prg"));
  ASSERT_TRUE(test::WriteCutCopy(QStringLiteral(TAVI_PRG_GOLDEN "/ten.prg"), cut, 30));
  SetPrssDlgRunner([](QDialog& d) {
    auto& dlg = static_cast<TSlctNoPrgrmForm&>(d);
    dlg.rbPrgAll->click();
    dlg.btnOk->click();
    return dlg.result();
  });
  SetFileDlgRunner([cut](QFileDialog& d) {
    d.selectFile(cut);
    return int(QDialog::Accepted);
  });
  const uint16_t before = ctl.Reg(0x1000 + 1);
  answer = kIdNo;
  asked.clear();
  QAction* load = w->Act(QStringLiteral("FileLoadPrg"));
  ASSERT_TRUE(WaitFor([&] { return load->isEnabled(); }, 5000));
  load->trigger();
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  auto* table = qobject_cast<TPrgrmTblSrvPrssForm*>(w->MdiArea()->subWindowList().front()->widget());
  ASSERT_NE(table, nullptr);
  auto* notice = table->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), DataFileCutText());
  EXPECT_TRUE(WaitFor([&] { return test::WhollyInSight(notice); }, 2000));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), DataFileCutAskText()) << "asked before the transfer's own question";
  EXPECT_EQ(asked.size(), 1u);
  QApplication::processEvents();
  EXPECT_TRUE(table->Xfer().Idle()) << "No writes nothing";
  EXPECT_EQ(ctl.Reg(0x1000 + 1), before);
  w->MdiArea()->closeAllSubWindows();
  ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 5000));

  // The whole file: no notice, no such question.
  SetFileDlgRunner([](QFileDialog& d) {
    d.selectFile(QStringLiteral(TAVI_PRG_GOLDEN "/ten.prg"));
    return int(QDialog::Accepted);
  });
  asked.clear();
  answer = kIdCancel;
  load->trigger();
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  table = qobject_cast<TPrgrmTblSrvPrssForm*>(w->MdiArea()->subWindowList().front()->widget());
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->findChild<QLabel*>(QStringLiteral("lblFileCut"))->isVisible());
  EXPECT_EQ(std::count(asked.begin(), asked.end(), DataFileCutAskText()), 0);
  w->MdiArea()->closeAllSubWindows();
}

// The network monitor opened from the press run window is a window of the
// work area, in front, as the run window is.
TEST_F(PrgEditApp, NetworkMonitorOfThePressRunWindowIsAWindowOfTheWorkArea) {
  test::SimLine line;
  ConnectPress(line);
  ASSERT_TRUE(connected);
  QAction* run = w->Act(QStringLiteral("PrgMonit"));
  ASSERT_TRUE(WaitFor([&] { return run->isVisible() && run->isEnabled(); }, 5000));
  run->trigger();
  ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
  QWidget* runForm = w->MdiArea()->subWindowList().front()->widget();
  auto* net = runForm->findChild<QToolButton*>(QStringLiteral("tbNetwork"));
  ASSERT_NE(net, nullptr);
  ASSERT_TRUE(WaitFor([&] { return net->isEnabled(); }, 5000));
  net->click();
  ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().size() == 2; }, 2000));
  QMdiSubWindow* frame = w->MdiArea()->activeSubWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->widget()->objectName(), QStringLiteral("MonitNetworkForm"));
  EXPECT_FALSE(frame->widget()->isWindow());
  EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(frame->geometry())) << "wholly inside the work area";
  // A second click brings the same one to the front.
  w->MdiArea()->setActiveSubWindow(w->MdiArea()->subWindowList().front());
  net->click();
  EXPECT_EQ(w->MdiArea()->subWindowList().size(), 2);
  EXPECT_EQ(w->MdiArea()->activeSubWindow(), frame);
  answer = kIdNo;
  w->MdiArea()->closeAllSubWindows();
}

// The press run window opened from its action shows its recording's chart
// readable beside the controls: plot, axes and legend in sight on both
// pages, on the smallest screen the program is made for and a larger one.
TEST_F(PrgEditApp, PressRunWindowOpensWithItsChartInSight) {
  test::SimLine line;
  ConnectPress(line, true);
  ASSERT_TRUE(connected);
  // The user asked earlier not to be warned of the slow acquisition.
  EnvSetting.Flg0 |= kFlg0NoLowSpeedWarn;
  QAction* run = w->Act(QStringLiteral("PrgMonit"));
  ASSERT_TRUE(WaitFor([&] { return run->isVisible() && run->isEnabled(); }, 5000));
  for (const QSize screen : {QSize(1280, 800), QSize(1600, 1000)}) {
    SCOPED_TRACE(screen.width());
    w->resize(screen);
    QApplication::processEvents();
    run->trigger();
    ASSERT_EQ(w->MdiArea()->subWindowList().size(), 1);
    QWidget* runForm = w->MdiArea()->subWindowList().front()->widget();
    auto* pages = runForm->findChild<QTabWidget*>(QStringLiteral("PageOperate"));
    auto* canvas = runForm->findChild<CChartCanvas*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(WaitFor([&] { return canvas->isVisible(); }, 2000));
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QApplication::processEvents();
      const QStringList out = test::ChartPartsOutOfSight(canvas);
      EXPECT_TRUE(out.isEmpty()) << "page " << page << ": " << out.join(u'\n').toStdString();
      EXPECT_GE(canvas->parentWidget()->width(), 480) << "page " << page;
      EXPECT_GE(canvas->parentWidget()->height(), 300) << "page " << page;
    }
    answer = kIdNo;
    w->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 5000));
  }
}

}  // namespace
}  // namespace tavi
