// The register controllers' parameter editor against simulated
// controllers: reading, editing, writing with the store handshake and the
// restart, the system mode, refusals, lost axes and stalled stores.
#include "tests/paraedit/ParaFormRig.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/MakerCmd.h"
#include "tests/support/PaintedCell.h"

namespace tavi {
namespace {

using test::Boxes;
using test::Frames;
using test::SimLine;

// Page index of the user parameter list; the row is the parameter number less one, so No. 8 is row
// 7.
constexpr int kList = 5;
constexpr int kVcmd = 9, kAcmd = 10;  // items of the controller-control region
constexpr int kPlg0 = 5;              // item of the driver-control region

class ParaForm : public test::ParaFormRig {};

TEST_F(ParaForm, ReadShowsTheControllersValues) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  ASSERT_TRUE(f);
  // The numbers are those shown to the user, counted from 1; the loop takes one off to get the
  // row.
  struct {
    int no;
    const char16_t* text;
    bool editable;
  } const rows[] = {
      {1, u"50.00", true},  {2, u"10.00", true},    {5, u"0", true},  {8, u"100", true},  {9, u"0.30", true},
      {10, u"0.10", true},  {16, u"38400", true},   {23, u"80.00", true}, {34, u"20", true},
      {44, u"", false},     {77, u"10.00", true},   {140, u"192.168.0.10", true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Cell(f, kList, r.no - 1), QString::fromUtf16(r.text)) << r.no;
    // No. 44 is the row without a value: it stays in the list, but blank and closed to editing.
    EXPECT_EQ(f->Data().Rec(kList, r.no - 1)->Writable != 0, r.editable) << r.no;
  }
  EXPECT_EQ(f->Grid(kList)->item(43, 1)->text(), MsgTextAbs(2146));
  EXPECT_EQ(f->Grid(kList)->rowCount(), 143);  // the model's user parameters
  // An ordinary window hides the region pages; the system mode hides the list and shows them.
  EXPECT_FALSE(f->PageControl1->isTabVisible(0));
  EXPECT_TRUE(f->tbSaveCtl->isEnabled());
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(f->Data().Modified);
}

TEST_F(ParaForm, WriteSendsOnlyTheChangedItemsWithTheStoreHandshake) {
  SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  TEditParaModbusForm* f = Online(0);
  Type(f, kList, 7, QStringLiteral("250"));
  Type(f, kList, 8, QStringLiteral("0.5"));
  EXPECT_EQ(Cell(f, kList, 7), QStringLiteral("250"));
  // Column 2 holds the value, and pure red marks one that was changed but not yet stored.
  EXPECT_EQ(f->Grid(kList)->item(7, 2)->foreground().color(), QColor(0xFF, 0, 0));
  EXPECT_TRUE(f->Data().Modified);

  Boxes boxes;
  // No to the restart keeps the window open, so its state after the write can be examined.
  boxes.Answer(213, kIdNo);
  const size_t from = line.log.Take().size();
  Send(f);
  EXPECT_TRUE(boxes.Shown(456));
  EXPECT_TRUE(boxes.Shown(213));
  EXPECT_TRUE(boxes.Shown(405));
  const std::vector<test::Frame> frames = Frames(line.log.Take(), from);
  int coils = 0;
  // Function 0x05 is the Modbus write of a single coil. The handshake sends one for the whole
  // write, not one for each item, and the controller counts one store.
  for (const test::Frame& fr : frames) coils += fr.fc == 0x05;
  // One write for each changed item, in the order of their addresses, and none for the items left
  // alone.
  EXPECT_EQ(test::WriteStarts(frames), (std::vector<int>{ctl.ItemAddr(7, kVcmd), ctl.ItemAddr(7, kAcmd)}));
  EXPECT_EQ(coils, 1);
  EXPECT_EQ(ctl.Stores(), 1);
  // Both items are held in hundredths: 250 becomes 25000, and 0.5 becomes 50.
  EXPECT_EQ(ctl.ItemLong(7, kVcmd), 25000u);
  EXPECT_EQ(ctl.ItemLong(7, kAcmd), 50u);
  // The red marks are gone and the axis is free.
  EXPECT_FALSE(f->Data().Modified);
  EXPECT_NE(f->Grid(kList)->item(7, 2)->foreground().color(), QColor(0xFF, 0, 0));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  EXPECT_EQ(ctl.SoftResets(), 0);

  // Read again: the same values.
  QPointer<TEditParaModbusForm> closing(f);
  ASSERT_EQ(f->CloseIfIdle(), 0);
  // The window is deleted from the event loop some time after CloseIfIdle returns, so the axis is
  // opened again only once the pointer has gone null.
  ASSERT_TRUE(test::Pump([&closing] { return closing.isNull(); }, 5000));
  TEditParaModbusForm* again = Online(0);
  EXPECT_EQ(Cell(again, kList, 7), QStringLiteral("250"));
  // The value was typed as 0.5 and comes back from the controller with the row's two decimals.
  EXPECT_EQ(Cell(again, kList, 8), QStringLiteral("0.50"));
}

TEST_F(ParaForm, YesToTheRestartResetsTheControllerAndTheWindowSurvivesItsClosing) {
  SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  // The window is deleted during this test; a QPointer turns null then, where a plain pointer
  // would dangle.
  QPointer<TEditParaModbusForm> f = Online(0);
  Type(f, kList, 7, QStringLiteral("120"));
  // No answer is set for the restart question, so it gets the default of Boxes, which lets the
  // restart go ahead.
  Boxes boxes;
  f->tbSaveCtlClick();
  // The restart closes every window of the axis, this one too, from inside
  // the window's own tick.
  EXPECT_TRUE(test::Pump([&] { return !f; }, 8000));
  EXPECT_EQ(restarts, std::vector<int>{0});
  EXPECT_EQ(ctl.SoftResets(), 1);
  EXPECT_EQ(ctl.ItemLong(7, kVcmd), 12000u);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(IsParaEditOpen(0));
}

TEST_F(ParaForm, WithoutChangesAnOnlineWindowSendsNothing) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  Boxes boxes;
  const size_t from = line.log.Take().size();
  f->tbSaveCtlClick();
  // The window works from its own ticks, so a write would not show at once; the wait gives it time
  // to appear in the log.
  test::PumpFor(100);
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
}

