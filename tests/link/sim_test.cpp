// The simulator: its register-map report read back by the program's own
// map builder, its answers, and its faults.
#include <gtest/gtest.h>

#include "LinkTestUtil.h"
#include "data/RegMap.h"
#include "link/Crc.h"
#include "sim/SimBus.h"
#include "sim/SimCommand.h"
#include "sim/SimFault.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

using sim::Bytes;

Bytes WithCrc(Bytes b) {
  const size_t n = b.size();
  b.resize(n + 2);
  AppendModbusCrc(b.data(), n);
  return b;
}

TEST(SimMap, ReportReadsBackToTheSimulatorsOwnAddresses) {
  test::ResetLinkState();
  for (bool itemList : {true, false}) {
    sim::SAxisConfig cfg;
    cfg.ItemList = itemList;
    cfg.ServoPress = true;
    sim::CSimAxis ctl(cfg);
    test::InstallSimMap(0, ctl);
    int checked = 0;
    for (const sim::SSimRegion& r : ctl.Regions()) {
      SRegMapArea def{};
      GetAreaDef(0, r.Region, &def);
      for (int item = 0; item < def.ItemCnt; ++item)
        for (int rec : {0, r.RecCnt - 1}) {
          uint16_t a = 0;
          GetMapItemAddr(0, r.Region, item, rec, &a);
          EXPECT_EQ(a, ctl.ItemAddr(r.Region, item, rec)) << "region " << r.Region << " item " << item;
          ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(GetAxisModel(0), 11);  // type code 0xAC00
  }
}

class SimBusTest : public ::testing::Test {
 protected:
  SimBusTest() {
    sim::SAxisConfig c;
    c.Station = 1;
    axis1 = &bus.AddAxis(c);
    c.Station = 2;
    axis2 = &bus.AddAxis(c);
    bus.AddGateway();
  }
  // The reply bytes (all pieces), CRC stripped; empty when silent.
  Bytes Ask(Bytes req) {
    const Bytes f = WithCrc(std::move(req));
    sim::SReplyPlan plan = bus.Handle(f.data(), f.size());
    Bytes out;
    for (const auto& p : plan.Pieces) out.insert(out.end(), p.Data.begin(), p.Data.end());
    if (out.size() >= 2 && ModbusCrcOk(out.data(), out.size())) out.resize(out.size() - 2);
    return out;
  }
  sim::CSimBus bus;
  sim::CSimAxis* axis1;
  sim::CSimAxis* axis2;
};

TEST_F(SimBusTest, ReadWriteAndExceptions) {
  EXPECT_EQ(Ask({1, 0x10, 0x06, 0x00, 0, 2, 4, 0x12, 0x34, 0x56, 0x78}), (Bytes{1, 0x10, 0x06, 0x00, 0, 2}));
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 2}), (Bytes{1, 0x03, 4, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(Ask({1, 0x03, 0xFF, 0xFF, 0, 2}), (Bytes{1, 0x83, 2}));
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 0}), (Bytes{1, 0x83, 3}));
  EXPECT_EQ(Ask({1, 0x2B, 0, 0}), (Bytes{1, 0xAB, 1}));
  EXPECT_EQ(Ask({1, 0x05, 0x00, 0x01, 0xFF, 0x00}), (Bytes{1, 0x85, 2}));  // no coil there
  EXPECT_TRUE(Ask({3, 0x03, 0x06, 0x00, 0, 2}).empty());                  // nobody at station 3
  EXPECT_EQ(Ask({208, 0x03, 0xFA, 0x00, 0, 2}), (Bytes{208, 3, 4, 0xA4, 0x20, 0x00, 0x01}));
}

TEST_F(SimBusTest, BroadcastIsDoneByAllAndAnsweredByNone) {
  EXPECT_TRUE(Ask({0, 0x10, 0x07, 0x00, 0, 1, 2, 0xBE, 0xEF}).empty());
  EXPECT_EQ(axis1->Reg(0x0700), 0xBEEF);
  EXPECT_EQ(axis2->Reg(0x0700), 0xBEEF);
  // Group 2 only: station 2 joins it first.
  Ask({2, 0x45, 0, 0x08, 0, 2, 0, 0});
  Ask({1, 0x45, 0, 0x09, 0, 1, 0, 0});
  Ask({2, 0x45, 0, 0x09, 0, 1, 0, 0});
  EXPECT_TRUE(Ask({0, 0x45, 2, 0x09, 0, 0, 0, 0}).empty());  // servo off, group 2
  EXPECT_TRUE(axis1->ServoOn());
  EXPECT_FALSE(axis2->ServoOn());
}

