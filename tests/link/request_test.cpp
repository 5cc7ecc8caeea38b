// Request texts of the Modbus builders, as they stand in the queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LinkTestUtil.h"
#include "data/AxisPred.h"
#include "link/ModbusReq.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

using test::DrainQueues;

// Each test starts from a reset link state and leaves empty queues. A builder only queues text,
// which DrainQueues hands back as hex digits: station, function code and data, with no CRC. A
// wrong split, address or order therefore shows up as a plain string difference.
class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetLinkState(); }
  void TearDown() override { CommUnit().ClearQueues(); }
  // The station is overwritten with axis + 1, whatever cfg says, so axis 0 shows up as "01" at the
  // head of a text and axis 2 as "03".
  void Map(int axis, sim::SAxisConfig cfg = {}) {
    cfg.Station = axis + 1;
    sim::CSimAxis ctl(cfg);
    test::InstallSimMap(axis, ctl);
  }
  // countAt is an offset in characters, not bytes. Both callers pass 8: two digits of station, two
  // of function code and four of start address come before the register count.
  static std::vector<int> Counts(const std::vector<std::string>& texts, size_t countAt) {
    std::vector<int> out;
    for (const auto& t : texts) out.push_back(std::stoi(t.substr(countAt, 4), nullptr, 16));
    return out;
  }
};

// A read reply carries five bytes besides its data, so limit 16 allows 5 registers (15 bytes; a
// sixth makes 17) and limit 160 allows 77 (159 bytes; one more makes 161).
TEST_F(RequestTest, ReadChunksFollowTheFrameLimit) {
  struct Case {
    uint16_t limit;
    bool press;
    int count;
    std::vector<int> sizes;
  } cases[] = {
      {16, false, 7, {5, 2}},
      {0, false, 11, {5, 5, 1}},     // no limit reported: 16 bytes
      {6, false, 6, {5, 1}},         // too small to carry a register: 16 bytes
      {10, false, 5, {5}},
      {160, false, 100, {77, 23}},
      {300, false, 130, {125, 5}},   // never beyond a Modbus frame
      {0, true, 250, {120, 120, 10}},  // servo press: 120 a request
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " press " << c.press);
    test::ResetLinkState();
    sim::SAxisConfig cfg;
    cfg.ServoPress = c.press;
    Map(0, cfg);
    SetRegImgVal(0, 4, c.limit);
    ASSERT_EQ(ModbusReadRegisters(0, 0x0600, c.count, 0), 0);
    const auto texts = DrainQueues();
    EXPECT_EQ(Counts(texts, 8), c.sizes);
    // Each request must begin where the one before it ended, with no gap or overlap. With limit
    // 160 the first asks for 77 registers, so the second starts at 0x064D.
    int start = 0x0600;
    for (const auto& t : texts) {
      EXPECT_EQ(t.substr(0, 4), "0103");
      EXPECT_EQ(std::stoi(t.substr(4, 4), nullptr, 16), start);
      start += std::stoi(t.substr(8, 4), nullptr, 16);
    }
  }
}

TEST_F(RequestTest, HundredRegistersWithLimit16GiveTwentyRequests) {
  Map(0);
  SetRegImgVal(0, 4, 16);
  ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 100, 1), 0);
  const auto texts = DrainQueues();
  ASSERT_EQ(texts.size(), 20u);
  for (int n : Counts(texts, 8)) EXPECT_EQ(n, 5);
}