TEST_F(ParaForm, AMotionOfThePcRefusesTheWrite) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  Type(f, kList, 7, QStringLiteral("150"));
  SetPcMotionActive(3, 1);
  Boxes boxes;
  const size_t from = line.log.Take().size();
  f->tbSaveCtlClick();
  EXPECT_TRUE(test::Pump([&] { return !boxes.texts.isEmpty(); }, 2000)) << "the write was not refused";
  test::PumpFor(50);  // nothing more is asked, nothing written
  // Cleared before the checks, since the flag lies outside the window and would refuse the writes
  // of later tests too.
  SetPcMotionActive(3, 0);
  // The whole list is compared: one box with the reason, and neither a question before it nor a
  // report after it.
  EXPECT_EQ(boxes.texts, QStringList{MsgText(129)});
  EXPECT_EQ(f->Step(), 0);
  EXPECT_TRUE(test::WriteStarts(Frames(line.log.Take(), from)).empty());
}

TEST_F(ParaForm, ThePositioningBandGoesIntoTheAxisAtOnce) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  Type(f, kList, 9, QStringLiteral("0.25"));
  // Pack carries the typed value into the axis's data in memory. Nothing is sent here, yet item 8
  // of region 7 already reads 25, that is 0.25 in hundredths.
  f->Data().Pack();
  int32_t inp = 0;
  GetMapItemLong(0, 7, 8, 0, &inp);
  EXPECT_EQ(inp, 25);
}

