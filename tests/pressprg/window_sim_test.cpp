// The single program editor window against the simulated servo press:
// program 5 read and changed through keys, the refused and the unchanged
// write, the refresh question, a pulled cable, a file editor's load and
// write to a chosen axis and program, saving into a new and an existing
// file, the views and the link window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/ProgressWait.h"
#include "data/files/RecConv.h"
#include "press/prg/PrgEditFile.h"
#include "press/prg/ui/DspPrgLinkForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "sim/SimFault.h"
#include "data/files/DataFileHdr.h"
#include "tests/app/FrameClose.h"
#include "tests/pressprg/PrgSimRig.h"
#include "tests/support/CutFile.h"
#include "tests/support/InSight.h"
#include "tests/support/PaintedCell.h"
#include "tests/support/WorkArea.h"

namespace tavi {
namespace {

const QString kTable = QStringLiteral(TAVI_PRESS_FIXTURES "/table.prg");

// The save dialog, the axis choice and the printer of the main window.
struct FakeEnv final : IPrssTblEnv {
  int SaveDialog(const QString& name, QString* out) override {
    proposed = name;
    if (path.isEmpty()) return -1;
    *out = path;
    return 0;
  }
  void FileSaved(const QString& p) override { saved.push_back(p); }
  int32_t SelectXferAxes(QWidget*) override { return axes; }
  bool PrintRange(QWidget*, int*, int*, int) override { return true; }
  bool PrintSettings(QWidget*) override { return true; }
  int PrintPrograms(int axis, int first, int last, const SPrssPrg* recs, const QString&) override {
    printed.push_back({axis, first});
    EXPECT_EQ(first, last);
    printedMode = recs[first].ModePrss;
    return 0;
  }
  QString path, proposed;
  int32_t axes = 1;
  std::vector<QString> saved;
  std::vector<std::pair<int, int>> printed;
  int printedMode = -2;
};

class PrgWinSim : public test::PrgXferSim, public test::BoxLog {
 protected:
  void SetUp() override {
    HookBoxes();
    SetPrssTblEnv(&env);
    SetPrssDlgRunner([this](QDialog& d) {
      auto* box = d.findChild<QComboBox*>("cbNoPrg");
      if (!box) return int(QDialog::Rejected);
      box->setCurrentIndex(choose);
      d.findChild<QPushButton*>("btnOk")->click();
      return d.result();
    });
    Start(Config());
    SetMapItemLong(0, mi::DSSE.Area, mi::DSSE.Item, 0, 0x2100);  // MANU, a teach mode
  }
  void TearDown() override {
    delete form;
    SetPrssDlgRunner(nullptr);
    SetPrssTblEnv(nullptr);
    SetPrgBackupReader(nullptr);
    SetMsgBoxHook(nullptr);
    test::PrgXferSim::TearDown();
  }
  void OpenOnline(int prg) {
    form = new TProgramSrvPrssForm(nullptr, true, prg, 0);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetTimersDriven(true);
    form->show();
    form->StartOnline();
    ASSERT_TRUE(RunForm());
    boxes.clear();
  }
  void OpenFile(const QString& path, int prg) {
    form = new TProgramSrvPrssForm(nullptr, false, -1, -1);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetTimersDriven(true);
    ASSERT_EQ(form->ReadFilePrg(path, prg), 0);
    form->show();
  }
  // The online editor of a program in a work area, as the main window puts
  // it there.
  QMdiSubWindow* OpenOnlineInArea(int prg) {
    area = std::make_unique<test::WorkArea>();
    form = new TProgramSrvPrssForm(nullptr, true, prg, 0);
    form->SetTimersDriven(true);
    QMdiSubWindow* sub = area->Put(form);
    form->StartOnline();
    EXPECT_TRUE(RunForm());
    boxes.clear();
    return sub;
  }
  bool Shown() const { return area->Shows(form); }
  bool Gone() const { return area->Empty(); }
  // The online editor of program 3, for a work area the test makes.
  void NewOnlineForm() {
    form = new TProgramSrvPrssForm(nullptr, true, 3, 0);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetTimersDriven(true);
  }
  bool RunForm(uint32_t ms = 20000) {
    const uint32_t t0 = TimeGetMs();
    while (form && form->StepTimerTick()) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      QCoreApplication::processEvents();
      SleepMs(2);
    }
    return !form || form->Xfer().Idle();
  }
  // Types into a cell of a grid and presses Enter.
  void Type(int g, int row, const char* text) {
    QTableWidget* v = form->Grid(g);
    v->setFocus();
    v->setCurrentCell(row, 1);
    QApplication::processEvents();
    QTest::keyClicks(v, QString::fromLatin1(text));
    QTest::keyClick(v, Qt::Key_Return);
  }
  int ModeItem(int mode) const {
    for (int i = 0; i < form->ModeBox()->count(); ++i)
      if (form->ModeBox()->itemText(i).startsWith(QString::number(mode) + u':')) return i;
    return -1;
  }

