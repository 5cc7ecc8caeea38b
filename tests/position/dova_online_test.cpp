// The small controllers' position editor through its window against the
// simulator: reading and writing a table, the speed-change choice of
// pattern 1, the conversion of a file's table into a standard controller,
// and manual motion, in a clock the test advances.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <mutex>
#include <set>

#include "common/ErrCodes.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "link/MakerCmd.h"
#include "position/PntRegXfer.h"
#include "position/dova/DovaSteps.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/PntDialogs.h"
#include "sim/SimCommand.h"
#include "tests/position/PntSimRig.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace dova_online_test {
namespace {

using sim::Bytes;
using test::kSeenMs;

constexpr uint16_t kTypeSmall = 0xAE28;  // model row 20
constexpr uint16_t kTypeStd = 0xAE4A;    // model row 29

// A request as the simulator received it, without its last two bytes, the checksum. Bytes 2 and 3
// are the start address, high byte first, and bytes 4 and 5 the register count or, for a single
// coil, the value written. A frame too short for a field gives -1, which equals no function code
// or address.
struct SFrame {
  Bytes b;
  int Fc() const { return b.size() > 1 ? b[1] : -1; }
  int Start() const { return b.size() > 3 ? (b[2] << 8) | b[3] : -1; }
  int Count() const { return b.size() > 5 ? (b[4] << 8) | b[5] : -1; }
};

// Drives the editor window and the simulated controller from one clock, now. A test adds its
// Controllers, opens a table with OpenOnline or OpenFile, acts on the widgets and lets time pass
// with RunUntil or RunFor. The outcome is then read from the table, from ask, from the
// controller's registers or from the recorded frames.
class DovaOnline : public test::SimLinkFixture {
 public:
  void SetUp() override {
    test::SimLinkFixture::SetUp();
    test::ResetPntSettings();
    EnvSetting.ModeManu = 0;
    // The busy mask and the motion state are global. They are cleared here and again in TearDown,
    // so that a test that stops halfway does not leave an axis busy for the next one.
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    SetDataSettings(&settings);
    sim::SetSimClock([this] { return now.load(); });
    // Poll sends nothing until this flag is set, so it is set once here to let the first poll go
    // out.
    SetPollStatRcvd(0, 1);
  }
  void TearDown() override {
    // The window goes first, while the clock, the settings and the link it works with are still in
    // place. The clock and the settings refer to this fixture, so they are taken back before it is
    // destroyed.
    delete form;
    form = nullptr;
    sim::SetSimClock(nullptr);
    SetDataSettings(nullptr);
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    test::SimLinkFixture::TearDown();
  }

