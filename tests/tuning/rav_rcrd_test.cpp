// The adjustment records and their .oksd file, through the built library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>

#include "tests/support/HostileFiles.h"

#include "tests/tuning/RavFixture.h"
#include "tunelib/RcrdFile.h"

namespace tavi {
namespace {

const QString kFixtures = QStringLiteral(TAVI_TUNING_FIXTURES);

std::u16string U16(const QString& s) { return s.toStdU16String(); }

// Zero-fills the record first, so the fields left unset compare equal under the memcmp of the
// round trip. The index k makes records distinguishable: Sample(1) has NoModel 4, InrtiaIdent
// 21001 and NoGainSetTuned 1. The golden file two.oksd holds Sample(0) and Sample(1), so changing
// a value here means changing that fixture too.
SDatRcrdAdjsted Sample(int k) {
  SDatRcrdAdjsted r{};
  // Copies the 11 characters without a terminator; the zero fill supplies what follows.
  std::memcpy(r.Comment, "axis 1 belt", 11);
  r.NoModel = uint16_t(3 + k);
  r.NoLead = 1;
  r.NoStroke = 2;
  r.Stroke = 400;
  r.InrtiaIdent = 21000 + k;
  r.NoGainSetBefore = -1;
  r.NoGainSetTuned = int16_t(k);
  r.GainPosTuned = 35;
  r.FreqBreakPITuned = 1200;
  r.NoRule = 1;
  r.LoadCrrier = 5000;
  r.CodeMethod = -1;
  return r;
}

// Empties the process's list by reading a file of no records.
void ClearList(const RavEriZeviFnTbl& rav) {
  // The list outlives a single test, so a test that counts records or relies on their indexes
  // calls this first.
  ASSERT_EQ(rav.ReadFileDatRcrdAdjstedRavEriZevi(U16(kFixtures + "/empty.oksd").c_str()), 0);
  ASSERT_EQ(rav.GetQntRcrdDatRcrdAdjstedRavEriZevi(), 0);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RavRecords, GoldenFileAndRoundTrip) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  ClearList(*rav);
  SDatRcrdAdjsted init;
  ASSERT_EQ(rav->GetDatRcrdAdjstedIntlizedRavEriZevi(&init), 0);
  EXPECT_EQ(init.NoGainSetBefore, -1);
  EXPECT_EQ(init.CodeMethod, -1);
  // Add returns the index of the new record, hence 0 here and 1 for the next one.
  EXPECT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(&init), 0);
  const SDatRcrdAdjsted s1 = Sample(1);
  EXPECT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(&s1), 1);
  const SDatRcrdAdjsted s0 = Sample(0);
  // Replaces the initialized record at index 0, so the list is Sample(0), Sample(1), in the order
  // of the golden file.
  ASSERT_EQ(rav->UpdateDatRcrdAdjstedRavEriZevi(0, &s0), 0);

  QTemporaryDir dir;
  const QString path = dir.filePath("two.oksd");
  ASSERT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(U16(path).c_str(), 1), 0);
  // Compares byte for byte, which pins the layout on disk and not just what the library can read
  // back.
  EXPECT_EQ(ReadAll(path), ReadAll(kFixtures + "/two.oksd"));
  EXPECT_FALSE(QFile::exists(path + ".tmp"));

  // Without this the two records still in memory would satisfy the checks below even if the read
  // did nothing.
  ClearList(*rav);
  ASSERT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(U16(path).c_str()), 0);
  ASSERT_EQ(rav->GetQntRcrdDatRcrdAdjstedRavEriZevi(), 2);
  for (int k = 0; k < 2; ++k) {
    SDatRcrdAdjsted back;
    ASSERT_EQ(rav->GetDatRcrdAjstedRavEriZevi(k, &back), 0);
    const SDatRcrdAdjsted want = Sample(k);
    EXPECT_EQ(std::memcmp(&back, &want, sizeof back), 0) << k;
  }
  // Without leave to overwrite an existing file is kept.
  ClearList(*rav);
  // The list is empty now, so a write that went through would change the two-record file and show
  // in the next comparison.
  EXPECT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(U16(path).c_str(), 0), kRavStsFileAccess);
  EXPECT_EQ(ReadAll(path), ReadAll(kFixtures + "/two.oksd"));
  // A folder that does not exist: a status, and no file left behind.
  EXPECT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(U16(dir.filePath("none/x.oksd")).c_str(), 1), kRavStsFileAccess);
}

