// Requests built from an axis' map and records: the MANU operation mode,
// the cycle-time and field-bus monitor reads, changed parameters and press
// programs, read back from the request queues.
#include <gtest/gtest.h>

#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "tests/data/DataTestUtil.h"
#include "tests/datafiles/DataFilesFixture.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {
namespace {

class AxisReq : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
    SetFrameLimits(0);
    SetAxisModel(0, 14);
  }
  void TearDown() override { CommUnit().ClearQueues(); }
  // Frames of 256 bytes both ways: every request of these tests fits one frame.
  static void SetFrameLimits(int axis) {
    SetRegImgVal(axis, 3, 256);
    SetRegImgVal(axis, 4, 256);
  }
};

TEST_F(AxisReq, SetManuOprModeSendsCommandAndSmallControllerCoil) {
  SetAxisModel(0, 12);  // small position controller
  EXPECT_EQ(SetManuOprMode(0, 2), 0);  // monitor mode 1
  std::vector<QueuedReq> reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Fc, 0x45);
  EXPECT_EQ(reqs[0].Cmd(), CmdSetManuOprMode);
  EXPECT_EQ(reqs[0].P1(), 0);  // PIO start allowed
  EXPECT_EQ(reqs[0].P2(), 1);  // safety speed valid
  EXPECT_EQ(reqs[0].Queue, 1);
  EXPECT_EQ(reqs[1].Fc, 5);
  uint16_t coil = 0;
  ASSERT_EQ(ItemCoilNo(0, mi::SRGE.Area, mi::SRGE.Item, 9, &coil), 0);
  EXPECT_EQ(reqs[1].Coil(), coil);
  EXPECT_FALSE(reqs[1].On());  // off for a monitor mode
  EXPECT_EQ(IsManuModeChgd(0), 1);

  SetAxisModel(0, 14);
  EXPECT_EQ(SetManuOprMode(0, 0), 0);
  reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].P1(), 1);
  EXPECT_EQ(reqs[0].P2(), 1);
  EXPECT_EQ(SetManuOprMode(0, 4), -1);
  EXPECT_TRUE(TakeQueuedReqs().empty());
}

TEST_F(AxisReq, SpecialReads) {
  EXPECT_EQ(ModbusReadTakt(0, 0), 0);
  EXPECT_EQ(ModbusReadFbMonit(0, 1), 0);
  const std::vector<QueuedReq> reqs = TakeQueuedReqs();  // the priority queue first
  ASSERT_EQ(reqs.size(), 3u);
  uint16_t takt = 0;
  GetMapItemAddr(0, mi::TAKT.Area, mi::TAKT.Item, 0, &takt);
  EXPECT_EQ(reqs[2].Start(), takt);
  EXPECT_EQ(reqs[2].Count(), 2);
  EXPECT_EQ(reqs[2].Queue, 0);
  EXPECT_EQ(reqs[0].Start(), kRegFbReadStart);
  EXPECT_EQ(reqs[0].Count(), 18);
  EXPECT_EQ(reqs[1].Start(), kRegFbWriteStart);
  EXPECT_EQ(reqs[1].Queue, 1);
  EXPECT_EQ(ModbusReadTakt(3, 0), 0);  // no map: nothing sent
  EXPECT_EQ(ModbusReadFbMonit(3, 0), 0);
  EXPECT_TRUE(TakeQueuedReqs().empty());
}