  // The controllers (axis 0, and axis 1 when given), the link started.
  sim::CSimAxis& Controllers(const sim::SAxisConfig& cfg, const sim::SAxisConfig* second = nullptr) {
    sim::CSimAxis& a = bus.AddAxis(cfg);
    test::InstallSimMap(0, a);
    if (second) test::InstallSimMap(1, bus.AddAxis(*second));
    StartLink();
    // Keeps the requests received for the station under test, behind the mutex that Frames and
    // ClearFrames also take. The n < 4 check makes sure that cutting two bytes off leaves a
    // function code.
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 4 || p[0] != station) return;
      std::lock_guard<std::mutex> g(m);
      frames.push_back({Bytes(p, p + n - 2)});
    });
    return a;
  }
  static sim::SAxisConfig Small(int iopn, int positions) {
    sim::SAxisConfig c;
    c.TypeCode = kTypeSmall;
    c.Iopn = iopn;
    c.Positions = positions;
    return c;
  }
  // The table and steps of axis 0 (online) or of a file of model row 20.
  void OpenOnline() {
    // The model row goes in the upper 16 bits of the model argument. The pattern is -1 here
    // because the controller supplies it; OpenFile has no axis and must name one.
    Make(int32_t(uint32_t(GetAxisModel(0)) << 16 | 1u), MakeStorePntAxis(0), -1);
    form->StartOnline();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }, 30000)) << "initial read";
  }
  void OpenFile(int pattern) { Make(int32_t(20u << 16 | 1u), nullptr, pattern); }
  void Make(int32_t model, std::unique_ptr<IPntAxis> axis, int pattern) {
    form = new TEditPntDovaForm(nullptr, model, std::move(axis), pattern, nullptr);
    form->SetAsk(&ask);
    // The window's timers are fired by Step in simulated time, so a test does not depend on the
    // speed of the machine.
    form->SetTimersDriven(true);
    table = &form->Table();
    steps = &form->Steps();
    env.nowMs = [this] { return now.load(); };
    env.selectXferAxes = [this] { return selectMask; };
    // Counts the prompts and, if the test allows it, orders the teach mode. The 0 says just that
    // the switch was ordered: the controller reaches the mode later, and a test has to let time
    // pass until the editor sees it.
    env.askSwitchToTeachMode = [this](int a) {
      ++switches;
      if (!allowSwitch) return -1;
      ModbusMakerCommand(a, CmdSetManuOprMode, 1, 0, 0, 0, 1);
      return 0;
    };
    form->SetEnv(env);
    form->show();
    QApplication::processEvents();
  }
  bool Idle() const { return steps->AxisXfer < 0 && steps->StepXfer() == 0; }

  void WaitLink() { test::WaitLinkQuiet(); }
  // The flag is cleared before the reads go out, so no further poll starts until it is set again.
  // Requests to a silent controller therefore do not pile up. A region whose start address is 0 is
  // skipped.
  void Poll() {
    if (!IsPollStatRcvd(0)) return;
    SetPollStatRcvd(0, 0);
    for (int region : {kAreaCtlWord, kAreaStat}) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(0, region, &start, &len);
      if (start) ModbusReadRegisters(0, start, len, 0);
    }
  }
  // One tick of 10 ms: Timer2 runs on each tick, Timer1 on every tenth and Poll on every eighth,
  // the timers only while armed. The clock starts at 100000, a multiple of ten, so the remainders
  // do reach 0. WaitLink lets the traffic of the tick settle before the window handles its events.
  void Step() {
    now += 10;
    if (form->Timer2Armed()) form->Timer2Timer();
    if (now % 100 == 0 && form->Timer1Armed()) form->Timer1Timer();
    if (now % 80 == 0) Poll();
    WaitLink();
    QApplication::processEvents();
  }
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms) {
    return test::StepClockUntil(now, [this] { Step(); }, cond, ms);
  }
  // The signed difference keeps the comparison right even if the 32-bit clock wraps between now
  // and end.
  void RunFor(uint32_t ms) {
    const uint32_t end = now + ms;
    while (static_cast<int32_t>(now.load() - end) < 0) Step();
  }

  std::vector<SFrame> Frames(int fc) {
    std::lock_guard<std::mutex> g(m);
    std::vector<SFrame> out;
    for (const SFrame& f : frames)
      if (f.Fc() == fc) out.push_back(f);
    return out;
  }
  void ClearFrames() {
    std::lock_guard<std::mutex> g(m);
    frames.clear();
  }
  // Position writes to axis `axis`'s region 12 as (first record, records).
  std::vector<std::pair<int, int>> PntWrites(int axis) {
    // Start and stride turn register addresses into record numbers: a request that begins one
    // stride into the region and covers two strides gives {1, 2}. Writes that start outside the
    // region are left out.
    uint16_t start = 0;
    int32_t len = 0, stride = 0;
    GetAreaSpan(axis, kAreaPnt, &start, &len);
    GetAreaStride(axis, kAreaPnt, &stride);
    std::vector<std::pair<int, int>> v;
    for (const SFrame& f : Frames(0x10))
      if (f.Start() >= start && f.Start() < start + len) v.emplace_back((f.Start() - start) / stride, f.Count() / stride);
    return v;
  }
  // Writes a record straight into the controller, without using the link. Positions and speeds are
  // in hundredths, so a pos of 1000 shows as 10.00.
  static void Put(sim::CSimAxis& c, int n, int32_t pos, int32_t vel) {
    c.SetItemLong(12, 0, n, uint32_t(pos));
    c.SetItemLong(12, 1, n, 10);
    c.SetItemLong(12, 2, n, uint32_t(vel));
    c.SetItemLong(12, 5, n, 30u << 16 | 30u);
    c.SetItemLong(12, 7, n, (1u << 14) << 16);
  }
  // One bit stands for one record, 32 to a word: 256 records give eight words of ones, 3 records
  // give the single word 7. A full word is a case of its own, because shifting a 32-bit value by
  // 32 is undefined.
  static void MarkUsed(sim::CSimAxis& c, int count) {
    for (int w = 0; w * 32 < count; ++w) {
      const uint32_t bits = count - 32 * w >= 32 ? 0xFFFFFFFFu : (1u << (count - 32 * w)) - 1;
      c.SetItemLong(2, UsedWordItem(w), 0, bits);
    }
  }
  // Fills a row without going through the grid's editing, so the change mark is set by hand; it is
  // what brings the row into the next write.
  void FillRow(int p, const QString& pos) {
    table->SetCell(kDvPos, p, pos);
    table->FillRowDefaults(p);
    table->SetChgPnt(p, true);
  }

  std::atomic<uint32_t> now{100000};
  test::SRigSettings settings;
  test::CRecordAsk ask;
  SPntEditEnv env;
  TEditPntDovaForm* form = nullptr;
  CDovaTable* table = nullptr;
  CDovaSteps* steps = nullptr;
  int32_t selectMask = 1;
  bool allowSwitch = true;
  int switches = 0;
  uint8_t station = 1;
  std::mutex m;
  std::vector<SFrame> frames;
};