// A write request has nine bytes besides its data, so the default of three registers makes a
// 15-byte frame, and limit 10 cannot hold even one register (11 bytes). With limit 160 all ten fit
// in 29 bytes.
TEST_F(RequestTest, WriteChunksFollowTheWriteLimit) {
  Map(0);
  std::vector<uint16_t> v(10);
  for (int i = 0; i < 10; ++i) v[i] = static_cast<uint16_t>(0x1110 + i);
  struct Case {
    uint16_t limit;
    int broadcast;
    std::vector<int> sizes;
  } cases[] = {
      {0, 0, {3, 3, 3, 1}},
      {10, 0, {3, 3, 3, 1}},  // too small for one register: the default
      {160, 1, {3, 3, 3, 1}},  // a broadcast always uses the default
      {160, 0, {10}},
  };
  for (const auto& c : cases) {
    SetRegImgVal(0, 3, c.limit);
    ASSERT_EQ(ModbusWriteRegisters(0, 0x0700, 10, v.data(), c.broadcast, 0), 0);
    const auto texts = DrainQueues();
    EXPECT_EQ(Counts(texts, 8), c.sizes);
    EXPECT_EQ(texts.front().substr(0, 8), std::string(c.broadcast ? "00" : "01") + "100700");
    // Data begins at character 14, after station, code, start, count and a two-digit byte count.
    // The first two values, 0x1110 and 0x1111, go out high byte first.
    EXPECT_EQ(texts.front().substr(14, 8), "11101111");
  }
}

