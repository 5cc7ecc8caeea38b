// The press run window's motion steps end to end against the simulated
// servo press: jog and inching, the direct move, the stop, program home and
// program start with their stages and judgement, alarms and a lost axis.
#include "tests/pressrun/PrssRunRig.h"

#include <utility>

#include "data/AxisPred.h"
#include "press/run/SrvPrssRunRules.h"

namespace tavi::test {
namespace {

using Stp = CSrvPrssMove::EStep;

using Order = sim::CSimAxis::SMotionOrder;

// With home not complete there are no limits to aim at here, so the jog is expected as a relative
// order far beyond reach; the release ends the travel, not the target.
TEST_F(PrssRunSim, JogWithoutHomeIsAFarRelativeMoveUntilReleased) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  // Both directions run on one machine, so the second pass also proves that the first release left
  // it idle and ready to start again.
  for (int dir : {1, -1}) {
    ASSERT_TRUE(m->JogDown(dir, true));
    EXPECT_TRUE(ui.locked);
    EXPECT_TRUE(IsPcMotionActive(0));
    ASSERT_TRUE(Run(*m, 200, [&] { return Ctl()->Moving(); }));
    const std::vector<Order> d = Orders('D');
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back().Target, dir * kJogFar);
    EXPECT_EQ(d.back().Ctlf, int16_t(kCtlfRelative));
    EXPECT_EQ(m->Step(), Stp::kJogHold);
    m->JogUp();
    // Idle is a state of the step and Moving one of the axis; both are awaited because the speed
    // is checked for zero right after.
    ASSERT_TRUE(Run(*m, 3000, [&] { return m->Idle() && !Ctl()->Moving(); }));
    EXPECT_FALSE(Orders('S').empty());
    EXPECT_EQ(Ctl()->Speed(), 0);
    EXPECT_FALSE(ui.locked);
    EXPECT_FALSE(IsPcMotionActive(0));
  }
}

TEST_F(PrssRunSim, JogWithHomeEndsInsideTheSoftLimits) {
  Ctl()->Place(1000, true, true);
  ASSERT_TRUE(Poll());
  // The factor of 10 in the targets below holds only at three decimals: the limits are kept in
  // 0.01 mm and the order goes out in 0.001 mm.
  ASSERT_EQ(PosDecimals(0), 3);
  auto m = Machine();
  const int32_t limm = MapItemLong(0, mi::LIMM), liml = MapItemLong(0, mi::LIML);
  ASSERT_TRUE(m->JogDown(1, true));
  ASSERT_TRUE(Poll());
  ASSERT_FALSE(Orders('D').empty());
  // The jog stops 20 limit units, 0.20 mm, short of the soft limit. A limit of 15000 (150.00 mm)
  // gives (15000 - 20) * 10 = 149800, or 149.800 mm. The order is absolute, so CTLF is 0.
  EXPECT_EQ(Orders('D').back().Target, (limm - 20) * 10);
  EXPECT_EQ(Orders('D').back().Ctlf, 0);
  m->JogUp();
  ASSERT_TRUE(Run(*m, 3000, [&] { return m->Step() == Stp::kIdle; }));
  ASSERT_TRUE(m->JogDown(-1, true));
  ASSERT_TRUE(Poll());
  // At the lower end the margin is added instead, so the target again lies inside the range.
  EXPECT_EQ(Orders('D').back().Target, (liml + 20) * 10);
  m->JogUp();
  ASSERT_TRUE(Run(*m, 3000, [&] { return m->Step() == Stp::kIdle; }));
}

TEST_F(PrssRunSim, JogSpeedCorrections) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  const int32_t minv = MapItemLong(0, mi::MINV);
  auto m = Machine();
  // What is typed, the speed sent in 0.01 mm/s, and the text the box is corrected to. "100.00" is
  // the highest jog speed and passes as 10000; a value above it or too low falls to MINV.
  struct Case {
    QString typed;
    int32_t sent;
    QString shown;
  } cases[] = {
      {"150.00", minv, ScaledText(minv, 2)},  // above 100.00 mm/s: MINV, not 100.00
      {"100.00", 10000, "100.00"},
      {"0.00", minv, ScaledText(minv, 2)},
  };
  for (const Case& c : cases) {
    ui.edt[kEdtJogVel] = c.typed;
    ASSERT_TRUE(m->JogDown(1, true));
    // The command block is read straight after JogDown, before a poll, so this checks the prepared
    // speed and not what the press received.
    EXPECT_EQ(AxisMotionOf(0)->MvCmdBlk.VCMD, c.sent) << c.typed.toStdString();
    EXPECT_EQ(ui.edt[kEdtJogVel], c.shown);
    m->JogUp();
    ASSERT_TRUE(Run(*m, 3000, [&] { return m->Step() == Stp::kIdle; }));
  }
  ui.edt[kEdtJogVel] = "";  // unreadable: the step ends without a move
  // Earlier cases have left 'D' orders behind, so the count is compared before and after instead
  // of expecting none; the Poll gives a wrongly queued order its chance to go out.
  const size_t sent = Orders('D').size();
  m->JogDown(1, true);
  EXPECT_EQ(m->Step(), Stp::kIdle);
  Poll();
  EXPECT_EQ(Orders('D').size(), sent);
}