  QPointer<TProgramSrvPrssForm> form;
  FakeEnv env;
  int choose = 0;
  std::unique_ptr<test::WorkArea> area;
};

TEST_F(PrgWinSim, OpensProgramFiveAndChangesIt) {
  OpenOnline(5);
  EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("Prg.05"))) << form->windowTitle().toStdString();
  EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("\"PRG05\"")));
  EXPECT_EQ(form->Edit().ModePrss, SimMode(5));
  EXPECT_EQ(form->StatusText(1), QString());
  EXPECT_TRUE(form->findChild<QToolButton*>(QStringLiteral("tbRefresh"))->isVisible());
  Type(kGrdApproach, 0, "12.5");
  EXPECT_EQ(form->Grid(kGrdApproach)->item(0, 1)->text(), "12.50");
  EXPECT_EQ(form->Grid(kGrdApproach)->item(0, 1)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(form->StatusText(1), MsgText(183));
  EXPECT_EQ(form->Grid(kGrdApproach)->currentRow(), 3);  // the simple view's next row
  // One unit above the maximum: the alarm box and the old text.
  boxes.clear();
  Type(kGrdApproach, 0, "99999.99");
  EXPECT_FALSE(boxes.empty());
  EXPECT_EQ(form->Grid(kGrdApproach)->item(0, 1)->text(), "12.50");
  // The wheel never scrolls a grid.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  EXPECT_TRUE(QApplication::sendEvent(form->Grid(kGrdPress)->viewport(), &wheel));
  // Writing it stores it.
  ClearFrames();
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  EXPECT_EQ(Requests(0x10).size(), 1u);
  EXPECT_EQ(form->StatusText(1), QString());
  EXPECT_EQ(int32_t(Ctl()->Reg(0x1000 + 128 * 5 + 2) << 16 | Ctl()->Reg(0x1000 + 128 * 5 + 3)), 1250);
}

