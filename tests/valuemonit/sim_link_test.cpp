// What the value monitors read, from the simulated controllers through the
// link: the analog set and its re-arm, the gateway's current block, its
// option word and its clear, and the old protocol's live words and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

using Bytes = std::vector<uint8_t>;

uint8_t HexByte(const std::string& t, size_t at) { return uint8_t(std::stoul(t.substr(at, 2), nullptr, 16)); }

// The reply a controller would give to a queued read request text.
Bytes ReplyTo(const sim::CSimAxis& ctl, const std::string& req, Bytes* q) {
  q->clear();
  for (size_t i = 0; i + 1 < req.size(); i += 2) q->push_back(HexByte(req, i));
  const uint16_t start = uint16_t((*q)[2] << 8 | (*q)[3]), count = uint16_t((*q)[4] << 8 | (*q)[5]);
  Bytes r = {(*q)[0], 0x03, uint8_t(2 * count)};
  for (uint16_t i = 0; i < count; ++i) {
    r.push_back(uint8_t(ctl.Reg(start + i) >> 8));
    r.push_back(uint8_t(ctl.Reg(start + i)));
  }
  return r;
}

// The analog reads are re-armed by the reply to the last item of the set,
// whichever items the controller has; a controller without the board
// temperature TPCB (2,14) is re-armed too.
TEST(AnalogRearmTest, LastReplyOfTheSetRearms) {
  const struct {
    const char* name;
    uint8_t items;
    size_t reads;
  } cases[] = {{"older items with TPCB", 1, 3}, {"newer items without TPCB", 2, 4}, {"both", 3, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ResetLinkState();
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    cfg.AnalogItems = c.items;
    sim::CSimAxis ctl(cfg);
    test::InstallSimMap(0, ctl);
    SetAdMonitRcvd(0, 0);
    ASSERT_EQ(ModbusReadAnalogVals(0, 0), 0);
    const std::vector<std::string> reqs = test::DrainQueues();
    ASSERT_EQ(reqs.size(), c.reads);
    for (size_t i = 0; i < reqs.size(); ++i) {
      EXPECT_EQ(IsAdMonitRcvd(0), 0) << "before reply " << i;
      Bytes q;
      const Bytes r = ReplyTo(ctl, reqs[i], &q);
      ASSERT_EQ(DispatchModbusReply(q.data(), q.size(), r.data(), r.size(), nullptr), 0);
    }
    EXPECT_EQ(IsAdMonitRcvd(0), 1);
    EXPECT_NE(AnalogValsLastReg(0), 0);
  }
  test::ResetLinkState();
}

class GwSimTest : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    a0 = &AddAxis(0);
    a1 = &AddAxis(1);
    gw = &bus.AddGateway(true);
    StartLink();
  }
  SGwDat ReadBlock() {
    SetGwDatRcvd(0);
    EXPECT_EQ(ModbusReadRegisters(kAxisGw1, 0xF936, 36, 0), 0);
    EXPECT_TRUE(test::PumpUntil([] { return IsGwDatRcvd() == 1; }, 2000));
    SGwDat d{};
    GetGwDat(&d);
    return d;
  }
  sim::CSimAxis *a0 = nullptr, *a1 = nullptr;
  sim::CSimGateway* gw = nullptr;
};

