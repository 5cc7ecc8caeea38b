// The behaviour the link relies on, checked on both line implementations:
// the in-process fake pair and a termios line on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "platform/SerialLine.h"

namespace tavi {
namespace {

// The far end of the line, as seen by the test.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Send(const std::vector<uint8_t>& bytes) = 0;
  // Collects bytes until n have come or timeoutMs passed.
  virtual std::vector<uint8_t> Receive(size_t n, int timeoutMs) = 0;
};

// One line with its far end. A null line means that none could be set up, and SetUp then skips the
// test.
struct LineUnderTest {
  std::unique_ptr<SerialLine> line;
  std::unique_ptr<Peer> peer;
  std::string path;
  std::function<void()> cleanup;
};

class FakePeer : public Peer {
 public:
  explicit FakePeer(std::unique_ptr<SerialLine> end) : end_(std::move(end)) {}
  void Send(const std::vector<uint8_t>& b) override { end_->Write(b.data(), b.size()); }
  // Waits in slices of 10 ms so that the deadline is looked at again between them. The result is
  // shorter than n on a timeout, and may be longer than n, since a read takes up to 256 bytes
  // whatever is still wanted.
  std::vector<uint8_t> Receive(size_t n, int timeoutMs) override {
    std::vector<uint8_t> out;
    const uint32_t start = TimeGetMs();
    while (out.size() < n && static_cast<int>(DiffTimeMs(TimeGetMs(), start)) < timeoutMs) {
      if (end_->WaitReadable(10) <= 0) continue;
      uint8_t buf[256];
      long r = end_->Read(buf, sizeof buf);
      if (r > 0) out.insert(out.end(), buf, buf + r);
    }
    return out;
  }

 private:
  std::unique_ptr<SerialLine> end_;
};

// Holds the master side of the pseudo-terminal and owns its descriptor, which closes with the
// peer.
class PtyPeer : public Peer {
 public:
  explicit PtyPeer(int fd) : fd_(fd) {}
  ~PtyPeer() override { ::close(fd_); }
  // ASSERT_EQ returns from Send alone: a short write is recorded as a failure, but the calling
  // test runs on.
  void Send(const std::vector<uint8_t>& b) override { ASSERT_EQ(::write(fd_, b.data(), b.size()), ssize_t(b.size())); }
  std::vector<uint8_t> Receive(size_t n, int timeoutMs) override {
    std::vector<uint8_t> out;
    const uint32_t start = TimeGetMs();
    while (out.size() < n && static_cast<int>(DiffTimeMs(TimeGetMs(), start)) < timeoutMs) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[256];
      ssize_t r = ::read(fd_, buf, sizeof buf);
      if (r > 0) out.insert(out.end(), buf, buf + r);
    }
    return out;
  }

 private:
  int fd_;
};

LineUnderTest MakeFake() {
  auto pair = std::make_shared<FakeLinePair>();
  LineUnderTest t;
  t.line = pair->TakeEnd(0);
  auto far = pair->TakeEnd(1);
  std::string why;
  // The fixture opens only t.line, so the far end has to be opened here.
  far->Open("peer", 9600, &why);
  t.peer = std::make_unique<FakePeer>(std::move(far));
  t.path = "fake";
  // The capture is what counts: it keeps a reference to the pair after this function's own pointer
  // is gone.
  t.cleanup = [pair] {};
  return t;
}

LineUnderTest MakePty() {
  LineUnderTest t;
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return t;
  // ptsname returns a static buffer, so the name is copied into the string at once.
  t.path = ::ptsname(master);
  t.line = MakeTermiosLine();
  t.peer = std::make_unique<PtyPeer>(master);
  return t;
}

// Runs each test body once per line implementation; the parameter picks which one SetUp builds and
// opens.
class SerialContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    lut_ = GetParam() == "Fake" ? MakeFake() : MakePty();
    if (!lut_.line) GTEST_SKIP() << "no pseudo-terminal available";
    std::string why;
    ASSERT_TRUE(lut_.line->Open(lut_.path, 9600, &why)) << why;
  }
  void TearDown() override {
    // TearDown also runs after a skip, when line is null. Some tests have already closed the line,
    // so Close must bear being called twice.
    if (lut_.line) lut_.line->Close();
  }
  LineUnderTest lut_;
};

