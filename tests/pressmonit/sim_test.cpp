// The press monitor engine end to end against the simulator's press
// recorder over a pseudo-terminal. The test steps the engine's state
// machine as fast as the replies come (simulated time) instead of waiting
// for its 50 ms timer.
#include <gtest/gtest.h>

#include "PrssMonitTestUtil.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "record/MonitShared.h"
#include "sim/SimFault.h"
#include "tests/srvbuf/SimRecorderRig.h"

namespace tavi {
namespace {

using sim::SRecCmd;
using test::PrssEngine;
using test::PumpUntil;
using Cmds = std::vector<SRecCmd>;

// A test calls Start with a configuration, gets an engine from Ready, and then moves two things by
// hand. Rec().Advance lets the recorder's simulated time pass, and RunUntil steps the engine until
// it has caught up.
class PrssMonitSimTest : public test::SimRecorderRig {
 public:
  // The value of sup2 picks how the samples are read: 1 << 13 gives block reads, the default 0
  // register reads.
  static sim::SAxisConfig Config(uint32_t sup2 = 0, int records = 1200) {
    sim::SAxisConfig c = test::PressConfig();
    c.Recorder.Records = records;
    c.Recorder.Sup2 = sup2;
    return c;
  }
  bool RunUntil(PrssEngine& e, const std::function<bool()>& cond, uint32_t ms = test::kRigWaitMs) {
    return PumpUntil(cond, ms, [&] { e->OnStateTimer(); });
  }
  // Idle says that the run is over, not how it ended, so callers check IsDoneOk or IsDoneErr next.
  bool RunToEnd(PrssEngine& e) {
    return RunUntil(e, [&] { return e->GetState() == kRecIdle; });
  }
  // An engine of axis 0 with position, load, current and PIO, its
  // channels set up in the controller; the recorder's log cleared after.
  std::unique_ptr<PrssEngine> Ready() {
    auto p = std::make_unique<PrssEngine>(0, QStringLiteral("0"));
    PrssEngine& e = *p;
    const int items[4] = {2, 8, 7, 45};
    for (int c = 0; c < 4; ++c) e->SetChannelItem(items[c], c);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(e->StartChannelSetup(), 0);
    EXPECT_TRUE(RunToEnd(e));
    EXPECT_TRUE(e->IsDoneOk());
    // Drops the commands of the channel setup, so that a test can compare the whole log with what
    // its own start sent.
    Rec().ClearCommands();
    return p;
  }
  // Compares the stored records with the recorder's formula and stops at the first difference, as
  // 4 channels of 1200 records could otherwise report 4800 failures. With no records stored it
  // compares nothing, so callers check the count first.
  void ExpectPressSamples(PrssEngine& e) {
    const SMonitPrssDat& d = *e->GetDat();
    for (int c = 0; c < 4; ++c)
      for (uint32_t j = 0; j < d.RcrdStored; ++j) {
        const int32_t want = sim::CSimRecorder::PressValue(d.ChItem[c], c, j, 0);
        if (d.Smpl[c][j] != want) {
          ADD_FAILURE() << "channel " << c << " record " << j << ": " << d.Smpl[c][j] << " for " << want;
          return;
        }
      }
  }
};

TEST_F(PrssMonitSimTest, RecordNowOnBothPaths) {
  for (bool block : {false, true}) {
    SCOPED_TRACE(block ? "block reads" : "register reads");
    Start(Config(block ? 1u << 13 : 0));
    auto p = Ready();
    PrssEngine& e = *p;
    ASSERT_EQ(e->StartNow(), 0);
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
    Rec().Advance(600);  // 300 records of 2 ms
    ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() >= 300; }));
    // 1200 records of 2 ms take 2400 ms and 600 have passed, so this runs well beyond the end.
    Rec().Advance(5000);
    ASSERT_TRUE(RunToEnd(e));
    EXPECT_TRUE(e->IsDoneOk());
    EXPECT_EQ(e->GetRecordsStored(), 1200u);
    EXPECT_EQ(EnvSetting.SmplActive, 0);
    // The path that was not chosen must leave no frames: no 3 with block reads, no 0x46 with
    // register reads.
    EXPECT_EQ(Frames(block ? 3 : 0x46).size(), 0u);
    ExpectPressSamples(e);
    // The press reaches its workpiece: the load rises.
    EXPECT_GT(e->GetDat()->Smpl[1][550], 0);
    // Both paths send the same start. The register path alone adds the two 0x17 commands.
    const Cmds want = block ? Cmds{{0x16, 1, 2}} : Cmds{{0x16, 1, 2}, {0x17, 1, 0}, {0x17, 2, 0}};
    EXPECT_EQ(Rec().Commands(), want);
  }
}