TEST(RavRecords, DamagedFilesAreRefusedAndTheListKept) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  // The file's check is the common CRC-32 (its check value).
  EXPECT_EQ(rav::Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  const QByteArray good = ReadAll(kFixtures + "/two.oksd");
  // A 12-byte header, two records of 120 bytes and a 4-byte CRC: 256 bytes.
  ASSERT_EQ(good.size(), 12 + 2 * 120 + 4);
  QByteArray wrongCrc = good;
  // Byte 20 lies past the header, in the first record; one flipped bit leaves the stored CRC
  // stale.
  wrongCrc[20] = char(wrongCrc[20] ^ 1);
  // The lengths are given because the literals contain zero bytes. The count is stored low byte
  // first: 00 80 00 00 is 0x8000, or 32768.
  QByteArray tooMany = QByteArray("OKSD\x01\x00\x00\x00", 8) + QByteArray("\x00\x80\x00\x00", 4);
  tooMany += QByteArray(32768 * 120, '\0');
  {
    // The oversized file gets its full body and a CRC over header and records, appended low byte
    // first, so that the count is what is left to refuse.
    const auto crc = rav::Crc32(reinterpret_cast<const uint8_t*>(tooMany.constData()), size_t(tooMany.size()));
    for (int i = 0; i < 4; ++i) tooMany += char(crc >> (8 * i));
  }
  QByteArray badVersion = good;
  badVersion[4] = 2;
  // The cut file keeps 249 of 256 bytes, losing the CRC and the last 3 bytes of the second record.
  // The 10-byte one ends inside the 12-byte header.
  struct {
    const char* what;
    QByteArray bytes;
  } const cases[] = {
      {"cut", good.left(good.size() - 7)},
      {"header only", good.left(10)},
      {"wrong CRC", wrongCrc},
      {"count 32768", tooMany},
      {"version 2", badVersion},
      {"not a record file", QByteArray("OKSE") + good.mid(4)},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    ClearList(*rav);
    // One known record goes in before each bad file, so a count of 1 afterwards shows that the
    // list was neither emptied nor added to.
    const SDatRcrdAdjsted kept = Sample(5);
    ASSERT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(&kept), 0);
    const QString path = dir.filePath("bad.oksd");
    QFile f(path);
    // Each case reuses the same path, so the file must be truncated: a short case follows one of
    // almost 4 MB.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    EXPECT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(U16(path).c_str()), kRavStsFileFormat) << c.what;
    EXPECT_EQ(rav->GetQntRcrdDatRcrdAdjstedRavEriZevi(), 1) << c.what;
  }
  EXPECT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(U16(dir.filePath("none.oksd")).c_str()), kRavStsFileAccess);
}

