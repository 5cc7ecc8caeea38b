// The single program editor's files: one program of a file, the links of
// a file's programs, and a file written with one program put in place and
// only the file's programs (a golden file of 10 programs).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "data/files/RecConv.h"
#include "press/prg/PrgEditFile.h"
#include "press/PrssItem.h"

namespace tavi {
namespace {

const QDateTime kWhen(QDate(2026, 12, 13), QTime(1, 2, 3));
const QString kTable = QStringLiteral(TAVI_PRESS_FIXTURES "/table.prg");

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PrgFile, OneProgramAndTheLinks) {
  SPrssPrg rec{};
  int32_t count = 0;
  ASSERT_EQ(ReadPrgOfFile(kTable, 1, &rec, &count), 0);
  EXPECT_EQ(count, 64);
  EXPECT_EQ(rec.ModePrss, 2);
  EXPECT_EQ(rec.NoPrgLink, 0);
  ASSERT_EQ(ReadPrgOfFile(kTable, 2, &rec, &count), 0);
  EXPECT_EQ(PrssCmntText(rec), QString::fromUtf8("ﾌﾟﾚｽ工程A"));
  EXPECT_EQ(ReadPrgOfFile(kTable, 64, &rec, &count), 270);
  EXPECT_EQ(ReadPrgOfFile(QStringLiteral("/nonexistent/x.prg"), 0, &rec, &count), 267);

  SPrgLinkDat links[64];
  ASSERT_EQ(ReadPrgLinksOfFile(kTable, links, &count), 0);
  EXPECT_EQ(links[1].NoPrgLink, 0);
  EXPECT_EQ(links[0].NoPrgLink, -1);
  EXPECT_EQ(links[2].ModePrss, 0);
  EXPECT_EQ(links[3].ModePrss, -1);
}

TEST(PrgFile, TenProgramFileKeepsItsPrograms) {
  QTemporaryDir dir;
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  ASSERT_EQ(ReadPrgFileWords(kTable, words.data(), &count), 0);
  SPrssPrg rec{};
  ASSERT_EQ(ReadPrgOfFile(kTable, 1, &rec, &count), 0);
  rec.TimeWait = 42;
  const QString path = dir.filePath("ten.prg");
  ASSERT_EQ(SavePrgFileWords(path, words.data(), 10, rec, 3, -1, 0, &kWhen), 0);
  const QByteArray got = Bytes(path);
  const QString golden = QStringLiteral(TAVI_PRG_GOLDEN "/ten.prg");
  if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) QFile::copy(path, golden);
  EXPECT_TRUE(got == Bytes(golden)) << "differs from the golden file: " << path.toStdString();
  EXPECT_EQ(got.count('\n'), 6 + 1280);

  // Saved into again (another program replaced): still 10 programs.
  std::vector<uint16_t> again(kQntPrgFileWord);
  ASSERT_EQ(ReadPrgFileWords(path, again.data(), &count), 0);
  ASSERT_EQ(count, 10);
  rec.TimeWait = 7;
  ASSERT_EQ(SavePrgFileWords(path, again.data(), count, rec, 9, -1, 0, &kWhen), 0);
  EXPECT_EQ(Bytes(path).count('\n'), 6 + 1280);
  SPrssPrg back{};
  ASSERT_EQ(ReadPrgOfFile(path, 3, &back, &count), 0);
  EXPECT_EQ(back.TimeWait, 42);
  ASSERT_EQ(ReadPrgOfFile(path, 9, &back, &count), 0);
  EXPECT_EQ(back.TimeWait, 7);
  ASSERT_EQ(ReadPrgOfFile(path, 2, &back, &count), 0);
  EXPECT_EQ(PrssCmntText(back), QString::fromUtf8("ﾌﾟﾚｽ工程A"));

  // A program past the file's count is refused, the file untouched.
  EXPECT_EQ(SavePrgFileWords(path, again.data(), 10, rec, 10, -1, 0, &kWhen), -1);
  EXPECT_EQ(Bytes(path).count('\n'), 6 + 1280);
}

}  // namespace
}  // namespace tavi
