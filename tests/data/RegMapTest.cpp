// Register image and register map: built-in tables, installing the
// controller's report (and refusing unsound ones), item access, records
// decoded from the image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/AxisText.h"
#include "data/RegMap.h"
#include "common/MsgText.h"
#include "DataTestUtil.h"

namespace tavi::test {
namespace {

using RegMap = DataTest;

// FirstItem turns a position inside one layout into an index of the shared item table. Returning a
// u16string makes the tests compare text, not pointers.
std::u16string Mnem(int region, int variant, int item) {
  const SRegMapArea& a = RegMapAreaTbl[region][variant];
  return std::u16string(RegMapItemTbl[a.FirstItem + item].Mnem);
}

// Inserting or removing a table row shifts the rows behind it, so a fixed item position would
// quietly name a neighbour. Checking mnemonic, key, length and writability together exposes such a
// shift.
TEST(RegMapTables, ItemsWhereOtherPartsLookForThem) {
  struct Case {
    MapItemRef at;
    const char16_t* mnem;
    uint16_t key, len, writable;
  };
  const Case cases[] = {
      {mi::SUPT, u"SUPT", 1, 2, 0}, {mi::SUP2, u"SUP2", 6, 2, 0},  {mi::DSSE_1, u"DSSE", 3, 1, 0},
      {mi::CTCL, u"CTCL", 1, 2, 0}, {mi::MAXP, u"MAXP", 2, 2, 0},  {mi::TPCB, u"TPCB", 15, 2, 0},
      {mi::TIMN, u"TIMN", 53, 2, 0}, {mi::MNRC, u"MNRC", 60, 2, 0}, {mi::TAKT, u"TAKT", 65, 2, 0},
      {mi::MTIM, u"MTIM", 73, 2, 0}, {mi::MRCT, u"MRCT", 79, 2, 0}, {mi::MXPG, u"MXPG", 81, 2, 0},
      {mi::PME0, u"PME0", 85, 2, 0}, {mi::CTS1_5, u"CTS1", 1, 2, 0}, {mi::ANA3, u"ANA3", 16, 2, 0},
      {mi::LIMM, u"LIMM", 1, 2, 1}, {mi::ATYP, u"ATYP", 7, 2, 1},  {mi::FMOD, u"FMOD", 46, 2, 1},
      {mi::NTYP, u"NTYP", 49, 2, 1}, {mi::FMNT, u"FMNT", 54, 2, 1}, {mi::ORG, u"ORG", 16, 2, 1},
      {mi::GSUL, u"GSUL", 99, 2, 1}, {mi::BUDO, u"BUDO", 104, 2, 1}, {{8, 116}, u"BUFL", 119, 2, 1}, {{8, 108}, u"SGCT", 109, 2, 1},
      {mi::SCRV, u"SCRV", 40, 2, 1}, {mi::PLFG, u"PLFG", 33, 2, 1}, {{8, 79}, u"VLG1", 80, 2, 1},
      {{8, 90}, u"PLF3", 91, 2, 1}, {{8, 99}, u"GSPC", 100, 2, 1}, {mi::VLPG, u"VLPG", 7, 2, 1},
      {{8, 137}, u"VMFT", 140, 2, 1}, {mi::DRGE, u"DRGE", 3, 1, 0}, {mi::SRGE, u"SRGE", 7, 1, 0},
      {{10, 9}, u"PPCT", 10, 1, 0}, {{10, 10}, u"PDCT", 11, 1, 1}, {mi::ALMC, u"ALMC", 2, 1, 0},
      {mi::STAT, u"STAT", 8, 2, 0}, {mi::PPST, u"PPST", 24, 1, 0}, {mi::PCB, u"PCB", 4, 2, 0},
      {mi::CTT2, u"CTT2", 12, 2, 0}, {{19, 17}, u"RS00", 0, 2, 1}, {{19, 31}, u"RS0E", 0, 2, 1},
      {{19, 32}, u"PRTM", 18, 2, 1}, {{19, 59}, u"PMCP", 45, 2, 1}, {{19, 63}, u"CSUM", 46, 2, 1},
      {{20, 0}, u"FBR0", 1, 1, 0},
  };
  for (const Case& c : cases) {
    // The lookup takes variant 1 for each case, so where a region has two layouts the expected row
    // is that of the second. Keys are not positions: item 116 of region 8 has key 119.
    const SRegMapItem& it = RegMapItemTbl[RegMapAreaTbl[c.at.Area][1].FirstItem + c.at.Item];
    EXPECT_EQ(std::u16string(it.Mnem), std::u16string(c.mnem)) << c.at.Area << "," << c.at.Item;
    EXPECT_EQ(it.Key, c.key) << c.at.Area << "," << c.at.Item;
    EXPECT_EQ(it.Len, c.len) << c.at.Area << "," << c.at.Item;
    EXPECT_EQ(it.Writable, c.writable) << c.at.Area << "," << c.at.Item;
  }
  // Variant-specific layouts.
  EXPECT_EQ(Mnem(11, 0, 9), u"MODE");
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[11][0].FirstItem + 9].Key, 14);
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[11][1].FirstItem + 13].Key, 15);
  // Both layouts of region 12 start with keys 1, 3 and 4 and part at position 3, with key 5
  // against key 12. From there on, a position means nothing without the layout.
  const uint16_t keys1[8] = {1, 3, 4, 5, 7, 9, 10, 11}, keys2[8] = {1, 3, 4, 12, 13, 14, 15, 16};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[12][0].FirstItem + i].Key, keys1[i]);
    EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[12][1].FirstItem + i].Key, keys2[i]);
  }
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[12][0].FirstItem + 6].Writable, 0);  // CEEP
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[12][1].FirstItem + 6].Writable, 1);
  // Telling name indexes and bit groups.
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[5][0].FirstItem].NameNo, 87);
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[8][0].FirstItem + 15].NameNo, 102);
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[7][0].FirstItem].BitGrp, 2);
  EXPECT_EQ(RegMapItemTbl[RegMapAreaTbl[10][0].FirstItem + 2].BitGrp, 21);
  EXPECT_EQ(std::u16string(RegBitName(40, 20)), u"SPRS");
  EXPECT_EQ(std::u16string(RegBitName(41, 0)), u"");
  EXPECT_EQ(std::u16string(RegBitName(13, 32)), u"");
}

