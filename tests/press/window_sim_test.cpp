// The program table window's commands against the simulated servo press:
// the refusals of a write (nothing on the wire), the write of the changed
// programs only, the context menu's copy, paste, set-all and current
// position, and the close question of a window whose axis is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "tests/app/FrameClose.h"
#include "tests/press/PrssSimRig.h"
#include "tests/support/WorkArea.h"

namespace tavi {
namespace {

// Drives the press program window through its save button, context menu and frame, and compares
// three results: the table's cells, the boxes shown and the requests a simulated press receives.
// SetUp reads all 64 programs first, so a test starts with a filled table, an idle transfer, teach
// mode on and an empty box list. A click only starts a transfer; RunForm then ticks the form until
// the transfer ends, and what it wrote can be checked after that. A test sets answer to choose the
// reply to a question.
class PrssTblWinSim : public test::PrssXferSim, public test::BoxLog {
 protected:
  void SetUp() override {
    HookBoxes();
    Start(Config());
    form = new TPrgrmTblSrvPrssForm(nullptr, true, 0);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetTimersDriven(true);
    form->StartOnline();
    ASSERT_TRUE(RunForm());
    ASSERT_EQ(form->Table().Count(), 64);
    SetTeach(true);
    // Boxes from the opening read are dropped, because one test expects the list to be empty after
    // its first click.
    boxes.clear();
  }
  void TearDown() override {
    // The form goes first, while the box hook and the simulator are still there for its
    // destructor. The hook and the motion flag are global and would otherwise reach the next test.
    delete form;
    SetMsgBoxHook(nullptr);
    SetPcMotionActive(0, 0);
    test::PrssXferSim::TearDown();
  }
  // Ticks the form until it has no more to do, and gives false once more than ms milliseconds
  // pass. A form destroyed on the way counts as success, since a window that closes after its
  // write ends just like that; hence the test of form in each round.
  bool RunForm(uint32_t ms = 20000) {
    const uint32_t t0 = TimeGetMs();
    while (form && form->StepTimerTick()) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      QCoreApplication::processEvents();
      SleepMs(2);
    }
    return !form || form->Xfer().Idle();
  }
  // The window in a work area, as the main window puts it there.
  QMdiSubWindow* IntoWorkArea() {
    area = std::make_unique<test::WorkArea>();
    return area->Put(form);
  }
  bool Shown() const { return area->Shows(form); }
  bool Gone() const { return area->Empty(); }
  // DSSE bits 13 and 8: MANU, in a teach mode.
  void SetTeach(bool on) { SetMapItemLong(0, mi::DSSE.Area, mi::DSSE.Item, 0, on ? 0x2100 : 0); }
  // Row in the item table counts from 1 and the menu's row from 0. A failed ASSERT leaves only
  // this helper, so the action is not triggered but the calling test goes on.
  void Menu(int prg, int item, const char* action) {
    const SPrssItemDef& d = PrssItemTbl[item];
    ASSERT_TRUE(form->PrepareContextMenu(d.Group, d.Row - 1, prg));
    form->MenuAction(action)->trigger();
  }

  // Turns null when the form is destroyed elsewhere, for example along with its frame, so RunForm
  // can test it and the delete in TearDown then does nothing.
  QPointer<TPrgrmTblSrvPrssForm> form;
  std::unique_ptr<test::WorkArea> area;
};

TEST_F(PrssTblWinSim, WriteRefusalsSendNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString shown;
  };
  const Case cases[] = {
      {"a PC motion runs", [] { SetPcMotionActive(0, 1); }, MsgText(216)},
      {"a press program runs", [] { SetMapItemLong(0, mi::PPST.Area, mi::PPST.Item, 0, 2); }, MsgText(216)},
      {"no teach mode, switch declined", [this] { SetTeach(false); }, QStringLiteral("非MANUﾃｨｰﾁﾓｰﾄﾞ時ﾃﾞｰﾀ編集禁止")},
  };
  // Without a changed cell the save button does nothing, and no refusal would be seen. Setting the
  // text directly marks nothing, so the mark is set by hand.
  form->Table().Cell[3][kPiOrg] = "1.000";
  form->Table().MarkPrssCellChg(3, kPiOrg, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    ClearFrames();
    c.arrange();
    form->tbSaveCtlClick();
    EXPECT_TRUE(Boxed(c.shown));
    EXPECT_FALSE(Boxed(MsgText(414))) << "refused before the question";
    EXPECT_TRUE(form->Xfer().Idle());
    // Each condition is put back before the next case, so that every refusal has a single cause.
    SetPcMotionActive(0, 0);
    SetMapItemLong(0, mi::PPST.Area, mi::PPST.Item, 0, 0);
    SetTeach(true);
  }
  // Requests travel outside this thread's calls, so a frame sent by mistake gets time to arrive
  // before the log is expected to be empty.
  SleepMs(50);
  EXPECT_TRUE(Frames(0x10).empty());
  EXPECT_TRUE(Frames(0x05).empty());
}

