// The simple two-end screen's transfers and manual motion against the
// simulator (a second-family controller at axis 0), headless, in a clock
// the test advances.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "link/ModbusReq.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "position/PntAxis.h"
#include "data/files/RegDump.h"
#include "position/qv/QvFile.h"
#include "position/qv/QvSteps.h"
#include "position/qv/QvTuning.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "position/qv/ui/SetLoadCrrierQVForm.h"
#include "tests/position/PntSimRig.h"
#include "tests/position/TuneRig.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace qv_online_test {
namespace {

constexpr uint16_t kTypeQv = 0xEC00;   // model row 53
constexpr uint16_t kTypeStd = 0xAE4A;  // a standard register controller

class RecQvUi final : public IQvUi {
 public:
  void SetXferTimer(bool on) override { xfer = on; }
  void SetMoveTimer(bool on) override { move = on; }
  void ShowGauge(int) override {}
  void SetGauge(int) override {}
  void HideGauge() override {}
  void SetEnblCtrls() override { enabled = true; }
  void DisableCtrls() override { enabled = false; }
  void DataChanged() override { ++changes; }
  void FocusField(int code) override { focused = code; }
  bool EntryInProgress() const override { return false; }
  bool TestRunOpen(int) const override { return testRun; }
  void CloseWindow() override { closed = true; }
  bool xfer = false, move = false, enabled = true, testRun = false, closed = false;
  int changes = 0, focused = -1;
};

class QvOnline : public test::SimLinkFixture {
 public:
  void SetUp() override {
    test::SimLinkFixture::SetUp();
    test::ResetPntSettings();
    EnvSetting.ModeManu = 0;
    EnvSetting.EditPntQVOpt = 0;
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    SetDataSettings(&settings);
    sim::SetSimClock([this] { return now.load(); });
    SetPollStatRcvd(0, 1);
    env.nowMs = [this] { return now.load(); };
  }
  void TearDown() override {
    delete form;
    form = nullptr;
    if (steps) steps->Shutdown();
    steps.reset();
    sim::SetSimClock(nullptr);
    SetDataSettings(nullptr);
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    test::SimLinkFixture::TearDown();
  }

  sim::CSimAxis& Controller(uint16_t type = kTypeQv, const std::function<void(sim::SAxisConfig&)>& tweak = {}) {
    sim::SAxisConfig c;
    if (tweak) tweak(c);
    c.TypeCode = type;
    c.Positions = type == kTypeQv ? 2 : 64;
    sim::CSimAxis& a = bus.AddAxis(c);
    test::InstallSimMap(0, a);
    StartLink();
    a.Place(1000, true, true);
    // What the connection scan reads of the controller (MINI among it).
    EXPECT_EQ(ModbusReadAxisData(0, 0), 0);
    test::WaitLinkQuiet();
    return a;
  }

  // The online screen of axis 0, its first read run to the end.
  void Open() {
    screen.Online = true;
    steps = std::make_unique<CQvSteps>(screen, 0, ui, ask, env);
    steps->SetStallLimitMs(2000);
    steps->StartOnline();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }, 20000)) << "initial read";
  }
  bool Idle() const { return steps->AxisXfer < 0 && steps->StepXfer() == 0; }

  void Poll() {
    if (IsPollStatRcvd(0)) {
      SetPollStatRcvd(0, 0);
      for (int region : {kAreaCtlWord, kAreaStat}) {
        uint16_t start = 0;
        int32_t len = 0;
        GetAreaSpan(0, region, &start, &len);
        if (start) ModbusReadRegisters(0, start, len, 0);
      }
    }
    ChkErrAxisModbus(0);
  }
  void Step() {
    now += 10;
    if (steps && ui.move) ui.move = steps->MoveTimer();
    if (steps && ui.xfer && now % 100 == 0) ui.xfer = steps->XferTimer();
    if (form && form->MoveArmed()) form->MoveTick();
    if (form && form->XferArmed() && now % 100 == 0) form->XferTick();
    if (now % 80 == 0) Poll();
    test::WaitLinkQuiet();
    if (form) QApplication::processEvents();
  }
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms) {
    return test::StepClockUntil(now, [this] { Step(); }, cond, ms);
  }
  void RunFor(uint32_t ms) {
    const uint32_t end = now + ms;
    while (static_cast<int32_t>(now.load() - end) < 0) Step();
  }
  // The poll has brought the controller's alarm code into the image.
  bool AlarmSeen(int code) {
    return RunUntil([code] { return (StoreMapItem(0, mi::ALMC) & 0xFFFFu) == uint32_t(code); }, test::kSeenMs);
  }

  std::atomic<uint32_t> now{100000};
  test::SRigSettings settings;
  test::CRecordAsk ask;
  SPntEditEnv env;
  RecQvUi ui;
  CQvScreen screen;
  std::unique_ptr<CQvSteps> steps;
  TEditPntQVForm* form = nullptr;
  test::CFakeFileUi files;

  // The window of axis 0, shown, its first read run to the end.
  void OpenWindow() {
    form = new TEditPntQVForm(nullptr, int32_t(53u << 16 | 1u), true, 0, &files);
    form->SetAsk(&ask);
    form->SetEnv(env);
    form->SetTimersDriven(true);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    form->StartOnline();
    ASSERT_TRUE(RunUntil([this] { return form->Steps().AxisXfer < 0 && form->Steps().StepXfer() == 0; }, 20000));
  }
  bool FormIdle() const { return form->Steps().AxisXfer < 0 && form->Steps().StepXfer() == 0; }
  // Types into a field and commits it with Enter.
  void Type(QLineEdit* e, const QString& text) {
    e->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
};