// A change is painted red in every grid, on the grid's current cell too:
// in the detailed view each grid's last shown row typed into, where Enter leaves the cell the
// current one, drawn in the selection colour with the change's red in
// front; and still red once the focus has gone on to the other grids.
TEST_F(PrgWinSim, EveryGridPaintsAChangeRedOnItsCurrentCell) {
  OpenOnline(5);
  CPrgEdit& e = form->Edit();
  // Every stage on, so that every grid takes values.
  for (const char* name : {"cbApproach", "cbExplore", "cbDepress", "cbReturn"}) {
    auto* box = form->findChild<QCheckBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    if (!box->isChecked()) QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(box->isChecked()) << name;
  }
  // The detailed view, which shows every grid.
  QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("spbDspChng")), Qt::LeftButton);
  ASSERT_NE(e.DspMode, 0);
  int rows[kQntPrgGrid] = {};
  for (int g = 0; g < kQntPrgGrid; ++g) {
    SCOPED_TRACE(g);
    QTableWidget* v = form->Grid(g);
    ASSERT_TRUE(v->isEnabled());
    const int row = rows[g] = e.LastShownRow(g);
    const SPrssItemLmt& l = e.Lmt[g][row];
    // The other end of the range than the cell holds (the combined wait
    // time of the stages may hold "*", and takes a number for them all).
    int32_t now = 0;
    const bool atMin = ParsePrssNum(e.Text[g][row], l.Decimals, &now) == 1 && now == l.Min;
    Type(g, row, PrssNumText(atMin ? l.Max : l.Min, l.Decimals).toLatin1().constData());
    ASSERT_TRUE(e.Chg[g][row]) << "not taken: " << e.Text[g][row].toStdString();
    ASSERT_EQ(v->currentRow(), row);
    const test::SCellPaint p = test::GrabbedCell(v, v->model()->index(row, 1));
    EXPECT_GT(p.selection, p.pixels / 3) << "the current cell is not drawn selected: " << p;
    EXPECT_GT(p.red, 0) << e.Text[g][row].toStdString() << " is not red on the current cell: " << p;
  }
  for (int g = 0; g + 1 < kQntPrgGrid; ++g) {
    SCOPED_TRACE(g);
    QTableWidget* v = form->Grid(g);
    ASSERT_FALSE(v->hasFocus());
    const test::SCellPaint p = test::GrabbedCell(v, v->model()->index(rows[g], 1));
    EXPECT_GT(p.red, 0) << "not red once the focus has gone on: " << p;
  }
}

TEST_F(PrgWinSim, RefusedAndUnchangedWritesSendNothing) {
  OpenOnline(0);
  ClearFrames();
  form->tbSaveCtlClick();  // unchanged
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(form->Xfer().Idle());
  form->ChooseModeItem(ModeItem(1));
  CPrgEdit& e = form->Edit();
  e.Stage[0] = true;
  e.Stage[1] = false;
  e.Text[0][0] = "0.000";
  e.Text[kGrdApproach][3] = "50.000";
  e.Text[kGrdPress][4] = "40.000";
  e.FlgChg = true;
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  EXPECT_TRUE(Boxed(QStringLiteral("ｱﾌﾟﾛｰﾁ終了位置"))) << (boxes.empty() ? "" : boxes[0].toStdString());
  SleepMs(50);
  EXPECT_TRUE(Frames(0x10).empty());
  EXPECT_TRUE(e.FlgChg);
}

TEST_F(PrgWinSim, RefreshOfAChangedProgramAsks) {
  OpenOnline(2);
  Type(kGrdApproach, 0, "3");
  ASSERT_TRUE(form->Edit().FlgChg);
  answer = [](const QString&) { return int(kIdNo); };
  form->tbRefreshClick();
  EXPECT_TRUE(Boxed(MsgText(188).left(10)));
  EXPECT_TRUE(form->Xfer().Idle());
  EXPECT_EQ(form->Edit().Text[kGrdApproach][0], "3.00");
  answer = nullptr;
  form->tbRefreshClick();
  ASSERT_TRUE(RunForm());
  EXPECT_FALSE(form->Edit().FlgChg);
  EXPECT_NE(form->Edit().Text[kGrdApproach][0], "3.00");
}

TEST_F(PrgWinSim, CablePulledDuringTheRead) {
  // The controller stops answering: the link gives up soon.
  Start(Config(), test::kGiveUpSoonMs);
  SetMapItemLong(0, mi::DSSE.Area, mi::DSSE.Item, 0, 0x2100);
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply fc=3 count=-1", &f, &why)) << why;
  bus->AddFault(f);
  form = new TProgramSrvPrssForm(nullptr, true, 5, 0);
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  form->SetTimersDriven(true);
  form->StartOnline();
  EXPECT_TRUE(RunForm(10000));
  EXPECT_FALSE(form->RefreshEnabled());
  EXPECT_FALSE(form->SaveCtlEnabled());
  EXPECT_FALSE(ProgressBarForm && ProgressBarForm->isVisible());
}