TEST_F(AxisReq, WriteChangedParaRegsWritesPresentWritableItems) {
  Dump d;
  ASSERT_EQ(ReadDump(FixturePath("dump_small.bkx06"), &d), 0);
  LoadAxisFromDump(6, d);
  SParaDataSet s;
  ASSERT_EQ(BuildParaSetFromDump(9, d.Val.data(), d.Prs.data(), &s), 0);
  int32_t count = -1;
  ASSERT_EQ(WriteChangedParaRegs(6, s, &count), 0);
  // Regions 6, 7, 8 and 9 hold 5 + 6 + 5 + 4 items the file names; region 5 is read-only.
  EXPECT_EQ(count, 40);
  const std::vector<QueuedReq> reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 20u);
  bool sawVcmd = false;
  for (const QueuedReq& r : reqs) {
    EXPECT_EQ(r.Fc, 0x10);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Queue, 0);
    if (r.Start() == 0x1042) sawVcmd = r.Values() == std::vector<uint16_t>({0, 12345});
  }
  EXPECT_TRUE(sawVcmd);
  FillQueues();
  EXPECT_EQ(WriteChangedParaRegs(6, s, &count), -1);
}

// An axis with a controller-information region (built-in items, MXPG at
// 0x10A0) and a press-program region of 4 records at 0x2000.
void PressAxis(int axis, int32_t mxpg) {
  ClearAxisData(axis);
  const uint16_t hdr[5] = {0, 8, 2, 256, 256};  // header, then the frame limits
  for (int i = 0; i < 5; ++i) SetRegImgVal(axis, i, hdr[i]);
  const uint16_t dir[16] = {0x0003, 0, 85, 1, 0x1000, 0, 0, 0, 0x0016, 0, 64, 4, 0x2000, 0, 0, 0};
  for (int i = 0; i < 16; ++i) SetRegImgVal(axis, 8 + i, dir[i]);
  ASSERT_EQ(BuildMapDirectory(axis), 0);
  ASSERT_EQ(BuildMapItems(axis), 0);
  SetMapItemLong(axis, mi::MXPG.Area, mi::MXPG.Item, 0, mxpg);
}

TEST_F(AxisReq, PressProgramRequests) {
  constexpr int kAxis = 4;
  PressAxis(kAxis, 3);
  const SPrssPrg r = SamplePrg();
  ASSERT_EQ(WritePrssPrg(kAxis, 1, r, 0), 0);
  std::vector<QueuedReq> reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 1u);
  const QueuedReq& w = reqs[0];
  EXPECT_EQ(w.Fc, 0x10);
  EXPECT_EQ(w.Start(), 0x2080);
  EXPECT_EQ(w.Count(), 120);
  EXPECT_EQ(w.Queue, 0);
  uint16_t block[kQntPrssPrgReg];
  PrssPrgRecToRegs(block, r);
  EXPECT_EQ(w.Values(), std::vector<uint16_t>(block, block + 120));
  // Program numbers outside 0..63 or the axis's records are refused.
  EXPECT_EQ(WritePrssPrg(kAxis, 64, r, 0), -1);
  EXPECT_EQ(WritePrssPrg(kAxis, -1, r, 0), -1);
  EXPECT_EQ(WritePrssPrg(kAxis, 4, r, 0), -1);
  EXPECT_EQ(ReadPrssPrg(kAxis, 64, 1), -1);
  EXPECT_TRUE(TakeQueuedReqs().empty());

  ASSERT_EQ(ReadPrssPrg(kAxis, 2, 1), 0);
  reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Start(), 0x2100);
  EXPECT_EQ(reqs[0].Count(), 120);
  EXPECT_EQ(reqs[0].Queue, 1);
  ASSERT_EQ(ReadAllPrssPrg(kAxis), 0);
  reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[2].Start(), 0x2100);
  ASSERT_EQ(ReadPrssPrgTails(kAxis), 0);
  reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].Start(), 0x2080 + 64);
  EXPECT_EQ(reqs[1].Count(), 56);
  EXPECT_EQ(reqs[1].Queue, 1);
  ASSERT_EQ(ReadPrssPrgTailsBulk(kAxis), 0);
  reqs = TakeQueuedReqs();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs[0].Queue, 0);
  FillQueues();
  EXPECT_EQ(WritePrssPrg(kAxis, 0, r, 0), -1);
  EXPECT_NE(ReadAllPrssPrg(kAxis), 0);
}

}  // namespace
}  // namespace tavi::test
