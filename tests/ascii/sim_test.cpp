// The simulator's ASCII personality, in process: the controller's memory
// and commands through its frames, the rate switch and the axis number,
// the faults, and the two front ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "link/AsciiFrame.h"
#include "link/Crc.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimKinematics.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace sim_test {
namespace {

using sim::Bytes;

Bytes Req(int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, const char* d = nullptr) {
  char f[kAsciiFrameBuf];
  EXPECT_EQ(AsciiBuildFrame(f, axis, cmd, a1, a2, a3, d), 0) << cmd;
  return Bytes(f, f + kAsciiFrameLen);
}

class SimAsciiTest : public ::testing::Test {
 protected:
  SimAsciiTest() {
    sim::SAsciiAxisConfig c;
    c.Station = 2;  // axis digit 1
    c.Model = 3;
    c.Firmware = 9;
    axis = &line.AddAxis(c);
  }
  // The whole reply to one request, or empty.
  Bytes Send(const Bytes& req) {
    const sim::SReplyPlan plan = line.Handle(req.data(), req.size());
    Bytes out;
    for (const auto& p : plan.Pieces) out.insert(out.end(), p.Data.begin(), p.Data.end());
    return out;
  }
  // Bytes 2..12 of the reply (axis digit, code, data), checked.
  std::string Body(const Bytes& req) {
    const Bytes r = Send(req);
    if (r.size() != kAsciiFrameLen) return "size " + std::to_string(r.size());
    EXPECT_EQ(AsciiChecksumOk(r.data(), r.size()), 0);
    return std::string(r.begin() + 2, r.begin() + 13);
  }
  sim::CSimAsciiLine line;
  sim::CSimAsciiAxis* axis;
};

TEST_F(SimAsciiTest, MemoryWordsThroughFrames) {
  EXPECT_EQ(Body(Req(1, "R4", 0x6800)), "1R0AD000009");
  EXPECT_EQ(Body(Req(1, "R4", 0x7416)), "1R000000040");
  EXPECT_EQ(Body(Req(1, "T4", 13)), "1T00000000D");
  EXPECT_EQ(Body(Req(1, "W4", 77)), "1W00000000D");
  EXPECT_EQ(axis->Para(13), 77);
  EXPECT_EQ(Body(Req(1, "R4", 13)), "1R00000004D");
  EXPECT_EQ(Body(Req(1, "R4", 48)), "1R800100000");  // beyond the parameters
  // Parameters are stored by "V5" 0; the controller counts its stores in 31.
  const int32_t stores = axis->Para(31);
  EXPECT_EQ(axis->SavedPara(13), 8);
  EXPECT_EQ(Body(Req(1, "V5", 0, 0)), "1V000000000");
  EXPECT_EQ(axis->SavedPara(13), 77);
  EXPECT_EQ(axis->Para(31), stores + 1);
  // Position words: through the selected position, stored by "V5" 1,n.
  EXPECT_EQ(Body(Req(1, "R4", 1024)), "1R800300000") << "nothing selected";
  EXPECT_EQ(Body(Req(1, "Q1", 1, 2)), "1Q000000002");
  EXPECT_EQ(Body(Req(1, "R4", 1024)), "1R000000FA0");
  EXPECT_EQ(Body(Req(1, "T4", 1028)), "1T000000404");
  EXPECT_EQ(Body(Req(1, "W4", 1234)), "1W000000404");
  EXPECT_EQ(axis->PntWord(2, 4), 2800);  // not yet stored
  EXPECT_EQ(Body(Req(1, "V5", 1, 2)), "1V000000002");
  EXPECT_EQ(axis->PntWord(2, 4), 1234);
  EXPECT_EQ(axis->PntStores(), 1);
  EXPECT_EQ(Body(Req(1, "Q1", 1, 64)), "1Q800300000");  // 64 positions: 0..63
  EXPECT_EQ(Body(Req(1, "T4", 0x6800)), "1T000006800");
  EXPECT_EQ(Body(Req(1, "W4", 5)), "1W800200000");  // the ID cannot be written
  EXPECT_EQ(Body(Req(1, "T4", 0x5000)), "1T800100000");
}

// The initialisation writes an empty position into the position buffer
// with no position selected (after "Q1" 0,0) and stores it into every
// position; reading the buffer still needs a selected position.
TEST_F(SimAsciiTest, PositionBufferWrittenWithoutSelectionIsStoredByV5) {
  EXPECT_EQ(Body(Req(1, "Q1", 1, 2)), "1Q000000002");
  EXPECT_EQ(Body(Req(1, "Q1", 0, 0)), "1Q000000000");
  ASSERT_NE(axis->PntWord(2, 1), 64);
  const struct {
    int32_t addr, value;
  } words[] = {{1031, 0x3A}, {1029, 120}, {1027, 24}, {1024, 0}, {1028, 0}, {1025, 64}};
  for (const auto& w : words) {
    EXPECT_EQ(Body(Req(1, "T4", w.addr)).substr(0, 3), "1T0") << w.addr;
    EXPECT_EQ(Body(Req(1, "W4", w.value)).substr(0, 3), "1W0") << w.addr;
  }
  EXPECT_EQ(Body(Req(1, "R4", 1025)), "1R800300000") << "nothing selected";
  EXPECT_EQ(axis->PntWord(2, 1), 0xC0) << "not yet stored";
  for (int n = 0; n < axis->Positions(); ++n) {
    char want[12];
    std::snprintf(want, sizeof want, "1V0%08X", static_cast<unsigned>(n));
    ASSERT_EQ(Body(Req(1, "V5", 1, n)), want);
  }
  EXPECT_EQ(axis->PntStores(), axis->Positions());
  for (int n = 0; n < axis->Positions(); ++n)
    for (const auto& w : words) ASSERT_EQ(axis->PntWord(n, w.addr - 1024), w.value) << n << "/" << w.addr;
  // Once a position is selected the buffer holds it again, and reads back.
  EXPECT_EQ(Body(Req(1, "Q1", 1, 5)), "1Q000000005");
  EXPECT_EQ(Body(Req(1, "R4", 1025)), "1R000000040");
  EXPECT_EQ(Body(Req(1, "V5", 1, 64)), "1V800300000");  // outside the table
}

// Every model row holds raw parameters at addresses 0..47: the first row
// too answers the reads of 42 and 43 at a connection and takes the writes
// of 32..43 of an initialisation, though its own set is 32 parameters.
TEST(SimAsciiModels, RawParametersAtAddresses0To47OnEveryRow) {
  for (int model = 0; model < 5; ++model) {
    sim::CSimAsciiLine line;
    sim::SAsciiAxisConfig c;
    c.Model = model;
    sim::CSimAsciiAxis& ctl = line.AddAxis(c);
    auto body = [&line](const Bytes& req) {
      const sim::SReplyPlan plan = line.Handle(req.data(), req.size());
      Bytes r;
      for (const auto& p : plan.Pieces) r.insert(r.end(), p.Data.begin(), p.Data.end());
      return r.size() == kAsciiFrameLen ? std::string(r.begin() + 2, r.begin() + 13) : std::string("none");
    };
    EXPECT_EQ(ctl.ParaCount(), model == 0 ? 32 : 48);
    for (int addr : {0, 31, 32, 34, 42, 43, 47}) {
      EXPECT_EQ(body(Req(0, "R4", addr)).substr(0, 3), "0R0") << "row " << model << ", read of " << addr;
      EXPECT_EQ(body(Req(0, "T4", addr)).substr(0, 3), "0T0") << "row " << model << ", address " << addr;
      EXPECT_EQ(body(Req(0, "W4", 100 + addr)).substr(0, 3), "0W0") << "row " << model << ", write of " << addr;
      EXPECT_EQ(ctl.Para(addr), 100 + addr) << "row " << model;
    }
    EXPECT_EQ(body(Req(0, "R4", 48)), "0R800100000") << "row " << model;
    EXPECT_EQ(body(Req(0, "T4", 48)), "0T800100000") << "row " << model;
  }
}

// Every model row holds one of the home methods an initialisation writes
// (7 to 10), as a controller does; the initialisation dialog shows its
// direction.
TEST(SimAsciiModels, EveryRowHoldsAHomeMethod) {
  for (int model = 0; model < 5; ++model) {
    sim::CSimAsciiLine line;
    sim::SAsciiAxisConfig c;
    c.Model = model;
    line.AddAxis(c);
    const Bytes req = Req(0, "R4", 6);
    const sim::SReplyPlan plan = line.Handle(req.data(), req.size());
    Bytes r;
    for (const auto& p : plan.Pieces) r.insert(r.end(), p.Data.begin(), p.Data.end());
    ASSERT_EQ(r.size(), kAsciiFrameLen) << "row " << model;
    const std::string body(r.begin() + 2, r.begin() + 13);
    ASSERT_EQ(body.substr(0, 3), "0R0") << "row " << model;
    const long method = std::stol(body.substr(3), nullptr, 16);
    EXPECT_GE(method, 7) << "row " << model;
    EXPECT_LE(method, 10) << "row " << model;
  }
}

TEST_F(SimAsciiTest, StatusAndMotion) {
  // Moves take their time in the simulator's clock: while one runs the
  // status has bit 2 and no positioning-complete output.
  uint32_t t = 1000;
  sim::SetSimClock([&t] { return t; });
  // The PIO inputs of a machine ready to run: the pause input (input 7) on.
  EXPECT_EQ(Body(Req(1, "n")), "1n010080000");
  EXPECT_EQ(Body(Req(1, "o", 0)), "1o810400000");  // servo off: refused
  EXPECT_EQ(Body(Req(1, "q", 1)), "1q030080100");
  EXPECT_EQ(Body(Req(1, "o", 0)), "1o070080000");
  EXPECT_FALSE(axis->HomeDone());
  t += 5000;
  EXPECT_TRUE(axis->HomeDone());
  EXPECT_EQ(Body(Req(1, "Q3", 1, 2)), "1Q0F0080000");
  t += 5000;
  EXPECT_EQ(axis->Position(), 4000);
  EXPECT_EQ(Body(Req(1, "Q3", 1, 10)), "1Q8B0500000");  // an empty position
  EXPECT_EQ(Body(Req(1, "a", 100)), "1a0F0080000");
  t += 5000;
  EXPECT_EQ(Body(Req(1, "m", -30)), "1m0F0080000");
  t += 5000;
  EXPECT_EQ(axis->Position(), 70);
  // Held, then started.
  char q3[kAsciiFrameBuf];
  ASSERT_EQ(AsciiBuildFrame(q3, 1, "Q3", 1, 5), 0);
  char d[11] = {};
  std::memcpy(d, q3 + 2, 10);
  EXPECT_EQ(Body(Req(1, "h", 0, 0, 0, d)), "1h0B0080100");
  EXPECT_EQ(axis->Position(), 70);
  EXPECT_EQ(Body(Req(1, "t")), "1t0F0080000");
  t += 5000;
  EXPECT_EQ(axis->Position(), 10000);
  // Alarm, reset; the software reset is never answered.
  axis->SetAlarm(0x4C);
  EXPECT_EQ(Body(Req(1, "n")), "1n0B4C80100");
  EXPECT_EQ(Body(Req(1, "r", 3)), "1r0B0080100");
  EXPECT_TRUE(Send(Req(1, "r", 4)).empty());
  EXPECT_EQ(axis->SoftResets(), 1);
  EXPECT_FALSE(axis->ServoOn());
  // Other axes do not answer.
  EXPECT_TRUE(Send(Req(2, "n")).empty());
  sim::SetSimClock(nullptr);
}

TEST_F(SimAsciiTest, EnqSwitchesTheRateAndXxsTheNumber) {
  Body(Req(1, "T4", 9));
  Body(Req(1, "W4", 20));  // rate code of 115,200 bps
  EXPECT_EQ(axis->Rate(), 9600);
  char enq[kAsciiFrameBuf];
  ASSERT_EQ(AsciiBuildFrame(enq, 0, "enq"), 0);
  EXPECT_TRUE(Send(Bytes(enq, enq + kAsciiFrameLen)).empty());
  EXPECT_EQ(axis->Rate(), 115200);
  EXPECT_EQ(line.EnqFrames(), 1u);

  EXPECT_EQ(Body(Req(0, "xxs", 5)), "5x010080000");
  EXPECT_EQ(axis->Station(), 6);
  EXPECT_EQ(line.Axis(6), axis);
  EXPECT_TRUE(Send(Req(1, "n")).empty());
  EXPECT_EQ(Body(Req(5, "n")), "5n010080000");
}

TEST_F(SimAsciiTest, FaultsShapeTheReply) {
  auto fault = [this](sim::FaultKind k, int code = 2, int fc = -1) {
    sim::SFault f;
    f.Kind = k;
    f.Code = code;
    f.Fc = fc;
    f.Ms = 5;
    line.AddFault(f);
  };
  const Bytes n = Req(1, "n");
  fault(sim::FaultKind::NoReply);
  EXPECT_TRUE(Send(n).empty());
  fault(sim::FaultKind::WrongStation);
  EXPECT_EQ(Body(n), "2n010080000");  // well formed, from the next axis
  fault(sim::FaultKind::WrongFc);
  EXPECT_EQ(Body(n), "1o010080000");
  fault(sim::FaultKind::BadCrc);
  Bytes r = Send(n);
  ASSERT_EQ(r.size(), kAsciiFrameLen);
  EXPECT_EQ(AsciiChecksumOk(r.data(), r.size()), -1);
  fault(sim::FaultKind::ShortCount);
  EXPECT_EQ(Send(n).size(), 14u);
  fault(sim::FaultKind::Exception, 0x21, 'R');  // only for the "R" command
  EXPECT_EQ(Body(n), "1n010080000");
  EXPECT_EQ(Body(Req(1, "R4", 0)), "1R802100000");
  fault(sim::FaultKind::Echo);
  const sim::SReplyPlan plan = line.Handle(n.data(), n.size());
  ASSERT_EQ(plan.Pieces.size(), 2u);
  EXPECT_EQ(plan.Pieces[0].Data, n);
  EXPECT_EQ(plan.Pieces[1].DelayMs, 5);
  EXPECT_EQ(line.PendingFaults(), 0u);
}

// One read singled out by its address: each of its tries answered after
// a time of its own, every other request on time.
TEST_F(SimAsciiTest, AFaultAimedAtOneReadDelaysEachTryByItsOwnTime) {
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("late station=2 fc=0x52 addr=0x6800 ms=150,250", &f, &why)) << why;
  line.AddFault(f);
  auto delay = [this](const Bytes& req) {
    const sim::SReplyPlan plan = line.Handle(req.data(), req.size());
    return plan.Pieces.empty() ? -1 : plan.Pieces.front().DelayMs;
  };
  const Bytes id = Req(1, "R4", 0x6800);
  EXPECT_EQ(delay(Req(1, "R4", 43)), 0);   // another address
  EXPECT_EQ(delay(Req(1, "T4", 0x6800)), 0);  // another command
  EXPECT_EQ(delay(id), 150);  // the first try
  EXPECT_EQ(delay(id), 250);  // the second
  EXPECT_EQ(delay(id), 0);    // the fault has run out
  EXPECT_EQ(line.PendingFaults(), 0u);
}