TEST_F(QvOnline, ReadTakesRecordsHistoryAndAxisValues) {
  Controller();
  Open();
  EXPECT_EQ(screen.Work[0].Pos, 1000);
  EXPECT_EQ(screen.Work[1].Pos, 25000);
  EXPECT_EQ(screen.Scr[kQvPhys][1].Vel, 30000);
  EXPECT_EQ(screen.Scr[kQvPct][1].Vel, 30);
  EXPECT_EQ(screen.Ctl.Akid, 0x0103);
  EXPECT_EQ(screen.Ctl.Tcpc, 150);
  EXPECT_EQ(screen.Ctl.Mini, 100);
  EXPECT_EQ(screen.Fmt[1].max, 30000 - 30);  // LIMM - 0.30
  EXPECT_EQ(screen.Fmt[1].min, 0);           // LIML + 0.30
  EXPECT_FALSE(screen.Modified || screen.Untransferred);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_GE(ui.changes, 1);
  EXPECT_TRUE(ask.asked.empty());
}

TEST_F(QvOnline, WriteRollsTheHistoryAndStoresIt) {
  sim::CSimAxis& sim = Controller();
  Open();
  ASSERT_EQ(screen.StoreEntry(kQvTagPos, kQvPosForward, "200.00"), 0);
  ASSERT_EQ(screen.StoreEntry(kQvTagVel, 1, "40"), 0);  // percent
  bool busyAll = true;
  steps->SaveToCtl();
  ASSERT_FALSE(Idle());
  ASSERT_TRUE(RunUntil([&] {
    busyAll = busyAll && (Idle() || AxisBusyMask.load() == 1);
    return Idle();
  }, 20000));
  EXPECT_TRUE(busyAll) << "the write holds the busy bit";
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(ask.Errs().empty());
  // Current: the new values; previous: those transferred before.
  EXPECT_EQ(screen.Work[257].Pos, 20000);
  EXPECT_EQ(screen.Work[257].Vel, 40000);
  EXPECT_EQ(screen.Work[261].Vel, 40);
  EXPECT_EQ(screen.Work[259].Pos, 25000);
  EXPECT_EQ(screen.Work[259].Vel, 30000);
  EXPECT_EQ(screen.Work[263].Vel, 30);
  EXPECT_FALSE(screen.Modified || screen.Untransferred);
  // The controller holds them.
  EXPECT_EQ(int32_t(sim.ItemLong(12, 0, 1)), 20000);
  EXPECT_EQ(int32_t(sim.ItemLong(12, 2, 1)), 40000);
  EXPECT_EQ(int32_t(sim.ItemLong(12, 2, 259)), 30000);
  // Read again: the same.
  steps->Refresh();
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 20000));
  EXPECT_EQ(screen.Work[257].Vel, 40000);
  EXPECT_EQ(screen.Work[259].Vel, 30000);
}

TEST_F(QvOnline, DecliningTheWriteLeavesTheHistory) {
  sim::CSimAxis& sim = Controller();
  Open();
  ASSERT_EQ(screen.StoreEntry(kQvTagVel, 0, "50"), 0);
  const std::vector<SPntDat> before = screen.Work;
  ask.Answer(kIdNo);
  steps->SaveToCtl();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(0, std::memcmp(before.data(), screen.Work.data(), before.size() * sizeof(SPntDat)));
  EXPECT_EQ(int32_t(sim.ItemLong(12, 2, 256)), 20000);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(QvOnline, RefreshWithChangesAsksFirst) {
  Controller();
  Open();
  ASSERT_EQ(screen.StoreEntry(kQvTagVel, 1, "45"), 0);
  ask.Answer(kIdNo);
  steps->Refresh();
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(ask.AskedText(MsgText(188)));
  EXPECT_EQ(screen.Scr[kQvPct][1].Vel, 45);
  steps->Refresh();  // Yes
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 20000));
  EXPECT_EQ(screen.Scr[kQvPct][1].Vel, 30);
}

