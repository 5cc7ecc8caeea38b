// The register information list without its window: the rows of a map,
// values by radix and byte order, bit names, the coil of a shown bit, the
// reads of the visible rows, jumping, searching and the options word.
#include <gtest/gtest.h>

#include "alarm/InfoReg.h"
#include "data/RegMap.h"

namespace tavi {
namespace {

// A region laid out as its built-in items follow each other from start.
SInfoRegRegion Region(int region, uint16_t start, uint16_t recs = 1, uint16_t firstCoil = 0) {
  const SRegMapArea& def = RegMapAreaTbl[static_cast<size_t>(region)][0];
  SInfoRegRegion r;
  r.Start = start;
  r.RecCnt = recs;
  r.ItemCnt = def.ItemCnt;
  r.FirstCoil = firstCoil;
  uint32_t a = start;
  for (int i = 0; i < def.ItemCnt; ++i) {
    const SRegMapItem& it = RegMapItemTbl[static_cast<size_t>(def.FirstItem + i)];
    // Only the first record's items are listed; a further record repeats them one Stride later.
    // Region 4 in SmallMap has a stride of 6, so its second record begins at 0x0406.
    r.Items.push_back({static_cast<uint16_t>(a), it.Len, def.FirstItem + i});
    a += it.Len;
  }
  r.Stride = a - start;
  r.Len = static_cast<int32_t>(r.Stride * recs);
  return r;
}

SInfoRegMap SmallMap() {
  SInfoRegMap m;
  m.D1 = 8;
  m.D2 = 3;
  m.Regions[0] = Region(0, 0x0100);
  m.Regions[4] = Region(4, 0x0400, 2);
  m.Regions[10] = Region(10, 0x0A00, 1, 0xA000);
  return m;
}

// Finds a row only by its first register: 0x0101, inside the two-register row at 0x0100, gives -1.
// The result therefore needs a check before it serves as an index.
int IndexOf(const std::vector<SInfoRegRow>& rows, uint16_t reg) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Reg == reg) return static_cast<int>(i);
  return -1;
}

// Rows cover every address once, in order.
void ExpectCovers(const std::vector<SInfoRegRow>& rows) {
  uint32_t next = 0;
  for (const SInfoRegRow& r : rows) {
    ASSERT_EQ(r.Reg, next);
    ASSERT_TRUE(r.Size == 1 || r.Size == 2);
    next += r.Size;
  }
  EXPECT_EQ(next, 0x10000u);
}

TEST(InfoRegRowsTest, DirectoryAndRegionRows) {
  const auto rows = BuildRegisterList(SmallMap(), false);
  ExpectCovers(rows);
  EXPECT_EQ(rows[0].NameText(), QStringLiteral("MODL"));
  EXPECT_EQ(rows[7].NameText(), QStringLiteral("RSV3"));
  const char* dir[] = {"CI01", "MD01", "DQ01", "LQ01", "DA01", "IA01", "BA01", "MS01", "CI02"};
  // In the directory each row is one register, so the row index equals the address and CI02 is at
  // 16. Later rows can span two registers, which shifts the index away from the address, so
  // IndexOf is needed from there on.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[static_cast<size_t>(8 + i)].NameText(), QString::fromLatin1(dir[i]));
  EXPECT_EQ(rows[31].NameText(), QStringLiteral("MS03"));
  EXPECT_EQ(rows[32].NameText(), QStringLiteral("-"));
  const int sup = IndexOf(rows, 0x0100);
  ASSERT_GE(sup, 0);
  EXPECT_EQ(rows[static_cast<size_t>(sup)].NameText(), QStringLiteral("SUPT"));
  EXPECT_EQ(rows[static_cast<size_t>(sup)].Size, 2);
  // Both records of the alarm history, item after item.
  const int ala = IndexOf(rows, 0x0400);
  ASSERT_GE(ala, 0);
  const char* hist[] = {"ALA", "ALC", "ALT", "ALA", "ALC", "ALT"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[static_cast<size_t>(ala + i)].NameText(), QString::fromLatin1(hist[i]));
  EXPECT_EQ(rows[static_cast<size_t>(ala + 6)].NameText(), QStringLiteral("-"));
  const int drg = IndexOf(rows, 0x0A00);
  ASSERT_GE(drg, 0);
  EXPECT_EQ(rows[static_cast<size_t>(drg)].Wr, 1);
}