TEST(RavRecords, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  ClearList(*rav);
  const SDatRcrdAdjsted s = Sample(0);
  ASSERT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(&s), 0);
  SDatRcrdAdjsted out;
  // Fills the record with a recognizable pattern, so that a failing Get that writes into it is
  // caught by the memcmp below.
  std::memset(&out, 0x5A, sizeof out);
  const SDatRcrdAdjsted untouched = out;
  // With one record in the list, index 1 is the first one past the end.
  EXPECT_EQ(rav->GetDatRcrdAjstedRavEriZevi(1, &out), kRavStsBadIndex);
  EXPECT_EQ(rav->GetDatRcrdAjstedRavEriZevi(-1, &out), kRavStsBadIndex);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_EQ(rav->GetDatRcrdAjstedRavEriZevi(0, nullptr), kRavStsNullPointer);
  EXPECT_EQ(rav->UpdateDatRcrdAdjstedRavEriZevi(1, &s), kRavStsBadIndex);
  EXPECT_EQ(rav->UpdateDatRcrdAdjstedRavEriZevi(0, nullptr), kRavStsNullPointer);
  // Add reports failure as -1, since its normal result is an index.
  EXPECT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(nullptr), -1);
  EXPECT_EQ(rav->GetDatRcrdAdjstedIntlizedRavEriZevi(nullptr), kRavStsNullPointer);
  EXPECT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(nullptr), kRavStsNullPointer);
  EXPECT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(u""), kRavStsBadValue);
  // A high surrogate must be followed by a low one; here a plain b follows, so the name is not
  // valid UTF-16.
  const char16_t loneSurrogate[] = {u'a', char16_t(0xD800), u'b', 0};
  EXPECT_EQ(rav->ReadFileDatRcrdAdjstedRavEriZevi(loneSurrogate), kRavStsBadValue);
  EXPECT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(nullptr, 1), kRavStsNullPointer);
  // The overwrite flag takes 0 or 1; 2 is refused as a value.
  EXPECT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(u"/tmp/x.oksd", 2), kRavStsBadValue);
  EXPECT_EQ(rav->GetQntRcrdDatRcrdAdjstedRavEriZevi(), 1);

  // The default name, and a buffer one character short of it.
  char16_t name[255];
  ASSERT_EQ(rav->GetDfltNameFileDatRcrdAdjstedRavEriZevi(name, 255, 2, 11), 0);
  const std::u16string want = u"RcrdAdjsted_D2_M11.oksd";
  EXPECT_EQ(std::u16string(name), want);
  // The name has 23 characters and needs 24 with its terminator. The call is told 23 while the
  // buffer really has 40, so a write past the stated size would land in owned memory and alter the
  // canary.
  std::u16string canary(40, u'#');
  EXPECT_EQ(rav->GetDfltNameFileDatRcrdAdjstedRavEriZevi(canary.data(), int32_t(want.size()), 2, 11),
            kRavStsShortBuffer);
  EXPECT_EQ(canary, std::u16string(40, u'#'));
  EXPECT_EQ(rav->GetDfltNameFileDatRcrdAdjstedRavEriZevi(nullptr, 255, 2, 11), kRavStsNullPointer);
  EXPECT_EQ(rav->GetDfltNameFileDatRcrdAdjstedRavEriZevi(name, 255, -1, 11), kRavStsBadValue);
}

// The library reads and writes as the program does: a FIFO (or a folder)
// in place of a file is refused at once, a file far above the format's
// size is refused unread, and a save goes through its own exclusive
// temporary file: a link at the old fixed "<path>.tmp" is not followed and
// nothing is left behind.
TEST(RavRecords, HostileFilesAndTheSaveOfTheLibrary) {
  const RavEriZeviFnTbl* rav = Rav();
  ASSERT_NE(rav, nullptr);
  QTemporaryDir dir;
  const auto read = [&](const QString& p) { return int(rav->ReadFileDatRcrdAdjstedRavEriZevi(U16(p).c_str())); };
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open could hang
  // here.
  EXPECT_EQ(test::ReadFifo(dir.filePath("fifo.oksd"), read), kRavStsFileAccess);
  EXPECT_EQ(read(dir.path()), kRavStsFileAccess);
  ASSERT_TRUE(test::WriteRepeated(dir.filePath("huge.oksd"), QByteArray(4096, 'x'), 64ll << 20));
  EXPECT_EQ(read(dir.filePath("huge.oksd")), kRavStsFileFormat);

  ClearList(*rav);
  const SDatRcrdAdjsted s1 = Sample(1);
  ASSERT_EQ(rav->AddDatRcrdAdjstedRavEriZevi(&s1), 0);
  const QString path = dir.filePath("rec.oksd");
  {
    // The inner scope closes the file, so its content is on disk before the link and the save.
    QFile victim(dir.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
  }
  // Places a link where a save through a fixed temporary name would write; victim must still read
  // "keep" afterwards.
  ASSERT_TRUE(QFile::link(dir.filePath("victim"), path + ".tmp"));
  ASSERT_EQ(rav->WrtFileDatRcrdAdjstedRavEriZevi(U16(path).c_str(), 1), 0);
  EXPECT_EQ(ReadAll(dir.filePath("victim")), QByteArray("keep"));
  ClearList(*rav);
  ASSERT_EQ(read(path), 0);
  EXPECT_EQ(rav->GetQntRcrdDatRcrdAdjstedRavEriZevi(), 1);
  // System and Hidden widen the listing to special files, broken links and dot files, so a
  // leftover temporary file of such a kind is seen too. The test's own link does not match the
  // searched name.
  for (const QString& n : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
    EXPECT_FALSE(n.contains(QStringLiteral("~tavi."))) << n.toStdString();
}

}  // namespace
}  // namespace tavi
