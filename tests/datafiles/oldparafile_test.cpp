// The old-protocol parameter file: golden files written online and
// offline, the same bytes after a read and a write, the lines the reader
// takes and refuses, and the parameters of an old backup file.
#include <QDir>

#include "DataFilesFixture.h"
#include "common/ErrCodes.h"
#include "common/TextUtil.h"
#include "data/files/BkupAscii.h"
#include "data/files/OldParaFile.h"

namespace tavi {
namespace {

using test::FixturePath;
using test::FixtureTime;
using test::ReadBytes;
using test::WriteBytes;

constexpr int kRow3 = 3;  // 48 raw parameters, ".pmx02"

void FixtureRaw(int32_t raw[kQntRawPara]) {
  for (int i = 0; i < kQntRawPara; ++i) raw[i] = int32_t(0x01000000u * uint32_t(i % 3) + 0x111u * uint32_t(i));
  raw[1] = -400;
  raw[31] = int32_t(0xFFFFFFFFu);
}

class OldParaFile : public ::testing::Test {
 protected:
  QString Tmp(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString Write(const char* name, const QByteArray& bytes) const {
    const QString p = Tmp(name);
    // An ASSERT failing in WriteBytes returns from WriteBytes alone; the test is marked as failed,
    // but the path is still handed back and the caller goes on.
    WriteBytes(p, bytes);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(OldParaFile, WrittenOnlineAndOfflineAsTheGoldenFiles) {
  int32_t raw[kQntRawPara];
  FixtureRaw(raw);
  ASSERT_EQ(WriteOldParaFile(Tmp("online.pmx02"), kRow3, raw, 3, FixtureTime()), 0);
  ASSERT_EQ(WriteOldParaFile(Tmp("offline.pmx02"), kRow3, raw, -1, FixtureTime()), 0);
  EXPECT_EQ(ReadBytes(Tmp("online.pmx02")), ReadBytes(FixturePath("oldpara_online.pmx02")));
  EXPECT_EQ(ReadBytes(Tmp("offline.pmx02")), ReadBytes(FixturePath("oldpara_offline.pmx02")));
  const QByteArray online = ReadBytes(Tmp("online.pmx02"));
  EXPECT_TRUE(online.contains(";PC0C000000\r\n;AXIS=03\r\n00:00000000\r\n01:FFFFFE70\r\n"));
  // Addresses are written with small hexadecimal letters and values with capitals; 2f is the last
  // of the 48 parameters.
  EXPECT_TRUE(online.endsWith("2f:0200321F\r\n"));
  // Axis -1 leaves the line out altogether, where MakeHeaderFileDat would print it as FFFFFFFF.
  EXPECT_FALSE(ReadBytes(Tmp("offline.pmx02")).contains(";AXIS="));
}

TEST_F(OldParaFile, ReadAndWrittenAgainGivesTheSameBytes) {
  for (const char* name : {"oldpara_online.pmx02", "oldpara_offline.pmx02"}) {
    SOldParaFile f;
    ASSERT_EQ(ReadOldParaFile(FixturePath(name), &f), 0) << name;
    EXPECT_EQ(f.Model, kRow3);
    EXPECT_FALSE(f.Backup);
    int32_t raw[kQntRawPara];
    FixtureRaw(raw);
    EXPECT_TRUE(std::equal(std::begin(raw), std::end(raw), std::begin(f.Raw))) << name;
    // The axis decides whether the header has an AXIS line, so it is chosen by the fixture's name
    // to get the same bytes again.
    const int axis = QByteArray(name).contains("online") ? 3 : -1;
    ASSERT_EQ(WriteOldParaFile(Tmp("again.pmx02"), f.Model, f.Raw, axis, FixtureTime()), 0);
    EXPECT_EQ(ReadBytes(Tmp("again.pmx02")), ReadBytes(FixturePath(name))) << name;
  }
}

TEST_F(OldParaFile, LinesTheReaderTakesAndRefuses) {
  const QByteArray head = ";---x---\r\n;PC0C000000\r\n";
  // index is the parameter to look at after a good read. With -1 and code 0 the line was accepted
  // but stored nowhere, so all the parameters must be 0.
  struct Case {
    const char* name;
    const char* lines;
    int rc;
    int index;
    uint32_t value;
  } const cases[] = {
      // 0x2F is past the 32 parameters of row 0 and the last of row 3.
      {"a.pmx00", "2f:00000005\r\n", 0, -1, 0},
      {"a.pmx02", "2f:00000005\r\n", 0, 47, 5},
      {"a.pmx02", "0A:abcdEF01\r\n", 0, 10, 0xABCDEF01u},
      {"a.pmx02", "0a-0000000F\r\n0a:00000010\r\n", 0, 10, 0x10},  // the later line wins; character 2 is not looked at
      {"a.pmx02", "\r\n\r\n05:00000007\r\n", 0, 5, 7},
      {"a.pmx02", "05:1234567\r\n", kErrFileRead, -1, 0},  // seven digits
      {"a.pmx02", "5:12345678\r\n", kErrFileRead, -1, 0},
      {"a.pmx02", "0x:12345678\r\n", kErrFileRead, -1, 0},
      {"a.pmx02", "05:1234567G\r\n", kErrFileRead, -1, 0},
      {"a.PMX02", "03:00000009\r\n", 0, 3, 9},  // an extension in capitals
      {"a.txt", "03:00000009\r\n", kErrFileRead, -1, 0},
      {"a.prx06", "03:00000009\r\n", kErrFileRead, -1, 0},  // a register controller's file
  };
  for (const Case& c : cases) {
    const QString path = Write(c.name, head + c.lines);
    SOldParaFile f;
    // Plants a value the reader has to replace or clear. In the first case 0x77 sits in element 0,
    // which the file does not name, so the check for all zeros passes only if the reader resets
    // the set.
    f.Raw[c.index < 0 ? 0 : c.index] = 0x77;
    const int rc = ReadOldParaFile(path, &f);
    EXPECT_EQ(rc, c.rc) << c.name << " " << c.lines;
    if (rc != 0) {
      // -1 is the model of a fresh set, so it shows that nothing was stored.
      EXPECT_EQ(f.Model, -1) << "a refused file leaves the set alone";
      continue;
    }
    if (c.index >= 0) {
      EXPECT_EQ(uint32_t(f.Raw[c.index]), c.value) << c.lines;
    } else {
      EXPECT_TRUE(std::all_of(std::begin(f.Raw), std::end(f.Raw), [](int32_t v) { return v == 0; }));
    }
    // Refused cases skip this and leave their file behind, which does no harm because WriteBytes
    // truncates a file of the same name.
    QFile::remove(path);
  }
  // The set may be null in these two calls because both files are refused before there is anything
  // to store.
  EXPECT_EQ(ReadOldParaFile(Tmp("missing.pmx02"), nullptr), kErrFileOpenRead);
  EXPECT_EQ(ReadOldParaFile(Write("long.pmx02", head + QByteArray(300, '0') + "\r\n"), nullptr), kErrFileRead);
}

// Reads one backup by two ways, ReadOldParaFile and the backup parser, and wants the same
// parameters from both. The parser also fills the point words, which the old parameter set has no
// use for, yet a fault among them must still refuse the file.
TEST_F(OldParaFile, AnOldBackupGivesItsCommonData) {
  SOldParaFile f;
  ASSERT_EQ(ReadOldParaFile(FixturePath("bkup_ascii.bkx02"), &f), 0);
  EXPECT_TRUE(f.Backup);
  EXPECT_EQ(f.Model, kRow3);
  QString text;
  int32_t chars = 0;
  ASSERT_EQ(ReadFileTextAll(FixturePath("bkup_ascii.bkx02"), &text, &chars), 0);
  int32_t raw[kQntRawPara] = {};
  std::vector<int32_t> words(size_t(kQntPntMax) * kQntPntRawWord);
  int32_t qntPnt = 0;
  ASSERT_EQ(ParseBkupAsciiText(text, kQntRawPara, raw, reinterpret_cast<int32_t(*)[kQntPntRawWord]>(words.data()),
                               &qntPnt),
            0);
  EXPECT_GT(qntPnt, 0);
  EXPECT_TRUE(std::equal(std::begin(raw), std::end(raw), std::begin(f.Raw)));

  // A value that is not hexadecimal, in a position's section as well.
  QByteArray bytes = ReadBytes(FixturePath("bkup_ascii.bkx02"));
  const qsizetype point = bytes.indexOf("POINT");
  ASSERT_GT(point, 0);
  // Steps past the CR LF of the first point title to its first data line. There two address digits
  // and a colon come first, so offset 3 is the first digit of a value.
  const qsizetype line = bytes.indexOf("\r\n", point) + 2;
  bytes[line + 3] = 'Z';
  EXPECT_EQ(ReadOldParaFile(Write("bad.bkx02", bytes), &f), kErrFileRead);
}

}  // namespace
}  // namespace tavi