TEST(RegMapTables, FormatPicksTheVariantByHighByte) {
  // The low byte plays no part: 0x0105 gives variant 1 and 0x0005 variant 0. A high byte that the
  // region has no layout for gives -1, as does a region number past the table.
  EXPECT_EQ(MatchAreaVariant(kAreaPnt, 0x0105), 1);
  EXPECT_EQ(MatchAreaVariant(kAreaPnt, 0x0005), 0);
  EXPECT_EQ(MatchAreaVariant(kAreaPnt, 0x0205), -1);
  EXPECT_EQ(MatchAreaVariant(kAreaDevStat, 0x0100), -1);
  EXPECT_EQ(MatchAreaVariant(22, 0), -1);
}

TEST_F(RegMap, ImageSixteenAndThirtyTwoBitAccess) {
  // The lower address holds the high half: 0x0001 and 0x86A0 join to 0x000186A0, which is 100000.
  SetRegImgVal(0, 0x1234, 0x0001);
  SetRegImgVal(0, 0x1235, 0x86A0);
  int32_t v = 0;
  GetRegImgLong(0, 0x1234, &v);
  EXPECT_EQ(v, 100000);
  SetRegImgLong(0, 0x2000, -2);
  uint16_t hi = 0, lo = 0;
  GetRegImgVal(0, 0x2000, &hi);
  GetRegImgVal(0, 0x2001, &lo);
  EXPECT_EQ(hi, 0xFFFF);
  EXPECT_EQ(lo, 0xFFFE);
  // The last register has no second half: read 0, write nothing.
  SetRegImgVal(0, 0xFFFF, 7);
  SetRegImgLong(0, 0xFFFF, 0x12345678);
  v = 99;
  EXPECT_EQ(GetRegImgLong(0, 0xFFFF, &v), -1);
  EXPECT_EQ(v, 0);
  GetRegImgVal(0, 0xFFFF, &lo);
  EXPECT_EQ(lo, 7);
  SetRegImgVal(0, 0x10000, 1);  // past the image
  SetRegImgVal(0, -1, 1);
  // Register 0 is where 0x10000 would land if the index were cut to 16 bits. lo still holds 7, so
  // the 0 comes from this read.
  GetRegImgVal(0, 0, &lo);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(GetRegImgVal(0, 0x10000, &lo), -1);
  EXPECT_EQ(lo, 0);
}

