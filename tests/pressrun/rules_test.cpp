// The status pass and the edit rules of the press run window.
#include <gtest/gtest.h>

#include <QPolygon>

#include "common/MsgText.h"
#include "press/run/SrvPrssMonit.h"
#include "press/run/SrvPrssRunRules.h"

namespace tavi {
namespace {

// The mode is the low byte of ppmn, so 0x3F09 gives 9 whatever the upper byte holds. The stage
// comes from ppst bits 8 to 14 as 1 to 7: bit 8 gives 1, bit 14 gives 7, and bits 10 and 12
// together give 3.
TEST(PrssRunRules, ModeAndStage) {
  struct Case {
    int32_t ppmn;
    uint16_t ppst;
    int mode, stage;
  } cases[] = {
      {0, 0, 0, 0},
      {10, 0, 0, 0},        // above 9
      {0x3F09, 0, 9, 0},
      {0x3F01, 1u << 8, 1, 1},
      {0x3F03, (1u << 10) | (1u << 12), 3, 3},  // two stage bits: the lower wins
      {0x3F03, 1u << 14, 3, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrssModeOf(c.ppmn), c.mode) << c.ppmn;
    EXPECT_EQ(PrssStageOf(c.ppst), c.stage) << c.ppst;
  }
  EXPECT_EQ(PrssModeText(0), QStringLiteral("--"));
  EXPECT_EQ(PrssModeText(9), MsgText(1568));
  EXPECT_EQ(PrssStageText(7), MsgText(1421));
}

TEST(PrssRunRules, StageColours) {
  // PrssStageColors fills one colour for each stage element, indexed by the kStg constants.
  uint32_t c[kQntStgElem];
  // Mode 0 or above 9: every element black, whatever the enables say.
  for (int32_t ppmn : {0x0000, 0x000A & 0xFF00}) {
    PrssStageColors(ppmn, 0, c);
    for (uint32_t v : c) EXPECT_EQ(v, kPrunBlack);
  }
  // Mode 3 with explore (bit 1) and standby (bit 5) not used, pressing.
  PrssStageColors(0x1D03, 1u << 10, c);
  // The upper byte of 0x1D03 holds the enables: 0x1D is 011101 in binary, with bits 1 and 5 clear,
  // so those two elements turn silver. Approach is enabled but not the current stage and stays
  // black; bit 10 lights the press element.
  EXPECT_EQ(c[kStgExplore], kPrunSilver);
  EXPECT_EQ(c[kStgStandby], kPrunSilver);
  EXPECT_EQ(c[kStgApproach], kPrunBlack);
  EXPECT_EQ(c[kStgPress], kPrunRed);
  EXPECT_EQ(c[kStgHome], kPrunBlack);
  // Two stage bits: only the lower one is lit.
  PrssStageColors(0x3F03, (1u << 8) | (1u << 13), c);
  // Bits 8 and 13 stand for stages 1 and 6; the return element, although enabled, must stay dark.
  EXPECT_EQ(c[kStgApproach], kPrunRed);
  EXPECT_EQ(c[kStgReturn], kPrunBlack);
}

TEST(PrssRunRules, AlarmAndCurrentTexts) {
  uint32_t bg = 0, fg = 0;
  // 0x7F and 0x80 are the two sides of the boundary: codes below 0x80 are shown yellow, those from
  // 0x80 on red with white text, and 0 means no alarm.
  AlmcColors(0x7F, &bg, &fg);
  EXPECT_EQ(bg, kPrunYellow);
  EXPECT_EQ(fg, kPrunBlack);
  AlmcColors(0x80, &bg, &fg);
  EXPECT_EQ(bg, kPrunRed);
  EXPECT_EQ(fg, kPrunWhite);
  AlmcColors(0, &bg, &fg);
  EXPECT_EQ(bg, kPrunWhite);
  // The code is written in hexadecimal, filled with zeros to three digits.
  EXPECT_EQ(AlmcText(0x0E8), QStringLiteral("0E8"));
  // A reference current of 0 cannot be divided by, so dashes are shown.
  EXPECT_EQ(CurRatioText(50, 0), QStringLiteral("--"));
  // The ratio is in percent without its sign: 150 of 1000 is 15.0, padded on the left to five
  // characters.
  EXPECT_EQ(CurRatioText(-150, 1000), QStringLiteral(" 15.0"));
}

// The second argument picks the panel, and panel n reads bit 2n for good and bit 2n + 1 for bad.
// Bit 3 is therefore bad for panel 1, and bits 4 and 5 belong to panel 2. With neither bit set the
// panel shows its plain title.
TEST(PrssRunRules, JudgementPanels) {
  EXPECT_EQ(PrssJudgePanel(0, 0).Text, MsgText(1264));
  EXPECT_EQ(PrssJudgePanel(1u << 0, 0).Bg, kPrunAqua);
  const SPrssJudge ng = PrssJudgePanel(1u << 3, 1);
  EXPECT_EQ(ng.Text, MsgText(1269));
  EXPECT_EQ(ng.Bg, kPrunRed);
  EXPECT_EQ(ng.Fg, kPrunWhite);
  EXPECT_EQ(PrssJudgePanel((1u << 4) | (1u << 5), 2).Text, MsgText(1271));  // OK is tested first
}

TEST(PrssRunRules, JudgementArrowJoinsTheThreePanels) {
  // Panels' middles at 10, 40 and 70 in a connector 20 pixels wide.
  const std::vector<QPoint> o = JudgeArrowOutline(20, 10, 40, 70);
  QPolygon poly;
  // A connector 20 wide has columns 0 to 19; a point outside them would be cut off when drawn.
  for (const QPoint& p : o) {
    poly << p;
    EXPECT_GE(p.x(), 0);
    EXPECT_LE(p.x(), 19);
  }
  EXPECT_EQ(o.front(), QPoint(0, 10));  // the head's tip touches the total panel
  const QRect box = poly.boundingRect();
  EXPECT_EQ(box.top(), 10 - 4);  // head 8 pixels high
  // The lowest point of the outline is one pixel below the middle of the last prong, so the prongs
  // are thin compared with the head.
  EXPECT_EQ(box.bottom(), 70 + 1);
  // Each prong reaches the panels' edge at its panel's middle; the bar joins them.
  for (int y : {10, 40, 70}) EXPECT_TRUE(poly.containsPoint(QPoint(1, y), Qt::OddEvenFill)) << y;
  // x = 18 lies in the upright bar, so it is filled at the prongs and also halfway between them,
  // at 25 and 55.
  for (int y : {10, 25, 40, 55, 70}) EXPECT_TRUE(poly.containsPoint(QPoint(18, y), Qt::OddEvenFill)) << y;
  // Between the prongs the connector is empty.
  for (int y : {25, 55}) EXPECT_FALSE(poly.containsPoint(QPoint(5, y), Qt::OddEvenFill)) << y;
  // Two pixels above the shaft's middle, x = 8 is still within the head while x = 12 is already
  // past its end, where only the thinner shaft remains.
  EXPECT_TRUE(poly.containsPoint(QPoint(8, 10 - 2), Qt::OddEvenFill));    // head, above the shaft
  EXPECT_FALSE(poly.containsPoint(QPoint(12, 10 - 2), Qt::OddEvenFill));  // the head is 10 long
}

// A quiet status that the tests below change field by field, so that each reported change can be
// traced to one assignment.
SPrssStat Idle() {
  SPrssStat s;
  s.POSS = 3;
  s.MCUR = 1000;
  s.DSS1 = 1u << 12;
  return s;
}

TEST(PrssStatDsp, OnlyChangesAfterTheFirstPass) {
  CPrssStatDsp d(2, false);
  SPrssStat s = Idle();
  // The first pass has nothing to compare with and reports everything; the same status again
  // reports nothing.
  EXPECT_EQ(d.Pass(s, 0, false), kChgAll);
  EXPECT_EQ(d.Pass(s, 80, false), 0u);
  // The third argument forces a full report although no field has changed.
  EXPECT_EQ(d.Pass(s, 160, true), kChgAll);
  s.PNOW = 12345;
  // Equality instead of a bit test: a new position must touch row 0 and nothing else. 12345 at the
  // two decimals given to the constructor reads 123.45.
  EXPECT_EQ(d.Pass(s, 240, false), ChgRow(0));
  EXPECT_EQ(d.View().Rows[0], QStringLiteral("123.45"));
  // Bit 1 marks the program as running and bit 9 is stage 2. The change bits are tested one by one
  // since further bits may be set with them.
  s.PPST = (1u << 1) | (1u << 9);
  s.PPMN = 0x3F02;
  const uint32_t c = d.Pass(s, 320, false);
  EXPECT_TRUE(c & kChgRunning);
  EXPECT_TRUE(c & kChgStage);
  EXPECT_TRUE(c & kChgMode);
  EXPECT_EQ(d.View().Stage, 2);
  EXPECT_EQ(d.View().StgColor[kStgExplore], kPrunRed);
  EXPECT_EQ(d.View().Rows[4], QStringLiteral("--"));  // the overload row is not fed
}

TEST(PrssStatDsp, LoadCellInvalidatedAndBack) {
  CPrssStatDsp d(2, true);
  SPrssStat s = Idle();
  s.FBFC = 12345;
  // Bit 1 of DSS1 gives row 3 its text, which must return unchanged after the invalidation below.
  s.DSS1 |= 1u << 1;
  d.Pass(s, 0, false);
  EXPECT_EQ(d.View().Rows[2], QStringLiteral("123.45"));
  EXPECT_EQ(d.View().Rows[3], MsgText(1063));
  s.STAT = 1u << 26;
  // STAT bit 26 replaces the contents of both load rows with the same text, although FBFC and DSS1
  // have not changed.
  EXPECT_EQ(d.Pass(s, 80, false), ChgRow(2) | ChgRow(3));
  EXPECT_EQ(d.View().Rows[2], MsgText(1513));
  EXPECT_EQ(d.View().Rows[3], MsgText(1513));
  // The bit staying set is no new change, so the rows are not redrawn on every pass.
  EXPECT_EQ(d.Pass(s, 160, false), 0u);
  // The bit clears with nothing else changed: both rows are refreshed.
  s.STAT = 0;
  EXPECT_EQ(d.Pass(s, 240, false), ChgRow(2) | ChgRow(3));
  EXPECT_EQ(d.View().Rows[2], QStringLiteral("123.45"));
  EXPECT_EQ(d.View().Rows[3], MsgText(1063));
}

TEST(PrssStatDsp, ProgramHomeGlyphBlinksNoFasterThan500Ms) {
  CPrssStatDsp d(2, false);
  SPrssStat s = Idle();
  d.Pass(s, 0, false);
  EXPECT_FALSE(d.View().PrgHomeGlyph);
  s.PPST = 1u << 4;  // program home moving
  d.Pass(s, 100, false);
  // The glyph appears on the very pass that sees the movement begin, without waiting for a blink
  // period.
  EXPECT_TRUE(d.View().PrgHomeGlyph);
  std::vector<uint32_t> toggles;
  bool last = true;
  // Steps of 10 ms are far finer than the blink period, so each toggle is caught close to the
  // moment it happens.
  for (uint32_t t = 110; t < 3000; t += 10) {
    d.Pass(s, t, false);
    if (d.View().PrgHomeGlyph != last) {
      toggles.push_back(t);
      last = d.View().PrgHomeGlyph;
    }
  }
  // Guards the loop below, which would pass with nothing to check if the glyph never blinked.
  ASSERT_GE(toggles.size(), 4u);
  // 100 is the time at which the glyph came on, so the first interval is measured as well.
  uint32_t prev = 100;
  for (uint32_t t : toggles) {
    EXPECT_GE(t - prev, kBlinkMs);
    prev = t;
  }
  s.PPST = 1u << 0;  // complete: stays on
  d.Pass(s, 3000, false);
  EXPECT_TRUE(d.View().PrgHomeGlyph);
  // A full second later, long enough for another toggle if the blinking had gone on.
  d.Pass(s, 4000, false);
  EXPECT_TRUE(d.View().PrgHomeGlyph);
}

TEST(PrssStatDsp, ServoGlyphBlinksWhileStatBit17) {
  CPrssStatDsp d(2, false);
  SPrssStat s = Idle();
  d.Pass(s, 0, false);
  EXPECT_TRUE(d.View().ServoGlyph);
  EXPECT_FALSE(d.View().ServoRed);
  s.STAT = 1u << 17;
  EXPECT_TRUE(d.Pass(s, 80, false) & kChgServo);
  EXPECT_TRUE(d.View().ServoRed);
  // The bit came at 80. At 400 only 320 ms have passed and the glyph is still on; at 600 it is 520
  // ms and the glyph has gone off.
  d.Pass(s, 400, false);
  EXPECT_TRUE(d.View().ServoGlyph);
  d.Pass(s, 600, false);
  EXPECT_FALSE(d.View().ServoGlyph);
  s.STAT = 0;
  // Only 50 ms after the glyph was last seen to go off, it must be back at once: the end of the
  // blinking does not wait for the period.
  d.Pass(s, 650, false);
  EXPECT_TRUE(d.View().ServoGlyph);
  EXPECT_FALSE(d.View().ServoRed);
}

TEST(PrssStatDsp, IndicatorsFromDsse) {
  CPrssStatDsp d(3, false);
  SPrssStat s = Idle();
  s.HasSpts = true;
  s.DSSE = (1u << 15) | (1u << 14) | (1u << 13) | (1u << 8);
  s.PPCT = 1u << 2;
  // A negative program number means none and is shown as dashes, while the negative position below
  // it keeps its sign: -1234 at three decimals is -1.234.
  s.POSS = -1;
  s.PNOW = -1234;
  d.Pass(s, 0, false);
  EXPECT_EQ(d.View().Emg, 546);
  EXPECT_EQ(d.View().Manu, 747);
  EXPECT_TRUE(d.View().ExplrDown);
  EXPECT_EQ(d.View().NoPrgrm, QStringLiteral("--"));
  EXPECT_EQ(d.View().Rows[0], QStringLiteral("-1.234"));
  s.DSSE = 1u << 14;
  d.Pass(s, 80, false);
  EXPECT_EQ(d.View().Emg, 545);
  EXPECT_EQ(d.View().Manu, 748);
  EXPECT_FALSE(d.View().Explr);
  // Without HasSpts the Manu indicator falls to 0 even though DSSE is the same as in the pass
  // before.
  s.HasSpts = false;
  d.Pass(s, 160, false);
  EXPECT_EQ(d.View().Manu, 0);
}

TEST(PrssEdtRules, LimitsKeysAndExit) {
  SEdtLmt l[kQntEdt];
  // The arguments are the lowest and highest speed, then the lower and upper position limit, all
  // in hundredths. Jog speed is capped at 10000 (100.00 mm/s) although the axis allows 20000.
  // Positions move 20 units inward and change to thousandths: (-100 + 20) * 10 = -800 and (15000 -
  // 20) * 10 = 149800.
  MakePrssEdtLmts(100, 20000, -100, 15000, l);
  EXPECT_EQ(l[kEdtJogVel].Max, 10000);
  EXPECT_EQ(l[kEdtDirctVel].Max, 20000);
  EXPECT_EQ(l[kEdtDirctPos].Min, -800);
  EXPECT_EQ(l[kEdtDirctPos].Max, 149800);
  EXPECT_EQ(l[kEdtDirctPos].Digits, 3);
  EXPECT_EQ(l[kEdtInchDist].Digits, 1);
  // A key is judged by the text it would produce at the caret. "30.0" takes a second decimal but
  // "30.00" no third, "100" takes no fourth digit, a minus is accepted only where the range goes
  // below zero, and backspace (8) passes.
  struct Key {
    int box;
    QString text;
    int sel;
    QChar key;
    bool ok;
  } keys[] = {
      {kEdtJogVel, "30.0", 4, u'5', true},   {kEdtJogVel, "30.00", 5, u'5', false},
      {kEdtJogVel, "", 0, u'-', false},      {kEdtDirctPos, "", 0, u'-', true},
      {kEdtJogVel, "100", 3, u'0', false},   {kEdtInchDist, "0.", 2, u'a', false},
      {kEdtInchDist, "0.12", 4, QChar(8), true},
  };
  for (const Key& k : keys)
    EXPECT_EQ(ChkKeyFrmt(l[k.box], k.key, k.text, k.sel, 0), k.ok) << k.text.toStdString() << " " << int(k.key.unicode());
  // On leaving the box the text is trimmed and written with the box's decimals. Empty, unreadable
  // or out-of-range input brings back the previous text; 0.5 is 50 in hundredths, below the
  // minimum of 100.
  EXPECT_EQ(EdtExitText(l[kEdtJogVel], " 12.5 ", "30.00"), QStringLiteral("12.50"));
  EXPECT_EQ(EdtExitText(l[kEdtJogVel], "", "30.00"), QStringLiteral("30.00"));
  EXPECT_EQ(EdtExitText(l[kEdtJogVel], "0.5", "30.00"), QStringLiteral("30.00"));  // below MINV
  EXPECT_EQ(EdtExitText(l[kEdtJogVel], "abc", "30.00"), QStringLiteral("30.00"));
  EXPECT_EQ(EdtExitText(l[kEdtInchDist], "1", "0.100"), QStringLiteral("1.000"));
}

TEST(PrssRecordingSave, FormatsFilterAndTitles) {
  // "Do not ask" counts only with a format chosen.
  struct Case {
    // Bit 0 is the "do not ask" choice and bits 1 and 2 are the formats. Alone, 1 becomes 0; with
    // a format, as in 3 or 5, it is kept, and formats without it (6) pass unchanged.
    uint32_t in, out;
  } cases[] = {{1, 0}, {0, 0}, {1 | 2, 1 | 2}, {1 | 4, 1 | 4}, {2 | 4, 2 | 4}};
  for (const Case& c : cases) EXPECT_EQ(PrssSaveOptions(c.in), c.out) << c.in;
  QString ext;
  EXPECT_EQ(PrssSaveFilter(true, true, &ext), MsgText(1492) + QStringLiteral("(*.psmks, *.csv)|*.psmks;*.csv"));
  // The default extension is that of the first format offered, so .csv is used only when .psmks is
  // not among them.
  EXPECT_EQ(ext, QStringLiteral(".psmks"));
  EXPECT_EQ(PrssSaveFilter(false, true, &ext), MsgText(1492) + QStringLiteral("(*.csv)|*.csv"));
  EXPECT_EQ(ext, QStringLiteral(".csv"));
  // A channel whose item has no text is named by its number.
  EXPECT_EQ(PrssSeriesTitle(2, -1), QStringLiteral("CH3"));
  // Channels are counted from 0 in the code but from 1 in the title, so channel 0 passes 1 to the
  // message.
  EXPECT_EQ(PrssSeriesTitle(0, 1005), FormatMsg(MsgText(1046), {1, MsgText(1005)}));
}

}  // namespace
}  // namespace tavi
