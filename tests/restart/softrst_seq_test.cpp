// The restart sequence against the simulated controllers: single-axis and
// two-axis boards under Modbus, the old protocol through a stand-in of its
// frames, refusals, drop-outs and the deadlines of every wait.
#include <gtest/gtest.h>

#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/AsciiSeq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/PairStatQuery.h"
#include "parameter/SoftRstSeq.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

constexpr uint16_t kTypeSingle = 0xAC00;  // model row 11
constexpr uint16_t kTypePair = 0xAA06;    // model row 21, two axes per board

// Shared by the Modbus tests. A test adds its axes, starts the link, sends the servo-off command
// and then ticks a CSoftRstSeq, which clears an axis's bit in the caller's mask when that axis
// fails.
class SoftRstSeqTest : public SimLinkFixture {
 protected:
  // Ticks the sequence (every tickMs) until it has finished; the ticks run.
  int Run(CSoftRstSeq& seq, uint32_t ms = 8000, uint32_t tickMs = 20) {
    int ticks = 0;
    const uint32_t start = TimeGetMs();
    // Running out of time is not reported here: the loop just ends, so callers check Finished()
    // themselves.
    while (!seq.Finished() && DiffTimeMs(TimeGetMs(), start) < ms) {
      seq.Tick();
      ++ticks;
      // The condition never holds, so this processes events for the whole of tickMs, which lets
      // replies reach the program between two ticks.
      PumpUntil([] { return false; }, tickMs);
    }
    return ticks;
  }
  void ServoOn(int axis) {
    // The flag is cleared before the command goes out. Left over from an earlier command, it would
    // end the wait below at once.
    SetSrvCmdDone(axis, 0);
    ASSERT_EQ(ModbusMakerCommand(axis, CmdServo, 1, 0, 0, 0, 1), 0);
    ASSERT_TRUE(PumpUntil([axis] { return IsSrvCmdDone(axis) != 0; }, 3000));
  }
};

// Protocol 0 gives the ASCII variant. Under protocol 1 one two-axis board in the mask is enough
// for the pair variant: mask 12 holds axes 2 and 3, and axis 3 alone makes the choice. An empty
// mask falls to plain Modbus.
TEST(SoftRstChoice, VariantFollowsProtocolAndModels) {
  ResetLinkState();
  SetAxisModel(2, 11);
  SetAxisModel(3, 21);  // two-axis board
  EXPECT_EQ(CSoftRstSeq::ChooseHandler(1 << 2, 0), CSoftRstSeq::kAscii);
  EXPECT_EQ(CSoftRstSeq::ChooseHandler(1 << 2, 1), CSoftRstSeq::kModbus);
  EXPECT_EQ(CSoftRstSeq::ChooseHandler((1 << 2) | (1 << 3), 1), CSoftRstSeq::kModbusPair);
  EXPECT_EQ(CSoftRstSeq::ChooseHandler(0, 1), CSoftRstSeq::kModbus);
}

TEST(SoftRstEmpty, EmptyMaskEndsAfterFiveTicksWithoutRequests) {
  ResetLinkState();
  for (int prt : {0, 1}) {
    int32_t mask = 0;
    CSoftRstSeq seq(&mask, prt);
    int ticks = 0;
    // The limit of 20 keeps a sequence that never finishes from hanging the test; it then fails on
    // the tick count.
    while (!seq.Finished() && ticks < 20) {
      seq.Tick();
      ++ticks;
    }
    EXPECT_EQ(ticks, 5) << "protocol " << prt;
    EXPECT_EQ(mask, 0);
    EXPECT_TRUE(DrainQueues().empty());
  }
}