TEST_F(PrssMonitSimTest, RecordOnEachTriggerKind) {
  struct Case {
    const char* what;
    uint16_t datType, trgType, datId;
    uint32_t data;
  } cases[] = {
      {"input function", 1, 1, 7, 0},
      {"word over", 3, 3, 0, 0xFFFF},
      {"double word under with a mask", 4, 9, 0, 0x80000000},
      {"time", 5, 0, 0, 0xFFFFFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(Config(1u << 12, 600));
    auto p = Ready();
    PrssEngine& e = *p;
    e->SetDatType(c.datType);
    e->SetTrgType(c.trgType);
    e->SetDatId(c.datId);
    e->SetTrgDat(c.data);
    e->SetSetBTrg(10);
    ASSERT_EQ(e->StartOnTrigger(), 0);
    // An error also ends the wait, so a refused setting fails at the next line instead of using up
    // the whole waiting time.
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsWaiting() || e->IsDoneErr(); }));
    ASSERT_FALSE(e->IsDoneErr());
    // The second number tells the starts apart: 2 waits for the trigger, 1 records at once. The 10
    // records before the trigger must be sent ahead of the start.
    EXPECT_EQ(Rec().Commands().back(), (SRecCmd{0x16, 2, 2}));
    EXPECT_EQ(Rec().Commands()[Rec().Commands().size() - 2], (SRecCmd{0x54, 0, 10}));
    Rec().Trigger();
    Rec().Advance(5000);
    ASSERT_TRUE(RunToEnd(e));
    EXPECT_TRUE(e->IsDoneOk());
    EXPECT_EQ(e->GetRecordsStored(), 600u);
    ExpectPressSamples(e);
  }
}

TEST_F(PrssMonitSimTest, StopEndsTheRecording) {
  // 3000 records last 6 s, so the recording is still going when Stop comes after 100 ms.
  Start(Config(0, 3000));
  auto p = Ready();
  PrssEngine& e = *p;
  ASSERT_EQ(e->StartNow(), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
  Rec().Advance(100);
  ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() >= 50; }));
  e->Stop();
  // The flag and the sampling mark change within Stop itself, before another step. The recorder
  // needs further steps, since the stop command has yet to reach it.
  EXPECT_TRUE(e->IsDoneOk());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
  ASSERT_TRUE(RunUntil(e, [&] { return !Rec().IsRecording(); }));
  EXPECT_EQ(Rec().Commands().back(), (SRecCmd{0x16, 0, 0}));
}

TEST_F(PrssMonitSimTest, ARefusedCommandEndsWithTheErrorFlag) {
  struct Case {
    int cmd;
    // 0x52 belongs to a start on trigger. 0x17 is sent with register reads, which Config(0, 1200)
    // selects.
    bool trigger;
  } cases[] = {{0x16, false}, {0x52, true}, {0x17, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    Start(Config(0, 1200));
    auto p = Ready();
    PrssEngine& e = *p;
    Rec().RefuseAt(c.cmd, 1);
    e->SetDatType(5);
    ASSERT_EQ(c.trigger ? e->StartOnTrigger() : e->StartNow(), 0);
    // A refused start never gets to recording, so idle has to end this wait as well.
    ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording() || e->GetState() == kRecIdle; }));
    Rec().Advance(5000);
    ASSERT_TRUE(RunToEnd(e));
    EXPECT_TRUE(e->IsDoneErr());
    EXPECT_EQ(EnvSetting.SmplActive, 0);
  }
}

TEST_F(PrssMonitSimTest, ASimulatorStoppedMidRunGivesTheErrorFlagAndFreesTheMark) {
  Start(Config(0, 3000));
  auto p = Ready();
  PrssEngine& e = *p;
  e->SetWaitLimitMs(3000);
  ASSERT_EQ(e->StartNow(), 0);
  ASSERT_TRUE(RunUntil(e, [&] { return Rec().IsRecording(); }));
  Rec().Advance(200);
  ASSERT_TRUE(RunUntil(e, [&] { return e->GetRecordsStored() >= 100; }));
  server->Stop();
  // No more replies come, so the engine has to reach idle without them and still give back the
  // sampling mark.
  ASSERT_TRUE(RunToEnd(e));
  EXPECT_TRUE(e->IsDoneErr());
  EXPECT_EQ(EnvSetting.SmplActive, 0);
}

TEST_F(PrssMonitSimTest, AStartWhileTheServoMonitorSamplesIsRefused) {
  Start(Config());
  auto p = Ready();
  PrssEngine& e = *p;
  // The mark belongs to axis 3 while the engine is on axis 0. Both kinds of start must fail and
  // leave the mark with its holder.
  TakeSamplingMark(3);  // the servo monitor of another axis records
  EXPECT_EQ(e->StartNow(), -1);
  e->SetDatType(1);
  EXPECT_EQ(e->StartOnTrigger(), -1);
  EXPECT_TRUE(SamplingMarkHeldBy(3));
  ReleaseSamplingMark();
  EXPECT_EQ(e->StartNow(), 0);
  // Gives back the mark that the successful start took, as it lives in the global EnvSetting and
  // would outlast this test.
  e->Stop();
}

}  // namespace
}  // namespace tavi
