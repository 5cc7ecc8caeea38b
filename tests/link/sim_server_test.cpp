// The simulator's line side over the in-process line: a reply is timed
// from its request's arrival, however late the request is read; a reply
// that waits holds back the replies of its own station behind it, never
// another station's; replies go out one at a time, in the order they fall
// due; the simulator tells when it began a reply later than it was due;
// and a reply a fault holds goes when its station reads its next request,
// or when the server is told.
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
// How late the simulator reads a request in the test of it.
constexpr int64_t kReadLateMs = 400;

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
  // The simulator reads its clock just before the write; the byte's stamp
  // is the whole ms the write took it in. A simulator that timed the reply
  // from its late read of the request (kReadLateMs after the arrival) lands
  // that much after its own reckoning, far past a thread held back between
  // the clock and the write.
  if (afterArrival > told.BeganUs / 1000 + kReadLateMs / 4)
    return why() << "; later than the simulator reckons from the arrival";
  return ::testing::AssertionSuccess();
}

// A request whose reply is asked 600 ms late, read 400 ms after it came:
// the reply leaves 600 ms after the request, not 600 ms after the read.
TEST_F(SimServerTest, AReplyIsTimedFromItsRequestsArrival) {
  KeepTold();
  Fault("late ms=600 station=1");
  const SWritten asked = Ask(1);
  SleepMs(kReadLateMs);  // the server starts, and reads the request, this much later at the least
  server->Start();
  const auto got = Collect(kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), kReplyLen);
  EXPECT_EQ(got[0].Value, 1);
  const auto t = ToldOnceDone(1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(TimedFromArrival(got[0].AtMs, asked, t[0], 600));
}

