// The program table's ".prg" file against a golden file: 64 slots, CR LF,
// CP932, the header of a table without an axis, and a file opened and
// saved again giving the same bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/CodePage.h"
#include "press/PrssPrgFile.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace file_test {
namespace {

const QDateTime kWhen(QDate(2026, 12, 13), QTime(1, 2, 3));

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table from a file: a position press, a distance press linked to it,
// an invalid program with a double-byte comment, the rest empty.
void Fill(CPrssPrgTbl* t) {
  t->ChooseMode(0, 1);
  t->Cell[0][kPiOrg] = "1.250";
  t->ChooseMode(1, 2);
  t->ChooseLink(1, 0);
  t->ChooseGain(1, 3);
  t->Toggle(1, kPiExplOn);
  t->ChooseMode(2, 0);
  t->SetComment(2, QString::fromUtf8("ﾌﾟﾚｽ工程A"));
}

TEST(PrssFile, GoldenTableWithoutAnAxis) {
  QTemporaryDir dir;
  CPrssPrgTbl t(false, 64);
  Fill(&t);
  const QString path = dir.filePath("table.prg");
  ASSERT_EQ(SavePrssTblFile(t, path, -1, 0x12345678, &kWhen), 0);
  const QByteArray got = Bytes(path);
  const QByteArray golden = Bytes(TAVI_PRESS_FIXTURES "/table.prg");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_TRUE(got == golden) << "written file differs from the golden file: " << path.toStdString();
  const QList<QByteArray> lines = got.split('\n');
  ASSERT_EQ(lines.size(), 6 + 8192 + 1);  // the last line end leaves an empty piece
  for (int i = 0; i + 1 < lines.size(); ++i) ASSERT_TRUE(lines[i].endsWith('\r')) << i;
  EXPECT_EQ(lines[2], ";CTL=00000000\r");
  EXPECT_EQ(lines[3], ";AXIS=FFFFFFFF\r");
  EXPECT_EQ(lines[5], ";LENDEC_POS=00000003\r");
  EXPECT_EQ(lines[6], "1000,0000\r");
  EXPECT_EQ(lines[6 + 8191], "2FFF,0000\r");
  // The comment in CP932: program 2, register 84.
  const QByteArray cmnt = EncodeText(QString::fromUtf8("ﾌﾟﾚｽ工程A"));
  EXPECT_EQ(lines[6 + 256 + 84], QByteArray("1154,") + QByteArray::number((uint8_t(cmnt[0]) << 8 | uint8_t(cmnt[1])), 16).toUpper().rightJustified(4, '0') + "\r");
}

TEST(PrssFile, OpenThenSaveGivesTheSameBytes) {
  QTemporaryDir dir;
  CPrssPrgTbl t(false, 64);
  ASSERT_EQ(LoadPrssTblFile(&t, TAVI_PRESS_FIXTURES "/table.prg"), 0);
  EXPECT_EQ(t.Count(), 64);
  EXPECT_EQ(t.Mode[1], 2);
  EXPECT_EQ(t.Link[1], 0);
  EXPECT_EQ(t.Cell[2][kPiCmnt], QString::fromUtf8("ﾌﾟﾚｽ工程A"));
  EXPECT_EQ(t.Cell[0][kPiOrg], "1.250");
  EXPECT_FALSE(t.AnyChg);
  const QString path = dir.filePath("again.prg");
  ASSERT_EQ(SavePrssTblFile(t, path, -1, 0, &kWhen), 0);
  EXPECT_TRUE(Bytes(path) == Bytes(TAVI_PRESS_FIXTURES "/table.prg"));
}

TEST(PrssFile, UnreadableFileLeavesTheTable) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.prg");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1000,12G4\r\n");
  f.close();
  CPrssPrgTbl t(false, 64);
  EXPECT_EQ(LoadPrssTblFile(&t, path), 269);
  EXPECT_EQ(LoadPrssTblFile(&t, dir.filePath("none.prg")), 267);
  EXPECT_EQ(t.Mode[0], -1);
}

}  // namespace
}  // namespace file_test
}  // namespace tavi
