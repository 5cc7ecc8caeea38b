// The small controllers' position table: operation patterns and their
// rows, the column rules, a row to its record and back, and its files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/RegMap.h"
#include "data/files/PntFile.h"
#include "position/dova/DovaFile.h"
#include "position/PntDivide.h"
#include "position/dova/DovaTable.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

using test::SFakeAxis;

constexpr int kRowSmall = 20;  // a small controller with four positions
constexpr int kRowSmall2 = 12;

// A small controller: soft limits 0..100 mm, 500 mm/s, 0.50 G, push up to
// 70 %, every record item; pattern and MAXP as given.
std::shared_ptr<SFakeAxis> SmallAxis(int iopn, int maxp) {
  // The axis is returned as a shared pointer, so a test can change its items before or after the
  // table is built. INP, VCMD and ACMD later appear as row defaults: 0.15, 200.00 and 0.20.
  auto s = test::RegisterAxis();
  s->model = kRowSmall;
  s->Set(mi::IOPN, static_cast<uint32_t>(iopn));
  s->Set(mi::MAXP, static_cast<uint32_t>(maxp));
  s->Set(mi::MAXV, 50000);
  s->Set(mi::MAXA, 50);
  s->Set(mi::MAXD, 50);
  s->Set(mi::INP, 15);
  s->Set(mi::VCMD, 20000);
  s->Set(mi::ACMD, 20);
  return s;
}

// The pattern argument is -1 because an online table takes its pattern from the axis's IOPN.
std::unique_ptr<CDovaTable> Online(const std::shared_ptr<SFakeAxis>& s) {
  return std::make_unique<CDovaTable>(s->model, -1, std::make_unique<test::CFakePntAxis>(s));
}

// The first text goes to column 1, since column 0 holds the row's name. A list shorter than the
// columns leaves the rest of the row untouched, which some tests use for missing cells.
void SetRow(CDovaTable& t, int p, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) t.SetCell(c + 1, p, cells[c]);
}

class DovaRules : public ::testing::Test {
 protected:
  // Reset before and after each test, because one of them changes EnvSetting.Flg0 and that must
  // not reach the next.
  void SetUp() override { test::ResetPntSettings(); }
  void TearDown() override { test::ResetPntSettings(); }
};

// ---- Patterns ---------------------------------------------------------------------------------

TEST_F(DovaRules, RowsAndNamesOfAnOnlineTable) {
  // IOPN is held to 0..6, so 9 becomes 6 and -3 becomes 0. MAXP gives the rows up to what the
  // pattern can take: 300 becomes 256 in pattern 6, 7 becomes 4 in pattern 2, and -1 gives none.
  // Pattern 0 names two rows, so with MAXP 4 the other two have empty names.
  struct Case {
    int iopn, maxp;
    int pattern, rows;
    QStringList names;  // of the first rows
  } cases[] = {
      {0, 4, 0, 4, {MsgText(886), MsgText(885), QString(), QString()}},
      {2, 7, 2, 4, {MsgText(889), MsgText(887), MsgText(890), MsgText(888)}},
      {6, 300, 6, 256, {u"0"_qs, u"1"_qs}},
      {9, 20, 6, 20, {u"0"_qs}},
      {-3, 2, 0, 2, {MsgText(886), MsgText(885)}},
      {3, -1, 3, 0, {}},
  };
  for (const Case& c : cases) {
    auto t = Online(SmallAxis(c.iopn, c.maxp));
    EXPECT_EQ(t->PioPattern, c.pattern) << c.iopn;
    EXPECT_EQ(t->QntPnt, c.rows) << c.iopn;
    for (int p = 0; p < c.names.size(); ++p) EXPECT_EQ(t->Cell(kDvName, p), c.names[p]) << c.iopn << " " << p;
  }
  EXPECT_EQ(Online(SmallAxis(6, 300))->Cell(kDvName, 255), u"255"_qs);
}

