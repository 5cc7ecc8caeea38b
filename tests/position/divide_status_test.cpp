// Equal division between two positions, the status panel of an axis's
// editor and the editor's close question.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "position/PntDivide.h"
#include "position/PntStatus.h"
#include "position/PntTable.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

// ---- Division ---------------------------------------------------------------------------------------

TEST(PntDivide, PositionsBetweenByRounding) {
  // n counts the steps, so n - 1 positions are wanted and n = 1 gives an empty list. From 0 to
  // 1000 in three steps the exact values are 333.33 and 666.67: half away gives 333 and 667, up
  // gives 334 and 667, down gives 333 and 666. Up and down go by magnitude and not by sign, which
  // is why -333.33 rounds up to -334.
  struct Case {
    const char* name;
    int32_t from, to;
    int n, mode;
    std::vector<int32_t> want;
  } cases[] = {
      {"half away from zero", 0, 1000, 3, kDivRoundHalf, {333, 667}},
      {"away from zero", 0, 1000, 3, kDivRoundUp, {334, 667}},
      {"toward zero", 0, 1000, 3, kDivRoundDown, {333, 666}},
      {"through zero, exact", -500, 500, 4, kDivRoundHalf, {-250, 0, 250}},
      {"through zero, away", -500, 500, 4, kDivRoundUp, {-250, 0, 250}},
      {"through zero, toward", -500, 500, 4, kDivRoundDown, {-250, 0, 250}},
      {"negative, away from zero", 0, -1000, 3, kDivRoundUp, {-334, -667}},
      {"one step has nothing between", 200, 300, 1, kDivRoundHalf, {}},
  };
  for (const Case& c : cases) {
    SPntDat a{}, b{};
    a.Pos = c.from;
    b.Pos = c.to;
    // The two speeds differ so that a copied speed can be told from a stepped one: with the last
    // argument false the results must hold a's 1000, not a value on the way to 4000.
    a.Vel = 1000;
    b.Vel = 4000;
    a.Acc = 30;
    // The comment of a must not reach the new positions, so the loop below looks for the
    // terminator in the first character.
    a.Cmnt[0] = u'x';
    const std::vector<SPntDat> out = DividePositions(a, b, c.n, c.mode, false);
    std::vector<int32_t> got;
    for (const SPntDat& r : out) {
      got.push_back(r.Pos);
      EXPECT_EQ(r.Vel, 1000) << c.name;
      EXPECT_EQ(r.Acc, 30) << c.name;
      EXPECT_EQ(r.Cmnt[0], 0) << c.name;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  SPntDat a{}, b{};
  b.Pos = 1000;
  a.Vel = 1000;
  b.Vel = 4000;
  // With the last argument true the speed is stepped as well: (4000 - 1000) / 3 is 1000 a step,
  // which gives 2000 and 3000.
  const std::vector<SPntDat> out = DividePositions(a, b, 3, kDivRoundHalf, true);
  EXPECT_EQ(out[0].Vel, 2000);
  EXPECT_EQ(out[1].Vel, 3000);
}

class PntDivideTable : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetPntSettings(); }
  // Gives a row a full set of cells so that it converts to a record. The comment "end" is there to
  // show that division does not copy it into the rows between.
  static void Fill(CPntTable& t, int p, const char* pos) {
    t.SetCell(kColPos, p, QString::fromLatin1(pos));
    for (auto [c, text] : {std::pair{kColVel, "50"}, {kColAcc, "0.30"}, {kColPush, "0"}, {kColBand, "0.10"},
                           {kColAccMax, "0"}, {kColInc, "0"}, {kColCmnt, "end"}})
      t.SetCell(c, p, QString::fromLatin1(text));
  }
  test::CRecordAsk ask;
};

TEST_F(PntDivideTable, FillsTheRowsBetweenAndMarksThem) {
  CPntTable t(0, 3);
  Fill(t, 0, "0.00");
  Fill(t, 3, "10.00");
  // Rows 0 and 3 are three steps apart, so rows 1 and 2 get 10.00 / 3 = 3.33 and 20.00 / 3 = 6.67.
  // The last field is 0, so the speed is copied and not stepped.
  SDivPos d{0, 3, kDivRoundHalf, 0};
  int bp, bc;
  ASSERT_EQ(ApplyDivision(t, d, ask, &bp, &bc), 0);
  EXPECT_EQ(t.Cell(kColPos, 1), QStringLiteral("3.33"));
  EXPECT_EQ(t.Cell(kColPos, 2), QStringLiteral("6.67"));
  EXPECT_EQ(t.Cell(kColVel, 1), QStringLiteral("50"));
  EXPECT_EQ(t.Cell(kColCmnt, 1), QString());
  EXPECT_EQ(t.Cell(kColPos, 3), QStringLiteral("10.00"));
  // The rows written by the division are marked as changed. The end rows are just read, so they
  // must stay unmarked.
  EXPECT_TRUE(t.FlgChgPnt[1] && t.FlgChgPnt[2]);
  EXPECT_FALSE(t.FlgChgPnt[0] || t.FlgChgPnt[3]);
  EXPECT_TRUE(ask.asked.empty());
}

