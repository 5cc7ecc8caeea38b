// The channel catalog and the scaling of raw samples.
#include <gtest/gtest.h>

#include <vector>

#include "record/SrvBufCatalog.h"

namespace tavi {
namespace {

// The model picks the catalog row and the model code varies it: model 15 names item 40 as 1125
// under 0xAE32 but as 1123 under 0xAE30. A model without a row must return no entries, not even
// the empty one.
TEST(SrvBufCatalog, ItemListsByModel) {
  struct Case {
    const char* what;
    int model;
    int modelCode;
    size_t count;        // 0: no list
    int item40Msg;       // name of item 40 (-1: not listed)
  } cases[] = {
      {"model 15 with code 0xAE32 renames item 40", 15, 0xAE32, 16, 1125},
      {"other codes of model 15 keep its name", 15, 0xAE30, 16, 1123},
      {"model 17 has no row", 17, 0xAE10, 0, -1},
      {"models 0 to 13 have none", 0, 0x7000, 0, -1},
      {"model 38 has none", 38, 0xAE2B, 0, -1},
      {"the QV row", 53, 0xAE44, 19, 1123},
      {"CT32 lists 21 entries", 32, 0xAC32, 21, 1123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SMonitChItem> list = GetItemList(c.model, c.modelCode);
    ASSERT_EQ(list.size(), c.count);
    // The checks below read list[0], which an empty list does not have.
    if (list.empty()) continue;
    EXPECT_EQ(list[0].Code, 0);  // the empty entry first
    EXPECT_EQ(list[0].MsgNo, 1039);
    // Stays -1 when no entry has code 40, so a missing item differs from a misnamed one.
    int msg40 = -1;
    for (const SMonitChItem& e : list)
      if (e.Code == 40) msg40 = e.MsgNo;
    EXPECT_EQ(msg40, c.item40Msg);
  }
}

TEST(SrvBufCatalog, MakerOnlyEntriesAndNamesOfRow14) {
  const std::vector<SMonitChItem> list = GetItemList(14, 0xAE03);
  // The three arrays share one index, so a new entry needs its value at the same place in each.
  // Codes jump from 11 to 32: an entry's position is not its code.
  const uint16_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 33, 34, 35, 36};
  const uint16_t maker[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  const int names[] = {1039, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1120, 1033, 1034, 1035, 1036, 1037};
  ASSERT_EQ(list.size(), std::size(codes));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].Code, codes[i]) << i;
    EXPECT_EQ(list[i].MakerOnly, maker[i]) << i;
    EXPECT_EQ(list[i].MsgNo, names[i]) << i;
  }
}

// A position is raw / Epls turns of Lead hundredths of a millimetre: 8192 / 8192 x 10 mm = 10. A
// velocity of 4096 is 4096 x 3000 / 245760 = 50 turns a second, so 500 mm/s or 409600 pulses a
// second. A current in percent is 1234 / 2000 x 100 = 61.7.
TEST(SrvBufCatalog, ScaleSampleEdgeValues) {
  SScaleParams mm;
  mm.Lead = 1000;  // 10 mm
  mm.Epls = 8192;
  mm.Mspd = 3000;
  mm.Mcur = 2000;
  SScaleParams flipped = mm;
  flipped.Org = 1;
  SScaleParams pls = mm;
  pls.UnitPosPls = 1;
  SScaleParams plsFlipped = pls;
  plsFlipped.Org = 1;
  // Epls, and Mcur for percent, are divisors; where one is zero the result must be a plain 0, not
  // infinity or NaN.
  SScaleParams noEpls = mm;
  noEpls.Epls = 0;
  SScaleParams pct = mm;
  pct.UnitCurPct = 1;
  SScaleParams pctNoMcur = pct;
  pctNoMcur.Mcur = 0;
  SScaleParams three = mm;
  three.Decimals = 3;
  struct Case {
    const char* what;
    int code;
    int32_t raw;
    const SScaleParams* p;
    double want;
  } cases[] = {
      {"position in mm", 2, 8192, &mm, 10.0},
      {"position with ORG bit 0", 2, 8192, &flipped, -10.0},
      {"position in pulses", 2, 8192, &pls, 8192.0},
      {"pulses keep their sign whatever ORG", 11, 8192, &plsFlipped, 8192.0},
      {"position without EPLS", 1, 8192, &noEpls, 0.0},
      {"velocity manipulated value without EPLS", 3, 500, &noEpls, 0.0},
      {"velocity manipulated value in pulses, flipped", 3, 5, &plsFlipped, -5000.0},
      {"velocity in mm/s", 5, 4096, &mm, 500.0},
      {"velocity in pulses", 4, 4096, &pls, 4096.0 * 8192 * 3000 / 245760},
      {"velocity with ORG bit 0", 4, 4096, &flipped, -500.0},
      {"current in percent of MCUR", 6, 1234, &pct, 61.7},
      {"current in mA", 14, 1234, &mm, 1234.0},
      {"current without MCUR in percent", 7, 1234, &pctNoMcur, 0.0},
      {"current without MCUR in mA", 13, 1234, &mm, 1234.0},
      {"load", 8, 12345, &mm, 123.45},
      {"PCB temperature", 33, 1, &mm, 156.9443},
      {"regenerative energy", 34, 8, &mm, 0.0625},
      {"motor temperature", 35, 8, &mm, 1.0},
      {"voltage", 40, 245, &mm, 24.5},
      {"raw deviation", 9, -7, &mm, -7.0},
      {"PIO word", 36, 0x10002, &mm, 65538.0},
      {"only the low 8 bits of the code", 0x100 + 8, 100, &mm, 1.0},
      {"above -0.01 with 2 decimals shows 0", 34, -1, &mm, 0.0},
      {"above -0.01 with 3 decimals stays", 34, -1, &three, -0.0078125},
      {"-0.01 itself stays", 8, -1, &mm, -0.01},
  };
  for (const Case& c : cases) EXPECT_NEAR(ScaleSample(c.code, c.raw, *c.p), c.want, 1e-9) << c.what;
  // -0.004 itself: 2 decimals show 0, 3 decimals keep it.
  SScaleParams tiny = mm;
  tiny.Epls = 100000;  // 1 pulse = 0.0001 mm
  // -40 x 0.0001 mm = -0.004 lies above -0.01, so it must come out as exactly 0, without a
  // tolerance.
  EXPECT_EQ(ScaleSample(2, -40, tiny), 0.0);
  tiny.Decimals = 3;
  EXPECT_NEAR(ScaleSample(2, -40, tiny), -0.004, 1e-12);
}

// Half 0 picks the upper 16 bits of the word and half 1 the lower; bit counts within that half. So
// {0, 0} is bit 16, which is set and gives 5 + 2 = 7, while {0, 1} is bit 17, which is clear and
// gives 2.
TEST(SrvBufCatalog, PioTracePoints) {
  const double word = double(0x00010002);  // bits 16 and 1
  struct Case {
    uint16_t half, bit;
    double want;
  } cases[] = {
      {0, 0, 5 + 2},  // bit 16 of the word: height + offset
      {1, 1, 5 + 2},  // bit 1
      {1, 0, 2},      // bit 0: the offset alone
      {0, 1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(PioTraceY(word, c.half, c.bit, 5, 2), c.want) << c.half << "/" << c.bit;
}

}  // namespace
}  // namespace tavi
