// Check sums, request queues and the receive rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/ErrCodes.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/Crc.h"
#include "link/Que.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "platform/SerialLine.h"
#include "tests/support/ForwardingLine.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

std::vector<uint8_t> Frame(std::initializer_list<uint8_t> body) {
  std::vector<uint8_t> f(body);
  f.resize(f.size() + 2);
  AppendModbusCrc(f.data(), f.size() - 2);
  return f;
}

// ---- CRC -----------------------------------------------------------------------------------

TEST(Crc, KnownVectors) {
  struct Case {
    std::vector<uint8_t> body;
    uint16_t crc;  // bytes in wire order
  } cases[] = {
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x840A},
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5CD},
      {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x7687},
      {{0x11, 0x05, 0x00, 0xAC, 0xFF, 0x00}, 0x4E8B},
      {{}, 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ModbusCrc16(c.body.data(), c.body.size()), c.crc);
}

TEST(Crc, AppendedCrcChecksAndAFlippedBitFails) {
  auto f = Frame({0x02, 0x10, 0x06, 0x00, 0x00, 0x01, 0x02, 0x12, 0x34});
  EXPECT_TRUE(ModbusCrcOk(f.data(), f.size()));
  f[4] ^= 0x01;
  EXPECT_FALSE(ModbusCrcOk(f.data(), f.size()));
  EXPECT_FALSE(ModbusCrcOk(f.data(), 1));
}

TEST(Crc, AsciiChecksum) {
  // STX, 12 bytes, two check digits, ETX.
  uint8_t f[16] = {0x02, '0', 'n', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 0, 0, 0x03};
  const uint8_t sum = static_cast<uint8_t>(-ByteSum8(f + 1, 12));
  static const char kHex[] = "0123456789ABCDEF";
  f[13] = static_cast<uint8_t>(kHex[sum >> 4]);
  f[14] = static_cast<uint8_t>(kHex[sum & 0xF]);
  EXPECT_EQ(AsciiChecksumOk(f, 16), 0);
  f[14] = f[14] == '0' ? '1' : '0';
  EXPECT_EQ(AsciiChecksumOk(f, 16), -1);
  f[3] = 't';  // frames of this kind carry no check sum
  EXPECT_EQ(AsciiChecksumOk(f, 16), 0);
}

TEST(Baud, IndexOfRates) {
  EXPECT_EQ(BaudToIndex(14400), -1);
  EXPECT_EQ(BaudToIndex(460800), 6);
  EXPECT_EQ(BaudToIndex(9600), 0);
}

// ---- Queues ------------------------------------------------------------------------------------

std::string Msg(size_t n) {  // n bytes, ETX last
  std::string s(n - 1, 'A');
  s.push_back('\x03');
  return s;
}

TEST(Que, CapacityEdgeOnASmallQueue) {
  CQue q(16, 1, 0x03);
  EXPECT_EQ(q.Put(Msg(16).data(), 16), -1);  // capacity: refused
  EXPECT_EQ(q.Put(Msg(15).data(), 15), 0);   // capacity - 1: accepted
  EXPECT_EQ(q.Put("\x03", 1), -1);           // the queue is full
  char out[kQueGetBuf];
  size_t n = 0;
  ASSERT_EQ(q.Get(out, &n), 0);
  EXPECT_EQ(std::string(out, n), Msg(15));
  EXPECT_EQ(out[n], 0);
}

TEST(Que, PriorityQueueHoldsCapacityLessOneByte) {
  CQue q(kPrioQueBytes, 1, 0x03);
  // Whole messages are at most 4,999 bytes: 4999 + 4999 + 241 = 10,239.
  EXPECT_EQ(q.Put(Msg(4999).data(), 4999), 0);
  EXPECT_EQ(q.Put(Msg(4999).data(), 4999), 0);
  EXPECT_EQ(q.Put(Msg(242).data(), 242), -1);
  EXPECT_EQ(q.Put(Msg(241).data(), 241), 0);
  EXPECT_EQ(q.Used(), kPrioQueBytes - 1);
  EXPECT_EQ(q.Put("\x03", 1), -1);
}

TEST(Que, MessageWrapsAroundWhole) {
  CQue q(32, 1, 0x03);
  char out[kQueGetBuf];
  ASSERT_EQ(q.Put(Msg(20).data(), 20), 0);
  ASSERT_EQ(q.Get(out), 0);
  const std::string m = "0103060000020\x03";  // crosses the end of the ring
  ASSERT_EQ(q.Put(m.data(), m.size()), 0);
  size_t n = 0;
  ASSERT_EQ(q.Get(out, &n), 0);
  EXPECT_EQ(std::string(out, n), m);
}

TEST(Que, BadTextsAreRefusedAndNothingIsQueued) {
  CQue q(64, 1, 0x03);
  const std::string noEtx = "010300";
  const std::string nul = std::string("01\0" "3\x03", 5);
  const std::string inner = "01\x03" "03\x03";
  EXPECT_EQ(q.Put(noEtx.data(), noEtx.size()), -1);
  EXPECT_EQ(q.Put(nul.data(), nul.size()), -1);
  EXPECT_EQ(q.Put(inner.data(), inner.size()), -1);
  EXPECT_EQ(q.Put("", 0), -1);
  CQue big(10000, 1, 0x03);
  EXPECT_EQ(big.Put(Msg(5000).data(), 5000), -1);
  EXPECT_EQ(q.Used(), 0u);
  char out[kQueGetBuf];
  EXPECT_EQ(q.Get(out), -1);
}

TEST(Que, ClearEmpties) {
  CQue q(64, 1, 0x03);
  q.Put("AB\x03", 3);
  q.Clear();
  char out[kQueGetBuf];
  EXPECT_EQ(q.Get(out), -1);
}

