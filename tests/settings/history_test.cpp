/*
 * Exercises CFileHistoryList against a real file in a temporary directory made anew for each test.
 * Tests that need stored history call Write before constructing the list, and Read then returns
 * the bytes that Save left behind. The remaining tests work in memory through Add, Entries and
 * Current.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/FileHistory.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.path() + "/Tavi.his";
  }
  void Write(const QByteArray& bytes) {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray Read() {
    QFile f(file_);
    // The marker keeps a file that cannot be opened distinct from an empty one when contents are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
  QString file_;
};

TEST_F(HistoryTest, MissingFileGivesAnEmptyList) {
  CFileHistoryList h(10, file_);
  EXPECT_TRUE(h.Entries().isEmpty());
  EXPECT_TRUE(h.Current().isEmpty());
}

TEST_F(HistoryTest, KeepsTenMostRecentFirst) {
  CFileHistoryList h(10, file_);
  for (int i = 0; i < 11; ++i) h.Add(QStringLiteral("/data/f%1.pos").arg(i));
  ASSERT_EQ(h.Entries().size(), 10);
  EXPECT_EQ(h.Entries().first(), "/data/f10.pos");
  EXPECT_EQ(h.Entries().last(), "/data/f1.pos");  // f0 dropped
  EXPECT_EQ(h.Current(), "/data/f10.pos");
}

TEST_F(HistoryTest, ReAddedPathMovesToTheTop) {
  CFileHistoryList h(10, file_);
  h.Add("/a");
  h.Add("/b");
  h.Add("/c");
  h.Add("/a");
  EXPECT_EQ(h.Entries(), QStringList({"/a", "/c", "/b"}));
  // Paths differing in case name different files here.
  h.Add("/B");
  EXPECT_EQ(h.Entries(), QStringList({"/B", "/a", "/c", "/b"}));
}

TEST_F(HistoryTest, UnnamedFilesOnlyBecomeCurrent) {
  CFileHistoryList h(10, file_);
  h.Add("/a");
  const QString unnamed = FormatMsg(MsgText(72), {1});
  // Guards the premise of the test: if the message text began differently, the next Add would be
  // treated as an ordinary path.
  ASSERT_TRUE(unnamed.startsWith("NewFile"));
  h.Add(unnamed);
  EXPECT_EQ(h.Current(), unnamed);
  EXPECT_EQ(h.Entries(), QStringList({"/a"}));
  h.Add(QString());
  EXPECT_TRUE(h.Current().isEmpty());
  EXPECT_EQ(h.Entries(), QStringList({"/a"}));
  // Only the exact seven characters count.
  h.Add("/x/NewFile01");
  h.Add("newfile01");
  EXPECT_EQ(h.Entries(), QStringList({"newfile01", "/x/NewFile01", "/a"}));
}

TEST_F(HistoryTest, FileLinesInAnyEndingAndTheLimit) {
  QByteArray text;
  // Endings cycle CRLF, LF, CR: /f0 ends in CRLF, /f1 in LF, /f2 in a lone CR. The first line
  // counts as the most recent, so /f10 to /f14 fall outside the limit.
  for (int i = 0; i < 15; ++i) text += "/f" + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  Write(text);
  CFileHistoryList h(10, file_);
  ASSERT_EQ(h.Entries().size(), 10);
  EXPECT_EQ(h.Entries().first(), "/f0");
  EXPECT_EQ(h.Entries().last(), "/f9");
  ASSERT_EQ(h.Save(), 0);
  QByteArray expected;
  for (int i = 0; i < 10; ++i) expected += "/f" + QByteArray::number(i) + "\r\n";
  EXPECT_EQ(Read(), expected);
}

TEST_F(HistoryTest, EmptyLineIsAnEntryAndNonAsciiPathsUseTheCodePage) {
  Write("/a\r\n\r\n/\x83\x65\x83\x58\x83\x67.pos\r\n");  // "/テスト.pos" in CP932
  CFileHistoryList h(10, file_);
  // The blank middle line is an entry, but the final CRLF only ends its line and adds no fourth
  // one.
  EXPECT_EQ(h.Entries(), QStringList({"/a", "", QStringLiteral("/テスト.pos")}));
  ASSERT_EQ(h.Save(), 0);
  EXPECT_EQ(Read(), QByteArray("/a\r\n\r\n/\x83\x65\x83\x58\x83\x67.pos\r\n"));
}

}  // namespace
}  // namespace tavi