TEST_F(PrssRunSim, InchingHeldBecomesAJogAndEndsAtOnceWhenReleasedEarlier) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ASSERT_TRUE(m->JogDown(1, false));
  EXPECT_EQ(m->Step(), Stp::kInchWait);
  EXPECT_EQ(AxisMotionOf(0)->MvCmdBlk.PCMD, 100);  // 0.100 mm at 3 decimals
  EXPECT_EQ(AxisMotionOf(0)->MvCmdBlk.CTLF, int16_t(kCtlfRelative));
  // The condition is never met, so this only lets 1580 pass and its result is ignored. Together
  // with the 40 of the next Run it brackets the moment a held inching turns into a jog: not yet at
  // 1580, done by 1620.
  ASSERT_TRUE(Run(*m, 1580, [&] { return false; }) || true);
  EXPECT_EQ(m->Step(), Stp::kInchWait);
  ASSERT_TRUE(Run(*m, 40, [&] { return m->Step() == Stp::kJogHold; }));
  ASSERT_TRUE(Poll());
  EXPECT_EQ(Orders('D').back().Target, kJogFar);
  m->JogUp();
  ASSERT_TRUE(Run(*m, 3000, [&] { return m->Step() == Stp::kIdle && !Ctl()->Moving(); }));

  // The jog above was ended with a stop order, so the count is taken anew before the second
  // inching.
  const size_t stops = Orders('S').size();
  ASSERT_TRUE(m->JogDown(-1, false));
  // 500 is well short of the hold time, so the release finds the step still waiting and a single
  // Tick ends it.
  Run(*m, 500, [] { return false; });
  m->JogUp();
  m->Tick();
  EXPECT_EQ(m->Step(), Stp::kIdle);
  EXPECT_EQ(Orders('S').size(), stops);  // the inching move is not stopped
}

TEST_F(PrssRunSim, DirectMoveIsClampedToTheLimits) {
  Ctl()->Place(1000, true, true);
  ASSERT_TRUE(Poll());
  const int32_t limm = MapItemLong(0, mi::LIMM), maxv = MapItemLong(0, mi::MAXV);
  auto m = Machine();
  // Both values lie beyond the limits. The move still starts, with the position cut to 0.20 mm
  // inside LIMM and the speed to MAXV, and the boxes are rewritten to show what was sent.
  ui.edt[kEdtDirctPos] = "99999";
  ui.edt[kEdtDirctVel] = "99999";
  ASSERT_TRUE(m->PlayTeachClick());
  ASSERT_TRUE(Poll());
  EXPECT_EQ(Orders('D').back().Target, (limm - 20) * 10);
  EXPECT_EQ(ui.edt[kEdtDirctPos], ScaledText((limm - 20) * 10, 3));
  EXPECT_EQ(Orders('D').back().Speed, maxv);
  EXPECT_EQ(ui.edt[kEdtDirctVel], ScaledText(maxv, 2));
  ASSERT_TRUE(Run(*m, 20000, [&] { return m->Step() == Stp::kIdle; }));
  EXPECT_FALSE(ui.locked);
}

TEST_F(PrssRunSim, PlayTeachStaysUpWithoutAMessage) {
  auto m = Machine();
  Ctl()->Place(1000, true, false);  // home not complete
  ASSERT_TRUE(Poll());
  EXPECT_FALSE(m->PlayTeachClick());
  Ctl()->Place(1000, true, true);
  ASSERT_TRUE(Poll());
  // One box at a time is blanked and then restored, so each refusal is caused by that box alone.
  for (int box : {kEdtDirctPos, kEdtDirctVel}) {
    const QString keep = ui.edt[box];
    ui.edt[box] = " ";
    EXPECT_FALSE(m->PlayTeachClick());
    ui.edt[box] = keep;
  }
  // Covers all the refusals above: no error, no busy notice and no order sent.
  EXPECT_TRUE(ui.errs.empty());
  EXPECT_EQ(ui.busy, 0);
  EXPECT_TRUE(Orders('D').empty());
}