TEST(InfoRegRowsTest, ItemListAndUndefinedDoubleWords) {
  SInfoRegMap m = SmallMap();
  m.Regions[2].Start = 0x0200;
  // The list stands apart from the region's Start at 0x0200. Its three items give three pairs of
  // ID and RV rows, and the word after them is unnamed.
  m.Regions[2].ItemList = 0x0D00;
  m.Regions[2].ItemCnt = 3;
  auto rows = BuildRegisterList(m, false);
  int at = IndexOf(rows, 0x0D00);
  ASSERT_GE(at, 0);
  const char* names[] = {"ID01", "RV01", "ID02", "RV02", "ID03", "RV03", "-"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rows[static_cast<size_t>(at + i)].NameText(), QString::fromLatin1(names[i]));

  // With true, unnamed words are paired from an even address; ExpectCovers runs again because
  // pairing must not skip or repeat a register.
  rows = BuildRegisterList(m, true);
  ExpectCovers(rows);
  at = IndexOf(rows, 0x0020);
  ASSERT_GE(at, 0);
  EXPECT_EQ(rows[static_cast<size_t>(at)].Size, 2) << "an undefined even word and the next form one row";
  EXPECT_EQ(rows[static_cast<size_t>(at)].NameText(), QStringLiteral("-"));
  EXPECT_EQ(rows[static_cast<size_t>(at + 1)].Reg, 0x0022);
}

// Maps that once stopped the list or left words without names.
TEST(InfoRegRowsTest, OddMapsStillCoverEveryAddress) {
  const struct {
    const char* name;
    uint16_t d1, d2;
    bool emptyStart;
    uint16_t reg;
    const char* at;
  } cases[] = {
      {"register 1 at 0", 0, 3, false, 8, "-"},
      {"register 2 at 0", 8, 0, false, 8, "-"},
      {"directory words past the eight names", 10, 2, false, 16, "-"},
      {"directory words past the eight names, next entry", 10, 2, false, 18, "CI02"},
      {"no item at the region's start", 8, 3, true, 0x0100, "-"},
  };
  // With ten words per directory entry the second entry begins at 8 + 10 = 18, so 16 and 17 lie
  // past the eight names and stay unnamed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SInfoRegMap m = SmallMap();
    m.D1 = c.d1;
    m.D2 = c.d2;
    if (c.emptyStart) m.Regions[0].Items.front().Addr = 0;
    const auto rows = BuildRegisterList(m, false);
    ExpectCovers(rows);
    const int i = IndexOf(rows, c.reg);
    ASSERT_GE(i, 0);
    EXPECT_EQ(rows[static_cast<size_t>(i)].NameText(), QString::fromLatin1(c.at));
  }
}

TEST(InfoRegValueTest, ByteOrdersAndRadixes) {
  // Bit 0 of the order swaps the bytes within each word and bit 1 swaps the two words: order 3
  // turns 0xABCD and 0x1234 into 0x3412CDAB. A single register has no second word, so bit 1
  // changes nothing there and 0x1234 is ignored.
  const struct {
    int size, order;
    uint32_t shown;
  } cases[] = {{2, 0, 0xABCD1234}, {2, 1, 0xCDAB3412}, {2, 2, 0x1234ABCD}, {2, 3, 0x3412CDAB},
               {1, 0, 0xABCD},     {1, 1, 0xCDAB},     {1, 2, 0xABCD},     {1, 3, 0xCDAB}};
  for (const auto& c : cases)
    EXPECT_EQ(ConvertRegValue(c.size, 0xABCD, 0x1234, c.order), c.shown) << c.size << " " << c.order;
  // The size sets the sign bit and the width: 0xFFFF in one register is -1 when signed, and hex is
  // padded to four digits or eight.
  const struct {
    int size;
    uint32_t v;
    int radix;
    const char* text;
  } texts[] = {{1, 0xFFFF, kRadixSigned, "-1"},         {1, 0xFFFF, kRadixUnsigned, "65535"},
               {1, 0x00AB, kRadixHex, "00AB"},          {2, 0xFFFFFFFE, kRadixSigned, "-2"},
               {2, 0xFFFFFFFE, kRadixUnsigned, "4294967294"}, {2, 0xAB, kRadixHex, "000000AB"}};
  for (const auto& t : texts) EXPECT_EQ(RegValueText(t.size, t.v, t.radix), QString::fromLatin1(t.text));
}

