// The press monitor engine stepped tick by tick: the requests it queues
// are read back from the link's queues and the controller's answers are
// given as the reply handlers would give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrssMonitTestUtil.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"

namespace tavi {
namespace {

using test::DrainQueues;
using test::PrssEngine;
using test::QuietEnv;
using Reqs = std::vector<std::string>;

// Short names for the helpers that format a command, a register read or a block read as text, so a
// test compares drained requests as plain strings. Order matters in these lists, because Reqs is a
// vector.
constexpr auto Cmd = &test::CmdText;
constexpr auto Read = &test::ReadText;
constexpr auto Block = &test::BlockText;

// The settings are filled in the constructor, but the simulated axis is built from cfg only by
// Connect(). A test can therefore change cfg first, for example ReadLimit or ServoPress, and must
// call Connect() before it builds an engine.
class PrssMonitCoreTest : public test::EngineAxisTest {
 protected:
  PrssMonitCoreTest() { cfg = test::PressConfig(); }
  // An engine of axis 0 recording channels 1 and 2 (position and load).
  std::unique_ptr<PrssEngine> Online(std::initializer_list<int> items = {2, 8, 0, 0}) {
    // The first arrow goes through the unique_ptr's object to the engine core, so tests write
    // (*e)->. The items land on channels 0, 1, 2, 3 in list order, and 0 leaves a channel without
    // an item.
    auto e = std::make_unique<PrssEngine>(0, QStringLiteral("0"));
    int c = 0;
    for (int it : items) (*e)->SetChannelItem(it, c++);
    return e;
  }
};

TEST_F(PrssMonitCoreTest, NewEngineIsDoneAndItsDestructionStopsTheRecorder) {
  Connect();
  {
    auto e = Online();
    EXPECT_TRUE((*e)->IsDoneOk());
    EXPECT_FALSE((*e)->IsDoneErr());
    EXPECT_EQ(CPrssMonitCore::GetAxisMaskInUse(), 1u);
    EXPECT_EQ(EnvSetting.QntMonitTimer, 1);
    // The axis bit is still held by the first engine, so a second engine for axis 0 is refused.
    // The bit and the timer count have to be back at 0 once the first one is gone.
    EXPECT_THROW(PrssEngine(0, QStringLiteral("0")), PrssMonitError);
    EXPECT_EQ((*e)->GetDat()->Ch, 4);
    EXPECT_EQ((*e)->GetDat()->RingRcrd, 512);
    // Each channel's ring takes 512 records of 2 registers, that is 0x400 addresses. Channel 3
    // thus starts at 0xD000 + 3 x 0x400 = 0xDC00.
    EXPECT_EQ((*e)->GetDat()->RingAddr[3], 0xDC00);
    EXPECT_EQ((*e)->CheckGeometry(), 0);
  }
  // Building an engine and setting its items queue nothing. The single request found here comes
  // from the destructor, which is why the drain stands after the closing brace.
  EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitStart, 0, 0)});
  EXPECT_EQ(CPrssMonitCore::GetAxisMaskInUse(), 0u);
  EXPECT_EQ(EnvSetting.QntMonitTimer, 0);
  // Another model has no press monitor.
  cfg.TypeCode = 0xAE30;
  // The constructor throws for this model, and the timer count checked below shows that a
  // construction that fails leaves no count behind.
  cfg.ServoPress = false;
  Connect();
  EXPECT_THROW(PrssEngine(0, QStringLiteral("0")), PrssMonitError);
  EXPECT_EQ(EnvSetting.QntMonitTimer, 0);
}

