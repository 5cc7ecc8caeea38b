// One job at a time holds an axis, and the replies to a job's requests are
// its own: the hold's rules, the tag a request carries through the queues,
// and the flags its reply raises.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LinkTestUtil.h"
#include "data/AxisHold.h"
#include "data/RegMap.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(AxisHold, OneHoldAtATimeAndOnlyItFreesTheAxis) {
  test::ResetLinkState();
  CAxisHold first, second;
  ASSERT_TRUE(first.Take(3));
  EXPECT_TRUE(first.Take(3));  // its own already
  EXPECT_FALSE(second.Take(3));
  second.Free(3);  // not its axis: nothing
  EXPECT_TRUE(IsAxisBusy(3));
  EXPECT_EQ(AxisHolder(3), first.Tag());
  first.Free(3);
  EXPECT_FALSE(IsAxisBusy(3));
  ASSERT_TRUE(second.Take(3));
  // Marked busy by somebody without a hold: nobody takes it.
  AxisBusyMask.fetch_or(1 << 5);
  EXPECT_FALSE(first.Take(5));
  AxisBusyMask.fetch_and(~(1 << 5));
  {
    CAxisHold gone;
    ASSERT_TRUE(gone.Take(7));
  }
  EXPECT_FALSE(IsAxisBusy(7));  // a hold that goes gives its axes back
  EXPECT_FALSE(first.Take(-1));
  EXPECT_FALSE(first.Take(16));
  FreeAllAxisHolds();
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(second.Holds(3));
}

class HoldReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    sim::CSimAxis ctl(cfg);
    test::InstallSimMap(0, ctl);
  }
  void TearDown() override {
    CommUnit().ClearQueues();
    FreeAllAxisHolds();
  }
  static uint16_t ItemAddr(MapItemRef it) {
    uint16_t a = 0;
    GetMapItemAddr(0, it.Area, it.Item, 0, &a);
    return a;
  }
  static Bytes W(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(uint8_t(x));
    return b;
  }
};

// Status words received, save coil acknowledged and information registers
// acknowledged: each raised for the job that asked, for nobody else.
TEST_F(HoldReplyTest, RepliesRaiseTheFlagsOfTheirRequester) {
  CAxisHold job, ended;
  ASSERT_TRUE(ended.Take(0));
  ended.Free(0);
  ASSERT_TRUE(job.Take(0));
  const uint16_t dsse = ItemAddr(mi::DSSE_1);
  uint16_t coil = 0;
  ASSERT_EQ(ItemCoilNo(0, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, &coil), 0);
  uint16_t para = 0;
  int32_t len = 0;
  GetAreaSpan(0, kAreaCntlrPara, &para, &len);
  ASSERT_NE(dsse, 0);
  ASSERT_NE(para, 0);
  const Bytes statReq = W({1, 3, dsse >> 8, dsse & 0xFF, 0, 1}), statRep = W({1, 3, 2, 0, 0x80});
  const Bytes coilReq = W({1, 5, coil >> 8, coil & 0xFF, 0xFF, 0}), coilRep = coilReq;
  const Bytes wrReq = W({1, 0x10, para >> 8, para & 0xFF, 0, 2, 4, 0, 0, 0, 1});
  const Bytes wrRep = W({1, 0x10, para >> 8, para & 0xFF, 0, 2});
  struct Case {
    const char* requester;
    uint32_t tag;
    int jobStat, jobCoil, jobRegs;        // the holder's flags afterwards
    int commonStat, commonCoil, commonRegs;  // the axis's common ones
  } cases[] = {
      {"the job holding the axis", job.Tag(), 1, 1, 2, 0, 0, 0},
      {"nobody (a window's own request)", 0, 0, 0, 0, 1, 1, 2},
      {"a job that has given the axis back", ended.Tag(), 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requester);
    job.SetCmdStatRcvd(0, 0);
    job.SetSaveCoilDone(0, 0);
    job.SetInfoRegCnt(0, 0);
    SetCmdStatRcvd(0, 0);
    SetSaveCoilDone(0, 0);
    SetInfoRegCnt(0, 0);
    ASSERT_EQ(DispatchModbusReply(statReq.data(), statReq.size(), statRep.data(), statRep.size(), nullptr, c.tag), 0);
    ASSERT_EQ(DispatchModbusReply(coilReq.data(), coilReq.size(), coilRep.data(), coilRep.size(), nullptr, c.tag), 0);
    ASSERT_EQ(DispatchModbusReply(wrReq.data(), wrReq.size(), wrRep.data(), wrRep.size(), nullptr, c.tag), 0);
    EXPECT_EQ(job.IsCmdStatRcvd(0), c.jobStat);
    EXPECT_EQ(job.IsSaveCoilDone(0), c.jobCoil);
    EXPECT_EQ(job.GetInfoRegCnt(0), c.jobRegs);
    EXPECT_EQ(IsCmdStatRcvd(0), c.commonStat);
    EXPECT_EQ(IsSaveCoilDone(0), c.commonCoil);
    EXPECT_EQ(GetInfoRegCnt(0), c.commonRegs);
  }
  // What a job clears is its own: a window's flag stays.
  SetCmdStatRcvd(0, 1);
  job.SetCmdStatRcvd(0, 0);
  EXPECT_EQ(IsCmdStatRcvd(0), 1);
}

// A request queued inside a job's scope carries the job's tag to the
// communication thread; the others carry none, whichever queue they wait
// in and however the queues were cleared before.
TEST_F(HoldReplyTest, TagsTravelWithTheirRequestsThroughTheQueues) {
  CAxisHold job;
  ASSERT_TRUE(job.Take(0));
  {
    CReqTagScope tag(job);
    ASSERT_EQ(ModbusReqStat(0, 0), 0);  // two reads
  }
  CommUnit().ClearQueues();
  ASSERT_EQ(ModbusReadRegisters(0, 0x100, 2, 0), 0);  // a poll
  {
    CReqTagScope tag(job);
    ASSERT_EQ(ModbusSaveParaCoil(0), 0);
    ASSERT_EQ(ModbusReadRegisters(0, 0x200, 2, 1), 0);  // on the priority queue
    {
      CReqTagScope none(nullptr);
      ASSERT_EQ(ModbusReadRegisters(0, 0x300, 2, 0), 0);
    }
  }
  ASSERT_EQ(ModbusReadRegisters(0, 0x400, 2, 0), 0);
  std::vector<std::pair<std::string, uint32_t>> got;
  char text[kQueGetBuf];
  size_t n = 0;
  uint32_t tag = 99;
  while (CommUnit().PopRequest(text, &n, &tag) == 0) got.emplace_back(std::string(text, n - 1), tag);
  uint16_t coil = 0;
  ASSERT_EQ(ItemCoilNo(0, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, &coil), 0);
  char save[16];
  std::snprintf(save, sizeof save, "0105%04XFF00", coil);
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"010302000002", job.Tag()}, {"010301000002", 0}, {save, job.Tag()}, {"010303000002", 0}, {"010304000002", 0}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tavi