TEST_F(PrgWinSim, FileEditorLoadsAndWritesToAChosenProgram) {
  OpenFile(kTable, 1);
  EXPECT_EQ(form->windowTitle(), kTable + QStringLiteral(" \"\""));
  EXPECT_EQ(form->NoPrg(), 1);
  EXPECT_EQ(form->Edit().ModePrss, 2);
  EXPECT_FALSE(form->Edit().FlgChg);
  EXPECT_EQ(form->StatusText(1), QString());
  EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("tbRefresh"))->isVisible());
  // The file's values need the axis's speeds and loads before they go.
  CPrgEdit& e = form->Edit();
  for (int g = kGrdApproach; g <= kGrdReturn; ++g) {
    e.Text[g][0] = "10.00";
    e.Text[g][1] = e.Text[g][2] = "0.30";
  }
  e.Text[kGrdPress][9] = "10.00";
  for (auto [g, r] : {std::pair{1, 4}, {2, 3}, {3, 3}, {3, 7}, {4, 3}}) e.Text[g][r] = "10.00";
  e.Text[kGrdApproach][3] = "1.000";
  e.Text[kGrdExplore][4] = "2.000";
  e.Text[kGrdPress][4] = "3.000";
  e.Text[kGrdPress][8] = "3.000";
  choose = 7;
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
  EXPECT_EQ(SimMode(7), 2);
  EXPECT_EQ(form->Axis(), 0);
  EXPECT_FALSE(form->IsOnline());
  EXPECT_EQ(form->NoPrg(), 1);
  ASSERT_TRUE(ProgressBarForm);
}

// One program of a file cut at a line end: the editor says so in sight and
// asks before the program goes to a controller; No writes nothing.
TEST_F(PrgWinSim, AProgramOfACutFileSaysSoAndAsksBeforeItIsWritten) {
  QTemporaryDir dir;
  const QString cut = dir.filePath(QStringLiteral("cut.prg"));
  ASSERT_TRUE(test::WriteCutCopy(kTable, cut, 20));
  OpenFile(cut, 1);
  auto* notice = form->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), DataFileCutText());
  EXPECT_TRUE(test::WhollyInSight(notice));
  answer = [](const QString& text) { return text == DataFileCutAskText() ? int(kIdNo) : int(kIdOk); };
  ClearFrames();
  choose = 7;
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), DataFileCutAskText());
  EXPECT_TRUE(Frames(0x10).empty()) << "nothing written";
}

TEST_F(PrgWinSim, SavesIntoANewAndAnExistingFile) {
  QTemporaryDir dir;
  OpenOnline(5);
  SetPrgBackupReader([this](QWidget*, int) {
    Open();
    return ReadAll();
  });
  Type(kGrdApproach, 0, "7");
  env.path = dir.filePath("axis.prg");
  form->tbSaveFileClick();
  ASSERT_EQ(env.saved.size(), 1u);
  EXPECT_TRUE(form->Edit().FlgChg);  // the controller still holds the old one
  SPrssPrg rec{};
  int32_t count = 0;
  ASSERT_EQ(ReadPrgOfFile(env.path, 5, &rec, &count), 0);
  EXPECT_EQ(count, 64);
  EXPECT_EQ(rec.VelAprch, 700);
  ASSERT_EQ(ReadPrgOfFile(env.path, 6, &rec, &count), 0);
  EXPECT_EQ(PrssCmntText(rec), "PRG06");

  // An existing file of 10 programs: program 2 replaced, 1,280 lines kept.
  const QString ten = dir.filePath("ten.prg");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TAVI_PRG_GOLDEN "/ten.prg"), ten));
  env.path = ten;
  choose = 2;
  form->tbSaveFileClick();
  QFile f(ten);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().count('\n'), 6 + 1280);
  ASSERT_EQ(ReadPrgOfFile(ten, 2, &rec, &count), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(rec.VelAprch, 700);
}