TEST_F(QvOnline, AFileToAnotherFamilyGives270AfterTheConfirmation) {
  Controller(kTypeStd);
  screen.Ctl.Limm = 30000;
  screen.Work[256] = screen.Work[0] = SPntDat{1000, 20000, 30, 10, 0, 0, 0, 0, 0, 30, 0, 0, 0, {}};
  screen.Work[257] = screen.Work[1] = SPntDat{2000, 20000, 30, 10, 0, 0, 0, 0, 0, 30, 0, 0, 0, {}};
  screen.Work[260] = SPntDat{1000, 20, 30, 10, 0, 0, 0, 0, 0, 30, 0, 0, 0, {}};
  screen.Work[261] = SPntDat{2000, 20, 30, 10, 0, 0, 0, 0, 0, 30, 0, 0, 0, {}};
  screen.LoadCurrentFromHistory();
  env.selectXferAxes = [] { return int32_t(1); };
  env.askPassword = [](int) { return true; };
  steps = std::make_unique<CQvSteps>(screen, -1, ui, ask, env);
  steps->SaveToCtl();
  ASSERT_EQ(ask.asked.size(), 2u);
  EXPECT_EQ(ask.asked[0].text, MsgText(414));  // asked first,
  EXPECT_EQ(ask.Errs(), std::vector<int>{kErrFileFormat});
  EXPECT_TRUE(Idle());
}

