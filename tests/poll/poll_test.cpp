// The polling timers against the real data store and request queues, with
// a stand-in for the main window.
#include <QString>

#include <algorithm>
#include <deque>
#include <map>

#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "link/MotionSeq.h"
#include "tests/poll/PollTestUtil.h"

namespace tavi::test {
namespace {

using V = std::vector<std::string>;

// The scan holds all three timers back through SetCnctChk(1). Work is laid out for each tick first
// (a poll, an alarm, a communication error, a mode choice), so that a tick which ran on would
// leave a trace in a queue, in the host's records or in the axis state.
TEST_F(PollTest, EveryTickStandsStillWhileTheScanRuns) {
  ModbusAxis(0);
  host.SetOpen(PollWin::EditPnt, 0);
  SetPendAlm(0, 0x80, -1);
  SetAxisCommErr(0, 1);
  poll->FlgSlctModeManu = 1;
  CommCtl().SetCnctChk(1);
  EXPECT_EQ(poll->Timer1Tick(), kPollKeep);
  EXPECT_EQ(poll->Timer2Tick(), kPollKeep);
  // Under Modbus Timer3 returns kPollKeep anyway, so the protocol is switched to ASCII for its
  // check; otherwise the result would say nothing about the scan.
  EnvSetting.Prt = 0;
  EXPECT_EQ(poll->Timer3Tick(), kPollKeep);
  CommCtl().SetCnctChk(0);
  EXPECT_TRUE(TakeBulk().empty());
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.nodes.empty());
  // Timer2 takes an axis with a communication error off line, so axis 0 still being connected
  // shows that it did not get that far.
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(Pend(0), 0x80);
}

// Two reads go out for each connected axis, in axis order. Queuing them clears the axis's received
// flag, which holds the next poll back until the reply sets it again. Axis 5 is off line, so it
// gets no reads, is not shown, and its flag stays at 1.
TEST_F(PollTest, ModbusPollReadsControlWordsThenStatusOfEveryConnectedAxis) {
  ModbusAxis(0);
  ModbusAxis(2);
  ModbusAxis(5);
  SetAxisCnct(5, 0);
  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
  EXPECT_EQ(TakeBulk(), (V{RegionRead(0, 10), RegionRead(0, 13), RegionRead(2, 10), RegionRead(2, 13)}));
  EXPECT_TRUE(TakePrio().empty());
  EXPECT_EQ(host.nodes, (std::vector<int>{0, 2}));
  EXPECT_EQ(IsPollStatRcvd(0), 0);
  EXPECT_EQ(IsPollStatRcvd(5), 1);
  EXPECT_EQ(poll->Interval1(), kPollSlowMs);
  EXPECT_EQ(poll->Timer2Tick(), kPollSlowMs);  // Timer2 follows Timer1
}

// The received flag gates the requests only. While it is 0, Timer1 still checks the alarm in the
// stored registers and still refreshes the node, so an axis slow to answer does not drop out of
// the display.
TEST_F(PollTest, UnansweredAxisGetsNoNewPollButIsStillCheckedAndShown) {
  ModbusAxis(1);
  poll->Timer1Tick();
  TakeBulk();
  host.nodes.clear();
  SetItemVal(1, mi::ALMC, 0xB0);  // the controller's alarm, as an earlier reply left it
  poll->Timer1Tick();
  EXPECT_TRUE(TakeBulk().empty());
  EXPECT_EQ(host.nodes, (std::vector<int>{1}));
  EXPECT_EQ(Pend(1), 0xB0);
  SetPollStatRcvd(1, 1);  // the reply arrives
  poll->Timer1Tick();
  EXPECT_EQ(TakeBulk(), (V{RegionRead(1, 10), RegionRead(1, 13)}));
}

// Sixteen axes on a line that carries one request at a time, each exchange
// taking the same time, with Timer1 at its fast interval: a sweep (until
// every axis has had a poll answered) takes as many whole periods as its
// 32 exchanges need, never more. Times in microseconds of a virtual clock.
TEST_F(PollTest, SweepTakesTheWholePeriodsItsTrafficNeeds) {
  struct Case {
    int exchangeUs;
    int periods;
  };
  const Case cases[] = {
      {2300, 1},  // 74 ms of traffic
      {4680, 2},  // 230,400 bps at wire speed and gaps: 150 ms
      {4930, 2},  // the same at 0.95 of it
      {5560, 3},  // 178 ms
  };
  for (int a = 0; a < kQntAxis; ++a) ModbusAxis(a);
  host.SetOpen(PollWin::Move);
  // Only the status read (region 13) counts as the poll's answer. The control word read takes up
  // line time in the model but sets no flag, so its text is not in this map.
  std::map<std::string, int> statusRead;
  for (int a = 0; a < kQntAxis; ++a) statusRead[RegionRead(a, 13)] = a;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.exchangeUs);
    // The case before may end with polls still in its own queue, which is dropped. Those axes
    // would keep their flag at 0 and never be polled again, so each case starts with all flags
    // set.
    for (int a = 0; a < kQntAxis; ++a) SetPollStatRcvd(a, 1);
    std::deque<std::string> line;
    int64_t now = 0, lineFree = 0;
    std::vector<std::pair<int64_t, int>> answers;
    for (int tick = 0; tick < 60; ++tick) {
      const int ms = poll->Timer1Tick();
      ASSERT_EQ(ms, kPollFastMs);
      for (std::string& r : TakeBulk()) line.push_back(std::move(r));
      ASSERT_TRUE(TakePrio().empty());
      lineFree = std::max(lineFree, now);
      now += ms * 1000;
      // Only exchanges that end within the period are carried; the rest stay queued for a later
      // tick. With an 80 ms period, 16 exchanges of 4930 us fit, so 32 need two periods; at 5560
      // us only 14 fit, two periods carry 28, and a third is needed.
      while (!line.empty() && lineFree + c.exchangeUs <= now) {
        lineFree += c.exchangeUs;
        const auto it = statusRead.find(line.front());
        if (it != statusRead.end()) {
          SetPollStatRcvd(it->second, 1);
          answers.emplace_back(lineFree, it->second);
        }
        line.pop_front();
      }
    }
    // Sweeps after the first second, averaged.
    uint32_t seen = 0;
    int sweeps = 0;
    int64_t first = -1, last = 0;
    for (const auto& [us, axis] : answers) {
      if (us < 1000000) continue;
      if (first < 0) first = us;
      // One bit for each axis: a sweep is complete when all sixteen are set (0xFFFF), so an axis
      // answered twice in the meantime does not count for another.
      seen |= 1u << axis;
      if (seen == (1u << kQntAxis) - 1) {
        ++sweeps;
        last = us;
        seen = 0;
      }
    }
    // Guards the division and the average below. Sixty ticks of 80 ms are 4.8 s, and less the
    // first second even sweeps of 240 ms come to about 15.
    ASSERT_GT(sweeps, 5);
    // The span starts at the first answer counted, not at the end of a sweep, so the average comes
    // out somewhat under the whole number of periods. The bounds therefore accept anything above
    // one period less.
    const double sweepMs = static_cast<double>(last - first) / 1000.0 / sweeps;
    EXPECT_LE(sweepMs, c.periods * kPollFastMs);
    EXPECT_GT(sweepMs, (c.periods - 1) * kPollFastMs);
    line.clear();
  }
}