TEST_F(PrssRunSim, ProgramHomeAndStartFollowTheStages) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ui.prgNo = "1";
  ASSERT_TRUE(m->PrgHomeClick());
  ASSERT_TRUE(Run(*m, 10000, [&] { return m->Step() == Stp::kIdle; }));
  EXPECT_TRUE(IsPrgHomeCmplt(0));

  // A status pass of the test's own, fed with the polled status, records what the window would
  // show during the run.
  CPrssStatDsp dsp(3, false);
  std::vector<int> stages;
  ASSERT_TRUE(m->PlayClick());
  EXPECT_EQ(m->Step(), Stp::kPrgRunWait);
  // The condition doubles as the sampler: each time it is asked it feeds the status to dsp and
  // notes the stage when it differs from the last one, so a stage that lasts over several polls is
  // listed once.
  ASSERT_TRUE(Run(*m, 3000, [&] {
    dsp.Pass(ReadPrssStat(0), now, false);
    if (stages.empty() || stages.back() != dsp.View().Stage) stages.push_back(dsp.View().Stage);
    return m->Step() == Stp::kIdle;
  }));
  // Stage 0 means that no stage is lit, as before the start, and is dropped; the other seven must
  // come in rising order with none skipped or repeated.
  std::vector<int> lit;
  for (int s : stages)
    if (s != 0) lit.push_back(s);
  EXPECT_EQ(lit, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // The program's own mode sits in the upper half of the item, hence the shift by 16 before
  // PrssModeOf reads it.
  EXPECT_EQ(dsp.View().Mode, PrssModeOf(int32_t(Ctl()->ItemLong(19, 59, 1) >> 16)));
  EXPECT_EQ(dsp.View().Ppjd, uint16_t(Ctl()->ItemLong(13, 24)));
  EXPECT_NE(dsp.View().Ppjd, 0);
  EXPECT_EQ(dsp.View().NoPrgrm, QStringLiteral("1"));
  EXPECT_FALSE(ui.locked);
}

// Program positions are in the press's own unit, 0.001 mm: program home
// stands on PORG and the stroke ends on PEPS to the micron, judged against
// a band of that one micron.
TEST_F(PrssRunSim, ProgramPositionsHoldToTheMicron) {
  // 12.345 mm and 20.005 mm do not divide by 10, so a path that went through 0.01 mm anywhere
  // would lose the last digit and fail the equality checks.
  constexpr int32_t kHome = 12345, kEnd = 20005;
  constexpr int kPorg = 0, kPeps = 12, kJpsm = 38, kJpsl = 39, kPpjd = 24;
  Ctl()->Place(5000, true, true);
  // JPSM and JPSL are both set to the end position, so a stroke that ends beside it would not be
  // judged good.
  for (auto [item, v] : {std::pair{kPorg, kHome}, {kPeps, kEnd}, {kJpsm, kEnd}, {kJpsl, kEnd}})
    Ctl()->SetItemLong(19, item, 0, static_cast<uint32_t>(v));
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ui.prgNo = "0";
  ASSERT_TRUE(m->PrgHomeClick());
  ASSERT_TRUE(Run(*m, 10000, [&] { return m->Step() == Stp::kIdle; }));
  ASSERT_TRUE(Poll());
  EXPECT_EQ(MapItemLong(0, mi::PNOW), kHome);
  ASSERT_TRUE(m->PlayClick());
  ASSERT_TRUE(Run(*m, 10000, [&] { return m->Step() == Stp::kIdle; }));
  ASSERT_TRUE(Poll());
  EXPECT_EQ(MapItemLong(0, mi::PNOW), kEnd);
  // Each judgement has a pair of bits, good on the even one and bad on the odd one. Good for all
  // three sets bits 0, 2 and 4, which is 21, and equality also rules out a bad bit.
  EXPECT_EQ(Ctl()->ItemLong(13, kPpjd), 1u | 4u | 16u) << "total, position and load judged good";
}

TEST_F(PrssRunSim, ProgramNumberOutsideTheCountIsNotSent) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  // One below the range, one above it and one that is no number; each must leave the step idle.
  for (const char* n : {"-1", "64", "x"}) {
    ui.prgNo = n;
    m->PlayClick();
    EXPECT_EQ(m->Step(), Stp::kIdle) << n;
  }
  // A poll after the loop would carry a start that had been queued in spite of the idle step.
  Poll();
  EXPECT_FALSE(Ctl()->PressRunning());
}