// ---- Transfers ------------------------------------------------------------------------------

// The grid menu's division of a numbered table, through its dialog.
TEST(DovaWindow, DivisionThroughTheGridMenu) {
  test::ResetPntSettings();
  TEditPntDovaForm f(nullptr, 20 << 16, nullptr, kPioPatternMulti, nullptr);
  CDovaTable& t = f.Table();
  for (int p : {0, 3}) {
    const QString pos = p == 0 ? QStringLiteral("0.00") : QStringLiteral("9.00");
    const QStringList row = {pos, u"100.00"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                             u"100.00"_qs};
    for (int c = 0; c < row.size(); ++c) t.SetCell(c + 1, p, row[c]);
  }
  f.Grid()->SelectCell(kDvPos, 0);
  // Three steps down with Shift extend the selection from row 0 to row 3, and the dialog must
  // offer these as its start and end.
  for (int i = 0; i < 3; ++i) QTest::keyClick(f.Grid(), Qt::Key_Down, Qt::ShiftModifier);
  QString start, end;
  // The runner takes the place of the modal dialog, which would wait for a user. It reads the
  // proposed rows and presses OK. It refers to local variables, so it is removed right after the
  // division.
  SetPntDlgRunner([&](QDialog& d) {
    auto& dlg = static_cast<TDivPosForm&>(d);
    start = dlg.Edit1->text();
    end = dlg.Edit2->text();
    dlg.OKBtn->click();
    return dlg.result();
  });
  ASSERT_NE(f.Divide, nullptr);
  f.Divide->trigger();
  SetPntDlgRunner(nullptr);
  EXPECT_EQ(start, u"0"_qs);
  EXPECT_EQ(end, u"3"_qs);
  EXPECT_EQ(t.Cell(kDvPos, 1), u"3.00"_qs);
  EXPECT_EQ(t.Cell(kDvPos, 2), u"6.00"_qs);
  EXPECT_TRUE(f.IsChgData());
}

