// Manual motion from the position editor of a connected axis, through the
// real window against the simulator in a clock the tests advance: servo,
// home and alarm reset; jog both ways; inching and inching held into a jog
// that speeds up; teaching; moves to a row once and through a block of
// rows; stop; the refusals; a jog that ends however its release is lost;
// an alarm during a move.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "common/ErrCodes.h"
#include "data/AxisPred.h"
#include "position/PntStepRun.h"
#include "sim/SimCommand.h"
#include "tests/position/PntSimRig.h"

namespace tavi {
namespace {

using Order = sim::CSimAxis::SMotionOrder;
using test::kSeenMs;
using test::Shown;

// Writes one position record straight into the simulated controller, not over the link. Positions
// count in 0.01 mm, so 5000 is 50 mm. The record alone does not mark the position as used: the
// caller sets its bit in item (2, 2), as 0x1F8 does for positions 3 to 8.
void PutRecord(sim::CSimAxis& c, int n, int32_t pos, int32_t vel) {
  c.SetItemLong(12, 0, n, uint32_t(pos));
  c.SetItemLong(12, 1, n, 10);
  c.SetItemLong(12, 2, n, uint32_t(vel));
  c.SetItemLong(12, 5, n, 30u << 16 | 30u);  // 0.30 G both ways
}

// Fixture for one connected axis. A test adds the axis and its records first, then calls Start,
// then works the real buttons. What the program believes is read from the form, what really
// happened from the simulator's list of orders.
class PntOnlineMotion : public test::PntModbusRig {
 public:
  // A 64-position controller at rest at pos (0.01 mm).
  sim::CSimAxis& Axis(bool servo, bool home, int32_t pos) {
    sim::SAxisConfig cfg;
    cfg.Positions = 64;
    sim::CSimAxis& c = bus.AddAxis(cfg);
    c.Place(pos, servo, home);
    test::InstallSimMap(0, c);
    return c;
  }
  void Start() {
    StartLink();
    Open();
  }
  // Copies the orders of one kind, in the order they came in. In these tests 'H' is a home return,
  // 'D' a jog or inching move, 'P' a move to a position number and 'S' a stop. The list may be
  // empty, so take back() or [0] only after an order is known to have arrived.
  static std::vector<Order> Orders(const sim::CSimAxis& c, char kind) {
    std::vector<Order> v;
    for (const Order& o : c.MotionOrders())
      if (o.Kind == kind) v.push_back(o);
    return v;
  }
  // Leaves the button held down, so the jog goes on while the clock is stepped; Release must name
  // the same direction.
  void Press(bool fwd) { QTest::mousePress(fwd ? form->sbJogF : form->sbJogB, Qt::LeftButton); }
  void Release(bool fwd) { QTest::mouseRelease(fwd ? form->sbJogF : form->sbJogB, Qt::LeftButton); }
  static bool Stopped(const sim::CSimAxis& c) { return !c.Moving() && c.Speed() == 0; }
  // The program's view of the end of a motion, where Stopped is the simulator's. The two need not
  // change in the same step, so tests wait for both.
  bool Idle() { return form->GetStepMove() == 0 && !IsPcMotionActive(0); }
  void Cursor(int pnt) { form->Grid()->SelectCell(kColPos, pnt); }
};

TEST_F(PntOnlineMotion, ServoHomeAndAlarmReset) {
  sim::CSimAxis& c = Axis(false, false, 5000);
  c.SetHomeMs(800);
  Start();
  form->sbServo->click();
  ASSERT_TRUE(RunUntil([&] { return c.ServoOn(); }, 1000));
  form->sbHome->click();
  // Checked before the clock moves on: the click itself must enter the waiting state and mark the
  // axis as moving.
  EXPECT_EQ(form->GetStepMove(), static_cast<int>(EStepMove::kModbusHomeWait));
  EXPECT_TRUE(IsPcMotionActive(0));
  ASSERT_TRUE(RunUntil([&] { return c.Homing(); }, 500));
  ASSERT_TRUE(RunUntil([&] { return form->GetStepMove() == 0; }, 5000));
  EXPECT_TRUE(IsHomeCmplt(0));
  EXPECT_EQ(c.Position(), 0);
  ASSERT_EQ(Orders(c, 'H').size(), 1u);
  // The home return took the controller's time, not less.
  EXPECT_GE(now.load() - Orders(c, 'H')[0].Ms, 800u);
  // The motion mark may clear later than the step number reaches 0, so it gets a wait of its own.
  EXPECT_TRUE(RunUntil([] { return !IsPcMotionActive(0); }, kSeenMs));

  c.SetAlarm(0x85);
  EXPECT_TRUE(RunUntil([&] { return form->pStat->text() == QStringLiteral("085"); }, kSeenMs))
      << Shown(form->pStat);
  form->sbAlarm->click();
  ASSERT_TRUE(RunUntil([&] { return c.Alarm() == 0; }, 1000));
  EXPECT_TRUE(RunUntil([&] { return form->pStat->text() == QStringLiteral("000"); }, kSeenMs))
      << Shown(form->pStat);
}

// Each target lies 20 units inside its soft limit: 30000 - 20 = 29980 forward and -30 + 20 = -10
// backward. Slider value 3 means 30 mm/s, which the simulator reports as 3000, negative when going
// back.
TEST_F(PntOnlineMotion, JogBothWaysToInsideTheSoftLimits) {
  sim::CSimAxis& c = Axis(true, true, 10000);
  Start();
  form->tbrJvel->setValue(3);  // 30 mm/s
  struct Case {
    bool fwd;
    int32_t target;
    int sign;
  } cases[] = {{true, 29980, 1}, {false, -10, -1}};  // 0.2 mm inside LIMM 300 mm and LIML -0.3 mm
  for (const Case& k : cases) {
    // The order list keeps growing over both cases, so each release is measured as exactly one
    // stop more than before its press.
    const size_t stops = Orders(c, 'S').size();
    Press(k.fwd);
    EXPECT_TRUE(RunUntil([&] { return c.Speed() == 3000 * k.sign; }, kSeenMs)) << c.Speed();
    const Order d = Orders(c, 'D').back();
    EXPECT_EQ(d.Target, k.target);
    EXPECT_EQ(d.Ctlf, 0);
    Release(k.fwd);
    ASSERT_TRUE(RunUntil([&] { return Stopped(c) && Idle(); }, 2000));
    EXPECT_EQ(Orders(c, 'S').size(), stops + 1);
  }
}

// The three items step by 3, 10 and 50 units. The last case starts at 29970, where a full step of
// 50 would end at 30020, beyond the limit, so the move is cut to 29980.
TEST_F(PntOnlineMotion, InchingStepsAndTheLastStepToInsideTheLimit) {
  sim::CSimAxis& c = Axis(true, true, 10000);
  Start();
  form->cbInch->click();
  ASSERT_FALSE(form->cbJog->isChecked());
  struct Case {
    int item;
    int32_t from, to;
  } cases[] = {{0, 10000, 10003}, {1, 10003, 10013}, {2, 10013, 10063}, {2, 29970, 29980}};
  for (const Case& k : cases) {
    // The first three cases each start where the one before ended. Only the last needs the axis
    // placed anew, from 10063 to 29970, and the wait lets the editor read that position before the
    // step is worked out.
    if (c.Position() != k.from) {
      c.Place(k.from, true, true);
      const QString at = QString::number(k.from / 100.0, 'f', 2);
      ASSERT_TRUE(RunUntil([&] { return form->pPnow->text() == at; }, kSeenMs)) << "the editor sees where it is";
    }
    form->rgInch->SetItemIndex(k.item);
    Press(true);
    // Far shorter than the 1600 ms after which a held inching button turns into a jog, so just the
    // single step is made.
    RunFor(50);
    Release(true);
    ASSERT_TRUE(RunUntil([&] { return Stopped(c) && Idle(); }, 2000));
    EXPECT_EQ(c.Position(), k.to) << k.item << " from " << k.from;
  }
  EXPECT_EQ(Orders(c, 'D').back().Ctlf, 0) << "absolute to the point inside the limit";
  EXPECT_TRUE(Orders(c, 'S').empty()) << "an inching move ends by itself";
}

TEST_F(PntOnlineMotion, InchingHeldTurnsIntoAJogThatSpeedsUp) {
  sim::CSimAxis& c = Axis(true, true, 1000);
  Start();
  form->cbInch->click();
  form->rgInch->SetItemIndex(0);
  Press(true);
  // Allows 1600 ms until the jog begins, four speed-ups 1000 ms apart, and time for the last order
  // to be seen. A time-out shows up in the size check below.
  RunUntil([&] { return Orders(c, 'D').size() >= 6; }, 1600 + 4 * 1000 + kSeenMs);
  const std::vector<Order> d = Orders(c, 'D');
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0].Ctlf, 8);
  EXPECT_EQ(d[0].Target, 3);  // the inching step
  // 1, 10, 30, 50 and 100 mm/s in units of 0.01 mm/s. Before the top speed the axis covers roughly
  // 100 + 1000 + 3000 + 5000 units from 1000, so it is still well short of 29980.
  const int32_t speeds[5] = {100, 1000, 3000, 5000, 10000};
  EXPECT_GE(d[1].Ms - d[0].Ms, 1600u);
  EXPECT_LT(d[1].Ms - d[0].Ms, 1700u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d[i + 1].Speed, speeds[i]) << i;
    EXPECT_EQ(d[i + 1].Target, 29980) << i;
    if (i > 0) {
      EXPECT_GE(d[i + 1].Ms - d[i].Ms, 1000u) << i;
      EXPECT_LT(d[i + 1].Ms - d[i].Ms, 1100u) << i;
    }
  }
  Release(true);
  ASSERT_TRUE(RunUntil([&] { return Stopped(c) && Idle(); }, 3000));
  // Every speed-up is a new 'D' order given while moving, without a stop between; the one stop
  // belongs to the release.
  EXPECT_EQ(Orders(c, 'S').size(), 1u);
}