TEST_P(SerialContract, CarriesBytesBothWays) {
  SerialLine& line = *lut_.line;
  const std::vector<uint8_t> req = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
  ASSERT_EQ(line.Write(req.data(), req.size()), long(req.size()));
  EXPECT_EQ(lut_.peer->Receive(req.size(), 1000), req);

  const std::vector<uint8_t> rep = {0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33, 0x00, 0xFF};
  lut_.peer->Send(rep);
  std::vector<uint8_t> got;
  const uint32_t start = TimeGetMs();
  // Nine bytes through a four-byte buffer need at least three reads, such as 4 + 4 + 1. The status
  // is taken before each read, so an error flagged between pieces is noticed too.
  while (got.size() < rep.size() && DiffTimeMs(TimeGetMs(), start) < 1000) {
    if (line.WaitReadable(50) <= 0) continue;
    LineStatus st;
    ASSERT_TRUE(line.TakeLineStatus(&st));
    EXPECT_EQ(st.errors, 0u);
    uint8_t buf[4];  // smaller than the reply: it comes in pieces
    long r = line.Read(buf, sizeof buf);
    ASSERT_GE(r, 0);
    got.insert(got.end(), buf, buf + r);
  }
  EXPECT_EQ(got, rep);
}

TEST_P(SerialContract, WaitTimesOutWhenNothingComes) {
  const uint32_t start = TimeGetMs();
  EXPECT_EQ(lut_.line->WaitReadable(30), 0);
  // The bound leaves 5 ms of slack below the 30 ms asked for.
  EXPECT_GE(DiffTimeMs(TimeGetMs(), start), 25u);
  uint8_t b;
  // On an open line with nothing waiting, Read gives 0 at once; -1 is kept for a line that cannot
  // be read.
  EXPECT_EQ(lut_.line->Read(&b, 1), 0);
}

TEST_P(SerialContract, StatusAndWaitingCountTheBytesWaitingAndPurgeDropsThem) {
  lut_.peer->Send({1, 2, 3, 4, 5});
  LineStatus st;
  const uint32_t start = TimeGetMs();
  // The bytes may take a moment to arrive, so the status is polled for up to a second. The body
  // runs at least once, which fills st before it is tested.
  do {
    ASSERT_TRUE(lut_.line->TakeLineStatus(&st));
  } while (st.waiting < 5 && DiffTimeMs(TimeGetMs(), start) < 1000);
  EXPECT_EQ(st.waiting, 5u);
  EXPECT_EQ(lut_.line->Waiting(), 5);
  uint8_t b[2];
  ASSERT_EQ(lut_.line->Read(b, sizeof b), 2);
  EXPECT_EQ(lut_.line->Waiting(), 3);
  lut_.line->PurgeInput();
  ASSERT_TRUE(lut_.line->TakeLineStatus(&st));
  EXPECT_EQ(st.waiting, 0u);
  EXPECT_EQ(lut_.line->Waiting(), 0);
  lut_.line->Close();
  // A closed line answers -1, which tells it apart from an open one with nothing waiting.
  EXPECT_EQ(lut_.line->Waiting(), -1);
}

// What the far end sent before a look is counted at that look, however
// late the driver's worker would hand it over (on a busy machine, tens of
// ms): a receive that looks when its time is up sees a reply sent in time.
TEST_P(SerialContract, WaitingCountsAllTheFarEndSentBeforeTheLook) {
  int counted = 0;
  for (int i = 0; i < 200; ++i) {
    lut_.peer->Send({1, 2, 3, 4, 5});
    const long waiting = lut_.line->Waiting();
    // Adds 1 when the single look saw the whole message. Misses are summed up and judged after the
    // loop, so a failure shows how many of the 200 looks fell short.
    counted += waiting == 5;
    uint8_t b[8];
    size_t got = 0;
    const uint32_t start = TimeGetMs();
    // The message is drained before the next round; leftover bytes would make the next look count
    // more than 5.
    while (got < 5 && DiffTimeMs(TimeGetMs(), start) < 1000) {
      if (lut_.line->WaitReadable(10) <= 0) continue;
      const long r = lut_.line->Read(b, sizeof b);
      ASSERT_GE(r, 0);
      got += static_cast<size_t>(r);
    }
    ASSERT_EQ(got, 5u);
  }
  EXPECT_EQ(counted, 200);
}

