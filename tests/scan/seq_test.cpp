// The motion and enable-switch sequencers against a simulated controller,
// with their own timers and a status poll standing in for the main window's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisPred.h"
#include "link/EnblSw.h"
#include "link/MakerCmd.h"
#include "link/MotionSeq.h"
#include "sim/SimCommand.h"
#include "sim/SimKinematics.h"
#include "tests/scan/ScanRig.h"

namespace tavi {
namespace {

using test::SimLine;

// Sequencer steps and the status poll run on timers of this thread, so a test that waits must keep
// pumping the Qt event loop until its condition holds or the limit passes. The fixture puts one
// simulated axis on a line, connects it as axis 0 and starts the poll; a test then gives a
// sequencer its command, or just constructs the enable-switch job, and waits for a done or failed
// flag. Outcomes are checked in the simulated axis, the recorded frames and the logged message
// boxes. The condition is tried once more after the limit, so a late success still counts.
bool WaitEvents(const std::function<bool()>& cond, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return cond();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    SleepMs(1);
  }
  return true;
}

// Answers OK at once, so a sequencer that reports an error is not held up waiting for a user, and
// keeps text and flags for the test to compare.
struct BoxLog : IMsgUi {
  std::vector<std::pair<QString, int>> boxes;
  int ShowMsgBox(const QString& text, int flags) override {
    boxes.emplace_back(text, flags);
    return kIdOk;
  }
};

// One controller at station 1, connected as after a scan, and the main
// window's status poll of region 13.
class SequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetForScan();
    // The controller's moves and home return take their time, fifty times
    // faster than in real time.
    sim::SetSimClock([] { return TimeGetMs() * 50u; });
    sim::SAxisConfig c;
    c.Station = 1;
    ctl = &line.Bus().AddAxis(c);
  }
  // Fatal on failure: under ASSERT_NO_FATAL_FAILURE.
  void Connect(int replyMs = test::kProgramReplyMs) {
    // Axis indexes count from 0 and stations from 1, so station 1 is axis 0 here and in the calls
    // below.
    test::ConnectSimAxis(0, *ctl);
    line.Start();
    ASSERT_NO_FATAL_FAILURE(test::StartLinkAfterScan(line, nullptr, replyMs));
    SetMsgUi(&boxes);
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [] {
      // A tick is skipped while a request is still there, so that slow replies do not let polls
      // pile up in front of the sequencer's own commands.
      if (CommUnit().HasRequest()) return;
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(0, kAreaStat, &start, &len);
      ModbusReadRegisters(0, start, len, 0);
    });
    poll.start();
  }
  void TearDown() override {
    // The poll stops first so that it queues nothing more while the communication thread ends. The
    // simulator's clock is put back only after that thread has been told to end.
    poll.stop();
    SetMsgUi(nullptr);
    EndCommThread({}, 2000);
    sim::SetSimClock(nullptr);
  }
  // Frames of a function code the controller received, in order.
  std::vector<std::vector<uint8_t>> Received(uint8_t fc) {
    std::vector<std::vector<uint8_t>> out;
    // The size test comes before the function code is read, as a broken frame may be shorter than
    // two bytes.
    for (const auto& f : line.Frames())
      if (f.rx && f.bytes.size() > 2 && f.bytes[1] == fc) out.push_back(f.bytes);
    return out;
  }

  SimLine line;
  // Not owned: it points at the axis on the bus of line and is of use only while line lives.
  sim::CSimAxis* ctl = nullptr;
  QTimer poll;
  BoxLog boxes;
};

// ---- Motion sequencer -----------------------------------------------------------------------

