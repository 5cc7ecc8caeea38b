/*
 * Checks reading, writing and per-line handling of position files. Two tests read a fixture, check
 * its fields and write the records back, expecting the same bytes; two tables then pin how one
 * line is formatted and parsed. The later tests compose small files in a temporary directory to
 * probe header keys, limits, program lines, the QV reader and error codes. Tests share no mutable
 * state: each builds its own records, zeroed first, so a record the reader skipped can be told
 * from one it filled.
 */
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "DataFilesFixture.h"
#include "common/ErrCodes.h"
#include "data/files/PntFile.h"
#include "platform/CodePage.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace pntfile_test {
namespace {

// memset clears the comment array and any padding along with the numeric fields, so no field
// starts out undefined.
SPntDat Zero() {
  SPntDat p;
  std::memset(&p, 0, sizeof p);
  return p;
}

// Without a length, fromUtf16 reads up to the first zero unit, so Cmnt must hold a terminator.
QString Cmnt(const SPntDat& p) { return QString::fromUtf16(p.Cmnt); }

// The array is cleared first because the copy brings no terminator of its own. The text must be
// shorter than Cmnt, so that a zero remains for Cmnt() to stop at.
void SetCmnt(SPntDat* p, const QString& s) {
  std::memset(p->Cmnt, 0, sizeof p->Cmnt);
  std::memcpy(p->Cmnt, s.utf16(), sizeof(char16_t) * s.size());
}

// A full-size table on the heap. The readers take a bare pointer and a limit, so the vector must
// really hold kQntPntMax records before data() is passed.
struct Table {
  std::vector<SPntDat> Recs = std::vector<SPntDat>(kQntPntMax, Zero());
};

TEST(PntFile, ExtendedFixtureReadsAndWritesBack) {
  const QString fixture = test::FixturePath("pnt_ext.ptx06");
  Table t;
  int32_t count = 0, dec = 0;
  SPntPrgBlk prg{};
  ASSERT_EQ(ReadFilePnt(fixture, kQntPntMax, t.Recs.data(), &count, nullptr, true, &prg, &dec), 0);
  // The count is the one the header gives, 0x300 = 768, not the number of position lines; the file
  // names just four positions.
  EXPECT_EQ(count, 768);
  EXPECT_EQ(dec, 3);
  EXPECT_EQ(prg.PrgStep[0], 0);
  EXPECT_EQ(prg.PrgStep[1], 1);
  EXPECT_EQ(prg.PrgStep[2], -11);
  EXPECT_EQ(prg.PrgStep[3], -10);
  EXPECT_EQ(prg.PrgStep[15], -1);
  EXPECT_EQ(prg.StpTime[0], 1000);
  EXPECT_EQ(prg.QntRpt, 3);

  const SPntDat& r0 = t.Recs[0];
  // Lengths are integers scaled by the file's decimals: with three of them, 12345 stands for
  // 12.345.
  EXPECT_EQ(r0.Pos, 12345);
  EXPECT_EQ(r0.Vel, 5000);
  EXPECT_EQ(r0.Acc, 30);
  EXPECT_EQ(r0.Dcl, 30);
  EXPECT_EQ(r0.Band, 100);
  EXPECT_EQ(r0.ZoneP, 20000);
  EXPECT_EQ(r0.ZoneM, -20000);
  EXPECT_EQ(Cmnt(r0), QStringLiteral("A"));
  const SPntDat& r1 = t.Recs[1];
  EXPECT_EQ(r1.Dcl, 25);
  EXPECT_EQ(r1.Push, 100);
  EXPECT_EQ(r1.PushThr, 50);
  EXPECT_EQ(r1.Band, -150);
  EXPECT_EQ(r1.CtlWord, 2u);
  // The comma belongs to the comment, so this record also covers the quoting that keeps it from
  // being split into two fields.
  EXPECT_EQ(Cmnt(r1), QStringLiteral("押付け,テスト"));
  const SPntDat& r2 = t.Recs[2];
  EXPECT_EQ(r2.Pos, -5);
  EXPECT_EQ(r2.FlgInc, 1);
  EXPECT_EQ(r2.FlgAccMax, 1);
  EXPECT_EQ(r2.CtlWord, 9u);
  EXPECT_EQ(Cmnt(r2), QStringLiteral("ｲﾝｸﾘ"));
  EXPECT_EQ(t.Recs[5].Vel, 1);
  EXPECT_EQ(t.Recs[3].Vel, 0);  // not named by the file

  QTemporaryDir dir;
  const QString out = dir.filePath("out.ptx06");
  // The keys repeat what the fixture's header holds. A different count, decimal setting or program
  // would change the header and break the byte comparison below.
  SPntFileKeys keys;
  keys.QntPos = 0x300;
  keys.LenDec = 3;
  keys.Prg = &prg;
  // The writer takes the numbers of the records to put out. 3 and 4 are left out because the
  // fixture does not name them.
  const int32_t nos[] = {0, 1, 2, 5};
  // A fixed time is passed in so that the output does not depend on the clock.
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WritePositionFile(out, 2, 0xAA000105, keys, t.Recs.data(), nos, 4, true, 3, &when), 0);
  // Comparing bytes also covers what the field checks cannot see: header order, number formatting,
  // text encoding and line ends.
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(fixture));
}