// Timer1 clears the received flag when the status read is queued. With region 13 taken out of the
// map there is no such read, and a flag cleared all the same would shut the axis out of polling
// for good.
TEST_F(PollTest, AxisWithoutStatusBlockKeepsItsPollPending) {
  std::vector<AreaRep> map = TypicalMap();
  std::erase_if(map, [](const AreaRep& r) { return r.region == 13; });
  ASSERT_EQ(InstallMap(0, map), 0);
  SetRegImgVal(0, 4, 256);
  SetAxisModel(0, kModelReg);
  SetAxisCnct(0, 1);
  SetPollStatRcvd(0, 1);
  poll->Timer1Tick();
  // Nothing could ever answer the poll; it is tried again rather than lost.
  EXPECT_EQ(IsPollStatRcvd(0), 1);
  EXPECT_EQ(host.nodes, (std::vector<int>{0}));
}

// Each window is opened alone on axis 0. The two basic reads must come first and the window's own
// after them, in the order given, because the whole queue is compared.
TEST_F(PollTest, OpenWindowsAddTheirReadsAndTheFastInterval) {
  struct Case {
    PollWin win;
    std::function<V()> extra;  // after the control words and the status block
    int interval;
  };
  const std::vector<Case> cases = {
      {PollWin::MainteInfo, [] { return V{RegionRead(0, 17)}; }, kPollFastMs},
      {PollWin::MonitAxis, [] { return V{ItemRead(0, mi::TAKT)}; }, kPollFastMs},
      {PollWin::MonitFb, [] { return V{RegionRead(0, 20), RegionRead(0, 21)}; }, kPollFastMs},
      {PollWin::EditPnt, [] { return V{}; }, kPollFastMs},
      {PollWin::EditPntDova, [] { return V{}; }, kPollFastMs},
      {PollWin::EditPntQV, [] { return V{}; }, kPollFastMs},
      {PollWin::MonitVelCur, [] { return V{}; }, kPollFastMs},
      {PollWin::SrvPrssCtrl, [] { return V{}; }, kPollFastMs},
      {PollWin::Move, [] { return V{}; }, kPollFastMs},
      {PollWin::EditParaModbus, [] { return V{}; }, kPollSlowMs},
      // The gateway monitor samples the gateway block every 80 ms: the
      // block is read at that pace (its read is not one of the axis's).
      {PollWin::MonitDatGw, [] { return V{}; }, kPollFastMs},
  };
  ModbusAxis(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.win));
    host.open.clear();
    host.SetOpen(c.win, 0);
    // No reply arrives in this test, so the flag is set by hand; without it only the first case
    // would queue anything.
    SetPollStatRcvd(0, 1);
    EXPECT_EQ(poll->Timer1Tick(), c.interval);
    V want{RegionRead(0, 10), RegionRead(0, 13)};
    for (const std::string& s : c.extra()) want.push_back(s);
    EXPECT_EQ(TakeBulk(), want);
  }
}

