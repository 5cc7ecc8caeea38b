// Controller model table and identification by type code.
#include <gtest/gtest.h>

#include <string>

#include "data/CntlrModel.h"

namespace tavi {
namespace {

// Every known code range with its row, as the identification table lists it.
struct Range {
  // Both ends belong to the range, so a single code is written with lo equal to hi.
  uint16_t lo, hi;
  int row;
};
// A second, independent copy of the expected mapping: a change to the identification table has to
// be repeated here. Neighbouring codes may belong to different rows, as 0xA801 is row 2 in the
// middle of row 1. Row 17 has no range.
const Range kRanges[] = {
    {0x7000, 0x7FFF, 0}, {0xA800, 0xA800, 1}, {0xA801, 0xA801, 2}, {0xA802, 0xA8FF, 1},
    {0xAD00, 0xAD00, 3}, {0xAD01, 0xAD01, 4}, {0xAD10, 0xAD10, 5}, {0xAD30, 0xAD30, 6},
    {0xAD11, 0xAD11, 7}, {0xAA00, 0xAA01, 8}, {0xAE00, 0xAE05, 9}, {0xAE08, 0xAE08, 9},
    {0xAE10, 0xAE11, 10}, {0xAC00, 0xAC01, 11}, {0xAC03, 0xAC05, 11}, {0xAC08, 0xAC08, 11},
    {0xAC10, 0xAC11, 11}, {0xAC20, 0xAC20, 12}, {0xAE20, 0xAE20, 13}, {0xAA02, 0xAA03, 14},
    {0xAE30, 0xAE32, 15}, {0xAE60, 0xAE65, 16}, {0xAC40, 0xAC40, 18}, {0xAC28, 0xAC28, 19},
    {0xAE28, 0xAE28, 20}, {0xAA06, 0xAA06, 21}, {0xAA07, 0xAA07, 22}, {0xAC30, 0xAC31, 23},
    {0xAC50, 0xAC51, 24}, {0xAC48, 0xAC48, 25}, {0xAE2B, 0xAE2B, 26}, {0xAA04, 0xAA04, 27},
    {0xAE24, 0xAE24, 28}, {0xAE4A, 0xAE4B, 29}, {0xAC3A, 0xAC3A, 30}, {0xAC5A, 0xAC5A, 31},
    {0xAC32, 0xAC32, 32}, {0xAC34, 0xAC34, 32}, {0xAC52, 0xAC52, 33}, {0xAC54, 0xAC54, 33},
    {0xAA09, 0xAA0A, 34}, {0xAA0C, 0xAA0C, 34}, {0xAC33, 0xAC33, 35}, {0xAC53, 0xAC53, 36},
    {0xAA0D, 0xAA0E, 37}, {0xAC29, 0xAC29, 38}, {0xAE29, 0xAE29, 39}, {0xAA0B, 0xAA0B, 40},
    {0xAE44, 0xAE45, 41}, {0xAE48, 0xAE49, 41}, {0xAE46, 0xAE47, 42}, {0xAE66, 0xAE67, 43},
    {0xAC3E, 0xAC3F, 44}, {0xAC5E, 0xAC5F, 45}, {0xAE4E, 0xAE4F, 46}, {0xAE4C, 0xAE4D, 47},
    {0xAC3B, 0xAC3B, 48}, {0xAC5B, 0xAC5B, 49}, {0xAC35, 0xAC35, 50}, {0xAC55, 0xAC55, 51},
    {0xAE68, 0xAE68, 52}, {0xEC00, 0xEC00, 53},
};

// Looks a code up in the expected list and returns -1 when no range holds it. It takes an int, so
// codes computed as lo - 1 or hi + 1 arrive without wrapping.
int RowOfListedCode(int code) {
  for (const Range& r : kRanges)
    if (code >= r.lo && code <= r.hi) return r.row;
  return -1;
}

// Both ends of every range give its row; the codes just outside give
// whatever the list says for them (another row or unknown).
TEST(CntlrModel, TypeCodeBoundariesOfEveryRow) {
  for (const Range& r : kRanges) {
    EXPECT_EQ(CntlrTypeToModel(r.lo), r.row) << std::hex << r.lo;
    EXPECT_EQ(CntlrTypeToModel(r.hi), r.row) << std::hex << r.hi;
    // These guards keep the neighbour within 16 bits. Without the second one, 0xFFFF + 1 would be
    // cut to 0 when passed on and would test the wrong code.
    if (r.lo > 0) {
      EXPECT_EQ(CntlrTypeToModel(r.lo - 1), RowOfListedCode(r.lo - 1)) << std::hex << r.lo - 1;
    }
    if (r.hi < 0xFFFF) {
      EXPECT_EQ(CntlrTypeToModel(r.hi + 1), RowOfListedCode(r.hi + 1)) << std::hex << r.hi + 1;
    }
  }
  // And nothing else is known anywhere in the 16-bit range.
  bool reached[kQntCntlrModel] = {};
  // The counter is an int on purpose: a uint16_t would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (int code = 0; code <= 0xFFFF; ++code) {
    const int row = CntlrTypeToModel(static_cast<uint16_t>(code));
    // A fatal check stops at the first wrong code instead of printing thousands of failures.
    ASSERT_EQ(row, RowOfListedCode(code)) << std::hex << code;
    if (row >= 0) reached[row] = true;
    // Both lookups must agree on what is unknown, otherwise a controller could have a model
    // without a parameter set or the reverse.
    ASSERT_EQ(CntlrTypeToParaSet(static_cast<uint16_t>(code)) == kParaSetUnknown, row < 0) << std::hex << code;
  }
  // Of the rows 0 to 53 only 17 is not reached by a type code. Row 54, the undefined one, must not
  // be reached either: an unknown code gives -1, not that row.
  for (int row = 0; row < 54; ++row) EXPECT_EQ(reached[row], row != 17) << row;
  EXPECT_FALSE(reached[kCntlrModelUndef]);
}

TEST(CntlrModel, ParameterSetsOfTheVariants) {
  struct Case {
    uint16_t code;
    int row, set;
  };
  // Parameter sets are finer than rows: within row 9, 0xAE02 uses set 8, 0xAE03 set 14 and 0xAE08
  // set 19. The last line holds gaps such as 0xAC02, between two ranges of row 11, which give row
  // -1 and set 69.
  const Case cases[] = {
      {0x7123, 0, 0},   {0xA801, 2, 2},   {0xA8FF, 1, 1},   {0xEC00, 53, 68}, {0xAE03, 9, 14},
      {0xAE02, 9, 8},   {0xAE00, 9, 8},   {0xAE04, 9, 15},  {0xAE05, 9, 16},  {0xAE08, 9, 19},
      {0xAE10, 10, 17}, {0xAE11, 10, 18}, {0xAC00, 11, 10}, {0xAC11, 11, 10}, {0xAC03, 11, 11},
      {0xAC04, 11, 12}, {0xAC05, 11, 13}, {0xAC08, 11, 20}, {0xAE60, 16, 25}, {0xAE61, 16, 26},
      {0xAE64, 16, 25}, {0xAE65, 16, 27}, {0xAC3E, 44, 56}, {0xAC3F, 44, 57}, {0xAC5E, 45, 58},
      {0xAC5F, 45, 59}, {0xAE4E, 46, 60}, {0xAE4F, 46, 61}, {0xAD30, 6, 6},   {0xAC40, 18, 30},
      {0xAE68, 52, 67},
      {0xAD02, -1, 69}, {0xAD12, -1, 69}, {0x0000, -1, 69}, {0xFFFF, -1, 69}, {0xAC02, -1, 69},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CntlrTypeToModel(c.code), c.row) << std::hex << c.code;
    EXPECT_EQ(CntlrTypeToParaSet(c.code), c.set) << std::hex << c.code;
  }
  // For the old protocol the row number is itself the set, as with 3. Row 7 and the invalid -1
  // fall back to set 0.
  EXPECT_EQ(AsciiModelParaSet(0), 0);
  EXPECT_EQ(AsciiModelParaSet(3), 3);
  EXPECT_EQ(AsciiModelParaSet(7), 0);
  EXPECT_EQ(AsciiModelParaSet(-1), 0);
  EXPECT_EQ(std::u16string(ParaDefSetName[14]), u"CV14");
  EXPECT_EQ(std::u16string(ParaDefSetName[69]), u"---");
}

