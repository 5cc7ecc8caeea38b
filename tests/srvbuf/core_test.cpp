// The engine's state machine and system-wide rules, stepped tick by tick:
// the requests it queues are read back from the link's queues and the
// controller's answers are given as the reply handlers would give them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "SrvBufTestUtil.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "sim/SimStation.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

using test::DrainQueues;
using test::Engine;
using test::Items;
using test::QuietEnv;

// Request texts (station 1).
constexpr auto Cmd = &test::CmdText;
constexpr auto Block = &test::BlockText;

class SrvBufCoreTest : public test::EngineAxisTest {
 protected:
  SrvBufCoreTest() {
    cfg.TypeCode = 0xAE30;  // a model with a channel catalog
    cfg.Channels = 2;
    cfg.Recorder.Cycle = 5;
    cfg.Recorder.Records = 3000;
    cfg.Recorder.Pages = 2;
  }
};

TEST_F(SrvBufCoreTest, OneOnlineEngineAnAxisAndTheCountOfEngines) {
  Connect();
  {
    Engine e(0, QStringLiteral("0"));
    EXPECT_TRUE(e->IsDoneOk());
    EXPECT_FALSE(e->IsDoneErr());
    EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 1u);
    EXPECT_EQ(EnvSetting.QntMonitTimer, 1);
    EXPECT_THROW(Engine(0, QStringLiteral("0")), SrvBufError);
    EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 1u);
    EXPECT_EQ(EnvSetting.QntMonitTimer, 1);
    Engine offline(-1, QStringLiteral("0"));
    EXPECT_EQ(EnvSetting.QntMonitTimer, 1);  // offline engines are not counted
    DrainQueues();
  }
  EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 0u);
  EXPECT_EQ(EnvSetting.QntMonitTimer, 0);
  // Destroying an idle engine whose geometry was read stops the recorder.
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitStart, 0, 0)});
  // A model without channels makes no online engine and counts nothing.
  cfg.TypeCode = 0xAC00;
  Connect();
  EXPECT_THROW(Engine(0, QStringLiteral("0")), SrvBufError);
  EXPECT_EQ(EnvSetting.QntMonitTimer, 0);
  EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 0u);
}

TEST_F(SrvBufCoreTest, RefusedStartsChangeNothing) {
  Connect();
  Engine e(0, QStringLiteral("0"));
  const auto on = Items({2, 5});
  const auto off = Items({});
  const auto beyond = Items({0, 0, 2});  // only a channel the buffer does not have
  struct Case {
    const char* what;
    std::function<int()> start;
  } cases[] = {
      {"every channel off", [&] { return e->StartNow(off.data(), 0); }},
      {"only channels beyond the buffer", [&] { return e->StartNow(beyond.data(), 0); }},
      {"every channel off, triggered", [&] { return e->StartOnTrigger(off.data(), 0, 1, 1, 3, 0, 0, 0); }},
      {"trigger kind 0", [&] { return e->StartOnTrigger(on.data(), 0, 0, 1, 3, 0, 0, 0); }},
      {"trigger kind 6", [&] { return e->StartOnTrigger(on.data(), 0, 6, 1, 3, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.start(), -1);
    EXPECT_EQ(e->GetState(), kRecIdle);
    EXPECT_EQ(EnvSetting.SmplActive, 0);
    EXPECT_TRUE(e->IsDoneOk());
    e->OnStateTimer();
    EXPECT_TRUE(DrainQueues().empty());
  }
  // A run is active: a second start is refused.
  ASSERT_EQ(e->StartNow(on.data(), 0), 0);
  EXPECT_EQ(e->SetChannels(on.data()), -1);
  EXPECT_EQ(e->StartOnTrigger(on.data(), 0, 1, 1, 3, 0, 0, 0), -1);
  e->Stop();
  DrainQueues();
  // An unusable geometry: 4 channels with a window of 1024.
  cfg.Channels = 4;
  cfg.Recorder.Ring = 1024;
  Connect();
  e->ReadBufferGeometry();
  EXPECT_EQ(e->CheckGeometry(), -1);
  EXPECT_EQ(e->SetChannels(on.data()), -1);
  EXPECT_EQ(e->StartNow(on.data(), 0), -1);
  EXPECT_EQ(EnvSetting.SmplActive, 0);
}

TEST_F(SrvBufCoreTest, ChannelItemsAreStoredOnlyWhenValid) {
  Engine e(-1, QStringLiteral("0"));
  struct Case {
    int item, channel, result, stored;
  } cases[] = {{45, 7, 0, 45}, {46, 0, -1, 0}, {3, 8, -1, 0}, {-1, 1, -1, 0}, {36, 1, 0, 36}};
  for (const Case& c : cases) {
    EXPECT_EQ(e->SetChannelItem(c.item, c.channel), c.result) << c.item << "@" << c.channel;
    if (c.channel < 8) {
      EXPECT_EQ(e->GetChannelItem(c.channel), c.stored);
    }
  }
  EXPECT_EQ(e->GetChannelItem(8), 0);
}

TEST_F(SrvBufCoreTest, ChannelSetupRunsCommandAfterCommandInOneTick) {
  cfg.Channels = 4;
  Connect();
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2, 5, 0, 7});
  ASSERT_EQ(e->SetChannels(items.data()), 0);
  EXPECT_EQ(EnvSetting.SmplActive, 0);  // a setup run leaves the mark alone
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitStart, 0, 0)});
  e->OnStateTimer();
  EXPECT_TRUE(DrainQueues().empty());  // no answer yet
  for (int ch = 0; ch < 4; ++ch) {
    Done();
    e->OnStateTimer();  // the answer and the next command in the same tick
    EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitSetCh, ch, items[ch])});
  }
  EXPECT_FALSE(e->IsDoneOk());
  Done();
  e->OnStateTimer();
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(e->GetState(), kRecIdle);
  EXPECT_TRUE(DrainQueues().empty());
}