TEST_F(DovaRules, RowsOfATableOfAFile) {
  // Rows by pattern, 0 to 6. Without an axis there is no MAXP, so the pattern alone decides:
  // pattern 0 has 2 rows here but 4 in the online case above.
  const int rows[] = {2, 2, 4, 3, 3, 2, 256};
  for (int p = 0; p < kQntPioPattern; ++p) EXPECT_EQ(CDovaTable(kRowSmall, p).QntPnt, rows[p]) << p;
  // With the pattern unknown the table takes the four positions of its model, and the rows are
  // numbered instead of named.
  CDovaTable unknown(kRowSmall, -1);
  EXPECT_EQ(unknown.QntPnt, 4);
  EXPECT_EQ(unknown.Cell(kDvName, 3), u"3"_qs);
  CDovaTable three(kRowSmall, 3);
  EXPECT_EQ(three.Cell(kDvName, 2), MsgText(891));
  EXPECT_TRUE(three.Cell(kDvName, 3).isEmpty());
  // Columns 8 and 9 and the full view belong to patterns 1 and -1.
  for (int p = -1; p < kQntPioPattern; ++p) EXPECT_EQ(DovaUsesSpeedChange(p), p == 1 || p == -1) << p;
  EXPECT_EQ(DovaViewOrder(false), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 10}));
  EXPECT_EQ(DovaViewOrder(true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// ---- Cells ----------------------------------------------------------------------------------------

TEST_F(DovaRules, CellChecks) {
  // The soft limits of 0 to 100 mm are drawn in by INP, 0.15, at both ends, so absolute positions
  // run from 0.15 to 99.85: 0.1 gives 260 and 99.90 gives 261. Incremental positions may span the
  // difference, 99.85 - 0.15 = 99.70, either way, and -99.71 is refused. On a rotary axis the
  // incremental limit is one turn, 360. Error 290 stands for a text that is no number and for a
  // push width out of its range.
  struct Case {
    const char* what;
    bool online;
    int pattern;
    bool inc;
    bool rot;
    int col;
    QString text;
    int rc;
    QString normal;  // empty: not looked at
  } cases[] = {
      {"push width below 1", true, 0, false, false, kDvPushW, u"0"_qs, 290, {}},
      {"push width above its maximum", true, 0, false, false, kDvPushW, u"1000"_qs, 290, {}},
      {"negative push width", false, 0, false, false, kDvPushW, u"-5"_qs, 290, {}},
      {"no number", true, 0, false, false, kDvVel, u"1x"_qs, 290, {}},
      {"position normalised", true, 0, false, false, kDvPos, u" 12.345 "_qs, 0, u"12.35"_qs},
      {"position past the soft limit", true, 0, false, false, kDvPos, u"99.90"_qs, 261, {}},
      {"position below the soft limit", true, 0, false, false, kDvPos, u"0.1"_qs, 260, {}},
      {"incremental positions span the range", true, 0, true, false, kDvPos, u"-99.70"_qs, 0, {}},
      {"incremental positions stop there", true, 0, true, false, kDvPos, u"-99.71"_qs, 260, {}},
      {"incremental speed-change position", true, 1, true, false, kDvChgPos, u"99.70"_qs, 0, {}},
      {"rotary incremental", true, 0, true, true, kDvPos, u"-360"_qs, 0, {}},
      {"rotary incremental past a turn", true, 0, true, true, kDvPos, u"360.01"_qs, 261, {}},
      {"changed speed offline", false, 1, false, false, kDvChgVel, u"100"_qs, 261, {}},
      {"speed offline", false, 1, false, false, kDvVel, u"9999.99"_qs, 0, {}},
      {"speed-change columns only count in 1 and -1", false, 0, false, false, kDvChgVel, u"100"_qs, 0, {}},
      {"pattern -1 checks them", false, -1, false, false, kDvChgVel, u"100"_qs, 261, {}},
      {"push above the axis's maximum", true, 0, false, false, kDvPush, u"71"_qs, 261, {}},
      {"energy saving 2", true, 0, false, false, kDvSave, u"2"_qs, 261, {}},
      {"empty", true, 0, false, false, kDvAcc, u" "_qs, 0, u""_qs},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDovaTable> t;
    if (c.online) {
      auto s = SmallAxis(c.pattern, 4);
      // Bit 3 of CTLF makes the axis incremental. It is set before Online builds the table, so the
      // column limits are derived from it.
      s->Set(mi::CTLF, c.inc ? 1u << 3 : 0u);
      s->rotIdx = c.rot;
      t = Online(s);
    } else {
      t = std::make_unique<CDovaTable>(kRowSmall, c.pattern);
    }
    t->SetCell(c.col, 0, c.text);
    EXPECT_EQ(t->ValidatePositionCell(c.col, 0), c.rc) << c.what;
    if (!c.normal.isNull()) {
      EXPECT_EQ(t->Cell(c.col, 0), c.normal) << c.what;
    }
  }
  // The comment keeps 30 half-width characters.
  CDovaTable t(kRowSmall, 0);
  // A full-width character counts as two half-width ones, so 20 of them are 40 wide and 15 remain.
  // The comment is shortened without an error.
  t.SetCell(kDvCmnt, 0, QString(20, QChar(0x3042)));
  EXPECT_EQ(t.ValidatePositionCell(kDvCmnt, 0), 0);
  EXPECT_EQ(t.Cell(kDvCmnt, 0), QString(15, QChar(0x3042)));
}

TEST_F(DovaRules, LimitsFromTheAxis) {
  auto s = SmallAxis(0, 2);
  s->items.erase({kAreaPnt, 3});  // no speed-change position in the record
  s->items.erase({mi::MXPP.Area, mi::MXPP.Item});
  // Without MXPP the push limit comes from DPOW: 255 * 100 / 255 is 100, which is then cut to 70.
  s->Set(mi::DPOW, 255);
  auto t = Online(s);
  // Limits are whole numbers in hundredths: 0 + 15 at the lower end and 10000 - 15 at the upper
  // one.
  EXPECT_EQ(t->InptLmtCol[kDvPos].Min, 15);
  EXPECT_EQ(t->InptLmtCol[kDvPos].Max, 9985);
  EXPECT_EQ(t->InptLmtCol[kDvPush].Max, 70);  // DPOW x 100 / 255, at most 70
  EXPECT_EQ(t->InptLmtCol[kDvChgVel].Max, 50000);
  EXPECT_EQ(t->InptLmtCol[kDvChgPos].ReadOnly, 1);
  EXPECT_EQ(t->InptLmtCol[kDvPos].ReadOnly, 0);
  EXPECT_EQ(t->InputRangeText(kDvPushW, 0), FormatMsg(MsgText(185), {u"0.01"_qs, u"999.99"_qs}));
  EXPECT_EQ(t->InputRangeText(kDvCmnt, 0), MsgText(186));
  // Changing the axis does not by itself renew the limits of a table; UpdateColumnLimits reads the
  // axis again.
  s->Set(mi::SUPT, 0);  // no push
  t->UpdateColumnLimits();
  EXPECT_EQ(t->InptLmtCol[kDvPush].Max, 0);
  // Without an axis the limits are fixed. The changed speed ends at 99.99, which is why 100 is
  // refused in the offline cases of CellChecks.
  CDovaTable file(kRowSmall, 1);
  EXPECT_EQ(file.InptLmtCol[kDvVel].Max, 999999);
  EXPECT_EQ(file.InptLmtCol[kDvChgVel].Max, 9999);
}

TEST_F(DovaRules, TypingAPositionFillsTheRowAndRecommendedRangesAsk) {
  auto s = SmallAxis(1, 2);
  s->Set(mi::CTLF, 1u << 8);
  s->Set(mi::SUP2, 1u << 25);
  // 1000 is 10.00 mm/s, the recommended minimum that the speed of 5 below falls short of.
  s->Set(mi::MINV, 1000);
  auto t = Online(s);
  test::CRecordAsk ask;
  QString org;
  t->SetCell(kDvPos, 0, u"10"_qs);
  ASSERT_EQ(t->CommitPosCell(kDvPos, 0, &org, ask), 0);
  // The typed 10 is normalised to 10.00 and the empty cells are filled from the axis: speed and
  // changed speed from VCMD, the push width from INP, acceleration and deceleration from ACMD. The
  // comment stays empty.
  const QStringList want = {u"10.00"_qs, u"200.00"_qs, u"0"_qs, u"0.15"_qs, u"0.20"_qs, u"0.20"_qs,
                            u"1"_qs,     u"0.00"_qs,   u"200.00"_qs, QString()};
  for (int c = 1; c <= kDvCmnt; ++c) EXPECT_EQ(t->Cell(c, 0), want[c - 1]) << c;
  EXPECT_TRUE(t->IsChgPnt);

  // A speed below the recommended minimum asks; Cancel restores it.
  org = t->Cell(kDvVel, 0);
  // A value outside the recommended range is still a legal one, so the user is asked. Cancel makes
  // the commit return -1 and puts the text in org back into the cell.
  t->SetCell(kDvVel, 0, u"5"_qs);
  ask.Answer(kIdCancel);
  EXPECT_EQ(t->CommitPosCell(kDvVel, 0, &org, ask), -1);
  EXPECT_TRUE(ask.AskedText(MsgText(1956)));
  EXPECT_EQ(t->Cell(kDvVel, 0), u"200.00"_qs);
  // With this flag set the recommended range is not questioned, and the same speed of 5 passes.
  EnvSetting.Flg0 = kFlg0NoInputWarn;
  t->SetCell(kDvVel, 0, u"5"_qs);
  EXPECT_EQ(t->ChkRecmdRange(kDvVel, 0), 0);
}

// ---- Records ------------------------------------------------------------------------------------------

TEST_F(DovaRules, RowsToRecordsAndBack) {
  auto s = SmallAxis(1, 4);
  auto t = Online(s);
  SetRow(*t, 0, {u"10.00"_qs, u"100.00"_qs, u"0"_qs, u"0.50"_qs, u"0.30"_qs, u"0.20"_qs, u"1"_qs, u"5.00"_qs,
                 u"20.00"_qs, u"end"_qs});
  SetRow(*t, 1, {u"20.00"_qs, u"100.00"_qs, u"50"_qs, u"2.00"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                 u"100.00"_qs, {}});
  SetRow(*t, 2, {u"30.00"_qs, u"0"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                 u"0.00"_qs, {}});
  int badPnt = 0, badCol = 0;
  // Converts the whole table. Row 0 moves without push, row 1 pushes, row 2 has speed 0 and row 3
  // is empty, so the four kinds of record are checked in one go.
  ASSERT_EQ(t->GridToPntDatAll(&badPnt, &badCol), 0);

  const SPntDat& a = t->PntDat[0];
  EXPECT_EQ(a.Pos, 1000);
  EXPECT_EQ(a.Vel, 10000);
  EXPECT_EQ(a.Band, 15) << "push 0 on a small controller: INP whatever was typed";
  // The mode grows with what the row holds: 0x40 for an empty row that just has a name, 0xC0 for a
  // filled one and 0xE0 for a filled one with push.
  EXPECT_EQ(a.PntMode, 0xC0);
  EXPECT_EQ(a.CtlWord, (1u << 8) | (1u << 14));
  // The zone fields carry the speed change here: ZoneP is the position 5.00 and ZoneM the speed
  // 20.00, both in hundredths.
  EXPECT_EQ(a.ZoneP, 500);
  EXPECT_EQ(a.ZoneM, 2000);
  EXPECT_EQ(QString::fromUtf16(a.Cmnt), u"end"_qs);
  // Cmnt holds two texts, the comment from the start and the row's name from kDovaNameAt on. Code
  // that empties or copies the comment must keep to the first part.
  EXPECT_EQ(QString::fromUtf16(a.Cmnt + kDovaNameAt), MsgText(886));
  const SPntDat& b = t->PntDat[1];
  EXPECT_EQ(b.PntMode, 0xE0);
  EXPECT_EQ(b.Band, 200);
  EXPECT_EQ(b.CtlWord, kPntCtlPush | (1u << 14));
  // Unlike the empty row 3, a row with speed 0 loses even its name bit.
  EXPECT_EQ(t->PntDat[2].Vel, 0) << "speed 0 gives an all-zero record";
  EXPECT_EQ(t->PntDat[2].PntMode, 0);
  EXPECT_EQ(t->PntDat[3].PntMode, 0x40) << "an empty row keeps its name";
  EXPECT_EQ(t->PntDat[3].CtlWord, 1u << 14);

  // The grid now shows what was stored and not what was typed: the push width of row 0 comes back
  // as 0.15 instead of 0.50, and row 2 becomes blank.
  t->PntDatToGridAll();
  EXPECT_EQ(t->Cell(kDvPushW, 0), u"0.15"_qs);
  EXPECT_EQ(t->Cell(kDvSave, 0), u"1"_qs);
  EXPECT_EQ(t->Cell(kDvChgVel, 0), u"20.00"_qs);
  EXPECT_TRUE(t->Cell(kDvPos, 2).isEmpty());
  EXPECT_EQ(t->Cell(kDvName, 0), MsgText(886));

  // In pattern 0 the speed-change columns are not stored.
  auto t0 = Online(SmallAxis(0, 2));
  // A speed-change position of 5 is typed although pattern 0 has no such column in use, so ZoneP
  // has to come out as 0.
  SetRow(*t0, 0, {u"10"_qs, u"100"_qs, u"0"_qs, u"0.5"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"5"_qs, u"7"_qs});
  ASSERT_EQ(t0->GridRowToRecord(0, &badCol), 0);
  EXPECT_EQ(t0->PntDat[0].ZoneP, 0);
  // Incremental axis: every record incremental.
  auto si = SmallAxis(0, 2);
  si->Set(mi::CTLF, 1u << 3);
  auto ti = Online(si);
  SetRow(*ti, 0, {u"-10"_qs, u"100"_qs, u"0"_qs, u"0.5"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs, u"0"_qs});
  ASSERT_EQ(ti->GridRowToRecord(0, &badCol), 0);
  EXPECT_EQ(ti->PntDat[0].FlgInc, 1);
  EXPECT_EQ(ti->PntDat[0].CtlWord & kPntCtlInc, kPntCtlInc);
}

TEST_F(DovaRules, RefusedRows) {
  // The table has pattern 0, which does not store the speed change, yet a row without a changed
  // speed is refused at column 9. Those cells must convert whatever the pattern.
  struct Case {
    const char* what;
    QStringList cells;
    int badCol;
  } cases[] = {
      {"acceleration missing", {u"10"_qs, u"100"_qs, u"0"_qs, u"0.1"_qs, {}, u"0.3"_qs, u"0"_qs, u"0"_qs, u"0"_qs}, 5},
      {"changed speed missing", {u"10"_qs, u"100"_qs, u"0"_qs, u"0.1"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs}, 9},
      {"speed no number", {u"10"_qs, u"x"_qs, u"0"_qs, u"0.1"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs, u"0"_qs}, 2},
      {"push no number", {u"10"_qs, u"100"_qs, u"a"_qs, u"0.1"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs, u"0"_qs}, 3},
  };
  for (const Case& c : cases) {
    CDovaTable t(kRowSmall, 0);
    // Row 0 is left empty and must be passed over, so the refusal has to name row 1.
    SetRow(t, 1, c.cells);
    int badPnt = 0, badCol = 0;
    EXPECT_EQ(t.GridToPntDatAll(&badPnt, &badCol), -1) << c.what;
    EXPECT_EQ(badPnt, 1) << c.what;
    EXPECT_EQ(badCol, c.badCol) << c.what;
  }
}

// ---- Rows -----------------------------------------------------------------------------------------------

TEST_F(DovaRules, PasteCopyInsertDelete) {
  CDovaTable t(kRowSmall, 2);
  // A line of the standard editor: its first ten fields in column order.
  t.PastePntRows(0, {u"0,12.5,100.00,0.30,0.30,0,0,0.10,0.00,0.00,00000000,00,cmt\r\n"_qs});
  // The pasted line is taken field by field, without reordering and without checks. Its first
  // field, the number 0, lands in the position column and 12.5 in the speed column, still
  // unformatted.
  const QStringList want = {u"0"_qs,    u"12.5"_qs, u"100.00"_qs, u"0.30"_qs, u"0.30"_qs,
                            u"0"_qs,    u"0"_qs,    u"0.10"_qs,   u"0.00"_qs, u"0.00"_qs};
  for (int c = 1; c <= kDvCmnt; ++c) EXPECT_EQ(t.Cell(c, 0), want[c - 1]) << c;
  EXPECT_EQ(t.FlgChgPnt[0], 1);

  t.ClearPntRows(0, 0);
  SetRow(t, 0, {u"1.00"_qs, u"2.00"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                u"2.00"_qs, u"a,b"_qs});
  const QStringList lines = t.CopyPntRows(0, 0, false);
  ASSERT_EQ(lines.size(), 1);
  // A comment that contains a comma is put in quotes, so that the line still splits into ten
  // fields.
  EXPECT_EQ(lines[0], u"1.00,2.00,0,0.10,0.30,0.30,0,0.00,2.00,\"a,b\"\r\n"_qs);
  // The rows move down by one, but the names belong to the places of the pattern and not to the
  // data, so they do not move with it.
  t.InsertPntRow(0);
  EXPECT_TRUE(t.Cell(kDvPos, 0).isEmpty());
  EXPECT_EQ(t.Cell(kDvPos, 1), u"1.00"_qs);
  EXPECT_EQ(t.Cell(kDvName, 0), MsgText(889)) << "names stay where they are";
  t.DeletePntRow(0);
  EXPECT_EQ(t.Cell(kDvPos, 0), u"1.00"_qs);
  EXPECT_EQ(t.Cell(kDvName, 1), MsgText(887));
}

// ---- Files -----------------------------------------------------------------------------------------------

// A numbered table divided between two rows: positions (and speeds when
// asked) stepped evenly, the comment emptied before the row-name part.
TEST_F(DovaRules, DivisionOfANumberedTable) {
  CDovaTable t(kRowSmall, kPioPatternMulti);
  ASSERT_GE(t.QntPnt, 5);
  SetRow(t, 0, {u"0.00"_qs, u"100.00"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                u"100.00"_qs, u"start"_qs});
  SetRow(t, 4, {u"10.00"_qs, u"200.00"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                u"200.00"_qs, u"end"_qs});
  // Clears the change marks, so that those found after the division were set by it.
  t.ClrChgPnt();
  test::CRecordAsk ask;
  int badPnt = -1, badCol = -1;
  // Four steps from 10.00 give 2.50 each, and the speed flag steps the speed by (200 - 100) / 4 =
  // 25.00. The last argument limits the clearing of the comment to the part before kDovaNameAt.
  ASSERT_EQ(ApplyDivision(t, SDivPos{0, 4, kDivRoundDown, 1}, ask, &badPnt, &badCol, kDovaNameAt), 0);
  const QStringList pos = {u"2.50"_qs, u"5.00"_qs, u"7.50"_qs};
  const QStringList vel = {u"125.00"_qs, u"150.00"_qs, u"175.00"_qs};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(t.Cell(kDvPos, p), pos[p - 1]) << p;
    EXPECT_EQ(t.Cell(kDvVel, p), vel[p - 1]) << p;
    EXPECT_TRUE(t.Cell(kDvCmnt, p).isEmpty()) << p;
    EXPECT_EQ(t.PntDat[p].Cmnt[0], u'\0') << p;
    EXPECT_EQ(QString::fromUtf16(t.PntDat[p].Cmnt + kDovaNameAt), QString::fromUtf16(t.PntDat[0].Cmnt + kDovaNameAt))
        << "the row-name part stays as copied";
    EXPECT_EQ(t.FlgChgPnt[p], 1) << p;
  }
  EXPECT_EQ(t.Cell(kDvCmnt, 0), u"start"_qs);
  EXPECT_EQ(t.FlgChgPnt[0] + t.FlgChgPnt[4], 0) << "the end rows stay as they are";
  EXPECT_TRUE(ask.asked.empty());

  // An end row that does not convert divides nothing and names its cell.
  CDovaTable u(kRowSmall, kPioPatternMulti);
  SetRow(u, 0, {u"0.00"_qs, u"100.00"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs,
                u"100.00"_qs});
  SetRow(u, 3, {u"9.00"_qs, u"x"_qs, u"0"_qs, u"0.10"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs, u"0.00"_qs});
  // The speed of row 3 is no number. Both outputs still hold values from earlier, so the checks
  // see them overwritten with this cell.
  EXPECT_EQ(ApplyDivision(u, SDivPos{0, 3, kDivRoundHalf, 0}, ask, &badPnt, &badCol, kDovaNameAt), -2);
  EXPECT_EQ(badPnt, 3);
  EXPECT_EQ(badCol, int(kDvVel));
  EXPECT_TRUE(u.IsPntRowEmpty(1));
}

class DovaFiles : public DovaRules {
 protected:
  // Made anew for each test and removed with its files when the fixture is destroyed.
  QTemporaryDir dir;
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
};

TEST_F(DovaFiles, GoldenFilesAndRoundTrip) {
  struct Case {
    const char* golden;
    int pattern;
    int rows;
  } cases[] = {{"dova_pattern3.ptx18", 3, 3}, {"dova_pattern6.ptx18", 6, 256}};
  for (const Case& c : cases) {
    CDovaTable t(kRowSmall, c.pattern);
    t.ColSet = 1;
    ASSERT_EQ(t.QntPnt, c.rows);
    // Positions 5.00, 15.00 and 25.00, with push in row 2 alone, so both kinds of record reach the
    // file.
    for (int p = 0; p < 3; ++p)
      SetRow(t, p, {QString::number(10 * p + 5) + u".00"_qs, u"100.00"_qs, p == 2 ? u"30"_qs : u"0"_qs,
                    u"0.50"_qs, u"0.30"_qs, u"0.30"_qs, u"0"_qs, u"0.00"_qs, u"100.00"_qs, u"row"_qs});
    test::CFakeFileUi ui;
    test::CRecordAsk ask;
    ui.answerPath = Path(QString::fromUtf8(c.golden));
    const SPntSaveResult r = SaveDovaTable(t, ui, ask, u"NewFile01"_qs);
    ASSERT_EQ(r.rc, 0) << c.golden;
    EXPECT_TRUE(ask.asked.empty()) << c.golden;
    const QByteArray bytes = test::ReadAll(r.path);
    // With this variable set the stored file is replaced by the bytes just written, and the
    // comparison below then passes in that run. A changed golden file has to be looked at before
    // it is kept.
    if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
      test::WriteAll(test::PntFixture(c.golden), bytes);
    }
    EXPECT_EQ(bytes, test::ReadAll(test::PntFixture(c.golden))) << c.golden;

    // Read back and saved again: the same bytes.
    CDovaTable back(kRowSmall, -1);
    back.ColSet = 1;
    // The table starts with pattern -1, so the pattern and the number of rows checked below must
    // come from the file.
    ASSERT_EQ(ReadDovaFileIntoTable(back, r.path, true), 0);
    EXPECT_EQ(back.PioPattern, c.pattern);
    EXPECT_EQ(back.QntPnt, c.rows);
    EXPECT_EQ(back.Cell(kDvPush, 2), u"30"_qs);
    ui.answerPath = Path(u"again.ptx18"_qs);
    ASSERT_EQ(SaveDovaTable(back, ui, ask, u"x"_qs).rc, 0);
    EXPECT_EQ(test::ReadAll(Path(u"again.ptx18"_qs)), bytes) << c.golden;
  }
}