TEST_F(SoftRstSeqTest, SingleAxisRestartsAndIsReadAgain) {
  sim::CSimAxis& ctl = AddAxis(0, kTypeSingle);
  ctl.SetItemLong(mi::SRWT.Area, mi::SRWT.Item, 0, 200);
  // The sequence takes its restart wait from the program's image, so the value is set there as
  // well as in the controller.
  SetMapItemLong(0, mi::SRWT.Area, mi::SRWT.Item, 0, 200);
  StartLink();
  ServoOn(0);
  ASSERT_TRUE(ctl.ServoOn());
  // Set in the controller alone, once the link runs, so the program's image can only show 4321
  // after a new read.
  ctl.SetItemLong(mi::INP.Area, mi::INP.Item, 0, 4321);  // changed in the controller

  int32_t mask = 1;
  // The servo-off command is sent by the caller before the first tick. The sequence itself starts
  // by waiting for its answer.
  ASSERT_EQ(SendSoftRstServoOff(0, 1), 0);
  CSoftRstSeq seq(&mask, 1);
  EXPECT_EQ(seq.HandlerIndex(), CSoftRstSeq::kModbus);
  Run(seq);
  ASSERT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 1);
  EXPECT_EQ(ctl.SoftResets(), 1);
  EXPECT_FALSE(ctl.ServoOn());
  EXPECT_EQ(seq.RestartWaitMs(), 200u);
  EXPECT_TRUE(IsInitDatRcvd(0));
  int32_t inp = 0;
  GetMapItemLong(0, mi::INP.Area, mi::INP.Item, 0, &inp);
  EXPECT_EQ(inp, 4321);  // the program's image was read again
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

// The wait is the item's value in ms, read as unsigned and capped at 30000. So 2000 stays 2000,
// 45000 becomes 30000, and -1 turns into 4294967295 and is capped too.
TEST_F(SoftRstSeqTest, RestartWaitIsCappedAndAbsentItemAddsNone) {
  struct Case {
    const char* name;
    bool hasItem;
    int32_t srwt;
    uint32_t wait;
  } cases[] = {
      {"2 s", true, 2000, 2000},
      {"45 s capped", true, 45000, 30000},
      {"negative counts as large", true, -1, 30000},
      {"no SRWT", false, 0, 0},
  };
  // The link is not started, so requests stay in the queues. Each case drains them at its end and
  // the next one begins with empty queues.
  AddAxis(0, kTypeSingle);
  // The case without the item comes last because it changes the item's definition and nothing puts
  // it back.
  for (const Case& c : cases) {
    if (c.hasItem)
      SetMapItemLong(0, mi::SRWT.Area, mi::SRWT.Item, 0, c.srwt);
    else
      SetMapItemDef(0, mi::SRWT.Area, mi::SRWT.Item, 0, 0);
    int32_t mask = 1;
    CSoftRstSeq seq(&mask, 1);
    SetSrvCmdDone(0, 1);  // servo already off and answered
    seq.Tick();           // phase 0 passes (the status shows the servo off)
    seq.Tick();           // phase 1 sends the reset
    EXPECT_EQ(seq.Phase(), 2) << c.name;
    EXPECT_EQ(seq.RestartWaitMs(), c.wait) << c.name;
    DrainQueues();
  }
}

TEST_F(SoftRstSeqTest, RefusedResetClearsTheAxisAndTheSequenceEnds) {
  sim::CSimAxis& ctl = AddAxis(0, kTypeSingle);
  StartLink();
  int32_t mask = 1;
  ASSERT_EQ(SendSoftRstServoOff(0, 1), 0);
  CSoftRstSeq seq(&mask, 1);
  // Servo-off and reset are refused by the same function code. Ticking on until phase 0 is over
  // makes sure that the fault set below meets the reset and not the servo-off.
  while (!seq.Finished() && seq.Phase() < 1) {
    seq.Tick();
    PumpUntil([] { return false; }, 20);
  }
  Fault("refuse station=1 fc=0x45 code=3");
  Run(seq);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(ctl.SoftResets(), 0);
}

TEST_F(SoftRstSeqTest, AxisGoingOffLineDropsOut) {
  AddAxis(0, kTypeSingle);
  AddAxis(1, kTypeSingle);
  StartLink();
  int32_t mask = 3;
  SendSoftRstServoOff(0, 1);
  SendSoftRstServoOff(1, 1);
  CSoftRstSeq seq(&mask, 1);
  // The axis is lost after its command was queued but before the first tick. Mask 3 must shrink to
  // 1 while axis 0 goes on to its restart.
  SetAxisCnct(1, 0);
  Run(seq);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 1);
}