TEST_F(DovaOnline, PatternSixReadsAndWritesBack256Positions) {
  sim::CSimAxis& c = Controllers(Small(6, 256));
  // Position and speed differ from record to record, so a row read from the wrong place shows up:
  // record 17 has the speed 1017, shown as 10.17.
  for (int n = 0; n < 256; ++n) Put(c, n, 100 * n, 1000 + n);
  MarkUsed(c, 256);
  OpenOnline();
  ASSERT_EQ(table->PioPattern, 6);
  ASSERT_EQ(table->QntPnt, 256);
  EXPECT_EQ(table->Cell(kDvPos, 255), u"255.00"_qs);
  EXPECT_EQ(table->Cell(kDvVel, 17), u"10.17"_qs);
  EXPECT_EQ(AxisBusyMask.load(), 0);

  // Every row changed and written back: the controller holds the same.
  std::vector<uint32_t> before;
  // Keeps the controller's positions, then sets them to 0 there while the table still holds them.
  // If they match afterwards, the write has brought them back.
  for (int n = 0; n < 256; ++n) before.push_back(c.ItemLong(12, 0, n));
  for (int n = 0; n < 256; ++n) {
    c.SetItemLong(12, 0, n, 0);
    table->SetChgPnt(n, true);
  }
  form->tbSaveCtl->click();
  EXPECT_NE(AxisBusyMask.load() & 1, 0) << "a write holds the busy bit";
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 60000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{});
  for (int n = 0; n < 256; ++n) EXPECT_EQ(c.ItemLong(12, 0, n), before[n]) << n;
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(table->IsChgPnt);
}

TEST_F(DovaOnline, ChangingRowZeroWritesRowsZeroAndOneInOneRequest) {
  sim::CSimAxis& c = Controllers(Small(0, 2));
  Put(c, 0, 1000, 5000);
  Put(c, 1, 5000, 5000);
  MarkUsed(c, 2);
  OpenOnline();
  ASSERT_EQ(table->QntPnt, 2);
  EXPECT_EQ(table->Cell(kDvName, 0), MsgText(886));
  EXPECT_FALSE(form->IsViewFull());
  EXPECT_FALSE(form->sbChngSpd->isVisible());
  ClearFrames();
  table->SetCell(kDvPos, 0, u"12.00"_qs);
  table->SetChgPnt(0, true);
  form->tbSaveCtl->click();
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 20000));
  // Row 0 alone is marked, yet there must be a single request that starts at record 0 and spans
  // two records.
  EXPECT_EQ(PntWrites(0), (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(c.ItemLong(12, 0, 0), 1200u);
  EXPECT_EQ(c.ItemLong(12, 1, 0), c.ItemLong(7, 8)) << "push 0: the band is INP";
}

// A controller that never gets ready to store: the write ends with 769
// after the stall limit, its busy bit given back.
TEST_F(DovaOnline, AStoreThatNeverEndsHasADeadline) {
  sim::CSimAxis& c = Controllers(Small(0, 2));
  // With -1 the simulated store stays busy without end. The stall limit is cut to 2000 ms so that
  // the error comes well within the 10000 ms the test waits.
  c.SetSaveBusyMs(-1);
  OpenOnline();
  steps->SetStallLimitMs(2000);
  FillRow(0, u"10"_qs);
  form->tbSaveCtl->click();
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 10000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{int(kErrRecvTimeout)});
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(table->IsChgPnt) << "not stored: the marks stay";
}

TEST_F(DovaOnline, PatternOneReadsTheSpeedChangeFirst) {
  sim::CSimAxis& c = Controllers(Small(1, 2));
  // Sets the speed-change flag in the controller before the window opens, so the button must come
  // up pressed and the flag must survive the initial read.
  const uint16_t drge = c.ItemAddr(10, 2);
  c.SetReg(drge, static_cast<uint16_t>(c.Reg(drge) | (1u << 9)));
  OpenOnline();
  EXPECT_TRUE(form->sbChngSpd->isVisible());
  EXPECT_TRUE(form->sbChngSpd->isChecked());
  EXPECT_TRUE(form->IsViewFull()) << "pattern 1 shows the speed-change columns";
  // The speed-change coil was written with 1 before the table was read.
  uint16_t coil = 0;
  // The same flag has two numbers: bit 9 of the register, counted from the low end, is 6 in this
  // call, which is 15 - 9.
  ItemCoilNo(0, mi::DRGE.Area, mi::DRGE.Item, 6, &coil);
  const std::vector<SFrame> coils = Frames(0x05);
  ASSERT_FALSE(coils.empty());
  EXPECT_EQ(coils[0].Start(), coil);
  // In a Modbus single-coil write 0xFF00 means on. Count returns it because the value sits where
  // other requests carry their register count.
  EXPECT_EQ(coils[0].Count(), 0xFF00);
  EXPECT_NE(c.Reg(drge) & (1u << 9), 0);
}

