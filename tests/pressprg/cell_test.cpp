// The single program editor's cells without a window: the limits and
// defaults with and without an axis, the cell check, the cross checks, the
// commit of a typed cell, the combined acceleration row and the key moves.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "press/prg/PrgCell.h"
#include "tests/press/PrssTestUtil.h"

namespace tavi {
namespace {

using test::FakePrssAxis;

// The fake axis: P+ = (30000 - 15) * 10, P- = (-30 + 15) * 10.
constexpr int32_t kPosMax = 299850, kPosMin = -150, kSpan = kPosMax - kPosMin;

// A program in mode `mode` whose cells hold their defaults, as after the
// first mode choice of an empty program.
struct Editor {
  explicit Editor(int mode = 1, bool online = true, bool withAxis = true)
      : e(online, withAxis ? &axis : nullptr) {
    // The record is set to no mode before ChooseMode runs and gets the chosen mode only
    // afterwards, so the choice starts from an empty program.
    e.Prg.ModePrss = -1;
    e.ChooseMode(mode, true);
    e.Prg.ModePrss = static_cast<int16_t>(mode);
  }
  // Types text into a cell and commits it (as Enter does).
  int Type(int g, int row, const QString& text, const std::function<bool()>& ask = {}) {
    // The cell is selected first, since KeyDown gets the group but no row. Enter therefore commits
    // whichever cell of the group is selected.
    e.SelectCell(g, row);
    e.Text[g][row] = text;
    // A returned 0 does not prove that the text was taken: the combined acceleration row also
    // gives 0 when ask answers no and the old text comes back.
    int code = 0;
    bool eat = false;
    e.KeyDown(g, kKeyEnter, &code, &eat, ask);
    return code;
  }
  // Must stay declared before e: members are constructed in this order, and e is built with a
  // pointer to the axis.
  FakePrssAxis axis;
  CPrgEdit e;
};

TEST(PrgCell, FileEditorDefaultsAndStaticRanges) {
  Editor ed(1, false, false);
  const CPrgEdit& e = ed.e;
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      if (!IsPrgCell(g, r)) continue;
      SCOPED_TRACE(testing::Message() << "cell " << g << "," << r);
      // Defaults are whole numbers in the cell's smallest unit. 100 shows as "1.00" in a cell of
      // two decimals, 600 as "60.0" in a cell of one.
      const bool hundred = (g == kGrdExplore && r == 0) || (g == kGrdPress && r == 9);
      const bool sixHundred = g == kGrdSetTime && r == 1;
      EXPECT_EQ(e.Dflt[g][r], hundred ? 100 : sixHundred ? 600 : 0);
      EXPECT_EQ(e.Lmt[g][r].Max, PrgCellTbl[g][r].Max);
      EXPECT_EQ(e.Lmt[g][r].Min, PrgCellTbl[g][r].Min);
    }
  }
  EXPECT_EQ(e.Text[kGrdExplore][0], "1.00");
  EXPECT_EQ(e.Text[kGrdSetTime][1], "60.0");
}