TEST_F(PntDivideTable, RefusalsAndQuestions) {
  // An answer of 0 means that no reply is queued, because no question is expected in that case. An
  // empty asked means that nothing may be shown: two neighbouring rows are refused without a
  // message.
  struct Case {
    const char* name;
    int start, end;
    bool fillBetween;
    int answer;
    int rc;
    QString asked;
  } cases[] = {
      {"start empty", 1, 4, false, 0, -1, MsgText(338)},
      {"end empty", 0, 5, false, 0, -1, MsgText(339)},
      {"nothing between", 3, 4, false, 0, -1, QString()},
      {"filled between, No", 0, 4, true, kIdNo, -1, MsgText(340)},
      {"filled between, Yes", 0, 4, true, kIdYes, 0, MsgText(340)},
  };
  for (const Case& c : cases) {
    CPntTable t(0, 3);
    // Rows 0, 3 and 4 are filled in each case, while 1 and 5 stay empty. That makes row 1 an empty
    // start, row 5 an empty end, and 3 to 4 a pair with no row between.
    Fill(t, 0, "0.00");
    Fill(t, 3, "3.00");
    Fill(t, 4, "4.00");
    if (c.fillBetween) Fill(t, 2, "9.00");
    test::CRecordAsk a;
    if (c.answer) a.Answer(c.answer);
    int bp, bc;
    EXPECT_EQ(ApplyDivision(t, SDivPos{c.start, c.end, 0, 0}, a, &bp, &bc), c.rc) << c.name;
    if (c.asked.isEmpty())
      EXPECT_TRUE(a.asked.empty()) << c.name;
    else
      EXPECT_TRUE(a.AskedText(c.asked)) << c.name;
    // Row 2 tells what happened to the table: after Yes it holds 4.00 * 2 / 4 = 2.00, after No it
    // keeps its 9.00, and in the other cases it stays empty.
    EXPECT_EQ(t.Cell(kColPos, 2), c.rc == 0 ? QStringLiteral("2.00") : c.fillBetween ? QStringLiteral("9.00")
                                                                                        : QString())
        << c.name;
  }
}

TEST_F(PntDivideTable, AnEndRowThatDoesNotConvertDividesNothing) {
  CPntTable t(0, 3);
  Fill(t, 0, "0.00");
  Fill(t, 3, "10.00");
  t.SetCell(kColAcc, 3, QString());
  int bp = -1, bc = -1;
  // The result -2 reports a cell that does not convert, apart from the -1 of a refusal, and names
  // its row and column. Both outputs start at -1 so that the test sees them written. Row 1 must
  // still be empty, so a failed end row leaves no half-divided table.
  EXPECT_EQ(ApplyDivision(t, SDivPos{0, 3, 0, 0}, ask, &bp, &bc), -2);
  EXPECT_EQ(bp, 3);
  EXPECT_EQ(bc, kColAcc);
  EXPECT_TRUE(t.IsPntRowEmpty(1));
}

// ---- Status panel ------------------------------------------------------------------------------------