TEST_F(ParaForm, SystemModeEditsARawItem) {
  SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  TEditParaModbusForm* f = Online(0, true);
  EXPECT_TRUE(f->PageControl1->isTabVisible(3));
  EXPECT_FALSE(f->PageControl1->isTabVisible(kList));
  // The row in a region's grid is looked up by item number and not assumed to be equal to it.
  const int row = f->GridRowOf(3, kPlg0);
  EXPECT_EQ(Cell(f, 3, row), QStringLiteral("00000006"));
  // In the hexadecimal display the entry is read as hexadecimal too: 1A is 26, padded to eight
  // digits when shown.
  Type(f, 3, row, QStringLiteral("1A"));
  EXPECT_EQ(Cell(f, 3, row), QStringLiteral("0000001A"));
  // The radix box redisplays without changing the value.
  f->ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(Cell(f, 3, row), QStringLiteral("26"));
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  const size_t from = line.log.Take().size();
  Send(f);
  // Switching the radix marked nothing as changed: the one item typed is the only write.
  EXPECT_EQ(test::WriteStarts(Frames(line.log.Take(), from)), std::vector<int>{ctl.ItemAddr(8, kPlg0)});
  EXPECT_EQ(ctl.ItemLong(8, kPlg0), 26u);
}

// A changed value is painted red on the grid's current cell too, the
// selection colour behind: the list's last row, where Enter leaves the
// cell the current one, and a region's item in the system view, gone back
// to with Up.
TEST_F(ParaForm, AChangeIsRedOnTheCurrentCell) {
  SimLine line({sim::SAxisConfig{}});
  // Grabs the cell again and again until it is drawn as wanted or two seconds are over, because
  // painting follows the change with a delay. The checks after the wait repeat the condition so
  // that a failure prints the last picture's counts.
  const auto redOnSelection = [](QTableWidget* g, int row) {
    SCOPED_TRACE(g->objectName().toStdString());
    test::SCellPaint p;
    test::Pump(
        [&] {
          p = test::GrabbedCell(g, g->model()->index(row, 2));
          return p.selection > p.pixels / 3 && p.red > 0;
        },
        2000);
    EXPECT_GT(p.selection, p.pixels / 3) << "the current cell is not drawn selected: " << p;
    EXPECT_GT(p.red, 0) << "not red on the current cell: " << p;
  };
  TEditParaModbusForm* f = Online(0);
  QTableWidget* list = f->Grid(kList);
  const int last = list->rowCount() - 1;
  Type(f, kList, last, QStringLiteral("80"));
  ASSERT_EQ(Cell(f, kList, last), QStringLiteral("80"));
  ASSERT_EQ(list->currentRow(), last);
  redOnSelection(list, last);

  TEditParaModbusForm* sys = Online(0, true);
  // The region's page is brought to the front first; a grid on a hidden page would not be drawn.
  sys->PageControl1->setCurrentIndex(3);
  QTableWidget* region = sys->Grid(3);
  const int row = sys->GridRowOf(3, kPlg0);
  Type(sys, 3, row, QStringLiteral("1A"));
  ASSERT_EQ(Cell(sys, 3, row), QStringLiteral("0000001A"));
  // Enter moved on from the typed cell here, unlike on the list's last row, so Up is needed to
  // make it current again.
  ASSERT_NE(region->currentRow(), row);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(region, &up);
  ASSERT_EQ(region->currentRow(), row);
  redOnSelection(region, row);
}