TEST_F(DovaFiles, AFileWithoutAPatternOpensAsPatternMinusOne) {
  const QString path = Path(u"old.ptx18"_qs);
  ASSERT_TRUE(test::WriteAll(path, test::FileBytes({u";POSITION=00000004"_qs,
                                                     u"1,5.00,100.00,0.30,0.30,0,0,0.10,7.00,50.00,00004000,00,"_qs})));
  CDovaTable t(kRowSmall, 3);
  ASSERT_EQ(ReadDovaFileIntoTable(t, path, true), 0);
  // The pattern 3 that the table was built with is replaced. The file names none, so the table
  // goes to -1, gets four numbered rows and uses the speed-change columns, where the 7.00 of the
  // file appears.
  EXPECT_EQ(t.PioPattern, -1);
  EXPECT_EQ(t.QntPnt, 4);
  EXPECT_EQ(t.Cell(kDvName, 1), u"1"_qs);
  EXPECT_EQ(t.Cell(kDvChgPos, 1), u"7.00"_qs);
  EXPECT_TRUE(DovaUsesSpeedChange(t.PioPattern));
  EXPECT_EQ(ReadDovaFileIntoTable(t, Path(u"missing.ptx18"_qs), true), 267);
}

TEST_F(DovaFiles, SaveLimitsAndRefusals) {
  // Rows a model keeps: its count, but always 256 in pattern 6.
  EXPECT_EQ(DovaSaveLimit(2, 2), 2);
  EXPECT_EQ(DovaSaveLimit(6, 4), 256);
  EXPECT_EQ(DovaSaveLimit(-1, 4), 4);

  // Online the name keeps its extension: one of no model gives 1206 and
  // nothing is written.
  auto online = Online(SmallAxis(0, 2));
  test::CFakeFileUi ui;
  test::CRecordAsk ask;
  ui.answerPath = Path(u"x.txt"_qs);
  EXPECT_EQ(SaveDovaTable(*online, ui, ask, u"x"_qs).rc, -1);
  EXPECT_TRUE(ask.AskedText(MsgText(1206)));
  EXPECT_FALSE(QFile::exists(Path(u"x.txt"_qs)));

  // A refused row: 290 and no file.
  CDovaTable t(kRowSmall, 0);
  // The row ends after the speed, so the push in column 3 is the first cell that does not convert
  // and is the one reported.
  SetRow(t, 1, {u"10"_qs, u"100"_qs});
  ui.answerPath = Path(u"bad.ptx18"_qs);
  const SPntSaveResult r = SaveDovaTable(t, ui, ask, u"x"_qs);
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.badPnt, 1);
  EXPECT_EQ(r.badCol, kDvPush);
  // ask still holds the message of the online case above, so the last error is looked at.
  EXPECT_EQ(ask.Errs().back(), 290);
  EXPECT_FALSE(QFile::exists(Path(u"bad.ptx18"_qs)));
}