// ---- A file's table into a standard controller -------------------------------------------------

class DovaConvert : public DovaOnline {
 public:
  sim::CSimAxis* target = nullptr;
  void SetUpAxes(uint32_t ctlf) {
    sim::SAxisConfig std;
    std.TypeCode = kTypeStd;
    std.Station = 1;
    std.Positions = 64;
    std.CtlfBits = ctlf;
    target = &Controllers(std);
    // Record 40 lies beyond the rows that these tests fill. A conversion must clear it and a
    // refusal must leave it alone, so it tells whether the controller was initialised.
    Put(*target, 40, 4000, 1000);
  }
};

TEST_F(DovaConvert, ClearsTheTargetThenWritesEveryRow) {
  // Bit 14 of CTLF is the unsigned push width that the conversion requires; without it the refusal
  // test below expects error 270.
  SetUpAxes(1u << 14);
  OpenFile(6);
  for (int p = 0; p < 20; ++p) FillRow(p, QString::number(p + 1));
  form->tbSaveCtl->click();
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 30000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{});
  EXPECT_EQ(target->UserDatInits(), 1);
  EXPECT_EQ(target->ItemLong(12, 0, 19), 2000u);
  EXPECT_EQ(target->ItemLong(12, 2, 40), 0u) << "cleared by the initialisation";
  const auto writes = PntWrites(0);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().first, 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

// One reason to refuse a conversion. The pattern and CTLF describe a table or controller that does
// not fit, badRow a cell that does not convert, and errs lists the errors that must be shown.
struct SRefusal {
  const char* what;
  int pattern;
  uint32_t ctlf;
  bool badRow;
  std::vector<int> errs;
};

class DovaConvertRefusal : public DovaConvert, public ::testing::WithParamInterface<SRefusal> {};

TEST_P(DovaConvertRefusal, SendsNothing) {
  const SRefusal& c = GetParam();
  SetUpAxes(c.ctlf);
  OpenFile(c.pattern);
  for (int p = 0; p < table->QntPnt && p < 4; ++p) FillRow(p, QString::number(p + 1));
  if (c.badRow) table->SetCell(kDvAcc, 2, QString());
  ClearFrames();
  form->tbSaveCtl->click();
  // The result is not checked here: if no error comes, the comparison of ask.Errs() below fails
  // and says which were expected.
  RunUntil([this] { return !ask.Errs().empty(); }, kSeenMs);
  RunFor(500);  // nothing is sent after the refusal
  EXPECT_EQ(ask.Errs(), c.errs);
  EXPECT_EQ(target->UserDatInits(), 0);
  EXPECT_TRUE(PntWrites(0).empty());
  EXPECT_EQ(target->ItemLong(12, 0, 40), 4000u);
  if (c.badRow) {
    // The refusal must also take the grid's cursor to the cell that did not convert.
    EXPECT_EQ(form->Grid()->Row(), 2);
    EXPECT_EQ(form->Grid()->Col(), int(kDvAcc));
  }
}

// The tests are named by index because the texts in what contain spaces, which GoogleTest does not
// accept in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, DovaConvertRefusal,
                         ::testing::Values(SRefusal{"pattern 2", 2, 1u << 14, false, {270}},
                                           SRefusal{"no unsigned push width", 6, 0, false, {270}},
                                           SRefusal{"a row without acceleration", 6, 1u << 14, true, {290}}),
                         [](const auto& info) { return std::to_string(info.index); });

// ---- Motion -----------------------------------------------------------------------------------