TEST_F(SoftRstSeqTest, EveryWaitEndsAtItsDeadline) {
  AddAxis(0, kTypeSingle);
  StartLink();
  // No servo-off command was sent, so its answer never comes.
  int32_t mask = 1;
  SSoftRstLimits lim;
  // Only the servo-off wait is shortened. At 300 ms it lies far below the 3000 ms given to Run, so
  // finishing proves that the sequence's own deadline ended it.
  lim.ServoOffMs = 300;
  CSoftRstSeq seq(&mask, 1, {}, lim);
  const uint32_t start = TimeGetMs();
  Run(seq, 3000);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 0);
  EXPECT_GE(DiffTimeMs(TimeGetMs(), start), 300u);
}

TEST_F(SoftRstSeqTest, PressAxisShowsTheGauge) {
  sim::SAxisConfig c;
  // The fixture's AddAxis has no way to ask for a press, so the axis is added to the bus directly
  // and its map installed by hand.
  c.Station = 1;
  c.ServoPress = true;
  sim::CSimAxis& ctl = bus.AddAxis(c);
  InstallSimMap(0, ctl);
  StartLink();
  std::vector<int> gauge;
  SSoftRstEnv env;
  env.showGauge = [&](int max) { gauge.push_back(max); };
  int32_t mask = 1;
  SendSoftRstServoOff(0, 1);
  CSoftRstSeq seq(&mask, 1, env);
  Run(seq, 15000);
  EXPECT_EQ(mask, 1);
  // The gauge is asked for exactly once, with a maximum of 56 * 64 = 3584.
  EXPECT_EQ(gauge, std::vector<int>{56 * 64});
}

// ---- Two-axis boards -------------------------------------------------------------------

class SoftRstPairTest : public SoftRstSeqTest {
 protected:
  // Axes 0 and 1 form one board, each knowing the other as its partner, and both servos are on
  // when a test begins. The partners are linked before the link starts, so that the first request
  // already meets a complete board.
  void SetUp() override {
    SoftRstSeqTest::SetUp();
    lower = &AddAxis(0, kTypePair);
    upper = &AddAxis(1, kTypePair);
    lower->SetPairPartner(upper);
    upper->SetPairPartner(lower);
    gw = &bus.AddGateway();
    StartLink();
    ServoOn(0);
    ServoOn(1);
  }
  sim::CSimAxis* lower = nullptr;
  sim::CSimAxis* upper = nullptr;
  sim::CSimGateway* gw = nullptr;
};

TEST_F(SoftRstPairTest, BoardIsResetOnceThroughOneAxisAndBothAreReadAgain) {
  lower->SetPairBusyReplies(2);  // the board settles for two answers
  // The mask names axis 0 alone. The partner is never added to it, yet its servo must go off and
  // its data be read again.
  int32_t mask = 1;
  ASSERT_EQ(SendSoftRstPairServoOff(0), 0);
  CSoftRstSeq seq(&mask, 1);
  EXPECT_EQ(seq.HandlerIndex(), CSoftRstSeq::kModbusPair);
  // Cleared so that the flag found set at the end can only come from a read made during the
  // restart.
  SetInitDatRcvd(1, 0);
  Run(seq, 10000);
  ASSERT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 1);
  EXPECT_FALSE(lower->ServoOn());
  EXPECT_FALSE(upper->ServoOn());
  EXPECT_EQ(lower->SoftResets(), 1);
  EXPECT_EQ(upper->SoftResets(), 0);
  // Two busy answers and the one that shows the board settled make three queries.
  EXPECT_EQ(lower->PairStatQueries(), 3);  // asked again after each busy answer
  EXPECT_TRUE(IsInitDatRcvd(1));           // the partner was read again too
  // The gateway's coil writes may still be on their way when the sequence finishes, so they are
  // waited for.
  EXPECT_TRUE(PumpUntil([this] { return gw->ResetCoilWrites() == 2; }, 3000));
}

TEST_F(SoftRstPairTest, BoardThatNeverSettlesFailsAtTheDeadline) {
  // Far more busy answers than can be asked for within 600 ms, so the deadline always comes first.
  lower->SetPairBusyReplies(1000000);
  int32_t mask = 1;
  SendSoftRstPairServoOff(0);
  SSoftRstLimits lim;
  lim.ServoOffMs = 600;
  CSoftRstSeq seq(&mask, 1, {}, lim);
  Run(seq, 5000);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(lower->SoftResets(), 0);
}