TEST_F(ParaForm, BadEntriesGiveTheirCodeAndChangeNothing) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  // Each entry must give its own code and leave text, change mark and window state as they were.
  // The limits come from three places: the row itself, the controller's MAXV and the table of baud
  // rates.
  struct {
    int no;
    const char16_t* text;
    int code;
  } const cases[] = {
      {8, u"0", 260},      // below the row's minimum
      {8, u"2000", 261},   // above the controller's MAXV
      {7, u"16", 261},     // above the row's maximum
      {16, u"12345", 290}, // a rate without a controller code
      {143, u"49", 260},
  };
  for (const auto& c : cases) {
    const QString before = Cell(f, kList, c.no - 1);
    Boxes boxes;
    Type(f, kList, c.no - 1, QString::fromUtf16(c.text));
    EXPECT_TRUE(boxes.ShownCode(c.code)) << c.no;
    EXPECT_EQ(Cell(f, kList, c.no - 1), before) << c.no;
    EXPECT_EQ(f->Data().Rec(kList, c.no - 1)->Changed, 0) << c.no;
  }
  EXPECT_FALSE(f->Data().Modified);
  // Typed back unchanged: neither checked nor marked.
  Boxes quiet;
  // The 100 is what No. 8 already shows, so the entry is not a change.
  Type(f, kList, 7, QStringLiteral("100"));
  EXPECT_TRUE(quiet.texts.isEmpty());
  EXPECT_FALSE(f->Data().Modified);
}

TEST_F(ParaForm, AStoreThatNeverGetsReadyEndsAfterTheDeadline) {
  sim::SAxisConfig cfg;
  cfg.StoreNeverReady = true;
  SimLine line({cfg});
  // Shortens the deadline so that the test does not sit out the normal one; set before the window
  // is opened.
  stallMs = 400;
  TEditParaModbusForm* f = Online(0);
  Type(f, kList, 7, QStringLiteral("150"));
  Boxes boxes;
  Send(f);
  EXPECT_TRUE(boxes.ShownCode(kErrRecvTimeout));
  // The restart is offered only after a completed store, so a timeout must not lead to that
  // question.
  EXPECT_FALSE(boxes.Shown(213));
  EXPECT_EQ(f->Step(), 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  EXPECT_TRUE(f->tbSaveCtl->isEnabled());
  EXPECT_TRUE(f->Data().Modified);  // nothing was stored: the changes stay
}

TEST_F(ParaForm, ADroppedAxisClosesAReadingWindow) {
  SimLine line({sim::SAxisConfig{}}, test::kGiveUpSoonMs);
  sim::SFault fault;
  std::string why;
  // The station is 1 for axis 0, and the count of -1 sets no limit, so the controller stays silent
  // for the rest of the test.
  ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &fault, &why)) << why;
  line.bus.AddFault(fault);
  Boxes boxes;
  // Made here and not through Online, because the window must meet the fault while it is still
  // reading.
  QPointer<TEditParaModbusForm> f = Track(new TEditParaModbusForm(nullptr, false, 0));
  f->show();
  EXPECT_TRUE(test::Pump([&] { return !f; }, 8000));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(IsParaEditOpen(0));
}

TEST_F(ParaForm, ADroppedAxisEndsAWriteCleanly) {
  SimLine line({sim::SAxisConfig{}}, test::kGiveUpSoonMs);
  // The read has to finish before the fault is added below, so that it is the write that loses the
  // axis.
  TEditParaModbusForm* f = Online(0);
  Type(f, kList, 7, QStringLiteral("150"));
  sim::SFault fault;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &fault, &why)) << why;
  line.bus.AddFault(fault);
  Boxes boxes;
  Send(f);
  EXPECT_EQ(f->Step(), 0);
  // -1 means that the window no longer holds any axis for a transfer.
  EXPECT_EQ(f->XferAxis(), -1);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  // The controller is gone, but the values are still in the window and can be saved to a file.
  EXPECT_FALSE(f->tbSaveCtl->isEnabled());
  EXPECT_TRUE(f->tbSaveFile->isEnabled());
}