TEST_F(SimBusTest, MakerCommandsAndIdentity) {
  // Station, 0x45 and the result byte; servo off: refused with the
  // controller's own code. Command 176 adds its status word.
  EXPECT_EQ(Ask({1, 0x45, 0, 0x06, 0, 0, 0, 0xFF}), (Bytes{1, 0x45, 0x23}));
  EXPECT_EQ(Ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}), (Bytes{1, 0x45, 0}));
  EXPECT_EQ(Ask({1, 0x45, 0, 0xB0, 0, 0, 0, 0}), (Bytes{1, 0x45, 0, 0}));
  EXPECT_EQ(Ask({1, 0x45, 0, 0xEE, 0, 0, 0, 0}), (Bytes{1, 0xC5, 1}));
  EXPECT_EQ(Ask({2, 0x11}), (Bytes{2, 0x11, 8, 0xAC, 0xFF, 0x00, 0x01, 0x00, 0, 0, 0}));
  const Bytes block = Ask({1, 0x46, 0, 0, 0, 10, 0, 2});
  ASSERT_EQ(block.size(), 4u + 2 * 2 * 4);
  EXPECT_EQ(block[3], 2);
  // Channel by channel: channel 1's records follow channel 0's two.
  EXPECT_EQ(block[4 + 4 + 3], static_cast<uint8_t>(sim::CSimAxis::Sample(11, 0)));
  EXPECT_EQ(block[4 + 2 * 4 + 3], static_cast<uint8_t>(sim::CSimAxis::Sample(10, 1)));
}

// A controller that adds bytes of its own to a maker command's reply:
// the command number, then a zero byte; command 176 keeps its word alone.
TEST(SimMakerReply, ExtraBytesAsAnOption) {
  const struct {
    int extra;
    Bytes servo, refused, pairStat;
  } cases[] = {
      {1, {1, 0x45, 0, 9}, {1, 0x45, 9, 9}, {1, 0x45, 0, 0}},
      {2, {1, 0x45, 0, 9, 0}, {1, 0x45, 9, 9, 0}, {1, 0x45, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    sim::CSimBus bus;
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    cfg.MakerReplyExtra = c.extra;
    bus.AddAxis(cfg);
    auto ask = [&](Bytes req) {
      const Bytes f = WithCrc(std::move(req));
      Bytes out;
      for (const auto& p : bus.Handle(f.data(), f.size()).Pieces) out.insert(out.end(), p.Data.begin(), p.Data.end());
      EXPECT_TRUE(ModbusCrcOk(out.data(), out.size()));
      out.resize(out.size() - 2);
      return out;
    };
    EXPECT_EQ(ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}), c.servo);
    EXPECT_EQ(ask({1, 0x45, 0, 0xB0, 0, 0, 0, 0}), c.pairStat);
    std::string why;
    ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault refuse fc=0x45 code=9", &why), 0) << why;
    EXPECT_EQ(ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}), c.refused);
  }
}

TEST_F(SimBusTest, ListenOnlyUntilRestart) {
  EXPECT_TRUE(Ask({1, 0x08, 0, 4, 0, 0}).empty());
  EXPECT_TRUE(Ask({1, 0x03, 0x06, 0x00, 0, 1}).empty());
  EXPECT_EQ(Ask({1, 0x08, 0, 1, 0, 0}), (Bytes{1, 0x08, 0, 1, 0, 0}));
  EXPECT_FALSE(Ask({1, 0x03, 0x06, 0x00, 0, 1}).empty());
}