// The currents follow the axes (control circuit, servo, motor current);
// the largest sum holds until the clear coil, which the gateway answers.
TEST_F(GwSimTest, CurrentsFollowTheAxesAndTheClearAnswers) {
  SGwDat d = ReadBlock();
  EXPECT_EQ(d.CurSrc[0], 150u);
  EXPECT_EQ(d.CurSrc[1], 150u);
  EXPECT_EQ(d.CurSrc[2], 0u) << "no axis at station 3";
  EXPECT_EQ(d.CurSum, 300u);

  ASSERT_EQ(ModbusMakerCommand(1, 9, 1, 0, 0, 0, 1), 0);  // servo on, axis 1
  ASSERT_TRUE(test::PumpUntil([this] { return a1->ServoOn(); }, 2000));
  a1->SetItemLong(13, 9, 0, 120);  // CNOW
  d = ReadBlock();
  EXPECT_EQ(d.CurSrc[1], 670u);
  EXPECT_EQ(d.CurSum, 820u);
  EXPECT_GE(d.CurSumMax, 820u);

  ASSERT_EQ(ModbusMakerCommand(1, 9, 0, 0, 0, 0, 1), 0);
  ASSERT_TRUE(test::PumpUntil([this] { return !a1->ServoOn(); }, 2000));
  a1->SetItemLong(13, 9, 0, 0);
  d = ReadBlock();
  EXPECT_EQ(d.CurSum, 300u);
  EXPECT_GE(d.CurSumMax, 820u) << "the largest sum holds";

  SetGwCoilAck(0);
  ASSERT_EQ(ModbusWriteCoil(kAxisGw1, 0x0508, 1, 0, 1), 0);
  ASSERT_TRUE(test::PumpUntil([] { return IsGwCoilAck() == 1; }, 2000));
  EXPECT_EQ(gw->ClearCoilWrites(), 1);
  d = ReadBlock();
  EXPECT_EQ(d.CurSumMax, 300u) << "cleared to the present sum";
}

TEST_F(GwSimTest, OptionWordWithAndWithoutBit0) {
  for (uint32_t word : {3u, 0u, 1u}) {
    gw->SetOptionWord(word);
    SetGwOptWord(0xFFFF);
    ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA18, 2, 0), 0);
    ASSERT_TRUE(test::PumpUntil([word] {
      SGwDat d{};
      GetGwDat(&d);
      return d.OptWord == word;
    }, 2000)) << word;
  }
}

class AsciiLiveTest : public test::AsciiSimLinkFixture {
 protected:
  void SetUp() override {
    AsciiSimLinkFixture::SetUp();
    ax = &AddAxis(1);
    StartLink();
  }
  int32_t ReadMem(uint16_t addr) {
    SetRegReadRcvd(1, 0);
    EXPECT_EQ(AsciiReqMem(1, addr), 0);
    EXPECT_TRUE(test::PumpUntil([] { return IsRegReadRcvd(1) == 1; }, 2000)) << std::hex << addr;
    return GetMemReadVal(1);
  }
  sim::CSimAsciiAxis* ax = nullptr;
};

TEST_F(AsciiLiveTest, LiveWordsLandInTheAxisRecord) {
  EXPECT_EQ(ReadMem(0x740C), int32_t((578u << 20) | (579u << 10) | 300u));
  EXPECT_EQ(GetAdMonitWord(1), int32_t((578u << 20) | (579u << 10) | 300u));
  EXPECT_EQ(IsAdMonitRcvd(1), 1);
  ax->SetVelCur(-512, 2048);
  ax->SetDeviation(-33);
  ReadMem(0x7410);
  ReadMem(0x741A);
  EXPECT_EQ(GetVelCurWord(1), int32_t(0xFE000800u));
  EXPECT_EQ(GetPosDev(1), -33);
}

// Any address reads once the simulator holds a word there; the rest of
// area 1 reads its address with the selected element above it.
TEST_F(AsciiLiveTest, FreeMemoryAndAreaSelection) {
  ASSERT_EQ(AsciiSelArea(1, 1, 5), 0);
  EXPECT_EQ(ReadMem(0x0600), 0x00050600);
  ax->SetMem(0x2000, -2);
  EXPECT_EQ(ReadMem(0x2000), -2);
  ax->SetMem(0x0600, 0x1234);
  EXPECT_EQ(ReadMem(0x0600), 0x1234);
  // Raw parameters past the model's count stay unreadable.
  SetMemErrRplyRcvd(1, 0);
  ASSERT_EQ(AsciiReqMem(1, 48), 0);
  EXPECT_TRUE(test::PumpUntil([] { return IsMemErrRplyRcvd(1) == 1; }, 2000));
}

}  // namespace
}  // namespace tavi