TEST_F(PrssMonitCoreTest, RefusedStartsLeaveTheMarkAlone) {
  Connect();
  auto off = Online({0, 0, 0, 0});
  PrssEngine& e = *off;
  EXPECT_EQ(e->StartNow(), -1);  // nothing to record: it would wait for ever
  e->SetDatType(1);
  EXPECT_EQ(e->StartOnTrigger(), -1);
  // With an item on channel 0 there is something to record, so the refusals in the loop come from
  // the data type alone: 0 and 6 lie just outside the codes 1 to 5.
  e->SetChannelItem(2, 0);
  for (int t : {0, 6}) {
    e->SetDatType(static_cast<uint16_t>(t));
    EXPECT_EQ(e->StartOnTrigger(), -1) << t;
    EXPECT_EQ(e->GetState(), kRecIdle);
  }
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  ASSERT_EQ(e->StartNow(), 0);
  EXPECT_EQ(EnvSetting.SmplActive, 1);
  // A run in progress blocks both another start and a channel setup, and neither refusal ends the
  // run: the mark stays 1 until Stop().
  EXPECT_EQ(e->StartNow(), -1);
  EXPECT_EQ(e->StartChannelSetup(), -1);
  e->Stop();
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  // StartNow() only sets the state, and requests go out on the ticks. No tick ran here, so the one
  // queued command is the one Stop() sent.
  EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitStart, 0, 0)});
  // Item codes end at 45 and channels at 3. Each call breaks one of the two limits, and reading
  // channel 4 gives 0 and not an error.
  EXPECT_EQ(e->SetChannelItem(46, 0), -1);
  EXPECT_EQ(e->SetChannelItem(45, 4), -1);
  EXPECT_EQ(e->GetChannelItem(4), 0);
}

// The setup first stops the recorder and then sends one item for each answer. Since every tick is
// drained on its own, two items sent at once or an item sent before its answer would fail the
// comparison.
TEST_F(PrssMonitCoreTest, ChannelSetupSendsTheFourItems) {
  Connect();
  auto p = Online({2, 8, 36, 45});
  PrssEngine& e = *p;
  ASSERT_EQ(e->StartChannelSetup(), 0);
  // A setup is no recording, so the sampling mark stays 0 although the engine is busy.
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitStart, 0, 0)});
  const int items[4] = {2, 8, 36, 45};
  for (int ch = 0; ch < 4; ++ch) {
    Done();
    e->OnStateTimer();
    EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitSetCh, ch, items[ch])});
  }
  // The answer to the fourth item ends the setup on the next tick, with no further request needed.
  Done();
  e->OnStateTimer();
  EXPECT_TRUE(e->IsDoneOk());
}