class DovaMotion : public DovaOnline {
 public:
  sim::CSimAxis* ctl = nullptr;
  void SetUpAxis(bool home, bool second = false) {
    sim::SAxisConfig cfg = Small(6, 16);
    // Reaching the teach mode takes 300 ms, long enough for a test to look at the editor while it
    // is still waiting.
    cfg.TeachDoneMs = 300;
    // A second axis keeps the line open when the first one drops.
    sim::SAxisConfig other;
    other.Station = 2;
    ctl = &Controllers(cfg, second ? &other : nullptr);
    for (int n = 0; n < 3; ++n) Put(*ctl, n, 1000 + 1000 * n, 10000);
    MarkUsed(*ctl, 3);
    ctl->Place(500, true, home);
    OpenOnline();
    // The controller's state reaches the editor through polls, so a test may not press a motion
    // button before both flags have arrived.
    ASSERT_TRUE(RunUntil([home] { return IsServoOn(0) && (IsHomeCmplt(0) != 0) == home; }, kSeenMs))
        << "the editor sees the servo on and the home " << (home ? "complete" : "not complete");
  }
  // Counts the orders that reached the controller by kind: 'D' is a move, 'S' a stop and 'H' a
  // homing run.
  int Orders(char kind) {
    int n = 0;
    for (const auto& o : ctl->MotionOrders()) n += o.Kind == kind ? 1 : 0;
    return n;
  }
};

// However the release of a jog is lost, the jog ends: the controller sees
// the stop.
enum class Lost { Release, Focus, ModalBox, LinkDrop, WindowClose };

class DovaJogLost : public DovaMotion, public ::testing::WithParamInterface<Lost> {};

TEST_P(DovaJogLost, TheControllerSeesTheStop) {
  // Has to come before SetUpAxis, which starts the link.
  if (GetParam() == Lost::LinkDrop) replyMs = test::kGiveUpSoonMs;  // the controller stops answering
  SetUpAxis(false, true);
  form->activateWindow();
  QApplication::processEvents();
  QTest::mousePress(form->sbJogF, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([this] { return Orders('D') >= 1; }, kSeenMs));
  ASSERT_EQ(Orders('D'), 1);
  // Without home: one relative move to the end of the position range.
  EXPECT_EQ(ctl->MotionOrders().back().Target, 999999);
  // 8 is bit 3, the incremental flag, so the target is a distance and not a place.
  EXPECT_EQ(ctl->MotionOrders().back().Ctlf, 8);
  // Both windows are declared outside the switch so that they stay open while the stop is awaited.
  QWidget elsewhere;
  QDialog box;
  const size_t logFrom = ui.LogSize();
  switch (GetParam()) {
    case Lost::Release:
      QTest::mouseRelease(form->sbJogF, Qt::LeftButton);
      break;
    case Lost::Focus:
      elsewhere.show();
      elsewhere.activateWindow();
      QApplication::setActiveWindow(&elsewhere);
      break;
    case Lost::ModalBox:
      box.setModal(true);
      box.show();
      box.activateWindow();
      QApplication::setActiveWindow(&box);
      break;
    case Lost::LinkDrop: {
      std::string why;
      ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "drop station=1", &why), 0) << why;
      break;
    }
    case Lost::WindowClose:
      form->close();
      ASSERT_TRUE(test::CloseSentTheStop(ui, logFrom, [&] { return Orders('S') >= 1; }));
      break;
  }
  QApplication::processEvents();
  // The long limit leaves room for the dropped link, where the editor first has to notice that the
  // station no longer answers.
  ASSERT_TRUE(RunUntil([&] { return Orders('S') >= 1; }, 8000));
  EXPECT_TRUE(RunUntil([&] { return form->GetStepMove() == 0; }, kSeenMs));
  box.close();
}

