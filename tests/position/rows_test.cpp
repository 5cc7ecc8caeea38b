// Row operations of a position table: the rows clipboard (one CSV line per
// row), insert, delete and clear, and the change marks they leave.
#include <gtest/gtest.h>

#include "position/PntTable.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

// Each test builds its own file table, fills it through Fill, runs one row operation and reads
// back cells, emptiness and marks. Fill itself sets no mark, as the copy test shows, so marks
// found afterwards come from the operation under test.
class PntRows : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetPntSettings(); }

  // A short-set file table of 16 positions (row 0 of the model table).
  static void Fill(CPntTable& t, int p, const QString& pos, const QString& cmnt = {}) {
    t.SetCell(kColPos, p, pos);
    t.SetCell(kColVel, p, QStringLiteral("100"));
    t.SetCell(kColAcc, p, QStringLiteral("0.30"));
    t.SetCell(kColPush, p, QStringLiteral("0"));
    t.SetCell(kColBand, p, QStringLiteral("0.10"));
    t.SetCell(kColAccMax, p, QStringLiteral("0"));
    t.SetCell(kColInc, p, QStringLiteral("0"));
    t.SetCell(kColCmnt, p, cmnt);
  }
};

TEST_F(PntRows, CopyingTheExampleRowGivesItsCsvLine) {
  CPntTable t(0, 0);
  Fill(t, 3, QStringLiteral("10.00"), QStringLiteral("a,b"));
  const QStringList lines = t.CopyPntRows(3, 3, false);
  ASSERT_EQ(lines.size(), 1);
  // Sixteen fields in fixed order, whatever the column set shows. The short set has no
  // deceleration, so the fourth field repeats the acceleration 0.30. The comment is quoted because
  // it contains a comma, and the line ends with CR LF.
  EXPECT_EQ(lines[0], QStringLiteral("10.00,100,0.30,0.30,0,0,0.10,0.00,0.00,0,0,0,0,0,0,\"a,b\"\r\n"));
  EXPECT_FALSE(t.IsChgPnt);
}

TEST_F(PntRows, CutEmptiesAndMarks) {
  CPntTable t(0, 0);
  Fill(t, 1, QStringLiteral("1.00"));
  Fill(t, 2, QStringLiteral("2.00"));
  // Both ends of the range count, so rows 1 to 2 give two lines; the third argument turns the copy
  // into a cut.
  EXPECT_EQ(t.CopyPntRows(1, 2, true).size(), 2);
  EXPECT_TRUE(t.IsPntRowEmpty(1));
  EXPECT_TRUE(t.IsPntRowEmpty(2));
  EXPECT_TRUE(t.FlgChgPnt[1] && t.FlgChgPnt[2]);
  EXPECT_TRUE(t.IsChgPnt);
}

TEST_F(PntRows, PasteFillsNoFurtherThanTheLastRow) {
  CPntTable t(0, 0);  // 16 positions
  Fill(t, 0, QStringLiteral("1.00"));
  Fill(t, 1, QStringLiteral("2.00"));
  Fill(t, 2, QStringLiteral("3.00"));
  const QStringList lines = t.CopyPntRows(0, 2, false);
  // Only row 15 is left for three lines: the first lands there and the other two are dropped.
  t.PastePntRows(15, lines);
  EXPECT_EQ(t.Cell(kColPos, 15), QStringLiteral("1.00"));
  EXPECT_TRUE(t.IsChgPnt);
  // One mark in the whole table shows that the dropped lines marked nothing, neither past the end
  // nor wrapped round to row 0.
  EXPECT_EQ(std::count(t.FlgChgPnt.begin(), t.FlgChgPnt.end(), 1), 1);
  EXPECT_TRUE(t.IsPntRowEmpty(16));
}