// The list grows with what the trigger needs: type 1 sends no data, type 4 adds the data and type
// 9 also the mask, which goes before the data. Data type 5 sends no data id. 32-bit values travel
// as two words, high word first, so 0x12345678 becomes 0x1234, 0x5678.
TEST_F(PrssMonitCoreTest, TriggerCommandOrders) {
  struct Case {
    uint16_t datType, trgType;
    bool preTrg;
    Reqs want;
  } cases[] = {
      {1, 1, false, {Cmd(CmdMonitDatId, 7, 0), Cmd(CmdMonitTrgType, 1, 1)}},
      {3, 4, false, {Cmd(CmdMonitDatId, 7, 0), Cmd(CmdMonitTrgDat, 0x1234, 0x5678), Cmd(CmdMonitTrgType, 3, 4)}},
      {3, 9, false,
       {Cmd(CmdMonitDatId, 7, 0), Cmd(CmdMonitTrgMask, 0xFFFF, 0x00F0), Cmd(CmdMonitTrgDat, 0x1234, 0x5678),
        Cmd(CmdMonitTrgType, 3, 9)}},
      {3, 9, true,
       {Cmd(CmdMonitDatId, 7, 0), Cmd(CmdMonitTrgMask, 0xFFFF, 0x00F0), Cmd(CmdMonitTrgDat, 0x1234, 0x5678),
        Cmd(CmdMonitTrgType, 3, 9), Cmd(CmdMonitPreTrg, 0, 334)}},
      {5, 0, true, {Cmd(CmdMonitTrgDat, 0x1234, 0x5678), Cmd(CmdMonitTrgType, 5, 0), Cmd(CmdMonitPreTrg, 0, 334)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.datType << "/" << c.trgType << (c.preTrg ? " pre" : ""));
    // Each case starts from a clean link. Otherwise the support bit set for a pre-trigger case
    // would carry over to the next one.
    test::ResetLinkState();
    Connect();
    // Bit 12 decides whether the pre-trigger command is sent. The 334 records are set in every
    // case, but they appear only in the lists of cases with this bit.
    if (c.preTrg) Sup2(1u << 12);
    auto p = Online();
    PrssEngine& e = *p;
    e->SetDatType(c.datType);
    e->SetTrgType(c.trgType);
    e->SetDatId(7);
    e->SetMask(0xFFFF00F0);
    e->SetTrgDat(0x12345678);
    e->SetSetBTrg(334);
    ASSERT_EQ(e->StartOnTrigger(), 0);
    Reqs got;
    // One round is one command: a tick sends it, Done() answers it and a second tick takes the
    // answer. A command that came too early or too late would change the order in got.
    for (size_t i = 0; i < c.want.size(); ++i) {
      e->OnStateTimer();
      for (const std::string& r : DrainQueues()) got.push_back(r);
      Done();
      e->OnStateTimer();
    }
    // After the last answer one more tick sends the start, which is drained separately below so
    // that it stays out of got.
    e->OnStateTimer();
    EXPECT_EQ(got, c.want);
    // Then the start on the trigger, with the cycle unchanged.
    EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitStart, 2, 2)});
    e->Stop();
    DrainQueues();
  }
}

// The fail flag is set twice, once before the mask command is sent and once after. Sending a
// command has to drop the old flag, otherwise the first one would end the run for a command that
// was never refused.
TEST_F(PrssMonitCoreTest, ALateAnswerIsNotTakenForATriggerCommandsAnswer) {
  Connect();
  auto p = Online();
  PrssEngine& e = *p;
  e->SetDatType(3);
  e->SetTrgType(9);
  ASSERT_EQ(e->StartOnTrigger(), 0);
  e->OnStateTimer();  // 81
  Done();
  e->OnStateTimer();  // on to the mask
  SetMonitSrvCmdFail(0, 1);  // left over from an earlier command
  e->OnStateTimer();  // 83 goes out
  // This tick would see the stale flag if it had survived the sending. The engine is still waiting
  // for the mask's answer instead.
  e->OnStateTimer();
  EXPECT_FALSE(e->IsDoneErr());
  EXPECT_EQ(e->GetState(), kRecMaskWait);
  SetMonitSrvCmdFail(0, 1);  // the mask itself refused
  e->OnStateTimer();
  EXPECT_TRUE(e->IsDoneErr());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
}