TEST_F(QvOnline, AStoreNeverReadyEndsWithAnError) {
  sim::CSimAxis& sim = Controller();
  Open();
  sim.SetSaveBusyMs(-1);
  ASSERT_EQ(screen.StoreEntry(kQvTagVel, 1, "40"), 0);
  const int32_t before = screen.Work[257].Vel;
  steps->SaveToCtl();
  ASSERT_TRUE(RunUntil([this] { return Idle(); }, 20000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{kErrRecvTimeout});
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(screen.Work[257].Vel, before);  // not stored: not rolled
  EXPECT_TRUE(screen.Untransferred);
}

TEST_F(QvOnline, ReleasingAButtonStopsAMoveButNotAHomeReturn) {
  sim::CSimAxis& sim = Controller();
  Open();
  ASSERT_TRUE(IsModeTeach(0));
  steps->ButtonDown(true);
  ASSERT_TRUE(RunUntil([&] { return sim.Moving(); }, 2000));
  RunFor(100);
  steps->ButtonUp();
  ASSERT_TRUE(RunUntil([&] { return steps->StepMove() == 0 && !sim.Moving(); }, 5000));
  EXPECT_LT(sim.LivePosition(), 25000);
  EXPECT_GT(sim.LivePosition(), 1000);

  sim.Place(5000, true, false);  // home not complete: the backward button homes
  ASSERT_TRUE(RunUntil([] { return !IsHomeCmplt(0); }, test::kSeenMs));
  sim.SetHomeMs(2000);
  steps->ButtonDown(false);
  ASSERT_TRUE(RunUntil([&] { return sim.Homing(); }, 2000));
  steps->ButtonUp();
  RunFor(300);
  EXPECT_TRUE(sim.Homing());
  ASSERT_TRUE(RunUntil([&] { return steps->StepMove() == 0; }, 10000));
  EXPECT_TRUE(IsHomeCmplt(0));
}

TEST_F(QvOnline, ALinkDropStopsTheMove) {
  sim::CSimAxis& sim = Controller();
  Open();
  steps->ButtonDown(true);
  ASSERT_TRUE(RunUntil([&] { return sim.Moving(); }, 2000));
  SetAxisCnct(0, 0);
  Step();
  EXPECT_EQ(steps->StepMove(), 0);
  EXPECT_FALSE(IsPcMotionActive(0));
  ASSERT_TRUE(RunUntil([&] { return !sim.Moving(); }, 5000));
  EXPECT_LT(sim.LivePosition(), 25000);
  SetAxisCnct(0, 1);
}

TEST_F(QvOnline, TheTestRunWindowOwnsTheMotion) {
  sim::CSimAxis& sim = Controller();
  Open();
  ui.testRun = true;
  steps->ButtonDown(true);
  EXPECT_TRUE(ask.AskedText(MsgTextErr(452)));
  RunFor(200);
  EXPECT_FALSE(sim.Moving());
  EXPECT_EQ(steps->StepMove(), 0);
}

TEST_F(QvOnline, ALightAlarmDoesNotBlockTheButtons) {
  sim::CSimAxis& sim = Controller();
  Open();
  sim.SetAlarm(0x20);
  ASSERT_TRUE(AlarmSeen(0x20));
  steps->ButtonDown(true);
  EXPECT_FALSE(ask.AskedText(MsgTextErr(451)));
  ASSERT_TRUE(RunUntil([&] { return sim.Moving(); }, 2000));
  ASSERT_TRUE(RunUntil([&] { return steps->StepMove() == 0; }, 10000));
  EXPECT_EQ(sim.LivePosition(), 25000);

  sim.SetAlarm(0x80);  // a heavy one: the backward button offers the reset
  ASSERT_TRUE(AlarmSeen(0x80));
  ask.Answer(kIdYes);
  steps->ButtonDown(false);
  EXPECT_TRUE(ask.AskedText(MsgTextErr(451)));
  EXPECT_TRUE(RunUntil([&] { return sim.Alarm() == 0; }, test::kSeenMs));
}

TEST_F(QvOnline, WindowReadsWritesAndShowsTheHistory) {
  Controller();
  OpenWindow();
  QLineEdit* vel = form->Field(kQvTagVel, 1);
  EXPECT_EQ(vel->text(), "30");
  QTableWidget* h = form->History();
  EXPECT_EQ(h->item(1, 3)->text(), "30");  // outward current speed, percent
  Type(vel, "40");
  EXPECT_EQ(form->Screen().Scr[kQvPhys][1].Vel, 40000);
  Type(form->Field(kQvTagPos, kQvPosForward), "200");
  EXPECT_EQ(form->Field(kQvTagPos, kQvPosForward)->text(), "200.00");
  EXPECT_TRUE(form->CanSaveCtl());
  form->SaveToCtl();
  ASSERT_TRUE(RunUntil([this] { return FormIdle(); }, 20000));
  EXPECT_TRUE(ask.Errs().empty());
  EXPECT_EQ(h->item(1, 3)->text(), "40");  // current
  EXPECT_EQ(h->item(2, 3)->text(), "30");  // previous
  form->SwitchUnit();
  EXPECT_EQ(h->item(1, 3)->text(), "400.00");
  EXPECT_EQ(h->item(2, 3)->text(), "300.00");
  EXPECT_EQ(vel->text(), "400.00");
}

TEST_F(QvOnline, WindowRefusesABadEntryAndKeepsTheFocusDuringOne) {
  Controller();
  OpenWindow();
  QLineEdit* acc = form->Field(kQvTagAcc, 0);
  Type(acc, "101");  // above 100 %
  EXPECT_EQ(ask.Errs(), std::vector<int>{261});
  EXPECT_EQ(acc->text(), "30");
  // An entry in progress keeps the focus.
  acc->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(acc, "5");
  form->Field(kQvTagDcl, 0)->setFocus();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(form->focusWidget(), acc);
  QTest::keyClick(acc, Qt::Key_Escape);
  EXPECT_EQ(acc->text(), "30");
}

TEST_F(QvOnline, WindowPushBoxMovesTheEndAndRefusesWithoutRoom) {
  Controller();
  OpenWindow();
  QCheckBox* out = form->PushBox(1);
  out->click();
  EXPECT_TRUE(out->isChecked());
  EXPECT_FALSE(form->PushBox(0)->isEnabled());
  EXPECT_EQ(form->Field(kQvTagPos, kQvPosForward)->text(), "299.70");
  EXPECT_TRUE(form->Field(kQvTagPos, kQvPosForward)->isReadOnly());
  EXPECT_EQ(form->Field(kQvTagPos, kQvPosPush)->text(), "250.00");
}

TEST_F(QvOnline, WindowHoldToMoveStopsWhenTheHoldIsLost) {
  sim::CSimAxis& sim = Controller();
  OpenWindow();
  QToolButton* fwd = form->MoveButton(true);
  ASSERT_TRUE(fwd->isVisible());
  fwd->setDown(true);
  emit fwd->pressed();
  ASSERT_TRUE(RunUntil([&] { return sim.Moving(); }, 2000));
  fwd->setDown(false);  // the release never came (focus went elsewhere)
  ASSERT_TRUE(RunUntil([&] { return form->Steps().StepMove() == 0 && !sim.Moving(); }, 5000));
  EXPECT_LT(sim.LivePosition(), 25000);
}


TEST_F(QvOnline, ABackupFileOpensWithItsRecordsAndKeys) {
  Controller();
  Open();
  QTemporaryDir dir;
  const QString path = dir.filePath("axis.bkx52");
  ASSERT_EQ(WriteRegDumpFile(0, path), 0);
  CQvScreen back;
  ASSERT_EQ(ReadQvFile(back, path), 0);
  EXPECT_EQ(back.Ctl.FileKeys(), screen.Ctl.FileKeys());
  EXPECT_EQ(back.Ctl.Akid, 0x0103);
  for (int r : {0, 1, 256, 257, 260, 261}) {
    EXPECT_EQ(back.Work[r].Pos, screen.Work[r].Pos) << r;
    EXPECT_EQ(back.Work[r].Vel, screen.Work[r].Vel) << r;
  }
  EXPECT_EQ(back.Scr[kQvPhys][1].Vel, 30000);
  EXPECT_FALSE(back.Modified);
  // Without ORG's register the keys are incomplete: 269, the screen untouched.
  uint16_t org = 0;
  ASSERT_EQ(GetMapItemAddr(0, 8, 15, 0, &org), 0);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  f.close();
  const QByteArray line = QString::asprintf("%04X,", org).toLatin1();
  const qsizetype at = text.indexOf("\r\n" + line);
  ASSERT_GE(at, 0);
  text.remove(at, text.indexOf("\r\n", at + 2) - at);
  const QString cut = dir.filePath("cut.bkx52");
  QFile g(cut);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write(text);
  g.close();
  CQvScreen none;
  EXPECT_EQ(ReadQvFile(none, cut), 269);
  EXPECT_EQ(none.Work[1].Vel, 0);
}

// What a print hands the report printer: the records' push values.
class PushReport final : public IPntReport {
 public:
  bool SettingsDialog() override { return true; }
  void SetFontSize(int) override {}
  void SetPositionDataDec(int, int, int n, const SPntDat* recs, const QString&, int) override {
    push.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) push[size_t(i)] = recs[i].Push;
  }
  void PrintPositionTable() override {}
  void PrintPositionTableExt() override {}
  std::vector<int32_t> push;
};

