// The two load-cell procedures step by step on the data store alone: the
// tests raise the flags the replies would raise, move a clock of their own
// and read back the queued requests. Every step's outcome is a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "press/loadcell/LoadCellSeq.h"
#include "sim/SimStation.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/link/QueuedReq.h"

namespace tavi::test {
namespace {

// With this type code CInvalidLcSeq starts in kSingle; with 0xAA06 below it starts in kPair, where
// the board's status and servos come before the command.
constexpr uint16_t kTypeSingle = 0xAC00;
constexpr uint16_t kTypePair = 0xAA06;  // two axes per board

// Axes whose map is the one a simulated press controller reports.
class LoadCellSeqTest : public ::testing::Test {
 protected:
  // The flags, maps and queues are reached through free functions and so outlive a test object;
  // resetting on both sides keeps one test's flags from answering the next test's sequence.
  void SetUp() override { ResetLinkState(); }
  void TearDown() override { ResetLinkState(); }

  // The station is the axis index plus one, so axis 2 is station 3. Items listed in missing are
  // left out of the axis's map, which is how a controller without SRWT is set up.
  void AddAxis(int axis, uint16_t type, std::vector<int> missing = {}) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.TypeCode = type;
    c.ServoPress = true;
    c.Region2Missing = std::move(missing);
    sim::CSimAxis ctl(c);
    InstallSimMap(axis, ctl);
  }
  void SetSrwt(int axis, int32_t ms) { SetMapItemLong(axis, mi::SRWT.Area, mi::SRWT.Item, 0, ms); }
  void SetDss1(int axis, int32_t v) { SetMapItemLong(axis, mi::DSS1.Area, mi::DSS1.Item, 0, v); }

  // The clock lambda reads this member through the captured fixture, so assigning now moves time
  // for a sequence that is already running and no test has to sleep.
  uint32_t now = 5000;
  LcClock clock = [this] { return now; };
};

// Keeps the command requests (function code 0x45) in the order they were taken; register reads and
// coil writes are skipped, so an empty result does not mean an empty queue.
std::vector<int> Cmds(const std::vector<QueuedReq>& reqs) {
  std::vector<int> out;
  for (const QueuedReq& r : reqs)
    if (r.Fc == 0x45) out.push_back(r.Cmd());
  return out;
}

// ---- Calibration ------------------------------------------------------------------------------

TEST_F(LoadCellSeqTest, CalibrationSendsItsCommandAndWaitsForTheDoneBitOfAFreshStatus) {
  AddAxis(2, kTypeSingle);
  SetDss1(2, 1 << 1);  // calibrated before: this status is old
  // Received flag and done bit are both up before the start. A sequence that trusted them would
  // report Done at the first tick after the acknowledgement, without a fresh read.
  SetPollStatRcvd(2, 1);
  std::vector<int32_t> holds;
  CClbLoadCellSeq seq(2, {}, clock, [&](int32_t m) { holds.push_back(m); });
  ASSERT_EQ(seq.Start(), 0);
  // The mask has one bit per axis, so axis 2 gives 4. A mask of 0 releases the poll, as the last
  // check of this test expects.
  EXPECT_EQ(holds, std::vector<int32_t>{1 << 2});  // the procedure reads the status itself
  std::vector<QueuedReq> q = TakeQueuedReqs();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Queue, 0);
  EXPECT_EQ(q[0].Axis, 2);
  EXPECT_EQ(q[0].Cmd(), CmdClbLoadCell);
  EXPECT_EQ(q[0].P1(), 0);
  EXPECT_EQ(q[0].P2(), 0);

  EXPECT_EQ(seq.Tick(), LcOutcome::Running);  // no acknowledgement yet
  EXPECT_TRUE(TakeQueuedReqs().empty());

  // The acknowledgement does not finish the calibration; it only makes the tick queue a read of
  // the whole status area, whose start and length are looked up in the axis's own map.
  SetClbCmdDone(2, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);
  q = TakeQueuedReqs();
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(2, kAreaStat, &start, &len);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Fc, 0x03);
  EXPECT_EQ(q[0].Start(), start);
  EXPECT_EQ(q[0].Count(), len);

  // The read has not been answered: the old status does not count.
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);
  // Answered while calibrating (bit clear): read again.
  SetDss1(2, 0);
  // The value is stored before the flag goes up, as the flag is what makes the tick look at DSS1.
  // Bit 1 is clear here, so the tick queues exactly one more read.
  SetPollStatRcvd(2, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);
  EXPECT_EQ(TakeQueuedReqs().size(), 1u);
  // The done bit alone must not count. This tick stays Running only if the previous one took the
  // received flag down when it asked again.
  SetDss1(2, 1 << 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);  // still unanswered
  SetPollStatRcvd(2, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Done);
  // The outcome is final: a further tick repeats Done, queues nothing and does not release the
  // poll a second time.
  EXPECT_EQ(seq.Tick(), LcOutcome::Done);
  EXPECT_TRUE(TakeQueuedReqs().empty());
  EXPECT_EQ(holds, (std::vector<int32_t>{1 << 2, 0}));
}