// With one of these windows open both timers return kPollKeep and do nothing. The mode choice is
// raised although an axis is connected, which would otherwise let Timer1 act on it; it must still
// be waiting afterwards.
TEST_F(PollTest, ModalWindowHoldsTimer1BackWithoutPolling) {
  ModbusAxis(0);
  for (PollWin w : {PollWin::Direct, PollWin::SetNoAxis, PollWin::InfoReg, PollWin::SoftRst}) {
    host.open.clear();
    host.SetOpen(w);
    poll->FlgSlctModeManu = 1;
    EXPECT_EQ(poll->Timer1Tick(), kPollKeep) << static_cast<int>(w);
    EXPECT_TRUE(TakeBulk().empty());
    EXPECT_TRUE(host.nodes.empty());
    EXPECT_EQ(poll->FlgSlctModeManu, 1);
    EnvSetting.Prt = 0;
    EXPECT_EQ(poll->Timer3Tick(), kPollKeep);
    // Back to Modbus, so that Timer1 runs under the same protocol for the next window in the loop.
    EnvSetting.Prt = 1;
  }
}

// A live CCtrlMotion shows in the motion mask, and that alone makes Timer1 choose the fast
// interval, with no window open. The inner block ends the object's life, so the last tick must be
// slow again.
TEST_F(PollTest, RunningMotionSequencerPollsFast) {
  ModbusAxis(0);
  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
  {
    CCtrlMotion motion(nullptr, 0);
    ASSERT_NE(GetCtrlMotionMask(), 0);
    EXPECT_EQ(poll->Timer1Tick(), kPollFastMs);
    EXPECT_EQ(poll->Timer2Tick(), kPollFastMs);
  }
  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
}

TEST_F(PollTest, ManuModeIsSentAgainWhenTheControllerLeftIt) {
  struct Case {
    int model, mode;
    bool notManu;
    uint32_t stat;
    uint16_t dsse, dss1;
    bool resend;
  };
  // Teach mode 2 wants PIO start inhibited (DSSE bit 8) and no safety speed
  // (DSS1 bit 14); monitor mode 1 the other way round.
  const Case cases[] = {
      {kModelReg, 1, false, 0, 1u << 8, 0, false},
      {kModelReg, 1, false, 1u << 19, 1u << 8, 0, true},
      {kModelReg, 1, false, 0, 0, 0, true},
      {kModelReg, 1, false, 0, 1u << 8, 1u << 14, true},
      {kModelReg, 2, false, 0, 0, 1u << 14, false},
      {kModelReg, 2, false, 0, 1u << 8, 1u << 14, true},
      {5, 1, false, 1u << 19, 0, 1u << 14, false},
      {7, 1, false, 1u << 19, 0, 1u << 14, false},
      {kModelReg, 1, true, 1u << 19, 0, 1u << 14, false},
  };
  // By the rows, mode 1 counts as kept with DSSE bit 8 set and DSS1 bit 14 clear, mode 2 with the
  // reverse. In mode 1 STAT bit 19 alone also causes a resend. In the last three rows all three
  // differ from what mode 1 needs, yet nothing is sent: models 5 and 7 are left out, and so is an
  // axis that reports not being in MANU.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " mode " << c.mode << " stat " << c.stat << " dsse "
                                      << c.dsse << " dss1 " << c.dss1);
    ModbusAxis(3, c.model);
    EnvSetting.ModeManu = c.mode;
    SetItemLong(3, mi::SPTS, c.notManu ? 1 << 8 : 0);  // MANU state reported, and not MANU
    SetItemLong(3, mi::STAT, static_cast<int32_t>(c.stat));
    SetItemVal(3, mi::DSSE, c.dsse);
    SetItemVal(3, mi::DSS1, c.dss1);
    poll->Timer1Tick();
    // The poll's own reads go to the bulk queue and are dropped here; the mode is resent through
    // the priority queue, which is compared on its own.
    TakeBulk();
    const V prio = TakePrio();
    if (c.resend) {
      const SManuMode& m = ManuModeTbl[c.mode];
      char want[32];
      // The frame starts with station 04, which is axis 3 since stations count from 1, and ends
      // with the two words of the mode's row in ManuModeTbl.
      std::snprintf(want, sizeof want, "0445000C%04X%04X", m.PioInhibit, m.SafetySpd);
      EXPECT_EQ(prio, V{want});
    } else {
      EXPECT_TRUE(prio.empty());
    }
  }
}