TEST_F(ParaForm, TwoWindowsOnOneBoardDoNotWriteAtOnce) {
  sim::SAxisConfig a, b;
  // Both axes have the type code of a two-axis board, which is what makes the two windows compete.
  a.TypeCode = b.TypeCode = 0xAE4A;
  b.Station = 2;
  SimLine line({a, b});
  TEditParaModbusForm* lower = Online(0);
  TEditParaModbusForm* upper = Online(1);
  Type(lower, kList, 7, QStringLiteral("110"));
  Type(upper, kList, 7, QStringLiteral("120"));
  Boxes boxes;
  bool tried = false;
  // Runs inside the lower window's send, when its store is done but its transfer is not over, so
  // the board still counts as busy.
  boxes.on[213] = [&] {
    // While the lower axis waits for the restart answer, the upper one tries.
    upper->tbSaveCtlClick();
    tried = true;
    return int(kIdNo);
  };
  Send(lower);
  EXPECT_TRUE(tried);
  EXPECT_TRUE(boxes.Shown(1214));
  EXPECT_EQ(upper->Step(), 0);
  // The refused window keeps its change and is idle, so the user can send it again later.
  EXPECT_TRUE(upper->Data().Modified);
  EXPECT_EQ(line.ctls[1]->Stores(), 0);
  EXPECT_EQ(line.ctls[0]->Stores(), 1);
}

TEST_F(ParaForm, ClosingWithChangesAsksAndWritesFirst) {
  SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  QPointer<TEditParaModbusForm> f = Online(0);
  Type(f, kList, 7, QStringLiteral("130"));
  Boxes boxes;
  boxes.Answer(213, kIdNo);
  f->close();
  // close() must not destroy the window yet: the write it started still has to run, and the window
  // goes when that ends.
  EXPECT_TRUE(f);
  EXPECT_TRUE(test::Pump([&] { return !f; }, 8000));
  EXPECT_EQ(boxes.texts.first(), ComposeTextAxisPnt(411, 414, 0, -1));
  EXPECT_EQ(ctl.ItemLong(7, kVcmd), 13000u);
}