TEST_F(LoadCellSeqTest, CalibrationOutcomeOfEveryStep) {
  struct Case {
    const char* name;
    bool acked;                      // the acknowledgement came first
    std::function<void()> arrange;   // then this, before the next tick
    LcOutcome expect;
  };
  const uint32_t t0 = 5000;
  const std::vector<Case> cases = {
      {"refused", false, [] { SetClbCmdFail(1, 1); }, LcOutcome::Refused},
      {"error reply before the acknowledgement", false, [] { SetErrRplyRcvd(1, 1); }, LcOutcome::ErrReply},
      {"dropped before the acknowledgement", false, [] { SetAxisCnct(1, 0); }, LcOutcome::Dropped},
      {"no acknowledgement within 30 s", false, [this, t0] { now = t0 + 30000; }, LcOutcome::Deadline},
      {"acknowledged, 29.9 s later", false, [this, t0] { now = t0 + 29999; }, LcOutcome::Running},
      {"error reply while calibrating", true, [] { SetErrRplyRcvd(1, 1); }, LcOutcome::ErrReply},
      {"dropped while calibrating", true, [] { SetAxisCnct(1, 0); }, LcOutcome::Dropped},
      {"not done 60 s after the acknowledgement", true, [this, t0] { now = t0 + 60000; }, LcOutcome::Deadline},
      {"not done 59.9 s after the acknowledgement", true, [this, t0] { now = t0 + 59999; }, LcOutcome::Running},
  };
  for (const Case& c : cases) {
    ResetLinkState();
    AddAxis(1, kTypeSingle);
    // A received flag left over from polling, present in every case, must not be taken for the
    // answer to the sequence's own read.
    SetPollStatRcvd(1, 1);
    now = t0;
    CClbLoadCellSeq seq(1, {}, clock);
    ASSERT_EQ(seq.Start(), 0) << c.name;
    // Both ticks run with the clock still at t0 = 5000, so the 60 s allowed after the
    // acknowledgement end at 65,000: a tick at 64,999 is still Running, one at 65,000 is Deadline.
    if (c.acked) {
      SetClbCmdDone(1, 1);
      ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      SetPollStatRcvd(1, 1);  // answered, bit clear
      ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
    }
    c.arrange();
    EXPECT_EQ(seq.Tick(), c.expect) << c.name;
  }
}

TEST_F(LoadCellSeqTest, CalibrationCommandThatCannotBeQueuedFailsAtOnce) {
  AddAxis(0, kTypeSingle);
  // With no room left, Start itself returns -1 and fixes the outcome; the later tick repeats
  // NotQueued instead of trying again.
  FillQueues();
  CClbLoadCellSeq seq(0, {}, clock);
  EXPECT_EQ(seq.Start(), -1);
  EXPECT_EQ(seq.Outcome(), LcOutcome::NotQueued);
  EXPECT_EQ(seq.Tick(), LcOutcome::NotQueued);
  CommUnit().ClearQueues();
}

// ---- Invalidation, one axis -----------------------------------------------------------------

TEST_F(LoadCellSeqTest, RestartWaitIsSrwtCappedAtThirtySecondsOrNoneWithoutIt) {
  struct Case {
    const char* name;
    int32_t srwt;  // -1: the map has no SRWT
    uint32_t wait;
  } cases[] = {{"SRWT 2,000", 2000, 2000}, {"SRWT 45,000", 45000, 30000}, {"without SRWT", -1, 0}};
  for (const Case& c : cases) {
    ResetLinkState();
    if (c.srwt < 0) {
      // A missing item is different from a stored value: the map is built without SRWT, and the
      // sequence must then choose no wait at all.
      AddAxis(0, kTypeSingle, {mi::SRWT.Item});
    } else {
      AddAxis(0, kTypeSingle);
      SetSrwt(0, c.srwt);
    }
    now = 5000;
    CInvalidLcSeq seq(0, {}, {}, clock);
    EXPECT_EQ(seq.ProcedureInForce(), CInvalidLcSeq::kSingle) << c.name;
    // Invalidation has no separate start call. The first tick sends the command, and the restart
    // wait is checked right after it, before any acknowledgement.
    ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
    EXPECT_EQ(seq.RestartWaitMs(), c.wait) << c.name;
    // Drops the command from the queue so that the later checks see only the reads that follow the
    // wait.
    TakeQueuedReqs();
    SetRstCmdDone(0, 1);
    ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
    if (c.wait > 0) {
      // The wait counts from the tick that saw the acknowledgement. For SRWT 2,000 that is 5000,
      // so nothing may be queued at 6,999 and the reads must appear at 7,000. With no wait, the
      // next tick reads without the clock moving.
      now += c.wait - 1;
      ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      EXPECT_TRUE(TakeQueuedReqs().empty()) << c.name << ": read before the controller is back";
      now += 1;
    }
    ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
    EXPECT_FALSE(TakeQueuedReqs().empty()) << c.name << ": data read again";
  }
}

