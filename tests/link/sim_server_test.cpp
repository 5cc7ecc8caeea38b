// The simulator's line side over the in-process line: a reply is timed
// from its request's arrival, however late the request is read; a reply
// that waits does not hold back the requests behind it; replies go out one
// at a time, in the order they fall due; and the simulator tells when it
// began a reply later than it was due.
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

// The time of the line's clock just before and just after a write: the
// bytes' arrival lies between the two, however long the write took.
struct SWritten {
  uint32_t Before = 0;
  uint32_t After = 0;
};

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
  // Writes the bytes in one write.
  SWritten Write(const std::vector<uint8_t>& f) {
    SWritten w;
    w.Before = TimeGetMs();
    EXPECT_EQ(pc->Write(f.data(), f.size()), static_cast<long>(f.size()));
    w.After = TimeGetMs();
    return w;
  }
  // Writes a read of station's register.
  SWritten Ask(uint8_t station) { return Write(ReadRequest(station)); }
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
  // What the simulator tells of each reply, kept from now on.
  void KeepTold() {
    server->SetLateHook([this](const sim::SSimLate& l) {
      std::lock_guard<std::mutex> g(m);
      told.push_back(l);
    });
  }
  // What it told once n requests are done (the hook of a reply is called
  // before its request counts as done).
  std::vector<sim::SSimLate> ToldOnceDone(uint64_t n) {
    const uint32_t start = TimeGetMs();
    while (server->FramesDone() < n && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(2);
    std::lock_guard<std::mutex> g(m);
    return told;
  }

  // A wait for what is due: long, since a loaded machine may hold any
  // thread back; a wait that is met returns at once.
  static constexpr uint32_t kWaitMs = 5000;

  FakeLinePair pair;
  sim::CSimBus bus;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<SerialLine> pc;
  std::mutex m;
  std::vector<sim::SSimLate> told;
};

// Where a reply's first byte lies, on the line's clock in ms, against its
// request's write and what the simulator told of it: no sooner than the
// delay after the request was written, and no later than the simulator
// says it began after the request's arrival. A simulator that timed the
// reply from anything later than the arrival (its read of the request)
// lands after that bound, whatever the delay it tells; one that is merely
// late by a thread held back tells that lateness and stays within.
::testing::AssertionResult TimedFromArrival(uint32_t firstByteMs, const SWritten& req,
                                            const sim::SSimLate& told, int64_t delayMs) {
  const auto from = [](uint32_t at, uint32_t t0) { return static_cast<int64_t>(static_cast<int32_t>(at - t0)); };
  const int64_t afterWrite = from(firstByteMs, req.Before);
  const int64_t afterArrival = from(firstByteMs, req.After);
  auto why = [&] {
    return ::testing::AssertionFailure() << "first byte " << afterWrite << " ms after the request was written ("
                                         << from(req.After, req.Before) << " ms to write), told: "
                                         << sim::FormatSimLate(told) << " (" << told.BeganUs << " us)";
  };
  if (told.DueUs != delayMs * 1000) return why() << "; due " << told.DueUs << " us, asked " << delayMs << " ms";
  if (afterWrite < delayMs) return why() << "; sooner than the " << delayMs << " ms asked";
  // The byte's stamp is the whole ms it was written in, no later than the
  // simulator's own reading of its clock after the write.
  if (afterArrival > told.BeganUs / 1000 + 1) return why() << "; later than the simulator reckons from the arrival";
  return ::testing::AssertionSuccess();
}

// A request whose reply is asked 600 ms late, read 400 ms after it came:
// the reply leaves 600 ms after the request, not 600 ms after the read.
TEST_F(SimServerTest, AReplyIsTimedFromItsRequestsArrival) {
  KeepTold();
  Fault("late ms=600 station=1");
  const SWritten asked = Ask(1);
  SleepMs(400);  // the server starts, and reads the request, this much later at the least
  server->Start();
  const auto got = Collect(kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), kReplyLen);
  EXPECT_EQ(got[0].Value, 1);
  const auto t = ToldOnceDone(1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(TimedFromArrival(got[0].AtMs, asked, t[0], 600));
}

