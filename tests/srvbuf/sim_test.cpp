// The engine end to end: the simulator's recorder on a pseudo-terminal,
// the real port object, queues, communication thread and reply handlers on
// the other side. The test steps the engine's state machine as fast as the
// replies come (simulated time) instead of waiting for its 50 ms timer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "SimRecorderRig.h"
#include "SrvBufTestUtil.h"
#include "common/ErrCodes.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

using sim::SRecCmd;
using test::Engine;
using test::Items;
using test::PumpUntil;
using test::QuietEnv;

constexpr uint32_t kWaitMs = test::kRigWaitMs;
using test::Frame;

class SrvBufSimTest : public test::SimRecorderRig {
 public:
  static sim::SAxisConfig Config(int channels) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Channels = channels;
    c.Recorder.Cycle = 1;
    return c;
  }
  // Runs the engine until cond() holds.
  bool RunUntil(Engine& e, const std::function<bool()>& cond, uint32_t ms = kWaitMs) {
    return PumpUntil(cond, ms, [&] { e->OnStateTimer(); });
  }
  // The channel setup every recording starts with; the recorder's log is
  // cleared after it.
  void SetUpChannels(Engine& e, const std::array<int16_t, 8>& items) {
    ASSERT_EQ(e->SetChannels(items.data()), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
    ASSERT_TRUE(e->IsDoneOk());
    Rec().ClearCommands();
  }
  // Every stored sample is the simulator's (items the axis's own motion
  // does not give: a counting pattern that tells the channels apart).
  void ExpectSamples(Engine& e, const std::array<int16_t, 8>& items, uint32_t pio = 0) {
    for (int c = 0; c < e->GetChannelCount(); ++c)
      for (uint32_t j = 0; j < e->GetRecordsStored(); ++j) {
        const int32_t want = items[c] == 0 ? 0 : sim::CSimRecorder::Value(items[c], c, j, pio);
        if (e->Sample(c, j) != want) {
          ADD_FAILURE() << "channel " << c << " record " << j << ": " << e->Sample(c, j) << " for " << want;
          return;
        }
      }
  }
  // A register read through the link, as the windows ask for items.
  int32_t ReadItem(MapItemRef it) {
    uint16_t addr = 0, len = 0;
    GetMapItemSpan(0, it.Area, it.Item, 0, &addr, &len);
    SetRegReadRcvd(0, 0);
    SetWatchRegAddr(0, static_cast<uint16_t>(addr + len - 1));
    EXPECT_EQ(ModbusReadRegisters(0, addr, len, 0), 0);
    EXPECT_TRUE(test::WaitFor([] { return IsRegReadRcvd(0) == 1; }, 2000));
    int32_t v = 0;
    GetMapItemLong(0, it.Area, it.Item, 0, &v);
    return v;
  }
};

