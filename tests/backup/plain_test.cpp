// The plain parts of backup and restore: the old-protocol conversion
// writes, the checks a dump must pass, the re-initialisation layouts and
// the texts of the batch result table.
#include <gtest/gtest.h>

#include <vector>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "data/files/RegDump.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/BkupChk.h"
#include "parameter/ui/DispResultForm.h"
#include "sim/SimStation.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

// ---- Old-protocol parameters into a register controller ---------------------------------------------

struct ConvCase {
  const char* name;
  uint16_t type;
  int row;
  bool shuffle;  // PIO pattern bits moved to 8..10
  bool spio;     // SPIO written with bit 30
};

class AsciiParaRegTest : public ::testing::TestWithParam<ConvCase> {};

// The expected list is built by walking the target table as the code under test must do, with k as
// the next expected write. The checks thus cover address, value and order together, and the final
// size check catches surplus writes.
TEST_P(AsciiParaRegTest, ValuesGoToTheirItemsWithTheModelsAdjustments) {
  const ConvCase& c = GetParam();
  test::ResetLinkState();
  sim::SAxisConfig cfg;
  cfg.TypeCode = c.type;
  sim::CSimAxis ctl(cfg);
  // SPIO starts at 5, so the 0x40000005 expected further down shows that bit 30 is added to the
  // value already there instead of replacing it.
  ctl.SetItemLong(mi::SPIO.Area, mi::SPIO.Item, 0, 0x00000005);
  test::InstallSimMap(0, ctl);
  ASSERT_EQ(GetAxisModel(0), c.row);

  int32_t raw[kQntAsciiParaIn] = {};
  // Different start values help to reveal items that were swapped or shifted by one.
  for (int i = 0; i < kQntAsciiParaIn; ++i) raw[i] = 40 + i;
  raw[40] = 0x0000000B;  // PIO pattern 3 in bits 0..2, bit 3 set
  raw[23] = 5;
  raw[42] = 800;
  // Both passes use the same inputs except bit 8 of raw[47], which decides whether one extra write
  // follows the table's writes.
  for (int svet : {0, 1}) {
    raw[47] = svet ? 0x100 : 0;
    int32_t conv[kQntAsciiParaOut] = {};
    ConvAsciiParaToModbus(raw, conv);
    std::vector<SRegLongWrite> w;
    MakeAsciiParaRegWrites(0, raw, &w);

    size_t k = 0;
    for (int v = 0; v < kQntAsciiParaOut; ++v) {
      const SAsciiParaTarget& t = AsciiParaTargetTbl[v];
      uint16_t addr = 0;
      GetMapItemAddr(0, t.Area, t.Item, t.Rec, &addr);
      // An address still 0 after the lookup means that this axis's map lacks the item. No write is
      // expected then, so k must not advance, or all later comparisons would be off by one.
      if (addr == 0) continue;
      ASSERT_LT(k, w.size());
      EXPECT_EQ(w[k].Addr, addr) << "value " << v;
      int32_t want = conv[v];
      // Only the three low bits move, the rest stay in place: a converted value of 0x0B gives 0x08
      // | (3 << 8) = 0x308.
      if (v == 6 && c.shuffle) want = (conv[6] & ~0x7) | ((conv[6] & 0x7) << 8);
      EXPECT_EQ(w[k].Val, want) << "value " << v;
      ++k;
    }
    auto addrOf = [](MapItemRef it) {
      uint16_t a = 0;
      GetMapItemAddr(0, it.Area, it.Item, 0, &a);
      return a;
    };
    // With the bit set, one more write puts 0 into area 8, item 23. It comes after all the table's
    // values and before SPIO.
    if (svet) {
      ASSERT_LT(k, w.size());
      EXPECT_EQ(w[k].Addr, addrOf(MapItemRef{8, 23}));
      EXPECT_EQ(w[k].Val, 0);
      ++k;
    }
    if (c.spio) {
      ASSERT_LT(k, w.size());
      EXPECT_EQ(w[k].Addr, addrOf(mi::SPIO));
      EXPECT_EQ(w[k].Val, 0x40000005);
      ++k;
    }
    EXPECT_EQ(k, w.size());
  }
}

