// The simple program of the position editor of a connected axis, through
// the real window against the simulator in the test's clock: entries typed
// into its row, stop times from their dialog, the run count and the
// remaining count, start at the first entry or at the cursor, the end at
// an empty entry, stop and continue, and an endless run.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "position/PntProgram.h"
#include "tests/position/PntSimRig.h"

namespace tavi {
namespace {

using Order = sim::CSimAxis::SMotionOrder;

// Types into the program row from its first entry; "\t" is Tab.
void TypePrg(CPrgPanel& prg, const char* keys) {
  prg.SetCursor(0);
  for (const char* p = keys; *p; ++p) {
    if (*p == '\t')
      QTest::keyClick(prg.ProgGrid, Qt::Key_Tab);
    else
      QTest::keyClick(prg.ProgGrid, *p);
  }
}

class PntOnlineProgram : public test::PntModbusRig {
 public:
  void TearDown() override {
    SetPntDlgRunner(nullptr);
    EnvSetting.Flg0 = flg0_;
    test::PntModbusRig::TearDown();
  }
  // A 64-position controller at 0 with positions 1..7 at n x 10 mm.
  sim::CSimAxis& Start() {
    sim::SAxisConfig cfg;
    cfg.Positions = 64;
    sim::CSimAxis& c = bus.AddAxis(cfg);
    c.Place(0, true, true);
    for (int n = 1; n <= 7; ++n) {
      c.SetItemLong(12, 0, n, uint32_t(1000 * n));
      c.SetItemLong(12, 1, n, 10);
      c.SetItemLong(12, 2, n, 20000);
      c.SetItemLong(12, 5, n, 30u << 16 | 30u);
    }
    c.SetItemLong(2, 2, 0, 0xFEu);
    test::InstallSimMap(0, c);
    StartLink();
    Open();
    return c;
  }
  CPrgPanel& Prg() { return *form->Prg(); }
  void Type(const char* keys) { TypePrg(Prg(), keys); }
  // The stop time T1 through its dialog.
  void SetT1(const char* seconds) {
    SetPntDlgRunner([seconds](QDialog& d) {
      auto& f = static_cast<TSetStpTimeForm&>(d);
      f.Edit[0]->selectAll();
      QTest::keyClicks(f.Edit[0], QString::fromLatin1(seconds));
      f.btOk->click();
      return int(QDialog::Accepted);
    });
    Prg().sbStopTime->click();
  }
  static std::vector<int> Targets(const sim::CSimAxis& c) {
    std::vector<int> v;
    for (const Order& o : c.MotionOrders())
      if (o.Kind == 'P') v.push_back(o.Target);
    return v;
  }
  bool Idle() { return form->GetStepMove() == 0 && !IsPcMotionActive(0); }
  QString Rem() { return Prg().lblRemQnt->text(); }

  uint32_t flg0_ = EnvSetting.Flg0;
};

TEST_F(PntOnlineProgram, MovesWaitsAndCountsItsRuns) {
  sim::CSimAxis& c = Start();
  Type("5\tT1\t7\tR\t");
  EXPECT_TRUE(Prg().SpnEdtCntr->isEnabled()) << "the counter comes with the R";
  SetT1("1.5");
  EXPECT_EQ(AxisMotion[0].StpTime[0], 1500);
  Prg().SpnEdtCntr->setValue(3);
  Prg().btReset->click();
  EXPECT_EQ(Rem(), QStringLiteral("3"));

  Prg().sbProg->click();
  EXPECT_EQ(Prg().sbProg->text(), MsgText(192));
  EXPECT_FALSE(form->sbJogF->isEnabled());
  QStringList shown;
  std::vector<uint32_t> waitFrom;
  bool waiting = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (shown.isEmpty() || shown.back() != Rem()) shown << Rem();
        if (AxisMotion[0].IsStpWait && !waiting) waitFrom.push_back(now.load());
        waiting = AxisMotion[0].IsStpWait;
        return Idle() && !c.Moving();
      },
      30000));
  EXPECT_EQ(Targets(c), (std::vector<int>{5, 7, 5, 7, 5, 7}));
  EXPECT_EQ(shown, (QStringList{"3", "2", "1", "0"}));
  // Each move to 7 went out T1 after the move to 5 ended, within one tick.
  std::vector<uint32_t> to7;
  for (const Order& o : c.MotionOrders())
    if (o.Kind == 'P' && o.Target == 7) to7.push_back(o.Ms);
  ASSERT_EQ(waitFrom.size(), 3u);
  ASSERT_EQ(to7.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(to7[i] - waitFrom[i], 1490u);
    EXPECT_LE(to7[i] - waitFrom[i], 1510u);
  }
  EXPECT_EQ(Prg().Cursor(), 2) << "the cursor stays on the last move's entry";
  EXPECT_EQ(c.Position(), 7000);
  EXPECT_EQ(Prg().sbProg->text(), MsgText(147));
  EXPECT_TRUE(form->sbJogF->isEnabled());
  // The program stays with the axis.
  EXPECT_EQ(std::vector<int32_t>(AxisMotion[0].PrgStep, AxisMotion[0].PrgStep + 5),
            (std::vector<int32_t>{5, -11, 7, -10, -1}));
}