TEST_F(SrvBufSimTest, ChannelSetupOnTwoFourAndEightChannels) {
  for (int channels : {2, 4, 8}) {
    SCOPED_TRACE(channels);
    Start(Config(channels));
    Engine e(0, QStringLiteral("0"));
    const auto items = Items({2, 5, 6, 9, 10, 3, 4, 7});
    ASSERT_EQ(e->SetChannels(items.data()), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
    EXPECT_TRUE(e->IsDoneOk());
    std::vector<SRecCmd> want = {{0x16, 0, 0}};
    for (int c = 0; c < channels; ++c) want.push_back({0x15, uint16_t(c), uint16_t(items[c])});
    EXPECT_EQ(Rec().Commands(), want);
    for (int c = 0; c < channels; ++c) EXPECT_EQ(Rec().Item(c), items[c]);
  }
}

// A controller comes up from a restart with the buffer of the monitoring
// mode its parameters hold (FMNT's low nibble: 1 four channels, 2 eight);
// other modes keep the buffer it had. Configured records stay when they fit.
TEST_F(SrvBufSimTest, ARestartShapesTheBufferByTheMonitoringMode) {
  const struct {
    int channels, records, mode;
    uint32_t wantChannels, wantRecords;
  } cases[] = {
      {2, 0, 0, 2, 60000}, {2, 0, 1, 4, 30000}, {2, 0, 2, 8, 15000},
      {4, 4000, 1, 4, 4000}, {4, 4000, 2, 8, 4000}, {8, 0, 3, 8, 15000}, {4, 20000, 2, 8, 15000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, mode " << c.mode);
    sim::SAxisConfig cfg = Config(c.channels);
    cfg.Recorder.Records = c.records;
    Start(cfg);
    Ctl()->SetItemLong(mi::FMNT.Area, mi::FMNT.Item, 0, (1u << 16) | uint32_t(c.mode));
    const int resets = Ctl()->SoftResets();
    ASSERT_EQ(ModbusMakerCommand(0, CmdReset, 1, 0, 0, 0, 1), 0);
    ASSERT_TRUE(test::WaitFor([&] { return Ctl()->SoftResets() == resets + 1; }, 2000));
    const uint32_t mnmx = uint32_t(ReadItem(mi::MNMX));
    EXPECT_EQ(mnmx & 0xFF, c.wantChannels);
    EXPECT_EQ(mnmx >> 16, c.wantRecords);
    EXPECT_EQ(uint32_t(ReadItem(mi::MNPS)), 2048u / c.wantChannels);
  }
}

TEST_F(SrvBufSimTest, ARefusedThirdChannelEndsTheSetup) {
  Start(Config(4));
  Rec().RefuseAt(0x15, 3);
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2, 5, 6, 9});
  ASSERT_EQ(e->SetChannels(items.data()), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
  EXPECT_TRUE(e->IsDoneErr());
  RunUntil(e, [] { return false; }, 200);  // nothing more goes out
  EXPECT_EQ(Rec().Commands(), (std::vector<SRecCmd>{{0x16, 0, 0}, {0x15, 0, 2}, {0x15, 1, 5}, {0x15, 2, 6}}));
}

TEST_F(SrvBufSimTest, RegisterPathChunksPagesAndEnd) {
  sim::SAxisConfig cfg = Config(2);
  cfg.ReadLimit = 253;  // chunks of 62 records
  cfg.Recorder.Pages = 2;
  cfg.Recorder.Records = 3000;
  Start(cfg);
  Engine e(0, QStringLiteral("0"));
  EXPECT_EQ(e->Geometry().QntRcrdChunk, 62);
  const auto items = Items({12, 13});
  SetUpChannels(e, items);
  ASSERT_EQ(e->StartNow(items.data(), 0), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
  RunUntil(e, [] { return false; }, 50);  // a few counts of none
  EXPECT_TRUE(Frames(3).empty());
  Rec().Advance(100);  // MNRC 100
  ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() == 100; }));
  RunUntil(e, [] { return false; }, 50);
  const std::vector<Frame> first = Frames(3);
  ASSERT_EQ(first.size(), 4u);
  const uint32_t want[4][2] = {{0xD000, 124}, {0xD800, 124}, {0xD07C, 76}, {0xD87C, 76}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(first[i].start, want[i][0]) << i;
    EXPECT_EQ(first[i].count, want[i][1]) << i;
  }
  EXPECT_EQ(e->GetRecordsReady(), 100u);
  // The rest of two page windows: a chunk cut at the window end, command
  // 23, the reads back at the window bases, and the end after 2 pages.
  Rec().Advance(5000);
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(e->GetRecordsStored(), 2048u);
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  // After the first 100 records the chunks of 62 end at 968: the chunk
  // there holds 56 records, the next reads start at the window bases; the
  // second window's last chunk holds 32.
  const std::vector<Frame> all = Frames(3);
  size_t cut = 0;
  while (cut < all.size() && !(all[cut].start == 0xD000 + 2 * 968 && all[cut].count == 112)) ++cut;
  ASSERT_LT(cut + 3, all.size());
  EXPECT_EQ(all[cut + 1].start, 0xD800 + 2 * 968u);
  EXPECT_EQ(all[cut + 2].start, 0xD000u);
  EXPECT_EQ(all[cut + 2].count, 124u);
  EXPECT_EQ(all[all.size() - 2].start, 0xD000 + 2 * 992u);
  EXPECT_EQ(all.back().count, 64u);
  EXPECT_EQ(Rec().Commands(), (std::vector<SRecCmd>{{0x16, 1, 1}, {0x17, 1, 0}}));
  ExpectSamples(e, items);
}