TEST_F(SrvBufCoreTest, CyclesOfTheTwoStarts) {
  Connect();
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2});
  ASSERT_EQ(e->StartNow(items.data(), 0), 0);
  EXPECT_EQ(e->GetCycle(), 5);  // the controller's default (FMNT)
  EXPECT_EQ(EnvSetting.SmplActive, 1);
  EXPECT_EQ(EnvSetting.SmplAxis, 0);
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitStart, 1, 5)});
  e->Stop();
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitStart, 0, 0)});
  ASSERT_EQ(e->StartOnTrigger(items.data(), 0, 5, 0, 0, 0, 0, 0x12345678), 0);
  EXPECT_TRUE(e->IsReadingData());  // trigger setup counts as reading
  EXPECT_EQ(e->GetCycle(), 0);
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitTrgDat, 0x1234, 0x5678)});
  Done();
  e->OnStateTimer();
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitTrgType, 5, 0)});
  Done();
  e->OnStateTimer();
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Cmd(CmdMonitStart, 2, 0)});  // the cycle as given
}

TEST_F(SrvBufCoreTest, ALateRefusalIsNotTakenForTheNextCommandsAnswer) {
  Connect();
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2});
  ASSERT_EQ(e->StartOnTrigger(items.data(), 0, 3, 9, 4, 0, 0x0F, 100), 0);
  e->OnStateTimer();  // 81
  Done();
  e->OnStateTimer();  // on to the mask
  SetMonitSrvCmdFail(0, 1);  // a refusal left over from an earlier command
  e->OnStateTimer();  // 83 goes out
  e->OnStateTimer();
  EXPECT_FALSE(e->IsDoneErr());
  EXPECT_EQ(e->GetState(), kRecMaskWait);
  EXPECT_EQ(DrainQueues(), (std::vector<std::string>{Cmd(CmdMonitDatId, 4, 0), Cmd(CmdMonitTrgMask, 0, 0x0F)}));
  // A refusal of the command itself ends the run with the error flag.
  SetMonitSrvCmdFail(0, 1);
  e->OnStateTimer();
  EXPECT_TRUE(e->IsDoneErr());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  EXPECT_EQ(EnvSetting.SmplAxis, -1);
}

TEST_F(SrvBufCoreTest, LosingTheAxisEndsTheRunWithTheErrorFlag) {
  Connect();
  for (bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "channel setup");
    Engine e(0, QStringLiteral("0"));
    const auto items = Items({2});
    ASSERT_EQ(recording ? e->StartNow(items.data(), 0) : e->SetChannels(items.data()), 0);
    e->OnStateTimer();
    SetAxisCnct(0, 0);
    e->OnStateTimer();
    EXPECT_TRUE(e->IsDoneErr());
    EXPECT_EQ(e->GetState(), kRecIdle);
    EXPECT_EQ(EnvSetting.SmplActive, 0);  // the mark is free for the next recording
    SetAxisCnct(0, 1);
    DrainQueues();
  }
}