TEST(CntlrModel, ColumnsOfTheRows) {
  // Valid rows are 0 to 54. Outside them the lookup gives a null pointer, which callers have to
  // test before reading a column.
  ASSERT_EQ(CntlrModelRow(-1), nullptr);
  ASSERT_EQ(CntlrModelRow(55), nullptr);
  const SCntlrModel& r0 = CntlrModelTbl[0];
  EXPECT_EQ(r0.QntRawPara, 32);
  EXPECT_EQ(r0.QntInitPara, 6);
  EXPECT_EQ(r0.InitVariant, 0);
  const SCntlrModel& r10 = CntlrModelTbl[10];
  EXPECT_EQ(r10.QntRawPara, 48);
  EXPECT_EQ(r10.QntInitPara, 0);
  // Row 10 has no raw parameter definitions: the count of initial parameters is 0 and the pointer
  // is null, so code that indexes RawParaDef must check it first.
  EXPECT_EQ(r10.RawParaDef, nullptr);
  EXPECT_NE(CntlrModelTbl[7].RawParaDef, nullptr);
  EXPECT_EQ(CntlrModelTbl[7].RawParaDef[31].Rsv, 1);
  EXPECT_EQ(CntlrModelTbl[54].RawParaDef[49].Dec, 1);

  EXPECT_EQ(CntlrModelTbl[37].Family, kFamilyReg);
  // One side is turned into a u16string so that the characters are compared; two bare pointers
  // would only compare addresses.
  EXPECT_EQ(std::u16string(CntlrModelTbl[37].ExtPnt), u".prg");
  EXPECT_EQ(std::u16string(CntlrModelTbl[51].ExtPara), u".prx50");
  EXPECT_EQ(std::u16string(CntlrModelTbl[53].Name), u"QV");
  EXPECT_EQ(CntlrModelTbl[53].Family, kFamilyQv);
  EXPECT_EQ(CntlrModelTbl[53].MaxPnt, 2);
  EXPECT_EQ(std::u16string(CntlrModelTbl[54].Name), u"(Undefined)");
  EXPECT_EQ(CntlrModelTbl[22].MaxPnt, 0);

  // Shared extensions as the file actions rely on them.
  EXPECT_EQ(std::u16string(CntlrModelTbl[0].ExtPnt), CntlrModelTbl[1].ExtPnt);
  EXPECT_EQ(std::u16string(CntlrModelTbl[3].ExtPnt), CntlrModelTbl[5].ExtPnt);
  EXPECT_EQ(std::u16string(CntlrModelTbl[4].ExtPnt), CntlrModelTbl[7].ExtPnt);
  EXPECT_EQ(std::u16string(CntlrModelTbl[5].ExtBkup), CntlrModelTbl[6].ExtBkup);

  // Totals over all rows catch a flag changed by accident in a row that has no check of its own. A
  // new row or a deliberate change of these columns means updating the four sums below.
  int small = 0, multi = 0, tune = 0, actDb = 0;
  for (int r = 0; r < kQntCntlrModel; ++r) {
    const SCntlrModel& m = CntlrModelTbl[r];
    EXPECT_EQ(m.QntStation, 16);
    small += m.Family == kFamilySmall;
    multi += m.MultiAxis;
    tune += m.EnbTuning;
    actDb += m.EnbActDb;
    // Two columns depend on each other: a minimum of 8000 samples goes with message 92, any other
    // with 65. Row 21, with 15000, therefore needs 65.
    EXPECT_EQ(m.ErrFewSmpl, m.MinIdSmpl == 8000 ? 92 : 65) << r;
    // Rows 0 to 5 and row 7 use column set 0. Row 6 lies between them but uses set 1, so a simple
    // "up to 7" would be wrong.
    EXPECT_EQ(m.PntColSet, (r <= 5 || r == 7) ? 0 : 1) << r;
  }
  EXPECT_EQ(small, 11);
  EXPECT_EQ(multi, 13);
  EXPECT_EQ(tune, 22);
  EXPECT_EQ(actDb, 16);

  EXPECT_EQ(CntlrModelTbl[21].TuneCap[0], 3);
  EXPECT_EQ(CntlrModelTbl[21].MinIdSmpl, 15000);
  EXPECT_EQ(CntlrModelTbl[30].TuneCap[0], 0);
  EXPECT_EQ(CntlrModelTbl[30].TuneCap[1], 1);
  EXPECT_EQ(CntlrModelTbl[42].TuneCap[2], 1);
  EXPECT_EQ(CntlrModelTbl[42].TuneCap[1], 0);

  EXPECT_EQ(CntlrModelTbl[4].MonitIoLayout, 10);
  EXPECT_EQ(CntlrModelTbl[54].MonitIoLayout, 3);
  EXPECT_EQ(CntlrModelTbl[8].MonitIoLayout, 0);

  // Fatal, because the next lines index this table and a null pointer would crash the whole test
  // run.
  ASSERT_NE(CntlrModelTbl[46].EnbFncIoOut, nullptr);
  EXPECT_EQ(CntlrModelTbl[46].EnbFncIoOut[30], 1);
  // Rows 45 and 46 differ at output function 30, so their tables cannot be merged into one.
  EXPECT_EQ(CntlrModelTbl[45].EnbFncIoOut[30], 0);
  EXPECT_EQ(CntlrModelTbl[45].EnbFncIoOut[87], 1);
  EXPECT_EQ(CntlrModelTbl[44].EnbFncIoIn[17], 0);
  EXPECT_EQ(CntlrModelTbl[44].EnbFncIoIn[23], 1);
  EXPECT_EQ(CntlrModelTbl[44].PtnPioCstm, 5);
  // Row 43 has no customisable pattern: the -1 goes together with a null function table, while row
  // 44 has pattern 5 and a table.
  EXPECT_EQ(CntlrModelTbl[43].PtnPioCstm, -1);
  EXPECT_EQ(CntlrModelTbl[43].EnbFncIoIn, nullptr);

  EXPECT_EQ(CntlrModelTbl[9].FbMonitDesc->Kind, 0);
  EXPECT_EQ(CntlrModelTbl[41].FbMonitDesc->ModeCnt, 5);
  // This count sets the limit for the field bus mode: with 9, modes 1 to 8 are accepted.
  EXPECT_EQ(CntlrModelTbl[34].FbMonitDesc->ModeCnt, 9);
  EXPECT_EQ(CntlrModelTbl[37].FbMonitDesc->ModeCnt, 3);
  // Rows without a field bus monitor have no descriptor at all, so the pointer needs a check
  // before Kind or ModeCnt is read.
  EXPECT_EQ(CntlrModelTbl[10].FbMonitDesc, nullptr);
}

}  // namespace
}  // namespace tavi
