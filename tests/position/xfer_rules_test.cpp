// The arithmetic of transfers and manual motion, one table of cases each:
// read groups, used-word reads, write pairs, the used words and the small
// controller's records after a write; old-protocol jog speeds, steps,
// inching pulses and move speeds, the register override, run ranges, and
// the direct-move blocks of a register jog and inching move.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "position/PntMotionRules.h"
#include "position/PntXferPlan.h"

namespace tavi {
namespace {

using Spans = std::vector<SPntSpan>;

// The set is captured by copy, so the predicate stays valid after the caller's braces are gone. It
// accepts any number in the set, even one past the table, so keeping within the count is left to
// the planner under test.
std::function<bool(int)> In(std::set<int> s) {
  return [s](int p) { return s.count(p) != 0; };
}

// Each span is a first position and a count. With 5, 7 and 8 used, the unused 6 leaves 5 on its
// own and 7 starts a new pair. Numbers 4 and 5 are marked in a table of four, yet only {2, 2} may
// come back.
TEST(PntXferPlan, ReadGroupsHoldTwoUsedPositionsAndEndAtAnUnusedOne) {
  struct Case {
    const char* name;
    int qnt;
    std::set<int> used;
    Spans want;
  } cases[] = {
      {"none", 8, {}, {}},
      {"three in a row", 8, {0, 1, 2}, {{0, 2}, {2, 1}}},
      {"5 used, 6 not", 10, {5, 7, 8}, {{5, 1}, {7, 2}}},
      {"alternating", 6, {0, 2, 4}, {{0, 1}, {2, 1}, {4, 1}}},
      {"last one", 4, {3}, {{3, 1}}},
      {"beyond the table", 4, {2, 3, 4, 5}, {{2, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanPntReads(c.qnt, In(c.used)), c.want) << c.name;
}

TEST(PntXferPlan, UsedWordReadsJoinAdjacentItemsAndEndWithTheSecondWord) {
  // Items PDE0, PDE1, PDE2..PD23 of two registers each, one after another
  // from 0x200 unless a case moves or removes some.
  auto layout = [](std::set<int> missing, int gapAfter, bool split01) {
    // Zeroed first, so a word skipped below stays marked as not present.
    std::array<SUsedWordItem, kQntUsedWord> it{};
    it[0] = {!missing.count(0), 0x204, 2};  // PDE0 and PDE1 are items 2 and 3
    it[1] = {!missing.count(1), split01 ? 0x210 : 0x206, 2};
    // Item 26 at two registers an item: 0x200 + 52 = 0x234.
    int addr = 0x234;  // PDE2 (item 26)
    for (int w = 2; w < kQntUsedWord; ++w) {
      // The address does not advance here, so the later items close up. Without PDE5 the run is
      // still one span, of 21 items and 42 registers.
      if (missing.count(w)) continue;  // a list without the item
      it[w] = {true, addr, 2};
      addr += 2;
      // After PDE9 the address goes from 0x244 to 0x246, which splits the run into 8 items (16
      // registers) and 14 items (28 registers).
      if (w == gapAfter) addr += 2;  // an item the program does not know
    }
    return it;
  };
  // The order of the spans is compared too: the run from PDE2 comes first and PDE0 with PDE1 last,
  // although their addresses are lower.
  struct Case {
    const char* name;
    std::array<SUsedWordItem, kQntUsedWord> items;
    Spans want;
  } cases[] = {
      {"all adjacent", layout({}, -1, false), {{0x234, 44}, {0x204, 4}}},
      {"a gap after PDE9", layout({}, 9, false), {{0x234, 16}, {0x246, 28}, {0x204, 4}}},
      {"PDE5 missing", layout({5}, -1, false), {{0x234, 42}, {0x204, 4}}},
      {"PDE1 apart", layout({}, -1, true), {{0x234, 44}, {0x204, 2}, {0x210, 2}}},
      {"no PDE0", layout({0}, -1, false), {{0x234, 44}, {0x206, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanUsedWordReads(c.items), c.want) << c.name;
}

// Unlike a read, a write takes the following row along even when it is not marked: row 3 alone
// gives {3, 2}, and in 3, 4, 5 the last span also covers row 6. Only the table's final row, with
// none after it, goes out singly.
TEST(PntXferPlan, WritesSendARowWithTheNextAndTheLastAlone) {
  struct Case {
    const char* name;
    int qnt;
    std::set<int> send;
    Spans want;
  } cases[] = {
      {"row 3", 64, {3}, {{3, 2}}},
      {"rows 3 and 4", 64, {3, 4}, {{3, 2}}},
      {"rows 3, 4 and 5", 64, {3, 4, 5}, {{3, 2}, {5, 2}}},
      {"the last row", 64, {63}, {{63, 1}}},
      {"the one before the last", 64, {62}, {{62, 2}}},
      {"every row of five", 5, {0, 1, 2, 3, 4}, {{0, 2}, {2, 2}, {4, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanPntWrites(c.qnt, In(c.send)), c.want) << c.name;
}

// A non-zero Vel marks a position as used. Position n is bit n % 32 of word n / 32, lowest bit
// first: 100 is bit 4 of word 3, and 767 is the top bit of word 23.
TEST(PntXferPlan, UsedWordsFollowTheSpeeds) {
  std::vector<SPntDat> recs(768);
  for (int n : {0, 31, 32, 100, 767}) recs[n].Vel = 1;
  const auto w = UsedWordsOf(recs.data(), 768);
  EXPECT_EQ(w[0], 0x80000001u);
  EXPECT_EQ(w[1], 1u);
  EXPECT_EQ(w[3], 1u << 4);
  EXPECT_EQ(w[23], 0x80000000u);
  EXPECT_EQ(UsedWordsOf(recs.data(), 32)[1], 0u);  // records beyond the count do not count
}

TEST(PntXferPlan, SmallControllerRecords) {
  SPntDat push{};
  push.Pos = 5000;
  push.Band = -300;
  // A negative band on a push record is folded into the position: 5000 - 300 = 4700, with the band
  // kept as a positive 300.
  push.Push = 40;
  push.CtlWord = kPntCtlPush | kPntCtlPushDir;
  SPntDat plain{};
  plain.Pos = 1000;
  plain.Band = 10;
  SPntDat recs[2] = {push, plain};
  ConvPntForSmallCntlr(recs, 2);
  EXPECT_EQ(recs[0].Pos, 4700);
  EXPECT_EQ(recs[0].Band, 300);
  // The direction bit is gone after the conversion, while the unsigned-band bit is set on push and
  // plain records alike.
  EXPECT_EQ(recs[0].CtlWord, kPntCtlPush | kPntCtlBandUnsigned);
  EXPECT_EQ(recs[1].Pos, 1000);
  EXPECT_EQ(recs[1].Band, 10);
  EXPECT_EQ(recs[1].CtlWord, kPntCtlBandUnsigned);
}

// ---- Motion -------------------------------------------------------------------------------

const SAsciiDrive kDrive{10.0, 800, 3000};  // 10 mm lead, 800 pulses, 3000 rpm

// The word is rpm times 5, where rpm = v / lead * 60: 10 mm/s on a 12 mm lead is 50 rpm, so 250. A
// zero lead must give the 1 rpm minimum and not divide by zero.
TEST(PntMotionRules, JogSpeedWords) {
  struct Case {
    double v;
    SAsciiDrive d;
    int32_t want;
  } cases[] = {
      {1, kDrive, 30},            // 6 rpm
      {100, kDrive, 3000},        // 600 rpm
      {0.1, kDrive, 5},           // below 1 rpm: 1 rpm
      {1000, {10.0, 800, 3000}, 15000},  // capped at 3000 rpm
      {10, {12.0, 800, 3000}, 250},      // 50 rpm
      {10, {0.0, 800, 3000}, 5},         // no lead yet
  };
  for (const Case& c : cases) EXPECT_EQ(JogSpdRaw(c.v, c.d), c.want) << c.v;
}

TEST(PntMotionRules, JogStepsInchingAndMoveSpeeds) {
  // Five 10 ms intervals at each jog speed, both ways.
  const int32_t steps[5] = {4, 40, 120, 200, 400};
  // 800 pulses on a 10 mm lead are 80 pulses per mm. At 1 mm/s, 50 ms cover 0.05 mm, or 4 pulses;
  // at 100 mm/s they cover 5 mm, or 400.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(JogStepPls(i, 10, 1, kDrive), steps[i]) << i;
    EXPECT_EQ(JogStepPls(i, 10, -1, kDrive), -steps[i]) << i;
  }
  // 0.03 mm is 2.4 pulses and comes out as 2. A pulse count of 0 gives the same 40 as 800 does,
  // whereas a zero lead gives no motion.
  struct Inch {
    double mm;
    int dir;
    SAsciiDrive d;
    int32_t want;
  } inch[] = {{0.03, 1, kDrive, 2}, {0.10, -1, kDrive, -8}, {0.50, 1, kDrive, 40}, {0.50, 1, {10.0, 0, 3000}, 40},
              {0.50, 1, {0.0, 800, 3000}, 0}};
  for (const Inch& c : inch) EXPECT_EQ(InchPulses(c.mm, c.dir, c.d), c.want) << c.mm;
  // A position of 100 mm/s: its own speed at 100 %, else the override's share.
  EXPECT_EQ(MoveSpdAscii(10000, 10, 10, kDrive), 0);
  // Half of 100 mm/s is 50 mm/s, which is 300 rpm on this lead and 1500 as a speed word.
  EXPECT_EQ(MoveSpdAscii(10000, 5, 10, kDrive), 1500);
  EXPECT_EQ(MoveSpdAscii(10000, 1, 10, kDrive), 300);
  EXPECT_EQ(MoveSpdAscii(500, 1, 10, kDrive), 5);  // 0.5 mm/s: 1 rpm
  // 255 * p / 10 with the fraction dropped: step 1 is 25.5 and gives 25.
  const int ovr[10] = {25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(ModbusOverride(p), ovr[p - 1]) << p;
}

TEST(PntMotionRules, RunRangeIsTheBlockOfFilledRowsAroundTheCursor) {
  // Rows 2 and 9 are empty and bound the block 3 to 8; rows 10 and 15 are blocks of one.
  const auto filled = In({3, 4, 5, 6, 7, 8, 10, 15});
  struct Case {
    int p, qnt;
    SPntRunRange want;
  } cases[] = {{5, 16, {5, 3, 8}}, {3, 16, {3, 3, 8}}, {10, 16, {10, 10, 10}}, {15, 16, {15, 15, 15}},
               {8, 8, {8, 3, 8}}};
  for (const Case& c : cases) {
    const SPntRunRange r = PntRunRange(c.p, c.qnt, filled);
    EXPECT_EQ(r.target, c.want.target);
    EXPECT_EQ(r.first, c.want.first) << c.p;
    EXPECT_EQ(r.last, c.want.last) << c.p;
  }
  // 5, 6, 7, 8, 3, 4, 5 ...
  std::vector<int> run{5};
  // Each result feeds the next call, so the six steps pass the end of the block once and wrap from
  // 8 to 3.
  for (int i = 0; i < 6; ++i) run.push_back(NextRunTarget(run.back(), 3, 8));
  EXPECT_EQ(run, (std::vector<int>{5, 6, 7, 8, 3, 4, 5}));
}

// Lengths are in 0.01 mm and speeds in 0.01 mm/s: a stroke of 300 mm, MAXV 50 mm/s and VCMD 100
// mm/s. The tests change single fields of their own copy.
SJogAxis RegisterJogAxis() {
  SJogAxis a;
  a.limm = 30000;
  a.liml = 0;
  a.colMax = 999999;
  a.colMin = -999999;
  a.maxv = 5000;
  a.vcmd = 10000;
  a.acmd = 30;
  a.inp = 10;
  // A bit above the low 16 is set on purpose of the check below, where the block's SPOW must be
  // 0x46.
  a.spow = 0x10046;
  a.dpow = 70;
  return a;
}

TEST(PntMotionRules, JogBlocks) {
  // With home done, the target is absolute (CTLF 0) and stays 0.2 mm inside the soft limit: 30000
  // - 20 = 29980. Without home the jog aims at colMax or colMin with CTLF 8, and a rotary index
  // axis uses one turn, 36000, even when homed. A third decimal scales the target and INP by ten
  // but not the speed: 20 becomes 200 and 10 becomes 100.
  struct Case {
    const char* name;
    bool rot, home;
    int lenDec, dir, idx;
    int32_t pcmd;
    int16_t ctlf;
    int32_t vcmd, inp;
  } cases[] = {
      {"no home, forward", false, false, 2, 1, 2, 999999, 8, 3000, 10},
      {"no home, backward", false, false, 2, -1, 0, -999999, 8, 100, 10},
      {"home, forward", false, true, 2, 1, 4, 29980, 0, 5000, 10},  // 100 mm/s beyond MAXV 50 mm/s
      {"home, backward, 3 decimals", false, true, 3, -1, 1, 200, 0, 1000, 100},
      {"rotary index", true, true, 2, -1, 0, -36000, 8, 100, 10},
  };
  for (const Case& c : cases) {
    SJogAxis a = RegisterJogAxis();
    a.rotIdx = c.rot;
    a.homeCmplt = c.home;
    a.lenDec = c.lenDec;
    SMvCmdBlk b{};
    // A mark that would be lost if MakeJogBlock cleared the whole block.
    b.PPOW = 7;
    MakeJogBlock(a, c.dir, c.idx, &b);
    EXPECT_EQ(b.PCMD, c.pcmd) << c.name;
    EXPECT_EQ(b.CTLF, c.ctlf) << c.name;
    EXPECT_EQ(b.VCMD, c.vcmd) << c.name;
    EXPECT_EQ(b.INP, c.inp) << c.name;
    EXPECT_EQ(b.ACMD, 30);
    EXPECT_EQ(b.DCMD, 30);
    EXPECT_EQ(b.SPOW, 0x46);
    EXPECT_EQ(b.PPOW, 7) << "kept";
  }
  // A speed-up keeps the target.
  SJogAxis a = RegisterJogAxis();
  // Raised so that the fastest jog, 100 mm/s, is not capped and the final VCMD can reach 10000.
  a.maxv = 50000;
  SMvCmdBlk b{};
  MakeJogBlock(a, 1, 0, &b);
  for (int i = 1; i < 5; ++i) {
    SetJogSpeed(a, i, &b);
    EXPECT_EQ(b.PCMD, 999999);
  }
  EXPECT_EQ(b.VCMD, 10000);
}

// The step is relative (CTLF 8) while it ends inside the limit less 0.2 mm: 29880 + 50 = 29930
// passes. From 29970 it would reach 30020, so the block becomes an absolute move to 29980. Going
// back, 40 - 50 = -10 becomes 20. Without home no limit applies.
TEST(PntMotionRules, InchingStopsInsideTheSoftLimit) {
  struct Case {
    const char* name;
    bool home;
    int dir;
    int32_t pnow;
    double mm;
    int32_t pcmd;
    int16_t ctlf;
  } cases[] = {
      {"0.03 forward", true, 1, 1000, 0.03, 3, 8},
      {"0.10 backward", true, -1, 1000, 0.10, -10, 8},
      {"0.50, 1 mm short of the point", true, 1, 29880, 0.50, 50, 8},
      {"0.50, 0.1 mm short of the point", true, 1, 29970, 0.50, 29980, 0},
      {"0.50 backward near the lower limit", true, -1, 40, 0.50, 20, 0},
      {"no home: relative whatever the place", false, 1, 29970, 0.50, 50, 8},
  };
  for (const Case& c : cases) {
    SJogAxis a = RegisterJogAxis();
    a.homeCmplt = c.home;
    a.pnow = c.pnow;
    const SMvCmdBlk b = MakeInchBlock(a, c.dir, c.mm);
    EXPECT_EQ(b.PCMD, c.pcmd) << c.name;
    EXPECT_EQ(b.CTLF, c.ctlf) << c.name;
    // The speed is the axis's own vcmd, here above maxv, which the jog blocks use as a cap.
    EXPECT_EQ(b.VCMD, 10000) << c.name;
    EXPECT_EQ(b.ACMD, 30);
  }
}

}  // namespace
}  // namespace tavi
