// The press program table's rules without a controller: records to
// registers and back, the working limits, the cell and program checks,
// the empty program and the comment's cut.
#include <gtest/gtest.h>

#include <cstring>

#include "data/files/RecConv.h"
#include "platform/CodePage.h"
#include "press/PrssPrgTbl.h"
#include "tests/press/PrssTestUtil.h"

namespace tavi {
namespace {

using test::FakePrssAxis;

// A table of one defined program 0 in mode `mode` with the initial values
// of the fake axis.
struct Table {
  // The axis goes in before the mode is chosen, because choosing a mode fills the cells with
  // initial values taken from the limits. Programs 1 to 3 stay empty, and several tests use them
  // that way.
  explicit Table(int mode = 1, bool withAxis = true) : t(true, 4) {
    if (withAxis) t.SetAxis(&axis);
    t.ChooseMode(0, mode);
  }
  // Declared before the table, so it is built first and destroyed last: the table is given this
  // member's address.
  FakePrssAxis axis;
  CPrssPrgTbl t;
};

// Registers of a record and back (the path of a write and of a read).
SPrssPrg RoundTrip(const SPrssPrg& rec) {
  uint16_t block[kQntPrssPrgReg];
  PrssPrgRecToRegs(block, rec);
  uint32_t items[kQntPrssPrgItem] = {};
  // Two registers make one 32-bit item, high word first: registers 118 and 119 become item 59.
  // Items past the transferred ones stay zero.
  for (int k = 0; k < kQntPrssPrgXfer; ++k) items[k] = uint32_t(block[2 * k]) << 16 | block[2 * k + 1];
  SPrssPrg back;
  std::memset(&back, 0, sizeof back);
  PrssPrgRegsToRec(items, &back);
  return back;
}

TEST(PrssRecord, CellsToRegistersAndBack) {
  struct Case {
    const char* name;
    QByteArray comment;
    int mode, link;
  };
  // The 64-byte comment fills the field and leaves no room for a closing zero. The 3-byte one ends
  // in the middle of a register.
  const Case cases[] = {
      {"64-byte comment", QByteArray(64, 'C'), 3, 7},
      {"3-byte comment", QByteArray("abc"), 1, -1},
      {"mode and link -1", QByteArray(), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table tb(c.mode);
    CPrssPrgTbl& t = tb.t;
    // The bytes go straight into the record and the comment cell is not touched, so the registers
    // below show that CellsToRec takes the comment from the record.
    std::memcpy(t.Rec[0].Cmnt, c.comment.constData(), size_t(c.comment.size()));
    t.Link[0] = c.link;
    // Three decimals turn "-1.5" into -1500, and one decimal turns "12.3" into 123. The first lies
    // below the origin's lower limit of -150 and still converts: CellsToRec does not check the
    // range.
    t.Cell[0][kPiOrg] = "-1.5";
    t.Cell[0][7] = "12.3";
    SPrssPrg rec;
    ASSERT_EQ(t.CellsToRec(0, &rec), 0);
    uint16_t block[kQntPrssPrgReg];
    PrssPrgRecToRegs(block, rec);
    // Comment registers 84..115: the bytes, first byte high, zeros after.
    for (int b = 0; b < 64; ++b) {
      // For "abc", register 84 is 0x6162, register 85 is 0x6300 and the rest are 0.
      const uint16_t reg = block[84 + b / 2];
      const int byte = b % 2 ? reg & 0xFF : reg >> 8;
      EXPECT_EQ(byte, b < c.comment.size() ? uint8_t(c.comment[b]) : 0) << "byte " << b;
    }
    // d59: mode high, link low, as signed 16-bit values.
    EXPECT_EQ(block[118], uint16_t(int16_t(c.mode)));
    EXPECT_EQ(block[119], uint16_t(int16_t(c.link)));
    const SPrssPrg back = RoundTrip(rec);
    EXPECT_EQ(std::memcmp(back.Cmnt, rec.Cmnt, 64), 0);
    EXPECT_EQ(back.ModePrss, c.mode);
    EXPECT_EQ(back.NoPrgLink, c.link);
    // An empty program is written with its marks instead of its cell values, so position and time
    // are compared for a defined mode only.
    if (c.mode >= 0) {
      EXPECT_EQ(back.PosOrg, -1500);
      EXPECT_EQ(back.TimeWait, 123);
    }
    // Shown again, the cells read as they were written.
    t.Rec[1] = back;
    // Slot 1 was empty until now, so its texts can only come from the record: -1500 is shown as
    // "-1.500".
    t.ShowPrg(1);
    if (c.mode >= 0) {
      EXPECT_EQ(t.Cell[1][kPiOrg], "-1.500");
      EXPECT_EQ(t.Cell[1][kPiCmnt], QString::fromLatin1(c.comment));
    }
  }
}

TEST(PrssRecord, EmptyProgramIsWrittenWithItsMarks) {
  CPrssPrgTbl t(true, 2);
  SPrssPrg rec;
  ASSERT_EQ(t.CellsToRec(1, &rec), 0);
  EXPECT_EQ(rec.ModePrss, -1);
  EXPECT_EQ(rec.NoPrgLink, -1);
  // The mask compares these four bits alone; other flags may have any value.
  EXPECT_EQ(rec.FlgPrg & 0xF00u, 0xF00u);
  EXPECT_EQ(rec.TimeLmtPrg, 600);
}

TEST(PrssRecord, CommentIsCutAtACharacterBoundary) {
  // 63 single bytes and a double-byte character: the character does not fit.
  const QString text = QString(63, u'a') + QString::fromUtf8("漢");
  SPrssPrg rec;
  std::memset(&rec, 0, sizeof rec);
  // 63 + 2 bytes is one too many. Byte 63 must stay zero, since a lone first half would be read
  // back as a broken character.
  SetPrssCmnt(&rec, text);
  EXPECT_EQ(rec.Cmnt[62], 'a');
  EXPECT_EQ(rec.Cmnt[63], 0);
  EXPECT_EQ(PrssCmntText(rec), QString(63, u'a'));
  // 62 bytes and the character: exactly 64.
  SetPrssCmnt(&rec, QString(62, u'a') + QString::fromUtf8("漢x"));
  // The record is now full, with no zero after the text, so reading it has to stop at 64 bytes by
  // itself. The "x" is dropped.
  EXPECT_EQ(PrssCmntText(rec), QString(62, u'a') + QString::fromUtf8("漢"));
  // Both cuts above count on this character taking two bytes in the code page.
  EXPECT_EQ(EncodeText(QString::fromUtf8("漢")).size(), 2);
}

TEST(PrssLimits, FromTheAxis) {
  struct Case {
    const char* name;
    int mode;
    bool dist;  // judgement by distance
    int item;
    int32_t max, min, init;
  };
  // PosMax = (30000 - 15) * 10, PosMin = (-30 + 15) * 10, span 300,000.
  const Case cases[] = {
      {"origin", 1, false, 3, 299850, -150, 0},
      {"press end, mode 1", 1, false, 34, 299850, -150, 299850},
      {"press end, mode 2: a distance", 2, false, 34, 300000, 1, 300000},
      {"switch position, mode 6", 6, false, 38, 300000, 1, 300000},
      {"judgement by distance", 1, true, 11, 300000, -300000, 0},
      {"load upper: 110 % of MXPF", 1, false, 13, 550001, 0, 0},
      {"load lower: 100 %", 1, false, 14, 500001, 0, 0},
      {"depress end load: LCAP / 20", 1, false, 45, 500001, 100, 500001},
      {"explore end load", 1, false, 27, 500001, 1, 50000},
      {"switch speed: MINV or 100", 1, false, 39, 5000, 1, 100},
      {"approach deceleration", 1, false, 19, 90, 1, 30},
      {"return on alarm: FPRS bit 0", 1, false, 4, 0, 0, 1},
      {"program allowed time", 1, false, 8, 9999, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table tb(c.mode);
    // The flag is set directly in the record, after the limits were worked out for judgement by
    // position, so SetPrssItemLmt has to run again before they are read.
    if (c.dist) tb.t.Rec[0].FlgPrg |= kPrgFlgJdgDist;
    tb.t.SetPrssItemLmt(0, c.mode);
    EXPECT_EQ(tb.t.Lmt[0][c.item].Max, c.max);
    EXPECT_EQ(tb.t.Lmt[0][c.item].Min, c.min);
    EXPECT_EQ(tb.t.Init[0][c.item], c.init);
  }
}

TEST(PrssLimits, WithoutAnAxis) {
  Table tb(2, false);
  // Mode 2 takes the press end as a distance, so its minimum is 1 even with no axis to ask.
  EXPECT_EQ(tb.t.Lmt[0][34].Min, 1);
  EXPECT_EQ(tb.t.Init[0][38], 1);
  EXPECT_EQ(tb.t.Lmt[0][3].Max, 9999999);
  EXPECT_EQ(tb.t.Init[0][8], 600);
  EXPECT_EQ(tb.t.Init[0][24], 100);
}

TEST(PrssCells, ActiveCells) {
  Table tb(1);
  CPrssPrgTbl& t = tb.t;
  EXPECT_TRUE(t.IsPrssCellActive(1, kPiMode));   // empty program: only its mode
  EXPECT_FALSE(t.IsPrssCellActive(1, kPiCmnt));
  t.ChooseMode(2, 0);
  EXPECT_TRUE(t.IsPrssCellActive(2, kPiCmnt));   // mode 0: mode and comment
  EXPECT_FALSE(t.IsPrssCellActive(2, kPiOrg));
  t.Toggle(0, kPiAprchOn);                        // approach off
  for (int i = 17; i <= 21; ++i) EXPECT_FALSE(t.IsPrssCellActive(0, i)) << i;
  // The switch of a stage that is off stays active; otherwise the stage could not be turned on
  // again.
  EXPECT_TRUE(t.IsPrssCellActive(0, kPiAprchOn));
  EXPECT_TRUE(t.IsPrssCellActive(0, 24));
}

TEST(PrssCells, CellCheck) {
  struct Case {
    const char* text;
    int item;
    int code;
    const char* shown;
  };
  // A readable number is rewritten with the item's decimals even when it is out of range, while
  // unreadable text stays as typed. "-0.16" becomes -160, below -150, and gives 260; "299.851"
  // becomes 299851, above 299850, and gives 261. A comma counts as the decimal point.
  const Case cases[] = {
      {"1", kPiOrg, 0, "1.000"},      {" 2,5 ", kPiOrg, 0, "2.500"},   {"", kPiOrg, 290, ""},
      {"1.2.3", kPiOrg, 290, "1.2.3"}, {"-0.16", kPiOrg, 260, "-0.160"}, {"299.851", kPiOrg, 261, "299.851"},
      {"0.00", 18, 260, "0.00"},       {"1e99", 13, 290, "1e99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Table tb(1);
    tb.t.Cell[0][c.item] = c.text;
    EXPECT_EQ(tb.t.ChkPrssCell(0, c.item), c.code);
    EXPECT_EQ(tb.t.Cell[0][c.item], c.shown);
  }
  CPrssPrgTbl empty(true, 1);
  EXPECT_EQ(empty.ChkPrssCell(0, kPiOrg), 0);  // an empty program always passes
}

TEST(PrssCells, ProgramCheck) {
  struct Case {
    const char* name;
    int mode;
    const char* aprchEnd;
    const char* explLmt;
    const char* prssEnd;
    int code, item;
  };
  // The approach end must lie below the explore limit (297), and the press end may not lie below
  // the explore limit (299) or the origin (300). With 20, 30 and 20 the first rule holds, but the
  // press end is under 30, hence 299. An approach end of -1 is outside its cell's range, yet the
  // answer is 300: cell ranges are not reported here.
  const Case cases[] = {
      {"in order", 1, "5", "10", "20", 0, -1},
      {"approach end = explore limit: strict", 1, "10", "10", "20", 297, kPiAprchEnd},
      {"press end = explore limit allowed", 1, "5", "20", "20", 0, -1},
      {"press end < explore limit", 1, "5", "20", "19.999", 299, kPiPrssEnd},
      {"press end = approach end allowed", 1, "20", "30", "20", 299, kPiPrssEnd},
      {"press end below origin", 1, "-1", "-0.1", "-0.001", 300, kPiPrssEnd},
      {"mode 2 skips the order checks", 2, "5", "20", "1", 0, -1},
      {"empty approach end", 1, "", "20", "30", 290, kPiAprchEnd},
      {"empty press end", 1, "5", "20", "", 290, kPiPrssEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table tb(c.mode);
    CPrssPrgTbl& t = tb.t;
    t.Cell[0][kPiOrg] = "0";
    t.Cell[0][kPiAprchEnd] = c.aprchEnd;
    t.Cell[0][kPiExplLmt] = c.explLmt;
    t.Cell[0][kPiPrssEnd] = c.prssEnd;
    // Starts at a value no case expects, so the -1 of a passing program must have been written by
    // the check.
    int at = -2;
    EXPECT_EQ(t.ChkPrssPrg(0, &at), c.code);
    EXPECT_EQ(at, c.item);
  }
  // Judgement limits, positions and distances.
  Table tb(1);
  CPrssPrgTbl& t = tb.t;
  t.Cell[0][kPiAprchEnd] = "5";
  t.Cell[0][kPiExplLmt] = "10";
  t.Cell[0][kPiPrssEnd] = "20";
  t.Cell[0][kPiJdgPosMax] = "1";
  t.Cell[0][kPiJdgPosMin] = "2";
  // An upper limit of 1 under a lower limit of 2 gives 301 for positions; after the toggle the
  // same two cells are judged as distances and give 302.
  EXPECT_EQ(t.ChkPrssPrg(0), 301);
  t.Toggle(0, kPiJdgKind);
  EXPECT_EQ(t.ChkPrssPrg(0), 302);
  // Equal limits pass, which leaves the load pair as the only fault: a lower limit of 0.01 over an
  // upper one still at its initial 0.
  t.Cell[0][kPiJdgPosMin] = "1";
  t.Cell[0][kPiJdgLoadMin] = "0.01";
  EXPECT_EQ(t.ChkPrssPrg(0), 303);
}

TEST(PrssCells, ModesOffered) {
  for (bool pme0 : {true, false}) {
    SCOPED_TRACE(pme0 ? "PME0 0x3FF" : "no PME0");
    Table tb(1);
    // Dropped after the table was set up, so the check has to look at the axis when it runs.
    // Without the item, modes 1 to 8 pass and 9 is refused.
    if (!pme0) tb.axis.Drop(mi::PME0);
    CPrssPrgTbl& t = tb.t;
    t.Cell[0][kPiAprchEnd] = "5";
    t.Cell[0][kPiExplLmt] = "10";
    t.Cell[0][kPiPrssEnd] = "20";
    for (int m = 1; m <= 9; ++m) {
      // Set directly, not through ChooseMode, so the three positions typed above stay as they are.
      t.Mode[0] = m;
      const int want = (m == 9 && !pme0) ? 290 : 0;
      EXPECT_EQ(t.ChkPrssPrg(0), want) << "mode " << m;
    }
  }
  Table tb(1);
  // Bit n offers mode n: 0x0F has bits 0 to 3, so mode 5 is refused and the mode cell is named.
  tb.axis.Set(mi::PME0, 0x0F);  // modes 0..3
  tb.t.Mode[0] = 5;
  int at = -1;
  EXPECT_EQ(tb.t.ChkPrssPrg(0, &at), 290);
  EXPECT_EQ(at, kPiMode);
}

TEST(PrssCells, CommitAndMarks) {
  Table tb(1);
  CPrssPrgTbl& t = tb.t;
  t.ClearPrssCellChg();
  const QString start = t.Cell[0][kPiOrg];
  // The check trims and formats the text before it is compared with the old one, so an added space
  // is no change and leaves no mark.
  t.Cell[0][kPiOrg] = " " + start;
  EXPECT_EQ(t.CommitPrssCell(0, kPiOrg, start), 0);
  EXPECT_FALSE(t.AnyChg);  // the same text
  t.Cell[0][kPiOrg] = "1";
  EXPECT_EQ(t.CommitPrssCell(0, kPiOrg, start), 0);
  EXPECT_EQ(t.Cell[0][kPiOrg], "1.000");
  EXPECT_TRUE(t.Chg[0][kPiOrg]);
  // 9999 is above the origin's maximum of 299.850. Unlike ChkPrssCell, which leaves the failing
  // text in the cell, the commit puts the old text back.
  t.Cell[0][kPiOrg] = "9999";
  EXPECT_EQ(t.CommitPrssCell(0, kPiOrg, "1.000"), 261);
  EXPECT_EQ(t.Cell[0][kPiOrg], "1.000");
}

TEST(PrssCells, ChoosingAModeFillsInitialValues) {
  FakePrssAxis axis;
  CPrssPrgTbl t(true, 2);
  t.SetAxis(&axis);
  EXPECT_TRUE(t.ChooseMode(1, 3));
  EXPECT_EQ(t.Cell[1][17], "100.00");  // VCMD
  EXPECT_EQ(t.Cell[1][8], "60.0");
  EXPECT_TRUE(t.Chg[1][17]);
  EXPECT_TRUE(t.Chg[1][kPiMode]);
  EXPECT_FALSE(t.Chg[1][15]);  // a header row
  EXPECT_EQ(t.Cell[1][kPiMode], "3");
  EXPECT_EQ(t.Cell[1][kPiLink], t.ChoiceText(1, kPiLink));
  // Choosing the mode a program already has reports no change.
  EXPECT_FALSE(t.ChooseMode(1, 3));
}

}  // namespace
}  // namespace tavi