TEST(InfoRegBitsTest, GroupsAndNames) {
  EXPECT_EQ(InfoBitGroup(8, true), 9);
  EXPECT_EQ(InfoBitGroup(32, true), 33);
  EXPECT_EQ(InfoBitGroup(8, false), 8);
  EXPECT_EQ(InfoBitGroup(7, true), 7);
  EXPECT_EQ(InfoBitName(-1, 0), QStringLiteral("-"));
}

// The coil written is the one of the bit the grid shows, in every byte
// order and in both registers of a 32-bit row.
TEST(InfoRegBitsTest, CoilOfTheShownBit) {
  SInfoRegMap m = SmallMap();
  SInfoRegRow r16;
  r16.Reg = 0x0A02;
  r16.Wr = 1;
  SInfoRegRow r32 = r16;
  r32.Size = 2;
  // In a 32-bit row at order 0 the first register is the high half, so shown bit 20 is bit 4 of
  // 0x0A02. At order 3 the words are swapped, so shown bit 31 is in 0x0A03 as bit 15 of its half,
  // and the byte swap then makes it bit 7.
  const struct {
    const SInfoRegRow* row;
    int bit, order;
    uint16_t reg;
    int phys;
  } cases[] = {
      {&r16, 3, 0, 0x0A02, 3},  {&r16, 3, 1, 0x0A02, 11}, {&r16, 12, 3, 0x0A02, 4}, {&r16, 3, 2, 0x0A02, 3},
      {&r32, 3, 0, 0x0A03, 3},  {&r32, 20, 0, 0x0A02, 4}, {&r32, 3, 2, 0x0A02, 3},  {&r32, 0, 3, 0x0A02, 8},
      {&r32, 0, 1, 0x0A03, 8},  {&r32, 31, 3, 0x0A03, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << int(c.row->Size) << " bit " << c.bit << " order " << c.order);
    const SPhysBit p = PhysicalBit(*c.row, c.bit, c.order);
    EXPECT_EQ(p.Reg, c.reg);
    EXPECT_EQ(p.Bit, c.phys);
    // Each register takes sixteen coils, counted from the region's first: bit 4 of 0x0A02 is
    // 0xA000 + 2 * 16 + 4 = 0xA024.
    EXPECT_EQ(InfoRegCoil(m, *c.row, c.bit, c.order), 0xA000 + (c.reg - 0x0A00) * 16 + c.phys);
  }
  SInfoRegRow ro = r16;
  ro.Wr = 0;
  EXPECT_EQ(InfoRegCoil(m, ro, 3, 0), 0) << "read-only";
  SInfoRegRow noCoils = r16;
  // Region 0 has first coil 0, so this row gets no coil although its Wr is still 1.
  noCoils.Reg = 0x0100;
  EXPECT_EQ(InfoRegCoil(m, noCoils, 3, 0), 0) << "a region without coils";
}

