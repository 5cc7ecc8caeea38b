// ASCII command sequences: the frames each operation queues, the unit
// conversions with their rounding rules, the position record conversion,
// the move helpers and the firmware checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "link/CommUnit.h"
#include "platform/Clock.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

using Bodies = std::vector<std::string>;

// What is queued, as bytes 1..12 of each frame, priority first.
Bodies Queued() {
  // Draining empties the queues, so each call sees only what was queued since the last one. Checks
  // on queue fill must therefore come before it. The slice drops the start byte, the check digits
  // and the end byte.
  Bodies out;
  for (const std::string& t : test::DrainQueues()) out.push_back(t.substr(1, 12));
  return out;
}

// The format must take the axis first and a 32-bit value second. The bodies built here are 12
// characters: axis digit, two for the command, eight digits and a closing '0'.
std::string F(const char* fmt, int axis, uint32_t v) {
  char b[32];
  std::snprintf(b, sizeof b, fmt, axis, v);
  return b;
}
std::string R4(int axis, uint32_t a) { return F("%XR4%08X0", axis, a); }
std::string T4(int axis, uint32_t a) { return F("%XT4%08X0", axis, a); }
std::string W4(int axis, uint32_t v) { return F("%XW4%08X0", axis, v); }
// The position digits are used only in area 1; for area 0 the number is forced to 00. Q1(2, 1, 5)
// gives "2Q1010500000".
std::string Q1(int axis, int area, int n) {
  char b[32];
  std::snprintf(b, sizeof b, "%XQ1%02X%02X00000", axis, area, area == 1 ? n : 0);
  return b;
}
// "V5" has the same layout as "Q1", so only the two command characters are replaced.
std::string V5(int axis, int area, int n) {
  std::string s = Q1(axis, area, n);
  s[1] = 'V';
  s[2] = '5';
  return s;
}
void Append(Bodies* b, std::initializer_list<std::string> l) { b->insert(b->end(), l); }

// The operations read and change link state and AxisMotion, both kept per axis outside the
// fixture, so both are cleared before each test. Model 3 then gives every axis 48 raw parameters.
class AsciiSeqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    ClearAllAxisMotion();
    for (int a = 0; a < kQntAxis; ++a) SetAxisModel(a, 3);
  }
  // A test may end early on a failed ASSERT with frames still queued. Clearing here keeps them out
  // of the next test.
  void TearDown() override { CommUnit().ClearQueues(); }
  // Lead 10 mm, 800 pulses, sign s.
  static void Units(int axis, int sign = 1) {
    // The lead is given in tenths of a millimetre. With 800 pulses per turn, 1 mm is 80 pulses and
    // 0.01 mm is 0.8 pulse, which the expected words below rest on.
    SetAxisLead(axis, 100);
    SetEncPls(axis, 800);
    SetDirSign(axis, sign);
  }
};

TEST_F(AsciiSeqTest, ParameterTransfers) {
  ASSERT_EQ(AsciiReadAllPara(0), 0);
  Bodies want = {Q1(0, 0, 0)};
  for (int i = 0; i < 48; ++i) want.push_back(R4(0, i));
  EXPECT_EQ(Queued(), want);
  SetAxisModel(1, 0);
  ASSERT_EQ(AsciiReadAllPara(1), 0);
  EXPECT_EQ(Queued().size(), 33u);  // model row 0: 32 parameters

  // A different value for each index makes a word written to the wrong address visible.
  for (int i = 0; i < 48; ++i) SetRawPara(0, i, 3 * i);
  ASSERT_EQ(AsciiWriteAllPara(0), 0);
  want = {Q1(0, 0, 0)};
  for (int i = 0; i < 48; ++i) {
    if (i == 31) continue;  // reserved: never written
    // "T4" sets the address and the next "W4" writes to it, so each pair must stay together and in
    // this order.
    Append(&want, {T4(0, i), W4(0, 3 * i)});
  }
  want.push_back(V5(0, 0, 0));
  EXPECT_EQ(Queued(), want);
  EXPECT_EQ(GetParaXferLast(0), 47);
  ASSERT_EQ(AsciiWriteAllPara(1), 0);
  // One "Q1", 31 pairs and one "V5". Of the 32 parameters number 31 is skipped, and since it is
  // also the last one, the last index to wait for is 30 and not 31.
  EXPECT_EQ(Queued().size(), 1u + 31 * 2 + 1);
  EXPECT_EQ(GetParaXferLast(1), 30);
}