// The read of 0x7401 closes every row, and an open window puts its own reads ahead of it. The
// speed and current window asks for 0x741A on firmware 9 but not on firmware 6.
TEST_F(PollTest, AsciiPollAsksForWhatTheOpenWindowsShow) {
  struct Case {
    PollWin win;  // Direct: none of the polling windows
    uint16_t firmware;
    std::vector<int32_t> reads;  // memory words read, in order
    int interval;
  };
  const Case cases[] = {
      {PollWin::Direct, 9, {0x7401}, kPollSlowMs},
      {PollWin::MonitVelCur, 9, {0x741A, 0x7410, 0x7401}, kPollFastMs},
      {PollWin::MonitVelCur, 6, {0x7410, 0x7401}, kPollFastMs},
      {PollWin::EditPnt, 9, {0x7400, 0x7401}, kPollFastMs},
      {PollWin::MonitAxis, 9, {0x7400, 0x7401}, kPollFastMs},
  };
  EnvSetting.Prt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.win) << " fw " << c.firmware);
    host.open.clear();
    // Direct only marks the row without a window and must not really be opened: it is one of the
    // modal windows that hold Timer1 back, and nothing would be read.
    if (c.win != PollWin::Direct) host.SetOpen(c.win, 4);
    AsciiAxis(4, c.firmware);
    EXPECT_EQ(poll->Timer1Tick(), c.interval);
    V want;
    for (int32_t a : c.reads) want.push_back(AsciiText(4, "R4", a));
    EXPECT_EQ(TakeBulk(), want);
  }
}

// Timer1 sends the memory read and Timer3 the inquiry, each behind a flag of its own, so the two
// polls of an axis do not wait for each other. Without replies both flags stay at 0 and a second
// round adds nothing.
TEST_F(PollTest, AsciiLineCarriesOneInquiryAndOneSpeedReadPerAxisEachRound) {
  EnvSetting.Prt = 0;
  AsciiAxis(0);
  AsciiAxis(1);
  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
  EXPECT_EQ(poll->Timer3Tick(), kPollSlowMs);
  EXPECT_EQ(TakeBulk(), (V{AsciiText(0, "R4", 0x7401), AsciiText(1, "R4", 0x7401), AsciiText(0, "n"),
                           AsciiText(1, "n")}));
  // No replies yet: nothing more.
  poll->Timer1Tick();
  poll->Timer3Tick();
  EXPECT_TRUE(TakeBulk().empty());
}

// The inquiry goes out whatever is open. The position editor and the axis monitor add a read of
// 0x7408 ahead of it, while the other windows change only the interval.
TEST_F(PollTest, Timer3PollsStatusOnlyUnderAscii) {
  struct Case {
    PollWin win;  // Direct: none open
    V (*want)();
    int interval;
  };
  const Case cases[] = {
      {PollWin::Direct, [] { return V{AsciiText(2, "n")}; }, kPollSlowMs},
      {PollWin::EditPnt, [] { return V{AsciiText(2, "R4", 0x7408), AsciiText(2, "n")}; }, kPollFastMs},
      {PollWin::MonitAxis, [] { return V{AsciiText(2, "R4", 0x7408), AsciiText(2, "n")}; }, kPollFastMs},
      {PollWin::MonitVelCur, [] { return V{AsciiText(2, "n")}; }, kPollFastMs},
      {PollWin::Move, [] { return V{AsciiText(2, "n")}; }, kPollFastMs},
  };
  EnvSetting.Prt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.win));
    host.open.clear();
    if (c.win != PollWin::Direct) host.SetOpen(c.win, 2);
    AsciiAxis(2);
    EXPECT_EQ(poll->Timer3Tick(), c.interval);
    EXPECT_EQ(TakeBulk(), c.want());
  }
  EnvSetting.Prt = 1;
  // The flag is set so that the empty queue below comes from the Modbus protocol and not from an
  // inquiry still waiting for its reply.
  SetStatInqRcvd(2, 1);
  EXPECT_EQ(poll->Timer3Tick(), kPollKeep);
  EXPECT_TRUE(TakeBulk().empty());
}

// ---- Enable-switch hand-off -------------------------------------------------------------------

class HandOff : public PollTest {
 protected:
  // Adds the axes to the mask and raises the request to ask, as two separate pieces of state: axes
  // 1, 4 and 6 give the mask 0x52. Bits already in the mask stay, so a test that wants a fresh
  // hand-off calls ClearChkEnbl first.
  void Flag(std::initializer_list<int> axes) {
    for (int a : axes) poll->MaskChkEnbl |= 1 << a;
    poll->FlgAskChkEnbl = 1;
  }
  // Connected axes offered for the hand-off; the first tick asks, and the
  // question is answered.
  int Offer(std::initializer_list<int> axes, int answer) {
    for (int a : axes) ModbusAxis(a);
    Flag(axes);
    host.answers = {answer};
    return poll->Timer1Tick();
  }
  // A box that was never shown gives an empty text, so a wrong count fails a comparison instead of
  // reading past the end.
  QString BoxText(size_t i) const { return i < host.boxes.size() ? host.boxes[i].first : QString(); }
};

