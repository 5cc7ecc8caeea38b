// The simulator's line side over the in-process line: a reply is timed
// from its request's arrival, however late the request is read; a reply
// that waits does not hold back the requests behind it; replies go out one
// at a time; and the simulator tells when it began a reply later than it
// was due.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/Crc.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimServer.h"

namespace tavi {
namespace sim_server_test {
namespace {

// The reply to a one-register read: station, code, count, two bytes, CRC.
constexpr size_t kReplyLen = 7;

std::vector<uint8_t> ReadRequest(uint8_t station) {
  std::vector<uint8_t> f = {station, 0x03, 0x06, 0x10, 0x00, 0x01};
  f.resize(8);
  AppendModbusCrc(f.data(), 6);
  return f;
}

// The program's end of the line: writes requests, and reads the replies
// with the time each byte came.
class SimServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s : {1, 2}) {
      sim::SAxisConfig c;
      c.Station = s;
      bus.AddAxis(c);
    }
    auto dev = pair.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server = std::make_unique<sim::CSimServer>(bus, std::move(dev));
    pc = pair.TakeEnd(0);
    pc->Open("pc", 115200, nullptr);
  }
  void TearDown() override { server->Stop(); }

  void Fault(const std::string& text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    bus.AddFault(f);
  }
  // Writes a read of station's register; the time it was written.
  uint32_t Ask(uint8_t station) {
    const auto f = ReadRequest(station);
    const uint32_t at = TimeGetMs();
    EXPECT_EQ(pc->Write(f.data(), f.size()), static_cast<long>(f.size()));
    return at;
  }
  // The bytes that come within ms, each with its time.
  struct SByte {
    uint8_t Value;
    uint32_t AtMs;
  };
  std::vector<SByte> Collect(size_t want, uint32_t ms) {
    std::vector<SByte> got;
    const uint32_t start = TimeGetMs();
    while (got.size() < want && DiffTimeMs(TimeGetMs(), start) < ms) {
      if (pc->WaitReadable(5) <= 0) continue;
      uint8_t b[64];
      LineByteStamp st[64];
      const long r = pc->ReadStamped(b, st, sizeof b);
      for (long i = 0; i < r; ++i) got.push_back({b[i], st[i].atMs});
    }
    return got;
  }

  FakeLinePair pair;
  sim::CSimBus bus;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<SerialLine> pc;
};

// A request whose reply is asked 600 ms late, read 400 ms after it came:
// the reply leaves 600 ms after the request, not 600 ms after the read.
TEST_F(SimServerTest, AReplyIsTimedFromItsRequestsArrival) {
  Fault("late ms=600 station=1");
  const uint32_t asked = Ask(1);
  SleepMs(400);
  server->Start();
  const auto got = Collect(kReplyLen, 3000);
  ASSERT_EQ(got.size(), kReplyLen);
  EXPECT_EQ(got[0].Value, 1);
  const uint32_t after = DiffTimeMs(got[0].AtMs, asked);
  EXPECT_GE(after, 600u);
  EXPECT_LT(after, 850u) << "timed from the read, not from the request";
}

// A reply asked 600 ms late, and a request for another station 50 ms
// behind it: that one is read and answered at once, the late one at its
// time.
TEST_F(SimServerTest, ALateReplyDoesNotHoldBackTheRequestBehindIt) {
  server->Start();
  Fault("late ms=600 station=1");
  const uint32_t first = Ask(1);
  SleepMs(50);
  const uint32_t second = Ask(2);
  const auto got = Collect(2 * kReplyLen, 3000);
  ASSERT_EQ(got.size(), 2 * kReplyLen);
  EXPECT_EQ(got[0].Value, 2) << "the reply behind came first";
  EXPECT_EQ(got[kReplyLen].Value, 1);
  EXPECT_LT(DiffTimeMs(got[0].AtMs, second), 300u);
  EXPECT_GE(DiffTimeMs(got[kReplyLen].AtMs, first), 600u);
  EXPECT_LT(DiffTimeMs(got[kReplyLen].AtMs, first), 850u);
  EXPECT_EQ(server->FramesIn(), 2u);
}

// A reply that pauses 250 ms after its first byte keeps the line while a
// reply due meanwhile waits for it: the two never mix, and the one that
// waited is told late, by how much, and for which station.
TEST_F(SimServerTest, RepliesGoOutOneAtATimeAndAWaitIsToldLate) {
  std::mutex m;
  std::vector<sim::SSimLate> told;
  server->SetLateHook([&](const sim::SSimLate& l) {
    std::lock_guard<std::mutex> g(m);
    told.push_back(l);
  });
  server->Start();
  Fault("gap station=1 at=1 ms=250");
  Ask(1);
  SleepMs(20);
  Ask(2);
  const auto got = Collect(2 * kReplyLen, 3000);
  ASSERT_EQ(got.size(), 2 * kReplyLen);
  // Each reply whole, the first before the second.
  for (size_t r = 0; r < 2; ++r) {
    uint8_t b[kReplyLen];
    for (size_t i = 0; i < kReplyLen; ++i) b[i] = got[r * kReplyLen + i].Value;
    EXPECT_EQ(b[0], r + 1);
    EXPECT_TRUE(ModbusCrcOk(b, kReplyLen)) << r;
  }
  // The hook of a reply has been called once the reply is done.
  for (int i = 0; i < 200 && server->FramesDone() < 2; ++i) SleepMs(5);
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].Station, 1);
  EXPECT_EQ(told[0].DueUs / 1000, 0);
  EXPECT_EQ(told[1].Station, 2);
  EXPECT_LT(told[1].DueUs, 2000);
  EXPECT_GE(told[1].BeganUs, 200'000);  // behind the first reply's pause
  EXPECT_GE(server->LateReplies(), 1u);
  EXPECT_GE(server->LateMaxUs(), told[1].LateUs());
  EXPECT_EQ(sim::FormatSimLate(told[1]).rfind("tavi-sim: late reply to station 2: due 0 ms after the request, began ", 0), 0u)
      << sim::FormatSimLate(told[1]);
}

}  // namespace
}  // namespace sim_server_test
}  // namespace tavi