// A push as the history keeps it, the force in N and the percentage, and
// as the controller moves by it, in 1/255 of the maximum current.
struct SPushSet {
  int32_t force = 0, pct = 0, in255 = 0;
};

// The controller's position records hold what the screen sent, in their
// layout: records 0 and 1 (which the controller moves by) the push in
// 1/255 of the maximum current, the history's force records 256..259 the
// force in N as the whole item, its percent records 260..263 the
// percentage in the high half and the threshold (none) in the low half.
void ExpectPushLayout(sim::CSimAxis& sim, const SPushSet cur[2], const SPushSet prev[2]) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side == 1 ? "outward" : "return");
    const bool pushes = cur[side].pct != 0;
    EXPECT_EQ(sim.ItemLong(12, 6, side), uint32_t(cur[side].in255) << 16);
    EXPECT_EQ((sim.ItemLong(12, 7, side) >> 16 & kPntCtlPush) != 0, pushes);
    EXPECT_EQ(sim.ItemLong(12, 6, 256 + side), uint32_t(cur[side].force));
    EXPECT_EQ(sim.ItemLong(12, 6, 258 + side), uint32_t(prev[side].force));
    EXPECT_EQ(sim.ItemLong(12, 6, 260 + side), uint32_t(cur[side].pct) << 16);
    EXPECT_EQ(sim.ItemLong(12, 6, 262 + side), uint32_t(prev[side].pct) << 16);
  }
}

// The history rows of a table as a new screen or a file gives them.
void ExpectPushHistory(const std::vector<SPntDat>& work, const SPushSet cur[2], const SPushSet prev[2]) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side == 1 ? "outward" : "return");
    EXPECT_EQ(work[size_t(side)].Push, cur[side].pct);
    EXPECT_EQ(work[size_t(256 + side)].Push, cur[side].force);
    EXPECT_EQ(work[size_t(258 + side)].Push, prev[side].force);
    EXPECT_EQ(work[size_t(260 + side)].Push, cur[side].pct);
    EXPECT_EQ(work[size_t(262 + side)].Push, prev[side].pct);
  }
}