TEST_F(PrssMonitCoreTest, ChunksStopAtTheRingEndAndThePageIsGivenBack) {
  cfg.ReadLimit = 125;  // ((125 - 5) / 2) / 2 = 30 records a read
  Connect();
  auto p = Online();
  PrssEngine& e = *p;
  ASSERT_EQ(e->GetDat()->RcrdPerRead, 30u);
  ASSERT_EQ(e->StartNow(), 0);
  SMonitPrssDat& d = *e->Dat();
  // As if 500 records were read already and 30 more are recorded.
  e->SetState(kRecRequestChunk);
  d.RcrdStored = d.RingPos = 500;
  d.RcrdReady = 530;
  d.ReadAddr[0] = 0xD000 + 1000;
  d.ReadAddr[1] = 0xD400 + 1000;
  e->OnStateTimer();
  // 30 records are ready and 30 fit in a read, but only 512 - 500 = 12 are left before the ring
  // wraps. They make 24 registers, and only the two channels with an item are read.
  EXPECT_EQ(d.RcrdChunk, 12u);
  EXPECT_EQ(DrainQueues(), (Reqs{Read(0xD000 + 1000, 24), Read(0xD400 + 1000, 24)}));
  SetRegReadRcvd(0, 1);
  e->OnStateTimer();  // the ring is done: page 1 is given back
  EXPECT_EQ(d.RcrdStored, 512u);
  EXPECT_EQ(DrainQueues(), Reqs{Cmd(CmdMonitPage, 1, 0)});
  Done();
  e->OnStateTimer();  // then the count is asked again
  ASSERT_EQ(DrainQueues().size(), 1u);
  SetMapItemLong(0, 2, 59, 0, 530);  // MNRC
  SetMonitSrvCntRcvd(0, 1);
  e->OnStateTimer();  // and the next chunk starts at the ring's start
  // The count is a running total, so 530 - 512 = 18 records are new, which is 36 registers from
  // the start of both rings.
  EXPECT_EQ(DrainQueues(), (Reqs{Read(0xD000, 36), Read(0xD400, 36)}));
  e->Stop();
  DrainQueues();
}

// Two pages of 512 records hold 1024, and 1000 + 24 reaches exactly that. The run ends there as
// done, although Rcrd asks for more, and no page is given back and no new count is asked.
TEST_F(PrssMonitCoreTest, TheLastPageEndsTheRunEvenShortOfTheRecords) {
  Connect();
  auto p = Online();
  PrssEngine& e = *p;
  ASSERT_EQ(e->StartNow(), 0);
  SMonitPrssDat& d = *e->Dat();
  d.Page = 2;
  d.PageNo = 1;
  e->SetState(kRecStoreChunk);
  d.RcrdStored = d.RingPos = 1000;
  d.RcrdChunk = 24;
  d.RegChunk = 48;
  SetRegReadRcvd(0, 1);
  e->OnStateTimer();
  EXPECT_EQ(d.RcrdStored, 1024u);
  EXPECT_LT(d.RcrdStored, d.Rcrd);
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  EXPECT_TRUE(DrainQueues().empty());
}

// The formula gives (8 - 5) / 2 / 2 = 0 in whole numbers. A chunk of 0 records would never move
// the run on, so the result is held at 1 or more.
TEST_F(PrssMonitCoreTest, AFrameLimitBelowOneRecordStillReadsOneAtATime) {
  cfg.ReadLimit = 8;
  Connect();
  auto p = Online();
  EXPECT_EQ((*p)->GetDat()->RcrdPerRead, 1u);
}

TEST_F(PrssMonitCoreTest, WhatEachItemDraws) {
  Connect();
  auto p = Online({2, 45, 36, 8});
  PrssEngine& e = *p;
  e->SetPioTrace(0, 0, 0, 10, 0);
  ASSERT_EQ(e->StartNow(), 0);
  SMonitPrssDat& d = *e->Dat();
  e->SetState(kRecStoreChunk);
  d.RcrdReady = 3;
  d.RcrdChunk = 3;
  d.RegChunk = 6;
  // A sample takes two registers, hence the step of 2. Channel 2 holds the PIO word 0x00010000,
  // with only bit 16 set, and the others hold -1.
  for (int c = 0; c < 4; ++c)
    for (int j = 0; j < 3; ++j) SetRegImgLong(0, d.ReadAddr[c] + 2 * j, c == 2 ? 0x00010000 : -1);
  SetRegReadRcvd(0, 1);
  e->OnStateTimer();
  ASSERT_EQ(d.RcrdStored, 3u);
  EXPECT_EQ(d.Smpl[1][2], -1);  // the status is stored
  EXPECT_EQ(e.chart.GetPointCount(1), 0);  // and not drawn
  EXPECT_EQ(e.chart.GetPointCount(2), 0);  // PIO draws no line of its own
  // The PIO word is drawn as eight traces in series 8 to 15, apart from series 0 to 3, which
  // belong to the channels.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(e.chart.GetPointCount(8 + t), 3) << t;
  double x = 0, y = 0;
  e.chart.GetPoint(8, 1, &x, &y);
  EXPECT_EQ(y, 10.0);  // input bit 0
  EXPECT_EQ(e.chart.GetPointCount(0), 3);
  EXPECT_EQ(e.chart.GetPointCount(3), 3);
  EXPECT_EQ(e.chart.GetPointCount(7), 0);  // force over position only on a re-plot
  e->Stop();
  DrainQueues();
}