TEST_F(AsciiSeqTest, PositionReads) {
  // The order matters at the end: 1055 is the word whose reply turns the stored words into a
  // position record, so the others must be asked for before it.
  ASSERT_EQ(AsciiReadPnt(2, 5), 0);
  EXPECT_EQ(Queued(), (Bodies{Q1(2, 1, 5), R4(2, 1025), R4(2, 1024), R4(2, 1028), R4(2, 1029), R4(2, 1033),
                              R4(2, 1030), R4(2, 1027), R4(2, 1055)}));
  // Reading all positions fetches more words than a single read, among them 1031, 1032 and 1041.
  // Each position takes 12 frames: the select and eleven reads, again with 1055 last.
  ASSERT_EQ(AsciiReadAllPnt(2, 2), 0);
  Bodies want;
  for (int n = 0; n < 2; ++n) {
    want.push_back(Q1(2, 1, n));
    for (uint32_t a : {1024u, 1025u, 1027u, 1028u, 1029u, 1030u, 1031u, 1032u, 1033u, 1041u, 1055u})
      want.push_back(R4(2, a));
  }
  EXPECT_EQ(Queued(), want);
}

TEST_F(AsciiSeqTest, EmptyPositionWriteSendsExactlyItsFourWords) {
  SPntDat rec{};
  rec.Pos = 1234;  // ignored: speed 0 empties the position
  // Word 1025 is written as 64, which together with speed word 0 marks the position as empty. The
  // position itself goes out as 0 although the record holds 1234.
  ASSERT_EQ(AsciiWritePnt(0, 3, rec), 0);
  EXPECT_EQ(Queued(), (Bodies{Q1(0, 1, 3), T4(0, 1024), W4(0, 0), T4(0, 1028), W4(0, 0), T4(0, 1025), W4(0, 64),
                              T4(0, 1033), W4(0, 0), V5(0, 1, 3)}));
}

TEST_F(AsciiSeqTest, PositionWriteWithAndWithoutPush) {
  Units(0);
  // No field of the record supplies word 1031. A push write takes it from raw parameter 17, so
  // 0x40 turns up there below.
  SetRawPara(0, 17, 0x40);
  SPntDat rec{};
  rec.Pos = 1000;   // 10.00 mm
  rec.Vel = 10000;  // 100.00 mm/s
  rec.Acc = 30;     // 0.30 G
  rec.Band = -5;
  rec.Push = 50;
  rec.CtlWord = 0x06;
  rec.PntMode = 0xE0;
  // At 10 mm lead, 0.30 G is 176.52 and rounds to 177. Band -5 is 0.05 mm, sent as a magnitude of
  // 4 pulses. Push 50 % is 127.5 of 255 and rounds to 128.
  ASSERT_EQ(AsciiWritePnt(0, 7, rec), 0);
  EXPECT_EQ(Queued(), (Bodies{Q1(0, 1, 7), T4(0, 1024), W4(0, 800), T4(0, 1028), W4(0, 3000), T4(0, 1029),
                              W4(0, 177), T4(0, 1025), W4(0, 0xE0), T4(0, 1027), W4(0, 4), T4(0, 1033), W4(0, 6),
                              T4(0, 1031), W4(0, 0x40), T4(0, 1030), W4(0, 128), V5(0, 1, 7)}));
  // Without push current the words 1031 and 1030 are not sent at all, so the write is two pairs
  // shorter.
  rec.Push = 0;
  rec.CtlWord = 0;
  rec.PntMode = 0xC0;
  ASSERT_EQ(AsciiWritePnt(0, 7, rec), 0);
  EXPECT_EQ(Queued(), (Bodies{Q1(0, 1, 7), T4(0, 1024), W4(0, 800), T4(0, 1028), W4(0, 3000), T4(0, 1029),
                              W4(0, 177), T4(0, 1025), W4(0, 0xC0), T4(0, 1027), W4(0, 4), T4(0, 1033), W4(0, 0),
                              V5(0, 1, 7)}));
}