TEST(PrgCell, DistanceModesAndJudgement) {
  struct Case {
    int mode;
    bool axis;
    int32_t max, min;
  };
  // With the axis, modes 2 and 6 take a distance from 1 to the whole travel, 299850 + 150 =
  // 300000, while mode 1 takes a position between the axis limits. Without it the wide static
  // range stands, but mode 2 still starts at 1, so a distance of 0 is out of range there too.
  const Case cases[] = {
      {2, true, kSpan, 1}, {6, true, kSpan, 1}, {1, true, kPosMax, kPosMin},
      {2, false, 9999999, 1}, {5, false, 9999999, -9999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " axis " << c.axis);
    Editor ed(c.mode, true, c.axis);
    for (int r : {4, 8}) {
      EXPECT_EQ(ed.e.Lmt[kGrdPress][r].Max, c.max);
      EXPECT_EQ(ed.e.Lmt[kGrdPress][r].Min, c.min);
    }
  }
  // The distance judgement accepts -span .. span, one beyond is refused.
  Editor ed(1);
  ed.e.JdgDist = true;
  // The limits depend on JdgDist, which was assigned directly, so they are worked out again before
  // anything is typed.
  ed.e.SetLmtCell();
  EXPECT_EQ(ed.Type(kGrdJudge, 1, "-300.000"), 0);
  EXPECT_EQ(ed.Type(kGrdJudge, 0, "300.000"), 0);
  // 300.001 is 300001 thousandths, one above the span of 300000. Too large gives 261 and too small
  // gives 260.
  EXPECT_EQ(ed.Type(kGrdJudge, 0, "300.001"), 261);
  EXPECT_EQ(ed.Type(kGrdJudge, 1, "-300.001"), 260);
  EXPECT_EQ(PrgCellLabel(kGrdJudge, 0, 1, true), MsgText(1393));
  EXPECT_EQ(PrgCellLabel(kGrdPress, 4, 2, false), QStringLiteral(u"終了距離[mm]"));
  EXPECT_EQ(PrgCellLabel(kGrdPress, 8, 6, false), QStringLiteral(u"速度切替距離[mm]"));
  EXPECT_EQ(PrgCellLabel(kGrdPress, 3, 8, false), QStringLiteral(u"目標増分荷重[N]"));
}

TEST(PrgCell, OnlineDefaultsFromTheAxis) {
  Editor ed(2);
  const CPrgEdit& e = ed.e;
  EXPECT_EQ(e.Dflt[kGrdApproach][0], 10000);  // VCMD
  EXPECT_EQ(e.Dflt[kGrdReturn][2], 30);       // ACMD
  EXPECT_EQ(e.Dflt[kGrdSetTime][2], 30);
  EXPECT_EQ(e.Dflt[kGrdExplore][3], 50000);   // MXPF / 10, truncated
  EXPECT_EQ(e.Dflt[kGrdExplore][4], kPosMax);
  EXPECT_EQ(e.Dflt[kGrdPress][4], kSpan);     // a distance in mode 2
  EXPECT_EQ(e.Dflt[kGrdPress][9], 100);       // the larger of MINV and 100
  EXPECT_EQ(e.Dflt[0][7], 1);                 // FPRS bit 0
  // 2019 / 20 is 100.95, cut to 100 by the integer division; a rounded limit of 101 would fail
  // here.
  EXPECT_EQ(e.Lmt[kGrdDepress][3].Min, 2019 / 20);
  // Multiplying first matters: 5500011 / 10 gives 550001, whereas dividing first would give 50000
  // * 11 = 550000.
  EXPECT_EQ(e.Lmt[kGrdJudge][2].Max, 500001 * 11 / 10);
}