TEST(PntStatus, AlarmIndicator) {
  // The code is shown as three hexadecimal digits padded with zeros, and the background follows
  // it: red for 0x85, yellow for 0x45 and white for 0.
  struct Case {
    int code;
    bool category;
    bool blank;
    const char* text;
    PntColour back, fore;
  } cases[] = {
      {0x85, false, false, "085", PntColour::Red, PntColour::White},
      {0x45, false, false, "045", PntColour::Yellow, PntColour::Black},
      {0, false, false, "000", PntColour::White, PntColour::Black},
  };
  for (const Case& c : cases) {
    const SPntPanelLook l = CPntStatus::AlarmLook(c.code, c.category, c.blank);
    EXPECT_EQ(l.text, QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(l.back, c.back) << c.code;
    EXPECT_EQ(l.fore, c.fore) << c.code;
  }
  // With the category, its label comes first.
  const SPntPanelLook l = CPntStatus::AlarmLook(0x85, true, false);
  EXPECT_TRUE(l.text.endsWith(QStringLiteral("(085)"))) << l.text.toStdString();
  // "(085)" has five characters, so a longer text proves that a label stands before it.
  EXPECT_GT(l.text.size(), 5);
  EXPECT_TRUE(CPntStatus::AlarmLook(0x85, true, true).text.startsWith(u' '));
}

TEST(PntStatus, RegisterStatusRedrawsWhatChanged) {
  CPntStatus st;
  st.LenDecPos = 2;
  SPntStatModbus in;
  in.pnow = 12345;
  in.dss1 = 1u << 12;
  // DspStatModbus remembers what it showed and fills a field of its result when that value has
  // changed. st therefore carries state through the whole test, and the calls must stay in this
  // order.
  SPntStatOut out = st.DspStatModbus(in, 0);  // first call: everything
  EXPECT_EQ(out.pnow, QStringLiteral("123.45"));
  EXPECT_EQ(out.servo, PntGlyph::ServoOn);
  EXPECT_EQ(out.home, PntGlyph::HomeOff);
  EXPECT_EQ(out.alarm, PntGlyph::AlarmOff);
  ASSERT_TRUE(out.emg);
  EXPECT_EQ(out.emg->back, PntColour::ButtonFace);

  out = st.DspStatModbus(in, 10);  // nothing changed
  EXPECT_FALSE(out.pnow || out.servo || out.home || out.alarm || out.stat || out.emg);

  // Three inputs change together: the alarm code, DSSE bit 15 for the emergency text and DSS1 bit
  // 4 for home. The |= keeps bit 12, so the servo field must stay empty.
  in.almc = 0x85;
  in.dsse = 1u << 15;
  in.dss1 |= 1u << 4;
  out = st.DspStatModbus(in, 20);
  EXPECT_EQ(out.home, PntGlyph::HomeOn);
  ASSERT_TRUE(out.stat);
  EXPECT_EQ(out.stat->text, QStringLiteral("085"));
  ASSERT_TRUE(out.emg);
  EXPECT_EQ(out.emg->text, MsgText(546));
  EXPECT_FALSE(out.servo);

  // STAT bit 17: the servo glyph blinks every 500 ms in red.
  in.stat = 1u << 17;
  out = st.DspStatModbus(in, 30);
  ASSERT_TRUE(out.servo);
  EXPECT_EQ(out.servoRed, true);
  const PntGlyph first = *out.servo;
  // The blink counts from the call at 30: after 270 ms nothing is redrawn, and at 530 the 500 ms
  // are just up, so the other glyph comes out.
  EXPECT_FALSE(st.DspStatModbus(in, 300).servo);
  out = st.DspStatModbus(in, 530);
  ASSERT_TRUE(out.servo);
  EXPECT_NE(*out.servo, first);

  st.IsPulseDsp = true;
  in.pnwp = 777;
  EXPECT_EQ(st.DspStatModbus(in, 540).pnow, QStringLiteral("777"));

  // The alarm code and DSSE bit 15 are still set in the input, so this also shows that an invalid
  // axis takes precedence over both.
  st.IsAxisInvalid = true;
  out = st.DspStatModbus(in, 550);
  ASSERT_TRUE(out.stat && out.emg);
  EXPECT_EQ(out.stat->text, QStringLiteral("---"));
  EXPECT_EQ(out.emg->text, MsgText(1202));
}

TEST(PntStatus, OldProtocolStatus) {
  CPntStatus st;
  SPntStatAscii in;
  in.curPos = -150;
  // 0x06 holds the two servo bits and 0x08 the home bit. The servo shows as on when both of its
  // bits are set.
  in.rplyStat = 0x06 | 0x08;
  SPntStatOut out = st.DspStatAscii(in);
  EXPECT_EQ(out.pnow, QStringLiteral("-1.50"));
  EXPECT_EQ(out.servo, PntGlyph::ServoOn);
  EXPECT_EQ(out.home, PntGlyph::HomeOn);
  in.rplyStat = 0x02;  // one servo bit: the glyph stays
  out = st.DspStatAscii(in);
  EXPECT_FALSE(out.servo);
  EXPECT_EQ(out.home, PntGlyph::HomeOff);
  in.errRplyPending = true;
  in.errRplyCode = 0x4A;
  out = st.DspStatAscii(in);
  ASSERT_TRUE(out.stat);
  EXPECT_EQ(out.stat->text, QStringLiteral("04A"));
  EXPECT_EQ(out.stat->back, PntColour::Yellow);
}

// ---- Closing ----------------------------------------------------------------------------------------------

TEST(PntClose, WhatTheCloseQuestionDoes) {
  // The flags of f stand for tool, cell edit, transfer, motion, changed and axis connected, in
  // that order. The first three are tried with changed set, so they must win over the save
  // question. The last two cases differ just in the connection, which turns saving into
  // transferring.
  struct Case {
    const char* name;
    SPntCloseFacts f;
    PntCloseStep step;
  } cases[] = {
      {"unchanged", {}, PntCloseStep::Close},
      {"held by a tool", {true, false, false, false, true, false}, PntCloseStep::Stay},
      {"a cell is being edited", {false, true, false, false, true, false}, PntCloseStep::CommitAndStay},
      {"a transfer runs", {false, false, true, false, true, true}, PntCloseStep::Stay},
      {"a motion runs", {false, false, false, true, false, true}, PntCloseStep::StopAndStay},
      {"changed file table", {false, false, false, false, true, false}, PntCloseStep::AskSave},
      {"changed, axis connected", {false, false, false, false, true, true}, PntCloseStep::AskTransfer},
  };
  for (const Case& c : cases) EXPECT_EQ(PntCloseQuery(c.f), c.step) << c.name;
}

}  // namespace
}  // namespace tavi