// Four rows into a model that keeps two: two rows written (the question
// follows DovaSaveLimit; no model row of the table keeps fewer than four).
TEST_F(DovaFiles, RowsBeyondTheLimitAreNotWritten) {
  CDovaTable t(kRowSmall, 2);
  t.ColSet = 1;
  for (int p = 0; p < 4; ++p)
    SetRow(t, p, {QString::number(p + 1), u"100"_qs, u"0"_qs, u"0.1"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs,
                  u"0"_qs});
  ASSERT_EQ(DovaSaveLimit(t.PioPattern, 2), 2);
  int badPnt = 0, badCol = 0;
  ASSERT_EQ(t.GridToPntDatAll(&badPnt, &badCol), 0);
  const QString path = Path(u"two.ptx18"_qs);
  // The limit is handed over as the number of rows to write. The table itself keeps its four rows,
  // and the last two are left out of the file.
  ASSERT_EQ(WriteDovaTableFile(t, path, DovaSaveLimit(t.PioPattern, 2), kRowSmall,
                               QDateTime(QDate(2017, 2, 3), QTime(9, 5, 7))),
            0);
  CDovaTable back(kRowSmall, -1);
  ASSERT_EQ(ReadDovaFileIntoTable(back, path, true), 0);
  int32_t count = 0, pattern = 0;
  // The buffer has room for kQntPntMax records, the same limit that is passed to the reader.
  std::vector<SPntDat> recs(kQntPntMax);
  ASSERT_EQ(ReadFilePntDova(path, kQntPntMax, recs.data(), &count, &pattern, true), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(back.Cell(kDvPos, 1), u"2.00"_qs);
  EXPECT_TRUE(back.Cell(kDvPos, 2).isEmpty());
}

// Printing: in pattern 6 up to the last used row, nothing without one; a
// refused row prints nothing.
class CRecordDovaReport final : public IDovaReport {
 public:
  // Accepts the settings, so that printing goes on without a user.
  bool SettingsDialog() override { return true; }
  void SetPositionData(int, int model, int n, const SPntDat*, const QString&) override {
    count = n;
    row = model;
  }
  void PrintPositionTableDova(int p) override { pattern = p, ++prints; }
  // The starting values cannot come from a real report, so a call that did not happen is noticed;
  // -2 is used for the pattern because -1 is a valid one.
  int count = -1, row = -1, pattern = -2, prints = 0;
};

TEST_F(DovaFiles, PrintingCountsTheRowsOfItsPattern) {
  CDovaTable t(kRowSmall, 6);
  test::CRecordAsk ask;
  CRecordDovaReport rep;
  int badPnt = 0, badCol = 0;
  EXPECT_EQ(PrintDovaTable(t, rep, ask, u"x"_qs, &badPnt, &badCol), -1);
  EXPECT_EQ(rep.prints, 0);
  // Row 9 is the last one used, so ten rows are printed, the empty rows 0 to 8 included.
  SetRow(t, 9, {u"10"_qs, u"100"_qs, u"0"_qs, u"0.1"_qs, u"0.3"_qs, u"0.3"_qs, u"0"_qs, u"0"_qs, u"0"_qs});
  ASSERT_EQ(PrintDovaTable(t, rep, ask, u"x"_qs, &badPnt, &badCol), 0);
  EXPECT_EQ(rep.count, 10);
  EXPECT_EQ(rep.pattern, 6);
  EXPECT_EQ(rep.row, kRowSmall);
  // The conversion runs before the report is printed: with the acceleration gone, prints stays at
  // 1 and the column of the empty cell is returned.
  t.SetCell(kDvAcc, 9, QString());
  EXPECT_EQ(PrintDovaTable(t, rep, ask, u"x"_qs, &badPnt, &badCol), -1);
  EXPECT_EQ(rep.prints, 1);
  EXPECT_EQ(badCol, int(kDvAcc));
  EXPECT_EQ(ask.Errs().back(), 290);
}

}  // namespace
}  // namespace tavi