TEST_F(SequencerTest, MotionSwitchesOnHomesMovesToAPositionAndStops) {
  ctl->SetItemLong(12, 0, 3, 12345);  // position 3
  ASSERT_NO_FATAL_FAILURE(Connect());
  CCtrlMotion m(nullptr, 0);
  // A new sequencer counts as done although it has run nothing, and it has already entered its
  // axis in the motion mask.
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_EQ(m.IsFailed(), 0);
  EXPECT_NE(GetCtrlMotionMask() & 1u, 0);

  ASSERT_EQ(m.ServoOn(), 0);
  // The refused second call must not disturb the first, which still has to end done below.
  EXPECT_EQ(m.ServoOn(), -1);  // busy
  // Waiting for either flag makes a failure show at once instead of after the whole limit.
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_TRUE(ctl->ServoOn());

  ASSERT_EQ(m.HomeRtn(), 0);
  // The axis counts as moved by the PC from the accepted command until its end, not just while the
  // command is being sent.
  EXPECT_EQ(IsPcMotionActive(0), 1);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_EQ(IsHomeCmplt(0), 1);
  EXPECT_EQ(IsPcMotionActive(0), 0);

  ASSERT_EQ(m.MovePnt(3, 50), 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_EQ(ctl->Position(), 12345);
  // The servo command uses this function code too, so the move is looked for in the last frame,
  // before any later command is given.
  const auto cmds = Received(0x45);
  ASSERT_FALSE(cmds.empty());
  const auto& mv = cmds.back();  // speed code 50 x 255 / 100
  // 50 x 255 / 100 is 127.5 and is cut to 127. Only the first eight bytes are compared; what
  // follows them in the frame is left out.
  EXPECT_EQ(std::vector<uint8_t>(mv.begin(), mv.begin() + 8), (std::vector<uint8_t>{1, 0x45, 0, CmdMovePnt, 0, 3, 0, 127}));

  // Cleared first, so that the fields not set here go out as zero. The target 5000 lies below the
  // present 12345, so the axis has to travel back.
  SDirectMoveBlk blk{};
  blk.Pcmd = 5000;
  blk.Vcmd = 100;
  ASSERT_EQ(m.MoveDirect(blk), 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_EQ(ctl->Position(), 5000);

  // Stopping an axis that already stands still is a normal command: it ends done, and its coil is
  // still written.
  ASSERT_EQ(m.Stop(), 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsDone(), 1);
  EXPECT_EQ(m.IsFailed(), 0);
  EXPECT_FALSE(Received(0x05).empty());  // the stop coil
}

TEST_F(SequencerTest, MotionRefusesWhatItCannotDo) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Axis indexes run from 0 to 15, so 16 is the first one that names no axis. Each command on it
  // is refused at the call.
  CCtrlMotion none(nullptr, 16);
  EXPECT_EQ(none.ServoOn(), -1);
  EXPECT_EQ(none.Stop(), -1);
  EXPECT_EQ(none.ChkIdle(), -1);
  CCtrlMotion m(nullptr, 0);
  EXPECT_EQ(m.MovePnt(64, 50), -1);  // MAXP is 64
  EXPECT_EQ(m.MovePnt(-1, 50), -1);
  // A refused position leaves the sequencer idle, ready for the next command.
  EXPECT_EQ(m.ChkIdle(), 0);
}

TEST_F(SequencerTest, ServoThatNeverComesOnEndsFailedAfterItsLimit) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  std::string why;
  // Servo commands are acknowledged but not carried out.
  ASSERT_EQ(sim::ApplySimCommand(line.Bus(), nullptr, "fault refuse station=1 fc=0x45 count=-1", &why), 0) << why;
  SCtrlMotionTiming t;
  t.ServoOnLimitMs = 300;
  CCtrlMotion m(nullptr, 0, t);
  ASSERT_EQ(m.ServoOn(), 0);
  // The clock starts only when the wait step is reached, so the time spent sending the command is
  // not counted towards the limit.
  ASSERT_TRUE(WaitEvents([&] { return m.Step() == CCtrlMotion::EStep::kServoOnWait; }));
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsFailed(), 1);
  EXPECT_EQ(m.IsDone(), 0);
  // The bound is 50 ms below the limit of 300, because the event loop may notice the wait step a
  // little after it began.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_FALSE(ctl->ServoOn());
}

TEST_F(SequencerTest, AnAlarmDuringAMoveEndsItFailed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CCtrlMotion m(nullptr, 0);
  ASSERT_EQ(m.ServoOn(), 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() == 1; }));

  // An alarm posted by the alarm evaluation: the axis is stopped and the
  // move does not count as done.
  poll.stop();
  // With the poll stopped, no fresh status can report the move finished before the alarm is
  // noticed.
  ASSERT_EQ(m.MovePnt(0, 100), 0);
  SetAlmOccurred(0, 1);
  // The poll comes back only after this step has been seen; otherwise new status could carry the
  // sequencer past it between two looks.
  ASSERT_TRUE(WaitEvents([&] { return m.Step() == CCtrlMotion::EStep::kStopWait; }));
  poll.start();
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsFailed(), 1);
  EXPECT_EQ(m.IsDone(), 0);
  EXPECT_EQ(IsPcMotionActive(0), 0);

  // An alarm code in the status block.
  poll.stop();
  SDirectMoveBlk blk{};
  blk.Pcmd = 700;
  ASSERT_EQ(m.MoveDirect(blk), 0);
  // The alarm code is set only once the move command has been answered, so the failure comes from
  // the status read during the move and not from the command itself.
  ASSERT_TRUE(WaitEvents([&] { return IsMoveCmdDone(0) == 1; }));
  ctl->SetItemLong(13, 1, 0, 0x40);  // ALMC
  poll.start();
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsFailed(), 1);
}