// The whole course of a hand-off: one question for all axes, one job for each axis, a second
// question once no job is left running, then the restarts. Until it is over Timer1 returns
// kPollKeep and sends no polls.
TEST_F(HandOff, OneFailedJobOfThreeRestartsOnlyTheOtherTwo) {
  EXPECT_EQ(Offer({1, 4, 6}, kIdYes), kPollKeep);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(BoxText(0), MsgTextAbs(1892));
  EXPECT_EQ(host.boxes[0].second, kMbYesNo | kMbIconQuestion);
  for (int a : {1, 4, 6}) ASSERT_NE(poll->ChkEnblJob(a), nullptr) << a;
  EXPECT_TRUE(TakeBulk().empty());  // no polling during the hand-off
  EXPECT_TRUE(host.nodes.empty());

  // A failed job is removed at the next tick and its axis gets no restart. A finished one is kept,
  // because the restart question is asked once for all axes and has to wait for job 6.
  poll->ChkEnblJob(4)->failed = 1;
  poll->ChkEnblJob(1)->done = 1;
  EXPECT_EQ(poll->Timer1Tick(), kPollKeep);
  EXPECT_EQ(poll->ChkEnblJob(4), nullptr);
  EXPECT_EQ(host.boxes.size(), 1u);  // job 6 still runs

  poll->ChkEnblJob(6)->done = 1;
  host.answers = {kIdYes};
  EXPECT_EQ(poll->Timer1Tick(), kPollKeep);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(BoxText(1), MsgText(213));
  EXPECT_EQ(host.boxes[1].second, kMbYesNo | kMbIconQuestion | kMbDefButton2);
  EXPECT_EQ(host.calls, (V{"SoftRstCntlr(1)", "SoftRstCntlr(6)"}));
  EXPECT_EQ(poll->MaskChkEnbl, 0);
  EXPECT_EQ(poll->MaskChkEnblDone, 0);
  for (int a : {1, 4, 6}) EXPECT_EQ(poll->ChkEnblJob(a), nullptr);

  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);  // polling again
  // Two reads for each of the three axes: axis 4 is polled like the others, since a failed job
  // costs it only the restart.
  EXPECT_EQ(TakeBulk().size(), 6u);
}

// Three boxes in all: the opening question, the restart question answered No, and the notice. The
// hand-off still ends and clears its mask, but no controller is restarted.
TEST_F(HandOff, NoRestartShowsTheNoticeInstead) {
  Offer({2}, kIdYes);
  poll->ChkEnblJob(2)->done = 1;
  host.answers = {kIdNo};
  poll->Timer1Tick();
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(BoxText(2), MsgText(405));
  EXPECT_EQ(host.boxes[2].second, kMbIconInformation);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(poll->MaskChkEnbl, 0);
}