TEST_F(SoftRstPairTest, RefusedServoOffRemovesBothAxesOfTheBoard) {
  // Set before the servo-off is sent, so here the fault meets that command. Only station 1
  // refuses, but the board restarts as a whole and both bits of mask 3 must go.
  Fault("refuse station=1 fc=0x45 code=3");
  int32_t mask = 3;
  SendSoftRstPairServoOff(0);
  CSoftRstSeq seq(&mask, 1);
  Run(seq, 5000);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 0);
}

TEST_F(SoftRstPairTest, PairStatQueryAnswersWithTheBoardWordOrTimesOut) {
  int16_t word = 0;
  ASSERT_EQ(QueryPairStat(0, &word), kPairStatAnswered);
  EXPECT_TRUE(PairNeedsServoOff(word));
  // Bits 1 and 2 are both set while both servos are on.
  EXPECT_EQ(word & 0x06, 0x06);
  SendSoftRstPairServoOff(0);
  ASSERT_TRUE(PumpUntil([] { return IsPairServoOffDone(0) != 0; }, 3000));
  ASSERT_EQ(QueryPairStat(0, &word), kPairStatAnswered);
  EXPECT_FALSE(PairNeedsServoOff(word));

  Fault("late station=1 ms=250");
  // The reply is held back 250 ms against a time-out of 50 ms, so the query gives up first.
  EXPECT_EQ(QueryPairStat(0, &word, 50), kPairStatTimeout);
  // The late reply has come in before the next query.
  ASSERT_TRUE(PumpUntil([] { return IsPairStatDone(0) != 0; }, 5000));
  Fault("refuse station=1 fc=0x45 code=3");
  EXPECT_EQ(QueryPairStat(0, &word), kPairStatRefused);
  // Taken off line last, since the queries before it need the board connected.
  SetAxisCnct(1, 0);
  EXPECT_EQ(QueryPairStat(1, &word), kPairStatLost);  // off line: nothing is sent
  EXPECT_TRUE(DrainQueues().empty());
}

// Tries each bit of the low byte alone. Bits 1, 2, 5 and 6, together 0x66, hold the reset back;
// the other four do not.
TEST(PairStatWord, OnlyServoAndMotionBitsHoldTheResetBack) {
  for (int bit = 0; bit < 8; ++bit)
    EXPECT_EQ(PairNeedsServoOff(static_cast<int16_t>(1 << bit)), bit == 1 || bit == 2 || bit == 5 || bit == 6) << bit;
}

// ---- Old protocol ----------------------------------------------------------------------

// Stands in for the ASCII frames: each frame's reply arrives at once.
struct FakeAsciiLink : ISoftRstAsciiLink {
  // Every call in the order made, as a short text such as q0@2 for servo off on axis 2.
  std::vector<std::string> sent;
  uint8_t stat = 0;  // status byte the controller reports
  // The status and the received flag are set before the call returns, so the sequence finds its
  // answer at the next tick without a thread or event loop.
  int Servo(int axis, int on) override {
    sent.push_back("q" + std::to_string(on) + "@" + std::to_string(axis));
    SetRplyStat(axis, stat);
    SetSrvSwRcvd(axis, 1);
    return 0;
  }
  int ReqStat(int axis) override {
    sent.push_back("n@" + std::to_string(axis));
    SetRplyStat(axis, stat);
    SetStatInqRcvd(axis, 1);
    return 0;
  }
  int SoftRst(int axis) override {
    sent.push_back("r04@" + std::to_string(axis));
    SetRstCmdDone(axis, 1);
    return 0;
  }
  int ReqCntlrInfo(int axis) override {
    sent.push_back("info@" + std::to_string(axis));
    SetCntlrIdRcvd(axis, 1);
    return 0;
  }
};

class SoftRstAsciiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    SetSoftRstAsciiLink(&link);
    SetAxisModel(2, 3);
    SetAxisCnct(2, 1);
    SetStatInqRcvd(2, 1);
    // Both data flags are set beforehand so that the restart can be seen to clear them.
    SetAxisDatFlg(2, kDatFlgRawParaAll, 1);
    SetAxisDatFlg(2, kDatFlgLeadKnown, 1);
  }
  // The link is a member of the fixture, so the global pointer is withdrawn before the object goes
  // away.
  void TearDown() override { SetSoftRstAsciiLink(nullptr); }
  FakeAsciiLink link;
};

