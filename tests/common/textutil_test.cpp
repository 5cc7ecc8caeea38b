/*
 * Tests the text helpers that count display columns, split text into lines and CSV fields, trim
 * blanks, and read and write whole files and streams in a Japanese double-byte code page. The
 * in-memory readers return how many characters they consumed, line end or comma included, so a
 * caller steps on by that number; -1 means no acceptable line was found. Whole-file reads append
 * an end marker, which the line splitter and the last-line check recognise. The file tests each
 * work in their own temporary folder and check failure codes as well as content, since a failed
 * write must leave the old file alone.
 */
#include <sys/file.h>
#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <QDateTime>
#include <QDir>

#include "common/ErrCodes.h"
#include "common/TextUtil.h"
#include "tests/support/HostileFiles.h"

namespace tavi {
namespace {

// With limit 0 the result is the full width in columns. With a limit, the expected values match a
// count of characters taken until their columns reach it: 漢字漢 at 3 takes 漢 (2) and 字 (4), giving
// 2; a漢b at 2 takes a (1) and 漢 (3), also 2.
TEST(TextWidth, ColumnsFollowTheCodePageBytes) {
  struct {
    const char16_t* text;
    int32_t limit;
    int32_t result;
  } const cases[] = {
      {u"abc", 0, 3},     {u"ｱｲ", 0, 2},       {u"漢字", 0, 4},     {u"😀", 0, 2},
      {u"", 0, 0},        {u"abcdef", 4, 4},    {u"漢字漢", 3, 2},   {u"ab", 5, 2},
      {u"a漢b", 2, 2},    {u"①", 0, 2},        {u"aé", 0, 2},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a call that leaves the result unwritten is noticed.
    int32_t r = -5;
    EXPECT_EQ(GetWidthTextHalf(QString::fromUtf16(c.text), c.limit, &r), 0);
    EXPECT_EQ(r, c.result) << QString::fromUtf16(c.text).toStdString() << " limit " << c.limit;
  }
  int32_t r = 9;
  // A negative limit is refused, and the result is still overwritten with 0 rather than left at 9.
  EXPECT_EQ(GetWidthTextHalf(u"abc", -1, &r), -1);
  EXPECT_EQ(r, 0);
}

TEST(LineReaders, GetLineTextStopsAtLfOrMarker) {
  const QString text = QStringLiteral("a\r\nb") + QChar(kTextEnd);
  QString line;
  // Three characters are consumed (a, CR, LF), but the line holds only the a. The next call starts
  // at that offset and takes b and the marker, hence 2.
  EXPECT_EQ(GetLineText(text, &line, 256), 3);
  EXPECT_EQ(line, QStringLiteral("a"));
  EXPECT_EQ(GetLineText(QStringView(text).mid(3), &line, 256), 2);
  EXPECT_EQ(line, QStringLiteral("b"));
}

// The limit covers the line together with its end: the closing LF must be at most the 256th
// character. So 255 characters fit before a lone LF but only 254 before CR LF, where 255 + 2 = 257
// fails. After the LF reader fails, the line still holds the 256 characters taken so far.
TEST(LineReaders, LinesOf256CharactersFail) {
  QString line;
  const QString ok = QString(255, u'x') + u'\n';
  EXPECT_EQ(GetLineText(ok, &line, 256), 256);
  EXPECT_EQ(line.size(), 255);
  const QString tooLong = QString(256, u'x') + u'\n';
  EXPECT_EQ(GetLineText(tooLong, &line, 256), -1);
  EXPECT_EQ(line.size(), 256);
  EXPECT_EQ(GetLineTextCrLf(QString(255, u'x') + QStringLiteral("\r\n"), &line, 256), -1);
  EXPECT_EQ(GetLineTextCrLf(QString(254, u'x') + QStringLiteral("\r\n"), &line, 256), 256);
}

TEST(LineReaders, CrLfReaderKeepsLoneLf) {
  QString line;
  // Only the CR LF pair ends a line here, so the consumed count is a, LF, b, CR, LF = 5, and the
  // inner LF stays in the text.
  EXPECT_EQ(GetLineTextCrLf(u"a\nb\r\n", &line, 256), 5);
  EXPECT_EQ(line, QStringLiteral("a\nb"));
  // A LF at the line's first position is an ordinary character.
  EXPECT_EQ(GetLineTextCrLf(u"\nx\r\n", &line, 256), 4);
  EXPECT_EQ(line, QStringLiteral("\nx"));
  // The end marker is no line end here.
  EXPECT_EQ(GetLineTextCrLf(QStringLiteral("ab") + QChar(kTextEnd), &line, 256), -1);
}

TEST(Csv, FieldsRoundTripAndQuotesBehaveAsWritten) {
  QString line;
  // The comma in the value forces the quotes. The separator is written after the field, so reading
  // it back consumes 6 characters: two quotes, three of text and the comma.
  AppendCsvField(&line, QStringLiteral("1,5"));
  EXPECT_EQ(line, QStringLiteral("\"1,5\","));
  QString field;
  EXPECT_EQ(GetCsvField(line, &field), 6);
  EXPECT_EQ(field, QStringLiteral("1,5"));

  line.clear();
  AppendCsvField(&line, QString());
  // The last field closes the record with CR LF in place of a comma; the empty field before it
  // leaves just its comma, without quotes.
  AppendCsvFieldEnd(&line, QStringLiteral("end"));
  EXPECT_EQ(line, QStringLiteral(",end\r\n"));

  EXPECT_EQ(GetCsvField(u"", &field), 0);
  EXPECT_TRUE(field.isEmpty());
  EXPECT_EQ(GetCsvField(u"ab\"c,d", &field), 5);
  EXPECT_EQ(field, QStringLiteral("ab\"c"));

  // A field with both a quote and a comma does not survive unchanged.
  line.clear();
  AppendCsvField(&line, QStringLiteral("x\",y"));
  // Only the difference is asserted, not what comes back instead.
  GetCsvField(line, &field);
  EXPECT_NE(field, QStringLiteral("x\",y"));
}

TEST(Csv, DoubledQuotesInsideQuotesGiveOneAndTheFieldGoesOn) {
  struct Case {
    const char16_t* text;
    const char* field;
    // Counts the separating comma when there is one. The first case takes nine characters up to
    // and including the comma before d; the cases without a closing comma take just their own
    // length, such as 4 for the unclosed quote.
    int consumed;
  } const cases[] = {
      {u"\"a\"\"b,c\",d", "a\"b,c", 9},    // the comma after the doubled quote stays inside
      {u"\"a\"\"b\",c", "a\"b", 7},
      {u"\"\"\"\",x", "\"", 5},             // only a doubled quote
      {u"\"\",x", "", 3},                   // empty quoted field
      {u"\"a,b\"c,d", "a,bc", 7},           // text after the closing quote is kept
      {u"\"a\"\"", "a\"", 4},              // the line ends inside the quotes
      {u"\"a,b", "a,b", 4},                 // no closing quote: the rest of the line
      {u"a\"\"b,c", "a\"\"b", 5},           // quotes of an unquoted field are ordinary
  };
  for (const Case& c : cases) {
    QString field;
    EXPECT_EQ(GetCsvField(c.text, &field), c.consumed) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(field, QString::fromUtf8(c.field)) << QString::fromUtf16(c.text).toStdString();
  }
}

// End markers at the tail are skipped before looking for the line end, however many there are. A
// LF is required, so a lone CR does not count, and text that is empty or only a marker has no
// ended line.
TEST(TextLastLineEnded, OnlyALineEndAfterTheLastLine) {
  const QString end = QString(QChar(kTextEnd));
  struct Case {
    QString text;
    bool ended;
  } const cases[] = {
      {QStringLiteral("a\r\n") + end, true},          {QStringLiteral("a\n") + end, true},
      {QStringLiteral("a\r\n") + end + end, true},    {QStringLiteral("a\r\nb") + end, false},
      {QStringLiteral("a\r") + end, false},           {QStringLiteral("a\r\n"), true},
      {QStringLiteral("a"), false},                   {end, false},
      {QString(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLastLineEnded(c.text), c.ended) << c.text.toStdString();
}

TEST(TrimRightSpaceA, BlanksBecomeNul) {
  char buf[] = "ab  ";
  // The length passed leaves out the terminator; the return value is the length that remains after
  // trimming, 0 when all is blank.
  EXPECT_EQ(TrimRightSpaceA(buf, 4), 2);
  EXPECT_EQ(buf[2], '\0');
  char blanks[] = "   ";
  EXPECT_EQ(TrimRightSpaceA(blanks, 3), 0);
  EXPECT_EQ(TrimRightSpaceA(blanks, 0), 0);
}

// The test framework builds a new fixture for each test, so each has an empty folder, and the
// folder is deleted with the fixture.
class TextFiles : public ::testing::Test {
 protected:
  QString Path(const char* name) { return dir_.filePath(QLatin1String(name)); }
  QTemporaryDir dir_;
};

TEST_F(TextFiles, WholeFileReadsInTheCodePageWithTheMarker) {
  QFile f(Path("a.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromHex("b1d7b0d10d0a8c788d90"));  // ｱﾗｰﾑ CR LF 警告
  f.close();
  QString text;
  int32_t count = 0;
  ASSERT_EQ(ReadFileTextAll(Path("a.txt"), &text, &count), 0);
  // The ten bytes give 8 characters: four half-width ones, CR, LF, and two made of two bytes each.
  // The marker is in the text but not in the count.
  EXPECT_EQ(count, 8);
  EXPECT_EQ(text, QStringLiteral("ｱﾗｰﾑ\r\n警告") + QChar(kTextEnd));
}

TEST_F(TextFiles, ReadErrorsHaveTheirCodes) {
  QString text;
  int32_t count = 5;
  EXPECT_EQ(ReadFileTextAll(Path("missing.txt"), &text, &count), kErrFileOpenRead);
  EXPECT_EQ(count, 0);
  QFile empty(Path("empty.txt"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // An empty file opens but yields nothing, so it gets the read code and not the open code.
  EXPECT_EQ(ReadFileTextAll(Path("empty.txt"), &text, &count), kErrFileRead);

  // A file another program holds locked is not read half-way.
  QFile locked(Path("locked.txt"));
  ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
  locked.write("data\r\n");
  // Moves the data out of QFile's buffer; otherwise the read after the unlock could find an empty
  // file, which is an error.
  locked.flush();
  // The lock belongs to this open of the file, so a separate open in the same process conflicts
  // with it just as another program's would.
  ASSERT_EQ(::flock(locked.handle(), LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ReadFileTextAll(Path("locked.txt"), &text, &count), kErrFileOpenRead);
  ::flock(locked.handle(), LOCK_UN);
  EXPECT_EQ(ReadFileTextAll(Path("locked.txt"), &text, &count), 0);
}

TEST_F(TextFiles, InvalidBytesAreReported) {
  QFile f(Path("bad.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromHex("41ff42"));
  f.close();
  QString text;
  int32_t count = 0;
  CodePageError bad;
  // A bad byte does not fail the read: the return is still 0, and only the error argument tells of
  // it, with the zero-based offset of ff.
  ASSERT_EQ(ReadFileTextAll(Path("bad.txt"), &text, &count, &bad), 0);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.offset, 1);
}

TEST_F(TextFiles, WriteReplacesOnlyWhenComplete) {
  ASSERT_EQ(WriteFileTextAll(Path("w.txt"), QStringLiteral("ｱ\r\n")), 0);
  QFile f(Path("w.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray::fromHex("b10d0a"));
  f.close();
  // A folder that does not exist: the old file (none) is untouched and the
  // caller learns the file could not be created.
  EXPECT_EQ(WriteFileTextAll(Path("no/such/dir/w.txt"), QStringLiteral("x")), kErrFileOpenWrite);
  CodePageError bad;
  // A character the code page lacks does not fail the write either, so a caller who cares must
  // look at the error argument.
  ASSERT_EQ(WriteFileTextAll(Path("w.txt"), QStringLiteral("\u00e9"), &bad), 0);
  EXPECT_FALSE(bad.ok);
}

TEST_F(TextFiles, OnlyRegularFilesAreReadAndNoneBeyondItsCap) {
  QString text;
  int32_t count = 0;
  auto read = [&](const QString& p) { return ReadFileTextAll(p, &text, &count, nullptr, 100); };
  // A FIFO is refused at once, not waited on; so is a folder.
  EXPECT_EQ(test::ReadFifo(Path("fifo"), read), kErrFileOpenRead);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  EXPECT_EQ(read(Path("folder")), kErrFileOpenRead);
  // Up to the cap the file is read; one byte more and it is refused unread.
  struct {
    qint64 size;
    int rc;
  } const cases[] = {{99, 0}, {100, 0}, {101, kErrFileRead}, {1 << 20, kErrFileRead}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(test::WriteRepeated(Path("big.txt"), "line\r\n", c.size));
    EXPECT_EQ(read(Path("big.txt")), c.rc);
    // The text is plain ASCII, one character per byte, so the count equals the size; a refused
    // file leaves 0.
    EXPECT_EQ(count, c.rc == 0 ? c.size : 0);
  }
}

TEST_F(TextFiles, WritingLeavesNoTemporaryFileAndRemovesThoseOfAKilledRun) {
  const QString old = Path("Tavi.env~tavi.a1B2c3");
  const QString fresh = Path("Tavi.his~tavi.Zz9yX8");
  // What a run killed while writing left a while ago, what another run is
  // writing now, and files of the user's that only look alike.
  const char* keep[] = {"Tavi.his~tavi.Zz9yX8", "Tavi.env.backup", "notes~tavi.abc", "Tavi.env~tavi.abcdefg",
                        "Tavi.env~tavi.ab-cde"};
  for (const QString& p : {old, fresh}) ASSERT_TRUE(test::WriteRepeated(p, "half a fi", 9));
  for (const char* name : keep) ASSERT_TRUE(test::WriteRepeated(Path(name), "mine\r\n", 6));
  // Set after the writes, which would renew the times. The held file is backdated as well, so a
  // recent time cannot be what keeps it.
  const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
  for (const char* name : {"Tavi.env~tavi.a1B2c3", "Tavi.his~tavi.Zz9yX8", "Tavi.env.backup", "notes~tavi.abc",
                           "Tavi.env~tavi.abcdefg", "Tavi.env~tavi.ab-cde"}) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
  }
  QFile writer(fresh);  // its writer holds it
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
  ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);

  // An ordinary write also does the clearing. What remains must be just the target and the kept
  // names, so this write's own temporary file would show up as well.
  ASSERT_EQ(WriteFileTextAll(Path("Tavi.env"), QStringLiteral("Axis:15\r\n")), 0);
  EXPECT_FALSE(QFile::exists(old));
  for (const char* name : keep) EXPECT_TRUE(QFile::exists(Path(name))) << name;
  QStringList left = QDir(dir_.path()).entryList(QDir::Files);
  left.removeOne(QStringLiteral("Tavi.env"));
  for (const char* name : keep) left.removeOne(QString::fromLatin1(name));
  EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// A write that stops short (here at a file size limit of 1 KiB) fails, and
// the old file stays as it was.
TEST_F(TextFiles, ShortWriteKeepsTheOldFile) {
  ASSERT_EQ(WriteFileTextAll(Path("keep.txt"), QStringLiteral("old")), 0);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal kills the process; ignored, it lets the oversized write return an error
  // instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered, so an unprivileged process can raise it again.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rc = WriteFileTextAll(Path("keep.txt"), QString(5000, u'x'));
  // Limit and handler are restored before any check, so that a failing check cannot leave them in
  // force for later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc, kErrFileWrite);
  QFile f(Path("keep.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
}

TEST(AnsiStream, ReadStopsAtNulAndWriteCounts) {
  QBuffer buf;
  buf.open(QIODevice::ReadWrite);
  EXPECT_EQ(WrtTextAnsi(buf, QStringLiteral("ｱB")), 2);
  // Two bytes are allowed, which is room for 警 alone.
  EXPECT_EQ(WrtTextAnsi(buf, QStringLiteral("警告"), 2), 2);
  buf.write(QByteArray("\0zz", 3));
  buf.seek(0);
  QString text;
  // The count covers all bytes read, 2 + 2 + 3 = 7, including the NUL and the zz behind it, while
  // the text ends before the NUL.
  EXPECT_EQ(ReadTextAnsi(buf, &text, 100), 7);
  EXPECT_EQ(text, QStringLiteral("ｱB警"));
}

}  // namespace
}  // namespace tavi