TEST_F(PrgWinSim, ViewsAndTheLinkWindow) {
  OpenOnline(3);
  CPrgEdit& e = form->Edit();
  EXPECT_TRUE(form->Grid(kGrdPress)->isRowHidden(6));
  form->spbClickDspChng();
  EXPECT_EQ(form->DspMode(), 1);
  EXPECT_FALSE(form->Grid(kGrdPress)->isRowHidden(6));
  EXPECT_TRUE(form->Grid(kGrdPress)->isRowHidden(1));
  form->btnChgDspAdcClick(true);
  EXPECT_EQ(form->DspMode(), 2);
  EXPECT_FALSE(form->Grid(kGrdPress)->isRowHidden(1));
  // Page Down goes to the last row this view shows.
  QTableWidget* v = form->Grid(kGrdPress);
  v->setFocus();
  v->setCurrentCell(0, 1);
  QTest::keyClick(v, Qt::Key_PageDown);
  EXPECT_EQ(v->currentRow(), 9);
  form->spbClickDspChng();
  EXPECT_EQ(form->DspMode(), 0);
  QTest::keyClick(v, Qt::Key_PageDown);
  EXPECT_EQ(v->currentRow(), 5);
  (void)e;

  form->spbDspLinkPrgClick();
  TDspPrgLinkForm* link = form->LinkForm();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Grid()->rowCount(), 1 + 64);
  EXPECT_EQ(link->SearchBox()->currentIndex(), 4);
  EXPECT_EQ(link->Grid()->currentRow(), 4);
  link->close();
}

TEST_F(PrgWinSim, ClosingAChangedEditorWithYesWritesThenCloses) {
  QMdiSubWindow* frame = OpenOnlineInArea(5);
  Type(kGrdApproach, 0, "8");
  ASSERT_TRUE(form->Edit().FlgChg);
  ClearFrames();
  ASSERT_TRUE(test::ClickFrameClose(frame));  // asks; Yes starts the write
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(form->CloseRequested());
  EXPECT_TRUE(Shown()) << "the window stays while it writes";
  ASSERT_TRUE(RunForm());
  if (form) {
    EXPECT_FALSE(form->Edit().FlgChg);
  }
  EXPECT_TRUE(Gone()) << "the window and its frame go once written";
  EXPECT_EQ(Requests(0x10).size(), 1u);
  EXPECT_EQ(int32_t(Ctl()->Reg(0x1000 + 128 * 5 + 2) << 16 | Ctl()->Reg(0x1000 + 128 * 5 + 3)), 800);
}

// Closing a changed editor whose axis has gone: the question is the file
// save; a cancelled file dialog keeps the window, a written file closes it.
TEST_F(PrgWinSim, ClosingAChangedEditorWithSaveToFileSavesThenCloses) {
  QTemporaryDir dir;
  QMdiSubWindow* frame = OpenOnlineInArea(5);
  Type(kGrdApproach, 0, "8");
  ASSERT_TRUE(form->Edit().FlgChg);
  SetAxisCnct(0, 0);
  env.path.clear();
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(Boxed(MsgText(415)));
  EXPECT_TRUE(Shown()) << "the cancelled file dialog keeps the window";
  env.path = dir.filePath("closing.prg");
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(Gone()) << "the written file closes the window and its frame";
  ASSERT_EQ(env.saved, std::vector<QString>{env.path});
  SPrssPrg rec{};
  int32_t count = 0;
  ASSERT_EQ(ReadPrgOfFile(env.path, 5, &rec, &count), 0);
  EXPECT_EQ(rec.VelAprch, 800);
}

// In the main window's work area the link chain window is a child of the
// area as the editor is, and goes with it.
TEST_F(PrgWinSim, LinkWindowIsAChildOfTheWorkArea) {
  QMdiArea area;
  area.resize(1200, 800);
  area.show();
  NewOnlineForm();
  QMdiSubWindow* own = area.addSubWindow(form);
  own->setAttribute(Qt::WA_DeleteOnClose);
  own->show();
  form->StartOnline();
  ASSERT_TRUE(RunForm());
  form->spbDspLinkPrgClick();
  TDspPrgLinkForm* link = form->LinkForm();
  ASSERT_NE(link, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(link->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mdiArea(), &area);
  EXPECT_EQ(area.subWindowList().size(), 2);
  EXPECT_EQ(area.activeSubWindow(), sub);
  // Asked again, the same window comes to the front.
  area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
  form->spbDspLinkPrgClick();
  EXPECT_EQ(form->LinkForm(), link);
  EXPECT_EQ(area.activeSubWindow(), sub);
  // Closed by the area's "close all", it leaves the area.
  area.closeAllSubWindows();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area.subWindowList().isEmpty());
  form = nullptr;  // deleted with its frame
}