TEST_F(SrvBufCoreTest, BlockRepliesAreTakenOnlyAsFarAsTheyArrived) {
  Connect();
  Sup2(1u << 13);
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2, 9});
  ASSERT_EQ(e->StartNow(items.data(), 0), 0);
  e->OnStateTimer();
  Done();
  e->OnStateTimer();
  e->OnStateTimer();
  EXPECT_EQ(DrainQueues(), (std::vector<std::string>{Cmd(CmdMonitStart, 1, 5), Block(0, 512)}));
  // A reply of the link, as it keeps it.
  auto reply = [](uint32_t stated, uint32_t held) {
    const uint8_t req[] = {1, 0x46, 0, 0, 0, 0, 0x02, 0x00};
    std::vector<uint8_t> rep = {1, 0x46, static_cast<uint8_t>(stated >> 8), static_cast<uint8_t>(stated)};
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < held; ++i) {
        const uint32_t v = (c + 1) * 1000 + i;
        rep.insert(rep.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
      }
    ASSERT_EQ(DispatchModbusReply(req, sizeof req, rep.data(), rep.size()), 0);
  };
  // States 512 records but holds 10 per channel: nothing is taken from it.
  reply(512, 10);
  e->OnStateTimer();
  EXPECT_EQ(e->GetRecordsStored(), 0u);
  EXPECT_EQ(e->Sample(0, 11), 0);
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Block(0, 512)});
  // 100 records as stated: taken, and the next block follows.
  reply(100, 100);
  e->OnStateTimer();
  EXPECT_EQ(e->GetRecordsStored(), 100u);
  EXPECT_EQ(e->Sample(0, 99), 1099);
  EXPECT_EQ(e->Sample(1, 0), 2000);
  EXPECT_EQ(e.chart.GetPointCount(1), 100);
  EXPECT_EQ(DrainQueues(), std::vector<std::string>{Block(100, 512)});
  e->Stop();
}

TEST_F(SrvBufCoreTest, PlottedRangeAndUnits) {
  test::RecordingSpec s;
  s.slot[4] = 3;
  s.items[0] = 36;
  s.items[1] = 45;
  s.sample = [](int c, uint32_t j) { return c == 0 ? 0x00010002 : 1000000 * static_cast<int32_t>(j); };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pio.bsmks"));
  test::WriteBytes(path, test::MakeRecording(s));
  Engine e(-1, path);
  ASSERT_EQ(e->LoadBinary(path), 0);
  // Neither PIO nor status channels stretch the vertical bar.
  EXPECT_EQ(e->GetPlottedMinY(), 0.0);
  EXPECT_EQ(e->GetPlottedMaxY(), 0.0);
  EXPECT_EQ(e.chart.ScrollBarY().min, 0);
  EXPECT_EQ(e.chart.ScrollBarY().max, 0);
  // PIO traces come from the recording.
  e->SetPioTrace(0, 0, 0, 10, 3);  // bit 16: set
  e->SetPioTrace(1, 1, 0, 10, 3);  // bit 0: clear
  ASSERT_EQ(e.chart.GetPointCount(8), 3);
  double x = 0, y = 0;
  e.chart.GetPoint(8, 2, &x, &y);
  EXPECT_EQ(y, 13.0);
  e.chart.GetPoint(9, 2, &x, &y);
  EXPECT_EQ(y, 3.0);
  // A unit change re-plots once; an unknown unit does nothing.
  ASSERT_EQ(e->SetChannelItem(2, 1), 0);
  const uint64_t rev0 = e.chart.SeriesRevision();
  e->SetUnitPosPls(1);
  const uint64_t rev1 = e.chart.SeriesRevision();
  EXPECT_GT(rev1, rev0);
  e->SetUnitPosPls(1);
  e->SetUnitPosPls(2);
  EXPECT_EQ(e.chart.SeriesRevision(), rev1);
  e.chart.GetPoint(1, 2, &x, &y);
  EXPECT_EQ(y, 2000000.0);  // pulses
  EXPECT_EQ(e->GetPlottedMaxY(), 2000000.0);
}

}  // namespace
}  // namespace tavi