TEST_F(PrssTblWinSim, OnlyChangedProgramsAreWrittenThenSaved) {
  // Nothing changed: the button does nothing.
  form->tbSaveCtlClick();
  EXPECT_TRUE(boxes.empty());
  CPrssPrgTbl& t = form->Table();
  t.Cell[5][kPiOrg] = "2.500";
  // The text was put into the cell directly; the commit accepts it, with 0, and marks program 5 as
  // changed.
  ASSERT_EQ(t.CommitPrssCell(5, kPiOrg, "x"), 0);
  // Cancel to the question: nothing goes.
  answer = [](const QString&) { return int(kIdCancel); };
  form->tbSaveCtlClick();
  EXPECT_TRUE(Boxed(MsgText(414)));
  EXPECT_TRUE(form->Xfer().Idle());
  answer = nullptr;
  ClearFrames();
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  const auto writes = Requests(0x10);
  ASSERT_EQ(writes.size(), 1u);
  // Programs lie 128 registers apart from 0x1000, so program 5 starts at 0x1000 + 640 = 0x1280.
  EXPECT_EQ(writes[0].start, 0x1000u + 128 * 5);
  EXPECT_EQ(Requests(0x05).size(), 1u);
  EXPECT_EQ(int32_t(Ctl()->Long(0x1000 + 128 * 5)), 2500);
  EXPECT_FALSE(t.AnyChg);
}

TEST_F(PrssTblWinSim, CopyEmptyPasteOverDefinedOncePerCopy) {
  CPrssPrgTbl& t = form->Table();
  // Mode -1 means an empty program. The copy needs an empty source and the paste a defined target,
  // so both are checked first.
  ASSERT_EQ(t.Mode[48], -1);
  ASSERT_NE(t.Mode[2], -1);
  ASSERT_TRUE(form->PrepareContextMenu(0, 0, 48));
  EXPECT_FALSE(form->MenuAction("MenuPrgPaste")->isEnabled());
  form->MenuAction("MenuPrgCopy")->trigger();
  ASSERT_TRUE(form->PrepareContextMenu(0, 0, 2));
  EXPECT_TRUE(form->MenuAction("MenuPrgPaste")->isEnabled());
  form->MenuAction("MenuPrgPaste")->trigger();
  EXPECT_TRUE(Boxed(MsgTextAbs(2101)));
  EXPECT_EQ(t.Mode[2], -1);
  EXPECT_EQ(t.Link[2], 0);
  // An empty program has to replace the old one completely, so all of its items count as changed,
  // not just the mode.
  for (int i = 0; i < kQntPrssItem; ++i) EXPECT_TRUE(t.Chg[2][i]) << i;
  EXPECT_EQ(form->StatusText(1), MsgText(183));
  ASSERT_TRUE(form->PrepareContextMenu(0, 0, 3));
  EXPECT_FALSE(form->MenuAction("MenuPrgPaste")->isEnabled()) << "one paste per copy";
  // Written, program 2 is empty in the controller.
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  EXPECT_EQ(SimMode(2), -1);
}