// With lead and pulses equal a position is simply raw x 0.01, so 1234 gives 12.34. Org 1 turns the
// sign of item 2 but leaves items 7 and 45 alone, and item 45 comes through unscaled.
TEST_F(PrssMonitCoreTest, Scaling) {
  Connect();
  auto p = Online();
  PrssEngine& e = *p;
  SMonitPrssDat& d = *e->Dat();
  d.Lead = 1000;
  d.EPls = 1000;
  d.MCur = 200;
  struct Case {
    uint32_t org;
    int item;
    int32_t raw;
    double want;
  } cases[] = {
      {0, 2, 1234, 12.34},  {1, 2, 1234, -12.34}, {1, 7, 100, 100},  {0, 8, 12345, 123.45},
      {0, 2, -1, -0.01},     {0, 9, 5, 5},          {1, 45, -1, -1},
  };
  for (const Case& c : cases) {
    d.Org = c.org;
    EXPECT_DOUBLE_EQ(e->ScaleSample(c.item, c.raw), c.want) << c.item << " " << c.raw;
  }
  d.Org = 0;
  // As a percentage the current is taken relative to MCur: 100 of 200 gives 50.
  e->SetUnitCurPct(1);
  EXPECT_DOUBLE_EQ(e->ScaleSample(7, 100), 50.0);
  // A press shows 3 decimals: a small negative position stays.
  ASSERT_EQ(e->GetDecimals(), 3);
  // -1 x 400 / 1000 x 0.01 = -0.004, which three decimals can still show. With two decimals the
  // same sample becomes 0.
  d.Lead = 400;
  EXPECT_DOUBLE_EQ(e->ScaleSample(2, -1), -0.004);
}

TEST_F(PrssMonitCoreTest, LostAxisAndDeadlinesEndTheRunWithTheErrorFlag) {
  Connect();
  for (int how : {0, 1}) {
    SCOPED_TRACE(how == 0 ? "axis lost" : "no answer");
    auto p = Online();
    PrssEngine& e = *p;
    // With a limit of 0 the 2 ms sleep is already past the deadline, so the test needs no real
    // waiting time. The first tick sends the command and the second finds it unanswered.
    e->SetWaitLimitMs(0);
    ASSERT_EQ(e->StartNow(), 0);
    e->OnStateTimer();
    if (how == 0) SetAxisCnct(0, 0);
    else SleepMs(2);
    e->OnStateTimer();
    EXPECT_TRUE(e->IsDoneErr());
    EXPECT_EQ(e->GetState(), kRecIdle);
    EXPECT_EQ(EnvSetting.SmplActive, 0);
    // The axis is connected again so that the next round can build its engine.
    SetAxisCnct(0, 1);
    DrainQueues();
  }
}