// A reply asked 600 ms late, and a request for another station sent once
// the first has been taken: that one is read and answered at once, ahead
// of the late one, which goes at its time from its own request.
TEST_F(SimServerTest, ALateReplyDoesNotHoldBackTheRequestBehindIt) {
  KeepTold();
  server->Start();
  Fault("late ms=600 station=1");
  const SWritten first = Ask(1);
  const uint32_t start = TimeGetMs();
  while (server->FramesIn() < 1 && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(1);
  ASSERT_EQ(server->FramesIn(), 1u);
  Ask(2);
  const auto got = Collect(2 * kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), 2 * kReplyLen);
  // What the simulator told of each, in the order it wrote them.
  const auto t = ToldOnceDone(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(got[0].Value, 2) << "the reply behind came first; told: " << sim::FormatSimLate(t[0]) << ", then "
                             << sim::FormatSimLate(t[1]);
  EXPECT_EQ(got[kReplyLen].Value, 1);
  const size_t late = got[0].Value == 1 ? 0 : kReplyLen;
  ASSERT_EQ(t[late / kReplyLen].Station, 1);
  EXPECT_EQ(t[1 - late / kReplyLen].DueUs, 0) << "the reply behind is due at once";
  EXPECT_TRUE(TimedFromArrival(got[late].AtMs, first, t[late / kReplyLen], 600));
  EXPECT_EQ(server->FramesIn(), 2u);
}

// A reply that pauses 250 ms after its first byte keeps the line while a
// reply due meanwhile waits for it: the two never mix, and the one that
// waited is told late, by how much, and for which station. Both requests
// come in one write, so the second is due as the first reply starts.
TEST_F(SimServerTest, RepliesGoOutOneAtATimeAndAWaitIsToldLate) {
  KeepTold();
  server->Start();
  Fault("gap station=1 at=1 ms=250");
  std::vector<uint8_t> both = ReadRequest(1);
  const auto second = ReadRequest(2);
  both.insert(both.end(), second.begin(), second.end());
  const SWritten asked = Write(both);
  const auto got = Collect(2 * kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), 2 * kReplyLen);
  // Each reply whole, the first before the second.
  for (size_t r = 0; r < 2; ++r) {
    uint8_t b[kReplyLen];
    for (size_t i = 0; i < kReplyLen; ++i) b[i] = got[r * kReplyLen + i].Value;
    EXPECT_EQ(b[0], r + 1);
    EXPECT_TRUE(ModbusCrcOk(b, kReplyLen)) << r;
  }
  // The first reply's pause lies between its first and second byte.
  EXPECT_GE(DiffTimeMs(got[1].AtMs, got[0].AtMs), 250u);
  const auto t = ToldOnceDone(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Station, 1);
  EXPECT_EQ(t[0].DueUs, 0);
  EXPECT_EQ(t[1].Station, 2);
  EXPECT_EQ(t[1].DueUs, 0);
  // Its first byte came behind the first reply's last, 250 ms or more
  // after the requests; it is told at least as late as the line shows.
  EXPECT_GE(t[1].BeganUs, 250'000);
  EXPECT_GE(static_cast<int32_t>(got[kReplyLen].AtMs - asked.Before), 250);
  EXPECT_GE(t[1].BeganUs / 1000 + 1, static_cast<int32_t>(got[kReplyLen].AtMs - asked.After));
  EXPECT_GE(server->LateReplies(), 1u);
  EXPECT_GE(server->LateMaxUs(), t[1].LateUs());
  const std::string text = sim::FormatSimLate(t[1]);
  EXPECT_EQ(text.rfind("tavi-sim: late reply to station 2: due 0 ms after the request, began ", 0), 0u) << text;
}

}  // namespace
}  // namespace sim_server_test
}  // namespace tavi