TEST(InfoRegReadTest, SpansSplitAtRegionEnds) {
  const SInfoRegMap m = SmallMap();
  const auto rows = BuildRegisterList(m, false);
  // From two registers before the end of the alarm history (12 registers).
  const int first = IndexOf(rows, 0x0400 + 12 - 2);
  ASSERT_GE(first, 0);
  uint16_t end = 0;
  const auto spans = InfoReadSpans(m, rows, first, 16, &end);
  ASSERT_GE(spans.size(), 2u);
  EXPECT_EQ(spans[0], std::make_pair(uint16_t(0x040A), uint16_t(2))) << "the first ends at the region's last register";
  EXPECT_EQ(spans[1], std::make_pair(uint16_t(0x040C), uint16_t(2))) << "outside: two from an even register";
  // The end is the last register of the sixteenth row, not a row number: one row of two registers
  // and fifteen of one, from 0x040A, end at 0x041A.
  EXPECT_EQ(end, rows[static_cast<size_t>(first + 16)].Reg - 1);
  uint32_t covered = 0;
  for (const auto& s : spans) covered += s.second;
  // At least, not exactly: outside the regions two registers are read at a time, so the last span
  // may pass the end.
  EXPECT_GE(covered, uint32_t(end - 0x040A + 1)) << "every visible register is read";

  // Inside one region: one request.
  const int sup = IndexOf(rows, 0x0100);
  EXPECT_EQ(InfoReadSpans(m, rows, sup, 3, &end).size(), 1u);
  // An odd start outside the regions reads one register.
  EXPECT_EQ(InfoReadSpans(m, rows, IndexOf(rows, 0x0021), 1, &end).front(), std::make_pair(uint16_t(0x21), uint16_t(1)));
  // The last page reads up to 0xFFFF.
  InfoReadSpans(m, rows, static_cast<int>(rows.size()) - 16, 16, &end);
  // No row follows the last page, so unlike above the end cannot be taken from the next row's
  // address.
  EXPECT_EQ(end, 0xFFFF);
}

TEST(InfoRegNavTest, JumpAndSearch) {
  const auto rows = BuildRegisterList(SmallMap(), false);
  EXPECT_EQ(rows[static_cast<size_t>(FindRegRow(rows, 0x1A2))].Reg, 0x1A2);
  EXPECT_EQ(rows[static_cast<size_t>(FindRegRow(rows, 0x0101))].Reg, 0x0100) << "inside a 32-bit row: the row before";
  EXPECT_EQ(FindRegRow(rows, 0xFFFF), static_cast<int>(rows.size()) - 1);
  const int ci2 = IndexOf(rows, 16);
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("ci02"), 0, true), ci2);
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("CI02"), ci2, true), -1) << "starts after the first visible row";
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("MODL"), ci2, false), 0);
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("ALA"), 0, true), IndexOf(rows, 0x0400));
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("ALA"), IndexOf(rows, 0x0400), true), IndexOf(rows, 0x0406));
  // Starting from -1 brings row 0 into the search, so this miss is due to the text: a name that is
  // only the beginning of it does not count as a match.
  EXPECT_EQ(SearchRegName(rows, QStringLiteral("MODLXYZ"), -1, true), -1) << "seven characters";
}

TEST(InfoRegOptTest, OptionsWordRoundTrips) {
  // The second case sets each bit of the axis and register fields, so a field that is too narrow
  // or overlaps its neighbour would not come back intact.
  const SInfoRegOpt cases[] = {{0, 0, kRadixHex, 0, false}, {15, 0xFFFF, kRadixSigned, 3, true},
                               {3, 0x01A2, kRadixUnsigned, 2, false}};
  for (const SInfoRegOpt& o : cases) {
    const SInfoRegOpt b = UnpackInfoRegOpt(PackInfoRegOpt(o));
    EXPECT_EQ(b.Axis, o.Axis);
    EXPECT_EQ(b.Reg, o.Reg);
    EXPECT_EQ(b.Radix, o.Radix);
    EXPECT_EQ(b.Order, o.Order);
    EXPECT_EQ(b.UndefDW, o.UndefDW);
  }
  EXPECT_EQ(PackInfoRegOpt({}), 0u) << "the defaults read as never closed";
  // Pins the place of each field, which a round trip alone would miss if both functions changed
  // together. Register 0x10 is shifted by 4 to 0x100, just above the axis in the low four bits.
  EXPECT_EQ(PackInfoRegOpt({1, 0x10, kRadixSigned, 1, true}), 1u | 0x100u | (2u << 20) | (1u << 22) | (1u << 26));
}

}  // namespace
}  // namespace tavi