TEST_F(SoftRstAsciiTest, ServoOffResetAndIdentifyAgain) {
  int32_t mask = 1 << 2;
  ASSERT_EQ(SendSoftRstServoOff(2, 0), 0);
  CSoftRstSeq seq(&mask, 0);
  EXPECT_EQ(seq.HandlerIndex(), CSoftRstSeq::kAscii);
  // Replies are immediate, so no time has to pass between ticks and 20 of them are enough.
  for (int i = 0; i < 20 && !seq.Finished(); ++i) seq.Tick();
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 1 << 2);
  // The first entry comes from SendSoftRstServoOff, before the sequence exists. The sequence then
  // asks the status, resets and identifies, in this order.
  EXPECT_EQ(link.sent, (std::vector<std::string>{"q0@2", "n@2", "r04@2", "info@2"}));
  EXPECT_EQ(GetAxisDatFlg(2, kDatFlgRawParaAll), 0);
  EXPECT_EQ(GetAxisDatFlg(2, kDatFlgLeadKnown), 0);
}

TEST_F(SoftRstAsciiTest, ServoThatStaysOnFailsAtTheDeadline) {
  // The fake link reports this byte in every reply: servo on, although the servo-off itself is
  // answered.
  link.stat = 0x02;
  int32_t mask = 1 << 2;
  SendSoftRstServoOff(2, 0);
  SSoftRstLimits lim;
  lim.ServoOffMs = 100;
  CSoftRstSeq seq(&mask, 0, {}, lim);
  const uint32_t start = TimeGetMs();
  while (!seq.Finished() && DiffTimeMs(TimeGetMs(), start) < 2000) {
    seq.Tick();
    // The deadline runs on real time, so this loop sleeps between ticks. No events are needed, as
    // the fake link answers within the call.
    SleepMs(10);
  }
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 0);
  // rfind from position 0 gives 0 only for a text that begins with r04.
  for (const std::string& s : link.sent) EXPECT_NE(s.rfind("r04", 0), 0u) << "no reset was sent";
}

}  // namespace
}  // namespace tavi::test

namespace tavi::test {
namespace {

// ---- Old protocol against the simulator --------------------------------------------------

class SoftRstAsciiSimTest : public AsciiSimLinkFixture {};

TEST_F(SoftRstAsciiSimTest, ControllerIsResetAndIdentifiedAgain) {
  sim::CSimAsciiAxis& ctl = AddAxis(2);
  // Set before StartLink, which copies the value into the thread's time-outs; a later change would
  // have no effect.
  replyMs = kGiveUpSoonMs;  // the restarting controller's silence is waited out
  StartLink();
  SetSrvSwRcvd(2, 0);
  ASSERT_EQ(AsciiServo(2, 1), 0);
  ASSERT_TRUE(PumpUntil([] { return IsSrvSwRcvd(2) != 0; }, 3000));
  ASSERT_TRUE(ctl.ServoOn());
  // The program forgets the identity, so finding it again at the end proves that the controller
  // was asked anew.
  SetCntlrId(2, 0);

  int32_t mask = 1 << 2;
  ASSERT_EQ(SendSoftRstServoOff(2, 0), 0);
  CSoftRstSeq seq(&mask, 0);
  const uint32_t start = TimeGetMs();
  // The same loop as Run, written out because this fixture comes from the ASCII rig and does not
  // have that helper.
  while (!seq.Finished() && DiffTimeMs(TimeGetMs(), start) < 8000) {
    seq.Tick();
    PumpUntil([] { return false; }, 20);
  }
  ASSERT_TRUE(seq.Finished());
  EXPECT_EQ(mask, 1 << 2);
  EXPECT_FALSE(ctl.ServoOn());
  EXPECT_EQ(ctl.SoftResets(), 1);
  EXPECT_EQ(GetCntlrId(2), ctl.ControllerId());  // identified again
  // The silence during the restart must not be told to the user as an error.
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

}  // namespace
}  // namespace tavi::test
