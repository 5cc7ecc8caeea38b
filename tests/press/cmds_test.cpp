// The table's editing commands without widgets: copying and pasting a
// whole program, setting all accelerations, taking a position into a cell
// and finding an empty cell before a file is written.
#include <gtest/gtest.h>

#include <cstring>

#include "press/PrssPrgCmds.h"
#include "tests/press/PrssTestUtil.h"

namespace tavi {
namespace {

using test::FakePrssAxis;

struct Tbl {
  Tbl() : t(true, 4) {
    t.SetAxis(&axis);
    t.SetAllLmt();
    t.ChooseMode(0, 1);
    t.ChooseMode(2, 3);
    t.ChooseLink(2, 1);
    t.SetComment(2, QStringLiteral("ﾃｽﾄ"));
    t.Cell[2][kPiOrg] = "12.345";
    t.Toggle(2, kPiDprsOn);
    t.ClearPrssCellChg();
  }
  FakePrssAxis axis;
  CPrssPrgTbl t;
};

TEST(PrssClip, EmptyProgramPastedOverADefinedOne) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  CPrssPrgClip clip;
  clip.Copy(t, 1);  // program 1 is empty
  ASSERT_TRUE(clip.Available());
  EXPECT_TRUE(clip.Paste(t, 2));
  EXPECT_FALSE(clip.Available()) << "one copy pastes once";
  EXPECT_EQ(t.Mode[2], -1);
  EXPECT_EQ(t.Link[2], 0);
  EXPECT_EQ(t.Gain[2], 0);
  EXPECT_FALSE(t.SwAprch[2] || t.SwExpl[2] || t.SwDprs[2] || t.SwRtrn[2] || t.SwNoRtrn[2] || t.SwJdgDist[2]);
  EXPECT_EQ(t.Cell[2][kPiCmnt], "");
  EXPECT_EQ(t.Cell[2][kPiOrg], "");
  EXPECT_EQ(t.Rec[2].Cmnt[0], 0);
  for (int i = 0; i < kQntPrssItem; ++i) EXPECT_TRUE(t.Chg[2][i]) << i;
  EXPECT_TRUE(t.AnyChg);
  EXPECT_FALSE(clip.Paste(t, 3)) << "spent";
}

TEST(PrssClip, DefinedProgramPastedOverAnEmptyOne) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  CPrssPrgClip clip;
  clip.Copy(t, 2);
  // Empty over empty does nothing, but the defined copy pastes into 3.
  EXPECT_TRUE(clip.Paste(t, 3));
  EXPECT_EQ(t.Mode[3], 3);
  EXPECT_EQ(t.Link[3], 1);
  EXPECT_FALSE(t.SwDprs[3]);
  EXPECT_EQ(t.Cell[3][kPiOrg], "12.345");
  EXPECT_EQ(t.Cell[3][kPiCmnt], QStringLiteral("ﾃｽﾄ"));
  EXPECT_EQ(t.Cell[3][kPiMode], "3");
  EXPECT_EQ(t.Lmt[3][kPiOrg].Max, t.Lmt[2][kPiOrg].Max);
  EXPECT_TRUE(t.Chg[3][kPiCmnt] && t.Chg[3][50]);
  SPrssPrg a, b;
  ASSERT_EQ(t.CellsToRec(2, &a), 0);
  ASSERT_EQ(t.CellsToRec(3, &b), 0);
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));

  CPrssPrgClip empty;
  empty.Copy(t, 1);
  EXPECT_FALSE(empty.Paste(t, 1)) << "an empty program over an empty one";
  EXPECT_FALSE(t.Chg[1][kPiMode]);
}

TEST(PrssSetAll, ValueCheckedAgainstThePressAcceleration) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  const SPrssItemLmt& l = t.Lmt[0][31];
  struct Case {
    QString text;
    bool ok;
    QString formatted;
  };
  const Case cases[] = {
      {" 0.3 ", true, "0.30"},
      {PrssNumText(l.Max, l.Decimals), true, PrssNumText(l.Max, l.Decimals)},
      {PrssNumText(l.Max + 1, l.Decimals), false, {}},
      {PrssNumText(l.Min - 1, l.Decimals), false, {}},
      {"", false, {}},
      {"x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QString f;
    EXPECT_EQ(ChkPrssSetAllAdc(t, 0, c.text, &f), c.ok);
    if (c.ok) {
      EXPECT_EQ(f, c.formatted);
    }
  }
  // Every acceleration and deceleration cell, disabled stages too; the
  // cells already holding the value stay unmarked.
  t.Toggle(0, kPiExplOn);
  t.ClearPrssCellChg();
  t.Cell[0][19] = "0.25";
  EXPECT_EQ(SetPrssSetAllAdc(t, 0, "0.25"), 9);
  for (int item : kPrssAdcItems) {
    EXPECT_EQ(t.Cell[0][item], "0.25") << item;
    EXPECT_EQ(t.Chg[0][item], item != 19) << item;
  }
}

TEST(PrssSetAll, AboveTheMaximumDecelerationFailsTheWriteCheck) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  // The fake axis: MAXA 1.00 G, MAXD 0.90 G; the press acceleration allows
  // more than the deceleration.
  const int32_t accMax = t.Lmt[0][31].Max, dclMax = t.Lmt[0][32].Max;
  ASSERT_GT(accMax, dclMax);
  QString f;
  ASSERT_TRUE(ChkPrssSetAllAdc(t, 0, PrssNumText(accMax, 2), &f));
  SetPrssSetAllAdc(t, 0, f);
  EXPECT_EQ(t.ChkPrssCell(0, 32), 261);
}

TEST(PrssPosNow, TakenIntoTheCellAndChecked) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  EXPECT_EQ(TakePrssPosNow(t, 0, kPiOrg, 12345), 0);
  EXPECT_EQ(t.Cell[0][kPiOrg], "12.345");
  EXPECT_TRUE(t.Chg[0][kPiOrg]);
  const QString before = t.Cell[0][kPiOrg];
  EXPECT_EQ(TakePrssPosNow(t, 0, kPiOrg, t.Lmt[0][kPiOrg].Max + 1), 261);
  EXPECT_EQ(t.Cell[0][kPiOrg], before);
  for (int item : kPrssPosItems) EXPECT_TRUE(IsPrssPosItem(item));
  EXPECT_FALSE(IsPrssPosItem(kPiJdgLoadMax));
}

TEST(PrssEmptyCell, FoundOnlyInADefinedActiveProgram) {
  Tbl tb;
  CPrssPrgTbl& t = tb.t;
  int prg = -1, item = -1;
  EXPECT_FALSE(FindPrssEmptyCell(t, &prg, &item));
  t.Cell[1][kPiOrg] = "";  // empty program: not looked at
  t.ChooseMode(3, 0);      // mode 0: not looked at
  t.Cell[3][kPiOrg] = "";
  EXPECT_FALSE(FindPrssEmptyCell(t, &prg, &item));
  t.Cell[2][kPiJdgLoadMin] = " ";
  ASSERT_TRUE(FindPrssEmptyCell(t, &prg, &item));
  EXPECT_EQ(prg, 2);
  EXPECT_EQ(item, kPiJdgLoadMin);
}

}  // namespace
}  // namespace tavi