// A coil address is the register address times 16 plus the bit: register 0x0A02, bit 12 gives
// 0xA02C. A one-register item keeps only the low word, so 0x7FFF0042 is sent as 0042. The maker
// command's group goes in the byte before the command, and only in a broadcast; otherwise that
// byte is 00.
TEST_F(RequestTest, TextsOfEveryBuilder) {
  Map(0);
  Map(1);
  Map(2);
  const uint16_t two[2] = {0x1234, 0xABCD};
  struct Case {
    const char* name;
    std::function<int()> build;
    std::vector<std::string> texts;
  } cases[] = {
      {"read", [] { return ModbusReadRegisters(0, 0x0600, 2, 1); }, {"010306000002"}},
      {"write", [&] { return ModbusWriteRegisters(1, 0x0700, 2, two, 0, 0); }, {"021007000002041234ABCD"}},
      {"write broadcast", [&] { return ModbusWriteRegisters(1, 0x0700, 2, two, 1, 0); }, {"001007000002041234ABCD"}},
      {"item long", [] { return ModbusWriteItemLong(0, 7, 8, 0, 0x00012345, 0, 1); }, {"0110061000020400012345"}},
      {"item of one register", [] { return ModbusWriteItemLong(0, 10, 0, 0, 0x7FFF0042, 0, 1); },
       {"0110 0A00 0001 02 0042"}},
      {"coil", [] { return ModbusWriteCoil(0, 0xA02C, 1, 0, 1); }, {"0105A02CFF00"}},
      {"coil off broadcast", [] { return ModbusWriteCoil(0, 0xA02C, 0, 1, 1); }, {"0005A02C0000"}},
      {"coil of an item bit", [] { return ModbusWriteCoilAt(2, 10, 2, 12, 1, 0, 1); }, {"0305A02CFF00"}},
      {"stop", [] { return ModbusStopMove(0, 0, 1); }, {"0105A02CFF00"}},
      {"maker command", [] { return ModbusMakerCommand(0, 9, 1, 0, 0, 0, 1); }, {"0145000900010000"}},
      {"maker broadcast group 2", [] { return ModbusMakerCommand(0, 6, 3, 255, 1, 2, 1); }, {"00450206000300FF"}},
      {"maker group ignored", [] { return ModbusMakerCommand(4, 6, 3, 255, 0, 2, 1); }, {"05450006000300FF"}},
      {"block read", [] { return ModbusBlockRead(2, 0x00012345, 0x10, 0); }, {"0346000123450010"}},
      {"report id gateway", [] { return ModbusReportId(kAxisGw1, 0); }, {"D011"}},
      {"read gateway", [] { return ModbusReadRegisters(kAxisGw2, 0xFA00, 2, 0); }, {"D103FA000002"}},
      {"status", [] { return ModbusReqStat(0, 0); }, {"01030A020001", "010301120001"}},
      {"analog values", [] { return ModbusReadAnalogVals(1, 0); },
       {"020302180002", "0203021A0002", "0203021C0002", "020302780002", "0203027A0002", "0203027C0002",
        "0203027E0002"}},
      {"alarm list", [] { return ModbusReadAlarmList(0, 0); }, {"01030400004D", "0103044D0013"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.build(), 0);
    std::vector<std::string> want;
    for (std::string t : c.texts) {
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      want.push_back(t);
    }
    // Comparing the whole list also checks the number and order of the requests. Draining leaves
    // the queues empty for the next case, since the link state is not reset between cases.
    EXPECT_EQ(DrainQueues(), want);
  }
}

// Negative values go out in two's complement, so Dcmd -1 becomes FFFFFFFF. Most values take two
// registers, but Spow takes one (0032). The fields left at zero are sent too, filling the block to
// 20 registers, or 0x28 bytes.
TEST_F(RequestTest, DirectMoveWritesTheBlockThenStarts) {
  Map(0);
  SDirectMoveBlk b{};
  b.Pcmd = 0x00012345;
  b.Vcmd = 1000;
  b.Acmd = 30;
  b.Dcmd = -1;
  b.Inp = 10;
  b.Spow = 50;
  b.Ctlf = 2;
  ASSERT_EQ(ModbusDirectMove(0, b, 1), 0);
  const auto texts = DrainQueues();
  ASSERT_EQ(texts.size(), 2u);
  // Read the 40 status registers, write the 20 registers of the move region.
  EXPECT_EQ(texts[0],
            "01170B0000280A20001428"
            "00012345000003E80000001EFFFFFFFF0000000A"
            "0032000000000002"
            "000000000000000000000000");
  // The start is bit 14 of register 0x0A02, coil 0xA02E. It must come second, or the move would
  // start before its block is written.
  EXPECT_EQ(texts[1], "0105A02EFF00");
}

// Only some positions are pinned. The last two are counted from the back, so reads added in the
// middle do not disturb them.
TEST_F(RequestTest, AxisDataIsReadInOrderEndingWithRegion6) {
  Map(0);
  ASSERT_EQ(ModbusReadAxisData(0, 0), 0);
  const auto texts = DrainQueues();
  ASSERT_GE(texts.size(), 20u);
  EXPECT_EQ(texts[0], "01030B800010");                 // input port functions
  EXPECT_EQ(texts[1], "01030BA00010");                 // output port functions
  EXPECT_EQ(texts[2], "0103021E0002");                 // MXPT
  EXPECT_EQ(texts[3], "010302020002");                 // MAXP
  EXPECT_EQ(texts[7], "0103026C0002");                 // MNMX
  EXPECT_EQ(texts[13], "010301000008");                // region 0
  EXPECT_EQ(texts[texts.size() - 2], "010302A00002");  // MXPG
  EXPECT_EQ(texts.back(), "010305800046");             // region 6 last
}

// An item or coil that cannot be resolved gives -2; the other refusals here give -1. Two registers
// from 0xFFFF would run past the 16-bit address range, and a text of kQueMsgMax characters is
// already too long.
TEST_F(RequestTest, RefusalsQueueNothing) {
  Map(0);
  EXPECT_EQ(ModbusReadRegisters(0, 0x0600, 0, 0), -1);
  EXPECT_EQ(ModbusReadRegisters(0, 0xFFFF, 2, 0), -1);
  EXPECT_EQ(ModbusReadRegisters(16, 0x0600, 1, 0), -1);
  EXPECT_EQ(ModbusWriteItemLong(0, 7, 88, 5, 1, 0, 0), -2);  // a record the region does not have
  EXPECT_EQ(ModbusWriteCoilAt(0, 7, 0, 1, 1, 0, 0), -2);     // no coils there: never coil 0
  EXPECT_EQ(ModbusReadAlarmList(3, 0), -1);                   // no map
  EXPECT_EQ(QueueRequestText(std::string(kQueMsgMax, 'A'), 0), -1);
  EXPECT_TRUE(DrainQueues().empty());
}

TEST_F(RequestTest, FullQueueStopsTheBuilderAndKeepsWhatWasQueued) {
  Map(0);
  SetRegImgVal(0, 4, 16);
  // Fill the priority queue but for room for three read requests.
  const std::string filler = std::string(4998, 'F') + '\x03';
  while (CommUnit().PriorityQue().Used() + 4999 < kPrioQueBytes - 40) CommUnit().PushPriority(filler.data(), filler.size());
  // The room is worked out, not assumed: the filling stops with at least 40 bytes free, but there
  // may be far more. One byte of the queue stays unused, and a read takes 13 bytes, 12 digits and
  // an end byte.
  const size_t room = kPrioQueBytes - 1 - CommUnit().PriorityQue().Used();
  const size_t fits = room / 13;
  // This asks for two requests more than fit, at five registers each. The builder fails at the
  // first that does not fit, and those before it stay queued.
  EXPECT_EQ(ModbusReadRegisters(0, 0x0600, 5 * static_cast<int>(fits + 2), 1), -1);
  size_t reads = 0;
  // The filler texts begin with F, so the prefix counts only the reads.
  for (const auto& t : DrainQueues()) reads += t.rfind("0103", 0) == 0 ? 1 : 0;
  EXPECT_EQ(reads, fits);
}

// The steps build on each other, as the image keeps its values. DSSE bit 7 alone does not block a
// parameter write but does not permit a position write either; bit 6 does.
TEST_F(RequestTest, WriteChecksOfTheStatusWords) {
  Map(0);
  const uint16_t drge = 0x0A02, dsse = 0x0112;
  SetRegImgVal(0, drge, 1u << 7);
  SetRegImgVal(0, dsse, 1u << 7);
  EXPECT_EQ(ChkStatParaWrite(0), -1);  // DRGE bit 7 set: whatever DSSE says
  SetRegImgVal(0, drge, 0);
  EXPECT_EQ(ChkStatParaWrite(0), 0);
  EXPECT_EQ(ChkStatPntWrite(0), -1);
  SetRegImgVal(0, dsse, 1u << 6);
  EXPECT_EQ(ChkStatPntWrite(0), 0);
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

TEST_F(RequestTest, PositionWritesInBothLayouts) {
  SPntDat recs[2] = {};
  recs[0].Pos = 0x00012345;
  recs[0].Vel = 1000;
  recs[0].Band = 10;
  recs[1].Pos = 0x00023456;
  recs[1].Vel = 2000;
  recs[1].Band = 20;
  // Layout 0x01xx: whole records in one block from position 3.
  Map(0);
  // The block of 32 registers makes a frame of 73 bytes, which this write limit holds in one
  // request.
  SetRegImgVal(0, 3, 160);
  ASSERT_EQ(ModbusWritePntRecs(0, 3, 2, recs, 0), 0);
  auto texts = DrainQueues();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 14), "01101030002040");  // 0x1000 + 3 x 16, 32 registers
  EXPECT_EQ(texts[0].substr(14, 8), "00012345");
  EXPECT_EQ(GetPntWrLastItem(0), 7);
  // Layout 0x00xx: the six writable items of each record one by one.
  sim::SAxisConfig old;
  old.Region12Format = 0x0000;
  Map(1, old);
  ASSERT_EQ(ModbusWritePntRecs(1, 0, 2, recs, 0), 0);
  texts = DrainQueues();
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0], "0210100000020400012345");
  EXPECT_EQ(texts[6].substr(0, 8), "02101010");  // record 1
  // The last item written depends on the layout: 7 for whole records, 5 when the six items go
  // singly.
  EXPECT_EQ(GetPntWrLastItem(1), 5);
  // Two records from position 767 would reach 768, so the call is refused.
  EXPECT_EQ(ModbusWritePntRecs(1, 767, 2, recs, 0), -1);
}

}  // namespace
}  // namespace tavi
