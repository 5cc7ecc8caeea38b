// Writing the parameter rows back into the region items, and marking the
// item of a changed row.
#include <gtest/gtest.h>

#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "parameter/ParaPack.h"

namespace tavi {
namespace {

// A data set with every item of the five regions (larger variants; two
// zone records), filled with seed-dependent values and unpacked by the set.
SParaDataSet MakeSet(int paraSet, uint32_t seed) {
  SParaDataSet s;
  // Unsigned arithmetic wraps, so a seed gives the same item values on each run and a failing set
  // can be reproduced.
  uint32_t x = seed * 2654435761u + 1;
  for (int t = 0; t < kQntInfoTbl; ++t) {
    const SRegMapArea& def = RegMapAreaTbl[kAreaMfgInfo + t][1];
    s.Cols[t] = def.ItemCnt;
    s.Rows[t] = t == 4 ? 2 : 1;
    s.Tbl[t].resize(static_cast<size_t>(s.Cols[t] * s.Rows[t]));
    for (size_t i = 0; i < s.Tbl[t].size(); ++i) {
      SParaItemVal& e = s.Tbl[t][i];
      x = x * 1103515245u + 12345u;
      e.Val = static_cast<int32_t>(x);
      // Two addresses per item: item 3 of table 1 gets 0x1000 + 0x200 + 6 = 0x1206.
      e.Reg = static_cast<uint16_t>(0x1000 + t * 0x200 + 2 * i);
      e.Present = 1;
      e.Writable = 1;
    }
  }
  // The row table gets only its dimensions here; Row can index it once UnpackParaItems has run and
  // derived the row values from the items.
  s.Cols[kParaTblRows] = kQntParaRow;
  s.Rows[kParaTblRows] = 1;
  UnpackParaItems(paraSet, &s);
  return s;
}

// A rule kind that is neither small nor Qv counts as kFamilyReg.
int FamilyOfSet(int paraSet) {
  const int kind = ParaRuleKindOfSet(paraSet);
  return kind == kParaRulesSmall ? kFamilySmall : kind == kParaRulesQv ? kFamilyQv : kFamilyReg;
}

std::vector<int32_t> Items(const SParaDataSet& s) {
  std::vector<int32_t> v;
  for (int t = 0; t < kQntInfoTbl; ++t)
    for (const SParaItemVal& e : s.Tbl[t]) v.push_back(e.Val);
  return v;
}

// Returns a reference into the set, so assigning to it edits the item in place. The mnemonic has
// to be one FindParaItem knows, since the indices it fills are used directly.
SParaItemVal& Item(SParaDataSet& s, const char* mnem, int rec = 0) {
  int tbl = -1, col = -1;
  EXPECT_TRUE(FindParaItem(mnem, &tbl, &col)) << mnem;
  return s.Tbl[tbl][ParaSetElemIdx(tbl, col, rec, s)];
}

// Parameter numbers count from 1, table elements from 0: No. 1 is element 0.
SParaItemVal& Row(SParaDataSet& s, int no) { return s.Tbl[kParaTblRows][no - 1]; }

// With no row edited, packing must rewrite each item to the value it had, including bits and codes
// that the rows do not show.
TEST(ParaPack, PackingTheUnpackedRowsGivesTheItemsBack) {
  for (int set = 0; set < kQntParaDefSet; ++set)
    for (uint32_t seed : {1u, 2u, 3u}) {
      SParaDataSet s = MakeSet(set, seed);
      const std::vector<int32_t> before = Items(s);
      PackParaToRegisters(FamilyOfSet(set), &s, -1);
      EXPECT_EQ(Items(s), before) << "set " << set << " seed " << seed;
    }
}

TEST(ParaPack, PackingTwiceChangesNothing) {
  for (int set : {10, 23, 21, 68}) {
    SParaDataSet s = MakeSet(set, 7);
    // Rules that compare a row with its item, such as the home direction, act on the first pack
    // and must find nothing left to do on the second.
    for (int no = 1; no <= 39; ++no) Row(s, no).Val = no % 3;  // every row changed somehow
    PackParaToRegisters(FamilyOfSet(set), &s, -1);
    const std::vector<int32_t> once = Items(s);
    PackParaToRegisters(FamilyOfSet(set), &s, -1);
    EXPECT_EQ(Items(s), once) << "set " << set;
  }
}

TEST(ParaPack, MainRules) {
  // Percentages scale to 255 and lose their fraction: 70 * 255 / 100 = 178.5 gives 178. SPOW stops
  // at 180, ODPW does not. Home codes are odd for direction 1 and even for 0, so 2 becomes 1 and 3
  // becomes 4. No. 53 starts at bit 8: 5 << 8 = 0x500, with bit 0 kept.
  struct Case {
    const char* what;
    int no;
    int32_t row;
    const char* mnem;
    int32_t itemBefore;
    int32_t itemAfter;
  } const cases[] = {
      {"home direction 0 to 1 on an even code", 5, 1, "ORG", 2, 1},
      {"home direction 1 to 0 on an odd code", 5, 0, "ORG", 3, 4},
      {"push current 100 % is capped", 12, 100, "SPOW", 0, 180},
      {"push current 70 %", 12, 70, "SPOW", 0, 178},
      {"home current 100 %", 13, 100, "ODPW", 0, 255},
      {"115200 bps is code 20", 16, 115200, "BRSL", 0, 20},
      {"a rate without code", 16, 12345, "BRSL", 0, 2048},
      {"speed in 0.01 mm/s", 8, 123, "VCMD", 0, 12300},
      {"sensor polarity 2 sets both bits", 18, 2, "AIOF", 0, 0x3},
      {"sensor polarity 1 sets the lower bit", 18, 1, "AIOF", 0x3, 0x1},
      {"sensor polarity of No. 19 in bits 4-5", 19, 2, "AIOF", 0, 0x30},
      {"a bit of FPIO, the others kept", 15, 1, "FPIO", 0x101, 0x181},
      {"a field of CTLF", 53, 5, "CTLF", 0x1, 0x501},
      {"whole item", 77, 1000, "LEAD", 0, 1000},
  };
  for (const Case& c : cases) {
    SParaDataSet s = MakeSet(10, 1);
    Item(s, c.mnem).Val = c.itemBefore;
    // Unpacking again brings the rows in line with the item just set, so the row edited next is
    // the only difference the pack sees.
    UnpackParaItems(10, &s);
    Row(s, c.no).Val = c.row;
    PackParaToRegisters(kFamilyReg, &s, -1);
    EXPECT_EQ(Item(s, c.mnem).Val, c.itemAfter) << c.what;
  }
}

// Codes 1 and 3 both mean direction 1, so the row alone cannot tell which one to write. The pack
// must compare directions and keep the code when they agree.
TEST(ParaPack, HomeDirectionMatchingTheCodeLeavesIt) {
  for (int32_t code : {2, 3}) {
    SParaDataSet s = MakeSet(10, 1);
    Item(s, "ORG").Val = code;
    UnpackParaItems(10, &s);
    PackParaToRegisters(kFamilyReg, &s, -1);
    EXPECT_EQ(Item(s, "ORG").Val, code);
  }
}

// The sign of the preset item depends on the direction, so editing No. 5 alone must turn 500 into
// -500.
TEST(ParaPack, PresetFollowsTheHomeDirection) {
  SParaDataSet s = MakeSet(10, 1);
  Item(s, "ORG").Val = 2;
  Item(s, "PRST").Val = 500;
  UnpackParaItems(10, &s);
  Row(s, 5).Val = 1;  // the direction changes, the preset row does not
  PackParaToRegisters(kFamilyReg, &s, -1);
  EXPECT_EQ(Item(s, "PRST").Val, -500);
}

TEST(ParaPack, DynamicBrakeAndMotorType) {
  // Motor type 1 has the counterpart 11 with the brake, and DCET moves between 0 and 50 along with
  // it. Type 5 has no counterpart, so the pack also writes to the row and sets it back to 0.
  struct {
    int32_t mtyp, dcet, row;
    int32_t mtypAfter, dcetAfter, rowAfter;
    bool mtypMarked;
  } const cases[] = {
      {1, 0, 1, 11, 50, 1, true},   // switched on
      {11, 50, 0, 1, 0, 0, true},   // switched off
      {5, 0, 1, 5, 0, 0, false},    // a motor that cannot: the row falls back
  };
  for (const auto& c : cases) {
    SParaDataSet s = MakeSet(10, 1);
    Item(s, "MTYP").Val = c.mtyp;
    Item(s, "DCET").Val = c.dcet;
    UnpackParaItems(10, &s);
    Row(s, 166).Val = c.row;
    // Set by hand so that the edit does not depend on the flag that unpacking left on this row.
    Row(s, 166).Writable = 1;
    PackParaToRegisters(kFamilyReg, &s, -1);
    EXPECT_EQ(Item(s, "MTYP").Val, c.mtypAfter);
    EXPECT_EQ(Item(s, "DCET").Val, c.dcetAfter);
    EXPECT_EQ(Row(s, 166).Val, c.rowAfter);
    EXPECT_EQ(Item(s, "MTYP").Changed != 0, c.mtypMarked);
  }
}

TEST(ParaPack, SmallControllerStroke) {
  // The item is the stroke plus 30 for ATYP 0, and the bare stroke for 0x300.
  for (const auto& [atyp, expected] : {std::pair<int32_t, int32_t>{0, 130}, {0x300, 100}}) {
    SParaDataSet s = MakeSet(21, 1);
    Item(s, "ATYP").Val = atyp;
    Item(s, "LIMM").Val = 0;
    UnpackParaItems(21, &s);
    Row(s, 15).Val = 100;
    PackParaToRegisters(kFamilySmall, &s, -1);
    EXPECT_EQ(Item(s, "LIMM").Val, expected) << atyp;
  }
}

TEST(ParaPack, QvRows) {
  SParaDataSet s = MakeSet(68, 1);
  // Starting from 0 leaves only the bits of No. 5 and No. 6 in the result, 0x400 and 0x40
  // together. LIMM again gets the stroke plus 30.
  Item(s, "CTLF").Val = 0;
  UnpackParaItems(68, &s);
  Row(s, 1).Val = 500;
  Row(s, 5).Val = 1;
  Row(s, 6).Val = 1;
  PackParaToRegisters(kFamilyQv, &s, -1);
  EXPECT_EQ(Item(s, "LIMM").Val, 530);
  EXPECT_EQ(Item(s, "CTLF").Val, 0x440);
}

TEST(ParaPack, MarkingARowMarksItsItem) {
  struct {
    int family, no;
    const char* mnem;  // null: nothing marked
    int rec;
  } const cases[] = {
      {kFamilyReg, 8, "VCMD", 0},   {kFamilyReg, 23, "ZNM", 1}, {kFamilyReg, 81, "PTOF", 0},
      {kFamilyReg, 82, "FSTP", 0},  {kFamilyReg, 160, nullptr, 0}, {kFamilySmall, 34, "PHSP", 0},
      {kFamilySmall, 36, "PHSP", 0}, {kFamilySmall, 40, nullptr, 0}, {kFamilyQv, 3, "ORG", 0},
      {kFamilyQv, 7, nullptr, 0},
  };
  for (const auto& c : cases) {
    const int set = c.family == kFamilySmall ? 21 : c.family == kFamilyQv ? 68 : 10;
    SParaDataSet s = MakeSet(set, 1);
    const bool modified = MarkParaItemModified(c.family, &s, kParaTblRows, c.no - 1, 1);
    // Summing the flags over all items shows that no second item was marked beside the expected
    // one.
    int marked = 0;
    for (int t = 0; t < kQntInfoTbl; ++t)
      for (const SParaItemVal& e : s.Tbl[t]) marked += e.Changed;
    if (c.mnem) {
      EXPECT_TRUE(modified) << c.no;
      EXPECT_EQ(marked, 1) << c.no;
      EXPECT_EQ(Item(s, c.mnem, c.rec).Changed, 1) << c.no;
    } else {
      // No. 160 has no item to mark, yet its own row is still marked below. The return value is
      // left unchecked for these cases.
      EXPECT_EQ(marked, 0) << c.no;
    }
    // A row beyond the family's rows marks nothing, not even the row.
    const bool beyond = (c.family == kFamilySmall && c.no > 39) || (c.family == kFamilyQv && c.no > 6);
    EXPECT_EQ(Row(s, c.no).Changed, beyond ? 0 : 1) << c.no;
  }
}

}  // namespace
}  // namespace tavi