TEST_F(PntOnlineMotion, TeachingTakesThePositionIntoTheCursorRow) {
  sim::CSimAxis& c = Axis(true, true, 12345);
  (void)c;
  Start();
  // Teaching needs the current position to have reached the editor: 12345 units show as 123.45.
  ASSERT_TRUE(RunUntil([&] { return form->pPnow->text() == QStringLiteral("123.45"); }, kSeenMs))
      << Shown(form->pPnow);
  Cursor(4);
  form->sbGetPos->click();
  CPntTable& t = form->Table();
  EXPECT_EQ(t.Cell(kColPos, 4), QStringLiteral("123.45"));
  EXPECT_FALSE(t.Cell(kColVel, 4).isEmpty()) << "defaults filled";
  EXPECT_TRUE(t.FlgChgPnt[4]);
  // Teaching moves the cursor one row down, from 4 to 5, ready for the next position.
  EXPECT_EQ(form->Grid()->Row(), 5);
  // In the last row the cursor stays.
  Cursor(63);
  form->sbGetPos->click();
  EXPECT_EQ(form->Grid()->Row(), 63);
}

TEST_F(PntOnlineMotion, StepAndPlayThroughABlockOfRows) {
  sim::CSimAxis& c = Axis(true, true, 0);
  for (int n = 3; n <= 8; ++n) PutRecord(c, n, 1000 * n, 20000);
  PutRecord(c, 20, 20000, 20000);
  // 0x1F8 sets bits 3 to 8, the block to play through. Bit 20 stands alone with 19 and 21 unused,
  // for the single move at the end.
  c.SetItemLong(2, 2, 0, 0x1F8u | (1u << 20));
  Start();
  Cursor(5);
  form->sbPlay->click();
  EXPECT_TRUE(form->sbPlay->isChecked());
  EXPECT_FALSE(form->sbJogF->isEnabled()) << "controls while moving";
  ASSERT_TRUE(RunUntil([&] { return Orders(c, 'P').size() >= 8; }, 20000));
  form->sbStep->click();  // ends the run after the current move
  ASSERT_TRUE(RunUntil([&] { return Idle() && Stopped(c); }, 5000));
  std::vector<int> targets;
  for (const Order& o : Orders(c, 'P')) targets.push_back(o.Target);
  ASSERT_GE(targets.size(), 8u);
  // Starting in the middle at 5, the run goes up to 8, wraps to the first row of the block, 3, and
  // not to row 0, then passes 5 again.
  EXPECT_EQ(std::vector<int>(targets.begin(), targets.begin() + 8), (std::vector<int>{5, 6, 7, 8, 3, 4, 5, 6}));
  // A ninth move may already have been ordered when the step button takes effect, but no more than
  // that.
  EXPECT_LE(targets.size(), 9u);
  EXPECT_TRUE(form->sbJogF->isEnabled());
  EXPECT_FALSE(form->sbPlay->isChecked());
  for (const Order& o : Orders(c, 'P')) EXPECT_EQ(o.Speed, 255);

  // Play on a row whose neighbours are empty makes one move.
  Cursor(20);
  form->sbPlay->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && Stopped(c); }, 5000));
  EXPECT_EQ(Orders(c, 'P').back().Target, 20);
  EXPECT_EQ(c.Position(), 20000);
}