TEST_F(SequencerTest, AnAxisGoingOffLineEndsTheWaitFailed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  poll.stop();  // no status: the home return waits
  CCtrlMotion m(nullptr, 0);
  // Clears the alarm code, so that going off line is the only reason left for the failure.
  ctl->SetItemLong(13, 1, 0, 0);
  ASSERT_EQ(m.HomeRtn(), 0);
  // Both conditions are needed: the step alone could be reached with the command still on its way,
  // and the loss would then hit the sending instead of the wait.
  ASSERT_TRUE(WaitEvents([&] { return m.Step() == CCtrlMotion::EStep::kHomeWait && IsMoveCmdDone(0); }));
  SetAxisCnct(0, 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
  EXPECT_EQ(m.IsFailed(), 1);
  EXPECT_EQ(m.Step(), CCtrlMotion::EStep::kIdle);
}

// Between commands the sequencer goes on ticking: an alarm code in the
// status block, or the axis going off line, marks the last command failed.
class IdleSequencerTest : public SequencerTest {
 protected:
  // Fatal on failure: under ASSERT_NO_FATAL_FAILURE.
  void ServoOnDone(CCtrlMotion& m) {
    // Leaves the sequencer done and idle, so a failure seen afterwards can only come from what the
    // test changes next.
    ASSERT_EQ(m.ServoOn(), 0);
    ASSERT_TRUE(WaitEvents([&] { return m.IsDone() || m.IsFailed(); }));
    ASSERT_EQ(m.IsDone(), 1);
    ASSERT_EQ(m.ChkIdle(), 0);
  }
};

TEST_F(IdleSequencerTest, AnAlarmCodeMarksTheLastCommandFailed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CCtrlMotion m(nullptr, 0);
  ASSERT_NO_FATAL_FAILURE(ServoOnDone(m));
  ctl->SetItemLong(13, 1, 0, 0x40);  // ALMC, seen by the status poll
  ASSERT_TRUE(WaitEvents([&] { return m.IsFailed() == 1; }));
  // The earlier success is withdrawn, so the two flags do not both stand at 1.
  EXPECT_EQ(m.IsDone(), 0);
  EXPECT_EQ(m.Step(), CCtrlMotion::EStep::kIdle);
}

TEST_F(IdleSequencerTest, AnAxisGoingOffLineMarksTheLastCommandFailed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CCtrlMotion m(nullptr, 0);
  ASSERT_NO_FATAL_FAILURE(ServoOnDone(m));
  // The controller goes on answering the poll; only the connection flag changes, and that must be
  // enough.
  SetAxisCnct(0, 0);
  ASSERT_TRUE(WaitEvents([&] { return m.IsFailed() == 1; }));
  EXPECT_EQ(m.IsDone(), 0);
  EXPECT_EQ(m.Step(), CCtrlMotion::EStep::kIdle);
}

// ---- Enable-switch sequencer ------------------------------------------------------------------

TEST_F(SequencerTest, EnableSwitchWritesFpioThenTheSaveCoilInOrder) {
  ctl->SetItemLong(7, 0, 0, 0x00801234);
  ASSERT_NO_FATAL_FAILURE(Connect());
  poll.stop();  // only the job's own requests on the line
  // Frames up to here belong to connecting and are left out of the order checked below.
  const size_t before = line.Frames().size();
  SChkEnblTiming t;
  t.TickMs = 20;
  // The constructor starts the job; there is no separate start call.
  CChkEnbl job(nullptr, 0, t);
  // The job sets one bit and keeps the rest: 0x00801234 | 0x00400000 = 0x00C01234.
  EXPECT_EQ(job.FpioValue(), 0x00C01234u);
  ASSERT_TRUE(WaitEvents([&] { return job.done || job.failed; }));
  EXPECT_EQ(job.done, 1);
  EXPECT_EQ(job.failed, 0);
  // The busy bit must be given back at the end, or the axis would stay marked as in use.
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  EXPECT_EQ(job.ActiveAxis(), -1);
  EXPECT_EQ(ctl->ItemLong(7, 0, 0), 0x00C01234u);
  EXPECT_TRUE(boxes.boxes.empty());

  const uint16_t fpio = ctl->ItemAddr(7, 0), drge = ctl->ItemAddr(10, 2), dsse = ctl->ItemAddr(1, 2);
  std::vector<std::string> seen;
  const auto frames = line.Frames();
  for (size_t i = before; i < frames.size(); ++i) {
    const auto& f = frames[i].bytes;
    if (!frames[i].rx) continue;
    // The address stands high byte first in bytes 2 and 3: 0x01 and 0x20 give 0x0120.
    const uint16_t a = static_cast<uint16_t>((f[2] << 8) | f[3]);
    if (f[1] == 0x10 && a == fpio) seen.push_back("write FPIO");
    if (f[1] == 0x03 && a == drge) seen.push_back("read DRGE");
    if (f[1] == 0x03 && a == dsse) seen.push_back("read DSSE");
    // In a Modbus single-coil write a high data byte of 0xFF means on.
    if (f[1] == 0x05) seen.push_back("coil " + std::to_string(a) + (f[4] == 0xFF ? " on" : " off"));
  }
  uint16_t coil = 0;
  ItemCoilNo(0, 10, 2, 8, &coil);
  const std::string save = "coil " + std::to_string(coil) + " on";
  // Comparing the whole list also proves that nothing is repeated: the coil is written once, after
  // one pair of reads, and both items are read again before the job ends.
  EXPECT_EQ(seen, (std::vector<std::string>{"write FPIO", "read DRGE", "read DSSE", save, "read DRGE", "read DSSE"}));
}

TEST_F(SequencerTest, EnableSwitchWaitsUntilParametersMayBeWritten) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  poll.stop();
  ctl->SetItemLong(1, 2, 0, 0);  // DSSE: not ready for parameters
  SChkEnblTiming t;
  t.TickMs = 20;
  CChkEnbl job(nullptr, 0, t);
  // A round reads DRGE and DSSE, so eight reads leave room for repeated checks before the step is
  // looked at.
  ASSERT_TRUE(WaitEvents([&] { return Received(0x03).size() >= 8; }));
  EXPECT_EQ(job.Step(), CChkEnbl::EStep::kChkReady);
  EXPECT_TRUE(Received(0x05).empty());
  // The axis stays reserved for as long as the job waits.
  EXPECT_NE(AxisBusyMask.load() & 1, 0);
  ctl->SetItemLong(1, 2, 0, 0xC0);
  ASSERT_TRUE(WaitEvents([&] { return job.done || job.failed; }));
  EXPECT_EQ(job.done, 1);
  // However many rounds the wait took, the save coil is written only once.
  EXPECT_EQ(Received(0x05).size(), 1u);
}