TEST_F(PntRows, PastedLengthsTakeTheTableDecimalsAndHiddenColumnsEmpty) {
  struct Case {
    const char* field;
    // Pasting cuts surplus decimals, so 1.239 gives 1.23, whereas a typed entry is rounded. An
    // empty field stays empty and does not turn into 0.00.
    const char* cell;
  } cases[] = {{"1.5", "1.50"}, {"1.239", "1.23"}, {"2", "2.00"}, {"-0.1", "-0.10"}, {"", ""}};
  for (const Case& c : cases) {
    CPntTable t(0, 0);
    const QString line =
        QString::fromLatin1(c.field) + QStringLiteral(",10,0.30,0.20,5,7,0.10,1,2,3,1,0,2,3,1,x\r\n");
    t.PastePntRows(0, {line});
    EXPECT_EQ(t.Cell(kColPos, 0), QString::fromLatin1(c.cell)) << c.field;
    EXPECT_EQ(t.Cell(kColPush, 0), QStringLiteral("5"));
    // Columns the short set does not show are emptied.
    EXPECT_EQ(t.Cell(kColDcl, 0), QString());
    EXPECT_EQ(t.Cell(kColThr, 0), QString());
    EXPECT_EQ(t.Cell(kColZoneP, 0), QString());
    EXPECT_EQ(t.Cell(kColCmnt, 0), QStringLiteral("x"));
  }
  CPntTable three(1, 8);
  // The decimals must be set and the limits updated before the paste, which then pads 1.5 to
  // 1.500. Deceleration is no length and keeps two decimals.
  three.SetPosDecimals(3);
  three.UpdateColumnLimits();
  three.PastePntRows(0, {QStringLiteral("1.5,10,0.30,0.20,5,7,0.1,1,2,3,1,0,2,3,1,x")});
  EXPECT_EQ(three.Cell(kColPos, 0), QStringLiteral("1.500"));
  EXPECT_EQ(three.Cell(kColZoneP, 0), QStringLiteral("1.000"));
  EXPECT_EQ(three.Cell(kColDcl, 0), QStringLiteral("0.20"));
}

TEST_F(PntRows, InsertMovesRowsDownAndLosesTheLast) {
  CPntTable t(0, 0);
  // Row p holds position p.00, so a cell tells which row it came from after a move.
  for (int p = 0; p < 16; ++p) Fill(t, p, QString::number(p) + QStringLiteral(".00"));
  t.InsertPntRow(5);
  EXPECT_TRUE(t.IsPntRowEmpty(5));
  EXPECT_EQ(t.Cell(kColPos, 4), QStringLiteral("4.00"));
  EXPECT_EQ(t.Cell(kColPos, 6), QStringLiteral("5.00"));
  EXPECT_EQ(t.Cell(kColPos, 15), QStringLiteral("14.00"));
  // Rows 5 to 15 are marked because their content changed; rows 0 to 4 stay unmarked.
  for (int p = 0; p < 16; ++p) EXPECT_EQ(t.FlgChgPnt[p] != 0, p >= 5) << p;
  // The number column does not travel with the moved content: row 6 still reads 6 although it now
  // holds old row 5.
  EXPECT_EQ(t.Cell(kColNo, 6), QStringLiteral("6"));
}

TEST_F(PntRows, DeleteMovesRowsUpAndEmptiesTheLast) {
  CPntTable t(0, 0);
  for (int p = 0; p < 16; ++p) Fill(t, p, QString::number(p) + QStringLiteral(".00"));
  t.DeletePntRow(3);
  EXPECT_EQ(t.Cell(kColPos, 3), QStringLiteral("4.00"));
  EXPECT_EQ(t.Cell(kColPos, 14), QStringLiteral("15.00"));
  EXPECT_TRUE(t.IsPntRowEmpty(15));
  // Old rows 4 to 15 moved up by one, so the marks run from the deleted row to the end, including
  // the emptied row 15.
  for (int p = 0; p < 16; ++p) EXPECT_EQ(t.FlgChgPnt[p] != 0, p >= 3) << p;
}

TEST_F(PntRows, ClearEmptiesTheSelectedRows) {
  CPntTable t(0, 0);
  for (int p = 0; p < 4; ++p) Fill(t, p, QStringLiteral("1.00"));
  t.ClearPntRows(1, 2);
  EXPECT_FALSE(t.IsPntRowEmpty(0));
  EXPECT_TRUE(t.IsPntRowEmpty(1));
  EXPECT_TRUE(t.IsPntRowEmpty(2));
  EXPECT_FALSE(t.IsPntRowEmpty(3));
  t.ClrChgPnt();
  EXPECT_FALSE(t.IsChgPnt);
}

}  // namespace
}  // namespace tavi