TEST_F(RegMap, ItemListKeysPlaceTheListedItems) {
  // Entries take 2 registers apiece from 0x1000 in list order, and the key decides which built-in
  // item gets the address. Key 99 matches no item but still uses its slot, so key 2 lands at
  // 0x1000 + 3 * 2 = 0x1006.
  ASSERT_EQ(InstallMap(0, {{2, 0x0000, 4, 1, 0x1000, 0x0800, 0, 2, {1, 3, 99, 2}}}), 0);
  uint16_t a = 0;
  GetMapItemAddr(0, 2, 0, 0, &a);
  EXPECT_EQ(a, 0x1000);  // CTCL
  GetMapItemAddr(0, 2, 2, 0, &a);
  EXPECT_EQ(a, 0x1002);  // PDE0 (key 3)
  GetMapItemAddr(0, 2, 1, 0, &a);
  EXPECT_EQ(a, 0x1006);  // MAXP (key 2); key 99 took 0x1004
  // Address 0 marks an item the controller does not have. It cannot be mistaken for a real item,
  // because a region starting at register 0 is refused.
  for (int item = 3; item < 85; ++item) {
    GetMapItemAddr(0, 2, item, 0, &a);
    EXPECT_EQ(a, 0) << item;
  }
  int32_t stride = 0;
  GetAreaStride(0, 2, &stride);
  EXPECT_EQ(stride, 8);
  SetRegImgLong(0, 0x1006, 768);
  int32_t v = 0;
  GetMapItemLong(0, 2, 1, 0, &v);
  EXPECT_EQ(v, 768);
  GetMapItemLong(0, 2, 4, 0, &v);  // CEEP not listed
  EXPECT_EQ(v, 0);
}

TEST_F(RegMap, PressProgramListTakesPositionsAsItemNumbers) {
  std::vector<uint16_t> keys(10, 77);  // keys are not looked at in region 19
  ASSERT_EQ(InstallMap(0, {{19, 0x0000, 10, 4, 0x3000, 0x0800, 0, 2, keys}}), 0);
  int32_t stride = 0;
  GetAreaStride(0, 19, &stride);
  EXPECT_EQ(stride, 20);  // 10 entries x 2, whatever the built-in record length
  uint16_t a = 0;
  for (int j = 0; j < 10; ++j) {
    GetMapItemAddr(0, 19, j, 0, &a);
    EXPECT_EQ(a, 0x3000 + 2 * j);
  }
  GetMapItemAddr(0, 19, 10, 0, &a);
  EXPECT_EQ(a, 0);
  // Record 3 begins 3 * 20 = 60 registers into the region, and item 9 lies 18 further.
  GetMapItemAddr(0, 19, 9, 3, &a);
  EXPECT_EQ(a, 0x3000 + 18 + 60);
  GetMapItemAddr(0, 19, 9, 4, &a);  // record 4 of 4: outside the region
  EXPECT_EQ(a, 0);
}

TEST_F(RegMap, RecordAddressesUseTheStride) {
  // A record here is 8 items of 2 registers, so three records are 48 registers apart. The 512
  // records take 0x2000 registers and end at 0xB800, below the fixed block at 0xC000.
  ASSERT_EQ(InstallMap(0, {{12, 0x0100, 8, 512, 0x9800}}), 0);
  uint16_t a0 = 0, a3 = 0;
  GetMapItemAddr(0, 12, 5, 0, &a0);
  GetMapItemAddr(0, 12, 5, 3, &a3);
  EXPECT_EQ(a3, a0 + 48);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(0, 12, &start, &len);
  EXPECT_EQ(start, 0x9800);
  EXPECT_EQ(len, 512 * 16);
  // The fixed regions are always there.
  GetAreaSpan(0, kAreaFbRead, &start, &len);
  EXPECT_EQ(start, 0xC000);
  EXPECT_EQ(len, 18);
  GetAreaSpan(0, kAreaLoadCell, &start, &len);
  EXPECT_EQ(start, 0xC900);
  EXPECT_EQ(len, 48);
  // A region the controller did not report has nothing.
  GetAreaSpan(0, kAreaAlmHist, &start, &len);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(len, 0);
}