TEST_F(AsciiSeqTest, StoredPositionsWriteAndClear) {
  SetCntlrPntCount(0, 64);
  // Only position 0 gets distinct words, and the detailed comparison below is made on its frames.
  for (int j = 0; j < 10; ++j) SetPntRawWord(0, 0, j, 100 + j);
  ASSERT_EQ(AsciiWriteAllPnt(0, 100), 0);  // at most the axis' 64
  const Bodies all = Queued();
  // Each position takes 20 frames: "Q1", nine pairs and "V5". Word 2, address 1026, is skipped.
  // The 100 asked for is cut to the controller's 64.
  ASSERT_EQ(all.size(), 64u * 20);
  Bodies first(all.begin(), all.begin() + 20);
  Bodies want = {Q1(0, 1, 0)};
  for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9}) Append(&want, {T4(0, 1024 + j), W4(0, 100 + j)});
  want.push_back(V5(0, 1, 0));
  EXPECT_EQ(first, want);
  EXPECT_EQ(all.back(), V5(0, 1, 63));
  ASSERT_EQ(AsciiWriteAllPnt(0, 3), 0);
  EXPECT_EQ(Queued().size(), 3u * 20);

  SetAxisModel(1, 1);  // 16 positions
  // Clearing takes 8 frames a position: select, three pairs and "V5". Unlike the empty write
  // above, it leaves word 1024 alone.
  ASSERT_EQ(AsciiClearAllPnt(1), 0);
  const Bodies clr = Queued();
  ASSERT_EQ(clr.size(), 16u * 8);
  EXPECT_EQ(Bodies(clr.end() - 8, clr.end()), (Bodies{Q1(1, 1, 15), T4(1, 1028), W4(1, 0), T4(1, 1025), W4(1, 64),
                                                     T4(1, 1033), W4(1, 0), V5(1, 1, 15)}));
}

TEST_F(AsciiSeqTest, Reads) {
  // Address 0x6800 is asked last. Its reply raises the controller ID received flag, so by then the
  // other reads have already been sent.
  ASSERT_EQ(AsciiReqCntlrInfo(4), 0);
  Bodies want;
  for (uint32_t a : {43u, 0x6801u, 0x6803u, 0x6802u, 22u, 0x7416u, 8u, 42u, 6u, 23u, 0x6808u, 0x6809u, 0x680Au,
                     0x680Bu, 0x680Cu, 0x680Du, 0x680Eu, 0x680Fu, 0x6800u})
    want.push_back(R4(4, a));
  EXPECT_EQ(Queued(), want);
  ASSERT_EQ(AsciiReqAlarmList(4), 0);
  want.clear();
  // The ten history words go in ascending order, as the reply to 0x7009 is the one that reports
  // the history complete.
  for (uint32_t a = 0x7000; a <= 0x7009; ++a) want.push_back(R4(4, a));
  EXPECT_EQ(Queued(), want);
  ASSERT_EQ(AsciiReqPntUsedMap(4), 0);
  ASSERT_EQ(AsciiReqAnalog(4), 0);
  ASSERT_EQ(AsciiReqVelCur(4), 0);
  ASSERT_EQ(AsciiReqDevi(4), 0);
  ASSERT_EQ(AsciiReqCurPos(4), 0);
  ASSERT_EQ(AsciiReqCurSpd(4), 0);
  ASSERT_EQ(AsciiReqStat(4), 0);
  // This has to be read before Queued() empties both queues. None of these reads may take the
  // priority queue.
  EXPECT_EQ(CommUnit().PriorityQue().Used(), 0u);
  EXPECT_EQ(Queued(), (Bodies{R4(4, 0x7412), R4(4, 0x7413), R4(4, 0x740C), R4(4, 0x7410), R4(4, 0x741A),
                              R4(4, 0x7400), R4(4, 0x7401), "4n0000000000"}));
}