TEST_F(SrvBufSimTest, BlockReadsFollowEachOtherWithShortAndEmptyReplies) {
  sim::SAxisConfig cfg = Config(2);
  cfg.Recorder.Records = 2000;
  cfg.Recorder.Sup2 = 1u << 13;
  Start(cfg);
  // The ports as the controller reports them, kept by its live status.
  Ctl()->SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 0x0005, 0);
  Ctl()->SetLiveBits(sim::CSimAxis::LiveItem::Dopm, 0x0102, 0);
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({12, 36});
  SetUpChannels(e, items);
  ASSERT_EQ(e->StartNow(items.data(), 0), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
  Rec().Advance(700);
  ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() == 700; }));
  // Reads at record 700 answered empty while nothing is new: the read there
  // goes again.
  auto readsAt700 = [&] {
    size_t n = 0;
    for (const Frame& f : Frames(0x46)) n += f.start == 700 ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(RunUntil(e, [&] { return readsAt700() >= 3; })) << readsAt700() << " reads at record 700";
  Rec().Advance(5000);
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(e->GetRecordsStored(), 2000u);
  EXPECT_EQ(e->GetRecordsReady(), 0u);
  std::vector<uint32_t> starts;
  for (const Frame& f : Frames(0x46)) {
    EXPECT_EQ(f.count, 512u);
    if (starts.empty() || starts.back() != f.start) starts.push_back(f.start);
  }
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 512, 700, 1212, 1724}));
  EXPECT_TRUE(Frames(3).empty());  // no register reads, no pages
  EXPECT_EQ(Rec().Commands(), (std::vector<SRecCmd>{{0x16, 1, 1}}));
  ExpectSamples(e, items, 0x00050102);
}