TEST_F(RegMap, WithoutListReportedItemCountIsCutToTheBuiltIn) {
  ASSERT_EQ(InstallMap(0, {{9, 0x0000, 50, 2, 0x2000}}), 0);
  EXPECT_EQ(GetAreaField(0, 9, kAreaFldItemCnt), 2);
  uint16_t a = 0;
  // Item 1 of record 1 is one record of 4 registers plus one item of 2 past the start, which gives
  // 0x2006.
  GetMapItemAddr(0, 9, 1, 1, &a);
  EXPECT_EQ(a, 0x2006);
  // A reported count below the built-in one leaves the rest without address.
  ClearAxisData(0);
  ASSERT_EQ(InstallMap(0, {{9, 0x0000, 1, 1, 0x2000}}), 0);
  GetMapItemAddr(0, 9, 1, 0, &a);
  EXPECT_EQ(a, 0);
}

TEST_F(RegMap, UnsoundReportsAreRefusedAndLeaveNoMap) {
  struct Case {
    const char* what;
    std::vector<AreaRep> reps;
  };
  // 768 position records of 16 registers are 0x3000 long: from 0xF000 they pass 65535, from 0x9800
  // they reach 0xC800, beyond the fixed start 0xC000. The last case spans 64 * 2 * 600 = 76800
  // registers; cut to 16 bits that is 11264, which would seem to fit, so the length must be
  // computed wider. The two ranges of the region reported twice are disjoint, so the repetition
  // itself has to cause the refusal.
  const Case cases[] = {
      {"format matches neither variant", {{12, 0x0205, 8, 10, 0x2000}}},
      {"regions overlap", {{2, 0x0000, 85, 1, 0x2000}, {3, 0x0000, 58, 1, 0x2050}}},
      {"region wraps past 65535", {{12, 0x0100, 8, 768, 0xF000}}},
      {"region in the map header", {{5, 0x0000, 36, 1, 0x0004}}},
      {"region at register 0", {{1, 0x0000, 14, 1, 0x0000}}},
      {"region over the directory", {{1, 0x0000, 14, 1, 0x000A}}},
      {"region over a fixed block", {{2, 0x0000, 85, 1, 0xBFF0}}},
      {"positions running into the field-bus blocks", {{12, 0x0100, 8, 768, 0x9800}}},
      {"region over the load-cell block", {{17, 0x0000, 43, 1, 0xC8F0}}},
      {"item list wraps", {{2, 0x0000, 4, 1, 0x1000, 0xFFFE, 0, 2, {}}}},
      {"item length 0 with a list", {{2, 0x0000, 4, 1, 0x1000, 0x0800, 0, 0, {1, 2, 3, 4}}}},
      {"region reported twice", {{9, 0x0000, 2, 1, 0x2000}, {9, 0x0000, 2, 1, 0x3000}}},
      {"list span times records wraps", {{19, 0x0000, 64, 600, 0x2000, 0x0800, 0, 2, {}}}},
  };
  for (const Case& c : cases) {
    ClearAxisData(1);
    EXPECT_EQ(InstallMap(1, c.reps), kErrUnsupportedModel) << c.what;
    // The sweep includes the fixed regions, which must be empty too after a refusal. start and len
    // begin at 1 so that an output left unwritten fails the test.
    for (int r = 0; r < kQntRegArea; ++r) {
      uint16_t start = 1;
      int32_t len = 1;
      GetAreaSpan(1, r, &start, &len);
      EXPECT_EQ(start, 0) << c.what << " region " << r;
      EXPECT_EQ(len, 0) << c.what << " region " << r;
    }
  }
  // A directory whose entries have no length, or that runs into a fixed block.
  ClearAxisData(1);
  SetRegImgVal(1, 1, 0);
  SetRegImgVal(1, 2, 3);
  EXPECT_EQ(BuildMapDirectory(1), kErrUnsupportedModel);
  // 13 entries of 0x1000 registers cover 0xD000 registers, which runs past the fixed block start
  // at 0xC000.
  SetRegImgVal(1, 1, 0x1000);
  SetRegImgVal(1, 2, 0x000D);
  EXPECT_EQ(BuildMapDirectory(1), kErrUnsupportedModel);
  // Unknown region IDs are skipped; an empty directory is a (small) map.
  ClearAxisData(1);
  SetRegImgVal(1, 1, 8);
  SetRegImgVal(1, 2, 1);
  SetRegImgVal(1, 8, 0x7777);
  EXPECT_EQ(BuildMapDirectory(1), 0);
  EXPECT_EQ(BuildMapItems(1), 0);
}