TEST_F(AsciiSeqTest, CommandsAndTheirQueues) {
  // Arguments are packed as fixed-width hexadecimal. Speed 3000 and acceleration 177 give 0BB8 and
  // 00B1 after the 2 in "2v20BB800B10"; -800 goes out as FFFFFCE0. A move at a given speed first
  // selects the position, then writes 300 (12C) to address 0x404, which is 1028, and only then
  // starts with "Q2". At its own speed a single "Q3" does.
  const struct {
    const char* name;
    std::function<int()> op;
    Bodies frames;
    bool priority;
  } cases[] = {
      {"servo on", [] { return AsciiServo(2, 1); }, {"2q1000000000"}, true},
      {"servo off", [] { return AsciiServo(2, 0); }, {"2q0000000000"}, true},
      {"alarm reset", [] { return AsciiAlarmRst(2); }, {"2q0000000000", "2r0300000000", "2q1000000000"}, true},
      {"init reset", [] { return AsciiInitRst(2); }, {"2q0000000000", "2r0200000000", "2q1000000000"}, true},
      {"soft reset", [] { return AsciiSoftRst(2); }, {"2r0400000000"}, true},
      {"speed", [] { return AsciiSetSpdAcc(2, 3000, 177); }, {"2v20BB800B10"}, true},
      {"l", [] { return AsciiCmdL(2, 0x80, 0x40); }, {"2l8040000000"}, true},
      {"stop bulk", [] { return AsciiCmdD(2, 0); }, {"2d0000000000"}, false},
      {"stop prio", [] { return AsciiCmdD(2, 1); }, {"2d0000000000"}, true},
      {"home", [] { return AsciiHomeRtn(2, 5, 1); }, {"2o0500000000"}, true},
      {"abs", [] { return AsciiMoveAbs(2, -800); }, {"2aFFFFFCE000"}, true},
      {"inc", [] { return AsciiMoveInc(2, 80); }, {"2m0000005000"}, true},
      {"move own speed", [] { return AsciiMovePntSpd(2, 4, 0); }, {"2Q3010400000"}, true},
      {"move at speed", [] { return AsciiMovePntSpd(2, 4, 300); },
       {"2Q1010400000", "2T4000004040", "2W40000012C0", "2Q2010000000"}, true},
      {"hold status", [] { return AsciiHoldStatReq(2); }, {"2hn000000000"}, true},
      {"start", [] { return AsciiTrigStart(2); }, {"2t0000000000"}, true},
      {"axis number", [] { return AsciiSetAxisNo(7); }, {"xxs700000000"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.op(), 0);
    // The fill is looked at first because the next line drains the queues. Along with the frames
    // it shows which queue the operation chose.
    EXPECT_EQ(CommUnit().PriorityQue().Used() > 0, c.priority);
    EXPECT_EQ(Queued(), c.frames);
  }
}

TEST_F(AsciiSeqTest, RefusedFramesStopTheOperation) {
  // A position number has two hexadecimal digits, so 255 is the highest that fits. Axis numbers
  // have one digit, which rules out 16 and -1 below.
  EXPECT_EQ(AsciiReadPnt(0, 300), -3);  // does not fit its two digits
  EXPECT_EQ(AsciiReqMem(16, 0), -3);
  EXPECT_EQ(AsciiServo(-1, 1), -3);
  EXPECT_EQ(AsciiMovePntSpd(0, 256, 0), -3);
  EXPECT_EQ(AsciiSetAxisNo(16), -3);
  // Each call above was refused at its first frame, so nothing may have been queued.
  EXPECT_TRUE(Queued().empty());
  // Frames queued before the refusal stay queued.
  EXPECT_EQ(AsciiReadAllPnt(0, 300), -3);
  // Positions 0 to 255 were queued whole, 12 frames each, and the select of position 256 was the
  // first to be refused. Callers must expect a partly queued operation when they get -3.
  EXPECT_EQ(Queued().size(), 256u * 12);
}

// ---- Conversions -------------------------------------------------------------------------------------

TEST(AsciiConv, RecordToWords) {
  // The fields are lead in mm, pulses per turn and direction sign. The leads are picked to make
  // the fractions: at 16 mm, 0.01 mm is exactly half a pulse, and at 40 mm it is 0.2.
  const SAsciiUnits l10{10.0, 800, 1}, l10r{10.0, 800, -1}, l16{16.0, 800, 1}, l36{3.6, 800, 1}, l25{25.0, 800, 1},
      l40{40.0, 800, 1};
  // Positions are hundredths of a millimetre: 1000 is 10 mm, one turn at 10 mm lead, so 800
  // pulses. The speed word counts 0.2 rpm: 100 mm/s at 10 mm lead is 600 rpm, so 3000. The
  // smallest inputs round up so that they do not vanish, and larger ones round to the nearest.
  // That is why band 0.01 gives 1 (from 0.2) while 0.02 gives 0 (from 0.4).
  struct Case {
    const char* what;
    int32_t got, want;
  } cases[] = {
      {"pos 10 mm", AsciiPosToWord(1000, l10), 800},
      {"pos reversed", AsciiPosToWord(1000, l10r), -800},
      {"pos negative", AsciiPosToWord(-1000, l10), -800},
      {"pos half up", AsciiPosToWord(1, l16), 1},     // 0.5 pulse
      {"pos half away", AsciiPosToWord(-1, l16), -1},
      {"pos 1.5", AsciiPosToWord(3, l16), 2},
      {"speed 100 mm/s", AsciiSpdToWord(10000, l10), 3000},
      {"speed 1 mm/s rounds up", AsciiSpdToWord(100, l36), 84},  // 83.33
      {"speed 2 mm/s rounds", AsciiSpdToWord(200, l36), 167},   // 166.67
      {"speed 2.01 mm/s half away", AsciiSpdToWord(201, l36), 168},  // 167.5
      {"speed 0.01 mm/s is never 0", AsciiSpdToWord(1, l10), 1},
      {"speed 0 becomes 1", AsciiSpdToWord(0, l10), 1},
      {"acc 0.30 G", AsciiAccToWord(30, l10), 177},              // 176.52
      {"acc 0.01 G rounds up", AsciiAccToWord(1, l25), 3},        // 2.35
      {"acc 0.02 G rounds", AsciiAccToWord(2, l25), 5},           // 4.71
      {"acc 0.04 G", AsciiAccToWord(4, l40), 6},                   // 5.88
      {"acc 0 becomes 1", AsciiAccToWord(0, l10), 1},
      {"acc below 0 becomes 1", AsciiAccToWord(-5, l10), 1},
      {"band 0.01 rounds up", AsciiBandToWord(1, l40), 1},   // 0.2 pulse
      {"band -0.01 rounds up", AsciiBandToWord(-1, l40), 1},
      {"band 0.02 rounds", AsciiBandToWord(2, l40), 0},      // 0.4 pulse
      {"band magnitude", AsciiBandToWord(-5, l10), 4},
      {"band 0.03 half", AsciiBandToWord(3, l16), 2},        // 1.5
      {"push 1 % rounds up", AsciiPushToWord(1), 3},         // 2.55
      {"push 50 %", AsciiPushToWord(50), 128},               // 127.5
      {"push 70 %", AsciiPushToWord(70), 179},               // 178.5
      {"push 0", AsciiPushToWord(0), 0},
  };
  // The results were computed when the table was built. A mismatch does not stop the loop, so one
  // run lists every wrong conversion.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(AsciiConv, WordsToRecord) {
  // The way back rounds too. Word 177 came from 176.52 for 0.30 G and reads back as 30, and push
  // word 128 is 50.2 % and reads back as 50.
  const SAsciiUnits l10{10.0, 800, 1}, l10r{10.0, 800, -1};
  EXPECT_EQ(AsciiWordToPos(800, l10), 1000);
  EXPECT_EQ(AsciiWordToPos(800, l10r), -1000);
  EXPECT_EQ(AsciiWordToPos(1, l10), 1);  // 1.25 hundredths
  EXPECT_EQ(AsciiWordToSpd(3000, l10), 10000);
  EXPECT_EQ(AsciiWordToAcc(177, l10), 30);
  EXPECT_EQ(AsciiWordToLen(8, l10), 10);
  EXPECT_EQ(AsciiWordToPush(128), 50);
  EXPECT_EQ(AsciiWordToPush(255), 100);
  // Model row 0 keeps 0 pulses as 800 per revolution.
  EXPECT_EQ(AsciiWordToPos(800, SAsciiUnits{10.0, 0, 1}), 1000);
}

TEST(AsciiConv, PositionRecordFromWordsAndStandIns) {
  const SAsciiUnits u{10.0, 800, 1};
  int32_t raw[48] = {};
  // The words convert as elsewhere: 16 pulses at 80 per mm are 0.20 mm, speed 1500 is 300 rpm or
  // 50 mm/s, and 0x33 is 51 of 255, so 20 %.
  raw[13] = 16;    // band 0.20 mm
  raw[14] = 1500;  // 50 mm/s
  raw[15] = 177;   // 0.30 G
  raw[16] = 0x33;  // 20 %
  raw[19] = 0x02;  // push
  int32_t w[32] = {};
  w[0] = 800;
  w[1] = 0x00;  // nothing of its own: the raw parameters stand in
  w[3] = 99;
  w[4] = 3000;
  w[5] = 88;
  w[6] = 0x80;
  w[9] = 0x00;
  // The position's own words 3 to 6 hold other values on purpose. With no bits in word 1 none of
  // them may show, and only the target position is taken from the words.
  SPntDat p = AsciiWordsToPntDat(w, raw, u);
  EXPECT_EQ(p.Pos, 1000);
  EXPECT_EQ(p.Vel, 5000);
  EXPECT_EQ(p.Acc, 30);
  EXPECT_EQ(p.CtlWord, 0x02u);
  EXPECT_EQ(p.Push, 20);
  EXPECT_EQ(p.Band, 20);
  EXPECT_EQ(p.PntMode, 0);

  // From the cases here, 0x40 selects the own speed, acceleration and control word, 0x80 the own
  // band and 0x20 the own push current.
  w[1] = 0xE0;  // own speed, acceleration, control, push current and band
  w[9] = 0x02 | 0x04 | 0x08 | 0x01;
  // The own band is 99 pulses, 1.2375 mm, which rounds to 124 hundredths. Control bit 2 makes it
  // negative.
  p = AsciiWordsToPntDat(w, raw, u);
  EXPECT_EQ(p.Vel, 10000);
  EXPECT_EQ(p.Push, 50);
  EXPECT_EQ(p.Band, -124);  // push toward the minus side: bit 2
  EXPECT_EQ(p.FlgInc, 1);
  EXPECT_EQ(p.FlgAccMax, 1);
  EXPECT_EQ(p.PntMode, 0xE0);
  // A reversed axis flips the target and the push direction together, so the band becomes
  // positive.
  p = AsciiWordsToPntDat(w, raw, SAsciiUnits{10.0, 800, -1});
  EXPECT_EQ(p.Pos, -1000);
  EXPECT_EQ(p.Band, 124);

  // Source selection works per field: the control word is now the position's own and has no push
  // bit, so the 20 % in raw parameter 16 is not used.
  w[1] = 0x40;  // own speed, but band and push current from the parameters
  w[9] = 0x00;
  p = AsciiWordsToPntDat(w, raw, u);
  EXPECT_EQ(p.Push, 0);  // no push bit in its own control word
  EXPECT_EQ(p.Band, 20);

  // 64 is the same 0x40 bit as above. It makes the speed 0 the position's own, so raw parameter 14
  // does not replace it and the record stays empty.
  w[1] = 64;  // an empty position
  w[4] = 0;
  EXPECT_EQ(AsciiWordsToPntDat(w, raw, u).Vel, 0);
}

TEST_F(AsciiSeqTest, StoredWordsBecomeTheRecord) {
  Units(1);
  SetRawPara(1, 14, 1500);
  SetPntRawWord(1, 9, 0, 1600);
  SetPntRawWord(1, 9, 1, 0x80);  // own band only
  SetPntRawWord(1, 9, 3, 8);
  // This is the stored-data version of the conversion: words, raw parameters and units are taken
  // from the axis, and the result lands in its position record. 1600 pulses are 20 mm, so 2000.
  AsciiPntToPntDat(1, 9);
  SPntDat p;
  GetPntDat(1, 9, &p);
  EXPECT_EQ(p.Pos, 2000);
  EXPECT_EQ(p.Vel, 5000);  // speed from raw parameter 14
  EXPECT_EQ(p.Band, 10);
  AsciiPntToPntDat(1, 768);  // no such position: nothing happens
  AsciiPntToPntDat(17, 0);
}

TEST_F(AsciiSeqTest, JogTarget) {
  Units(0);
  // The order of the calls matters: each call replaces all four limits, so the checks that follow
  // it depend on that set alone.
  auto raw = [](int32_t r0, int32_t r1, int32_t r2, int32_t r3) {
    SetRawPara(0, 0, r0);
    SetRawPara(0, 1, r1);
    SetRawPara(0, 2, r2);
    SetRawPara(0, 3, r3);
  };
  // In this set the limits come from raw parameters 2 and 3, in the next one from 0 and 1. In
  // both, the target stays inside the travel by the distance given: 1.0 mm is 80 pulses, so 0 + 80
  // and 24000 - 80.
  raw(24400, -400, 24000, 0);  // lo 24000, hi 0
  EXPECT_EQ(AsciiJogTarget(0, -1, 1.0), 80);     // hi + d
  EXPECT_EQ(AsciiJogTarget(0, 0, 1.0), 80);
  EXPECT_EQ(AsciiJogTarget(0, 1, 1.0), 23920);   // lo - d
  raw(-400, 24400, 0, 24000);  // lo -400, hi 24400
  EXPECT_EQ(AsciiJogTarget(0, -1, 1.0), 24320);  // hi - d
  EXPECT_EQ(AsciiJogTarget(0, 1, 1.0), -320);    // lo + d
  // Rounding to the nearest would give 0 pulses and a target on the limit itself. Rounded up it is
  // 1 pulse, so -400 + 1 = -399.
  EXPECT_EQ(AsciiJogTarget(0, 1, 0.001), -399);  // 0.08 pulse rounds up
}

// ---- Moves ----------------------------------------------------------------------------------------------

TEST_F(AsciiSeqTest, MoveToTheSelectedPosition) {
  SAxisMotion& m = AxisMotion[0];
  m.PntTarget = 3;
  // Position 3 has not been filled, so its speed is 0. The move is refused before anything is
  // queued.
  EXPECT_EQ(AsciiMovePnt(0, 0, 0), -1);  // empty position
  EXPECT_TRUE(Queued().empty());

  SPntDat rec{};
  rec.Pos = 500;
  rec.Vel = 1000;
  rec.Band = 20;
  rec.Push = 30;
  SetPntDat(0, 3, rec);
  // The four flags are raised as leftovers of an earlier move. Starting a new one must lower them
  // all, or old replies would count as its end.
  SetMoveEndStatRcvd(0, 1);
  SetMoveCmdDone(0, 1);
  SetSyncQueueRcvd(0, 1);
  SetSyncStartRcvd(0, 1);
  // The target is the position plus the band, 500 + 20 = 520, because a push move runs on through
  // the band. Speed 300 overrides the position's own, hence the longer frame sequence.
  ASSERT_EQ(AsciiMovePnt(0, 300, 0), 0);
  EXPECT_EQ(m.FlgMove & (kFlgMovePush | kFlgMoveInc), kFlgMovePush);
  EXPECT_EQ(m.PosTarget, 520);
  EXPECT_EQ(IsMoveEndStatRcvd(0) | IsMoveCmdDone(0) | IsSyncQueueRcvd(0) | IsSyncStartRcvd(0), 0);
  EXPECT_EQ(Queued(), (Bodies{"0Q1010300000", "0T4000004040", "0W40000012C0", "0Q2010000000"}));

  rec.FlgInc = 1;  // an incremental push ends by standing still
  SetPntDat(0, 3, rec);
  // An incremental move has no fixed target to compare with, so the present raw position is noted
  // as the start for the stillness check.
  SetRawPos(0, 4321);
  ASSERT_EQ(AsciiMovePnt(0, 0, 0), 0);
  EXPECT_EQ(m.FlgMove & (kFlgMovePush | kFlgMoveInc), kFlgMovePush | kFlgMoveInc);
  EXPECT_EQ(m.PosStartRaw, 4321);
  EXPECT_EQ(Queued(), (Bodies{"0Q3010300000"}));

  rec.Push = 0;
  rec.FlgInc = 0;
  SetPntDat(0, 3, rec);
  // The push and incremental bits are still set from the move before. Starting a plain move must
  // clear those two and leave the others.
  m.FlgMove |= kFlgMoveNext;
  ASSERT_EQ(AsciiMovePnt(0, 0, 1), 0);  // held for the multi-axis start
  EXPECT_EQ(m.FlgMove, kFlgMoveNext);   // the editor's bit stays
  // Used() counts bytes, so this means exactly one frame. The "Q3" command is packed into the data
  // of an "h" frame, which loses its last digit.
  EXPECT_EQ(CommUnit().PriorityQue().Used(), kAsciiFrameLen);
  EXPECT_EQ(Queued(), (Bodies{"0hQ301030000"}));
}

TEST_F(AsciiSeqTest, PushMoveEnd) {
  SAxisMotion& m = AxisMotion[0];
  EXPECT_FALSE(AsciiPntReached(0));  // nothing armed: a move without push current
  Units(0);
  m.FlgMove = kFlgMovePush;
  // Raw position 800 is 10.00 mm, so the distance to 1020 is 0.20 mm and inside the 0.30 mm
  // window.
  m.PosTarget = 1020;
  SetRawPos(0, 800);  // 10.00 mm
  // The start time is set back by 1500 ms so that the test needs no waiting to pass the one-second
  // limit.
  m.TimeMoveStart = TimeGetMs() - 1500;
  EXPECT_TRUE(AsciiPntReached(0));  // within 0.30 mm for more than a second
  m.PosTarget = 1100;
  // Now the target is 1.00 mm away. The call must restart the timer, and the time taken here
  // bounds it from below: the noted time may not be further from it than the present is. This
  // holds however slowly the test runs.
  const uint32_t asked = TimeGetMs();
  EXPECT_FALSE(AsciiPntReached(0));
  // The time was noted, in the call.
  EXPECT_LE(DiffTimeMs(m.TimeMoveStart, asked), DiffTimeMs(TimeGetMs(), asked));
  // Stopped outside its soft limits (PIO output 5): the push is over.
  SetParaDspVal(0, 2, 900);
  // The limits are 9.00 and 0 mm, and the axis at 10.00 mm lies outside them. Output bit 5 (0x20)
  // is set as well. Even so the second has to pass, as the 500 ms case shows.
  SetParaDspVal(0, 3, 0);
  SetPioOutBits(0, 0x20);
  m.TimeMoveStart = TimeGetMs() - 1500;
  EXPECT_TRUE(AsciiPntReached(0));
  m.TimeMoveStart = TimeGetMs() - 500;
  EXPECT_FALSE(AsciiPntReached(0));

  // Incremental: the end is a second of stillness.
  m.FlgMove = kFlgMovePush | kFlgMoveInc;
  m.PosStartRaw = 800;
  // Three pulses from the noted 800 count as movement, so the call returns false and takes 803 as
  // the new reference. The next reading, 805, is two pulses from that and counts as still.
  SetRawPos(0, 803);
  m.TimeMoveStart = TimeGetMs() - 1500;
  EXPECT_FALSE(AsciiPntReached(0));
  EXPECT_EQ(m.PosStartRaw, 803);
  SetRawPos(0, 805);  // within 2 pulses
  m.TimeMoveStart = TimeGetMs() - 1500;
  EXPECT_TRUE(AsciiPntReached(0));
}

TEST_F(AsciiSeqTest, MoveCompletion) {
  // Completion needs several things at once, added here one by one: first the move end status,
  // then output bit 4 (0x10). Each missing one gives -1.
  EXPECT_EQ(ChkAsciiMoveCmplt(0), -1);
  SetMoveEndStatRcvd(0, 1);
  EXPECT_EQ(ChkAsciiMoveCmplt(0), -1);  // not in position
  SetPioOutBits(0, 0x10);             // positioning complete
  EXPECT_EQ(ChkAsciiMoveCmplt(0), 0);
  // An alarm overrides everything else, even with the status received and the axis in position.
  SetAlmCode(0, 0x4C);
  EXPECT_EQ(ChkAsciiMoveCmplt(0), -1);
  SetAlmCode(0, 0);
  SetPioOutBits(0, 0);
  AxisMotion[0].FlgMove = kFlgMovePush;  // or an armed push that has ended
  // The raw position is 0 after the reset, so the axis already stands at this target. The move end
  // flag is still up from above, and the ended push takes the place of the positioning bit.
  AxisMotion[0].PosTarget = 0;
  Units(0);
  AxisMotion[0].TimeMoveStart = TimeGetMs() - 1500;
  EXPECT_EQ(ChkAsciiMoveCmplt(0), 0);
}

TEST_F(AsciiSeqTest, FirmwareChecks) {
  // 0 means the firmware is new enough, -1 that it is not. The low digits are compared per model:
  // 0xAD000006, 07 and 09 pass one, two and three checks. Identifiers of other families go by
  // their own rule: 0x70200000 passes the first check with low digits of 0, 0xA8010099 passes no
  // more than that, and 0xAC000001 passes all three.
  const struct {
    int model;
    uint32_t id;
    int v6, v7, v9;
  } cases[] = {
      {0, 0x70000005, -1, -1, -1}, {0, 0x70000007, 0, -1, -1}, {0, 0x70200000, 0, -1, -1},
      {1, 0xA8000001, 0, -1, -1},  {2, 0xA8010099, 0, -1, -1}, {3, 0xAD000006, 0, -1, -1},
      {3, 0xAD000007, 0, 0, -1},   {3, 0xAD000009, 0, 0, 0},   {4, 0xAD010008, 0, 0, -1},
      {11, 0xAC000001, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SetAxisModel(0, c.model);
    SetCntlrId(0, c.id);
    EXPECT_EQ(ChkAsciiFwVer6(0), c.v6);
    EXPECT_EQ(ChkAsciiFwVer7(0), c.v7);
    EXPECT_EQ(ChkAsciiFwVer9(0), c.v9);
  }
}

TEST(AxisMotionRecord, ClearingSetsTheProgramToEmpty) {
  // Axis 5 is dirtied first, so the loop shows real clearing and not just the initial state.
  AxisMotion[5].StepMove = 8;
  AxisMotion[5].FlgMove = 7;
  AxisMotion[5].PrgStep[0] = 3;
  ClearAllAxisMotion();
  for (int a = 0; a < kQntAxis; ++a) {
    EXPECT_EQ(AxisMotion[a].StepMove, 0);
    EXPECT_EQ(AxisMotion[a].FlgMove, 0);
    // Program steps are reset to -1 and not to 0, so zeroing the whole record would not be enough.
    for (int32_t s : AxisMotion[a].PrgStep) EXPECT_EQ(s, -1);
  }
  // Both ends just outside the 16 axes give a null pointer, which callers have to test for. A
  // valid axis gives the shared record itself and not a copy.
  EXPECT_EQ(AxisMotionOf(16), nullptr);
  EXPECT_EQ(AxisMotionOf(-1), nullptr);
  EXPECT_EQ(AxisMotionOf(15), &AxisMotion[15]);
}

}  // namespace
}  // namespace tavi