TEST(Que, PriorityBeforeOlderBulk) {
  CCommUnit port;
  port.PushBulk("BULK\x03", 5);
  port.PushPriority("PRIO\x03", 5);
  char out[kQueGetBuf];
  ASSERT_EQ(port.PopRequest(out), 0);
  EXPECT_STREQ(out, "PRIO\x03");
  ASSERT_EQ(port.PopRequest(out), 0);
  EXPECT_STREQ(out, "BULK\x03");
  EXPECT_EQ(port.PopRequest(out), -1);
}

// ---- Receive rules ----------------------------------------------------------------------------

TEST(RxRtu, SilenceLimitByRate) {
  EXPECT_EQ(RtuSilenceMs(9600), 4);
  EXPECT_EQ(RtuSilenceMs(19200), 3);
  EXPECT_EQ(RtuSilenceMs(115200), 3);
}

TEST(RxRtu, FrameEndsAfterExtensionAndSilence) {
  uint8_t buf[kFrameBuf] = {};
  CRtuFrameRx rx(buf, 3, 2);
  const auto f = Frame({0x01, 0x03, 0x02, 0x12, 0x34});
  EXPECT_EQ(rx.Poll(f.data(), 3, 0), kRxMore);
  EXPECT_EQ(rx.Poll(f.data() + 3, f.size() - 3, 1), kRxMore);
  EXPECT_EQ(rx.Poll(nullptr, 0, 2), kRxMore);  // silence from 2 + 2 = 4
  EXPECT_EQ(rx.Poll(nullptr, 0, 6), kRxMore);
  EXPECT_EQ(rx.Poll(nullptr, 0, 7), 0);
  EXPECT_EQ(rx.Length(), f.size());
  EXPECT_EQ(std::memcmp(buf, f.data(), f.size()), 0);
}

TEST(RxRtu, ShortFrameNeverCompletesAndBadCrcIs774) {
  uint8_t buf[kFrameBuf] = {};
  CRtuFrameRx shortRx(buf, 3, 1);
  const uint8_t four[4] = {1, 3, 0, 0};
  shortRx.Poll(four, 4, 0);
  for (uint32_t t = 1; t < 100; ++t) EXPECT_EQ(shortRx.Poll(nullptr, 0, t), kRxMore);
  CRtuFrameRx bad(buf, 3, 1);
  auto f = Frame({0x01, 0x03, 0x02, 0x12, 0x34});
  f.back() ^= 1;
  bad.Poll(f.data(), f.size(), 0);
  bad.Poll(nullptr, 0, 1);
  EXPECT_EQ(bad.Poll(nullptr, 0, 10), kErrChecksum);
}

TEST(RxRtu, OverflowIs770) {
  uint8_t buf[kFrameBuf] = {};
  CRtuFrameRx rx(buf, 3, 1);
  std::vector<uint8_t> big(kFrameMax, 0x55);
  EXPECT_EQ(rx.Poll(big.data(), big.size(), 0), kRxMore);
  EXPECT_EQ(rx.Poll(big.data(), 1, 1), kErrRecvOverflow);
}

TEST(RxRtu, FrameGapByRate) {
  const struct {
    int bps, us;
  } cases[] = {{9600, 3646}, {19200, 1823}, {38400, 1750}, {115200, 1750}, {460800, 1750}};
  for (const auto& c : cases) EXPECT_EQ(FrameGapUs(c.bps), c.us) << c.bps;
}

