/*
 * Checks the conversions between a register dump and position or press-program records, in both
 * directions. A dump is read from a fixture or built by hand, single registers are altered to
 * reach a limit, and the converters' counts, fields and registers are compared. Tables cover the
 * raw position layouts, the change of decimals and the program slots. Some converters also consult
 * the axis's register map, which outlives a test, so tests that depend on it load the fixture into
 * it first.
 */
#include <algorithm>
#include <cstring>

#include "DataFilesFixture.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace recconv_test {
namespace {

using test::Dump;
using test::SamplePrg;

// The axis whose map the tests load and alter. Changes made with SetMapItemLong are not undone, so
// a new test must load the dump before relying on the map.
constexpr int kAxis = 4;

SPntDat Zero() {
  SPntDat p;
  std::memset(&p, 0, sizeof p);
  return p;
}

// Returns a fresh copy on each call, so tests may alter registers freely. It uses EXPECT because
// ASSERT needs a function that returns void.
Dump FixtureDump() {
  Dump d;
  EXPECT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  return d;
}

// Register of MAXP and record count of region 12 in the fixture.
constexpr int kRegMaxpLo = 0x1011;
// Region entries take eight registers each, starting at register 8. Entry 7 therefore starts at
// 64, its record count is at 67, and its start address follows at 68.
constexpr int kRegPntRecCnt = 8 + 7 * 8 + 3;

TEST(RecConv, PositionsOfTheFixtureDump) {
  const Dump d = FixtureDump();
  SPntDat recs[kQntPntMax];
  ASSERT_EQ(DumpToPntDat(d.Val.data(), recs), 4);
  EXPECT_EQ(recs[0].Pos, 12345);
  EXPECT_EQ(recs[0].Vel, 5000);
  EXPECT_EQ(recs[0].Band, 100);
  EXPECT_EQ(recs[0].ZoneP, 20000);
  EXPECT_EQ(recs[0].ZoneM, -20000);
  EXPECT_EQ(recs[0].Acc, 30);
  EXPECT_EQ(recs[0].Dcl, 30);
  EXPECT_EQ(recs[1].Band, -150);  // push with the direction bit clear
  EXPECT_EQ(recs[1].Push, 100);
  EXPECT_EQ(recs[1].PushThr, 50);
  EXPECT_EQ(recs[2].FlgInc, 1);
  EXPECT_EQ(recs[2].FlgAccMax, 1);
  EXPECT_EQ(recs[3].Vel, 0);
}

struct RawCase {
  const char* Name;
  uint16_t Format;
  // Eight 32-bit items whose meaning depends on Format. With 0x0100, item 5 holds acceleration and
  // deceleration as halves, item 6 push and threshold, and the upper half of item 7 the control
  // bits. With 0x0000, item 3 is the acceleration, item 4 the push and item 5 the control bits.
  // Push is scaled from 255: 255 gives 100, and 128 gives 50.2, so 50.
  uint32_t Raw[8];
  int32_t Band, Push, Thr, Acc, Dcl, Inc, AccMax;
};

TEST(RecConv, RawToRecordTable) {
  const RawCase cases[] = {
      {"push, direction clear: negative width", 0x0100, {0, 150, 100, 0, 0, 0, 255u << 16, 0x0002u << 16},
       -150, 100, 0, 0, 0, 0, 0},
      {"push, direction set: positive width", 0x0100, {0, 150, 100, 0, 0, 0, 0, 0x0006u << 16}, 150, 0, 0, 0, 0, 0, 0},
      {"push, unsigned band (bit 14)", 0x0100, {0, 150, 100, 0, 0, 0, 0, 0x4002u << 16}, 150, 0, 0, 0, 0, 0, 0},
      {"percent of 255, half away from zero", 0x0100, {0, 5, 100, 0, 0, (40u << 16) | 35, (128u << 16) | 1, 0}, 5, 50,
       0, 40, 35, 0, 0},
      {"layout 0: deceleration as acceleration", 0x0000, {0, 5, 100, 77, 255, 0, 0, 0}, 5, 100, 0, 77, 77, 0, 0},
      {"bit 0 acceleration only MAX, bit 3 incremental", 0x0000, {0, 5, 100, 1, 0, 0x0009, 0, 0}, 5, 0, 0, 1, 1, 1,
       1},
      {"bit 3 alone: incremental", 0x0100, {0, 5, 100, 0, 0, 0, 0, 0x0008u << 16}, 5, 0, 0, 0, 0, 1, 0},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SPntDat p = Zero();
    PntRawToPntDat(c.Raw, &p, c.Format);
    // The raw width has no sign. It turns negative when bit 1 is set and bits 2 and 14 are clear,
    // and in the rows with bit 1 set, that is also when Push is kept.
    EXPECT_EQ(p.Band, c.Band);
    EXPECT_EQ(p.Push, c.Push);
    EXPECT_EQ(p.PushThr, c.Thr);
    EXPECT_EQ(p.Acc, c.Acc);
    EXPECT_EQ(p.Dcl, c.Dcl);
    EXPECT_EQ(p.FlgInc, c.Inc);
    EXPECT_EQ(p.FlgAccMax, c.AccMax);
  }
  // An unknown layout leaves the record cleared.
  SPntDat p = Zero();
  const uint32_t raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PntRawToPntDat(raw, &p, 0x0200);
  EXPECT_EQ(p.Pos, 0);
}

// The reverse direction stores the width's magnitude and scales percentages to 255: 1 gives 2.55,
// so 3, and 50 gives 127.5, so 128. A deceleration of 0 is replaced by the acceleration. The
// control word goes out as it stands whatever the width's sign, so a caller must set its push and
// direction bits to match.
TEST(RecConv, RecordToRawTable) {
  struct Case {
    int32_t Band, Push, Thr, Acc, Dcl;
    uint32_t Item1, Item5, Item6;
  } cases[] = {
      {-150, 100, 50, 30, 0, 150, (30u << 16) | 30, (255u << 16) | 128},
      {150, 1, 0, 30, 20, 150, (30u << 16) | 20, 3u << 16},
      {0, 0, 100, 1, 2, 0, (1u << 16) | 2, 255},
  };
  for (const Case& c : cases) {
    SPntDat p = Zero();
    // A record with speed 0 counts as undefined and would be written as zeros, as the end of this
    // test shows.
    p.Vel = 100;
    p.Band = c.Band;
    p.Push = c.Push;
    p.PushThr = c.Thr;
    p.Acc = c.Acc;
    p.Dcl = c.Dcl;
    p.CtlWord = 0x0102;
    uint32_t raw[1][8];
    PntDatToRaw(&p, raw, 0x0100, 1);
    EXPECT_EQ(raw[0][1], c.Item1);
    EXPECT_EQ(raw[0][5], c.Item5);
    EXPECT_EQ(raw[0][6], c.Item6);
    EXPECT_EQ(raw[0][7], 0x0102u << 16);
    // Layout 0 has the push alone in item 4, which is the upper half of what item 6 held before.
    PntDatToRaw(&p, raw, 0x0000, 1);
    EXPECT_EQ(raw[0][1], c.Item1);
    EXPECT_EQ(raw[0][4], c.Item6 >> 16);
    EXPECT_EQ(raw[0][5], 0x0102u);
  }
  SPntDat undefined = Zero();
  undefined.Pos = 5;
  uint32_t raw[1][8];
  PntDatToRaw(&undefined, raw, 0x0100, 1);
  for (uint32_t v : raw[0]) EXPECT_EQ(v, 0u);
}

// The count is read as a signed 32-bit number, so FFFFFFFF and 80000000 are negative and give no
// positions, while 1000 is cut to the table's 768.
TEST(RecConv, MaxpIsClampedToTheTable) {
  struct Case {
    uint32_t Maxp;
    int32_t Count;
  } cases[] = {{4, 4}, {1000, 768}, {768, 768}, {0, 0}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
  // Static to keep the 768 records off the stack. Contents carry over between cases, which is
  // harmless as just the counts are compared.
  static SPntDat recs[kQntPntMax];
  for (const Case& c : cases) {
    Dump d = FixtureDump();
    // 32-bit values lie high word first, so the upper half goes in the register before kRegMaxpLo.
    d.Val[kRegMaxpLo - 1] = static_cast<uint16_t>(c.Maxp >> 16);
    d.Val[kRegMaxpLo] = static_cast<uint16_t>(c.Maxp);
    EXPECT_EQ(DumpToPntDat(d.Val.data(), recs), c.Count) << c.Maxp;
  }
  // Without MAXP in the dump's item list: no positions.
  Dump d = FixtureDump();
  d.Val[0x82] = 99;  // key of the first item of region 2
  EXPECT_EQ(DumpToPntDat(d.Val.data(), recs), 0);
  // The record count of region 12 limited the same way.
  d = FixtureDump();
  // This variant goes by the region's record count and not by MAXP.
  EXPECT_EQ(DumpToPntDatAll(d.Val.data(), recs), 4);
  d.Val[kRegPntRecCnt] = 1000;
  EXPECT_EQ(DumpToPntDatAll(d.Val.data(), recs), 768);
  // Records past the last register are not read.
  d.Val[8 + 7 * 8 + 4] = 0xFFF8;  // start of region 12: not even one record fits
  EXPECT_EQ(DumpToPntDatAll(d.Val.data(), recs), 0);
  d.Val[8 + 7 * 8 + 4] = 0xFF00;
  // A record takes 16 registers. From FF00 there are 256 left, room for 16 records, although the
  // count register still says 1000.
  EXPECT_EQ(DumpToPntDatAll(d.Val.data(), recs), 16);
}

struct DecCase {
  int From, To;
  int32_t In, Out;
  int Rc;
};

// Going to fewer decimals drops the last digit towards zero: 123456 gives 12345, -123456 gives
// -12345 and 9 gives 0. Going up multiplies by ten: 214748364 still fits in 32 bits, 214748365
// does not, and then -1 is returned with the values unchanged.
TEST(RecConv, DecimalConversionTable) {
  const DecCase cases[] = {
      {2, 3, 12345, 123450, 0},     {3, 2, 123456, 12345, 0},  {3, 2, -123456, -12345, 0},
      {2, 2, 7, 7, 0},              {3, 2, 9, 0, 0},           {2, 3, 214748364, 2147483640, 0},
      {2, 3, 214748365, 214748365, -1}, {2, 3, -214748365, -214748365, -1},
  };
  for (const DecCase& c : cases) {
    SPntDat p = Zero();
    // The four length fields get the same input; the checks below look at the first and the last
    // of them.
    p.Pos = p.Band = p.ZoneP = p.ZoneM = c.In;
    EXPECT_EQ(ConvPntDatDecimals(&p, 1, c.From, c.To), c.Rc) << c.In;
    EXPECT_EQ(p.Pos, c.Out);
    EXPECT_EQ(p.ZoneM, c.Out);
  }
}

TEST(RecConv, PntDatToDumpMatchesTheAxisDecimals) {
  const Dump fixture = FixtureDump();
  test::LoadAxisFromDump(kAxis, fixture);  // SUP2 bit 6, ATYP bit 12: 3 decimals
  SPntDat recs[kQntPntMax];
  ASSERT_EQ(DumpToPntDat(fixture.Val.data(), recs), 4);

  // Same decimals: nothing changes.
  EXPECT_EQ(PntDumpDecimals(kAxis, fixture.Val.data()), 3);
  Dump d = fixture;
  EXPECT_EQ(PntDatToDump(kAxis, d.Val.data(), recs, 4, 3), 0);
  // Compares the entire dump, so a stray write outside the position region would show as well.
  EXPECT_EQ(d.Val, fixture.Val);

  // Records of 2 decimals to a 3-decimal axis: multiplied.
  SPntDat two[1] = {Zero()};
  two[0].Pos = 12345;
  two[0].Vel = 100;
  two[0].Band = -150;
  two[0].CtlWord = 0x0002;
  d = fixture;
  EXPECT_EQ(PntDatToDump(kAxis, d.Val.data(), two, 1, 2), 0);
  // Position 12345 at two decimals is 123.45, which is 123450 at three.
  EXPECT_EQ((uint32_t(d.Val[0x1100]) << 16) | d.Val[0x1101], 123450u);
  EXPECT_EQ((uint32_t(d.Val[0x1102]) << 16) | d.Val[0x1103], 1500u);  // magnitude of the width
  EXPECT_EQ(d.Val[0x1110], fixture.Val[0x1110]);                       // record 1 untouched

  // A 2-decimal axis (SUP2 bit 6 clear): 3-decimal records lose their last
  // digit (the restore action asks before).
  SetMapItemLong(kAxis, mi::SUP2.Area, mi::SUP2.Item, 0, 0);
  // The dump is the same one that gave 3 above; just the axis's map changed, so the map decides.
  EXPECT_EQ(PntDumpDecimals(kAxis, fixture.Val.data()), 2);
  SPntDat three[1] = {Zero()};
  three[0].Pos = 123456;
  three[0].Vel = 100;
  d = fixture;
  EXPECT_EQ(PntDatToDump(kAxis, d.Val.data(), three, 1, 3), 0);
  EXPECT_EQ((uint32_t(d.Val[0x1100]) << 16) | d.Val[0x1101], 12345u);
}

// 300000000 times ten exceeds 32 bits, so the call fails and must leave the dump as it was, not
// half converted.
TEST(RecConv, PntDatToDumpRefusesOverflowAndMissingRegion) {
  const Dump fixture = FixtureDump();
  test::LoadAxisFromDump(kAxis, fixture);
  SPntDat big[1] = {Zero()};
  big[0].Pos = 300000000;
  big[0].Vel = 1;
  Dump d = fixture;
  EXPECT_EQ(PntDatToDump(kAxis, d.Val.data(), big, 1, 2), -1);
  EXPECT_EQ(d.Val, fixture.Val);
  // Back to a value that fits, so the second refusal can only come from the missing region.
  big[0].Pos = 1;
  d.Val[8 + 7 * 8] = 0;  // no position region in the dump
  EXPECT_EQ(PntDatToDump(kAxis, d.Val.data(), big, 1, 2), -1);
}

TEST(RecConv, PressProgramBlockAndCommentPacking) {
  const SPrssPrg r = SamplePrg();
  uint16_t block[kQntPrssPrgReg];
  PrssPrgRecToRegs(block, r);
  // Captures block by reference, so it shows whatever the latest PrssPrgRecToRegs call wrote.
  auto item = [&](int k) { return (uint32_t(block[2 * k]) << 16) | block[2 * k + 1]; };
  // Comment bytes are packed four to an item, first byte highest: 41424344 is ABCD and the E opens
  // the next item. Items 42 to 57 hold the 64 bytes.
  EXPECT_EQ(item(42), 0x41424344u);
  EXPECT_EQ(item(43), 0x45000000u);
  for (int k = 44; k <= 57; ++k) EXPECT_EQ(item(k), 0u) << k;
  EXPECT_EQ(item(2), 0x001EFFFEu);
  EXPECT_EQ(item(59), 0x0002FFFFu);
  for (int k = 17; k <= 31; ++k) EXPECT_EQ(item(k), 0u);
  for (int k = 60; k < 64; ++k) EXPECT_EQ(item(k), 0u);

  uint32_t items[kQntPrssPrgItem];
  for (int k = 0; k < kQntPrssPrgItem; ++k) items[k] = item(k);
  SPrssPrg back;
  // memcmp compares padding bytes too, so the target must be cleared before the fields are filled
  // in.
  std::memset(&back, 0, sizeof back);
  PrssPrgRegsToRec(items, &back);
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);

  // Bytes after the comment's end go out as zeros.
  SPrssPrg junk = r;
  // The text ends at index 5, so this byte lies past the terminator but still within item 43,
  // which would become 45005A00 if it were copied.
  junk.Cmnt[6] = 'Z';
  PrssPrgRecToRegs(block, junk);
  EXPECT_EQ(item(43), 0x45000000u);
  EXPECT_EQ(item(44), 0u);
}

TEST(RecConv, ProgramFileSlots) {
  std::vector<uint16_t> buf(kQntPrgFileWord, 0);
  const SPrssPrg r = SamplePrg();
  struct {
    // Numbers 0 to 63 are their own slot, and 512 to 575 map to the same slots: 513 gives 1 and
    // 575 gives 63. Those rows apart, 64, 100 and -1 are refused.
    int Prg, Rc, Slot;
  } cases[] = {{0, 0, 0}, {63, 0, 63}, {513, 0, 1}, {64, -1, -1}, {100, -1, -1}, {-1, -1, -1}, {575, 0, 63}};
  for (const auto& c : cases) {
    // Clearing for each case makes the refusal check meaningful: a refused number must leave the
    // entire buffer zero.
    std::fill(buf.begin(), buf.end(), 0);
    EXPECT_EQ(PutPrssPrgInFileBuf(buf.data(), r, c.Prg), c.Rc) << c.Prg;
    if (c.Slot >= 0) {
      EXPECT_EQ(buf[c.Slot * kQntPrssPrgReg + 3], 5000) << c.Prg;
    }
    else EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint16_t w) { return w == 0; }));
  }
}

