// The maintenance thresholds' transfers against the simulated controller:
// reading them, writing one as a parameter that the controller stores, and
// a write that cannot be queued.
#include <gtest/gtest.h>

#include "alarm/mainte/MainteRules.h"
#include "alarm/mainte/MainteSeq.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "tests/mainte/MainteRig.h"

namespace tavi::test {
namespace {

class MainteSeqTest : public MainteRig {
 protected:
  // The link is left to each test to start, because one of them needs it absent.
  sim::CSimAxis& Controller(sim::SAxisConfig c = {}) {
    c.Station = 1;
    c.MainteValues = true;
    sim::CSimAxis& a = bus.AddAxis(c);
    InstallSimMap(0, a);
    return a;
  }
  // The sequence advances only when Tick is called, so the wait condition itself drives it. A
  // negative result ends the wait early; after a timeout the last result is returned and the
  // caller's comparison fails.
  int Run(CMainteTargetSeq& seq, int until, uint32_t ms = 5000) {
    int r = CMainteTargetSeq::kRunning;
    PumpUntil(
        [&] {
          r = seq.Tick();
          return r == until || r < 0;
        },
        ms);
    return r;
  }
  static uint32_t Image(int area, int item) {
    int32_t v = 0;
    GetMapItemLong(0, area, item, 0, &v);
    return uint32_t(v);
  }
};

TEST_F(MainteSeqTest, ThresholdsAreReadIntoTheImage) {
  sim::CSimAxis& a = Controller();
  a.SetItemLong(8, 101, 0, 77);
  StartLink();
  CMainteTargetSeq seq(0);
  seq.StartRead();
  EXPECT_EQ(Run(seq, CMainteTargetSeq::kTargetsRead), CMainteTargetSeq::kTargetsRead);
  EXPECT_EQ(Image(8, 101), 77u);
  EXPECT_EQ(Image(7, 58), 5000000u);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  EXPECT_EQ(seq.State(), CMainteTargetSeq::EStep::kIdle);
  // The gauge goes after a pause, on a later tick.
  EXPECT_TRUE(seq.GaugeVisible());
  // Ticking must go on after the sequence is idle, or the gauge would stay visible.
  EXPECT_TRUE(PumpUntil([&] { return seq.Tick(), !seq.GaugeVisible(); }, 1000));
}

TEST_F(MainteSeqTest, AThresholdIsWrittenStoredAndReadBack) {
  sim::SAxisConfig c;
  c.StoreBusyMs = 150;  // busy for a few status polls
  sim::CSimAxis& a = Controller(c);
  StartLink();
  CMainteTargetSeq seq(0);
  seq.StartWrite(kTargetOdot, 1000);
  // The axis is marked as being written by StartWrite itself, before the first Tick.
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask & 1, 1);
  bool busySeen = false;
  int r = CMainteTargetSeq::kRunning;
  PumpUntil(
      [&] {
        r = seq.Tick();
        // The busy bit is clear again at the end, so it has to be sampled after every tick.
        busySeen = busySeen || (AxisBusyMask.load() & 1);
        return r != CMainteTargetSeq::kRunning;
      },
      5000);
  // A successful write ends with this result too, since the thresholds are read again after the
  // store.
  EXPECT_EQ(r, CMainteTargetSeq::kTargetsRead);
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(a.ItemLong(7, 59), 1000u);
  EXPECT_EQ(a.Stores(), 1);
  EXPECT_EQ(Image(7, 59), 1000u);
  EXPECT_TRUE(seq.RestartPending());
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask & 1, 0);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  EXPECT_GE(seq.GaugePos(), 5);  // the gauge went on from the write
}

TEST_F(MainteSeqTest, AWriteThatCannotBeQueuedFreesTheAxis) {
  Controller();
  // No communication thread: the bulk queue fills up.
  for (size_t n : {1000, 100, 10, 1}) {
    const std::string chunk = std::string(n, 'A') + '\x03';  // ends as a request does
    while (CommUnit().PushBulk(chunk.data(), chunk.size()) == 0) {
    }
  }
  CMainteTargetSeq seq(0);
  seq.StartWrite(kTargetTmct, 5);
  EXPECT_EQ(seq.Tick(), CMainteTargetSeq::kWriteFailed);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask & 1, 0);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  EXPECT_EQ(seq.State(), CMainteTargetSeq::EStep::kIdle);
  // The filler must not stay queued for the next user of CommUnit().
  CommUnit().ClearQueues();
}

TEST_F(MainteSeqTest, TheAxisDroppingEndsTheWrite) {
  sim::SAxisConfig c;
  // The store never completes, so the sequence is still waiting when the axis is dropped.
  c.StoreNeverReady = true;
  Controller(c);
  StartLink();
  CMainteTargetSeq seq(0);
  seq.StartWrite(kTargetTmct, 5);
  // The comparison relies on the steps being declared in the order they run.
  ASSERT_TRUE(PumpUntil([&] { return seq.Tick(), seq.State() >= CMainteTargetSeq::EStep::kStatBeforeSave; }, 3000));
  SetAxisCnct(0, 0);
  // The very next tick must notice the loss and release both masks, without waiting for a
  // deadline.
  EXPECT_EQ(seq.Tick(), CMainteTargetSeq::kLost);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask & 1, 0);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

}  // namespace
}  // namespace tavi::test