TEST_F(RegMap, ItemAccessChecksRegionItemAndRecord) {
  ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
  int32_t v = 5;
  uint16_t a = 5;
  // Item numbers past the variant's count would name the next region's items.
  EXPECT_EQ(GetMapItemAddr(0, 9, 2, 0, &a), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(SetMapItemLong(0, 9, 2, 0, 123), -1);
  uint16_t z = 0;
  GetRegImgVal(0, 0x0C00, &z);  // first register of region 10 (DRG1) untouched
  EXPECT_EQ(z, 0);
  for (int region : {-1, 22}) {
    EXPECT_EQ(GetMapItemLong(0, region, 0, 0, &v), -1);
    EXPECT_EQ(v, 0);
    SetMapItemDef(0, region, 0, 0x100, 2);
    SetAreaField(0, region, 0, 1);
    EXPECT_EQ(GetAreaField(0, region, 0), 0);
  }
  // In a valid region, reading a bad item or record returns status 0 and the value 0, so a caller
  // cannot tell it from an item holding 0. A bad region gives -1, and so do the refused writes.
  EXPECT_EQ(GetMapItemLong(0, 0, -1, 0, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(GetMapItemLong(0, 12, 0, -1, &v), 0);
  EXPECT_EQ(v, 0);
  // The 768 records of 16 registers from 0x4000 end exactly where region 19 starts, at 0x7000. A
  // write to record 768 would land in that region's first item.
  EXPECT_EQ(SetMapItemLong(0, 12, 0, 768, 5), -1);  // record past the region
  EXPECT_EQ(SetMapItemLong(0, 12, 0, 767, 5), 0);
  GetMapItemLong(0, 12, 0, 767, &v);
  EXPECT_EQ(v, 5);
  // A 32-bit write into a one-register item stays inside the item.
  SetItemVal(0, mi::DIPM, 0x1111);
  SetItemLong(0, mi::ALMC, 0x00050085);
  uint16_t alm = 0, dipm = 0;
  GetMapItemVal(0, mi::ALMC.Area, mi::ALMC.Item, 0, &alm);
  GetMapItemVal(0, mi::DIPM.Area, mi::DIPM.Item, 0, &dipm);
  EXPECT_EQ(alm, 0x85);
  EXPECT_EQ(dipm, 0x1111);
  // A definition pointing outside the item table is not taken.
  SRegMapArea bad{0x0003, 0, 200, 700, 10};
  SetAreaDef(0, 2, bad);
  SRegMapArea def{};
  GetAreaDef(0, 2, &def);
  EXPECT_EQ(def.FirstItem, 20);
  // An item whose record would run past the image reads 0.
  SetAreaField(0, 12, kAreaFldRecCnt, 0xFFFF);
  EXPECT_EQ(GetMapItemAddr(0, 12, 0, 0x1000, &a), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(GetAreaLen(0, 12, nullptr), 0);
}

TEST_F(RegMap, CoilsKeysAndInformationElements) {
  ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
  uint16_t coil = 0;
  // A coil number is the region's coil base plus 16 per register plus the bit, here 0x0100 + 32 +
  // 12 = 300.
  ItemCoilNo(0, mi::DRGE.Area, mi::DRGE.Item, 12, &coil);
  EXPECT_EQ(coil, 0x0100 + 2 * 16 + 12);
  ItemCoilNo(0, mi::DSSE.Area, mi::DSSE.Item, 0, &coil);  // region 13 has no coils
  EXPECT_EQ(coil, 0);

  SRegMapItem def{};
  // The search goes by key and returns the position within the region. It follows the layout the
  // axis reported, which is why key 12 of region 12 is found below at position 3.
  EXPECT_EQ(FindRegMapItem(0, 8, 119, &def), 116);
  EXPECT_EQ(std::u16string(def.Mnem), u"BUFL");
  EXPECT_EQ(FindRegMapItem(0, 8, 117, &def), -1);
  EXPECT_EQ(FindRegMapItem(0, 12, 12, &def), 3);  // format 0x01xx: ZNMP
  EXPECT_EQ(FindRegMapItem(0, 22, 1, &def), -1);

  SetItemLong(0, {9, 1}, 4321, 1);  // ZNL of record 1
  // Elements count through the records, two items to a record: 3 is item 1 of record 1, and 5
  // would be item 1 of record 2.
  EXPECT_EQ(InfoAreaItemLong(0, 4, 3), 4321);
  EXPECT_EQ(InfoAreaItemLong(0, 4, 5), 0);  // record 2 does not exist
  EXPECT_EQ(InfoAreaItemLong(0, 5, 0), 0);
  EXPECT_EQ(InfoAreaTbl[3].MsgNo, 421);
}

TEST_F(RegMap, RegisterToItemIndexAndMnemonic) {
  ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
  uint16_t a = 0;
  GetMapItemAddr(0, 12, 2, 5, &a);  // VCMD of position 5
  // a + 1 is the second register of a 32-bit item and must resolve to the same item as the first.
  // The result indexes the whole item table, so FirstItem is included.
  EXPECT_EQ(FindRegMapItemIdx(0, a + 1), RegMapAreaTbl[12][1].FirstItem + 2);
  EXPECT_EQ(RegMnemonicText(0, a + 1), Q(u"VCMD"));
  GetMapItemAddr(0, mi::ALMC.Area, mi::ALMC.Item, 0, &a);
  EXPECT_EQ(RegMnemonicText(0, a), Q(u"ALMC"));
  EXPECT_EQ(FindRegMapItemIdx(0, 0x0100), -1);
  EXPECT_EQ(RegMnemonicText(0, 0x0100), MsgText(489));
  EXPECT_EQ(RegMnemonicText(0, 70000), MsgText(489));
}

TEST_F(RegMap, PositionRecordsOfBothLayouts) {
  ASSERT_EQ(InstallMap(0, {{12, 0x0000, 8, 16, 0x2000}}), 0);
  ASSERT_EQ(InstallMap(1, {{12, 0x0100, 8, 16, 0x2000}}), 0);
  // Layout 0x00xx: PCMD INP VCMD ACMD PPOW CTLF.
  const int32_t l0[6] = {10000, 150, 5000, 30, 255, 0xA};  // push, incremental
  for (int i = 0; i < 6; ++i) SetMapItemLong(0, 12, i, 2, l0[i]);
  SPntDat p{};
  GetPntDatFromImg(0, 2, &p);
  EXPECT_EQ(p.Pos, 10000);
  // In this layout a push move is delivered with its band negated, and a PPOW of 255 scales to 100
  // percent.
  EXPECT_EQ(p.Band, -150);
  EXPECT_EQ(p.Vel, 5000);
  EXPECT_EQ(p.Acc, 30);
  EXPECT_EQ(p.Dcl, 0);
  EXPECT_EQ(p.Push, 100);
  EXPECT_EQ(p.FlgInc, 1);
  EXPECT_EQ(p.FlgAccMax, 0);
  // Only the control item changes; PPOW still holds 255. The stored push current therefore counts
  // only together with the push flag.
  SetMapItemLong(0, 12, 5, 2, 0x1);  // no push: band stays, push current 0
  GetPntDatFromImg(0, 2, &p);
  EXPECT_EQ(p.Band, 150);
  EXPECT_EQ(p.Push, 0);
  EXPECT_EQ(p.FlgAccMax, 1);

  // Layout 0x01xx: PCMD INP VCMD ZNMP ZNLP ADCM PLOW CFCS.
  const int32_t l1[8] = {-500, 20, 800, 900, -900, (30 << 16) | 40, (128 << 16) | 51, (0x6) << 16};
  for (int i = 0; i < 8; ++i) SetMapItemLong(1, 12, i, 1, l1[i]);
  GetPntDatFromImg(1, 1, &p);
  EXPECT_EQ(p.Pos, -500);
  EXPECT_EQ(p.ZoneP, 900);
  EXPECT_EQ(p.ZoneM, -900);
  EXPECT_EQ(p.Acc, 30);
  EXPECT_EQ(p.Dcl, 40);
  EXPECT_EQ(p.Push, 50);     // 128 / 255 -> 50 %
  EXPECT_EQ(p.PushThr, 20);  // 51 / 255
  EXPECT_EQ(p.Band, 20);     // push direction set: not negated
  EXPECT_EQ(p.CtlWord, 0x6u);

  // A position outside the region's records reads as a cleared record.
  GetPntDatFromImg(1, 16, &p);
  EXPECT_EQ(p.Pos, 0);
  EXPECT_EQ(GetPntDatFromImg(1, 768, &p), -1);

  // The default band is the INP item of the given axis and replaces Band while Push is 0. With a
  // push current set, the record's own band stays, even a negative one.
  SetPntDefaultBand(&p, 1);
  EXPECT_EQ(p.Band, 0);  // INP not in this map
  ASSERT_EQ(InstallMap(2, TypicalMap()), 0);
  SetItemLong(2, mi::INP, 10);
  p.Push = 0;
  SetPntDefaultBand(&p, 2);
  EXPECT_EQ(p.Band, 10);
  p.Push = 30;
  p.Band = -7;
  SetPntDefaultBand(&p, 2);
  EXPECT_EQ(p.Band, -7);
}

TEST_F(RegMap, PressProgramFromTheImage) {
  ASSERT_EQ(InstallMap(0, {{19, 0x0000, 64, 64, 0x3000}}), 0);
  SetMapItemLong(0, 19, 0, 5, 123456);
  SetMapItemLong(0, 19, 2, 5, (100 << 16) | 200);
  SetMapItemLong(0, 19, 20, 5, 0x7777);  // reserved item: no record field
  // Text is packed four characters to an item, high byte first: 0x41424344 is ABCD, and 0x45000000
  // adds E and the ending zeros.
  SetMapItemLong(0, 19, 42, 5, 0x41424344);
  SetMapItemLong(0, 19, 43, 5, 0x45000000);
  SetMapItemLong(0, 19, 58, 5, 0x00300F01);
  SetMapItemLong(0, 19, 59, 5, (3 << 16) | 0xFFFF);
  SPrssPrg g{};
  // The 0xAA fill makes a field left unwritten visible. Rsv must come out as 0 although item 20
  // holds 0x7777 in the image.
  std::memset(&g, 0xAA, sizeof g);
  ASSERT_EQ(GetPrssPrgFromImg(0, 5, &g), 0);
  EXPECT_EQ(g.PosOrg, 123456);
  EXPECT_EQ(g.AccAprch, 100);
  EXPECT_EQ(g.DclAprch, 200);
  for (int32_t r : g.Rsv) EXPECT_EQ(r, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.Cmnt), 5), "ABCDE");
  EXPECT_EQ(g.Cmnt[5], 0);
  EXPECT_EQ(g.FlgPrg, 0x00300F01u);
  EXPECT_EQ(g.ModePrss, 3);
  EXPECT_EQ(g.NoPrgLink, -1);
  EXPECT_EQ(GetPrssPrgFromImg(0, 64, &g), -1);
  // The failed read also clears the record, so the program read before does not linger in it.
  EXPECT_EQ(g.PosOrg, 0);
}

}  // namespace
}  // namespace tavi::test
