// The multi-axis start through its window against the simulator, in a
// clock the tests advance: three register controllers; the axes that take
// part go into broadcast group 2 and start from one broadcast frame, the
// others stay in group 1; a play wraps round its block; a refused group
// sends no move; an alarm or a dropped axis stops every moving axis; the
// window cannot close while a move runs; and two old-protocol controllers
// whose held moves one start frame releases.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "alarm/ChkErrAxis.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "position/PntAxis.h"
#include "position/ui/MoveForm.h"
#include "sim/SimKinematics.h"
#include "tests/position/PntSimRig.h"
#include "tests/position/PntTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

using Order = sim::CSimAxis::SMotionOrder;

template <class Base>
class MoveRig : public Base {
 public:
  void SetUp() override {
    Base::SetUp();
    EnvSetting.ModeManu = 0;
    SetDataSettings(&settings);
    ClearAllAxisMotion();
    sim::SetSimClock([this] { return now.load(); });
  }
  void TearDown() override {
    delete form;
    form = nullptr;
    test::WaitLinkQuiet();
    sim::SetSimClock(nullptr);
    SetDataSettings(nullptr);
    ClearAllAxisMotion();
    Base::TearDown();
  }
  void OpenForm() {
    SMoveAllEnv env;
    env.editorOpen = [](int) { return true; };
    env.nowMs = [this] { return now.load(); };
    form = new TMoveForm(nullptr, &ask, env);
    form->SetTimerDriven(true);
    form->show();
    QApplication::processEvents();
  }
  virtual void Poll() = 0;
  void Step() {
    now += 10;
    if (form && now % 20 == 0) form->Timer1Timer();
    if (now % 80 == 0) Poll();
    test::WaitLinkQuiet();
    QApplication::processEvents();
  }
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms) {
    return test::StepClockUntil(now, [this] { Step(); }, cond, ms);
  }
  // Ticks an axis and types the position number into its row.
  void Tick(int axis) { form->ChkAxis[axis]->click(); }
  void TypeNumber(int axis, const char* digits) {
    form->MoveGrid->setCurrentCell(axis, 2);
    QTest::keyClicks(form->MoveGrid, QString::fromLatin1(digits));
    QTest::keyClick(form->MoveGrid, Qt::Key_Return);
  }
  bool Idle() const { return form->Steps().StepMvAll() == 0; }

  std::atomic<uint32_t> now{200000};
  test::SRigSettings settings;
  test::CRecordAsk ask;
  TMoveForm* form = nullptr;
};

class MoveAllModbus : public MoveRig<test::SimLinkFixture> {
 public:
  // Three controllers at rest at 0; positions 3..7 on axes 0 and 2, on
  // axis 1 all but 5.
  void Start(int refusing = -1) {
    for (int a = 0; a < 3; ++a) {
      sim::SAxisConfig cfg;
      cfg.Station = a + 1;
      cfg.Positions = 64;
      cfg.RefuseGroup = a == refusing;
      sim::CSimAxis& c = bus.AddAxis(cfg);
      c.Place(0, true, true);
      uint32_t used = 0;
      for (int n = 3; n <= 7; ++n) {
        if (a == 1 && n == 5) continue;
        c.SetItemLong(12, 0, n, uint32_t(1000 * n + 100 * a));
        c.SetItemLong(12, 1, n, 10);
        c.SetItemLong(12, 2, n, 10000 * (a + 1));
        c.SetItemLong(12, 5, n, 30u << 16 | 30u);
        used |= 1u << n;
      }
      c.SetItemLong(2, 2, 0, used);
      c.SetItemLong(7, 4, 0, 0);
      test::InstallSimMap(a, c);
      ctl[a] = &c;
    }
    StartLink();
    for (int a = 0; a < 3; ++a) SetPollStatRcvd(a, 1);
    OpenForm();
  }
  void Poll() override {
    for (int a = 0; a < 3; ++a) {
      if (!IsAxisCnct(a)) continue;
      if (IsPollStatRcvd(a)) {
        SetPollStatRcvd(a, 0);
        for (int region : {kAreaCtlWord, kAreaStat}) {
          uint16_t start = 0;
          int32_t len = 0;
          GetAreaSpan(a, region, &start, &len);
          if (start) ModbusReadRegisters(a, start, len, 0);
        }
      }
      ChkErrAxisModbus(a);
    }
  }
  std::vector<Order> Moves(int a) const {
    std::vector<Order> v;
    for (const Order& o : ctl[a]->MotionOrders())
      if (o.Kind == 'P') v.push_back(o);
    return v;
  }
  size_t Stops(int a) const {
    size_t n = 0;
    for (const Order& o : ctl[a]->MotionOrders()) n += o.Kind == 'S';
    return n;
  }
  sim::CSimAxis* ctl[3] = {};
};