// A negative MXPG yields the full 64 and not 0, unlike a negative MAXP for positions.
TEST(RecConv, PressProgramCount) {
  test::LoadAxisFromDump(kAxis, FixtureDump());
  struct {
    int32_t Mxpg, Count;
  } cases[] = {{10, 10}, {64, 64}, {100, 64}, {-5, 64}, {0, 0}};
  for (const auto& c : cases) {
    SetMapItemLong(kAxis, mi::MXPG.Area, mi::MXPG.Item, 0, c.Mxpg);
    EXPECT_EQ(PrssPrgCount(kAxis), c.Count) << c.Mxpg;
  }
}

TEST(RecConv, PressProgramsOfADump) {
  Dump d;
  d.Val[1] = 8;
  d.Val[2] = 1;
  // The region's single entry: 0x0016 identifies it, the 2 is the record count and 0x2000 the
  // start address.
  const uint16_t ent[8] = {0x0016, 0x0000, 64, 2, 0x2000, 0, 0, 0};
  std::copy(ent, ent + 8, d.Val.begin() + 8);
  SPrssPrg a = SamplePrg(), b = SamplePrg();
  b.NoPrgLink = 0;
  PrssPrgRecToRegs(&d.Val[0x2000], a);
  // The second program starts 0x80 registers on, since 64 items of two registers make 128.
  PrssPrgRecToRegs(&d.Val[0x2080], b);
  static SPrssPrg out[kQntPrssPrgMax];
  ASSERT_EQ(DumpToPrssPrg(d.Val.data(), out), 2);
  EXPECT_EQ(std::memcmp(&out[0], &a, sizeof a), 0);
  EXPECT_EQ(out[1].NoPrgLink, 0);
  d.Val[8 + 3] = 100;  // record count beyond the 64 programs
  EXPECT_EQ(DumpToPrssPrg(d.Val.data(), out), 64);
  // With its identifying word cleared the region is not found, and the result is no programs.
  d.Val[8] = 0;
  EXPECT_EQ(DumpToPrssPrg(d.Val.data(), out), 0);
}

}  // namespace
}  // namespace recconv_test
}  // namespace tavi