TEST_F(PrssRunSim, LinkedStartWithoutAnEngineEnds) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ui.link = true;
  // Axis 0, the one under test, is named as the sampling axis, so a linked start depends on the
  // recording engine; none has been set yet and the step ends.
  EnvSetting.SmplActive = 1;
  EnvSetting.SmplAxis = 0;
  m->PlayClick();
  EXPECT_EQ(m->Step(), Stp::kIdle);
  EXPECT_FALSE(ui.locked);
  // An engine not yet reading: a recording is started and the start waits.
  PrssEngine state = PrssEngine::Waiting;
  // The engine's state is captured by reference, so the assignments further down change what the
  // machine sees.
  m->SetEngine([&state] { return state; });
  ASSERT_TRUE(m->PlayClick());
  EXPECT_EQ(ui.recordings, 1);
  // While the engine only waits, the start must stay held back; once it reads, the program runs
  // without another click.
  Run(*m, 200, [] { return false; });
  EXPECT_EQ(m->Step(), Stp::kPrgStartSend);
  state = PrssEngine::Reading;
  ASSERT_TRUE(Run(*m, 300, [&] { return Ctl()->PressRunning(); }));
  // Another axis samples: the program starts at once.
  ASSERT_TRUE(Run(*m, 3000, [&] { return m->Step() == Stp::kIdle; }));
  state = PrssEngine::Waiting;
  // The engine is still Waiting here, so only the change of sampling axis can let the start
  // through.
  EnvSetting.SmplAxis = 3;
  ASSERT_TRUE(m->PlayClick());
  EXPECT_EQ(m->Step(), Stp::kPrgRunWait);
}

TEST_F(PrssRunSim, AnAlarmDuringAMotionStopsIt) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ASSERT_TRUE(m->JogDown(1, true));
  ASSERT_TRUE(Run(*m, 200, [&] { return Ctl()->Moving(); }));
  // The alarm is set directly, without a poll, so the one Tick that follows must both notice it
  // and end the step.
  SetAlmOccurred(0, 1);  // the main window's alarm evaluation posted one
  m->Tick();
  EXPECT_EQ(m->Step(), Stp::kIdle);
  EXPECT_FALSE(IsPcMotionActive(0));
  EXPECT_GE(ui.released, 1);
  // The step is idle before the axis has come to rest; the stop order still has to reach the press
  // and slow it down.
  ASSERT_TRUE(Run(*m, 3000, [&] { return !Ctl()->Moving(); }));
  EXPECT_FALSE(Orders('S').empty());
}

TEST_F(PrssRunSim, ALostAxisEndsTheMotionAndTheTimer) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  auto m = Machine();
  ASSERT_TRUE(m->JogDown(1, true));
  SetAxisCnct(0, 0);
  // Tick returning false is what tells its caller to end the timer.
  EXPECT_FALSE(m->Tick());
  EXPECT_EQ(m->Step(), Stp::kIdle);
  EXPECT_FALSE(IsPcMotionActive(0));
  EXPECT_FALSE(ui.locked);
  SetAxisCnct(0, 1);
  // A stop on the reconnected axis with no motion under way must simply return; nothing is checked
  // after it.
  m->StopClick();
}

TEST_F(PrssRunSim, RefusalsOutsideTeachModeAndWhileBusy) {
  auto m = Machine();
  // Bit 3 is not the bit of axis 0, yet both clicks are refused: a busy mark on another axis is
  // enough. Each counts one busy notice, hence 2.
  AxisBusyMask = 1 << 3;
  m->ServoClick();
  EXPECT_FALSE(m->HomeClick());
  EXPECT_EQ(ui.busy, 2);
  AxisBusyMask = 0;
  // The switch out of teach mode reaches the register map only with the Poll, so the clicks must
  // come after it.
  Ctl()->SetManu(false);
  ASSERT_TRUE(Poll());
  m->ServoClick();
  EXPECT_FALSE(m->PrgHomeClick());
  // One 0x125 each from the servo and program home clicks. The jog comes after this check, so only
  // its refusal is tested and not whether it reports an error.
  EXPECT_EQ(ui.errs, (std::vector<int>{0x125, 0x125}));
  EXPECT_FALSE(m->JogDown(1, true));
}

}  // namespace
}  // namespace tavi::test