TEST_F(PntOnlineMotion, StopEndsARun) {
  sim::CSimAxis& c = Axis(true, true, 0);
  // The first target is 15000 units away at a low speed, so the axis is still on its way when the
  // stop button is clicked.
  for (int n = 3; n <= 8; ++n) PutRecord(c, n, 5000 * n, 5000);
  c.SetItemLong(2, 2, 0, 0x1F8u);
  Start();
  Cursor(3);
  form->tbrMvel->setValue(5);
  form->sbPlay->click();
  EXPECT_TRUE(RunUntil([&] { return c.Moving(); }, kSeenMs));
  form->sbStop->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && Stopped(c); }, 3000));
  EXPECT_EQ(Orders(c, 'S').size(), 1u);
  // Play would have gone on to the next row; a single 'P' order shows that the stop ended the
  // whole run and not just the move.
  EXPECT_EQ(Orders(c, 'P').size(), 1u);
  // With the slider at 5 the order carries 127, against 255 in the run above, where the slider was
  // left alone.
  EXPECT_EQ(Orders(c, 'P')[0].Speed, 127);
  EXPECT_TRUE(form->sbPlay->isEnabled());
}

// One refused action. Of err and msg one is set, and the one left 0 is not checked. act is a plain
// function pointer, so its lambda cannot capture and gets the fixture as an argument.
struct SRefusal {
  const char* name;
  int busyMask;   // AxisBusyMask set
  bool autoMode;  // the controller in AUTO
  bool home;
  void (*act)(PntOnlineMotion&);
  int err;        // alarm box code, or
  int msg;        // message box number
};