// A reply asked to come a minute late, and a request for another station
// sent once the first has been taken: that one is read and answered at
// once, while the late one still waits, however late the test's own thread
// sends the second.
TEST_F(SimServerTest, ALateReplyDoesNotHoldBackAnotherStationsReply) {
  KeepTold();
  server->Start();
  Fault("late ms=60000 station=1");
  Ask(1);
  const uint32_t start = TimeGetMs();
  while (server->FramesIn() < 1 && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(1);
  ASSERT_EQ(server->FramesIn(), 1u);
  Ask(2);
  const auto got = Collect(kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), kReplyLen);
  const auto t = ToldOnceDone(1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(got[0].Value, 2);
  EXPECT_EQ(t[0].Station, 2);
  EXPECT_EQ(t[0].DueUs, 0) << "the reply of the other station is due at once";
  EXPECT_EQ(server->FramesIn(), 2u);
}

// A station answers its requests in the order it read them, as a
// controller does: a reply asked 300 ms late holds back the reply of the
// station's next request, sent once the first has been taken, which is due
// no sooner than the late one and leaves behind it. The other station's
// reply does not wait: it is due as its request came. Where it falls among
// station 1's on the line is the machine's timing (a reader or writer held
// back past station 1's due time sends them all at once, in the order they
// fell due), so only each station's own order is looked at.
TEST_F(SimServerTest, AStationAnswersItsRequestsInTheOrderItReadThem) {
  KeepTold();
  std::vector<sim::SSimTaken> taken;
  server->SetTakeHook([this, &taken](const sim::SSimTaken& t) {
    std::lock_guard<std::mutex> g(m);
    taken.push_back(t);
  });
  server->Start();
  Fault("late ms=300 station=1 count=1");
  const std::vector<uint8_t> first = ReadRequest(1);
  std::vector<uint8_t> second = {1, 0x03, 0x06, 0x11, 0x00, 0x01, 0, 0};
  AppendModbusCrc(second.data(), 6);
  Write(first);
  const uint32_t start = TimeGetMs();
  while (server->FramesIn() < 1 && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(1);
  ASSERT_EQ(server->FramesIn(), 1u);
  Write(second);
  Ask(2);
  const auto got = Collect(3 * kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), 3 * kReplyLen);
  const auto t = ToldOnceDone(3);
  ASSERT_EQ(t.size(), 3u);
  std::string order;
  for (const sim::SSimLate& l : t) order += " " + sim::FormatSimReply(l) + ";";
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(taken.size(), 3u) << order;
  EXPECT_EQ(taken[0].Request, first);
  EXPECT_EQ(taken[1].Request, second);
  EXPECT_EQ(taken[2].Station, 2);
  for (const sim::SSimTaken& k : taken) EXPECT_TRUE(k.Answered);
  EXPECT_LT(taken[0].Read, taken[1].Read);
  // The line carries the replies whole, in the order the simulator tells
  // of them.
  for (size_t i = 0; i < 3; ++i) {
    sim::Bytes onLine;
    for (size_t k = 0; k < kReplyLen; ++k) onLine.push_back(got[i * kReplyLen + k].Value);
    EXPECT_EQ(onLine, t[i].Reply) << "reply " << i << ":" << order;
  }
  // Station 1's in the order of their requests, the second due no sooner
  // than the first.
  std::vector<size_t> s1;
  size_t s2 = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Station == 1) s1.push_back(i);
    if (t[i].Station == 2) s2 = i;
  }
  ASSERT_EQ(s1.size(), 2u) << order;
  ASSERT_LT(s2, t.size()) << order;
  ASSERT_EQ(t[s1[0]].Request, first) << order;
  ASSERT_EQ(t[s1[1]].Request, second) << order;
  EXPECT_GE(t[s1[1]].ArrivedAtUs + static_cast<uint64_t>(t[s1[1]].DueUs),
            t[s1[0]].ArrivedAtUs + static_cast<uint64_t>(t[s1[0]].DueUs))
      << order;
  // Each reply names its request by the order it was taken in, and tells
  // what its own answer asked: the late one its 300 ms, the one behind it
  // nothing, though it was due no sooner than the late one; station 2's
  // nothing, due at once: not put back behind station 1's.
  EXPECT_EQ(t[s1[0]].Read, taken[0].Read) << order;
  EXPECT_EQ(t[s1[1]].Read, taken[1].Read) << order;
  EXPECT_EQ(t[s2].Read, taken[2].Read) << order;
  EXPECT_EQ(t[s1[0]].AskedUs, t[s1[0]].DueUs) << order;
  EXPECT_GE(t[s1[0]].AskedUs, 300000) << order;
  EXPECT_EQ(t[s1[1]].AskedUs, 0) << order;
  EXPECT_EQ(t[s2].AskedUs, 0) << order;
  EXPECT_EQ(t[s2].DueUs, 0) << order;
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
  // after the requests; the simulator's stamp (taken before the write) is
  // no later than the line shows.
  EXPECT_GE(t[1].BeganUs, 250'000);
  EXPECT_GE(static_cast<int32_t>(got[kReplyLen].AtMs - asked.Before), 250);
  EXPECT_LE(t[1].BeganUs / 1000, static_cast<int32_t>(got[kReplyLen].AtMs - asked.Before) + 1);
  EXPECT_GE(server->LateReplies(), 1u);
  EXPECT_GE(server->LateMaxUs(), t[1].LateUs());
  const std::string text = sim::FormatSimLate(t[1]);
  EXPECT_EQ(text.rfind("tavi-sim: late reply to station 2: due 0 ms after the request, began ", 0), 0u) << text;
}

