// ASCII request frames: every kind the builder knows, its refusals, the
// check sums, the digit helpers, queueing and the ENQ burst.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/AsciiFrame.h"
#include "link/CommUnit.h"
#include "link/Crc.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

// Returns the frame as a string, or an empty one when the builder refuses. A caller that wants to
// know why passes result, which is filled in either case.
std::string Build(int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, const char* d = nullptr,
                  int* result = nullptr) {
  char f[kAsciiFrameBuf];
  // The filler makes a byte the builder forgot stand out as 'X'; leftover stack contents could
  // pass for a digit.
  std::memset(f, 'X', sizeof f);
  const int r = AsciiBuildFrame(f, axis, cmd, a1, a2, a3, d);
  if (result) *result = r;
  // The length is given explicitly, so the copy does not depend on a terminating zero.
  return r == 0 ? std::string(f, kAsciiFrameLen) : std::string();
}

// Bytes 1..12: what the frame says, without STX, check digits and ETX.
std::string Body(const std::string& f) { return f.size() == kAsciiFrameLen ? f.substr(1, 12) : std::string(); }

TEST(AsciiFrame, EveryRequestKind) {
  // The body is the axis digit, the command and its arguments in upper-case hex, filled up with
  // '0' to 12 characters. For "v" with 2, 3000 and 177 that is one digit "2", then "0BB8", then
  // "00B1" and one '0' of filling. Negative values go out as two's complement: -1 becomes
  // "FFFFFFFF".
  struct Case {
    int axis;
    const char* cmd;
    int32_t a1, a2, a3;
    const char* d;
    const char* body;
  } cases[] = {
      {3, "R4", 0x6800, 0, 0, nullptr, "3R4000068000"},
      {0, "T4", 9, 0, 0, nullptr, "0T4000000090"},
      {15, "W4", -1, 0, 0, nullptr, "FW4FFFFFFFF0"},
      {2, "Q1", 1, 63, 0, nullptr, "2Q1013F00000"},
      {2, "Q1", 0, 99, 0, nullptr, "2Q1000000000"},  // parameters: the number is not sent
      {1, "Q2", 1, 0, 0, nullptr, "1Q2010000000"},
      {1, "Q3", 1, 5, 0, nullptr, "1Q3010500000"},
      {1, "Q4", 0, 0, 0, nullptr, "1Q4000000000"},
      {1, "V5", 1, 255, 0, nullptr, "1V501FF00000"},
      {1, "V6", 0, 0, 0, nullptr, "1V6000000000"},
      {0, "a", -2, 0, 0, nullptr, "0aFFFFFFFE00"},
      {0, "b", 0x12345678, 0, 0, nullptr, "0b1234567800"},
      {0, "d", 0, 0, 0, nullptr, "0d0000000000"},
      {0, "g", 1, 15, 0, nullptr, "0g10F0000000"},
      {0, "h", 0, 0, 0, "Q301050000", "0hQ301050000"},
      {0, "h", 0, 0, 0, "n", "0hn000000000"},
      {0, "i", 0x3FFFFFFF, 0, 0, nullptr, "0i3FFFFFFF00"},
      {0, "j", 1, 0, 0, nullptr, "0j0000000100"},
      {0, "l", 0x80, 0x40, 0, nullptr, "0l8040000000"},
      {0, "m", 100, 0, 0, nullptr, "0m0000006400"},
      {0, "n", 0, 0, 0, nullptr, "0n0000000000"},
      {0, "o", 0x0A, 0, 0, nullptr, "0o0A00000000"},
      {0, "p", 0, 5, 0, nullptr, "0ptrw0500000"},
      {0, "q", 1, 0, 0, nullptr, "0q1000000000"},
      {0, "r", 4, 0, 0, nullptr, "0r0400000000"},
      {0, "s", 0xAB, 0, 0, nullptr, "0s00AB000000"},
      {0, "t", 0, 0, 0, nullptr, "0t0000000000"},
      {0, "v", 2, 3000, 177, nullptr, "0v20BB800B10"},
      {0, "z", 5, 1, 0, nullptr, "0z0000000510"},
      {9, "xxs", 12, 0, 0, nullptr, "xxsC00000000"},  // the axis argument plays no part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    // -9 is no result the builder is expected to give, so it shows up if Build never stored one.
    int r = -9;
    const std::string f = Build(c.axis, c.cmd, c.a1, c.a2, c.a3, c.d, &r);
    // This has to stop the test: after a refusal f is empty, and the look at f[15] below would run
    // past its end.
    ASSERT_EQ(r, 0);
    EXPECT_EQ(f[0], '\x02');
    EXPECT_EQ(Body(f), c.body);
    EXPECT_EQ(f[15], '\x03');
    EXPECT_EQ(AsciiChecksumOk(reinterpret_cast<const uint8_t*>(f.data()), f.size()), 0);
  }
}