TEST_F(SrvBufSimTest, BlockReadsOfFourAndEightChannels) {
  for (int channels : {4, 8}) {
    SCOPED_TRACE(channels);
    sim::SAxisConfig cfg = Config(channels);
    cfg.Recorder.Records = 700;
    cfg.Recorder.Sup2 = 1u << 13;
    Start(cfg);
    Rec().Advance(1);  // nothing: the clock starts with the recording
    Engine e(0, QStringLiteral("0"));
    const auto items = Items({12, 0, 9, 13, 0, 0, 6, 7});
    SetUpChannels(e, items);
    ASSERT_EQ(e->StartNow(items.data(), 0), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
    Rec().Advance(1000);
    ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
    EXPECT_TRUE(e->IsDoneOk());
    EXPECT_EQ(e->GetRecordsStored(), 700u);
    EXPECT_EQ(Frames(0x46).front().count, 1024u >> (channels == 4 ? 2 : 3));
    ExpectSamples(e, items);
  }
}

TEST_F(SrvBufSimTest, BlockReplyFaults) {
  struct Case {
    const char* what;
    std::function<void(SrvBufSimTest&)> fault;
    bool ok;
  } cases[] = {
      {"no records", [](SrvBufSimTest& t) { t.Rec().SetBlockFault(sim::BlockFault::Zero, 2); }, true},
      {"bad CRC", [](SrvBufSimTest& t) { t.bus->AddFault({sim::FaultKind::BadCrc, 1, 0x46, 1}); }, true},
      {"no reply", [](SrvBufSimTest& t) { t.bus->AddFault({sim::FaultKind::NoReply, 1, 0x46, 1}); }, true},
      {"more records than asked", [](SrvBufSimTest& t) { t.Rec().SetBlockFault(sim::BlockFault::Over, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SAxisConfig cfg = Config(2);
    cfg.Recorder.Records = 1200;
    cfg.Recorder.Sup2 = 1u << 13;
    Start(cfg);
    Engine e(0, QStringLiteral("0"));
    const auto items = Items({12, 13});
    SetUpChannels(e, items);
    ASSERT_EQ(e->StartNow(items.data(), 0), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
    Rec().Advance(5000);
    c.fault(*this);
    ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
    EXPECT_EQ(e->IsDoneOk(), c.ok);
    EXPECT_EQ(e->IsDoneErr(), !c.ok);
    EXPECT_EQ(EnvSetting.SmplActive, 0);
    if (c.ok) {
      EXPECT_EQ(e->GetRecordsStored(), 1200u);
      ExpectSamples(e, items);
    } else {
      EXPECT_EQ(ui.ErrorCount(), 1u);  // the link refused the reply and said so
    }
  }
}

TEST_F(SrvBufSimTest, TriggerSetupCommands) {
  struct Case {
    const char* what;
    uint16_t kind, cond, datId;
    int32_t mask, data;
    bool preTrgBit;
    std::vector<SRecCmd> want;
  } cases[] = {
      {"input function", 1, 1, 7, 0, 0, false, {{0x51, 7, 0}, {0x50, 1, 1}, {0x16, 2, 3}}},
      {"output function, pre-trigger records", 2, 2, 9, 0, 0, true,
       {{0x51, 9, 0}, {0x50, 2, 2}, {0x54, 0, 20}, {0x16, 2, 3}}},
      {"word with a mask", 3, 9, 5, 0x00F0, 0x30, true,
       {{0x51, 5, 0}, {0x53, 0, 0x00F0}, {0x52, 0, 0x30}, {0x50, 3, 9}, {0x54, 0, 20}, {0x16, 2, 3}}},
      {"word without a mask", 3, 7, 5, 0x00F0, 0x30, false,
       {{0x51, 5, 0}, {0x52, 0, 0x30}, {0x50, 3, 7}, {0x16, 2, 3}}},
      {"double word", 4, 12, 2, -1, -2, false,
       {{0x51, 2, 0}, {0x53, 0xFFFF, 0xFFFF}, {0x52, 0xFFFF, 0xFFFE}, {0x50, 4, 12}, {0x16, 2, 3}}},
      {"time", 5, 0, 0, 0, 0x12345678, false, {{0x52, 0x1234, 0x5678}, {0x50, 5, 0}, {0x16, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SAxisConfig cfg = Config(2);
    cfg.Recorder.Sup2 = (1u << 31) | (c.preTrgBit ? 1u << 12 : 0);
    Start(cfg);
    Engine e(0, QStringLiteral("0"));
    const auto items = Items({2});
    SetUpChannels(e, items);
    ASSERT_EQ(e->StartOnTrigger(items.data(), 3, c.kind, c.cond, c.datId, 20, c.mask, c.data), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsWaiting() || e->IsDoneErr(); }));
    EXPECT_EQ(Rec().Commands(), c.want);
    e->Stop();
  }
}

TEST_F(SrvBufSimTest, TriggeredRecordingKeepsRecordsBeforeTheTrigger) {
  sim::SAxisConfig cfg = Config(2);
  cfg.Recorder.Sup2 = (1u << 31) | (1u << 12);
  cfg.Recorder.Records = 300;
  cfg.Recorder.Pages = 1;
  Start(cfg);
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({12, 13});
  SetUpChannels(e, items);
  ASSERT_EQ(e->StartOnTrigger(items.data(), 2, 1, 1, 7, 10, 0, 0), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsWaiting(); }));
  EXPECT_TRUE(ReadItem(mi::STAT) & (1 << 25));  // waiting for the trigger
  Rec().Advance(100);  // 50 records of 2 ms go by
  EXPECT_EQ(e->GetRecordsStored(), 0u);
  Rec().Trigger();
  Rec().Advance(1000);
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(e->GetRecordsStored(), 300u);
  EXPECT_EQ(ReadItem(mi::MRCT), 10);  // the trigger's record: 10 kept before it
  EXPECT_FALSE(ReadItem(mi::STAT) & (1 << 21));  // full: no longer recording
  ExpectSamples(e, items);
}

TEST_F(SrvBufSimTest, TimeTriggerFiresAtItsTime) {
  sim::SAxisConfig cfg = Config(2);
  cfg.Recorder.Sup2 = 1u << 31;
  cfg.Recorder.Records = 100;
  cfg.Recorder.Pages = 1;
  Start(cfg);
  ASSERT_EQ(ModbusMakerCommand(0, CmdSetRtc, 0x1000, 0x0000, 0, 0, 0), 0);  // the clock at 0x10000000 s
  ASSERT_TRUE(test::WaitFor([] { return IsRtcSetDone(0) == 1; }, 2000));
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({9});
  SetUpChannels(e, items);
  ASSERT_EQ(e->StartOnTrigger(items.data(), 1, 5, 0, 0, 0, 0, 0x10000003), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsWaiting(); }));
  Rec().Advance(2999);
  EXPECT_TRUE(Rec().IsWaiting());
  Rec().Advance(1);
  EXPECT_TRUE(Rec().IsRecording());
  EXPECT_TRUE(ReadItem(mi::STAT) & (1 << 21));
  EXPECT_EQ(static_cast<uint32_t>(ReadItem(mi::MTIM)), 0x10000003u);
  Rec().Advance(1000);
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }));
  EXPECT_TRUE(e->IsDoneOk());
  ExpectSamples(e, items);
}

TEST_F(SrvBufSimTest, ASimulatorStoppedMidRunGivesTheErrorFlagAndFreesTheMark) {
  sim::SAxisConfig cfg = Config(2);
  cfg.Recorder.Records = 3000;
  Start(cfg);  // the program's reply time-out: a busy machine's replies come in it
  Engine e(0, QStringLiteral("0"));
  const auto items = Items({2});
  SetUpChannels(e, items);
  ASSERT_EQ(e->StartNow(items.data(), 0), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
  Rec().Advance(200);
  ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() >= 100; }));
  server->Stop();
  // The read on the line is given up after its tries' time-outs.
  ASSERT_TRUE(RunUntil(e, [&] { return e->IsDoneOk() || e->IsDoneErr(); }, 3 * test::kProgramReplyMs + kWaitMs));
  EXPECT_TRUE(e->IsDoneErr());
  EXPECT_FALSE(e->IsDoneOk());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  EXPECT_EQ(EnvSetting.SmplAxis, -1);
}

}  // namespace
}  // namespace tavi