TEST(PntFile, ShortFixtureReadsAndWritesBack) {
  const QString fixture = test::FixturePath("pnt_short.ptx02");
  Table t;
  // Starts at 7 so that the 64 expected below can only have come from the file.
  int32_t count = 7, dec = 0;
  ASSERT_EQ(ReadFilePnt(fixture, kQntPntMax, t.Recs.data(), &count, nullptr, false, nullptr, &dec), 0);
  EXPECT_EQ(count, 64);
  EXPECT_EQ(dec, 2);
  const SPntDat& r3 = t.Recs[3];
  EXPECT_EQ(r3.Pos, 10000);
  EXPECT_EQ(r3.Vel, 5000);
  EXPECT_EQ(r3.Acc, 30);
  EXPECT_EQ(r3.Band, 10);
  EXPECT_EQ(Cmnt(r3), QStringLiteral("A"));
  const SPntDat& r4 = t.Recs[4];
  // The short layout writes speed as a whole number while the record keeps hundredths, so 1300
  // goes out as 13 and survives the round trip. A speed such as 1250 would not.
  EXPECT_EQ(r4.Vel, 1300);
  EXPECT_EQ(r4.Push, 30);
  EXPECT_EQ(r4.Band, -50);
  EXPECT_EQ(r4.FlgInc, 1);
  EXPECT_EQ(r4.FlgAccMax, 0);

  QTemporaryDir dir;
  const QString out = dir.filePath("out.ptx02");
  SPntFileKeys keys;
  keys.QntPos = 64;
  keys.LenDec = 2;
  const int32_t nos[] = {3, 4};
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WritePositionFile(out, -1, 0, keys, t.Recs.data(), nos, 2, false, 2, &when), 0);
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(fixture));
}