TEST_F(PntOnlineProgram, StoppedCountGoesOnAndResetSetsItBack) {
  sim::CSimAxis& c = Start();
  Type("5\t7\tR\t");
  Prg().SpnEdtCntr->setValue(5);
  Prg().btReset->click();
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Rem() == QStringLiteral("3"); }, 20000));
  Prg().sbProg->click();  // stops
  ASSERT_TRUE(RunUntil([&] { return Idle() && !c.Moving(); }, 5000));
  EXPECT_EQ(Rem(), QStringLiteral("3"));
  EXPECT_TRUE(Prg().btReset->isEnabled());
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Rem() == QStringLiteral("2"); }, 20000));
  form->sbStop->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && !c.Moving(); }, 5000));
  Prg().btReset->click();
  EXPECT_EQ(Rem(), QStringLiteral("5"));
  EXPECT_FALSE(Prg().btReset->isEnabled());

  // Run count 0: endless, the remaining count greyed until stopped.
  Prg().SpnEdtCntr->setValue(0);
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Targets(c).size() >= 14; }, 30000));
  EXPECT_FALSE(Prg().lblRemQnt->isEnabled());
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && !c.Moving(); }, 5000));
  EXPECT_TRUE(Prg().lblRemQnt->isEnabled());
}

TEST_F(PntOnlineProgram, StartAtTheCursorAndEndAtAnEmptyEntry) {
  sim::CSimAxis& c = Start();
  EnvSetting.Flg0 = flg0_ | kFlg0ProgStartCursor;
  Type("1\t2\t3\t4\tR\t");
  Prg().SpnEdtCntr->setValue(2);
  Prg().btReset->click();
  Prg().SetCursor(2);
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && !c.Moving(); }, 30000));
  EXPECT_EQ(Targets(c), (std::vector<int>{3, 4, 1, 2, 3, 4}));

  EnvSetting.Flg0 = flg0_ & ~uint32_t(kFlg0ProgStartCursor);
  Type("4\t");
  for (int idx : {1, 3, 4}) {
    Prg().SetCursor(idx);
    QTest::keyClick(Prg().ProgGrid, Qt::Key_Delete);
  }
  Prg().SetCursor(2);
  QTest::keyClick(Prg().ProgGrid, '6');
  QTest::keyClick(Prg().ProgGrid, Qt::Key_Tab);
  Prg().sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return Idle() && !c.Moving(); }, 10000));
  EXPECT_EQ(Targets(c).back(), 4);
  EXPECT_EQ(Targets(c).size(), 7u);
  EXPECT_EQ(Prg().Cursor(), 1) << "the cursor on the empty entry";
}

TEST_F(PntOnlineProgram, RefusedEntryShowsItsErrorAndTheOldText) {
  Start();
  Type("5\t");
  Prg().SetCursor(0);
  ask.asked.clear();
  QTest::keyClick(Prg().ProgGrid, 't');
  QTest::keyClick(Prg().ProgGrid, '6');
  QTest::keyClick(Prg().ProgGrid, Qt::Key_Return);
  ASSERT_EQ(ask.asked.size(), 1u);
  EXPECT_EQ(ask.asked[0].kind, test::SAsked::Err);
  EXPECT_EQ(ask.asked[0].n, kErrPrgEntry);
  EXPECT_EQ(Prg().Edit().Cell(0), QStringLiteral("5"));
  // 99 is beyond the table of 64 positions.
  QTest::keyClick(Prg().ProgGrid, '9');
  QTest::keyClick(Prg().ProgGrid, '9');
  QTest::keyClick(Prg().ProgGrid, Qt::Key_Tab);
  EXPECT_EQ(ask.asked.size(), 2u);
  EXPECT_EQ(Prg().Edit().Cell(0), QStringLiteral("5"));
}

// The old protocol: moves to a position ("Q3"), and after the last move
// the hold command "l" as after a jog.
class PntAsciiProgram : public test::PntAsciiRig {};

TEST_F(PntAsciiProgram, RunsItsEntriesAndEndsWithTheHoldCommand) {
  sim::CSimAsciiAxis& c = Controller(3);
  c.Place(0, true, true);
  // The simulated controller's PIO shows no STP input: its check is masked
  // (raw parameter 8, bit 7), as a controller without a PLC is set up.
  c.SetPara(8, c.Para(8) | (1 << 7));
  Open();
  TypePrg(*form->Prg(), "1\t2\t");
  const int holds = c.Answered("l");
  form->Prg()->sbProg->click();
  ASSERT_TRUE(RunUntil([&] { return form->GetStepMove() == 0 && !c.Moving(); }, 20000));
  std::vector<int32_t> moved;
  for (const auto& o : c.Orders())
    if (o.Kind == '3') moved.push_back(o.Value);
  EXPECT_EQ(moved, (std::vector<int32_t>{1, 2}));
  EXPECT_GT(c.Answered("l"), holds);
  EXPECT_EQ(form->Prg()->Cursor(), 2) << "the cursor on the empty entry that ended the run";
}

}  // namespace
}  // namespace tavi