TEST(AsciiFrame, EnqFrameHasNoCheckSum) {
  const std::string f = Build(7, "enq");
  ASSERT_EQ(f.size(), kAsciiFrameLen);
  // All 14 bytes between STX and ETX are ENQ, the places of the axis and the check digits
  // included. Axis 7 therefore leaves no trace, and asking the frame for its axis gives -1.
  EXPECT_EQ(f, std::string("\x02") + std::string(14, '\x05') + "\x03");
  EXPECT_EQ(AsciiRequestAxis(reinterpret_cast<const uint8_t*>(f.data()), f.size()), -1);
}

TEST(AsciiFrame, Refusals) {
  // The result tells the kind of refusal: -1 for an unknown command, -2 for a malformed text, -3
  // for an argument. Several rows sit just past a limit: "i" accepts 0x3FFFFFFF above and refuses
  // 0x40000000 here, "v" refuses 65536 because four hex digits end at 65535, and "h" takes ten
  // characters but not eleven, nor a text holding an ETX byte.
  struct Case {
    int axis;
    const char* cmd;
    int32_t a1, a2, a3;
    const char* d;
    int result;
  } cases[] = {
      // Unknown commands.
      {0, "k", 0, 0, 0, nullptr, -1},
      {0, "u", 0, 0, 0, nullptr, -1},
      {0, "x", 0, 0, 0, nullptr, -1},
      {0, "A4", 0, 0, 0, nullptr, -1},
      {0, "X1", 0, 0, 0, nullptr, -1},
      // Malformed command texts.
      {0, "", 0, 0, 0, nullptr, -2},
      {0, "nq", 0, 0, 0, nullptr, -2},
      {0, "kq", 0, 0, 0, nullptr, -2},
      {0, "en", 0, 0, 0, nullptr, -2},
      {0, "Q", 0, 0, 0, nullptr, -2},
      {0, "Q5", 0, 0, 0, nullptr, -2},
      {0, "Q0", 0, 0, 0, nullptr, -2},
      {0, "R3", 0, 0, 0, nullptr, -2},
      {0, "V4", 0, 0, 0, nullptr, -2},
      {0, "W44", 0, 0, 0, nullptr, -2},
      // Arguments outside their limits, the axis among them.
      {16, "n", 0, 0, 0, nullptr, -3},
      {-1, "R4", 0, 0, 0, nullptr, -3},
      {16, "Q1", 1, 1, 0, nullptr, -3},
      {0, "q", 2, 0, 0, nullptr, -3},
      {0, "Q1", 2, 0, 0, nullptr, -3},
      {0, "Q2", -1, 0, 0, nullptr, -3},
      {0, "Q1", 1, -1, 0, nullptr, -3},
      {0, "Q1", 1, 256, 0, nullptr, -3},  // passes 0..767, but not its two digits
      {0, "Q3", 1, 767, 0, nullptr, -3},
      {0, "V5", 1, 300, 0, nullptr, -3},
      {0, "V6", 1, 768, 0, nullptr, -3},
      {0, "r", 1, 0, 0, nullptr, -3},
      {0, "r", 5, 0, 0, nullptr, -3},
      {0, "p", 0, 0, 0, nullptr, -3},
      {0, "p", 0, 256, 0, nullptr, -3},
      {0, "g", 2, 0, 0, nullptr, -3},
      {0, "g", 0, 16, 0, nullptr, -3},
      {0, "i", -1, 0, 0, nullptr, -3},
      {0, "i", 0x40000000, 0, 0, nullptr, -3},
      {0, "l", 256, 0, 0, nullptr, -3},
      {0, "l", 0, -1, 0, nullptr, -3},
      {0, "o", 256, 0, 0, nullptr, -3},
      {0, "o", -1, 0, 0, nullptr, -3},
      {0, "s", 256, 0, 0, nullptr, -3},
      {0, "v", 4, 0, 0, nullptr, -3},
      {0, "v", 2, 65536, 0, nullptr, -3},
      {0, "v", 2, 0, -1, nullptr, -3},
      {0, "z", 0, 2, 0, nullptr, -3},
      {0, "xxs", 16, 0, 0, nullptr, -3},
      {0, "h", 0, 0, 0, nullptr, -3},
      {0, "h", 0, 0, 0, "12345678901", -3},
      {0, "h", 0, 0, 0, "ab\x03", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " axis " + std::to_string(c.axis) + " a1 " + std::to_string(c.a1) + " a2 " +
                 std::to_string(c.a2));
    // The builder is called directly here, since Build hides the buffer of a refused frame.
    char f[kAsciiFrameBuf];
    std::memset(f, 'X', sizeof f);
    EXPECT_EQ(AsciiBuildFrame(f, c.axis, c.cmd, c.a1, c.a2, c.a3, c.d), c.result);
    EXPECT_EQ(f[1], 'X');  // nothing written
  }
  // A missing buffer and a missing command text have results of their own and must not crash.
  EXPECT_EQ(AsciiBuildFrame(nullptr, 0, "n"), -1);
  char f[kAsciiFrameBuf];
  EXPECT_EQ(AsciiBuildFrame(f, 0, nullptr), -2);
}