TEST_F(LoadCellSeqTest, SingleAxisInvalidationHoldsThePollAndReadsTheAxisAgain) {
  AddAxis(4, kTypeSingle);
  SetSrwt(4, 1000);
  std::vector<int32_t> holds;
  SInvalidLcEnv env;
  env.holdPoll = [&](int32_t m) { holds.push_back(m); };
  CInvalidLcSeq seq(4, env, {}, clock);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  std::vector<QueuedReq> q = TakeQueuedReqs();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Queue, 0);
  EXPECT_EQ(q[0].Cmd(), CmdInvalidLc);
  EXPECT_EQ(q[0].P1(), 0x3A71);
  EXPECT_EQ(q[0].P2(), 0x7E1A);
  // The poll is held from the tick that sends the command, so routine polling does not address the
  // axis while its controller restarts.
  EXPECT_EQ(holds, std::vector<int32_t>{1 << 4});

  SetRstCmdDone(4, 1);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  now += 1000;
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  q = TakeQueuedReqs();
  ASSERT_FALSE(q.empty());
  for (const QueuedReq& r : q) EXPECT_EQ(r.Axis, 4);
  EXPECT_EQ(Cmds(q), std::vector<int>{});  // no gateway coil, no command
  for (const QueuedReq& r : q) EXPECT_NE(r.Fc, 0x05);
  // The release comes in the same tick that queues the reads, not when the data arrive; the
  // sequence is still Running at this point.
  EXPECT_EQ(holds, (std::vector<int32_t>{1 << 4, 0}));

  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  // This flag stands for the axis's data having been read completely; until it is up the sequence
  // waits in its last step.
  SetInitDatRcvd(4, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Done);
  EXPECT_EQ(seq.ProcedureInForce(), CInvalidLcSeq::kFinished);
}

TEST_F(LoadCellSeqTest, InvalidationOutcomeOfEveryStep) {
  using S = CInvalidLcSeq::EStep;
  struct Case {
    const char* name;
    S step;                        // ticks run to reach this step
    std::function<void()> arrange;
    LcOutcome expect;
  };
  const uint32_t t0 = 5000;
  const std::vector<Case> cases = {
      {"command not queued", S::kInvalidate, [] { FillQueues(); }, LcOutcome::NotQueued},
      {"dropped before sending", S::kInvalidate, [] { SetAxisCnct(0, 0); }, LcOutcome::Dropped},
      {"refused", S::kAwaitAck, [] { SetRstCmdFail(0, 1); }, LcOutcome::Refused},
      {"error reply instead of the acknowledgement", S::kAwaitAck, [] { SetErrRplyRcvd(0, 1); }, LcOutcome::ErrReply},
      {"no acknowledgement within 30 s", S::kAwaitAck, [this, t0] { now = t0 + 30000; }, LcOutcome::Deadline},
      {"dropped during the restart wait", S::kReadAgain, [] { SetAxisCnct(0, 0); }, LcOutcome::Dropped},
      {"error reply during the restart wait", S::kReadAgain, [] { SetErrRplyRcvd(0, 1); }, LcOutcome::ErrReply},
      {"reads not queued", S::kReadAgain, [this, t0] { now = t0 + 2000; FillQueues(); }, LcOutcome::NotQueued},
      {"dropped before the data", S::kAwaitData, [] { SetAxisCnct(0, 0); }, LcOutcome::Dropped},
      {"no data 30 s after the wait", S::kAwaitData, [this, t0] { now = t0 + 2000 + 30000; }, LcOutcome::Deadline},
      {"no data 29.9 s after the wait", S::kAwaitData, [this, t0] { now = t0 + 2000 + 29999; }, LcOutcome::Running},
      {"data", S::kAwaitData, [] { SetInitDatRcvd(0, 1); }, LcOutcome::Done},
  };
  for (const Case& c : cases) {
    ResetLinkState();
    AddAxis(0, kTypeSingle);
    SetSrwt(0, 2000);
    now = t0;
    std::vector<int32_t> holds;
    SInvalidLcEnv env;
    env.holdPoll = [&](int32_t m) { holds.push_back(m); };
    {
      // The inner block ends the sequence's life before holds is checked, so a release made on
      // destruction would count as well. The check also accepts an empty list, for a sequence that
      // ends without having held the poll.
      CInvalidLcSeq seq(0, env, {}, clock);
      // The comparisons rely on the order of the EStep enumerators: each later step adds one more
      // tick to the run-up. For kInvalidate none is run, so the arranged fault meets the tick that
      // would send the command.
      if (c.step >= S::kAwaitAck) {
        ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      }
      if (c.step >= S::kReadAgain) {
        SetRstCmdDone(0, 1);
        ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      }
      if (c.step >= S::kAwaitData) {
        // The restart wait ends at 7,000 and this tick queues the reads, which also starts the 30
        // s for the data: 36,999 is still Running, 37,000 is Deadline.
        now = t0 + 2000;
        ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      }
      // Guards the table: a case whose run-up stopped in another step would otherwise test the
      // wrong transition and might still pass.
      ASSERT_EQ(seq.Step(), c.step) << c.name;
      c.arrange();
      EXPECT_EQ(seq.Tick(), c.expect) << c.name;
    }
    // Some cases leave the queues filled to the brim; they are emptied here before the next case.
    CommUnit().ClearQueues();
    // Whatever happened, the poll is not held any more.
    EXPECT_TRUE(holds.empty() || holds.back() == 0) << c.name;
  }
}