// A reply held until its station reads its next request goes then, ahead
// of that request's own reply, which is held until the server is told; a
// request of the station read meanwhile is answered behind it, in order,
// and the other station is answered all along.
TEST_F(SimServerTest, AHeldReplyGoesAtItsStationsNextRequestOrWhenReleased) {
  KeepTold();
  server->Start();
  Fault("hold station=1 count=1 until=next");
  Fault("hold station=1 count=1");
  const std::vector<uint8_t> first = ReadRequest(1);
  std::vector<uint8_t> second = {1, 0x03, 0x06, 0x11, 0x00, 0x01, 0, 0};
  AppendModbusCrc(second.data(), 6);
  std::vector<uint8_t> third = {1, 0x03, 0x06, 0x12, 0x00, 0x01, 0, 0};
  AppendModbusCrc(third.data(), 6);
  auto read = [this](uint64_t n) {
    const uint32_t start = TimeGetMs();
    while (server->FramesIn() < n && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(1);
    return server->FramesIn() == n;
  };
  // A request counts as taken in before its reply is placed (held or
  // queued): the replies held are waited for.
  auto held = [this](size_t n) {
    const uint32_t start = TimeGetMs();
    while (server->Held() != n && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(1);
    return ::testing::AssertionResult(server->Held() == n) << server->Held() << " replies held, not " << n;
  };
  Write(first);
  ASSERT_TRUE(read(1));
  EXPECT_TRUE(held(1));
  Write(second);
  ASSERT_TRUE(read(2));
  Ask(2);
  ASSERT_TRUE(read(3));
  Write(third);
  ASSERT_TRUE(read(4));
  // The first reply and station 2's; the second and third held.
  auto t = ToldOnceDone(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Request, first);
  EXPECT_EQ(t[1].Station, 2);
  EXPECT_TRUE(held(2));
  const uint64_t releaseUs = TimeGetUs();
  server->Release();
  t = ToldOnceDone(4);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].Request, second);
  EXPECT_EQ(t[3].Request, third);
  EXPECT_EQ(server->Held(), 0u);
  const auto got = Collect(4 * kReplyLen, kWaitMs);
  ASSERT_EQ(got.size(), 4 * kReplyLen);
  for (size_t r = 0; r < 4; ++r) EXPECT_EQ(got[r * kReplyLen].Value, r == 1 ? 2 : 1) << r;
  // A reply held by a fault is not the simulator's lateness: its due time
  // moves to its release, whatever the machine adds after it.
  for (size_t r : {size_t{2}, size_t{3}})
    EXPECT_GE(t[r].ArrivedAtUs + uint64_t(t[r].DueUs), releaseUs) << "reply " << r << " was due before its release";
}

// What the simulator reads that makes no request (a request whose CRC
// fails) is told with the time it was read, and the request written after
// it is taken and answered; what the simulator tells of the reply is its
// bytes as they went, and when its last byte went, no sooner than it was
// due.
TEST_F(SimServerTest, BytesThatMakeNoRequestAreToldAndTheRepliesBytesWithThem) {
  std::mutex dm;
  std::vector<sim::SSimDropped> dropped;
  server->SetDropHook([&](const sim::SSimDropped& d) {
    std::lock_guard<std::mutex> g(dm);
    dropped.push_back(d);
  });
  KeepTold();
  server->Start();
  std::vector<uint8_t> spoilt = ReadRequest(1);
  spoilt.back() ^= 0x01;
  const uint64_t beforeUs = TimeGetUs();
  Write(spoilt);
  // A request is whole at its length: the spoilt one is dropped at once.
  const uint32_t start = TimeGetMs();
  auto seen = [&] {
    std::lock_guard<std::mutex> g(dm);
    return dropped.size();
  };
  while (seen() == 0 && DiffTimeMs(TimeGetMs(), start) < kWaitMs) SleepMs(2);
  {
    std::lock_guard<std::mutex> g(dm);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].Data, spoilt);
    EXPECT_GE(dropped[0].ReadAtUs, beforeUs);
  }
  Ask(1);
  const std::vector<SByte> got = Collect(7, kWaitMs);
  ASSERT_EQ(got.size(), 7u);
  const std::vector<sim::SSimLate> told = ToldOnceDone(1);
  ASSERT_EQ(told.size(), 1u);
  std::vector<uint8_t> bytes;
  for (const SByte& b : got) bytes.push_back(b.Value);
  EXPECT_EQ(told[0].Reply, bytes);
  EXPECT_FALSE(told[0].Altered);
  EXPECT_GE(told[0].EndedAtUs, told[0].BeganAtUs);
  EXPECT_GE(told[0].EndedAtUs, told[0].DueEndAtUs);
}

}  // namespace
}  // namespace sim_server_test
}  // namespace tavi