std::string LostName(const ::testing::TestParamInfo<Lost>& i) {
  // The names must stay in the order of the enumerators of Lost, whose value is the index.
  static const char* const kNames[] = {"Release", "Focus", "ModalBox", "LinkDrop", "WindowClose"};
  return kNames[int(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, DovaJogLost,
                         ::testing::Values(Lost::Release, Lost::Focus, Lost::ModalBox, Lost::LinkDrop,
                                           Lost::WindowClose),
                         LostName);

// Inching held past 1600 ms turns into a jog from 1 mm/s, a step faster
// every second.
TEST_F(DovaMotion, InchingHeldTurnsIntoAJog) {
  SetUpAxis(false);
  form->cbInch->click();
  ASSERT_FALSE(form->cbJog->isChecked());
  QTest::mousePress(form->sbJogF, Qt::LeftButton);
  const uint32_t pressed = now;
  ASSERT_TRUE(RunUntil([this] { return Orders('D') >= 1; }, kSeenMs));
  // Runs to 1000 ms after the press, however long the first order took to arrive; max gives 0 if
  // that moment has already passed.
  RunFor(static_cast<uint32_t>(std::max<int32_t>(0, static_cast<int32_t>(pressed + 1000 - now))));
  ASSERT_EQ(Orders('D'), 1) << "one inching step in the first second";
  EXPECT_EQ(ctl->MotionOrders().back().Target, 3);  // 0.03 mm, relative
  ASSERT_TRUE(RunUntil([this] { return Orders('D') >= 2; }, kSeenMs));
  ASSERT_EQ(Orders('D'), 2);
  EXPECT_EQ(ctl->MotionOrders().back().Speed, 100);  // 1 mm/s
  ASSERT_TRUE(RunUntil([this] { return Orders('D') >= 3; }, kSeenMs));
  EXPECT_EQ(Orders('D'), 3);
  EXPECT_EQ(ctl->MotionOrders().back().Speed, 1000);  // 10 mm/s
  QTest::mouseRelease(form->sbJogF, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([this] { return Orders('S') == 1; }, 2000));
}

TEST_F(DovaMotion, HomeAfterTheSwitchWaitsForTheTeachMode) {
  SetUpAxis(false);
  ModbusMakerCommand(0, CmdSetManuOprMode, 0, 0, 0, 0, 1);
  ASSERT_TRUE(RunUntil([] { return !IsModeTeach(0); }, kSeenMs));
  // The switch is granted, but the controller is not in the teach mode yet. The request for homing
  // is therefore remembered in IsHomeWaitTeach and the order goes out later.
  steps->sbHomeClick();
  EXPECT_EQ(switches, 1);
  EXPECT_TRUE(steps->IsHomeWaitTeach);
  RunFor(150);
  EXPECT_EQ(Orders('H'), 0) << "DSSE bit 8 is not set yet";
  ASSERT_TRUE(RunUntil([this] { return Orders('H') == 1; }, 2000));
  EXPECT_FALSE(steps->IsHomeWaitTeach);
  ASSERT_TRUE(RunUntil([this] { return steps->GetStepMove() == 0; }, 20000));
  EXPECT_TRUE(IsHomeCmplt(0));
}

TEST_F(DovaMotion, TestRunCyclesThroughTheBlockUntilStopped) {
  SetUpAxis(true);
  form->Grid()->ShowCell(kDvPos, 0);
  form->sbPlay->click();
  // The rows the run moves to, as the grid's cursor shows them.
  std::vector<int> rows{form->Grid()->Row()};
  ASSERT_TRUE(RunUntil(
      [&] {
        if (form->Grid()->Row() != rows.back()) rows.push_back(form->Grid()->Row());
        return rows.size() >= 5;
      },
      30000));
  // Rows 0 to 2 are filled and row 3 is empty, so the block ends at row 2 and the run begins again
  // at row 0.
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 0, 1}));
  form->sbStop->click();
  ASSERT_TRUE(RunUntil([this] { return steps->GetStepMove() == 0; }, 5000));
  EXPECT_GE(Orders('S'), 1);
}

TEST_F(DovaMotion, ReleaseOutsideATeachModeShows293) {
  SetUpAxis(true);
  ModbusMakerCommand(0, CmdSetManuOprMode, 0, 0, 0, 0, 1);
  ASSERT_TRUE(RunUntil([] { return !IsModeTeach(0); }, kSeenMs));
  // The prompt now returns -1, so the mode stays as it is and the release has to report 293.
  allowSwitch = false;
  steps->JogUp();
  EXPECT_EQ(ask.Errs(), std::vector<int>{293});
}

}  // namespace
}  // namespace dova_online_test
}  // namespace tavi