// ---- Invalidation, two-axis board ---------------------------------------------------------------

class LoadCellPairSeqTest : public LoadCellSeqTest {
 protected:
  void SetUp() override {
    LoadCellSeqTest::SetUp();
    AddAxis(2, kTypePair);
    AddAxis(3, kTypePair);
    // Only axis 3 gets a wait, because the tests choose that axis and its SRWT is the one the
    // sequence uses for the whole board.
    SetSrwt(3, 500);
    // The question is put with the board's lower axis, 2, even though the sequence is made for
    // axis 3. The member answer can be changed between cases because the lambda reads it through
    // the fixture.
    env.askServoOff = [this](int lo) {
      asked.push_back(lo);
      return answer;
    };
    env.holdPoll = [this](int32_t m) { holds.push_back(m); };
  }
  // The board's answer to command 176.
  void Answer(int16_t word) {
    // The word must be in place before the done flag, which is what makes the next tick judge it.
    // Both belong to axis 3, the chosen axis, not to the lower one.
    SetPairStatWord(3, word);
    SetPairStatDone(3, 1);
  }
  SInvalidLcEnv env;
  std::vector<int> asked;
  std::vector<int32_t> holds;
  bool answer = true;
};

TEST_F(LoadCellPairSeqTest, ServoOnIsAskedSwitchedOffAndJudgedAgainThenBothAxesAreReadAgain) {
  CInvalidLcSeq seq(3, env, {}, clock);
  EXPECT_EQ(seq.ProcedureInForce(), CInvalidLcSeq::kPair);
  EXPECT_EQ(seq.Partner(), 2);
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);  // the board has not answered
  Answer(0x20);                               // bit 5: an axis still settling
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  EXPECT_EQ(asked, std::vector<int>{2});
  std::vector<QueuedReq> q = TakeQueuedReqs();
  // After two ticks the servo-off command is the only request, so the sequence does not send the
  // first status query itself: it begins by waiting for an answer that its creator has to ask for.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Cmd(), CmdPairServoOff);
  EXPECT_EQ(q[0].Queue, 0);
  EXPECT_EQ(seq.Step(), CInvalidLcSeq::EStep::kPairServoOff);

  // Once the servos are off, the old status word is not reused. The sequence queries the board
  // again, on queue 1 rather than queue 0, and goes back to kPairStat to judge the new answer.
  SetPairServoOffDone(3, 1);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  q = TakeQueuedReqs();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Cmd(), CmdPairStat);
  EXPECT_EQ(q[0].Queue, 1);
  EXPECT_EQ(seq.Step(), CInvalidLcSeq::EStep::kPairStat);

  Answer(0);
  // A word of 0 passes without a question, but this tick only moves on to kInvalidate; the command
  // goes out with the following one.
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  EXPECT_EQ(seq.Step(), CInvalidLcSeq::EStep::kInvalidate);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  EXPECT_EQ(Cmds(TakeQueuedReqs()), std::vector<int>{CmdInvalidLc});
  // Both axes of the board are held, 4 | 8 = 12, since the restart concerns the partner too.
  EXPECT_EQ(holds, std::vector<int32_t>{(1 << 2) | (1 << 3)});

  SetRstCmdDone(3, 1);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  now += 500;
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  q = TakeQueuedReqs();
  // Besides the reads, a board needs a coil switched on at each gateway, first kAxisGw1 and then
  // kAxisGw2. The single-axis test checks that no such write is made there.
  std::vector<int> coilAxes, readAxes;
  for (const QueuedReq& r : q) {
    if (r.Fc == 0x05) {
      EXPECT_EQ(r.Coil(), 1284);
      EXPECT_TRUE(r.On());
      coilAxes.push_back(r.Axis);
    } else {
      readAxes.push_back(r.Axis);
    }
  }
  EXPECT_EQ(coilAxes, (std::vector<int>{kAxisGw1, kAxisGw2}));
  EXPECT_NE(std::find(readAxes.begin(), readAxes.end(), 2), readAxes.end());
  EXPECT_NE(std::find(readAxes.begin(), readAxes.end(), 3), readAxes.end());

  // Done needs the data of both axes; the chosen axis alone leaves the sequence Running.
  SetInitDatRcvd(3, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Running);  // the partner's data still missing
  SetInitDatRcvd(2, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Done);
  EXPECT_EQ(holds.back(), 0);
}