// Answering No clears both the mask and the request to ask. If either stayed, the following ticks
// would ask again or stay in the hand-off instead of polling.
TEST_F(HandOff, AnsweringNoDropsItUntilTheNextConnection) {
  EXPECT_EQ(Offer({0, 3}, kIdNo), kPollKeep);
  EXPECT_EQ(poll->MaskChkEnbl, 0);
  EXPECT_EQ(poll->FlgAskChkEnbl, 0);
  EXPECT_EQ(poll->ChkEnblJob(0), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
  EXPECT_EQ(host.boxes.size(), 1u);
}

// An axis that is off line when the question is answered leaves the mask and gets no job: bits 1
// and 2 go in, and only bit 1 remains.
TEST_F(HandOff, DisconnectedAxesAreDropped) {
  ModbusAxis(1);
  ModbusAxis(2);
  SetAxisCnct(2, 0);
  Flag({1, 2});
  host.answers = {kIdYes};
  poll->Timer1Tick();
  EXPECT_EQ(poll->MaskChkEnbl, 1 << 1);
  EXPECT_EQ(poll->ChkEnblJob(2), nullptr);

  // Only disconnected axes: the hand-off ends at once.
  poll->ClearChkEnbl();
  SetAxisCnct(1, 0);
  Flag({1});
  host.answers = {kIdYes};
  EXPECT_EQ(poll->Timer1Tick(), kPollKeep);
  EXPECT_EQ(poll->MaskChkEnbl, 0);
}

// ClearChkEnbl ends the hand-off but not its running jobs. A later hand-off must take over the job
// of an axis offered again and must ignore the jobs of axes that are not in its mask.
TEST_F(HandOff, JobOfAnEarlierHandOffDoesNotStandForThisOne) {
  Offer({0, 1}, kIdYes);
  CChkEnbl* first = poll->ChkEnblJob(0);
  // A new connection cuts the hand-off short; only axis 0 is offered now.
  poll->ClearChkEnbl();
  Flag({0});
  host.answers = {kIdYes};
  poll->Timer1Tick();
  EXPECT_EQ(poll->ChkEnblJob(0), first);  // still running: kept
  poll->ChkEnblJob(1)->done = 1;          // the old job of axis 1 ends
  poll->Timer1Tick();
  // These are the opening questions of the two hand-offs. A third box here would be the restart
  // question, asked too early because the finished job of axis 1 had been counted.
  EXPECT_EQ(host.boxes.size(), 2u);  // not yet: axis 0 still runs
  poll->ChkEnblJob(0)->done = 1;
  host.answers = {kIdYes};
  poll->Timer1Tick();
  EXPECT_EQ(host.calls, (V{"SoftRstCntlr(0)"}));
}

// ---- Deferred openings ------------------------------------------------------------------------

TEST_F(PollTest, DeferredOpeningsFollowTheirPasswordRules) {
  // The enumerators index both the kinds and the masks array below, so all three must keep the
  // same order.
  enum Mask { Para, Dova, Monit };
  struct Case {
    const char* name;
    Mask mask;
    const char* sysPass;
    bool maker;
    int32_t cntlrPass;   // PASS (7,51)
    bool otherEditor;    // a parameter editor of axis 5 is open
    bool passOk;
    bool dropDuringPrompt;
    int askedCode;       // -1: not asked
    bool opened;
  };
  // The expected codes show how the passwords are read. The text "0317" is taken as decimal 317 in
  // spite of its leading zero. From the controller's value 0x55AA04D2 only the low word counts,
  // 0x04D2 or 1234, and a value of 0 means no question. The parameter editor goes by the system
  // password and the Dova editor by the controller's.
  const Case cases[] = {
      {"para default password", Para, "0582", false, 0, false, true, false, -1, true},
      {"para own password", Para, "1234", false, 0, false, true, false, 1234, true},
      {"para wrong password", Para, "1234", false, 0, false, false, false, 1234, false},
      {"para other editor open", Para, "1234", false, 0, true, true, false, -1, true},
      {"para maker mode", Para, "1234", true, 0, false, true, false, -1, true},
      {"para axis lost during prompt", Para, "0317", false, 0, false, true, true, 317, false},
      {"dova no password", Dova, "1234", false, 0, false, true, false, -1, true},
      {"dova password", Dova, "0582", false, 0x55AA04D2, false, true, false, 1234, true},
      {"dova wrong password", Dova, "0582", false, 0x04D2, false, false, false, 1234, false},
      {"dova maker mode", Dova, "0582", true, 0x04D2, false, true, false, -1, true},
      {"monitor", Monit, "1234", false, 0x04D2, false, true, false, -1, true},
  };
  const PollWin kinds[] = {PollWin::EditParaModbus, PollWin::EditPntDova, PollWin::MonitAxis};
  ModbusAxis(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host also drops the open windows and the password hook of the case before, which
    // would otherwise change the rule under test.
    host = FakePollHost{};
    SetAxisCnct(3, 1);
    EnvSetting.SysPass = QString::fromLatin1(c.sysPass);
    EnvSetting.ModeMaker = c.maker ? 1 : 0;
    SetItemLong(3, mi::PASS, c.cntlrPass);
    if (c.otherEditor) host.SetOpen(PollWin::EditParaModbus, 5);
    host.passwordOk = c.passOk;
    // The axis goes off line while the password is being typed. A correct password is then not
    // enough: the connection has to be checked again after the prompt, before the window is
    // opened.
    if (c.dropDuringPrompt) host.duringPassword = [] { SetAxisCnct(3, 0); };
    InfoRegs(3, 40);
    int32_t* masks[] = {&poll->MaskOpenParaModbus, &poll->MaskOpenPntDova, &poll->MaskOpenMonitAxis};
    *masks[c.mask] = 1 << 3;
    poll->Timer1Tick();
    EXPECT_EQ(*masks[c.mask], 0);  // never tried again
    EXPECT_EQ(host.passwordCodes, c.askedCode < 0 ? std::vector<int>{} : std::vector<int>{c.askedCode});
    const V opened = c.opened ? V{Call("OpenWin", kinds[c.mask], 3)} : V{};
    EXPECT_EQ(host.calls, opened);
  }
}

// Axis 1 has 12 information registers and is still loading, axis 2 has its 40. The monitor of axis
// 2 could open at once but waits behind the parameter editor, and once that can open, the two
// still take a tick each.
TEST_F(PollTest, DeferredOpeningWaitsForTheReloadAndOneKindATick) {
  ModbusAxis(1);
  ModbusAxis(2);
  InfoRegs(1, 12);
  InfoRegs(2, 40);
  poll->MaskOpenParaModbus = 1 << 1;
  poll->MaskOpenMonitAxis = 1 << 2;
  poll->Timer1Tick();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(poll->MaskOpenParaModbus, 1 << 1);
  EXPECT_EQ(poll->MaskOpenMonitAxis, 1 << 2);  // held back behind the editor

  SetInfoRegCnt(1, 40);
  poll->Timer1Tick();
  EXPECT_EQ(host.calls, (V{Call("OpenWin", PollWin::EditParaModbus, 1)}));
  poll->Timer1Tick();
  EXPECT_EQ(host.calls.back(), Call("OpenWin", PollWin::MonitAxis, 2));
}

// The count of axis 1 stays at 12, so its opening could never become ready. As a waiting opening
// holds the later kinds back, it has to be dropped, or the editor of axis 2 would never open.
TEST_F(PollTest, DeferredOpeningOfAnAxisGoneOffLineIsDropped) {
  ModbusAxis(1);
  ModbusAxis(2);
  InfoRegs(1, 12);  // its reload stopped halfway
  SetAxisCnct(1, 0);
  InfoRegs(2, 40);
  poll->MaskOpenParaModbus = 1 << 1;
  poll->MaskOpenPntDova = 1 << 2;
  poll->Timer1Tick();
  EXPECT_EQ(poll->MaskOpenParaModbus, 0);
  poll->Timer1Tick();
  EXPECT_EQ(host.calls, (V{Call("OpenWin", PollWin::EditPntDova, 2)}));
}

// ---- Other Timer1 work -----------------------------------------------------------------------

TEST_F(PollTest, ManuModeChoiceWaitsForAConnectedAxis) {
  // The request survives a tick without a connected axis and is cleared once it has been carried
  // out. The second of the two ticks after ModbusAxis(9) shows that the choice is offered just
  // once.
  poll->FlgSlctModeManu = 1;
  poll->Timer1Tick();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(poll->FlgSlctModeManu, 1);
  ModbusAxis(9);
  poll->Timer1Tick();
  poll->Timer1Tick();
  EXPECT_EQ(host.calls, (V{"SlctModeManu()"}));
  EXPECT_EQ(poll->FlgSlctModeManu, 0);
}

TEST_F(PollTest, GaugeFollowsTheProgramTransferAndHidesAtItsEnd) {
  struct Case {
    int32_t cnt0, cnt1;
    int pos;
    bool hidden;
  };
  // The position is the sum over the axes with SUP2 bit 20 set, limited to the gauge's maximum of
  // 240: 100 + 20 gives 120, 100 + 140 reaches 240 and hides the gauge, and 200 + 140 = 340 is cut
  // to 240. The 77 of axis 2 never enters the sum.
  const Case cases[] = {{0, 0, 0, false}, {100, 20, 120, false}, {100, 140, 240, true}, {200, 140, 240, true}};
  ModbusAxis(0);
  ModbusAxis(1);
  ModbusAxis(2);
  SetItemLong(0, mi::SUP2, 1 << 20);
  SetItemLong(1, mi::SUP2, 1 << 20);
  SetPrgRegCnt(2, 77);  // not a press axis
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cnt0 + c.cnt1);
    host = FakePollHost{};
    host.gaugeVisible = true;
    host.gaugeMax = 240;
    SetPrgRegCnt(0, c.cnt0);
    SetPrgRegCnt(1, c.cnt1);
    poll->Timer1Tick();
    EXPECT_EQ(host.gaugePos, c.pos);
    EXPECT_EQ(!host.gaugeVisible, c.hidden);
  }
  host = FakePollHost{};
  poll->Timer1Tick();
  EXPECT_EQ(host.gaugePos, -1);  // hidden gauge untouched
}