TEST_F(ParaForm, ChoiceRowsOfTheQvActuatorsAndTheirHelp) {
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xEC00;  // QV
  SimLine line({cfg});
  sim::CSimAxis& ctl = *line.ctls[0];
  ctl.SetItemLong(7, 13, 0, 0xC0);  // CTLF bits 6-7: a value the choices have no text for
  TEditParaModbusForm* f = Online(0);
  ASSERT_EQ(f->Grid(kList)->rowCount(), 6);
  EXPECT_EQ(Cell(f, kList, 0), QStringLiteral("299.70"));
  EXPECT_EQ(Cell(f, kList, 2), MsgText(1620));
  // The field is bits 6 and 7, so 0xC0 gives 3. With no text for 3, the cell shows the bare
  // number.
  EXPECT_EQ(Cell(f, kList, 4), QStringLiteral("3"));
  EXPECT_TRUE(f->panelParaInfo->isVisibleTo(f));
  f->Grid(kList)->setCurrentCell(0, 2);
  // Each row has its own help text, numbered from 1. The text widget returns plain line feeds, so
  // the carriage returns are taken out of the expected text.
  EXPECT_EQ(f->RichEditParaInfo->toPlainText(), MsgTextHelp(1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  f->Grid(kList)->setCurrentCell(4, 2);
  EXPECT_TRUE(f->comboBoxParaSelect->isVisibleTo(f));
  EXPECT_EQ(f->comboBoxParaSelect->count(), 2);
  // The value 3 is neither of the two choices, so the box stands at no entry and does not pretend
  // that the first one is set.
  EXPECT_EQ(f->comboBoxParaSelect->currentIndex(), -1);
  f->Grid(kList)->setCurrentCell(2, 2);
  EXPECT_EQ(f->comboBoxParaSelect->currentIndex(), 0);
  EXPECT_EQ(f->RichEditParaInfo->toPlainText(), MsgTextHelp(3).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Typing into a choice row does nothing; the box chooses.
  Type(f, kList, 2, QStringLiteral("1"));
  EXPECT_FALSE(f->Data().Modified);
  f->Grid(kList)->setCurrentCell(2, 2);
  // The signal is emitted by hand, since Qt sends activated for a user's choice only and not when
  // a program sets the index.
  f->comboBoxParaSelect->activated(1);
  EXPECT_EQ(Cell(f, kList, 2), MsgText(1619));
  EXPECT_TRUE(f->Data().Modified);

  Boxes boxes;
  boxes.Answer(213, kIdNo);
  Send(f);
  EXPECT_EQ(ctl.ItemLong(8, 15), 1u);  // home direction 1: the even pattern code 2 became 1
  // The value without a text was shown but not touched, so the write must leave it exactly as the
  // controller had it.
  EXPECT_EQ(ctl.ItemLong(7, 13), 0xC0u);
}

// ---- Printing ----------------------------------------------------------------------------------------------

struct RecordingPrinter final : IParaModbusPrinter {
  int SetPrint(QWidget*) override { return answer; }
  void SetFontSize(int pt) override { font = pt; }
  void PrintSysParamsModbus(int axis, int model, int radix, const SParaDataSet& s, const QString& file) override {
    calls.push_back({0, axis, model, radix, file, s.Tbl[2].size()});
  }
  void PrintUserParamsModbus(int axis, int model, int set, const SParaDataSet& s, const QString& file) override {
    calls.push_back({1, axis, model, set, file, s.Tbl[5].size()});
  }
  struct Call {
    // kind is 0 for the system report and 1 for the user report; arg holds the radix for the first
    // and the definition set for the second.
    int kind, axis, model, arg;
    QString file;
    size_t records;
  };
  // What the settings dialog returns: 1 goes on to print, 2 is a cancel.
  int answer = 1;
  int font = 0;
  std::vector<Call> calls;
};

TEST_F(ParaForm, PrintingGoesToTheReportCalls) {
  SimLine line({sim::SAxisConfig{}});
  RecordingPrinter printer;
  // The environment is copied and set back with only the printer replaced, so what the rig put
  // into it stays. This comes before the window is opened, as the print button depends on it.
  SEditParaModbusEnv env = EditParaModbusEnv();
  env.printer = &printer;
  SetEditParaModbusEnv(env);
  TEditParaModbusForm* user = Online(0);
  EXPECT_TRUE(user->tbPrint->isVisible());
  user->tbPrintClick();
  printer.answer = 2;
  user->tbPrintClick();  // the settings dialog cancelled
  // Two clicks, one call: the cancelled one did not reach the report.
  ASSERT_EQ(printer.calls.size(), 1u);
  EXPECT_EQ(printer.calls[0].kind, 1);
  EXPECT_EQ(printer.calls[0].axis, 0);
  EXPECT_EQ(printer.calls[0].arg, 10);  // the definition set
  EXPECT_TRUE(printer.calls[0].file.isEmpty());
  EXPECT_EQ(printer.font, 9);
  ASSERT_EQ(user->CloseIfIdle(), 0);
  printer.answer = 1;
  TEditParaModbusForm* sys = Online(0, true);
  sys->tbPrintClick();
  ASSERT_EQ(printer.calls.size(), 2u);
  EXPECT_EQ(printer.calls[1].kind, 0);
  EXPECT_EQ(printer.calls[1].arg, 2);  // hexadecimal
}

TEST_F(ParaForm, WithoutAPrintEngineThereIsNoPrintButton) {
  SimLine line({sim::SAxisConfig{}});
  TEditParaModbusForm* f = Online(0);
  EXPECT_FALSE(f->tbPrint->isVisible());
  // The property must agree with the hidden button, so that code reading it does not offer
  // printing either.
  EXPECT_FALSE(f->property("canPrint").toBool());
}

}  // namespace
}  // namespace tavi