TEST(PrgCell, RelationCodes) {
  struct Case {
    const char* name;
    int mode;
    std::function<void(CPrgEdit&)> set;
    int code;
  };
  // Captures by value because the returned function outlives this call. The text pointer stays
  // valid as the cases pass string literals.
  const auto cell = [](int g, int r, const char* t) { return [=](CPrgEdit& e) { e.Text[g][r] = t; }; };
  const Case cases[] = {
      {"defaults pass", 1, [](CPrgEdit&) {}, 0},
      {"press end before origin", 1, [](CPrgEdit& e) { e.Text[0][0] = "300.000"; e.Stage[0] = e.Stage[1] = false; }, 300},
      {"approach end past explore limit", 1, cell(1, 3, "299.850"), 297},
      {"press end before approach end", 1, [](CPrgEdit& e) { e.Text[1][3] = "10.000"; e.Text[3][4] = "5.000"; e.Text[2][4] = "20.000"; }, 298},
      {"press end before explore limit", 1, [](CPrgEdit& e) { e.Text[1][3] = "1.000"; e.Text[2][4] = "20.000"; e.Text[3][4] = "10.000"; }, 299},
      {"distance mode skips the order", 2, [](CPrgEdit& e) { e.Text[1][3] = "10.000"; e.Text[2][4] = "20.000"; e.Text[3][4] = "1.000"; }, 0},
      {"position judgement", 1, cell(6, 1, "1.000"), 301},
      {"distance judgement", 1, [](CPrgEdit& e) { e.JdgDist = true; e.Text[6][1] = "1.000"; }, 302},
      {"load judgement", 1, cell(6, 3, "0.01"), 303},
      {"wait not below the program time", 1, [](CPrgEdit& e) { e.Text[7][0] = "60.0"; }, 290},
      {"program time 0 lets any wait pass", 1, [](CPrgEdit& e) { e.Text[7][0] = "99.0"; e.Text[7][1] = "0.0"; }, 0},
      {"an empty cell", 1, cell(6, 2, " "), 290},
      {"mode the axis does not offer", 1, [](CPrgEdit& e) { e.ModePrss = 9; }, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed(c.mode);
    // Bit n offers mode n, so 0x1FF offers modes 0 to 8. Mode 8 would pass, and the last case's
    // mode 9 is refused with 290.
    ed.axis.Set(mi::PME0, 0x1FF);
    // The defaults put the explore limit and press end at P+; order them.
    ed.e.Text[1][3] = "1.000";
    ed.e.Text[2][4] = "2.000";
    ed.e.Text[3][4] = "3.000";
    // The case's change comes after the ordered values 1, 2 and 3 mm, so that it can replace them
    // and break just the relation it is about.
    c.set(ed.e);
    EXPECT_EQ(ed.e.ChkPrgRelation(), c.code);
  }
}

TEST(PrgCell, CommitNormalisesMarksAndMoves) {
  Editor ed(1);
  CPrgEdit& e = ed.e;
  e.DspMode = 1;  // rows 1 and 2 of the approach are hidden
  EXPECT_EQ(ed.Type(kGrdApproach, 0, "1.5"), 0);
  EXPECT_EQ(e.Text[kGrdApproach][0], "1.50");
  EXPECT_TRUE(e.Chg[kGrdApproach][0]);
  EXPECT_TRUE(e.FlgChg);
  EXPECT_EQ(e.Edit[kGrdApproach].Row, 3);  // the next shown row

  // One unit above the maximum (MAXV 1000.00 mm/s): 0x105, the old text.
  e.ClearChgMark();
  // 1000.01 is 100001 hundredths against a maximum of 100000. 0x105 is 261, the same code as for a
  // judgement cell above its maximum.
  EXPECT_EQ(ed.Type(kGrdApproach, 0, "1000.01"), 0x105);
  EXPECT_EQ(e.Text[kGrdApproach][0], "1.50");
  EXPECT_EQ(e.Edit[kGrdApproach].Row, 0);
  // The marks of the accepted edit were cleared before, so this shows that a refused text sets
  // none.
  EXPECT_FALSE(e.FlgChg);

  // Emptied and left: restored without a code.
  e.SelectCell(kGrdApproach, 0);
  e.Text[kGrdApproach][0] = "";
  // Starts at -1 so that the 0 below is known to come from SelectCell, which commits the cell
  // being left.
  int code = -1;
  e.SelectCell(kGrdApproach, 3, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(e.Text[kGrdApproach][0], "1.50");
  EXPECT_FALSE(e.FlgChg);

  // Not a number: 290.
  EXPECT_EQ(ed.Type(kGrdApproach, 0, "1.2.3"), 290);
}

TEST(PrgCell, CombinedAccelerationRow) {
  Editor ed(1);
  CPrgEdit& e = ed.e;
  e.DspMode = 1;
  // Every stage's own values, the press's unlike the others.
  for (int g = kGrdApproach; g <= kGrdReturn; ++g) e.Text[g][1] = e.Text[g][2] = "0.50";
  e.Text[kGrdPress][1] = "0.60";
  ASSERT_TRUE(e.IsAdcIndiv());
  // The stage cells were written directly, so the combined cell is filled by hand. Stages that
  // differ give "*" instead of a number.
  e.Text[kGrdSetTime][2] = e.CombinedText();
  ASSERT_EQ(e.Text[kGrdSetTime][2], "*");

  int asked = 0;
  // Declining is no error: the code is 0, the "*" comes back and the stages keep their own values.
  EXPECT_EQ(ed.Type(kGrdSetTime, 2, "0.3", [&] { ++asked; return false; }), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(e.Text[kGrdSetTime][2], "*");
  EXPECT_EQ(e.Text[kGrdExplore][2], "0.50");
  EXPECT_FALSE(e.FlgChg);

  EXPECT_EQ(ed.Type(kGrdSetTime, 2, "0.30", [&] { ++asked; return true; }), 0);
  EXPECT_EQ(asked, 2);
  int marked = 0;
  for (int g = kGrdApproach; g <= kGrdReturn; ++g) {
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(e.Text[g][r], "0.30");
      marked += e.Chg[g][r];
    }
  }
  // Five stages with two acceleration rows each, the press's 0.60 overwritten like the others'
  // 0.50.
  EXPECT_EQ(marked, 10);
  EXPECT_FALSE(e.IsAdcIndiv());
  EXPECT_EQ(e.CombinedText(), "0.30");
}

TEST(PrgCell, PageKeysAndTyping) {
  Editor ed(1);
  CPrgEdit& e = ed.e;
  struct Case {
    int dsp;
    PrgKey key;
    bool typing;
    int from, to;
  };
  // The moves pass over rows the view hides: Down from row 0 reaches 3 in view 0 but 1 in view 2.
  // While a text is being typed, PgDn stays on its row.
  const Case cases[] = {
      {0, kKeyPgDn, false, 0, 5}, {1, kKeyPgDn, false, 0, 9}, {2, kKeyPgDn, false, 0, 9},
      {1, kKeyPgDn, true, 0, 0},  {1, kKeyPgUp, false, 9, 0}, {0, kKeyDown, false, 0, 3},
      {2, kKeyDown, false, 0, 1}, {0, kKeyUp, false, 3, 0},   {0, kKeyUp, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.dsp << " key " << c.key << " from " << c.from);
    e.DspMode = c.dsp;
    e.SelectCell(kGrdPress, c.from);
    e.Edit[kGrdPress].FlgEdit = c.typing;
    bool eat = false;
    EXPECT_EQ(e.KeyDown(kGrdPress, c.key, nullptr, &eat), c.to);
    // The key is eaten even when the row does not change, as for Up on row 0 or PgDn while typing.
    EXPECT_TRUE(eat);
    // The cases share one editor, so a typing state left on would carry over into the next case's
    // SelectCell.
    e.Edit[kGrdPress].FlgEdit = false;
  }
}

TEST(PrgCell, HiddenItemsAndRecord) {
  Editor ed(1);
  CPrgEdit& e = ed.e;
  EXPECT_FALSE(e.IsHideItemChg());
  e.Text[kGrdPress][9] = "2.00";  // hidden in the simple view, differs
  EXPECT_TRUE(e.IsHideItemChg());
  // Back to the default, so that the gain alone makes the next check true.
  e.Text[kGrdPress][9] = PrssNumText(e.Dflt[kGrdPress][9], 2);
  e.Gain = 2;
  EXPECT_TRUE(e.IsHideItemChg());

  e.Link = 7;
  e.Stage[1] = false;
  e.Text[0][0] = "-1.5";
  SetPrssCmnt(&e.Prg, QStringLiteral(u"ｺﾒﾝﾄ"));
  ASSERT_EQ(e.CellsToPrgRec(), 0);
  EXPECT_EQ(e.Prg.PosOrg, -1500);
  EXPECT_EQ(e.Prg.NoPrgLink, 7);
  // Stage[1] is off and adds no flag. The gain is a number, not a flag: 2 is shifted into its own
  // bits of the same word.
  EXPECT_EQ(e.Prg.FlgPrg, kPrgFlgAprch | kPrgFlgDprs | kPrgFlgRtrn | kPrgFlgNoRtrn | (2u << kPrgFlgGainShift));
  EXPECT_EQ(e.Prg.AccPrss, 30);
  EXPECT_EQ(PrssCmntText(e.Prg), QStringLiteral(u"ｺﾒﾝﾄ"));

  CPrgEdit back(true, &ed.axis);
  back.Prg = e.Prg;
  back.PrgRecToCells();
  EXPECT_EQ(back.ModePrss, 1);
  // The record carries the number -1500, not the typed "-1.5", so the text returns with three
  // decimals.
  EXPECT_EQ(back.Text[0][0], "-1.500");
  EXPECT_FALSE(back.Stage[1]);
  EXPECT_EQ(back.Link, 7);
  // A mode the axis does not offer shows none.
  ed.axis.Set(mi::PME0, 0x1);
  // 0x1 offers mode 0 alone, while the record still holds mode 1.
  back.PrgRecToCells();
  EXPECT_EQ(back.ModePrss, -1);

  int bg = -1, br = -1;
  e.Text[kGrdReturn][2] = "x";
  // The cell that cannot be converted is reported by group and row; both start at -1, which is no
  // cell.
  EXPECT_EQ(e.CellsToPrgRec(&bg, &br), -1);
  EXPECT_EQ(bg, kGrdReturn);
  EXPECT_EQ(br, 2);
}

TEST(PrgCell, FocusLightsTheStage) {
  struct Case {
    int g;
    bool enter, depress;
    int setTimeRow;
    std::vector<SStgDraw> draws;
  };
  // Entering a grid does not always light its stage: in the set time grid row 0 draws stage 7 red,
  // row 1 draws it black. With depress off, the judge grid draws shape 4 silver.
  const Case cases[] = {
      {kGrdPosHome, true, true, 0, {{kStgOpLbl, 0, kStgRed}, {kStgOpLineOrg, 0, kStgRed}}},
      {kGrdPress, false, true, 0, {{kStgOpLbl, 3, kStgBlack}, {kStgOpShape, 3, kStgBlack}, {kStgOpLbl, 8, kStgBlack}, {kStgOpShape, 8, kStgBlack}}},
      {kGrdJudge, true, false, 0, {{kStgOpJudge, 6, kStgRed}, {kStgOpShape, 3, kStgBlack}, {kStgOpShape, 8, kStgBlack}, {kStgOpShape, 4, kStgSilver}}},
      {kGrdSetTime, true, true, 1, {{kStgOpLbl, 7, kStgBlack}, {kStgOpShape, 7, kStgBlack}}},
      {kGrdSetTime, true, true, 0, {{kStgOpLbl, 7, kStgRed}, {kStgOpShape, 7, kStgRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.g);
    SStgDraw out[8];
    const int n = StgFocusDraw(c.g, c.enter, c.depress, c.setTimeRow, out);
    // Compares the count and the order of the draws as well as their contents; entries of out past
    // n are not looked at.
    EXPECT_EQ(std::vector<SStgDraw>(out, out + n), c.draws);
  }
}

TEST(PrgCell, ModeListAndPositionRows) {
  FakePrssAxis axis;
  // Bits 0, 1, 5 and 9 are set, which gives four modes with 9 as the last.
  axis.Set(mi::PME0, 0b1000100011);
  int m[10];
  EXPECT_EQ(PrgModeList(&axis, true, m), 4);
  EXPECT_EQ(m[3], 9);
  axis.Drop(mi::PME0);
  // An axis that lacks the item gets nine modes, an editor without an axis ten, which is the size
  // m needs.
  EXPECT_EQ(PrgModeList(&axis, true, m), 9);
  EXPECT_EQ(PrgModeList(nullptr, false, m), 10);
  EXPECT_TRUE(IsPrgPosRow(kGrdPress, 8, 2, false));
  EXPECT_FALSE(IsPrgPosRow(kGrdPress, 3, 1, false));
  EXPECT_FALSE(IsPrgPosRow(kGrdSetTime, 0, 1, false));
}

}  // namespace
}  // namespace tavi