TEST_F(LoadCellPairSeqTest, PartnerOffLineIsNeitherReadNorAwaited) {
  SetAxisCnct(2, 0);
  CInvalidLcSeq seq(3, env, {}, clock);
  Answer(0);
  // The first tick judges the status word, the second sends the command.
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  TakeQueuedReqs();
  SetRstCmdDone(3, 1);
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  now += 500;
  ASSERT_EQ(seq.Tick(), LcOutcome::Running);
  // Only requests to axis 2 are ruled out, as gateway writes carry their own axis numbers. Done
  // must then follow from axis 3's data alone.
  for (const QueuedReq& r : TakeQueuedReqs()) EXPECT_NE(r.Axis, 2);
  SetInitDatRcvd(3, 1);
  EXPECT_EQ(seq.Tick(), LcOutcome::Done);
}

TEST_F(LoadCellPairSeqTest, BoardStepsOutcomes) {
  struct Case {
    const char* name;
    bool servoOffSent;  // Yes to the question first
    std::function<void()> arrange;
    LcOutcome expect;
  };
  const uint32_t t0 = 5000;
  const std::vector<Case> cases = {
      {"status refused", false, [] { SetPairStatFail(3, 1); }, LcOutcome::Refused},
      {"servo question answered No", false, [this] { answer = false; Answer(0x02); }, LcOutcome::Declined},
      {"no status within 30 s", false, [this, t0] { now = t0 + 30000; }, LcOutcome::Deadline},
      {"error reply", false, [] { SetErrRplyRcvd(3, 1); }, LcOutcome::ErrReply},
      {"servo-off refused", true, [] { SetPairServoOffFail(3, 1); }, LcOutcome::Refused},
      {"servo-off unanswered for 30 s", true, [this, t0] { now = t0 + 30000; }, LcOutcome::Deadline},
      {"dropped during servo-off", true, [] { SetAxisCnct(3, 0); }, LcOutcome::Dropped},
  };
  // The maps installed by SetUp are kept for all cases, so the loop puts back the clock, the
  // answer, the connection and the error flag by hand.
  for (const Case& c : cases) {
    now = t0;
    answer = true;
    asked.clear();
    SetAxisCnct(3, 1);
    SetErrRplyRcvd(3, 0);
    CInvalidLcSeq seq(3, env, {}, clock);
    // With answer at true, the word 0x04 leads to the servo-off command at t0, so its 30 s run out
    // at 35,000. The declined case sends 0x02 with answer at false and ends before any command.
    if (c.servoOffSent) {
      Answer(0x04);
      ASSERT_EQ(seq.Tick(), LcOutcome::Running) << c.name;
      ASSERT_EQ(seq.Step(), CInvalidLcSeq::EStep::kPairServoOff) << c.name;
    }
    c.arrange();
    EXPECT_EQ(seq.Tick(), c.expect) << c.name;
    // Requests a case has left behind are taken out, so they do not pile up in the queues for the
    // next one.
    TakeQueuedReqs();
  }
}

}  // namespace
}  // namespace tavi::test