TEST_F(SimBusTest, FaultsApplyToTheirMatchesAndRunOut) {
  std::string why;
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault exception station=2 code=4 count=2", &why), 0) << why;
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 1}).size(), 5u);  // station 1 untouched
  EXPECT_EQ(Ask({2, 0x03, 0x06, 0x00, 0, 1}), (Bytes{2, 0x83, 4}));
  EXPECT_EQ(Ask({2, 0x03, 0x06, 0x00, 0, 1}), (Bytes{2, 0x83, 4}));
  EXPECT_EQ(Ask({2, 0x03, 0x06, 0x00, 0, 1}).size(), 5u);
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault refuse fc=0x45 code=9", &why), 0);
  EXPECT_EQ(Ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}), (Bytes{1, 0x45, 9}));
  EXPECT_FALSE(axis1->ServoOn());  // a refused command is not carried out
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault wrongstation", &why), 0);
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 1})[0], 2);
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault noreply count=-1", &why), 0);
  EXPECT_TRUE(Ask({1, 0x03, 0x06, 0x00, 0, 1}).empty());
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "clear", &why), 0);
  EXPECT_FALSE(Ask({1, 0x03, 0x06, 0x00, 0, 1}).empty());
}

// A controller that falls silent as a request arrives (switched off): it
// neither does nor answers that request nor any after it, the others
// answer on, and clearing the faults brings it back.
TEST_F(SimBusTest, ADroppedControllerIsSilentFromTheRequestOn) {
  std::string why;
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault drop station=1 fc=0x45", &why), 0) << why;
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 1}).size(), 5u);  // before the command
  EXPECT_TRUE(Ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}).empty());
  EXPECT_FALSE(axis1->ServoOn());
  EXPECT_TRUE(Ask({1, 0x03, 0x06, 0x00, 0, 1}).empty());
  EXPECT_TRUE(Ask({1, 0x45, 0, 0x09, 0, 1, 0, 0}).empty());
  EXPECT_EQ(Ask({2, 0x03, 0x06, 0x00, 0, 1}).size(), 5u);
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "clear", &why), 0) << why;
  EXPECT_EQ(Ask({1, 0x03, 0x06, 0x00, 0, 1}).size(), 5u);
}

// Faults that hit replies at random: about their share of the replies, a
// corrupted one a single bit off the good one.
TEST_F(SimBusTest, FaultsAtAChanceHitAboutTheirShare) {
  std::string why;
  const Bytes good = WithCrc(Ask({1, 0x03, 0x06, 0x00, 0, 2}));
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault corrupt permille=200 count=-1", &why), 0) << why;
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "fault noreply permille=100 count=-1", &why), 0) << why;
  int corrupt = 0, silent = 0;
  for (int i = 0; i < 1000; ++i) {
    const Bytes f = WithCrc({1, 0x03, 0x06, 0x00, 0, 2});
    Bytes out;
    for (const auto& p : bus.Handle(f.data(), f.size()).Pieces) out.insert(out.end(), p.Data.begin(), p.Data.end());
    if (out.empty()) {
      ++silent;
      continue;
    }
    ASSERT_EQ(out.size(), good.size());
    int bits = 0;
    for (size_t k = 0; k < out.size(); ++k) bits += __builtin_popcount(out[k] ^ good[k]);
    ASSERT_LE(bits, 1);
    corrupt += bits;
  }
  EXPECT_NEAR(corrupt, 200, 60);
  EXPECT_NEAR(silent, 80, 40);  // the reply the first fault passed by, at 1 in 10
}

TEST_F(SimBusTest, AlarmCommandRaisesTheAlarmUntilItsReset) {
  std::string why;
  EXPECT_EQ(sim::ApplySimCommand(bus, nullptr, "alarm station=9 code=B0", &why), -1);
  ASSERT_EQ(sim::ApplySimCommand(bus, nullptr, "alarm station=2 code=B0", &why), 0) << why;
  EXPECT_EQ(bus.Axis(2)->Alarm(), 0xB0);
  EXPECT_EQ(bus.Axis(2)->ItemLong(13, 1), 0xB0u);  // ALMC of the status block
  Ask({2, 0x45, 0, 0x05, 0, 0, 0, 0});             // alarm reset
  EXPECT_EQ(bus.Axis(2)->Alarm(), 0);
}

TEST_F(SimBusTest, ManuModeCommandSetsTheStatusFlags) {
  Ask({1, 0x45, 0, 0x0C, 0, 0, 0, 1});  // PIO start allowed, safety speed on
  EXPECT_EQ(axis1->ItemLong(13, 6) & 0x100u, 0u);
  EXPECT_EQ(axis1->ItemLong(13, 4) & 0x4000u, 0x4000u);
}