TEST_P(SerialContract, RatesChangeAndUnknownRatesAreRefused) {
  for (int rate : kLineRates) {
    EXPECT_TRUE(lut_.line->SetRate(rate)) << rate;
    EXPECT_EQ(lut_.line->Rate(), rate);
  }
  std::string why;
  // The refusal is checked on a fresh termios line under both parameters, and at Open rather than
  // SetRate.
  auto other = MakeTermiosLine();
  EXPECT_FALSE(other->Open(lut_.path, 12345, &why));
}

TEST_P(SerialContract, ClosedLineRefusesWork) {
  lut_.line->Close();
  EXPECT_FALSE(lut_.line->IsOpen());
  uint8_t b = 0;
  EXPECT_EQ(lut_.line->Write(&b, 1), -1);
  EXPECT_EQ(lut_.line->Read(&b, 1), -1);
  LineStatus st;
  EXPECT_FALSE(lut_.line->TakeLineStatus(&st));
}

// The parameter also serves as the test name suffix, so it must be unique and hold only characters
// valid in a test name. SetUp compares it with "Fake"; any other value selects the
// pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Lines, SerialContract, ::testing::Values("Fake", "Termios"),
                         [](const auto& info) { return info.param; });

// Each switch is set back before the next step, because the steps share one pair and a leftover
// delay or split would distort later reads.
TEST(FakeLine, SwitchesShapeTheTraffic) {
  FakeLinePair pair;
  auto a = pair.TakeEnd(0);
  auto b = pair.TakeEnd(1);
  std::string why;
  ASSERT_TRUE(a->Open("a", 9600, &why));
  ASSERT_TRUE(b->Open("b", 9600, &why));
  // An end can be taken only once; a second request gives null.
  EXPECT_EQ(pair.TakeEnd(0), nullptr);

  // Delay: nothing readable before the time.
  pair.SetDelayMs(0, 40);
  const uint8_t msg[] = {1, 2, 3, 4};
  a->Write(msg, 4);
  uint8_t buf[8];
  // This read comes right after the write, well inside the 40 ms delay, so it finds nothing; the
  // wait below then outlasts the delay.
  EXPECT_EQ(b->Read(buf, 8), 0);
  EXPECT_EQ(b->WaitReadable(200), 1);
  EXPECT_EQ(b->Read(buf, 8), 4);
  pair.SetDelayMs(0, 0);

  // Split: two bytes now, two after the gap.
  pair.SetSplit(0, 2, 40);
  a->Write(msg, 4);
  EXPECT_EQ(b->WaitReadable(100), 1);
  EXPECT_EQ(b->Read(buf, 8), 2);
  EXPECT_EQ(b->WaitReadable(200), 1);
  EXPECT_EQ(b->Read(buf, 8), 2);
  // The second read starts at the third byte sent, so the split kept the order.
  EXPECT_EQ(buf[0], 3);
  pair.SetSplit(0, 0, 0);

  // Drop and corrupt.
  pair.DropNext(0, 1);
  // The drop comes first: of 1, 2, 3, 4 the 1 is lost, and the corruption hits the first byte that
  // survives. The far end reads 2 ^ 0xFF = 0xFD, then 3 and 4.
  pair.CorruptNext(0, 1, 0xFF);
  a->Write(msg, 4);
  EXPECT_EQ(b->WaitReadable(100), 1);
  ASSERT_EQ(b->Read(buf, 8), 3);
  EXPECT_EQ(buf[0], 2 ^ 0xFF);
  EXPECT_EQ(buf[1], 3);

  // Line errors and break reach the other end's status.
  pair.RaiseLineErrors(1, kLineOverrun);
  a->SetBreak(true);
  // Break is looked up by the end that sets it, here 0, while RaiseLineErrors names the end whose
  // status receives the errors, here 1.
  EXPECT_TRUE(pair.BreakOn(0));
  LineStatus st;
  ASSERT_TRUE(b->TakeLineStatus(&st));
  EXPECT_EQ(st.errors, kLineOverrun | kLineBreak);
  ASSERT_TRUE(b->TakeLineStatus(&st));
  // Taking the status clears the errors. The break is still on at this point but is not reported a
  // second time.
  EXPECT_EQ(st.errors, 0u);
  a->SetBreak(false);

  // Unplugged: writes and status fail.
  pair.SetUnplugged(true);
  EXPECT_EQ(a->Write(msg, 4), -1);
  EXPECT_FALSE(a->TakeLineStatus(&st));
  a->Close();
  // The unplugged state belongs to the pair, so closing and opening the end again does not get
  // round it.
  EXPECT_FALSE(a->Open("a", 9600, &why));
}

}  // namespace
}  // namespace tavi
