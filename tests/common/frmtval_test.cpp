// Field formats: parsing, formatting, the key filter, trailing zeros.
#include <gtest/gtest.h>

#include <Qt>

#include "common/FrmtVal.h"

namespace tavi {
namespace {

// Builds a decimal format whose values are integers scaled by the number of decimals: with one
// decimal, 12.5 is held as 125. The minimum defaults to 0, which makes the field unsigned for the
// key filter.
SFrmtVal Dec(int digits, int decimals, int32_t min = 0) {
  return SFrmtVal{min, 999999999, uint8_t(digits), uint8_t(decimals), kFrmtDec, 0};
}

TEST(FrmtVal, ParsesByTheFormat) {
  struct Case {
    const char* text;
    SFrmtVal f;
    int rc;
    int32_t value;
  } const cases[] = {
      {"", Dec(3, 0), 0, 0},
      {"12,5", Dec(3, 1), 0, 125},
      {"-2.5", Dec(3, 3, -5000), 0, -2500},
      {"1.2.3", Dec(3, 3), -1, 7},
      {"1-2", Dec(3, 3), -1, 7},
      {"12.3456", Dec(4, 3), 0, 12346},   // half away from zero
      {"-0.0005", Dec(4, 3, -1), 0, -1},
      {" 007 ", Dec(3, 0), 0, 7},
      {"ff", SFrmtVal{0, 255, 2, 0, kFrmtHex, 0}, 0, 255},
      {"", SFrmtVal{0, 255, 2, 0, kFrmtHex, 0}, 0, 0},
      {"101", SFrmtVal{0, 7, 3, 0, kFrmtBin, 0}, 0, 5},
      {"", SFrmtVal{0, 7, 3, 0, kFrmtBin, 0}, 0, 0},
      {"abc", SFrmtVal{0, 0, 32, 0, kFrmtText, 0}, -1, 7},
      {"12a", Dec(3, 0), -1, 7},
  };
  for (const Case& c : cases) {
    // Starts at 7 so that the rows with rc -1 show that a failed parse leaves the output alone.
    // Empty text is no failure: it gives 0 in the decimal, hex and binary formats.
    int32_t v = 7;
    EXPECT_EQ(CnvTextToValFrmt(QString::fromUtf8(c.text), c.f, &v), c.rc) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// Formatting does not hold the value to the format's range: 2147483647 is written out although the
// maximum is 999999999. Hex shows a negative value as its 32-bit pattern, so -1 becomes FFFFFFFF.
TEST(FrmtVal, FormatsAndReformats) {
  struct Case {
    int32_t value;
    SFrmtVal f;
    const char* text;
  } const cases[] = {
      {1500, Dec(3, 3), "1.500"},   {-2500, Dec(3, 3), "-2.500"},         {7, Dec(3, 0), "7"},
      {2147483647, Dec(1, 9), "2.147483647"}, {255, SFrmtVal{0, 0, 2, 0, kFrmtHex, 0}, "FF"},
      {-1, SFrmtVal{0, 0, 8, 0, kFrmtHex, 0}, "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    QString t = QStringLiteral("x");
    EXPECT_EQ(CnvValToTextFrmt(c.value, c.f, &t), 0);
    EXPECT_EQ(t, QString::fromUtf8(c.text));
  }
  // A binary format is refused here, and the text passed in must survive the refusal.
  QString t = QStringLiteral("keep");
  EXPECT_EQ(CnvValToTextFrmt(5, SFrmtVal{0, 7, 3, 0, kFrmtBin, 0}, &t), -1);
  EXPECT_EQ(t, QStringLiteral("keep"));
  // ReFrmtText brings text to the form its format would print, so 1.5 gains its zeros and 007
  // loses them. Empty text stays empty, although it parses as 0, and text that does not parse
  // comes back unchanged.
  EXPECT_EQ(ReFrmtText(Dec(3, 3), QStringLiteral("1.5")), QStringLiteral("1.500"));
  EXPECT_EQ(ReFrmtText(Dec(3, 0), QStringLiteral("007")), QStringLiteral("7"));
  EXPECT_EQ(ReFrmtText(SFrmtVal{0, 0, 2, 0, kFrmtHex, 0}, QStringLiteral("ff")), QStringLiteral("FF"));
  EXPECT_EQ(ReFrmtText(Dec(3, 3), QString()), QString());
  EXPECT_EQ(ReFrmtText(Dec(3, 3), QStringLiteral("1x")), QStringLiteral("1x"));
}

// The filter judges the text as it would be after the key, with the selection replaced: 4 is
// refused after 123 but accepted over it. A point typed at caret 1 of 12345 would leave four
// decimals where three are allowed. Backspace passes even when the field is full.
TEST(FrmtVal, KeyFilter) {
  struct Case {
    SFrmtVal f;
    char key;
    const char* text;
    int caret, sel;
    bool ok;
  } const cases[] = {
      {Dec(3, 3), '4', "123", 3, 0, false},      // a fourth integer digit
      {Dec(3, 3), '4', "123", 0, 3, true},       // over a selection
      {Dec(3, 3), '5', "1.234", 5, 0, false},    // a fourth decimal
      {Dec(3, 3), '5', "1.23", 4, 0, true},
      {Dec(3, 3), '.', "12345", 1, 0, false},    // four characters follow the caret
      {Dec(3, 3), '.', "12", 2, 0, true},
      {Dec(3, 3), '.', "1.2", 3, 0, false},      // one point
      {Dec(3, 3), '.', "", 0, 0, true},
      {Dec(3, 0), '.', "", 0, 0, false},         // an integer field
      {Dec(3, 3), '-', "", 0, 0, false},         // minimum not negative
      {Dec(3, 3, -1), '-', "", 0, 0, true},
      {Dec(3, 3, -1), '-', "12", 1, 0, false},   // not at the start
      {Dec(3, 3, -1), '-', "-12", 0, 0, false},  // already signed
      {Dec(3, 3, -1), '4', "-123", 4, 0, false}, // the sign is not a digit
      {Dec(3, 3, -1), '3', "-12", 3, 0, true},
      {Dec(3, 3), '+', "", 0, 0, false},
      {Dec(3, 3), ',', "1", 1, 0, false},
      {Dec(3, 3), '\b', "123", 3, 0, true},
      {SFrmtVal{0, 0, 2, 0, kFrmtHex, 0}, 'a', "F", 1, 0, true},
      {SFrmtVal{0, 0, 2, 0, kFrmtHex, 0}, 'g', "", 0, 0, false},
      {SFrmtVal{0, 0, 2, 0, kFrmtHex, 0}, '1', "FF", 2, 0, false},
      {SFrmtVal{0, 0, 3, 0, kFrmtBin, 0}, '2', "", 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChkKeyFrmt(c.f, QChar(c.key), QString::fromUtf8(c.text), c.caret, c.sel), c.ok)
        << c.key << " into " << c.text;
  // A text field of 32 columns takes 16 full-width characters, not 17.
  const SFrmtVal text{0, 0, 32, 0, kFrmtText, 0};
  // Each such character takes two columns: the 16th brings 30 to 32 and fits, the 17th would need
  // 34.
  EXPECT_TRUE(ChkKeyFrmt(text, QChar(0x3042), QString(15, QChar(0x3042)), 15, 0));
  EXPECT_FALSE(ChkKeyFrmt(text, QChar(0x3042), QString(16, QChar(0x3042)), 16, 0));
}

TEST(FrmtVal, TrailingZerosLengthsAndListKeys) {
  // Zeros are cut only behind a point, and the point goes too when no decimals remain; 120 has no
  // point and keeps its zero.
  const char* const cases[][2] = {{"1.500", "1.5"}, {"2.000", "2"}, {"0.000", "0"}, {"120", "120"}, {"10.050", "10.05"}};
  for (const auto& c : cases) {
    QString out;
    EXPECT_EQ(CutZeroDecimal(QString::fromUtf8(c[0]), &out), 0);
    EXPECT_EQ(out, QString::fromUtf8(c[1]));
  }
  // The length leaves room for a sign even when the minimum is 0: 4 + 3 digits, point and sign
  // make 9. Without decimals there is no point, so 5 digits and sign make 6.
  EXPECT_EQ(GetMaxLenFrmt(Dec(4, 3)), 9);
  EXPECT_EQ(GetMaxLenFrmt(Dec(5, 0)), 6);
  for (int k : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Up), int(Qt::Key_Left)}) {
    // ChkKeyNavi works on the key in place: a navigation key stays as it is, and one it does not
    // accept, such as A, is set to 0.
    int key = k;
    EXPECT_TRUE(ChkKeyNavi(&key));
    EXPECT_EQ(key, k);
  }
  int key = Qt::Key_A;
  EXPECT_FALSE(ChkKeyNavi(&key));
  EXPECT_EQ(key, 0);
}

}  // namespace
}  // namespace tavi