TEST(AsciiFrame, CheckSumVectors) {
  // The sum is the two's complement of the low byte of all characters added up. For
  // "0n0000000000", eleven '0' (0x30) and one 'n' (0x6E) give 0x27E; the low byte 0x7E negated is
  // 0x82.
  struct Case {
    const char* bytes;
    uint8_t sum;
  } cases[] = {
      {"3R4000068000", 0x89}, {"0n0000000000", 0x82}, {"0T4000000090", 0x8F},
      {"xxsC00000000", 0xDA}, {"0ptrw0500000", 0xAE}, {"FW4FFFFFFFF0", 0xCF},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiCheckSum(reinterpret_cast<const uint8_t*>(c.bytes), 12), c.sum) << c.bytes;
  // Length 0 must not touch the pointer, which is null here.
  EXPECT_EQ(AsciiCheckSum(nullptr, 0), 0);
  // In the frame the sum stands as two upper-case hex digits in bytes 13 and 14, the high digit
  // first.
  EXPECT_EQ(Build(3, "R4", 0x6800).substr(13, 2), "89");
  EXPECT_EQ(Build(9, "xxs", 12).substr(13, 2), "DA");
}

TEST(AsciiFrame, ReceivedCheckSumNeedsAWholeFrame) {
  std::string f = Build(0, "n");
  const auto* p = reinterpret_cast<const uint8_t*>(f.data());
  EXPECT_EQ(AsciiChecksumOk(p, 16), 0);
  // The same bytes taken as a shorter or longer frame never pass.
  EXPECT_EQ(AsciiChecksumOk(p, 15), -1);
  // Growing the string may move its bytes, so p is no longer valid from here on; the next check
  // takes the address anew. The added byte is an ETX, so the 17 bytes still end like a frame and
  // must fail by their length.
  f.push_back('\x03');
  EXPECT_EQ(AsciiChecksumOk(reinterpret_cast<const uint8_t*>(f.data()), 17), -1);
  // Nor does a short frame that carries 't' in byte 3.
  const uint8_t shortT[6] = {0x02, 'U', '0', 't', '0', 0x03};
  EXPECT_EQ(AsciiChecksumOk(shortT, sizeof shortT), -1);
}

TEST(AsciiFrame, DigitHelpers) {
  // Reading goes further than hex: 'A' to 'V' count as 10 to 31, and 'W' is the first letter
  // refused. '/', ':' and '@' are the neighbours of the digit and letter ranges, where an
  // off-by-one would show. Lower case is not accepted.
  const struct {
    int ch, value;
  } vals[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'G', 16}, {'V', 31},
              {'W', -1}, {'a', -1}, {'/', -1}, {':', -1}, {'@', -1}, {0, -1}};
  for (const auto& v : vals) EXPECT_EQ(AsciiHexDigitVal(v.ch), v.value) << v.ch;
  EXPECT_EQ(AsciiHexDigit(0), '0');
  EXPECT_EQ(AsciiHexDigit(10), 'A');
  EXPECT_EQ(AsciiHexDigit(15), 'F');
  // Writing a digit stops at 15, unlike reading one.
  EXPECT_EQ(AsciiHexDigit(16), -1);
  EXPECT_EQ(AsciiHexDigit(-1), -1);
}