TEST_F(MoveAllModbus, OneBroadcastStartsTheAxesOfGroupTwo) {
  Start();
  for (int a = 0; a < 3; ++a) Tick(a);
  TypeNumber(2, "5");
  form->sbStep->click();
  ASSERT_TRUE(RunUntil([&] { return !Moves(0).empty(); }, 3000));
  EXPECT_EQ(ctl[0]->Group(), 2);
  EXPECT_EQ(ctl[1]->Group(), 1);
  EXPECT_EQ(ctl[2]->Group(), 2);
  ASSERT_TRUE(RunUntil([&] { return Idle(); }, 10000));
  ASSERT_EQ(Moves(0).size(), 1u);
  ASSERT_EQ(Moves(2).size(), 1u);
  EXPECT_TRUE(Moves(1).empty()) << "axis 1 has no position 5";
  EXPECT_EQ(Moves(0)[0].Target, 5);
  EXPECT_EQ(Moves(0)[0].Ms, Moves(2)[0].Ms) << "one frame started both";
  EXPECT_EQ(Moves(0)[0].Speed, 255);
  EXPECT_EQ(ctl[0]->Position(), 5000);
  EXPECT_EQ(ctl[2]->Position(), 5200);
  EXPECT_EQ(ctl[1]->Position(), 0);
  // The next position of the block waits in the lead's row.
  EXPECT_EQ(form->MoveGrid->item(2, 2)->text(), QStringLiteral("6"));
  EXPECT_TRUE(form->MoveGrid->isEnabled());
  // The configured groups come back when the window goes: each controller
  // has taken its restore once the link has settled what the close queued
  // (each within the program's reply time-out). A failure tells what the
  // program wrote and what the simulator took in since the close.
  struct STaken {
    std::mutex m;
    std::string frames;
  };
  auto taken = std::make_shared<STaken>();  // the hook's call may outlast its removal
  server->SetTakeHook([taken](const sim::SSimTaken& t) {
    std::lock_guard<std::mutex> g(taken->m);
    taken->frames += "\n  station " + std::to_string(t.Station) + ":";
    for (uint8_t b : t.Request) taken->frames += QString::asprintf(" %02X", b).toStdString();
  });
  const size_t from = ui.LogSize();
  delete form;
  form = nullptr;
  const bool settled = test::WaitLinkQuiet(3 * test::kProgramReplyMs);
  server->SetTakeHook(nullptr);
  std::string record = "; since the close the program wrote and read:";
  {
    std::lock_guard<std::mutex> g(ui.m);
    for (size_t i = from; i < ui.log.size(); ++i) record += "\n  " + ui.log[i].toStdString();
  }
  {
    std::lock_guard<std::mutex> g(taken->m);
    record += "\nthe simulator took in:" + taken->frames;
  }
  ASSERT_TRUE(settled) << "the link did not settle" << record;
  for (int a = 0; a < 3; ++a) EXPECT_EQ(ctl[a]->Group(), 0) << "controller " << a << record;
}

TEST_F(MoveAllModbus, PlayWrapsRoundItsBlockAndClosingStopsIt) {
  Start();
  for (int a : {0, 2}) Tick(a);
  TypeNumber(0, "7");
  form->sbPlay->click();
  ASSERT_TRUE(RunUntil([&] { return Moves(0).size() >= 3; }, 20000));
  std::vector<int> targets;
  for (const Order& o : Moves(0)) targets.push_back(o.Target);
  EXPECT_EQ(std::vector<int>(targets.begin(), targets.begin() + 3), (std::vector<int>{7, 3, 4}));
  // Closing during a move is refused and stops the axes.
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5000));
  EXPECT_GE(Stops(0), 1u);
  EXPECT_GE(Stops(2), 1u);
  EXPECT_FALSE(ctl[0]->Moving());
  EXPECT_FALSE(IsPcMotionActive(0));
  EXPECT_TRUE(form->close());
}

TEST_F(MoveAllModbus, ARefusedGroupSendsNoMoveAndRestoresTheGroups) {
  Start(1);
  for (int a = 0; a < 3; ++a) Tick(a);
  TypeNumber(0, "4");
  ask.asked.clear();
  form->sbStep->click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5000));
  for (int a = 0; a < 3; ++a) EXPECT_TRUE(Moves(a).empty()) << a;
  EXPECT_EQ(ctl[0]->Group(), 0);
  EXPECT_EQ(ctl[2]->Group(), 0);
  ASSERT_EQ(ask.asked.size(), 1u);
  EXPECT_EQ(ask.asked[0].n, 1839);
  EXPECT_EQ(ask.asked[0].axis, 1);
  EXPECT_TRUE(form->MoveGrid->isEnabled());
}

