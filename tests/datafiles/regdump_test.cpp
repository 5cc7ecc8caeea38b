#include <QRegularExpression>
#include <QStringList>

#include <functional>

#include "DataFilesFixture.h"
#include "common/ErrCodes.h"
#include "common/TextUtil.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "data/files/RegDump.h"

namespace tavi {
namespace {

using test::Dump;

constexpr int kAxis = 2;

TEST(RegDump, FixtureReadsItsRegistersDecimalsAndId) {
  Dump d;
  ASSERT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  EXPECT_EQ(d.CtlId, 0xAA000105u);
  EXPECT_EQ(d.Dec, 3);
  EXPECT_EQ(d.Val[1], 8);
  EXPECT_EQ(d.Val[2], 9);
  EXPECT_EQ(d.Val[0x1101], 12345);  // PCMD of position 0, low word
  EXPECT_EQ(d.Prs[0x1101], 1);
  EXPECT_EQ(d.Prs[0x0FFF], 0);
  int named = 0;
  for (uint8_t p : d.Prs) named += p;
  EXPECT_EQ(named, 240);  // register lines of the fixture
}

TEST(RegDump, WrittenFromAxisGivesTheFixtureBackAndRewritesIdentically) {
  const QString fixture = test::FixturePath("dump_small.bkx06");
  Dump d;
  ASSERT_EQ(test::ReadDump(fixture, &d), 0);
  test::LoadAxisFromDump(kAxis, d);
  QTemporaryDir dir;
  const QString out1 = dir.filePath("a.bkx06"), out2 = dir.filePath("b.bkx06");
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WriteRegDumpFile(kAxis, out1, &when), 0);
  EXPECT_EQ(test::ReadBytes(out1), test::ReadBytes(fixture));