// Rows 5 and 7 take neither adjustment, row 10 only the moved pattern bits and row 15 both, so the
// pattern move is also seen without the SPIO write.
INSTANTIATE_TEST_SUITE_P(Rows, AsciiParaRegTest,
                         ::testing::Values(ConvCase{"row5", 0xAD10, 5, false, false},
                                           ConvCase{"row7", 0xAD11, 7, false, false},
                                           ConvCase{"row10", 0xAE10, 10, true, false},
                                           ConvCase{"row15", 0xAE30, 15, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsciiParaReg, QueuesTwoRegisterWritesHighWordFirst) {
  test::ResetLinkState();
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAD10;
  sim::CSimAxis ctl(cfg);
  test::InstallSimMap(0, ctl);
  int32_t raw[kQntAsciiParaIn] = {};
  raw[2] = -123456;  // a negative limit
  raw[23] = 5;
  raw[42] = 800;
  std::vector<SRegLongWrite> w;
  MakeAsciiParaRegWrites(0, raw, &w);
  int32_t count = 0;
  ASSERT_EQ(WriteAsciiParaRegs(0, raw, &count), 0);
  // The count is in 16-bit registers, two for each 32-bit value, while the queue holds one frame
  // per value.
  EXPECT_EQ(count, static_cast<int32_t>(2 * w.size()));
  const std::vector<std::string> q = test::DrainQueues();
  ASSERT_EQ(q.size(), w.size());
  char want[64];
  // The unsigned copy keeps both halves within four hex digits. For example, -123456 is 0xFFFE1DC0
  // and is sent as FFFE, then 1DC0; a signed shift would print the high half as FFFFFFFE.
  const uint32_t v = static_cast<uint32_t>(w[0].Val);
  // Modbus "write multiple registers": station 01, function 10, start address, 0002 registers, 04
  // data bytes, then the high and the low word.
  std::snprintf(want, sizeof want, "0110%04X000204%04X%04X", w[0].Addr, v >> 16, v & 0xFFFF);
  EXPECT_EQ(q[0], std::string(want));
}

// ---- Checks of a dump before a restore --------------------------------------------------------------

class DumpChkTest : public ::testing::Test {
 protected:
  // The dump starts as an exact image of the installed axis, so it passes the check until a test
  // alters one side.
  void SetUp() override {
    test::ResetLinkState();
    sim::CSimAxis ctl(sim::SAxisConfig{});
    test::InstallSimMap(0, ctl);
    vals.assign(kQntDumpReg, 0);
    for (uint32_t a = 0; a < 65536; ++a) vals[a] = ctl.Reg(a);
    ctlId = ctl.ControllerId();
  }
  // Directory word of the dump's entry of a region.
  uint16_t& DirWord(int region, int word) {
    // Word 2 holds the number of entries. Each takes 8 words from word 8 on and has the region's
    // Id in its first word, so entry 1 starts at word 16.
    for (uint32_t k = 0; k < vals[2]; ++k)
      if (vals[8 + 8 * k] == RegMapAreaTbl[region][0].Id) return vals[8 + 8 * k + word];
    // The function must return a reference even when the lookup fails; a static outlives the call,
    // and the test is marked as failed.
    static uint16_t none = 0;
    ADD_FAILURE() << "no entry for region " << region;
    return none;
  }
  std::vector<uint16_t> vals;
  uint32_t ctlId = 0;
};

// The IDs need not be equal: another type passes as long as it leads to the same parameter set as
// the axis's.
TEST_F(DumpChkTest, TypeOfTheFileMustGiveTheAxissParameterSet) {
  uint16_t fmt[kQntInfoTbl] = {};
  EXPECT_EQ(ChkBkupDump(0, vals.data(), ctlId, fmt), 0);
  EXPECT_EQ(ChkBkupDump(0, vals.data(), 0xAC010000u, fmt), 0);             // same set 10
  EXPECT_EQ(ChkBkupDump(0, vals.data(), 0xAC030000u, fmt), kErrFileFormat);  // set 11
  EXPECT_EQ(ChkBkupDump(0, vals.data(), 0, fmt), kErrFileFormat);            // no controller ID
  EXPECT_EQ(ChkBkupDump(0, vals.data(), 0x12340000u, fmt), kErrFileFormat);  // unknown type
}

// Only the high byte of the format word counts, so 0x0012 and 0x0034 agree. Region 6 is compared
// in one direction: an older file layout may go into a newer axis, not the reverse.
TEST_F(DumpChkTest, InformationRegionLayoutsMustAgree) {
  struct Case {
    const char* name;
    int region;
    uint16_t fileFmt;
    uint16_t axisFmt;
    int want;
  } cases[] = {
      {"same layouts", 7, 0x0000, 0x0000, 0},
      {"low byte ignored", 8, 0x0012, 0x0034, 0},
      {"other driver layout", 8, 0x0100, 0x0000, kErrBkupVersion},
      {"zone layout", 9, 0x0200, 0x0000, kErrBkupVersion},
      {"old axis layout into the new one", 6, 0x0000, 0x0100, 0},
      {"new axis layout into the old one", 6, 0x0100, 0x0000, kErrBkupVersion},
      {"manufacturing region not compared", 5, 0x0300, 0x0000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each case, because the previous one changed both the dump's directory and the
    // axis's own format field.
    SetUp();
    DirWord(c.region, kAreaFldFormat) = c.fileFmt;
    SetAreaField(0, c.region, kAreaFldFormat, c.axisFmt);
    uint16_t fmt[kQntInfoTbl] = {};
    EXPECT_EQ(ChkBkupDump(0, vals.data(), ctlId, fmt), c.want);
    // Regions 5 to 9 report into fmt[0] to fmt[4], and the file's format is delivered even when
    // the dump is refused.
    EXPECT_EQ(fmt[c.region - 5], c.fileFmt);
  }
}

TEST_F(DumpChkTest, DumpWithoutAnInformationRegionIsRefused) {
  // Overwriting the Id word hides the entry from a search by Id while the entry count stays the
  // same.
  DirWord(kAreaZone, 0) = 0x7777;
  // Filled with ones so that the 0 expected in fmt[4] proves that the check cleared the missing
  // region's slot.
  uint16_t fmt[kQntInfoTbl] = {1, 1, 1, 1, 1};
  EXPECT_EQ(ChkBkupDump(0, vals.data(), ctlId, fmt), kErrBkupVersion);
  EXPECT_EQ(fmt[4], 0);
}

// ---- Restore with re-initialisation ---------------------------------------------------------------------

TEST(BkupInitModel, FourModelCodesWithTheirKeptItems) {
  struct Case {
    uint16_t code;
    int row, set, kept;
  } cases[] = {{0xAC3A, 19, 31, 44}, {0xAC5A, 25, 37, 9}, {0xAE4A, 20, 32, 33}, {0xAE4B, 26, 38, 14}};
  for (const Case& c : cases) {
    const SBkupInitModel* m = FindBkupInitModel(c.code);
    ASSERT_NE(m, nullptr) << std::hex << c.code;
    EXPECT_EQ(m->ModelRow, c.row);
    EXPECT_EQ(m->ParaSet, c.set);
    EXPECT_EQ(m->QntKept, c.kept);
  }
  EXPECT_EQ(FindBkupInitModel(0xAC00), nullptr);
  EXPECT_EQ(FindBkupInitModel(0xAE4C), nullptr);
}

TEST(BkupInitModel, KeptItemsLoseTheirWritableMarkInEveryRecord) {
  SParaDataSet s;
  for (int t = 0; t < kQntInfoTbl; ++t) {
    s.Cols[t] = 130;
    s.Rows[t] = 2;
    // Two records of 130 items lie one after the other, so item i of record 1 is at 130 + i.
    s.Tbl[t].assign(260, SParaItemVal{});
    for (SParaItemVal& e : s.Tbl[t]) e.Writable = 1;
  }
  const SBkupInitModel& m = *FindBkupInitModel(0xAE4B);
  ClearBkupKeptItems(m, &s);
  int cleared = 0;
  for (int t = 0; t < kQntInfoTbl; ++t)
    for (const SParaItemVal& e : s.Tbl[t]) cleared += e.Writable ? 0 : 1;
  // This model keeps 14 items, each cleared in both records: 28 in total. Counting over all tables
  // also catches marks cleared by mistake.
  EXPECT_EQ(cleared, 2 * 14);
  EXPECT_EQ(s.Tbl[2][24].Writable, 0);
  EXPECT_EQ(s.Tbl[2][130 + 84].Writable, 0);
  EXPECT_EQ(s.Tbl[3][122].Writable, 0);
  EXPECT_EQ(s.Tbl[2][23].Writable, 1);
  EXPECT_EQ(s.Tbl[1][24].Writable, 1);
}

// ---- Texts of the batch result table -------------------------------------------------------------------

TEST(DispResultText, CellsByKind) {
  // Bit n of each mask stands for axis n. Axis 2 is selected but not done, so its backup cell
  // shows the failure text, while unselected axis 3 stays empty.
  SBkupRslt r;
  r.MaskSlct = 0b0111;
  r.MaskCnct = 0b1111;
  r.MaskEnbl = 0b0111;
  r.MaskFile = 0b0101;
  r.MaskDone = 0b0011;
  r.MaskNoRst = 0b0010;
  // Row 0 is the heading, so axis n is in row n + 1.
  auto t = [&](int kind, int axis, int col) { return DispResultCellText(kind, r, axis + 1, col); };
  const QString ok = MsgText(587), ng = MsgText(588);
  struct Case {
    int kind, axis, col;
    QString want;
  } cases[] = {
      {kDspRsltBkup, 0, 1, ok},          {kDspRsltBkup, 2, 1, ng},          {kDspRsltBkup, 3, 1, QString()},
      {kDspRsltRstr, 0, 2, MsgText(983)}, {kDspRsltRstr, 1, 1, ok},          {kDspRsltRstr, 1, 2, MsgText(984)},
      {kDspRsltRstr, 2, 1, ng},          {kDspRsltRstr, 2, 2, QString()},   {kDspRsltRstr, 4, 1, QString()},
      {kDspRsltSlctBkup, 3, 1, MsgText(988)}, {kDspRsltSlctBkup, 4, 1, MsgText(989)},
      {kDspRsltSlctBkup, 3, 2, ng},      {kDspRsltSlctBkup, 0, 3, QString()},
      {kDspRsltSlctRstr, 1, 2, MsgText(992)}, {kDspRsltSlctRstr, 2, 2, MsgText(991)},
      {kDspRsltSlctRstr, 2, 3, ok},      {kDspRsltSlctRstr, 9, 3, ng},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t(c.kind, c.axis, c.col), c.want) << c.kind << " axis " << c.axis << " col " << c.col;
  EXPECT_EQ(DispResultCellText(kDspRsltSlctRstr, r, 0, 2), MsgText(990));
  EXPECT_EQ(DispResultCellText(kDspRsltSlctBkup, r, 16, 0), QStringLiteral("15"));
  EXPECT_EQ(DispResultColCount(kDspRsltBkup), 2);
  EXPECT_EQ(DispResultColCount(kDspRsltSlctRstr), 5);
  EXPECT_EQ(DispResultCheckCol(kDspRsltRstr), -1);
  // The colour is looked up from the cell's text alone, so cells with the same text share one
  // colour whatever their column.
  EXPECT_EQ(DispResultTextRgb(MsgText(989)), qRgb(255, 0, 0));
  EXPECT_EQ(DispResultTextRgb(MsgText(991)), qRgb(0, 0, 255));
  EXPECT_EQ(DispResultTextRgb(QString()), qRgb(128, 128, 128));
}

}  // namespace
}  // namespace tavi