TEST(RxRtu, ReplyLengthFromItsFirstBytes) {
  const std::vector<uint8_t> read2 = {1, 0x03, 0x06, 0x10, 0x00, 0x02};
  const std::vector<uint8_t> write1 = {1, 0x10, 0x07, 0x00, 0x00, 0x01, 0x02, 0x43, 0x21};
  const std::vector<uint8_t> coil = {1, 0x05, 0x01, 0x0B, 0xFF, 0x00};
  const std::vector<uint8_t> diag = {1, 0x08, 0x00, 0x00, 0x12, 0x34};
  const std::vector<uint8_t> maker = {1, 0x45, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00};
  const std::vector<uint8_t> reportId = {1, 0x11};
  const std::vector<uint8_t> readWrite = {1, 0x17, 0x06, 0x10, 0x00, 0x01, 0x07, 0x00, 0x00, 0x01, 0x02, 0, 1};
  const std::vector<uint8_t> broadcast = {0, 0x10, 0x07, 0x00, 0x00, 0x01, 0x02, 0x43, 0x21};
  const std::vector<uint8_t> other = {1, 0x2B, 0x0E, 0x01, 0x00};
  const struct {
    const char* name;
    const std::vector<uint8_t>& req;
    std::vector<uint8_t> rep;
    int length;
  } cases[] = {
      {"read, byte count not yet in", read2, {1, 0x03}, 0},
      {"read of two registers", read2, {1, 0x03, 0x04}, 9},
      {"exception", read2, {1, 0x83}, 5},
      {"write of registers", write1, {1, 0x10}, 8},
      {"write of a coil", coil, {1, 0x05}, 8},
      {"diagnostics, as long as its request", diag, {1, 0x08}, 8},
      {"maker command: its length is open", maker, {1, 0x45}, -1},
      {"maker command refused by exception", maker, {1, 0xC5}, 5},
      {"report identity", reportId, {1, 0x11, 0x08}, 13},
      {"read and write", readWrite, {1, 0x17, 0x02}, 7},
      {"byte count at the frame limit", read2, {1, 0x03, 251}, 256},
      {"byte count beyond the frame limit", read2, {1, 0x03, 252}, -1},
      {"another station", read2, {2, 0x03, 0x04}, -1},
      {"another function code", read2, {1, 0x04, 0x04}, -1},
      {"broadcast", broadcast, {0, 0x10}, -1},
      {"code of unknown layout", other, {1, 0x2B}, -1},
      {"nothing yet", read2, {1}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModbusReplyLength(c.req.data(), c.req.size(), c.rep.data(), c.rep.size()), c.length) << c.name;
  EXPECT_EQ(ModbusReplyLength(nullptr, 0, read2.data(), 3), -1);
}

// A frame that is not the reply awaited, by what its own first bytes tell.
TEST(RxRtu, FrameLengthFromItsOwnFirstBytes) {
  const struct {
    const char* name;
    std::vector<uint8_t> rep;
    int length;
  } cases[] = {
      {"nothing yet", {2}, 0},
      {"read, byte count not yet in", {2, 0x03}, 0},
      {"read of two registers", {2, 0x03, 0x04}, 9},
      {"read beyond the frame limit", {2, 0x04, 252}, -1},
      {"write of registers", {2, 0x10}, 8},
      {"exception", {2, 0x83}, 5},
      {"maker command: its length is open", {2, 0x45}, -1},
      {"diagnostics: as long as a request not known", {2, 0x08}, -1},
      {"station 0 answers nothing", {0, 0x03, 0x04}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ModbusFrameLength(c.rep.data(), c.rep.size()), c.length) << c.name;
}

TEST(RxRtu, LeastLengthOfRepliesOfOpenLength) {
  const std::vector<uint8_t> servo = {1, 0x45, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00};
  const std::vector<uint8_t> pairStat = {1, 0x45, 0x00, 0xB0, 0x00, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> block = {1, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  const std::vector<uint8_t> read2 = {1, 0x03, 0x06, 0x10, 0x00, 0x02};
  const std::vector<uint8_t> broadcast = {0, 0x45, 0x02, 0x06, 0x00, 0x01, 0x00, 0xFF};
  const struct {
    const char* name;
    const std::vector<uint8_t>& req;
    std::vector<uint8_t> rep;
    int least;
  } cases[] = {
      {"nothing yet", servo, {1}, 0},
      {"maker command: station, code, result byte, CRC", servo, {1, 0x45}, 5},
      {"command 176, its result byte not yet in", pairStat, {1, 0x45}, 0},
      {"command 176 accepted: with its word", pairStat, {1, 0x45, 0x00}, 6},
      {"command 176 refused", pairStat, {1, 0x45, 0x21}, 5},
      {"block read", block, {1, 0x46}, 6},
      {"another station", servo, {2, 0x45}, -1},
      {"another function code", servo, {1, 0x03}, -1},
      {"an exception (its length is known)", servo, {1, 0xC5}, -1},
      {"a code of known length", read2, {1, 0x03}, -1},
      {"broadcast", broadcast, {0, 0x45}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModbusReplyLeast(c.req.data(), c.req.size(), c.rep.data(), c.rep.size()), c.least) << c.name;
  EXPECT_EQ(ModbusReplyLeast(nullptr, 0, servo.data(), 2), -1);
}

// A maker command's reply is station, 0x45, the result byte and whatever the
// command adds: 5, 6 or 7 bytes with the CRC. Each ends by the silence
// after it once its CRC checks out, whole or in pieces (with pauses well
// beyond the silence, at 9,600 and 230,400 bps); a piece whose CRC does not
// check out waits for the rest until the time-out.
TEST(RxRtu, MakerCommandRepliesOfEveryLengthWholeAndInPieces) {
  const std::vector<uint8_t> servo = {1, 0x45, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00};
  const std::vector<uint8_t> pairStat = {1, 0x45, 0x00, 0xB0, 0x00, 0x00, 0x00, 0x00};
  const struct {
    const char* name;
    const std::vector<uint8_t>& req;
    std::vector<uint8_t> rep;
  } replies[] = {
      {"5 bytes", servo, Frame({1, 0x45, 0x00})},
      {"5 bytes, refused", servo, Frame({1, 0x45, 0x21})},
      {"6 bytes", servo, Frame({1, 0x45, 0x00, 0x09})},
      {"7 bytes", servo, Frame({1, 0x45, 0x00, 0x09, 0x00})},
      {"command 176 with its word", pairStat, Frame({1, 0x45, 0x00, 0x26})},
      {"command 176 refused", pairStat, Frame({1, 0x45, 0x21})},
  };
  for (const int bps : {9600, 230400})
    for (const auto& r : replies)
      for (size_t piece = 1; piece <= r.rep.size(); ++piece)
        for (const uint32_t gap : {1u, 10u, 40u}) {
          SCOPED_TRACE(testing::Message() << r.name << ", " << bps << " bps, pieces of " << piece << ", " << gap
                                          << " ms apart");
          uint8_t buf[kFrameBuf] = {};
          const int silence = RtuSilenceMs(bps);
          CRtuFrameRx rx(buf, silence, 1, r.req.data(), r.req.size());
          const size_t pieces = (r.rep.size() + piece - 1) / piece;
          const uint32_t lastAt = static_cast<uint32_t>(pieces - 1) * gap;
          int res = kRxMore;
          uint32_t t = 0;
          for (; res == kRxMore && t <= lastAt + 50; ++t) {
            const size_t at = t % gap == 0 ? t / gap * piece : r.rep.size();
            const size_t n = at < r.rep.size() ? std::min(piece, r.rep.size() - at) : 0;
            res = rx.Poll(n ? r.rep.data() + at : nullptr, n, t);
          }
          EXPECT_EQ(res, 0);
          // Ended by the silence after the last piece: the first quiet poll,
          // the extension and the silence limit.
          EXPECT_EQ(t - 1, lastAt + 1 + 1 + static_cast<uint32_t>(silence));
          EXPECT_EQ(rx.Length(), r.rep.size());
          EXPECT_EQ(std::memcmp(buf, r.rep.data(), r.rep.size()), 0);
        }
}

// What a reply of open length ends with when it is not a good frame.
TEST(RxRtu, MakerCommandReplyThatIsNoGoodFrame) {
  const std::vector<uint8_t> servo = {1, 0x45, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00};
  const std::vector<uint8_t> pairStat = {1, 0x45, 0x00, 0xB0, 0x00, 0x00, 0x00, 0x00};
  auto badCrc = Frame({1, 0x45, 0x00, 0x09});
  badCrc.back() ^= 1;
  // Command 176 accepted, its word missing: a CRC-valid 5-byte frame.
  const auto noWord = Frame({1, 0x45, 0x00});
  const struct {
    const char* name;
    const std::vector<uint8_t>& req;
    std::vector<uint8_t> rep;
    size_t length;
    int timeoutResult;
  } cases[] = {
      {"four bytes", servo, {1, 0x45, 0x00, 0x12}, 4, kErrRecvTimeout},
      {"a bad CRC", servo, badCrc, 6, kErrChecksum},
      {"command 176 without its word", pairStat, noWord, 5, kErrRecvTimeout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t buf[kFrameBuf] = {};
    CRtuFrameRx rx(buf, 3, 1, c.req.data(), c.req.size());
    EXPECT_EQ(rx.Poll(c.rep.data(), c.rep.size(), 0), kRxMore);
    for (uint32_t t = 1; t < 100; ++t) ASSERT_EQ(rx.Poll(nullptr, 0, t), kRxMore);
    EXPECT_EQ(rx.QuietWaitMs(100), -1);  // only the time-out ends it
    EXPECT_EQ(rx.Length(), c.length);
    EXPECT_EQ(rx.TimeoutResult(), c.timeoutResult);
  }
  // Garbage behind a good reply makes it no good frame until the time-out.
  auto withTrailer = Frame({1, 0x45, 0x00});
  withTrailer.push_back(0xA5);
  uint8_t buf[kFrameBuf] = {};
  CRtuFrameRx rx(buf, 3, 1, servo.data(), servo.size());
  EXPECT_EQ(rx.Poll(withTrailer.data(), withTrailer.size(), 0), kRxMore);
  EXPECT_EQ(rx.Poll(nullptr, 0, 10), kRxMore);
  EXPECT_EQ(rx.TimeoutResult(), kErrChecksum);
}

TEST(RxRtu, ReplyEndsAtItsLastByteElseBySilence) {
  const std::vector<uint8_t> req = {1, 0x03, 0x06, 0x10, 0x00, 0x02};
  const auto reply = Frame({1, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78});
  auto badCrc = Frame({1, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78});
  badCrc.at(8) ^= 1;
  std::vector<uint8_t> withGarbage = reply;
  withGarbage.insert(withGarbage.end(), {0xA5, 0xA5, 0xA5});
  std::vector<uint8_t> echoThenReply = Frame({1, 0x03, 0x06, 0x10, 0x00, 0x02});
  echoThenReply.insert(echoThenReply.end(), reply.begin(), reply.end());
  const std::vector<uint8_t> oneShort(reply.begin(), reply.end() - 1);
  const auto hugeCount = Frame({1, 0x03, 0xFC, 0x12, 0x34});
  const auto exception = Frame({1, 0x83, 0x02});
  // Another station's late reply read in one piece with the reply.
  std::vector<uint8_t> otherThenReply = Frame({2, 0x03, 0x02, 0xAB, 0xCD});
  otherThenReply.insert(otherThenReply.end(), reply.begin(), reply.end());
  std::vector<uint8_t> otherExceptionThenReply = Frame({2, 0x90, 0x02});
  otherExceptionThenReply.insert(otherExceptionThenReply.end(), reply.begin(), reply.end());
  std::vector<uint8_t> otherBadCrcThenReply = Frame({2, 0x03, 0x02, 0xAB, 0xCD});
  otherBadCrcThenReply.at(5) ^= 1;
  otherBadCrcThenReply.insert(otherBadCrcThenReply.end(), reply.begin(), reply.end());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t chunk;     // bytes a poll brings, one poll a ms
    int result;
    uint32_t endMs;   // time of the poll that ended the receive
    size_t length;
  } cases[] = {
      // Ended by length: at the poll that brought the last byte.
      {"whole reply at once", reply, 99, 0, 0, 9},
      {"reply a byte at a time", reply, 1, 0, 8, 9},
      {"exception reply", exception, 99, 0, 0, 5},
      {"valid reply followed at once by garbage", withGarbage, 99, 0, 0, 9},
      // A frame that is not the reply asked for but tells its length ends
      // there, the reply behind it kept for the next receive.
      {"another station's reply, then the reply", otherThenReply, 99, 0, 0, 7},
      {"another station's exception, then the reply", otherExceptionThenReply, 99, 0, 0, 5},
      // A known length still short is never ended by silence: only the
      // receive time-out (not reached in these 100 polls) ends it.
      {"one byte short, then silent", oneShort, 99, kRxMore, 99, 8},
      // Ended by silence: quiet poll 1 ms on, extension 1, silence 3.
      {"bad CRC at its length", badCrc, 99, kErrChecksum, 5, 9},
      {"echo glued to the reply", echoThenReply, 99, kErrChecksum, 5, 17},
      {"another station's reply with a bad CRC, then the reply", otherBadCrcThenReply, 99, kErrChecksum, 5, 16},
      {"byte count beyond the frame limit", hugeCount, 99, 0, 5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t buf[kFrameBuf] = {};
    CRtuFrameRx rx(buf, 3, 1, req.data(), req.size());
    int r = kRxMore;
    uint32_t t = 0;
    size_t at = 0;
    for (; r == kRxMore && t < 100; ++t) {
      const size_t n = std::min(c.chunk, c.bytes.size() - at);
      r = rx.Poll(c.bytes.data() + at, n, t);
      at += n;
      if (r == kRxMore && n > 0 && rx.Length() > 4) {
        // 1 + 1 + 3, unless a known length is still short: no silence then.
        EXPECT_EQ(rx.QuietWaitMs(t), rx.Missing() > 0 ? -1 : 5);
      }
    }
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(t - 1, c.endMs);
    EXPECT_EQ(rx.Length(), c.length);
    if (c.result == 0) {
      EXPECT_EQ(std::memcmp(buf, c.bytes.data(), c.length), 0);
      // What followed is kept apart, for the next receive.
      EXPECT_EQ(rx.Behind(), std::vector<uint8_t>(c.bytes.begin() + static_cast<long>(c.length), c.bytes.end()));
    }
    EXPECT_EQ(buf[c.length], 0);  // nothing of what followed is in the frame
  }
}

// A USB serial adapter hands a reply over in pieces, each after its latency
// timer: a reply whose length its first bytes tell waits for the rest
// whatever the pauses, at every rate (the silence limit is 4 ms at 9,600
// bps and 3 ms above), in pieces of every size.
TEST(RxRtu, KnownLengthWaitsForItsPiecesAtEveryRate) {
  const std::vector<uint8_t> req = {1, 0x03, 0x06, 0x10, 0x00, 0x02};
  const auto small = Frame({1, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78});
  const std::vector<uint8_t> reqLong = {1, 0x03, 0x06, 0x10, 0x00, 0x10};
  std::vector<uint8_t> body = {1, 0x03, 0x20};
  for (int i = 0; i < 32; ++i) body.push_back(static_cast<uint8_t>(i * 7));
  auto big = body;
  big.resize(body.size() + 2);
  AppendModbusCrc(big.data(), body.size());
  const struct {
    const std::vector<uint8_t>* req;
    const std::vector<uint8_t>* rep;
  } replies[] = {{&req, &small}, {&reqLong, &big}};
  for (const int bps : {9600, 19200, 38400, 57600, 115200, 230400})
    for (const uint32_t gap : {5u, 10u, 20u, 40u})
      for (const auto& r : replies)
        for (size_t piece = 1; piece < r.rep->size(); ++piece) {
          SCOPED_TRACE(testing::Message() << bps << " bps, gap " << gap << " ms, " << r.rep->size()
                                          << "-byte reply in pieces of " << piece);
          uint8_t buf[kFrameBuf] = {};
          CRtuFrameRx rx(buf, RtuSilenceMs(bps), 1, r.req->data(), r.req->size());
          const size_t pieces = (r.rep->size() + piece - 1) / piece;
          const uint32_t lastAt = static_cast<uint32_t>(pieces - 1) * gap;
          int res = kRxMore;
          uint32_t t = 0;
          for (; res == kRxMore && t <= lastAt + 50; ++t) {
            const size_t at = t % gap == 0 ? t / gap * piece : r.rep->size();
            const size_t n = at < r.rep->size() ? std::min(piece, r.rep->size() - at) : 0;
            res = rx.Poll(n ? r.rep->data() + at : nullptr, n, t);
            if (res == kRxMore && n == 0) {
              EXPECT_EQ(rx.QuietWaitMs(t), -1);
            }
          }
          EXPECT_EQ(res, 0);
          EXPECT_EQ(t - 1, lastAt);
          EXPECT_EQ(rx.Length(), r.rep->size());
        }
}

TEST(RxRtu, QuietPollsAreDueOnlyWhileSilenceCanEndTheFrame) {
  uint8_t buf[kFrameBuf] = {};
  CRtuFrameRx rx(buf, 3, 2);
  EXPECT_EQ(rx.QuietWaitMs(0), -1);  // nothing held: only the time-out
  const auto f = Frame({0x01, 0x03, 0x02, 0x12, 0x34});
  rx.Poll(f.data(), f.size(), 10);
  EXPECT_EQ(rx.QuietWaitMs(10), 6);  // a poll interval, the extension, the silence
  EXPECT_EQ(rx.Poll(nullptr, 0, 11), kRxMore);
  EXPECT_EQ(rx.QuietWaitMs(11), 5);
  EXPECT_EQ(rx.QuietWaitMs(15), 1);
  EXPECT_EQ(rx.QuietWaitMs(20), 0);
  EXPECT_EQ(rx.Poll(nullptr, 0, 16), 0);
  CRtuFrameRx four(buf, 3, 1);
  four.Poll(f.data(), 4, 0);
  four.Poll(nullptr, 0, 1);
  EXPECT_EQ(four.QuietWaitMs(1), -1);  // 4 bytes never end by silence
}

TEST(RxBlock, LengthComesFromTheReply) {
  uint8_t buf[kFrameBuf] = {};
  // Two channels, three records: 4 + 24 + 2 bytes.
  std::vector<uint8_t> body = {0x01, 0x46, 0x00, 0x03};
  for (int i = 0; i < 24; ++i) body.push_back(static_cast<uint8_t>(i));
  body.resize(body.size() + 2);
  AppendModbusCrc(body.data(), body.size() - 2);
  CBlockReplyRx rx(buf, 2, 115200, 3, 1);
  EXPECT_EQ(rx.Poll(body.data(), 4, 0), kRxMore);
  EXPECT_EQ(rx.Expected(), 30u);
  EXPECT_EQ(rx.NewTimeoutMs(), static_cast<int>(30 * 10.0 / 115200 * 2 * 1000 + 500));
  EXPECT_EQ(rx.Poll(body.data() + 4, body.size() - 4, 1), 0);
}

TEST(RxBlock, ExceptionReplyAndOversizeReply) {
  uint8_t buf[kFrameBuf] = {};
  const auto exc = Frame({0x01, 0xC6, 0x02});
  CBlockReplyRx rx(buf, 2, 115200, 3, 1);
  EXPECT_EQ(rx.Poll(exc.data(), exc.size(), 0), 0);
  EXPECT_EQ(rx.Expected(), 5u);
  CBlockReplyRx big(buf, 8, 115200, 3, 1);
  const uint8_t head[4] = {0x01, 0x46, 0x01, 0x00};  // 256 records x 8 channels: beyond the buffer
  EXPECT_EQ(big.Poll(head, 4, 0), kErrRecvOverflow);
}

TEST(RxAscii, DropsNoiseAndWhatFollowsEtx) {
  uint8_t buf[kFrameBuf] = {};
  CAsciiFrameRx rx(buf);
  const uint8_t noise[3] = {'x', 0x02, 'y'};
  EXPECT_EQ(rx.Poll(noise, 3, 0), kRxMore);
  EXPECT_EQ(rx.Length(), 0u);  // a buffer not starting with STX goes whole
  uint8_t f[18] = {0x02, '0', 'n', 't', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 0x03, 'z', 'z'};
  EXPECT_EQ(rx.Poll(f, 18, 1), 0);
  EXPECT_EQ(rx.Length(), 16u);
  EXPECT_EQ(buf[16], 0);
}

// What is still to come of a frame begun, for the port to sleep through in
// one piece: the rest of 16 bytes; nothing before STX; ETX still ends a
// shorter frame (which its check sum then refuses).
TEST(RxAscii, MissingIsTheRestOfSixteenBytes) {
  uint8_t buf[kFrameBuf] = {};
  CAsciiFrameRx rx(buf);
  const uint8_t noise[2] = {'x', 'y'};
  EXPECT_EQ(rx.Poll(noise, 2, 0), kRxMore);
  EXPECT_EQ(rx.Missing(), 0u);
  const uint8_t head[5] = {0x02, 'U', '0', 'n', '0'};
  EXPECT_EQ(rx.Poll(head, 1, 1), kRxMore);
  EXPECT_EQ(rx.Missing(), 15u);
  EXPECT_EQ(rx.Poll(head + 1, 4, 2), kRxMore);
  EXPECT_EQ(rx.Missing(), 11u);
  const uint8_t shortEnd[2] = {'1', 0x03};
  EXPECT_EQ(rx.Poll(shortEnd, 2, 3), kErrChecksum);
  EXPECT_EQ(rx.Length(), 7u);
}

}  // namespace
}  // namespace tavi

#include "platform/FakeLine.h"

namespace tavi {
namespace {

TEST(Port, OpenRateBreakAndClose) {
  FakeLinePair pair;
  CCommUnit port;
  pair.SetUnplugged(true);
  port.SetLine(pair.TakeEnd(0));
  EXPECT_EQ(port.Open("fake", 0), kErrPortOpen);
  EXPECT_EQ(port.IsReady(), 0);
  pair.SetUnplugged(false);
  port.PushBulk("0103\x03", 5);
  ASSERT_EQ(port.Open("fake", 0), 0);
  EXPECT_EQ(port.IsReady(), 1);
  EXPECT_EQ(port.BulkQue().Used(), 0u);  // opening empties the queues
  EXPECT_EQ(pair.Rate(0), 9600);
  ASSERT_EQ(port.ChangeBaud(5), 0);
  EXPECT_EQ(pair.Rate(0), 230400);
  EXPECT_EQ(port.ChangeBaud(7), -1);
  EXPECT_EQ(port.IsReady(), 0);  // a refused rate leaves the port not ready
  port.SetBreak(1);
  EXPECT_TRUE(pair.BreakOn(0));
  EXPECT_EQ(port.IsReady(), 1);
  port.SetBreak(0);
  EXPECT_FALSE(pair.BreakOn(0));
  EXPECT_EQ(port.Close(), 0);
  EXPECT_EQ(port.Close(), -1);
  port.SetBreak(0);
  EXPECT_EQ(port.IsReady(), 0);
  EXPECT_EQ(port.WriteText(""), -1);
  const uint8_t b[2] = {1, 2};
  EXPECT_EQ(port.WriteBytes(b, 2), -1);
}

// Our end of the line, counting the purges of its input.
class PurgeCountLine : public test::ForwardingLine {
 public:
  using ForwardingLine::ForwardingLine;
  void PurgeInput() override {
    ++purges;
    Inner().PurgeInput();
  }
  std::atomic<int> purges{0};
};

// A port on our end of a fake line of type L (kept to look at), and the
// device's end, both open at 9,600 bps.
template <class L>
struct PortOnFakeLine {
  FakeLinePair pair;
  CCommUnit port;
  L* line = nullptr;
  std::unique_ptr<SerialLine> dev;
  bool Open() {
    auto own = std::make_unique<L>(pair.TakeEnd(0));
    line = own.get();
    port.SetLine(std::move(own));
    if (port.Open("fake", 0) != 0) return false;
    dev = pair.TakeEnd(1);
    return dev->Open("fake", 9600, nullptr);
  }
};

TEST(Port, AFrameSkipsThePurgeOnlyRightAfterAGapThatStayedQuiet) {
  struct Case {
    const char* what;
    bool byteInGap;  // a stray byte is on the line during the gap
    int lateUs;      // the frame is written this long after the gap
    int purges;
  } cases[] = {
      {"quiet gap, frame at once", false, 0, 0},
      {"a byte during the gap", true, 0, 1},
      {"frame written long after the gap", false, 3000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A frame due at once is tried again when this machine may have held
    // the test back between the gap's end and the port's look at the clock
    // for more than a character: the port then purges, rightly.
    for (int attempt = 1;; ++attempt) {
      // 9,600 bps: the frame counts as written at once within a character
      // (about 1,040 us).
      PortOnFakeLine<PurgeCountLine> fake;
      ASSERT_TRUE(fake.Open());
      CCommUnit& port = fake.port;
      PurgeCountLine* line = fake.line;
      SerialLine* dev = fake.dev.get();
      const int before = line->purges.load();
      // The stray byte is on the line when the gap's wait begins: a thread
      // that wrote it a moment later could, on a loaded machine, write it
      // after the wait and the frame.
      if (c.byteInGap) {
        const uint8_t junk = 0x55;
        ASSERT_EQ(dev->Write(&junk, 1), 1);
      }
      const uint64_t start = TimeGetUs();
      port.WaitQuietUntilUs(start + 4000);
      EXPECT_GE(TimeGetUs() - start, 4000u);
      if (c.lateUs > 0) SleepUntilUs(TimeGetUs() + static_cast<uint64_t>(c.lateUs));
      const std::vector<uint8_t> req = Frame({0x01, 0x03, 0x06, 0x00, 0x00, 0x01});
      ASSERT_EQ(port.WriteBytes(req.data(), req.size()), 0);
      // The gap ended no sooner than asked, and the port looked at the clock
      // before the write returned: within a character of the gap's end for
      // sure only when the write returned within one.
      const bool surelyAtOnce = TimeGetUs() - (start + 4000) <= 1000;
      if (c.lateUs == 0 && !surelyAtOnce && attempt < 20) continue;
      EXPECT_EQ(line->purges.load() - before, c.purges);
      uint8_t buf[8];
      size_t got = 0;
      ASSERT_EQ(port.ReadAvailable(buf, sizeof buf, &got), 0);
      EXPECT_EQ(got, 0u);  // no stray byte is left to be taken for the reply
      break;
    }
  }
}

// Our end of the line with a timer of the test's choosing: each wait that
// runs out comes back lateUs later than asked, or, with lateUs 0, right
// when asked (the last stretch watched on the clock). A stray byte can be
// made to come just before the wait's last look at the line.
class LateWakeLine final : public PurgeCountLine {
 public:
  using PurgeCountLine::PurgeCountLine;
  int WaitReadableUs(int64_t timeoutUs) override {
    if (timeoutUs == 0 && strayOnLook && device) {
      const uint8_t junk = 0x55;
      device->Write(&junk, 1);
      strayOnLook = false;
    }
    if (timeoutUs <= 0) return Inner().WaitReadableUs(timeoutUs);
    const uint64_t end = TimeGetUs() + static_cast<uint64_t>(timeoutUs);
    const int r = Inner().WaitReadableUs(lateUs > 0 ? timeoutUs : std::max<int64_t>(timeoutUs - 500, 0));
    if (r != 0) return r;
    asks.push_back(timeoutUs);
    if (lateUs > 0) SleepUntilUs(TimeGetUs() + static_cast<uint64_t>(lateUs));
    while (TimeGetUs() < end) {
    }
    return 0;
  }
  int64_t lateUs = 0;
  bool strayOnLook = false;
  SerialLine* device = nullptr;
  std::vector<int64_t> asks;  // the timed waits asked of the line
};

TEST(Port, TheGapAsksToBeWokenSoonerWhenWakesComeLateButNeverEndsEarly) {
  PortOnFakeLine<LateWakeLine> fake;
  ASSERT_TRUE(fake.Open());
  CCommUnit& port = fake.port;
  LateWakeLine* line = fake.line;
  line->device = fake.dev.get();
  constexpr uint64_t kGapUs = 2000;
  const std::vector<uint8_t> req = Frame({0x01, 0x03, 0x06, 0x00, 0x00, 0x01});
  auto gapThenFrame = [&] {
    const uint64_t start = TimeGetUs();
    port.WaitQuietUntilUs(start + kGapUs);
    EXPECT_GE(TimeGetUs() - start, kGapUs);
    const int before = line->purges;
    EXPECT_EQ(port.WriteBytes(req.data(), req.size()), 0);
    return line->purges - before;
  };
  // Wakes 300 us late: the waits learn to ask for less than the gap.
  auto learnLateWakes = [&] {
    line->lateUs = 300;
    for (int i = 0; i < 40; ++i) gapThenFrame();
    line->lateUs = 0;
    ASSERT_FALSE(line->asks.empty());
    EXPECT_LE(line->asks.back(), static_cast<int64_t>(kGapUs) - 100);
  };
  // A wake on time then ends the wait early; the rest is watched on the
  // clock and the line looked at once when it ends.
  learnLateWakes();
  EXPECT_EQ(gapThenFrame(), 0) << "a quiet gap needs no purge";
  learnLateWakes();
  line->strayOnLook = true;
  EXPECT_EQ(gapThenFrame(), 1) << "a byte in the watched stretch is purged";
  EXPECT_FALSE(line->strayOnLook) << "the line was looked at when the gap ended";
  // A wake so late that the gap is over when it comes: the line is still
  // looked at once, so a byte that came after it was last watched is purged.
  line->lateUs = 3 * kGapUs;
  line->strayOnLook = true;
  EXPECT_EQ(gapThenFrame(), 1) << "a byte after a wake past the gap is purged";
  EXPECT_FALSE(line->strayOnLook);
  line->lateUs = 0;
  uint8_t buf[8];
  size_t got = 0;
  ASSERT_EQ(port.ReadAvailable(buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
}

TEST(Port, TheGapWaitEndsOnAbort) {
  FakeLinePair pair;
  CCommUnit port;
  port.SetLine(pair.TakeEnd(0));
  ASSERT_EQ(port.Open("fake", 5), 0);
  std::thread aborter([&] {
    SleepMs(5);
    port.SetAbort(1);
  });
  const uint32_t start = TimeGetMs();
  port.WaitQuietUntilUs(TimeGetUs() + 5000000);
  aborter.join();
  EXPECT_LT(DiffTimeMs(TimeGetMs(), start), 2000u);
  EXPECT_EQ(port.IsAbort(), 1);
}

TEST(Port, ReceiverEndsOnAbortAndOnLineErrors) {
  FakeLinePair pair;
  CCommUnit port;
  port.SetLine(pair.TakeEnd(0));
  ASSERT_EQ(port.Open("fake", 4), 0);
  uint8_t buf[kFrameBuf];
  int len = 0;
  port.SetAbort(1);
  EXPECT_EQ(port.ReceiveRtuFrame(buf, &len), -1);
  EXPECT_EQ(port.IsAbort(), 0);
  pair.RaiseLineErrors(0, kLineFraming | kLineOverrun);
  EXPECT_EQ(port.ReceiveRtuFrame(buf, &len), kErrRecvFraming);
  pair.RaiseLineErrors(0, kLineParity);
  EXPECT_EQ(port.ReceiveAsciiFrame(buf, &len), kErrComm);
  port.SetTimeout(20);
  EXPECT_EQ(port.ReceiveRtuFrame(buf, &len), kErrRecvTimeout);
}

// Two old-protocol frames read in one piece (a late thread, or a late
// answer right before the reply awaited): the second is taken by the next
// receive, or by whatever reads the line next, not lost; bytes kept so are
// never the reply to a frame written after them.
TEST(Port, AFrameReadBehindAnotherIsKeptForTheNextRead) {
  FakeLinePair pair;
  CCommUnit port;
  port.SetLine(pair.TakeEnd(0));
  auto peer = pair.TakeEnd(1);
  ASSERT_EQ(port.Open("fake", 4), 0);
  ASSERT_TRUE(peer->Open("fake", 38400, nullptr));
  char a[kAsciiFrameBuf] = {};
  char b[kAsciiFrameBuf] = {};
  ASSERT_EQ(AsciiBuildFrame(a, 0, "R4", 43), 0);
  ASSERT_EQ(AsciiBuildFrame(b, 0, "n"), 0);
  const std::string both = std::string(a, kAsciiFrameLen) + std::string(b, kAsciiFrameLen);
  auto bothCome = [&] {
    ASSERT_EQ(peer->Write(reinterpret_cast<const uint8_t*>(both.data()), both.size(), 1000),
              static_cast<long>(both.size()));
    SleepMs(30);  // both on the line before the first read
  };
  uint8_t buf[kFrameBuf];
  int len = 0;
  port.SetTimeout(200);
  bothCome();
  ASSERT_EQ(port.ReceiveAsciiFrame(buf, &len), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(len)), std::string(a, kAsciiFrameLen));
  ASSERT_EQ(port.ReceiveAsciiFrame(buf, &len), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(len)), std::string(b, kAsciiFrameLen));

  bothCome();
  ASSERT_EQ(port.ReceiveAsciiFrame(buf, &len), 0);
  EXPECT_TRUE(port.InputWaiting());
  std::vector<std::string> taken;
  port.TakeAsciiFrames(20, 100, [&](const uint8_t* f) {
    taken.emplace_back(reinterpret_cast<const char*>(f), kAsciiFrameLen);
    return false;
  });
  EXPECT_EQ(taken, std::vector<std::string>{std::string(b, kAsciiFrameLen)});

  bothCome();
  ASSERT_EQ(port.ReceiveAsciiFrame(buf, &len), 0);
  ASSERT_EQ(port.WriteText(a), 0);
  port.SetTimeout(50);
  EXPECT_EQ(port.ReceiveAsciiFrame(buf, &len), kErrRecvTimeout);
}

// A rate change keeps what was written before it. On a pseudo-terminal the
// drain before the change returns once the bytes are handed to the far
// end's side, and a purge of the output then would throw away those the
// far end has not taken in yet: here a far end that reads nothing for a
// while (a busy controller side), whose buffer the port has filled, so
// that the last bytes written wait in the line. What the far end sent
// before the change is dropped (it came at the old rate).
TEST(Port, ARateChangeKeepsTheBytesWrittenBeforeIt) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string path = ::ptsname(master);
  CCommUnit port;
  port.SetLine(MakeTermiosLine());
  ASSERT_EQ(port.Open(path, 0), 0);
  const uint8_t stale[3] = {0x11, 0x22, 0x33};
  ASSERT_EQ(::write(master, stale, sizeof stale), 3);
  ASSERT_TRUE(test::WaitFor([&port] { return port.WaitingBytes() == 3; }, 3000));
  std::vector<uint8_t> written;
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> frame(16, uint8_t(i));
    ASSERT_EQ(port.WriteBytes(frame.data(), frame.size()), 0);
    written.insert(written.end(), frame.begin(), frame.end());
  }
  ASSERT_EQ(port.ChangeBaud(4), 0);
  EXPECT_EQ(port.WaitingBytes(), 0u);
  std::vector<uint8_t> got;
  const uint32_t start = TimeGetMs();
  while (got.size() < written.size() && DiffTimeMs(TimeGetMs(), start) < 3000) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    uint8_t buf[1024];
    const ssize_t r = ::read(master, buf, sizeof buf);
    if (r > 0) got.insert(got.end(), buf, buf + r);
  }
  EXPECT_EQ(got.size(), written.size());
  EXPECT_TRUE(got == written);
  port.Close();
  ::close(master);
}

// ---- Log lines ------------------------------------------------------------------------------

// The communication log's lines of both protocols, character for character.
TEST(LogLine, BothProtocols) {
  const uint8_t modbus[] = {0x01, 0x03, 0x0A, 0xFF};
  const uint8_t ascii[] = {kStx, '0', '1', 'n', kEtx, 0, 'x'};
  std::vector<uint8_t> big(kFrameMax + 10, 0xAB);
  QString bigText = QStringLiteral("[Rx:0]");
  for (size_t i = 0; i < kFrameMax; ++i) bigText += QStringLiteral("AB ");
  const struct {
    QString got;
    QString want;
  } cases[] = {
      {FormatModbusLog(true, 0, modbus, sizeof modbus), QStringLiteral("[Tx:0]01 03 0A FF ")},
      {FormatModbusLog(false, 2, modbus, 2), QStringLiteral("[Rx:2]01 03 ")},
      {FormatModbusLog(false, 1, modbus, 0), QStringLiteral("[Rx:1]")},
      {FormatModbusLog(false, 0, big.data(), big.size()), bigText},  // at most a whole frame
      {FormatAsciiLog(true, 1, ascii, sizeof ascii), QStringLiteral("[Tx:1]01n") + QChar(kEtx)},  // up to the NUL
      {FormatAsciiLog(false, 0, ascii, 1), QStringLiteral("[Rx:0]")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace tavi