TEST_F(MoveAllModbus, AnAlarmOrADroppedAxisStopsEveryMovingAxis) {
  struct Case {
    const char* name;
    bool drop;
  } cases[] = {{"alarm", false}, {"drop", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (!form) Start();
    for (int a : {0, 2})
      if (!form->ChkAxis[a]->isChecked()) Tick(a);
    TypeNumber(0, "3");
    form->sbPlay->click();
    ASSERT_TRUE(RunUntil([&] { return ctl[0]->Moving() && ctl[2]->Moving(); }, 5000));
    const size_t stops0 = Stops(0);
    if (k.drop)
      SetAxisCnct(2, 0);
    else
      ctl[2]->SetAlarm(0x85);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5000));
    EXPECT_GT(Stops(0), stops0);
    RunUntil([&] { return !ctl[0]->Moving(); }, 3000);
    EXPECT_FALSE(ctl[0]->Moving());
    EXPECT_FALSE(IsPcMotionActive(0));
    if (k.drop) {
      EXPECT_EQ(ctl[0]->Group(), 0) << "the groups restored";
    } else {
      ctl[2]->SetAlarm(0);
      // The next case starts once the program sees the alarm gone.
      ASSERT_TRUE(RunUntil(
          [] {
            uint16_t alarm = 0;
            GetMapItemVal(2, mi::ALMC.Area, mi::ALMC.Item, 0, &alarm);
            return alarm == 0;
          },
          test::kSeenMs));
    }
  }
}

// ---- Old protocol ---------------------------------------------------------------------------------

class MoveAllAscii : public MoveRig<test::AsciiSimLinkFixture> {
 public:
  void Poll() override {
    for (int a = 0; a < 2; ++a) {
      AsciiReqCurPos(a);
      AsciiReqCurSpd(a);
      AsciiReqStat(a);
      ChkErrAxisAscii(a);
    }
  }
};

TEST_F(MoveAllAscii, OneStartFrameReleasesEveryHeldMove) {
  sim::CSimAsciiAxis* c[2];
  for (int a = 0; a < 2; ++a) {
    c[a] = &AddAxis(a, 3);
    c[a]->Place(0, true, true);
  }
  StartLink();
  for (int a = 0; a < 2; ++a) {
    SetCntlrIdRcvd(a, 0);
    AsciiReqCntlrInfo(a);
    ASSERT_TRUE(test::PumpUntil([a] { return IsCntlrIdRcvd(a) != 0; }, 5000));
    // Position 2 defined and stored on both.
    SPntDat rec{};
    rec.Pos = 2000 + 500 * a;
    rec.Vel = 5000;
    rec.Acc = 30;
    SetPntDat(a, 2, rec);
    SetPntUsedMap(a, 0, 1 << 2);
    for (int j = 0; j < 4; ++j) c[a]->SetPntWord(2, j, 0);
    c[a]->SetPntWord(2, 0, 2000 + 500 * a);
    c[a]->SetPntWord(2, 1, 1);
  }
  OpenForm();
  Tick(0);
  Tick(1);
  // The start stamps of each axis's moves to a position.
  auto starts = [&](int a) {
    std::vector<uint32_t> v;
    for (const auto& o : c[a]->Orders())
      if (o.Kind == '3') v.push_back(o.Ms);
    return v;
  };
  // Stopped by its button, then by an alarm of one axis: both axes stop
  // and the stop sequence ("d", "v", "l") completes on each.
  for (bool alarm : {false, true}) {
    SCOPED_TRACE(alarm ? "alarm" : "stop");
    const int d0 = c[0]->Answered("d"), l0 = c[0]->Answered("l"), l1 = c[1]->Answered("l");
    const size_t before = starts(0).size();
    for (int a = 0; a < 2; ++a) c[a]->Place(0, true, true);
    TypeNumber(1, "2");
    form->sbStep->click();
    ASSERT_TRUE(RunUntil([&] { return starts(0).size() > before && starts(1).size() > before; }, 5000));
    EXPECT_EQ(starts(0)[before], starts(1)[before]) << "both released by one frame";
    EXPECT_EQ(c[0]->Answered("t"), 0);
    EXPECT_GE(c[1]->Answered("t"), 1) << "the start frame goes to the lead";
    if (alarm)
      c[0]->SetAlarm(0x85);
    else
      form->sbStop->click();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5000));
    EXPECT_GT(c[0]->Answered("d"), d0);
    EXPECT_GT(c[0]->Answered("l"), l0);
    EXPECT_GT(c[1]->Answered("l"), l1);
    EXPECT_FALSE(IsPcMotionActive(0));
    EXPECT_FALSE(IsPcMotionActive(1));
  }
}

}  // namespace
}  // namespace tavi
