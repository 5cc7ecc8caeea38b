/*
 * Checks the ASCII backup file in both directions: text parsed into raw parameters and point
 * words, and the same values formatted back to text. Parse and Words drive the text parser
 * directly for its section and line rules, while the other tests go through ReadFileBkupAscii and
 * WrtFileBkupAscii and look at the axis data or the file. The axis tables are shared between
 * tests, so a test that uses an axis clears it first.
 */
#include <vector>

#include "DataFilesFixture.h"
#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/files/BkupAscii.h"
#include "platform/CodePage.h"

namespace tavi {
namespace {

constexpr int kRow48 = 3;  // model rows with 48 raw parameters
constexpr int kRow32 = 0;  // and the one with 32

// One zeroed flat block holds kQntPntRawWord words for each of kQntPntMax points. Ptr() lends it
// to the parser as rows, and At(p, w) reads the same cell at p * kQntPntRawWord + w.
struct Words {
  std::vector<int32_t> W = std::vector<int32_t>(kQntPntMax * kQntPntRawWord, 0);
  int32_t (*Ptr())[kQntPntRawWord] { return reinterpret_cast<int32_t(*)[kQntPntRawWord]>(W.data()); }
  int32_t At(int p, int w) const { return W[p * kQntPntRawWord + w]; }
};

// Appends 0x1A, the mark that ends the text, so the cases below can be written as plain file
// contents.
int Parse(const QString& text, int qntRaw, int32_t* raw, Words* w, int32_t* n) {
  return ParseBkupAsciiText(QString(text + QChar(0x1A)), qntRaw, raw, w->Ptr(), n);
}

TEST(BkupAscii, FixtureIntoTheOfflineSlotAndBack) {
  const QString fixture = test::FixturePath("bkup_ascii.bkx02");
  ClearAxisData(kAxisFile);
  int32_t n = 0;
  ASSERT_EQ(ReadFileBkupAscii(kAxisFile, kRow48, fixture, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(GetRawPara(kAxisFile, 0), 0);
  EXPECT_EQ(GetRawPara(kAxisFile, 1), 0x01000111);
  EXPECT_EQ(GetRawPara(kAxisFile, 47), 0x02000000 + 47 * 0x111);
  EXPECT_EQ(GetPntRawWord(kAxisFile, 1, 31), 0x100 + 31);

  // Written again from the same values (on an axis of the same model with
  // two points) gives the fixture's bytes.
  int32_t raw[kQntRawPara];
  for (int i = 0; i < kQntRawPara; ++i) raw[i] = GetRawPara(kAxisFile, i);
  Words w;
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < kQntPntRawWord; ++k) w.W[p * kQntPntRawWord + k] = GetPntRawWord(kAxisFile, p, k);
  const QString text = FormatBkupAscii(2, test::FixtureTime(), raw, 48, w.Ptr(), 2);
  EXPECT_EQ(EncodeText(text), test::ReadBytes(fixture));
}

// Section titles number the points in hexadecimal, so index 299 is 12B and needs a third digit.
// Word 0 of point p holds p + 1, which makes a shortened number show: 12B taken as 2B would put
// 300 into point 43.
TEST(BkupAscii, ThreeDigitPointNumbersReadBackAsThemselves) {
  int32_t raw[kQntRawPara] = {};
  Words w;
  for (int p = 0; p < 300; ++p) w.W[p * kQntPntRawWord] = p + 1;
  const QString text = FormatBkupAscii(0, test::FixtureTime(), raw, 48, w.Ptr(), 300);
  EXPECT_TRUE(text.contains(QStringLiteral("POINT 12B DATA")));
  Words back;
  int32_t n = 0;
  ASSERT_EQ(Parse(text, 48, raw, &back, &n), 0);
  EXPECT_EQ(n, 300);
  EXPECT_EQ(back.At(255, 0), 256);
  EXPECT_EQ(back.At(256, 0), 257);
  EXPECT_EQ(back.At(299, 0), 300);
}

TEST(BkupAscii, SectionsAndLimits) {
  int32_t raw[kQntRawPara] = {};
  Words w;
  int32_t n = 0;
  // The last section names point 1F: 32 points.
  ASSERT_EQ(Parse(QStringLiteral(";------------ POINT 1F DATA ----------\r\n1C:00000001\r\n"), 48, raw, &w, &n), 0);
  EXPECT_EQ(n, 32);
  // Line address 1C is word 28, and the line's single value goes there.
  EXPECT_EQ(w.At(31, 28), 1);
  // A parameter line from index 2C: 44..47 on a 48-parameter model, ignored on a 32-parameter one.
  const QString para = QStringLiteral(";ALLGEMEINE DATEN\r\n2C:00000001,00000002,00000003,00000004\r\n");
  ASSERT_EQ(Parse(para, CntlrModelTbl[kRow48].QntRawPara, raw, &w, &n), 0);
  EXPECT_EQ(raw[44], 1);
  EXPECT_EQ(raw[47], 4);
  int32_t raw32[kQntRawPara] = {};
  ASSERT_EQ(Parse(para, CntlrModelTbl[kRow32].QntRawPara, raw32, &w, &n), 0);
  // raw32 starts at zero, so a 0 here with a return code of 0 shows the value was passed over and
  // not refused.
  EXPECT_EQ(raw32[44], 0);
  // Point words beyond 31 are ignored; a short line takes the values it reaches.
  ASSERT_EQ(
      Parse(QStringLiteral(";DATEN PUNKT 03\r\n1E:00000005,00000006,00000007\r\n00:00000009\r\n"), 48, raw, &w, &n), 0);
  // The German title sets the point as the English one does, and 03 makes four points. Address 1E
  // is word 30, so 5 and 6 go to words 30 and 31 and the 7 has no word left.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(w.At(3, 31), 6);
  EXPECT_EQ(w.At(3, 0), 9);

  // Point numbers are hexadecimal: 300 is 768, one past the last index 767. The table also holds
  // one good text with code 0; the three cases after it differ from it only in their tail, which
  // shows that even a missing LF refuses the file.
  struct {
    const char* Text;
    int Rc;
  } bad[] = {
      {";------------ POINT XY DATA ----------\r\n", kErrFileRead},
      {";------------ POINT 1 DATA ----------\r\n", kErrFileRead},
      {";------------ POINT 300 DATA ----------\r\n", kErrFileRead},  // beyond the 768 points
      {"0G:00000000\r\n", kErrFileRead},
      {"00:0000000\r\n", kErrFileRead},
      {"00:00000000,0000000Z\r\n", kErrFileRead},
      {"0", kErrFileRead},
      {";comment\r\n\r\n00:00000000\r\n", 0},
      // A last line without its line end: a file cut short.
      {";comment\r\n\r\n00:00000000\r", kErrFileRead},
      {";comment\r\n\r\n00:00000000", kErrFileRead},
      {";comment\r\n\r\n00:000000", kErrFileRead},
      {";------------ POINT 01 DATA ----------", kErrFileRead},
  };
  for (const auto& c : bad) EXPECT_EQ(Parse(QString::fromUtf8(c.Text), 48, raw, &w, &n), c.Rc) << c.Text;
  EXPECT_EQ(Parse(QString(300, u'0'), 48, raw, &w, &n), kErrFileRead);
}

// The parameter line is good and the fault comes only in the later title. Parameter 0 staying 0
// instead of 7 shows that values parsed before a fault do not reach the axis.
TEST(BkupAscii, ReadErrorLeavesTheAxisAlone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.bkx02");
  test::WriteBytes(path, ";------------- COMMON DATA -----------\r\n00:00000007\r\n;------------ POINT ZZ DATA\r\n");
  ClearAxisData(kAxisFile);
  int32_t n = 5;
  EXPECT_EQ(ReadFileBkupAscii(kAxisFile, kRow48, path, &n), kErrFileRead);
  EXPECT_EQ(GetRawPara(kAxisFile, 0), 0);
  EXPECT_EQ(ReadFileBkupAscii(kAxisFile, kRow48, dir.filePath("none"), &n), kErrFileOpenRead);
}

TEST(BkupAscii, WriterUsesTheAxisModelAndPointCount) {
  ClearAxisData(1);
  SetAxisModel(1, kRow32);
  for (int i = 0; i < kQntRawPara; ++i) SetRawPara(1, i, i);
  QTemporaryDir dir;
  const QString path = dir.filePath("w.bkx00");
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WrtFileBkupAscii(1, path, &when), 0);
  const QString text = QString::fromLatin1(test::ReadBytes(path));
  EXPECT_TRUE(text.startsWith(QStringLiteral(";AXIS:01;DATE:2017/02/03;TIME:09:05:07\r\n;PC0C000000\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n1C:0000001C,0000001D,0000001E,0000001F\r\n;")));
  EXPECT_FALSE(text.contains(QStringLiteral("\r\n20:")));
  EXPECT_EQ(text.count(QStringLiteral("POINT ")), GetAxisPntCount(1));
}

}  // namespace
}  // namespace tavi