// A push typed into the screen comes back as typed, in both units, in a
// new screen, in a saved file, a backup and a print; the controller holds
// it in its layout; and the next transfer goes. Each case is a new screen
// of the same controller, so the previous case's push is the history's
// previous setting.
TEST_F(QvOnline, APushTypedInComesBackInEveryPlace) {
  sim::CSimAxis& sim = Controller();
  // MXPP 70 %, TCPC 150 N, TCOA 10 N: N = pct / 70 x 150 + 10 truncated,
  // pct = 70 / 150 x (N - 10) rounded up.
  struct Case {
    int side, unit;
    const char* typed;
    SPushSet push;
  };
  const Case cases[] = {
      {1, kQvPct, "20", {52, 20, 51}},    // the least push
      {1, kQvPct, "40", {95, 40, 102}},
      {0, kQvPct, "70", {160, 70, 179}},  // the most
      {1, kQvPhys, "75", {75, 31, 79}},   // not a whole percentage
      {0, kQvPhys, "61", {61, 24, 61}},
  };
  QTemporaryDir dir;
  SPushSet cur[2], prev[2];
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side == 1 ? "outward " : "return ") + c.typed + (c.unit == kQvPct ? " %" : " N"));
    OpenWindow();
    if (form->Screen().Unit != c.unit) form->SwitchUnit();
    QCheckBox* other = form->PushBox(1 - c.side);
    if (other->isChecked()) other->click();
    if (!form->PushBox(c.side)->isChecked()) form->PushBox(c.side)->click();
    ASSERT_TRUE(form->PushBox(c.side)->isChecked());
    Type(form->Field(kQvTagPush, c.side), QString::fromLatin1(c.typed));
    form->SaveToCtl();
    ASSERT_TRUE(RunUntil([this] { return FormIdle(); }, 20000));
    ASSERT_TRUE(ask.Errs().empty()) << "the transfer was refused: " << ask.Errs().front();
    prev[0] = cur[0], prev[1] = cur[1];
    cur[c.side] = c.push;
    cur[1 - c.side] = SPushSet{};
    ExpectPushLayout(sim, cur, prev);
    delete form;
    form = nullptr;

    // A new screen reads it back.
    OpenWindow();
    ExpectPushHistory(form->Screen().Work, cur, prev);
    EXPECT_TRUE(form->PushBox(c.side)->isChecked());
    EXPECT_FALSE(form->PushBox(1 - c.side)->isChecked());
    for (int u = 0; u < 2; ++u) {
      const int32_t want = form->Screen().Unit == kQvPct ? c.push.pct : c.push.force;
      EXPECT_EQ(form->Field(kQvTagPush, c.side)->text().toStdString(), std::to_string(want));
      form->SwitchUnit();
    }
    PushReport report;
    form->SetReport(&report);
    ASSERT_EQ(form->Print(), 0);
    ASSERT_EQ(report.push.size(), 2u);
    EXPECT_EQ(report.push[size_t(c.side)], c.push.pct);

    // Saved to a file, and a backup of the controller, opened again.
    files.answerPath = dir.filePath(QStringLiteral("axis%1.ptx52").arg(++n));
    ASSERT_EQ(form->SaveFile(), 0);
    CQvScreen file;
    ASSERT_EQ(ReadQvFile(file, files.answerPath), 0);
    ExpectPushHistory(file.Work, cur, prev);
    EXPECT_EQ(file.Scr[kQvPhys][c.side].Push, c.push.force);
    EXPECT_EQ(file.Scr[kQvPct][c.side].Push, c.push.pct);
    const QString backup = dir.filePath(QStringLiteral("axis%1.bkx52").arg(n));
    ASSERT_EQ(WriteRegDumpFile(0, backup), 0);
    CQvScreen back;
    ASSERT_EQ(ReadQvFile(back, backup), 0);
    ExpectPushHistory(back.Work, cur, prev);
    delete form;
    form = nullptr;
  }
  // The next transfer goes, and keeps the push.
  OpenWindow();
  Type(form->Field(kQvTagVel, 0), "35");
  form->SaveToCtl();
  ASSERT_TRUE(RunUntil([this] { return FormIdle(); }, 20000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{}) << "the next transfer was refused";
  prev[0] = cur[0], prev[1] = cur[1];
  ExpectPushLayout(sim, cur, prev);
}

// A controller whose history an earlier build of the program wrote in
// 1/255 (20 % outward, 52 N: 51 and 133 in the high halves), and a backup
// of it, read as the push that was set; the next transfer writes the
// layout.
TEST_F(QvOnline, AHistoryWrittenIn255ths) {
  sim::CSimAxis& sim = Controller();
  const uint32_t ctl = (kPntCtlPush | kPntCtlPushDir) << 16;
  for (int rec : {1, 257, 261}) sim.SetItemLong(12, 7, rec, ctl);
  sim.SetItemLong(12, 6, 1, 51u << 16);
  sim.SetItemLong(12, 6, 257, 133u << 16);
  sim.SetItemLong(12, 6, 261, 51u << 16);
  OpenWindow();
  EXPECT_TRUE(form->PushBox(1)->isChecked());
  EXPECT_EQ(form->Field(kQvTagPush, 1)->text().toStdString(), "20");
  EXPECT_EQ(form->Screen().Work[257].Push, 52);
  QTemporaryDir dir;
  const QString backup = dir.filePath(QStringLiteral("axis.bkx52"));
  ASSERT_EQ(WriteRegDumpFile(0, backup), 0);
  CQvScreen back;
  ASSERT_EQ(ReadQvFile(back, backup), 0);
  EXPECT_EQ(back.Work[257].Push, 52);
  EXPECT_EQ(back.Work[261].Push, 20);
  EXPECT_EQ(back.Work[1].Push, 20);

  Type(form->Field(kQvTagVel, 1), "45");
  form->SaveToCtl();
  ASSERT_TRUE(RunUntil([this] { return FormIdle(); }, 20000));
  EXPECT_EQ(ask.Errs(), std::vector<int>{}) << "the next transfer was refused";
  const SPushSet cur[2] = {{}, {52, 20, 51}}, prev[2] = {{}, {52, 20, 51}};
  ExpectPushLayout(sim, cur, prev);
}