// Each row alters a copy of one base record and compares the whole line. Pos and Band scale with
// Dec: 10000 gives 100.00 at two decimals, and Band 10 gives 0.10 at two but 0.010 at three. Speed
// stays in hundredths whatever Dec is. The short layout rounds it to a whole number, so 1250,
// meaning 12.50, becomes 13; the extended one keeps both decimals.
TEST(PntFile, LineFormatTable) {
  SPntDat p = Zero();
  p.Pos = 10000;
  p.Vel = 5000;
  p.Acc = 30;
  p.Band = 10;
  SetCmnt(&p, QStringLiteral("A"));
  struct {
    const char* Name;
    std::function<void(SPntDat&)> Change;
    bool Ext;
    int Dec;
    const char* Line;
  } cases[] = {
      {"the example line", [](SPntDat&) {}, false, 2, "3,100.00,50,0.30,0,0.10,00,A\r\n"},
      {"extended, deceleration 0 written as acceleration", [](SPntDat&) {}, true, 2,
       "3,100.00,50.00,0.30,0.30,0,0,0.10,0.00,0.00,00000000,00,A\r\n"},
      {"speed rounded half away from zero", [](SPntDat& r) { r.Vel = 1250; }, false, 2,
       "3,100.00,13,0.30,0,0.10,00,A\r\n"},
      {"negative small values keep a leading zero", [](SPntDat& r) { r.Pos = -5; r.Band = -1; }, false, 2,
       "3,-0.05,50,0.30,0,-0.01,00,A\r\n"},
      {"three decimals", [](SPntDat& r) { r.Pos = 12345; }, false, 3, "3,12.345,50,0.30,0,0.010,00,A\r\n"},
      {"flags: incremental first", [](SPntDat& r) { r.FlgInc = 1; }, false, 2, "3,100.00,50,0.30,0,0.10,10,A\r\n"},
      {"flags: acceleration-only MAX second", [](SPntDat& r) { r.FlgAccMax = 1; }, false, 2,
       "3,100.00,50,0.30,0,0.10,01,A\r\n"},
      {"comma in comment quoted", [](SPntDat& r) { SetCmnt(&r, QStringLiteral("a,b")); }, false, 2,
       "3,100.00,50,0.30,0,0.10,00,\"a,b\"\r\n"},
      {"control word", [](SPntDat& r) { r.CtlWord = 0xABC0012; r.Dcl = 40; }, true, 2,
       "3,100.00,50.00,0.30,0.40,0,0,0.10,0.00,0.00,0ABC0012,00,A\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Copying the base keeps one row's change from reaching the next.
    SPntDat r = p;
    c.Change(r);
    QString line;
    FrmtLinePnt(&line, 3, r, c.Ext, c.Dec);
    EXPECT_EQ(line, QString::fromUtf8(c.Line));
  }
  // The small-controller formatter takes no decimals argument; for this record its line equals the
  // short layout at two decimals.
  QString dova;
  FrmtLinePntDova(&dova, 3, p, false);
  EXPECT_EQ(dova, QStringLiteral("3,100.00,50,0.30,0,0.10,00,A\r\n"));
}

// The parser accepts more than the formatter writes: a short line may carry the speed 12.5, the
// comment field may be absent, and a single flag digit 1 counts as 01. The flags field itself is
// required, and a short line read as extended is refused. A comment beyond 30 characters is cut,
// not refused.
TEST(PntFile, LineParseTable) {
  struct {
    const char* Line;
    bool Ext;
    int Dec;
    int Rc;
    // Expected values after scaling: at three decimals a position of 1 is 1000 and a width of 0.1
    // is 100, while a speed of 5 is 500 in either case. The range is checked after rounding: at
    // two decimals -21474836.484 rounds to the lowest 32-bit value and passes, but -21474836.49
    // lands one below it and fails. In rows with Rc -1 these columns are just filler.
    int32_t No, Pos, Vel, Band, Inc, AccMax;
    const char* Comment;
  } cases[] = {
      {"3,100.00,150,0.30,0,0.10,00,A", false, 2, 0, 3, 10000, 15000, 10, 0, 0, "A"},
      {"3,100.00,12.5,0.30,0,0.10,00", false, 2, 0, 3, 10000, 1250, 10, 0, 0, ""},
      {"3,100,150.00,0.3,0.3,0,0,0.1,0,0,00000000,10,x", true, 2, 0, 3, 10000, 15000, 10, 1, 0, "x"},
      {"3,100.00,150,0.30,0,0.10,1,A", false, 2, 0, 3, 10000, 15000, 10, 0, 1, "A"},
      {"3,100.00,150,0.30,0,0.10,01,A", false, 2, 0, 3, 10000, 15000, 10, 0, 1, "A"},
      {"3,1,5,0.3,0,0.1,00,\"a,b\"", false, 3, 0, 3, 1000, 500, 100, 0, 0, "a,b"},
      {"3,100,150,0.30,0,0.10,00,1234567890123456789012345678901234567890", false, 2, 0, 3, 10000, 15000, 10, 0, 0,
       "123456789012345678901234567890"},
      {"-1,0,1,0,0,0,00", false, 2, 0, -1, 0, 100, 0, 0, 0, ""},
      {"3,100.00,150,0.30,0,0.10", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,1x,150,0.30,0,0.10,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,100.00,150,0.30,0,0.10,00,A", true, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"x,100.00,150,0.30,0,0.10,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,30000000,150,0.30,0,0.10,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,1,99999999999,0.30,0,0.10,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      // The position's bound is the 32-bit range on both sides.
      {"3,-21474836.48,1,0,0,0,00", false, 2, 0, 3, INT32_MIN, 100, 0, 0, 0, ""},
      {"3,21474836.47,1,0,0,0,00", false, 2, 0, 3, INT32_MAX, 100, 0, 0, 0, ""},
      {"3,-2147483.648,1,0,0,0,00", false, 3, 0, 3, INT32_MIN, 100, 0, 0, 0, ""},
      {"3,-21474836.484,1,0,0,0,00", false, 2, 0, 3, INT32_MIN, 100, 0, 0, 0, ""},
      {"3,-21474836.49,1,0,0,0,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,21474836.48,1,0,0,0,00", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
      {"3,1,21474836.47,0,0,0,00", false, 2, 0, 3, 100, INT32_MAX, 0, 0, 0, ""},
      {"3,1,-21474836.48,0,0,0,00", false, 2, 0, 3, 100, INT32_MIN, 0, 0, 0, ""},
      {"", false, 2, -1, 0, 0, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    // A cleared record for each row, so that nothing parsed from an earlier line can satisfy a
    // check.
    SPntDat p = Zero();
    int32_t no = 0;
    EXPECT_EQ(ParseLinePnt(QString::fromUtf8(c.Line), &no, &p, c.Ext, c.Dec), c.Rc);
    // For a refused line just the return code is checked; what the parser leaves in no and p is
    // not pinned here.
    if (c.Rc != 0) continue;
    EXPECT_EQ(no, c.No);
    EXPECT_EQ(p.Pos, c.Pos);
    EXPECT_EQ(p.Vel, c.Vel);
    EXPECT_EQ(p.Band, c.Band);
    EXPECT_EQ(p.FlgInc, c.Inc);
    EXPECT_EQ(p.FlgAccMax, c.AccMax);
    EXPECT_EQ(Cmnt(p), QString::fromUtf8(c.Comment));
  }
  SPntDat p = Zero();
  int32_t no = 0;
  // The limit applies to the whole line. This prefix has 15 characters, so 241 letters make the
  // 256 that are still accepted, and one more is refused.
  const QString base = QStringLiteral("3,1,1,1,0,1,00,");
  EXPECT_EQ(ParseLinePnt(base + QString(256 - base.size(), u'c'), &no, &p, false, 2), 0);
  EXPECT_EQ(ParseLinePnt(base + QString(257 - base.size(), u'c'), &no, &p, false, 2), -1);
}

// Reads a file made of the given lines (CR LF added) with the standard
// reader: 768 limit, caller's count 5.
struct ReadResult {
  // Holds everything the read gave back, records included, so a test can inspect it after the
  // temporary file is gone.
  int Rc;
  int32_t Count, Dec, Pattern;
  Table T;
};

// Joins the lines, encodes them and writes them to a temporary directory that is removed on
// return. The extension plays no part in choosing the layout; ext does.
ReadResult ReadLines(const QStringList& lines, bool ext, bool withPattern = false) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.ptx06");
  const QByteArray bytes = EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  test::WriteBytes(path, bytes);
  ReadResult r;
  r.Count = 5;
  r.Dec = 0;
  // A start value no test expects, so a pattern that was never set shows up. Without withPattern
  // the reader gets a null pointer instead.
  r.Pattern = 99;
  r.Rc = ReadFilePnt(path, kQntPntMax, r.T.Recs.data(), &r.Count, withPattern ? &r.Pattern : nullptr, ext, nullptr,
                     &r.Dec);
  return r;
}

// The two zone fields differ in sign, 5.00 then -5.00, so ZoneP alone tells which of them it was
// filled from: 500 or -500 at two decimals.
const QString kExtLine20 = QStringLiteral("20,1.00,1.00,1.00,1.00,0,0,0.10,5.00,-5.00,00000000,00,");

TEST(PntFile, ReaderEdges) {
  // No ";POSITION=": the caller's count stays, every number below 768 is taken.
  ReadResult r = ReadLines({QStringLiteral("700,1,1,1,0,1,00")}, false);
  EXPECT_EQ(r.Rc, 0);
  EXPECT_EQ(r.Count, 5);
  EXPECT_EQ(r.T.Recs[700].Vel, 100);
  // 16 positions: a later line for 20 is skipped.
  r = ReadLines({QStringLiteral(";POSITION=00000010"), QStringLiteral("20,1,1,1,0,1,00")}, false);
  // Header numbers are hexadecimal: 10 means 16 positions, numbered 0 to 15.
  EXPECT_EQ(r.Count, 16);
  EXPECT_EQ(r.T.Recs[20].Vel, 0);
  // 1024 positions: count and limit 768.
  r = ReadLines({QStringLiteral(";POSITION=00000400"), QStringLiteral("700,1,1,1,0,1,00")}, false);
  EXPECT_EQ(r.Count, 768);
  EXPECT_EQ(r.T.Recs[700].Vel, 100);
  // Position 768 fails the read; a bad position line fails it.
  EXPECT_EQ(ReadLines({QStringLiteral("768,1,1,1,0,1,00")}, false).Rc, kErrFileRead);
  EXPECT_EQ(ReadLines({QStringLiteral("1,1,1")}, false).Rc, kErrFileRead);
  // Decimals change for the lines after them.
  r = ReadLines({QStringLiteral("1,1.5,1,1,0,1,00"), QStringLiteral(";LENDEC_POS=00000003"),
                 QStringLiteral("2,1.5,1,1,0,1,00")},
                false);
  // Two decimals apply until the key is met, so the same text 1.5 gives 150 before it and 1500
  // after it. Dec reports the later setting.
  EXPECT_EQ(r.T.Recs[1].Pos, 150);
  EXPECT_EQ(r.T.Recs[2].Pos, 1500);
  EXPECT_EQ(r.Dec, 3);
  // Any hexadecimal value is read (an empty one as 0) and taken as the
  // nearest of 2 and 3 decimals; the numbers keep their meaning. A value
  // that is not hexadecimal is refused.
  struct {
    const char* value;
    // 1.2345 tells the settings apart: 123.45 becomes 123 at two decimals, 1234.5 becomes 1235 at
    // three. FFFFFFFF counts as -1, hence nearest to 2.
    int32_t dec, pos;  // of the line "1,1.2345,..."
  } const decs[] = {{"", 2, 123}, {"00000001", 2, 123}, {"00000004", 3, 1235}, {"FFFFFFFF", 2, 123}};
  for (const auto& d : decs) {
    r = ReadLines({QStringLiteral(";LENDEC_POS=") + QString::fromUtf8(d.value), QStringLiteral("1,1.2345,1,1,0,1,00")},
                  false);
    EXPECT_EQ(r.Rc, 0) << d.value;
    EXPECT_EQ(r.Dec, d.dec) << d.value;
    EXPECT_EQ(r.T.Recs[1].Pos, d.pos) << d.value;
  }
  EXPECT_EQ(ReadLines({QStringLiteral(";LENDEC_POS=3x")}, false).Rc, kErrFileRead);
  // A pattern that is not hexadecimal gives -1; a later line wins.
  r = ReadLines({QStringLiteral(";PATTERN=zz")}, false, true);
  // A bad pattern does not fail the read, unlike a bad decimals value.
  EXPECT_EQ(r.Rc, 0);
  EXPECT_EQ(r.Pattern, -1);
  // Both keys fill the same output, so the 4 replaces the 2.
  r = ReadLines({QStringLiteral(";PATTERN=00000002"), QStringLiteral(";SCHEMA=00000004")}, false, true);
  EXPECT_EQ(r.Pattern, 4);
  // Over-long lines.
  EXPECT_EQ(ReadLines({QStringLiteral(";") + QString(300, u'x')}, false).Rc, kErrFileRead);
}

// Files with a non-zero ;PC= below 05000234 carry the two zone fields in the opposite order. The
// rows 05000233 and 05000234 pin both sides of that bound. A zero or absent value counts as the
// current order, and the short layout has no zone fields, so ZoneP stays 0.
TEST(PntFile, ZoneOrderOfOlderFiles) {
  struct {
    const char* Pc;
    bool Ext;
    int32_t ZoneP;
  } cases[] = {{"04000000", true, -500},  {"05000233", true, -500}, {"05000234", true, 500},
               {"0C000000", true, 500},   {nullptr, true, 500},      {"00000000", true, 500},
               {"04000000", false, 0}};
  for (const auto& c : cases) {
    QStringList lines;
    // A null Pc leaves the key out altogether, which is a different case from a key with an empty
    // value. The key goes in ahead of the position line it affects.
    if (c.Pc) lines << QStringLiteral(";PC=") + QString::fromUtf8(c.Pc);
    lines << (c.Ext ? kExtLine20 : QStringLiteral("20,1,1,1,0,1,00"));
    const ReadResult r = ReadLines(lines, c.Ext);
    EXPECT_EQ(r.Rc, 0);
    EXPECT_EQ(r.T.Recs[20].ZoneP, c.ZoneP) << (c.Pc ? c.Pc : "none");
  }
}

TEST(PntFile, ProgramLinesOnlyWhenAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.ptx06");
  // Values are split into groups of four hexadecimal digits: 0001 is step 1, zzzz is bad, and 0064
  // is a time of 100. Bad text in these lines does not fail the read.
  test::WriteBytes(path, ";PRG1=0001zzzz\r\n;STP=00640x\r\n;RPT=q\r\n");
  Table t;
  int32_t count = 0, pattern = 0;
  SPntPrgBlk prg{};
  // 7 is neither a step in this file nor the -1 of a bad group, so untouched entries stand out.
  std::fill(std::begin(prg.PrgStep), std::end(prg.PrgStep), 7);
  ASSERT_EQ(ReadFilePnt(path, kQntPntMax, t.Recs.data(), &count, nullptr, false, &prg, nullptr), 0);
  EXPECT_EQ(prg.PrgStep[0], 1);
  EXPECT_EQ(prg.PrgStep[1], -1);  // bad group
  EXPECT_EQ(prg.PrgStep[7], -1);  // missing group
  EXPECT_EQ(prg.PrgStep[8], 7);   // not named
  EXPECT_EQ(prg.StpTime[0], 100);
  // A bad time group becomes 0, where a bad step group becomes -1.
  EXPECT_EQ(prg.StpTime[1], 0);
  EXPECT_EQ(prg.QntRpt, 0);
  // The small-controller reader takes no program.
  EXPECT_EQ(ReadFilePntDova(path, kQntPntMax, t.Recs.data(), &count, &pattern, false), 0);
}

TEST(PntFile, QvReader) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.ptx52");
  // Each call replaces the file at the same path, so the reads below see just the lines last
  // written.
  auto write = [&](const QStringList& lines) {
    test::WriteBytes(path, EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  };
  write({QStringLiteral(";PC=04000000"), QStringLiteral(";POSITION=00000002"), QStringLiteral(";MAXV=00000064"),
         QStringLiteral(";TCOA=FFFFFFFF"), QStringLiteral(";ORG=00000001"), kExtLine20,
         QStringLiteral("1,1.00,1.00,1.00,1.00,0,0,0.10,0,0,00000000,00,"),
         QStringLiteral("256,1.00,1.00,1.00,1.00,0,0,0.10,0,0,00000000,00,")});
  Table t;
  // Numbers accepted although they lie beyond the header's two positions. 257 has no line in the
  // file, and that is no error.
  const int32_t extra[] = {256, 257};
  int32_t settings[8];
  std::fill(std::begin(settings), std::end(settings), 42);
  // The 2 is the length of extra, and the 6 asks for the first six settings. TCOA is the eighth,
  // so its line is passed over.
  ASSERT_EQ(ReadFilePntQV(path, kQntPntMax, t.Recs.data(), 2, extra, 6, settings), 0);
  EXPECT_EQ(t.Recs[1].Vel, 100);
  EXPECT_EQ(t.Recs[20].Vel, 0);    // beyond the two positions and not an extra number
  EXPECT_EQ(t.Recs[256].Vel, 100);
  EXPECT_EQ(settings[0], 100);     // MAXV
  EXPECT_EQ(settings[1], 0);       // absent
  EXPECT_EQ(settings[5], 1);       // ORG is the sixth
  EXPECT_EQ(settings[6], 42);      // not wanted
  write({QStringLiteral(";MAXA=xyz")});
  // Settings are strict: a value that is not hexadecimal fails the read.
  EXPECT_EQ(ReadFilePntQV(path, kQntPntMax, t.Recs.data(), 0, nullptr, 8, settings), kErrFileRead);
  // An empty file is a read error, while a missing one, below, is an open error.
  test::WriteBytes(path, QByteArray());
  EXPECT_EQ(ReadFilePntQV(path, kQntPntMax, t.Recs.data(), 0, nullptr, 8, settings), kErrFileRead);
  EXPECT_EQ(ReadFilePntQV(dir.filePath("none"), kQntPntMax, t.Recs.data(), 0, nullptr, 8, settings),
            kErrFileOpenRead);
}

TEST(PntFile, KeyLinesOfTheEditors) {
  Table t;
  SPntFileKeys dova;
  dova.QntPos = 4;
  dova.HasPattern = true;
  dova.Pattern = -1;
  QString s = FormatPntFile(0, 1, dova, t.Recs.data(), nullptr, 0, false, 2, test::FixtureTime());
  // No records are passed, so the header ends the text and endsWith can pin its last lines. LenDec
  // was not set, and no decimals line appears between the keys. Pattern -1 goes out as FFFFFFFF.
  EXPECT_TRUE(s.endsWith(QStringLiteral(";PC=0C000000\r\n;POSITION=00000004\r\n;PATTERN=FFFFFFFF\r\n")));
  // Each value is its own place in the order, so two exchanged keys would show in the text.
  const int32_t qv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SPntFileKeys q;
  q.QntPos = 2;
  q.LenDec = 2;
  q.QvKeys = qv;
  s = FormatPntFile(0, 1, q, t.Recs.data(), nullptr, 0, true, 2, test::FixtureTime());
  EXPECT_TRUE(s.contains(QStringLiteral(";AKID=00000005\r\n;ORG=00000006\r\n;TCPC=00000007\r\n;TCOA=00000008\r\n")));
  // A program without steps is not written.
  SPntPrgBlk empty{};
  // The entries must be -1, because 0 is a valid step, as the first entry of the extended fixture
  // shows.
  std::fill(std::begin(empty.PrgStep), std::end(empty.PrgStep), -1);
  SPntFileKeys stdKeys;
  stdKeys.Prg = &empty;
  s = FormatPntFile(0, 1, stdKeys, t.Recs.data(), nullptr, 0, true, 2, test::FixtureTime());
  EXPECT_FALSE(s.contains(QStringLiteral(";PRG1=")));
}

TEST(PntFile, CreateErrorIsReportedAndNothingElseIsTouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.ptx06");
  test::WriteBytes(path, "old\r\n");
  Table t;
  SPntFileKeys keys;
  // The parent directory does not exist, so the file cannot be created; the code returned is the
  // open-for-write error.
  EXPECT_EQ(WritePositionFile(dir.filePath("no/such/dir.ptx06"), 0, 0, keys, t.Recs.data(), nullptr, 0, false, 2),
            kErrFileOpenWrite);
  EXPECT_EQ(test::ReadBytes(path), QByteArray("old\r\n"));
}

}  // namespace
}  // namespace pntfile_test
}  // namespace tavi