TEST(AsciiFrame, RequestAxis) {
  // The axis is found in two places: "n" carries it in byte 1, while "xxs" fills bytes 1 to 3 and
  // carries it in byte 4.
  const std::string n = Build(11, "n"), x = Build(0, "xxs", 5);
  EXPECT_EQ(AsciiRequestAxis(reinterpret_cast<const uint8_t*>(n.data()), n.size()), 11);
  EXPECT_EQ(AsciiRequestAxis(reinterpret_cast<const uint8_t*>(x.data()), x.size()), 5);
  // 'G' reads as 16 in the digit helper, one more than the highest axis, so it must not be
  // returned as an axis.
  const uint8_t bad[16] = {0x02, 'G', 'n'};
  EXPECT_EQ(AsciiRequestAxis(bad, sizeof bad), -1);
}

TEST(AsciiQueue, PriorityBulkAndRefusals) {
  // The queues belong to the shared CommUnit(), so frames left by another test would spoil the
  // counts below.
  test::ResetLinkState();
  // The last argument picks the queue: 1 for priority, 0 for bulk. Each queue then holds exactly
  // one frame.
  EXPECT_EQ(AsciiQueueCommand(1, "q", 1, 0, 0, nullptr, 1), 0);
  EXPECT_EQ(AsciiQueueCommand(1, "n", 0, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(CommUnit().PriorityQue().Used(), kAsciiFrameLen);
  EXPECT_EQ(CommUnit().BulkQue().Used(), kAsciiFrameLen);
  // A refused frame reaches no queue.
  EXPECT_EQ(AsciiQueueCommand(1, "Q1", 1, 300, 0, nullptr, 0), -3);
  EXPECT_EQ(AsciiQueueCommand(1, "k", 0, 0, 0, nullptr, 1), -1);
  const auto texts = test::DrainQueues();
  ASSERT_EQ(texts.size(), 2u);
  // The drained texts come without their ETX; it is put back because Body returns an empty string
  // for anything but a whole frame. The priority frame comes out first.
  EXPECT_EQ(Body(texts[0] + "\x03"), "1q1000000000");
  EXPECT_EQ(Body(texts[1] + "\x03"), "1n0000000000");
  // A full queue refuses the frame whole.
  const size_t fit = (CommUnit().PriorityQue().Capacity() - 1) / kAsciiFrameLen;
  for (size_t i = 0; i < fit; ++i) ASSERT_EQ(AsciiQueueCommand(0, "n", 0, 0, 0, nullptr, 1), 0);
  EXPECT_EQ(AsciiQueueCommand(0, "n", 0, 0, 0, nullptr, 1), -1);
  // Removes the frames that filled the queue, so that no later test finds them.
  CommUnit().ClearQueues();
}

TEST(AsciiEnq, BurstWritesThreeFramesThenWaits) {
  FakeLinePair pair;
  // A port of its own, so the burst touches neither the shared port nor its queues.
  CCommUnit port;
  port.SetLine(pair.TakeEnd(0));
  ASSERT_EQ(port.Open("fake", 0), 0);
  // Taken before the burst, so that the 150 ms checked below cover its writes and its waiting.
  const uint32_t t0 = TimeGetMs();
  EXPECT_EQ(AsciiEnqBurst(port), 0);
  EXPECT_GE(DiffTimeMs(TimeGetMs(), t0), 150u);
  // Three frames of 16 bytes make 48; more or fewer would mean a frame repeated, cut short or left
  // out.
  EXPECT_EQ(pair.BytesWritten(0), 3 * kAsciiFrameLen);
  port.Close();
  // A write that fails ends the burst with its result.
  EXPECT_EQ(AsciiEnqBurst(port), -1);
}

}  // namespace
}  // namespace tavi