TEST(SimFault, Parse) {
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("gap station=3 at=5 ms=20", &f, &why));
  EXPECT_EQ(f.Kind, sim::FaultKind::Gap);
  EXPECT_EQ(f.Station, 3);
  EXPECT_EQ(f.At, 5);
  EXPECT_EQ(f.Ms, 20);
  EXPECT_FALSE(sim::ParseFault("sometimes", &f, &why));
  EXPECT_FALSE(sim::ParseFault("late ms=x", &f, &why));
  EXPECT_FALSE(sim::ParseFault("late color=3", &f, &why));
  // A time for each of the next matching replies, and the address of an
  // old-protocol memory request.
  ASSERT_TRUE(sim::ParseFault("late station=1 fc=0x52 addr=0x10 ms=3150,3250", &f, &why)) << why;
  EXPECT_EQ(f.MsEach, (std::vector<int>{3150, 3250}));
  EXPECT_EQ(f.Ms, 3150);
  EXPECT_EQ(f.Count, 2);
  EXPECT_EQ(f.Addr, 0x10);
  EXPECT_FALSE(sim::ParseFault("late ms=150,x", &f, &why));
  EXPECT_FALSE(sim::ParseFault("late station=1,2", &f, &why));
  // A reply held until the station's next request, or until released.
  ASSERT_TRUE(sim::ParseFault("hold station=2 fc=0x6E until=next", &f, &why)) << why;
  EXPECT_EQ(f.Kind, sim::FaultKind::Hold);
  EXPECT_TRUE(f.UntilNext);
  ASSERT_TRUE(sim::ParseFault("hold station=2", &f, &why)) << why;
  EXPECT_FALSE(f.UntilNext);
  EXPECT_FALSE(sim::ParseFault("hold until=later", &f, &why));
  EXPECT_FALSE(sim::ParseFault("late until=next", &f, &why));
}

// A controller that writes a reply once and then again: the copy follows
// the reply after its own time, the times going round for the count given.
TEST(SimFault, TwiceWritesEachReplyAgainAfterItsTime) {
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("twice station=2 ms=3,15 count=5", &f, &why)) << why;
  EXPECT_EQ(f.Kind, sim::FaultKind::Twice);
  EXPECT_EQ(f.Count, 5);
  sim::CSimFaultQueue q;
  q.Add(f);
  sim::SFault got;
  EXPECT_FALSE(q.Take(1, 'n', &got));  // another station's replies come once
  const sim::Bytes reply = {2, '0', '1', 'n'};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(q.Take(2, 'n', &got)) << i;
    const sim::SReplyPlan plan = sim::PlanReply(reply, nullptr, 0, &got);
    ASSERT_EQ(plan.Pieces.size(), 2u);
    EXPECT_EQ(plan.Pieces[0].DelayMs, 0);
    EXPECT_EQ(plan.Pieces[0].Data, reply);
    EXPECT_EQ(plan.Pieces[1].DelayMs, i % 2 == 0 ? 3 : 15) << i;
    EXPECT_EQ(plan.Pieces[1].Data, reply);
  }
  EXPECT_FALSE(q.Take(2, 'n', &got));
}

TEST(SimFrames, RequestLength) {
  const uint8_t r03[] = {1, 3};
  const uint8_t r10[] = {1, 0x10, 0, 0, 0, 2, 4};
  const uint8_t r17[] = {1, 0x17, 0, 0, 0, 1, 0, 0, 0, 1, 2};
  const uint8_t unk[] = {1, 0x2B};
  EXPECT_EQ(sim::RequestLength(r03, 1), -1);
  EXPECT_EQ(sim::RequestLength(r03, 2), 8);
  EXPECT_EQ(sim::RequestLength(r10, 6), -1);
  EXPECT_EQ(sim::RequestLength(r10, 7), 13);
  EXPECT_EQ(sim::RequestLength(r17, 11), 15);
  EXPECT_EQ(sim::RequestLength(unk, 2), 0);
}

}  // namespace
}  // namespace tavi
