// The register controllers' parameter transfers without their window,
// against simulated controllers: the read of the regions, the write with
// the store handshake and the restart, and the ways a transfer is given up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "parameter/EditParaModbusSeq.h"
#include "parameter/ParaDefTbl.h"
#include "parameter/ParaEditData.h"
#include "sim/SimFault.h"
#include "tests/backup/BkupTestUtil.h"
#include "tests/paraedit/SeqRig.h"

namespace tavi {
namespace {

constexpr int kList = 5;
constexpr int kVcmd = 9, kAcmd = 10;  // items of the controller-control region

// What the sequence shows and asks, recorded.
struct FakeUi final : test::StoreAnswers<IEditParaModbusUi> {
  void ShowGauge(int maximum) override { gaugeMax = maximum; }
  void SetGauge(int pos) override { gauge = pos; }
  void XferDone() override { ++done; }
  void XferAborted() override { ++aborted; }
  void XferLost(CEditParaModbusSeq::EStep step) override { lost.push_back(step); }
  void ReadFailed() override { ++readFailed; }
  void MainteRead() override { ++mainteRead; }
  void ShowErr(int code, int axis) override { errs.push_back({code, axis}); }

  int gaugeMax = -1, gauge = -1, done = 0, aborted = 0, readFailed = 0, mainteRead = 0;
  std::vector<CEditParaModbusSeq::EStep> lost;
  std::vector<std::pair<int, int>> errs;
};

class ParaModbusSeq : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterParaDefTbl();
    EnvSetting.ParaWrtAxisMask = 0;
    AxisBusyMask = 0;
  }
  void TearDown() override {
    AxisBusyMask = 0;
    EnvSetting.ParaWrtAxisMask = 0;
    SetParaDefTbl(nullptr);
  }
  // Runs the sequence to its end; a run that stood still tells where the
  // line stood.
  static ::testing::AssertionResult Run(CEditParaModbusSeq& seq, test::SimLine& line) {
    ::testing::AssertionResult r = test::RunSeq(seq, [&line] { return line.server->FramesIn(); });
    if (!r) r << "\n" << line.watch.Text(line.ui);
    return r;
  }
  static void AddNoReply(test::SimLine& line) {
    sim::SFault fault;
    std::string why;
    ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &fault, &why)) << why;
    line.bus.AddFault(fault);
  }

  FakeUi ui;
  CParaEditData data;
  CEditParaModbusSeq seq{ui, data};
};

TEST_F(ParaModbusSeq, ReadTakesTheControllersValues) {
  test::SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  data.BuildOnline(0, false);
  ASSERT_EQ(seq.StartRead(), 0);
  EXPECT_EQ(seq.XferAxis(), 0);
  EXPECT_EQ(AxisBusyMask.load(), 1);
  ASSERT_TRUE(Run(seq, line));
  EXPECT_EQ(ui.done, 1);
  EXPECT_GT(ui.gaugeMax, 0);
  EXPECT_EQ(ui.gauge, ui.gaugeMax);
  // The list holds No. 8 in the unit it shows: the item over 100.
  EXPECT_EQ(data.Rec(kList, 7)->Val * 100, int32_t(ctl.ItemLong(7, kVcmd)));
  EXPECT_EQ(data.Rec(kList, 8)->Val, int32_t(ctl.ItemLong(7, kAcmd)));
  EXPECT_EQ(seq.XferAxis(), -1);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(ui.errs.empty());
}

// The write of two changed items, answered No, then Yes to the restart.
TEST_F(ParaModbusSeq, WriteStoresTheChangedItemsAndAsksForTheRestart) {
  struct {
    bool restart;
    int32_t vcmd, acmd;  // as the list holds them
  } const cases[] = {{false, 250, 50}, {true, 120, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restart);
    test::SimLine line({sim::SAxisConfig{}});
    sim::CSimAxis& ctl = *line.ctls[0];
    FakeUi fresh;
    CParaEditData d;
    CEditParaModbusSeq s(fresh, d);
    d.BuildOnline(0, false);
    ASSERT_EQ(s.StartRead(), 0);
    ASSERT_TRUE(Run(s, line));
    d.Rec(kList, 7)->Val = c.vcmd;
    d.Mark(kList, 7);
    d.Rec(kList, 8)->Val = c.acmd;
    d.Mark(kList, 8);
    d.Pack();
    fresh.restartYes = c.restart;
    s.StartWrite(0, false, false);
    EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 1);
    ASSERT_TRUE(Run(s, line));
    EXPECT_EQ(ctl.ItemLong(7, kVcmd), uint32_t(c.vcmd * 100));
    EXPECT_EQ(ctl.ItemLong(7, kAcmd), uint32_t(c.acmd));
    EXPECT_EQ(ctl.Stores(), 1);
    EXPECT_EQ(fresh.asked, 1);
    EXPECT_EQ(fresh.told, c.restart ? 0 : 1);
    EXPECT_EQ(fresh.stored, std::vector<bool>{c.restart});
    // The restart comes at the end of the tick that asked for it.
    EXPECT_EQ(fresh.restarts, c.restart ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(AxisBusyMask.load(), 0);
    EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
    EXPECT_TRUE(fresh.errs.empty());
  }
}