  // Read what was written into another axis and write that again.
  Dump d2;
  ASSERT_EQ(test::ReadDump(out1, &d2), 0);
  test::LoadAxisFromDump(kAxis + 1, d2);
  SetCntlrId(kAxis + 1, d2.CtlId);
  ASSERT_EQ(WriteRegDumpFile(kAxis + 1, out2, &when), 0);
  QByteArray b1 = test::ReadBytes(out1), b2 = test::ReadBytes(out2);
  b2.replace(";AXIS=03", ";AXIS=02");
  EXPECT_EQ(b1, b2);
}

// Blocks of the dump by what the axis's map says.
TEST(RegDump, BlocksFollowTheMap) {
  Dump d;
  ASSERT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  auto linesOf = [&](const std::function<void(Dump&)>& change, int32_t sup2 = test::kFixtureSup2) {
    Dump c = d;
    change(c);
    test::LoadAxisFromDump(kAxis, c, 8, sup2);
    SDumpSource src;
    std::vector<uint16_t> img;
    MakeDumpSource(kAxis, &src, &img);
    return FormatRegDump(src, test::FixtureTime()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  };
  auto has = [](const QStringList& l, const char* reg) {
    return l.filter(QRegularExpression(QStringLiteral("^") + reg + ",")).size();
  };
  // Every register of map header and directory once: 8 + E x L.
  const QStringList base = linesOf([](Dump&) {});
  for (int a = 0; a < 8 + 9 * 8; ++a) EXPECT_EQ(has(base, qPrintable(QString::asprintf("%04X", a))), 1) << a;
  EXPECT_EQ(has(base, "1100"), 1);  // positions
  EXPECT_EQ(has(base, "1010"), 1);  // MAXP
  EXPECT_EQ(has(base, "1200"), 1);  // maintenance item TLMC

  // A servo-press axis (SUP2 bit 20) writes region 19 instead of MAXP and positions.
  const QStringList press = linesOf([](Dump& c) {
    // Re-label the position region as the press-program region (ID 0x16,
    // 64 items of 128 registers... one record here).
    c.Val[8 + 7 * 8 + 0] = 0x0016;
    c.Val[8 + 7 * 8 + 1] = 0x0000;
    c.Val[8 + 7 * 8 + 2] = 64;
    c.Val[8 + 7 * 8 + 3] = 1;
    for (int a = 0x1100; a < 0x1180; ++a) c.Prs[a] = 1;
  }, 0x00100040);  // SUP2 bit 20
  EXPECT_EQ(has(press, "1010"), 0);
  EXPECT_EQ(has(press, "1100"), 1);
  EXPECT_EQ(has(press, "117F"), 1);

  // No maintenance region: no maintenance lines; an entry without item list
  // gives no item-list lines.
  const QStringList noMainte = linesOf([](Dump& c) {
    for (int w = 0; w < 8; ++w) c.Val[8 + 8 * 8 + w] = 0;
  });
  EXPECT_EQ(has(noMainte, "1200"), 0);
  EXPECT_EQ(has(noMainte, "00AA"), 0);
  EXPECT_EQ(noMainte.size(), base.size() - 4 - 4);  // its item list and its two items
}

struct ReadCase {
  const char* Name;
  const char* Body;  // after the header; \n becomes CR LF
  int Rc;
  int32_t Dec;
  uint32_t CtlId;
  int Addr;
  int Val;
};

TEST(RegDump, ReaderEdges) {
  const ReadCase cases[] = {
      {"no decimals line", "0010,1234\n", 0, 2, 0x11223344, 0x10, 0x1234},
      {"three decimals", ";LENDEC_POS=00000003\n0010,1234\n", 0, 3, 0x11223344, 0x10, 0x1234},
      {"decimals 4 taken as 3", ";LENDEC_POS=00000004\n", 0, 3, 0x11223344, -1, 0},
      {"decimals 1 taken as 2", ";LENDEC_POS=1\n", 0, 2, 0x11223344, -1, 0},
      {"empty decimals read as 0, taken as 2", ";LENDEC_POS=\n", 0, 2, 0x11223344, -1, 0},
      {"decimals not hexadecimal refused", ";LENDEC_POS=3x\n", kErrFileRead, 0, 0, -1, 0},
      {"ctl seven digits", ";CTL=1234567\n", kErrFileRead, 0, 0, -1, 0},
      {"ctl eight digits and text", ";CTL=ABCDEF01 extra\n", 0, 2, 0xABCDEF01, -1, 0},
      {"strng key", ";STRNG=0000BEEF\n", 0, 2, 0x0000BEEF, -1, 0},
      {"colon separator", "0020:00FF\n", 0, 2, 0x11223344, 0x20, 0x00FF},
      {"three value digits", "0020,0FF\n", kErrFileRead, 0, 0, -1, 0},
      {"bad digit", "00G0,0000\n", kErrFileRead, 0, 0, -1, 0},
      {"later line wins", "0030,0001\n0030,0002\n", 0, 2, 0x11223344, 0x30, 0x0002},
      {"trailing text ignored", "0040,ABCD;note\n", 0, 2, 0x11223344, 0x40, 0xABCD},
      {"unknown key skipped", ";WHATEVER=zz\n0041,0001\n", 0, 2, 0x11223344, 0x41, 1},
  };
  QTemporaryDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray body = QByteArray(";CTL=11223344\n") + c.Body;
    body.replace("\n", "\r\n");
    const QString path = dir.filePath("t.bkx06");
    test::WriteBytes(path, body);
    Dump d;
    EXPECT_EQ(test::ReadDump(path, &d), c.Rc);
    if (c.Rc != 0) continue;
    EXPECT_EQ(d.Dec, c.Dec);
    EXPECT_EQ(d.CtlId, c.CtlId);
    if (c.Addr >= 0) {
      EXPECT_EQ(d.Val[c.Addr], c.Val);
      EXPECT_EQ(d.Prs[c.Addr], 1);
    }
  }
}

// Every line of a dump ends with CR LF: a file cut inside its last line is
// refused, never read as a smaller dump; one cut at a line end reads (the
// restore then counts what it lacks).
TEST(RegDump, CutInsideALineIsRefused) {
  const QByteArray whole = test::ReadBytes(test::FixturePath("dump_small.bkx06"));
  ASSERT_TRUE(whole.endsWith("\r\n"));
  const qsizetype at = whole.indexOf("\r\n", whole.size() / 3) + 2;  // a line end a third of the way in
  const QByteArray line = whole.mid(at, whole.indexOf("\r\n", at) - at);
  ASSERT_EQ(line.size(), 9);
  struct Case {
    const char* what;
    QByteArray bytes;
    int rc;
  } const cases[] = {
      {"whole", whole, 0},
      {"whole, an end-of-file mark after it", whole + "\x1A", 0},
      {"cut before the LF", whole.left(at + 10), kErrFileRead},
      {"cut after the value", whole.left(at + 9), kErrFileRead},
      {"cut inside the value", whole.left(at + 7), kErrFileRead},
      {"cut inside the address", whole.left(at + 2), kErrFileRead},
      {"cut in the header", whole.left(20), kErrFileRead},
      {"cut at a line end", whole.left(at), 0},
      {"a lone LF ends the last line", whole.left(at - 2) + "\n", 0},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath("cut.bkx06");
    test::WriteBytes(path, c.bytes);
    Dump d;
    EXPECT_EQ(test::ReadDump(path, &d), c.rc);
  }
}

TEST(RegDump, LongLinesAndMissingFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath("long.bkx06");
  test::WriteBytes(path, ";" + QByteArray(299, 'x') + "\r\n0000,0001\r\n");
  Dump d;
  EXPECT_EQ(test::ReadDump(path, &d), kErrFileRead);
  // 255 characters and the line end still read.
  test::WriteBytes(path, ";" + QByteArray(253, 'x') + "\r\n0000,0001\r\n");
  EXPECT_EQ(test::ReadDump(path, &d), 0);
  test::WriteBytes(path, QByteArray());
  EXPECT_EQ(test::ReadDump(path, &d), kErrFileRead);
  EXPECT_EQ(test::ReadDump(dir.filePath("absent.bkx06"), &d), kErrFileOpenRead);
}

TEST(RegDump, ReaderLeavesUnnamedRegistersAsGiven) {
  Dump d;
  d.Val[5] = 77;
  ASSERT_EQ(ParseRegDumpText(u"0006,0001\n\x1A", d.Val.data(), d.Prs.data(), &d.CtlId, nullptr), 0);
  EXPECT_EQ(d.Val[5], 77);
  EXPECT_EQ(d.Val[6], 1);
}

TEST(RegDump, DirectoryEntriesOfTheDump) {
  Dump d;
  ASSERT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  uint16_t e[8] = {};
  ASSERT_EQ(CopyDumpDirEntry(kAreaPnt, d.Val.data(), e), 0);
  EXPECT_EQ(e[kAreaFldStart], 0x1100);
  EXPECT_EQ(e[kAreaFldRecCnt], 4);
  SRegMapArea def{};
  ASSERT_EQ(FindDumpRegionDef(kAreaPnt, d.Val.data(), &def), 0);
  EXPECT_EQ(def.Format, 0x0100);
  // Absent region: entry unchanged, no definition.
  uint16_t untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(CopyDumpDirEntry(kAreaPrssPrg, d.Val.data(), untouched), -1);
  EXPECT_EQ(untouched[0], 9);
  EXPECT_EQ(FindDumpRegionDef(kAreaPrssPrg, d.Val.data(), &def), -1);
  // A format this program does not know.
  d.Val[8 + 7 * 8 + 1] = 0x0205;
  EXPECT_EQ(FindDumpRegionDef(kAreaPnt, d.Val.data(), &def), -1);
  // Entries of fewer than 8 words: only L words are copied.
  Dump s;
  s.Val[1] = 5;
  s.Val[2] = 1;
  const uint16_t ent[5] = {0x0010, 0x0100, 8, 2, 0x2000};
  std::copy(ent, ent + 5, s.Val.begin() + 8);
  s.Val[13] = 0xAAAA;  // beyond the entry
  uint16_t got[8] = {};
  ASSERT_EQ(CopyDumpDirEntry(kAreaPnt, s.Val.data(), got), 0);
  EXPECT_EQ(got[4], 0x2000);
  EXPECT_EQ(got[5], 0);
}

TEST(RegDump, HugeDirectoryStaysInsideTheRegisters) {
  Dump d;
  d.Val[1] = 0xFFFF;
  d.Val[2] = 0xFFFF;
  uint16_t e[8] = {};
  EXPECT_EQ(CopyDumpDirEntry(kAreaPnt, d.Val.data(), e), -1);
  SRegMapArea def{};
  EXPECT_EQ(FindDumpRegionDef(kAreaPnt, d.Val.data(), &def), -1);
  SDumpSource src;
  src.Img = d.Val.data();
  const QString text = FormatRegDump(src, test::FixtureTime());
  EXPECT_EQ(text.count(u'\n'), 6 + 65536);  // header, decimals, every register once
}

TEST(RegDump, CreateErrorIsReportedAndNothingElseIsTouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.bkx06");
  test::WriteBytes(path, "0000,0001\r\n");
  // A path inside a missing folder cannot be created.
  EXPECT_EQ(WriteRegDumpFile(kAxis, dir.filePath("missing/x.bkx06")), kErrFileOpenWrite);
  EXPECT_EQ(test::ReadBytes(path), QByteArray("0000,0001\r\n"));
}

}  // namespace
}  // namespace tavi