// The axis's "editor open" flag stays while any press program window of
// the axis is open, whichever closes first.
TEST_F(PrgWinSim, EditorOpenFlagLastsWhileAnyWindowOfTheAxisIsOpen) {
  for (bool tableFirst : {true, false}) {
    SCOPED_TRACE(tableFirst);
    QWidget* table = new TPrgrmTblSrvPrssForm(nullptr, true, 0);
    QWidget* single = new TProgramSrvPrssForm(nullptr, true, 5, 0);
    delete new TProgramSrvPrssForm(nullptr, true, 6, 0);  // another editor came and went
    EXPECT_NE(IsPntEditOpen(0), 0);
    delete (tableFirst ? table : single);
    EXPECT_NE(IsPntEditOpen(0), 0);
    delete (tableFirst ? single : table);
    EXPECT_EQ(IsPntEditOpen(0), 0);
  }
}

// A view change fits the window to its panels unless it is maximised;
// leaving the maximised state fits it again. In a main window's area, as
// the program shows it.
TEST_F(PrgWinSim, ViewsRefitTheWindowUnlessMaximised) {
  QMdiArea area;
  area.resize(1600, 1200);
  area.show();
  NewOnlineForm();
  QMdiSubWindow* sub = OpenMdiChild(&area, form);
  form->StartOnline();
  ASSERT_TRUE(RunForm());
  QApplication::processEvents();
  const QSize simple = sub->size();
  form->spbClickDspChng();  // the detailed view: a third column
  QApplication::processEvents();
  const QSize detailed = sub->size();
  EXPECT_GT(detailed.width(), simple.width());
  form->spbClickDspChng();
  QApplication::processEvents();
  EXPECT_EQ(sub->width(), simple.width());
  sub->showMaximized();
  QApplication::processEvents();
  const QSize maxed = sub->size();
  EXPECT_EQ(maxed, area.viewport()->size());
  form->spbClickDspChng();
  QApplication::processEvents();
  EXPECT_EQ(sub->size(), maxed);
  sub->showNormal();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(sub->size(), detailed);
  delete form;  // before its area goes
  form = nullptr;
}

// Both views fit the work area of a 1280 x 800 screen (its menu, tool and
// status bars taken), the frame as the program opens it.
TEST_F(PrgWinSim, BothViewsFitTheWorkAreaOfASmallScreen) {
  // In the font the main window gives its windows by default.
  const QFont was = QApplication::font();
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(12);
  QApplication::setFont(ui);
  struct Restore {
    QFont f;
    ~Restore() { QApplication::setFont(f); }
  } restore{was};
  QMdiArea area;
  area.resize(1081, 601);
  area.show();
  NewOnlineForm();
  QMdiSubWindow* sub = OpenMdiChild(&area, form);
  form->StartOnline();
  ASSERT_TRUE(RunForm());
  for (int view = 0; view < 2; ++view) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_LE(sub->minimumSizeHint().height(), area.viewport()->height()) << view;
    EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry())) << view << ": " << sub->width() << " x " << sub->height();
    EXPECT_GE(form->height(), form->minimumSizeHint().height()) << view;
    form->spbClickDspChng();
  }
  delete form;  // before its area goes
  form = nullptr;
}

TEST_F(PrgWinSim, PrintsTheProgram) {
  OpenOnline(4);
  form->tbPrintClick();
  ASSERT_EQ(env.printed.size(), 1u);
  EXPECT_EQ(env.printed[0], std::make_pair(0, 4));
  EXPECT_EQ(env.printedMode, SimMode(4));
}

}  // namespace
}  // namespace tavi