// ---- with the tuning library ------------------------------------------------------------------

// The built tuning library and a controller holding an actuator setting
// (the sample database's first linear model, lead 5 mm, stroke 150 mm).
class QvTune : public QvOnline {
 public:
  void SetUp() override {
    QvOnline::SetUp();
    ASSERT_NE(test::TuneTbl(), nullptr);
    SmplTuneLib().fn = test::TuneTbl();
    SmplTuneLib().dataFolder = test::SampleDbFolder();
  }
  void TearDown() override {
    QvOnline::TearDown();
    SmplTuneLib() = STuneLib{};
  }
  sim::CSimAxis& TuneController(uint32_t stn1 = test::kStn1Sl28Lead5, bool storeNeverReady = false) {
    return Controller(kTypeQv, [&](sim::SAxisConfig& c) {
      c.ActuatorSet[0] = stn1;
      c.ActuatorSet[1] = test::Stn2(150);
      c.ActuatorSet[2] = 1500;  // return load 1.5 kg
      c.ActuatorSet[3] = 2500;  // outward load 2.5 kg
      c.StoreNeverReady = storeNeverReady;
    });
  }
  // Steps the clock until cond holds; the parameter write jobs run on
  // their own timers, so the bound is real time.
  bool RunReal(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
      if (t.elapsed() > ms) return false;
      Step();
    }
    return true;
  }
  void TypeLoad(QLineEdit* e, const QString& kg) {
    e->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(e, kg);
    QTest::keyClick(e, Qt::Key_Return);
  }
};

TEST_F(QvTune, OptimumValuesCycleTimesAndTheVelocityProfile) {
  TuneController();
  std::vector<std::pair<int, bool>> waves;  // side, open
  OpenWindow();
  form->SetWaveHook([&](const SQvWave& w, bool open) {
    EXPECT_EQ(w.Cycle, &form->Cycle(w.Side));
    waves.emplace_back(w.Side, open);
  });
  const CQvScreen& s = form->Screen();
  ASSERT_TRUE(s.TuningUsable);
  for (int side : {0, 1}) {
    EXPECT_GT(s.OptVel[side], 0) << side;
    EXPECT_GT(s.OptAcc[side], 0) << side;
    EXPECT_TRUE(form->CyclePanel(side)->isVisible()) << side;
  }
  // Outward: 240 mm at 300 mm/s, 0.5 G both ways; the response settles a
  // little after the plan ends.
  const double plan = 1000.0 * (240.0 / 300 + 300 / (0.5 * 9806.65));
  const SQvCycle& c = form->Cycle(1);
  EXPECT_GE(c.TimeMs, plan - 2);
  EXPECT_LT(c.TimeMs, plan + 200);
  EXPECT_EQ(c.Count, int32_t(c.Samples.size()));
  EXPECT_LE(c.Count, kQvMaxSamples);
  EXPECT_EQ(form->CycleLabel(1)->text(), QString::asprintf("%.3lfs", c.TimeMs / 1000.0));
  EXPECT_EQ(form->History()->item(1, 5)->text(), QString::asprintf("%.3lf", c.TimeMs / 1000.0));
  EXPECT_EQ(form->History()->item(2, 5)->text(), "-");  // no previous write
  EXPECT_TRUE(form->LoadButton()->isEnabled());

  form->VelocityClicked(1);
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0], std::make_pair(1, true));
  // A faster outward speed: a shorter cycle, the open profile re-plotted.
  const double before = c.TimeMs;
  Type(form->Field(kQvTagVel, 1), "40");
  if (form->LoadDialog()) form->LoadDialog()->reject();  // loads still pending
  EXPECT_LT(form->Cycle(1).TimeMs, before);
  EXPECT_NE(std::find(waves.begin(), waves.end(), std::make_pair(1, false)), waves.end());
  // A pushing side has no cycle time and no profile.
  waves.clear();
  form->PushBox(1)->click();
  EXPECT_FALSE(form->CyclePanel(1)->isVisible());
  form->VelocityClicked(1);
  EXPECT_TRUE(waves.empty() || waves.back() != std::make_pair(1, true));
}

TEST_F(QvTune, ASettingTheLibraryRefusesLeavesOnlyTheCycleTimes) {
  TuneController(0xFFFFFFFFu);  // no model
  OpenWindow();
  const CQvScreen& s = form->Screen();
  EXPECT_FALSE(s.TuningUsable);
  EXPECT_EQ(s.OptVel[1], -1);
  EXPECT_FALSE(form->LoadButton()->isEnabled());
  EXPECT_EQ(form->OpenLoadDialog(), nullptr);
  EXPECT_TRUE(form->CyclePanel(1)->isVisible());
  EXPECT_FALSE(form->CycleLabel(1)->text().isEmpty());
}