// No axis is connected, so whatever is in the bulk queue comes from the gateway monitor. Its
// received flag works like an axis's: the next read waits for it, and sending the read clears it.
TEST_F(PollTest, GatewayMonitorReadsCurrentsOnceTheLastBlockArrived) {
  host.SetOpen(PollWin::MonitDatGw);
  poll->Timer1Tick();
  EXPECT_TRUE(TakeBulk().empty());
  SetGwDatRcvd(1);
  poll->Timer1Tick();
  EXPECT_EQ(TakeBulk(), V{ReadText(208, 0xF936, 36)});
  EXPECT_EQ(IsGwDatRcvd(), 0);
}

// The three bits end differently. Axis 1 is off line and is dropped, axis 2 has its data and is
// sent, which uses up its flag, and axis 3 keeps waiting, so the mask goes from 0b1110 to 0b1000.
TEST_F(PollTest, ActuatorChangeSendsOnceMaintenanceDataArrived) {
  ModbusAxis(1);
  ModbusAxis(2);
  ModbusAxis(3);
  SetAxisCnct(1, 0);
  SetMainteInfoRcvd(2, 1);
  poll->ChgActAxisMask = (1 << 1) | (1 << 2) | (1 << 3);
  poll->Timer1Tick();
  EXPECT_EQ(host.calls, (V{"ChgActSend(2)"}));
  EXPECT_EQ(poll->ChgActAxisMask, 1 << 3);
  EXPECT_EQ(IsMainteInfoRcvd(2), 0);
}

// ---- Timer2 -----------------------------------------------------------------------------------

TEST_F(PollTest, Timer2ShowsPendingAlarmsAndRefreshesTheEditor) {
  // The box gets the code in decimal, so 0xB0 appears as 176, 0x30 as 48 and 0x125 as 293. Where
  // two editors of the axis are open only one is refreshed, and on the QV model a warning such as
  // 0x30 refreshes none.
  struct Case {
    const char* name;
    int model;
    int32_t code;
    std::vector<PollWin> open;
    V calls;
  };
  const Case cases[] = {
      {"alarm, no editor", kModelReg, 0xB0, {}, {"DspMsgErr(176,1,-1)"}},
      {"position editor", kModelReg, 0xB0, {PollWin::EditPnt, PollWin::EditPntDova},
       {"DspMsgErr(176,1,-1)", Call("SetEnblCtrls", PollWin::EditPnt, 1)}},
      {"small-controller editor", kModelReg, 0x30, {PollWin::EditPntDova},
       {"DspMsgErr(48,1,-1)", Call("SetEnblCtrls", PollWin::EditPntDova, 1)}},
      {"QV alarm", kModelQv, 0xB0, {PollWin::EditPntQV, PollWin::EditPnt},
       {"DspMsgErr(176,1,-1)", Call("SetEnblCtrls", PollWin::EditPntQV, 1)}},
      {"QV warning", kModelQv, 0x30, {PollWin::EditPntQV}, {"DspMsgErr(48,1,-1)"}},
      {"QV PC-side error", kModelQv, 0x125, {PollWin::EditPntQV},
       {"DspMsgErr(293,1,-1)", Call("SetEnblCtrls", PollWin::EditPntQV, 1)}},
      {"clock in teach mode", kModelReg, 105, {}, {"DspMsgErr(105,1,-1)", "ShowSetRtc(1)"}},
      {"field-bus, no network", kModelReg, 163, {}, {"DspMsgErr(163,1,-1)"}},
  };
  ModbusAxis(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = FakePollHost{};
    ModbusAxis(1, c.model);
    for (PollWin w : c.open) host.SetOpen(w, 1);
    SetPendAlm(1, c.code, -1);
    EXPECT_EQ(poll->Timer2Tick(), poll->Interval1());
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(Pend(1), 0);
  }
}