class PntRefusal : public PntOnlineMotion, public ::testing::WithParamInterface<SRefusal> {};

// Sets up the forbidding condition, performs the action, and expects the refusal to be told while
// the orders, the step number and the table stay as they were.
TEST_P(PntRefusal, ChangesNothing) {
  const SRefusal& k = GetParam();
  sim::CSimAxis& c = Axis(true, k.home, 1000);
  PutRecord(c, 2, 2000, 5000);
  c.SetItemLong(2, 2, 0, 1u << 2);
  Start();
  if (k.autoMode) {
    std::string why;
    ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "mode station=1 auto", &why), 0) << why;
    // The mode is changed in the simulator, so the program learns of it only by polling. Acting
    // earlier would test an axis still taken to be in TEACH.
    ASSERT_TRUE(RunUntil([] { return !IsModeTeach(0); }, kSeenMs));
  }
  Cursor(2);
  const QString cell = form->Table().Cell(kColPos, 2);
  const size_t orders = c.MotionOrders().size();
  AxisBusyMask = k.busyMask;
  // Drops whatever was asked during the set-up, so the comparison below sees only what the action
  // caused.
  ask.asked.clear();
  k.act(*this);
  ASSERT_TRUE(RunUntil([&] { return !ask.asked.empty(); }, kSeenMs)) << "nothing was said";
  RunFor(200);  // nothing more is asked, nothing sent
  AxisBusyMask = 0;
  if (k.err) {
    // Compares the whole list, so the same alarm box shown twice fails too.
    EXPECT_EQ(ask.Errs(), std::vector<int>{k.err});
  }
  if (k.msg) {
    EXPECT_TRUE(ask.AskedText(MsgText(k.msg)));
  }
  EXPECT_EQ(c.MotionOrders().size(), orders);
  EXPECT_FALSE(c.Moving());
  EXPECT_EQ(form->GetStepMove(), 0);
  EXPECT_EQ(form->Table().Cell(kColPos, 2), cell);
  EXPECT_FALSE(form->Table().IsChgPnt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PntRefusal,
    ::testing::Values(
        SRefusal{"HomeWhileBusy", 1 << 5, false, true, [](PntOnlineMotion& t) { t.form->sbHome->click(); }, 0, 215},
        SRefusal{"ServoWhileBusy", 1 << 5, false, true, [](PntOnlineMotion& t) { t.form->sbServo->click(); }, 0, 215},
        SRefusal{"MoveWhileBusy", 1 << 5, false, true, [](PntOnlineMotion& t) { t.form->sbStep->click(); }, 0, 215},
        SRefusal{"TeachWhileBusy", 1 << 5, false, true, [](PntOnlineMotion& t) { t.form->sbGetPos->click(); }, 0,
                 215},
        SRefusal{"HomeInAuto", 0, true, true, [](PntOnlineMotion& t) { t.form->sbHome->click(); }, 0x125, 0},
        SRefusal{"MoveInAuto", 0, true, true, [](PntOnlineMotion& t) { t.form->sbPlay->click(); }, 0x125, 0},
        SRefusal{"JogInAuto", 0, true, true,
                 [](PntOnlineMotion& t) {
                   t.Press(true);
                   t.RunFor(100);
                   t.Release(true);
                 },
                 0x125, 0},
        SRefusal{"TeachWithoutHome", 0, false, false, [](PntOnlineMotion& t) { t.form->sbGetPos->click(); }, 0x108,
                 0}),
    [](const ::testing::TestParamInfo<SRefusal>& i) { return std::string(i.param.name); });