TEST_F(QvTune, EnteringAFieldWithLoadsPendingOpensTheLoadDialog) {
  TuneController();
  OpenWindow();
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->focusWidget()), nullptr);  // the stop button has it
  QTest::mouseClick(form->Field(kQvTagAcc, 1), Qt::LeftButton);
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_NE(form->LoadDialog(), nullptr);
  EXPECT_TRUE(form->LoadDialog()->isModal());
  form->LoadDialog()->reject();
  QApplication::processEvents();
  EXPECT_TRUE(form->StatusPanel(0)->text().contains(MsgText(1159)));
  EXPECT_TRUE(form->StatusPanel(0)->text().endsWith(":2.500"));  // outward load
  // The focus a field gets back as the window is activated again is no
  // entry (the desktop tests see it come back as the dialog goes).
  form->Field(kQvTagVel, 1)->setFocus(Qt::ActiveWindowFocusReason);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(form->LoadDialog(), nullptr);
}

TEST_F(QvTune, LoadDialogChecksCutsAndWritesBeforeClearingThePendingBit) {
  sim::CSimAxis& sim = TuneController();
  OpenWindow();
  TSetLoadCrrier_QVForm* dlg = form->OpenLoadDialog();
  ASSERT_NE(dlg, nullptr);
  QPointer<TSetLoadCrrier_QVForm> alive(dlg);
  const int32_t maxH = dlg->MaxLoad();
  ASSERT_GT(maxH, 2500);
  for (int side : {0, 1}) {
    EXPECT_LE(dlg->OptVelLabel(side)->text().toInt(), 100) << side;  // percent
    EXPECT_LE(dlg->OptAccLabel(side)->text().toInt(), 100) << side;
    EXPECT_FALSE(dlg->OptVelLabel(side)->text().isEmpty());
  }
  const QString maxKg = QString::asprintf("%.3lf", maxH / 1000.0);
  TypeLoad(dlg->LoadEdit(1), maxKg);
  EXPECT_EQ(dlg->Working().Load[1], maxH);  // the maximum is accepted
  TypeLoad(dlg->LoadEdit(1), QString::asprintf("%.3lf", (maxH + 1) / 1000.0));
  EXPECT_EQ(ask.Errs(), std::vector<int>{261});  // one gram more
  EXPECT_EQ(dlg->LoadEdit(1)->text(), maxKg);
  // Vertical: the largest load falls and a load above it is cut.
  dlg->Vertical()->click();
  const int32_t maxV = dlg->MaxLoad();
  ASSERT_LT(maxV, maxH);
  EXPECT_EQ(dlg->Working().Load[1], maxV);
  EXPECT_EQ(dlg->Working().Load[0], std::min(1500, maxV));

  dlg->Ok();
  ASSERT_TRUE(RunReal([&] { return !alive || !alive->isVisible(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(sim.ItemLong(6, 17), uint32_t(maxV));  // outward load CLD1
  EXPECT_NE(sim.ItemLong(6, 15) & (1u << 20), 0u);  // vertical
  EXPECT_EQ(sim.ItemLong(7, 49) & 0x8000u, 0u);     // loads confirmed
  const SQvLoads l = form->Tuning()->Loads();
  EXPECT_TRUE(l.Vertical);
  EXPECT_EQ(l.Load[1], maxV);
  EXPECT_TRUE(ask.Errs() == std::vector<int>{261});
}

TEST_F(QvTune, AFailedSettingWriteShows1957AndKeepsEverything) {
  sim::CSimAxis& sim = TuneController(test::kStn1Sl28Lead5, true);
  OpenWindow();
  form->SetLoadWriteDeadlineMs(400);
  TSetLoadCrrier_QVForm* dlg = form->OpenLoadDialog();
  ASSERT_NE(dlg, nullptr);
  dlg->Vertical()->click();
  dlg->Ok();
  EXPECT_TRUE(dlg->Writing());
  dlg->reject();  // no way out while the write runs
  ASSERT_TRUE(RunReal([&] { return !dlg->Writing(); }, 10000));
  EXPECT_TRUE(ask.AskedText(MsgText(1957)));
  EXPECT_TRUE(dlg->isVisible());                    // stays open
  EXPECT_NE(sim.ItemLong(7, 49) & 0x8000u, 0u);     // still pending
  EXPECT_FALSE(form->Tuning()->Loads().Vertical);   // the screen's loads kept
  // OK on an axis gone offline acts as Cancel and writes nothing.
  QPointer<TSetLoadCrrier_QVForm> alive(dlg);
  SetAxisCnct(0, 0);
  dlg->Ok();
  QApplication::processEvents();
  EXPECT_TRUE(!alive || !alive->isVisible());
  EXPECT_FALSE(form->Tuning()->Loads().Vertical);
}

}  // namespace
}  // namespace qv_online_test
}  // namespace tavi