TEST_F(PollTest, Timer2OpensFieldBusMonitorOutsideManu) {
  ModbusAxis(0, kModelFb);
  SetItemLong(0, mi::PCB, 1 << 12);
  SetItemLong(0, mi::NTYP, 1);
  SetItemLong(0, mi::FMOD, 1);
  // Makes sure that the registers set above really amount to a network; without one alarm 163
  // brings up the box alone and the monitor check would fail for another reason.
  ASSERT_EQ(HasFbNetwork(0), 1);
  SetItemLong(0, mi::SPTS, 1 << 8);  // DSSE bit 13 clear: not in MANU
  SetPendAlm(0, 163, -1);
  poll->Timer2Tick();
  EXPECT_EQ(host.calls, (V{"DspMsgErr(163,0,-1)", "ShowMonitFb(0)"}));
  SetItemVal(0, mi::DSSE, (1u << 8) | (1u << 13));  // MANU
  SetPendAlm(0, 163, -1);
  host.calls.clear();
  poll->Timer2Tick();
  EXPECT_EQ(host.calls, (V{"DspMsgErr(163,0,-1)"}));
}

// Outside teach mode the clock cannot be set, so a warning takes the place of the clock window.
// Timer2 handles one alarm a tick, which leaves the alarm of axis 2 pending, and both timers must
// still return an interval so that it is reached.
TEST_F(PollTest, ClockAlarmOutsideTeachModeWarnsAndBothTimersGoOn) {
  ModbusAxis(1);
  ModbusAxis(2);
  SetItemVal(1, mi::DSSE, 0);  // not ready for PC operation: no teach mode
  SetPendAlm(1, 105, -1);
  SetPendAlm(2, 0xB0, -1);
  EXPECT_EQ(poll->Timer2Tick(), kPollSlowMs);
  EXPECT_EQ(host.calls, (V{"DspMsgErr(105,1,-1)"}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].first, MsgTextAbs(1928));
  EXPECT_EQ(host.boxes[0].second, kMbIconWarning);
  EXPECT_EQ(Pend(2), 0xB0);  // the rest waits for the next tick
  EXPECT_EQ(poll->Timer1Tick(), kPollSlowMs);
  EXPECT_EQ(poll->Timer2Tick(), kPollSlowMs);
  EXPECT_EQ(host.calls.back(), "DspMsgErr(176,2,-1)");
}

TEST_F(PollTest, AlarmPostedWhileTheBoxIsOpenIsShownNext) {
  ModbusAxis(0);
  SetPendAlm(0, 0x30, -1);
  // The hook runs while the box is open. Afterwards the pending alarm may be cleared only if it is
  // still the code just shown: clearing it regardless would lose 0xB0, and clearing it only before
  // the box would show a repeated 0x30 twice.
  host.duringAlarmBox = [](int code, int axis) {
    if (code == 0x30) SetPendAlm(axis, 0xB0, -1);  // stronger, arrives meanwhile
  };
  poll->Timer2Tick();
  EXPECT_EQ(Pend(0), 0xB0);
  poll->Timer2Tick();
  EXPECT_EQ(host.calls, (V{"DspMsgErr(48,0,-1)", "DspMsgErr(176,0,-1)"}));
  EXPECT_EQ(Pend(0), 0);

  // The same alarm posted again while its box is open is not shown twice.
  SetPendAlm(0, 0x30, -1);
  host.duringAlarmBox = [](int code, int axis) { SetPendAlm(axis, code, -1); };
  poll->Timer2Tick();
  EXPECT_EQ(Pend(0), 0);
}

// The error flag alone is enough for Timer2 to disconnect the axis, and its node is refreshed once
// to show that. From then on Timer1 skips axis 4, while axis 0 is polled as before.
TEST_F(PollTest, Timer2TakesAxesWithCommunicationErrorOffLine) {
  ModbusAxis(0);
  ModbusAxis(4);
  SetAxisCommErr(4, 1);
  poll->Timer2Tick();
  EXPECT_EQ(IsAxisCnct(4), 0);
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(host.nodes, (std::vector<int>{4}));
  host.nodes.clear();
  poll->Timer1Tick();
  EXPECT_EQ(host.nodes, (std::vector<int>{0}));  // no longer polled or shown
  EXPECT_EQ(TakeBulk(), (V{RegionRead(0, 10), RegionRead(0, 13)}));
}

}  // namespace
}  // namespace tavi::test