// However the release of a jog is lost, the jog ends: the controller sees
// the stop and stands.
enum class Lost { Release, Focus, ModalBox, LinkDrop, WindowClose };

class PntJogLost : public PntOnlineMotion, public ::testing::WithParamInterface<Lost> {};

TEST_P(PntJogLost, TheControllerSeesTheStop) {
  // Without home: a relative move to the end of the position column that
  // only a stop ends.
  sim::CSimAxis& c = Axis(true, false, 0);
  // A second axis keeps the line open when the first one drops.
  sim::SAxisConfig other;
  other.Station = 2;
  test::InstallSimMap(1, bus.AddAxis(other));
  // Must be set before Start, which brings up the link.
  if (GetParam() == Lost::LinkDrop) replyMs = test::kGiveUpSoonMs;  // the controller stops answering
  Start();
  form->activateWindow();
  QApplication::processEvents();
  Press(true);
  ASSERT_TRUE(RunUntil([&] { return c.Moving(); }, kSeenMs));
  EXPECT_EQ(Orders(c, 'D').back().Target, 999999);
  EXPECT_EQ(Orders(c, 'D').back().Ctlf, 8);

  QWidget elsewhere;
  QDialog box;
  // Marks the end of the log before the close, so that only what is written afterwards counts as
  // the stop being sent.
  const size_t logFrom = ui.LogSize();
  switch (GetParam()) {
    case Lost::Release:
      Release(true);
      break;
    case Lost::Focus:
      elsewhere.show();
      elsewhere.activateWindow();
      QApplication::setActiveWindow(&elsewhere);
      break;
    case Lost::ModalBox:
      box.setModal(true);
      // Shown with show() and not exec(), which would block here and keep the test from stepping
      // its clock.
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
      ASSERT_TRUE(test::CloseSentTheStop(ui, logFrom, [&] { return !Orders(c, 'S').empty(); }));
      break;
  }
  QApplication::processEvents();
  // Standing still is not enough: a stop order must have reached the simulator, even where the
  // controller no longer answers.
  ASSERT_TRUE(RunUntil([&] { return !Orders(c, 'S').empty() && Stopped(c); }, 8000));
  EXPECT_EQ(c.Speed(), 0);
  EXPECT_TRUE(RunUntil([&] { return form->GetStepMove() == 0; }, kSeenMs));
  if (GetParam() == Lost::WindowClose) {
    EXPECT_TRUE(form->isVisible()) << "the close waits for the stop";
  }
  box.close();
}

std::string LostName(const ::testing::TestParamInfo<Lost>& i) {
  // Indexed by the value of Lost, so the names must keep the order of the enum.
  static const char* const kNames[] = {"Release", "Focus", "ModalBox", "LinkDrop", "WindowClose"};
  return kNames[int(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, PntJogLost,
                         ::testing::Values(Lost::Release, Lost::Focus, Lost::ModalBox, Lost::LinkDrop,
                                           Lost::WindowClose),
                         LostName);

TEST_F(PntOnlineMotion, AnAlarmDuringAMoveStopsIt) {
  sim::CSimAxis& c = Axis(true, true, 0);
  for (int n = 3; n <= 8; ++n) PutRecord(c, n, 5000 * n, 5000);
  c.SetItemLong(2, 2, 0, 0x1F8u);
  Start();
  Cursor(3);
  form->sbPlay->click();
  ASSERT_TRUE(RunUntil([&] { return c.Moving(); }, kSeenMs));
  ASSERT_FALSE(form->sbJogF->isEnabled());
  c.SetAlarm(0x85);
  // The program must send the stop itself on seeing the alarm; that the simulated axis stands
  // would not prove it.
  ASSERT_TRUE(RunUntil([&] { return !Orders(c, 'S').empty(); }, kSeenMs));
  EXPECT_TRUE(RunUntil([&] { return !IsPcMotionActive(0) && form->GetStepMove() == 0 && Stopped(c); }, kSeenMs));
  // Repeats the parts of the joint wait above one by one, so a failure tells which of them did not
  // come true.
  EXPECT_FALSE(IsPcMotionActive(0));
  EXPECT_EQ(form->GetStepMove(), 0);
  EXPECT_TRUE(form->sbJogF->isEnabled());
  EXPECT_TRUE(Stopped(c));
}

}  // namespace
}  // namespace tavi