TEST_F(PrssMonitCoreTest, BlockRepliesAreTakenOnlyAsFarAsTheyArrived) {
  Connect();
  // Bit 13 makes the engine read whole blocks with one request in place of one register read for
  // each channel.
  Sup2(1u << 13);
  auto p = Online({2, 0, 0, 8});
  PrssEngine& e = *p;
  ASSERT_EQ(e->StartNow(), 0);
  e->OnStateTimer();
  Done();
  e->OnStateTimer();
  e->OnStateTimer();
  const int blk = e->GetBlockRecords();
  EXPECT_EQ(blk, 256);  // MRMC 1024 over 4 channels
  EXPECT_EQ(DrainQueues(), (Reqs{Cmd(CmdMonitStart, 1, 2), Block(0, blk)}));
  // Builds a reply that states one record count and carries another. The data comes channel by
  // channel, each value high byte first, and the value names its origin: channel 3's record 0 is
  // 4000.
  auto reply = [](uint32_t stated, uint32_t held) {
    const uint8_t req[] = {1, 0x46, 0, 0, 0, 0, 0x01, 0x00};
    std::vector<uint8_t> rep = {1, 0x46, static_cast<uint8_t>(stated >> 8), static_cast<uint8_t>(stated)};
    for (uint32_t c = 0; c < 4; ++c)
      for (uint32_t i = 0; i < held; ++i) {
        const uint32_t v = (c + 1) * 1000 + i;
        rep.insert(rep.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
      }
    // The dispatcher returns 0 for the short reply as well. Whether its records were taken shows
    // only in the engine's stored count.
    ASSERT_EQ(DispatchModbusReply(req, sizeof req, rep.data(), rep.size()), 0);
  };
  struct Case {
    uint32_t stated, held, stored;
    int next;
  } cases[] = {{256, 10, 0, 0}, {0, 0, 0, 0}, {100, 100, 100, 100}};
  // A reply that states 256 records but holds 10, or states none, stores nothing and the same
  // block is asked again from 0. With 100 stated and held, the next request starts at record 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stated << "/" << c.held);
    reply(c.stated, c.held);
    e->OnStateTimer();
    EXPECT_EQ(e->GetRecordsStored(), c.stored);
    EXPECT_EQ(DrainQueues(), Reqs{Block(static_cast<uint32_t>(c.next), blk)});
  }
  EXPECT_EQ(e->GetDat()->Smpl[0][99], 1099);
  EXPECT_EQ(e->GetDat()->Smpl[1][0], 0);  // a channel without an item keeps nothing
  EXPECT_EQ(e->GetDat()->Smpl[3][0], 4000);
  EXPECT_EQ(e.chart.GetPointCount(3), 100);
  e->Stop();
  DrainQueues();
}

TEST_F(PrssMonitCoreTest, CopyDrawsForceOverPosition) {
  Connect();
  auto p = Online({2, 8, 45, 0});
  SMonitPrssDat& d = *(*p)->Dat();
  d.RcrdStored = 3;
  d.Lead = 100;
  d.EPls = 100;
  for (int j = 0; j < 3; ++j) {
    // With lead equal to pulses these become positions 3, 2, 1 against loads 0, 1, 2. A chart that
    // sorted its points by X would swap the ends, so points 0 and 2 are checked as (3, 0) and (1,
    // 2).
    d.Smpl[0][j] = 100 * (3 - j);  // moving back: no X order
    d.Smpl[1][j] = 100 * j;
    d.Smpl[2][j] = -1;
  }
  // Axis -1 gives an engine without a controller, used only to show a recording.
  PrssEngine view(-1, QStringLiteral("0"));
  EXPECT_EQ(view->CopyFrom((*p)->GetDat()), 0);
  EXPECT_EQ(view.chart.GetPointCount(0), 3);
  // Series 4 to 7 are the channels over position. Channel 0 is the position itself, so its series
  // stays empty.
  EXPECT_EQ(view.chart.GetPointCount(4), 0);
  ASSERT_EQ(view.chart.GetPointCount(5), 3);
  EXPECT_EQ(view.chart.GetPointCount(6), 0);  // status: not drawn
  double x = 0, y = 0;
  view.chart.GetPoint(5, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 3.0);
  EXPECT_DOUBLE_EQ(y, 0.0);
  view.chart.GetPoint(5, 2, &x, &y);
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 2.0);
  DrainQueues();
}

}  // namespace
}  // namespace tavi