TEST_F(PrssTblWinSim, MenuItemsFollowTheCell) {
  CPrssPrgTbl& t = form->Table();
  const int prg = 0;
  ASSERT_GE(t.Mode[prg], 1);
  struct Case {
    int item;
    bool posNow, setAll;
  };
  // The two flags are independent: a position item offers the current position, item 31 offers
  // set-all, and the load limit offers neither.
  const Case cases[] = {{kPiOrg, true, false}, {31, false, true}, {kPiJdgLoadMax, false, false}, {kPiPrssSwPos, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const SPrssItemDef& d = PrssItemTbl[c.item];
    ASSERT_TRUE(form->PrepareContextMenu(d.Group, d.Row - 1, prg));
    EXPECT_EQ(form->MenuAction("MenuGetPosNow")->isVisible(), c.posNow);
    EXPECT_EQ(form->MenuAction("MenuSetAllADC")->isVisible(), c.setAll);
  }
  // Programs count from 0, so Count() is the first number past the last one.
  EXPECT_FALSE(form->PrepareContextMenu(0, 0, t.Count())) << "beyond the programs";
}

TEST_F(PrssTblWinSim, CurrentPositionTakenFromTheController) {
  // The simulator's PNOW, as the main window's poll stores it.
  Ctl()->SetItemLong(13, 0, 0, 12345);
  uint16_t addr = 0;
  ASSERT_EQ(GetMapItemAddr(0, mi::PNOW.Area, mi::PNOW.Item, 0, &addr), 0);
  // The value is a long in two registers, addr and addr + 1. Both halves go into the register
  // image, or the menu would find a different position there.
  SetRegImgVal(0, addr, Ctl()->Reg(addr));
  SetRegImgVal(0, addr + 1, Ctl()->Reg(addr + 1));
  Menu(0, kPiOrg, "MenuGetPosNow");
  // Positions have three decimals, so 12345 becomes 12.345.
  EXPECT_EQ(form->Table().Cell[0][kPiOrg], "12.345");
  EXPECT_TRUE(form->Table().Chg[0][kPiOrg]);
}

TEST_F(PrssTblWinSim, SetAllAboveTheMaximumDecelerationIsRefusedAtTheWrite) {
  // A controller that decelerates less than it accelerates, read again.
  Ctl()->SetItemLong(mi::MAXD.Area, mi::MAXD.Item, 0, uint32_t(Ctl()->ItemLong(mi::MAXA.Area, mi::MAXA.Item) / 2));
  form->tbRefreshClick();
  ASSERT_TRUE(RunForm());
  CPrssPrgTbl& t = form->Table();
  // Refers into the table's limits, so it is taken after the refresh has read them again.
  const SPrssItemLmt& acc = t.Lmt[0][31];
  ASSERT_GT(acc.Max, t.Lmt[0][32].Max);
  // Out of range: refused with its box, nothing set.
  t.Cell[0][31] = PrssNumText(acc.Max + 1, acc.Decimals);
  Menu(0, 31, "MenuSetAllADC");
  EXPECT_TRUE(Boxed(MsgTextAbs(2100)));
  EXPECT_FALSE(t.Chg[0][18]);
  // The maximum itself is still allowed; only the value one step above it was refused.
  t.Cell[0][31] = PrssNumText(acc.Max, acc.Decimals);
  Menu(0, 31, "MenuSetAllADC");
  EXPECT_TRUE(Boxed(FormatMsg(MsgTextAbs(2099), {0, PrssNumText(acc.Max, acc.Decimals)})));
  // Set-all checks the value against the limit of item 31 only, so decelerations also take it,
  // although their own maximum is lower. That leaves the conflict for the check before the write.
  for (int item : kPrssAdcItems) EXPECT_EQ(t.Cell[0][item], PrssNumText(acc.Max, acc.Decimals)) << item;
  boxes.clear();
  ClearFrames();
  form->tbSaveCtlClick();
  ASSERT_TRUE(RunForm());
  EXPECT_TRUE(Boxed(QStringLiteral("105 : 入力値過大ｴﾗｰ [ﾌﾟﾛｸﾞﾗﾑNo.0]")));
  EXPECT_TRUE(Frames(0x10).empty());
}

TEST_F(PrssTblWinSim, CloseWithTheAxisGoneAsksToSaveAndNoDropsTheChanges) {
  QMdiSubWindow* frame = IntoWorkArea();
  form->Table().Cell[1][kPiOrg] = "3.000";
  form->Table().MarkPrssCellChg(1, kPiOrg, true);
  // With unsaved changes CloseIfIdle does not close the window, even while the axis is still
  // connected.
  EXPECT_EQ(form->CloseIfIdle(), -1);
  SetAxisCnct(0, 0);
  answer = [](const QString&) { return int(kIdCancel); };
  ASSERT_TRUE(test::ClickFrameClose(frame));
  // With the axis gone the question is 415; 414 belongs to a write to the controller, which is no
  // longer possible.
  EXPECT_TRUE(Boxed(MsgText(415)));
  EXPECT_FALSE(Boxed(MsgText(414)));
  EXPECT_TRUE(Shown()) << "Cancel keeps the window";
  answer = [](const QString&) { return int(kIdNo); };
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(Gone()) << "No closes the window and its frame";
}

// The main window's save dialog, as the table window asks for it.
struct SaveEnv final : IPrssTblEnv {
  // An empty path plays a cancelled dialog and gives -1; a set path plays a chosen file and gives
  // 0. Changing path between two closes therefore switches the outcome.
  int SaveDialog(const QString&, QString* out) override {
    if (path.isEmpty()) return -1;
    *out = path;
    return 0;
  }
  void FileSaved(const QString& p) override { saved.push_back(p); }
  int32_t SelectXferAxes(QWidget*) override { return 1; }
  bool PrintRange(QWidget*, int*, int*, int) override { return false; }
  bool PrintSettings(QWidget*) override { return false; }
  int PrintPrograms(int, int, int, const SPrssPrg*, const QString&) override { return -1; }
  QString path;
  std::vector<QString> saved;
};

// Closing a changed table whose axis has gone and answering "save to a
// file": a cancelled file dialog keeps the window, a written file closes it.
TEST_F(PrssTblWinSim, CloseAnsweredYesToTheFileSaveClosesOnceWritten) {
  SaveEnv env;
  SetPrssTblEnv(&env);
  QTemporaryDir dir;
  form->Table().Cell[1][kPiOrg] = "3.000";
  form->Table().MarkPrssCellChg(1, kPiOrg, true);
  SetAxisCnct(0, 0);
  QMdiSubWindow* frame = IntoWorkArea();
  // Yes goes only to the question about the missing axis; other boxes get OK, so an unrelated
  // message cannot pass for the answer.
  answer = [](const QString& text) { return text.contains(MsgText(415)) ? int(kIdYes) : int(kIdOk); };
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(env.saved.empty());
  EXPECT_TRUE(Shown()) << "the cancelled file dialog keeps the window";
  env.path = dir.filePath(QStringLiteral("closing.prg"));
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(Gone()) << "the written file closes the window and its frame";
  EXPECT_EQ(env.saved, std::vector<QString>{env.path});
  EXPECT_TRUE(QFile::exists(env.path));
  // env is a local object, so the global pointer to it is withdrawn before it goes out of scope.
  SetPrssTblEnv(nullptr);
}

TEST_F(PrssTblWinSim, CloseAnsweredYesWritesThenCloses) {
  form->Table().Cell[1][kPiOrg] = "3.000";
  form->Table().MarkPrssCellChg(1, kPiOrg, true);
  QMdiSubWindow* frame = IntoWorkArea();
  answer = [](const QString& text) { return text.contains(MsgText(1522)) ? int(kIdYes) : int(kIdOk); };
  ASSERT_TRUE(test::ClickFrameClose(frame));
  EXPECT_TRUE(form->CloseAfter());
  // Checked before RunForm, because the ticks there carry the write on and close the window at its
  // end.
  EXPECT_TRUE(Shown()) << "the window stays while it writes";
  ASSERT_TRUE(RunForm());
  EXPECT_TRUE(Gone()) << "the window and its frame go once written";
  // Program 1 starts at 0x1000 + 128 = 0x1080, and 3.000 is held there as 3000.
  EXPECT_EQ(int32_t(Ctl()->Long(0x1000 + 128 * 1)), 3000);
}

}  // namespace
}  // namespace tavi