TEST_F(SimAsciiTest, FrontEndFindsFramesInNoise) {
  sim::CSimAsciiFrontEnd fe(line);
  std::vector<sim::SExchange> out;
  Bytes in = {'z', 0x05, 0x03};
  const Bytes n = Req(1, "n");
  Bytes bad = n;
  bad[13] = bad[13] == '0' ? '1' : '0';
  in.insert(in.end(), bad.begin(), bad.end());
  in.insert(in.end(), n.begin(), n.begin() + 5);
  fe.Feed(in.data(), in.size(), 0, 9600, &out);
  EXPECT_TRUE(out.empty());
  fe.Feed(n.data() + 5, n.size() - 5, 1, 9600, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Request, n);
  EXPECT_EQ(out[0].Plan.Pieces.size(), 1u);
  EXPECT_GE(fe.BadFrames(), 1u);
  char enq[kAsciiFrameBuf];
  ASSERT_EQ(AsciiBuildFrame(enq, 0, "enq"), 0);
  fe.Feed(reinterpret_cast<const uint8_t*>(enq), kAsciiFrameLen, 2, 9600, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[1].Plan.Pieces.empty());
  EXPECT_EQ(line.EnqFrames(), 1u);
}

TEST(SimDual, BothProtocolsOnOneLine) {
  sim::CSimBus bus;
  sim::SAxisConfig rc;
  rc.Station = 2;  // its frames begin with 0x02, like an ASCII frame
  bus.AddAxis(rc);
  sim::CSimAsciiLine line;
  sim::SAsciiAxisConfig ac;
  ac.Station = 15;  // axis digit "E" = 0x45, the maker command code
  line.AddAxis(ac);
  ac.Station = 2;
  line.AddAxis(ac);
  sim::CSimDualFrontEnd fe(bus, line);
  std::vector<sim::SExchange> out;

  Bytes servo = {0x02, 0x45, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0, 0};  // station 2, command 9
  AppendModbusCrc(servo.data(), 8);
  const Bytes a14 = Req(14, "n"), a1 = Req(1, "n");
  Bytes read = {0x02, 0x03, 0x00, 0x00, 0x00, 0x01, 0, 0};
  AppendModbusCrc(read.data(), 6);
  for (const Bytes* b : std::initializer_list<const Bytes*>{&servo, &a14, &read, &a1})
    fe.Feed(b->data(), b->size(), 0, 115200, &out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].Request, servo);
  ASSERT_FALSE(out[0].Plan.Pieces.empty());
  EXPECT_EQ(out[0].Plan.Pieces[0].Data[1], 0x45);
  EXPECT_TRUE(bus.Axis(2)->ServoOn());
  EXPECT_EQ(out[1].Request, a14);
  EXPECT_EQ(out[1].Plan.Pieces[0].Data[2], 'E');
  EXPECT_EQ(out[2].Request, read);
  EXPECT_EQ(out[2].Plan.Pieces[0].Data[1], 0x03);
  EXPECT_EQ(out[3].Request, a1);
  EXPECT_EQ(out[3].Plan.Pieces[0].Data[1], 'U');
  EXPECT_EQ(fe.BadFrames(), 0u);
}

}  // namespace
}  // namespace sim_test
}  // namespace tavi