TEST_F(ParaModbusSeq, NothingChangedSendsNothing) {
  test::SimLine line({sim::SAxisConfig{}});
  data.BuildOnline(0, false);
  ASSERT_EQ(seq.StartRead(), 0);
  ASSERT_TRUE(Run(seq, line));
  data.Pack();
  seq.StartWrite(0, false, false);
  EXPECT_EQ(seq.Step(), CEditParaModbusSeq::EStep::kIdle);
  EXPECT_EQ(ui.done, 2);
  EXPECT_EQ(ui.asked, 0);
  EXPECT_EQ(line.ctls[0]->Stores(), 0);
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
}

// Every way out leaves the axis free and the sequence idle.
TEST_F(ParaModbusSeq, AGivenUpTransferEndsCleanly) {
  enum class When { Read, Write };
  struct {
    const char* name;
    When when;
    bool storeNeverReady;
    bool drop;
    bool lost;  // else stalled: error 769
  } const cases[] = {
      {"axis dropped while reading", When::Read, false, true, true},
      {"axis dropped while writing", When::Write, false, true, true},
      {"store never ready", When::Write, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SAxisConfig cfg;
    cfg.StoreNeverReady = c.storeNeverReady;
    test::SimLine line({cfg}, test::kGiveUpSoonMs);
    FakeUi fresh;
    CParaEditData d;
    CEditParaModbusSeq s(fresh, d);
    // Long enough for the link to give the axis up first.
    s.SetStallLimitMs(c.storeNeverReady ? 400 : 3000);
    d.BuildOnline(0, false);
    if (c.when == When::Read && c.drop) AddNoReply(line);
    ASSERT_EQ(s.StartRead(), 0);
    ASSERT_TRUE(Run(s, line));
    if (c.when == When::Write) {
      d.Rec(kList, 7)->Val = 150;
      d.Mark(kList, 7);
      d.Pack();
      if (c.drop) AddNoReply(line);
      s.StartWrite(0, false, false);
      ASSERT_TRUE(Run(s, line));
    }
    if (c.lost) {
      ASSERT_EQ(fresh.lost.size(), 1u);
      using S = CEditParaModbusSeq::EStep;
      const S step = fresh.lost[0];
      if (c.when == When::Read)
        EXPECT_TRUE(step == S::kReadStart || step == S::kReadWait) << static_cast<int>(step);
      else
        EXPECT_TRUE(step >= S::kWrite && step <= S::kStoreDone) << static_cast<int>(step);
      EXPECT_TRUE(fresh.errs.empty());
    } else {
      EXPECT_TRUE(fresh.lost.empty());
      ASSERT_EQ(fresh.errs.size(), 1u);
      EXPECT_EQ(fresh.errs[0].first, int(kErrRecvTimeout));
      EXPECT_EQ(fresh.aborted, 1);
      EXPECT_EQ(fresh.readFailed, 0) << "a write that stalls leaves the window open";
      EXPECT_TRUE(d.Modified) << "nothing was stored: the changes stay";
    }
    EXPECT_EQ(fresh.asked, 0);
    EXPECT_EQ(s.Step(), CEditParaModbusSeq::EStep::kIdle);
    EXPECT_EQ(s.XferAxis(), -1);
    EXPECT_EQ(AxisBusyMask.load(), 0);
    EXPECT_EQ(EnvSetting.ParaWrtAxisMask, 0);
  }
}

}  // namespace
}  // namespace tavi