TEST_F(SequencerTest, EnableSwitchEndsFailedOnATimeOutOrACommunicationError) {
  ASSERT_NO_FATAL_FAILURE(Connect(test::kGiveUpSoonMs));
  poll.stop();
  ctl->SetItemLong(1, 2, 0, 0);
  SChkEnblTiming t;
  t.TickMs = 20;
  t.WaitLimitMs = 300;
  {
    // The inner block destroys this job before the second one is made for the same axis.
    CChkEnbl job(nullptr, 0, t);
    ASSERT_TRUE(WaitEvents([&] { return job.done || job.failed; }));
    EXPECT_EQ(job.failed, 1);
    EXPECT_EQ(AxisBusyMask.load() & 1, 0);
    // The time-out comes before the save step, so no coil may have been written.
    EXPECT_TRUE(Received(0x05).empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].first, MsgTextAbs(101) + u' ' + MsgTextAbs(1732));
  }
  boxes.boxes.clear();
  ctl->SetItemLong(1, 2, 0, 0xC0);
  std::string why;
  ASSERT_EQ(sim::ApplySimCommand(line.Bus(), nullptr, "fault noreply station=1 count=-1", &why), 0) << why;
  // Ready again and with a limit beyond the 15 s waited below, the job can only fail here through
  // the missing replies.
  t.WaitLimitMs = 30000;
  CChkEnbl job(nullptr, 0, t);
  ASSERT_TRUE(WaitEvents([&] { return job.done || job.failed; }, 15000));
  EXPECT_EQ(job.failed, 1);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The texts tell the causes apart: a time-out puts message 101 before 1732, a communication
  // error puts 1835 on a line below it.
  EXPECT_EQ(boxes.boxes[0].first, MsgTextAbs(1732) + u'\n' + MsgTextAbs(1835));
  EXPECT_EQ(boxes.boxes[0].second, int(kMbIconStop | kMbTopMost));
}

}  // namespace
}  // namespace tavi
