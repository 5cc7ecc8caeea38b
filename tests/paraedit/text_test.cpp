// Showing and typing a parameter value by its definition.
#include <gtest/gtest.h>

#include "common/ErrCodes.h"
#include "parameter/ParaDefTbl.h"
#include "parameter/ParaText.h"

namespace tavi {
namespace {

// The maximum comes before the minimum, as in SParaDef. Values and limits count in units of the
// last decimal: with dec 2, 12345 stands for 123.45.
SParaDef Def(int32_t max, int32_t min, int digit, int dec, int radix, int16_t name = 5) {
  return SParaDef{max, min, static_cast<uint8_t>(digit), static_cast<uint8_t>(dec), static_cast<uint8_t>(radix),
                  0, name, -1, -1, 0, nullptr};
}

const SParaDef kDec2 = Def(999999, -999999, 4, 2, 0);
const SParaDef kDec2Min1 = Def(999999, 1, 4, 2, 0);
const SParaDef kDec2Min0 = Def(999999, 0, 4, 2, 0);
const SParaDef kDec1 = Def(1000, 0, 3, 1, 0);
// The digit count is a minimum width for hexadecimal output: 255 is padded to 00FF, while -1 still
// shows all eight digits.
const SParaDef kHex4 = Def(INT32_MAX, INT32_MIN, 4, 0, 1);
const SParaDef kHex8 = Def(INT32_MAX, INT32_MIN, 8, 0, 1);
const SParaDef kBin = Def(INT32_MAX, INT32_MIN, 8, 0, 2);
const SParaDef kChars = Def(INT32_MAX, INT32_MIN, 4, 0, 3);
// The maximum -1 is the bit pattern 0xFFFFFFFF, the highest address. Read as signed numbers, the
// range from 0 to -1 would be empty.
const SParaDef kAddr = Def(-1, 0, 15, 0, 4);

TEST(ParaText, ValueToText) {
  const SParaDef& pass = ParaDefOf(21, 20);
  const SParaDef& dir = ParaDefOf(68, 3);
  struct {
    const SParaDef* def;
    int32_t v;
    const char16_t* text;
  } const cases[] = {
      {&kDec2, 12345, u"123.45"},       {&kDec2, -5, u"-0.05"},         {&kDec1, 1000, u"100.0"},
      {&kDec2, 0, u"0.00"},             {&pass, 7, u"0007"},            {&pass, 1234, u"1234"},
      {&kHex4, 255, u"H'00FF"},         {&kHex8, -1, u"H'FFFFFFFF"},   {&kHex4, -1, u"H'FFFFFFFF"},
      {&kBin, 5, u"101"},               {&kChars, 0x41424344, u"ABCD"}, {&kAddr, int32_t(0xC0A80001), u"192.168.0.1"},
      {&kAddr, -1, u"255.255.255.255"}, {&dir, 0, u"0:逆"},              {&dir, 1, u"1:正"},
      // A value the choice list has no text for shows as the number.
      {&dir, 5, u"5"},                  {&dir, -1, u"-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParaValToText(*c.def, c.v), QString::fromUtf16(c.text)) << c.v;
}

// The codes separate the failures: 260 is below the minimum, 261 above the maximum and 290
// malformed text. Empty text counts as 0 and is then range-checked, so it passes with minimum 0
// and gives 260 with minimum 1. A number too long for 32 bits gives 261 instead of wrapping. A
// comma works as the decimal point, and the password needs exactly four digits.
TEST(ParaText, TextToValue) {
  const SParaDef& pass = ParaDefOf(21, 20);
  struct {
    const SParaDef* def;
    const char16_t* text;
    int rc;
    int32_t v;
  } const cases[] = {
      {&kDec2, u"123.45", 0, 12345},
      {&kDec2, u"1.5", 0, 150},
      {&kDec2, u"-0.05", 0, -5},
      {&kDec1, u"12,5", 0, 125},
      {&kDec2Min0, u"", 0, 0},
      {&kDec2Min1, u"", 260, 0},
      {&kDec2, u"10000.00", 261, 0},
      {&kDec2, u"99999999999", 261, 0},
      {&kDec2Min1, u"-1", 260, 0},
      {&kDec2, u"abc", 290, 0},
      {&kDec2, u"1.2.3", 290, 0},
      {&pass, u"7", 290, 0},
      {&pass, u"0007", 0, 7},
      {&pass, u"12345", 290, 0},
      {&kAddr, u"255.255.255.255", 0, -1},
      {&kAddr, u"192.168.0.1", 0, int32_t(0xC0A80001)},
      {&kAddr, u"0.0.0.0", 0, 0},
      {&kAddr, u"1", 290, 0},
      {&kAddr, u"010.0.0.1", 290, 0},
      {&kAddr, u"256.0.0.1", 290, 0},
      {&kAddr, u"1.2.3", 290, 0},
      {&kAddr, u"1.2.3.4.5", 290, 0},
      {&kAddr, u" 1.2.3.4", 290, 0},
      {&kAddr, u"1..3.4", 290, 0},
      {&kHex8, u"FF", 0, 255},
      {&kHex8, u"G1", 290, 0},
      {&kBin, u"101", 0, 5},
      {&kBin, u"12", 290, 0},
  };
  for (const auto& c : cases) {
    // A marker value shows whether the output was written: a rejected text must leave the caller's
    // variable as it was.
    int32_t v = 0x5A5A;
    EXPECT_EQ(ParaTextToVal(*c.def, QString::fromUtf16(c.text), &v), c.rc) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(v, c.rc == 0 ? c.v : 0x5A5A) << QString::fromUtf16(c.text).toStdString();
  }
}

// The filter sees the text before the key is added and returns 0 to accept the key or -1 to refuse
// it. With four digits and two decimals, "12.3" still takes a 4, but "12.34" and "1234" are full.
// No. 8 takes neither a minus sign nor a decimal point.
TEST(ParaText, KeyFilterOfACell) {
  const SInptLmt z = ParaInptLmt(ParaDefOf(10, 1));
  EXPECT_EQ(z.digits, 4);
  EXPECT_EQ(z.decimals, 2);
  EXPECT_EQ(z.kind, 0);
  struct {
    SInptLmt lim;
    const char16_t* text;
    char16_t key;
    int rc;
  } const cases[] = {
      {z, u"", u'-', 0},        {ParaInptLmt(ParaDefOf(10, 8)), u"", u'-', -1},
      {z, u"12.3", u'4', 0},    {z, u"12.34", u'5', -1},
      {z, u"1234", u'5', -1},   {ParaInptLmt(ParaDefOf(10, 8)), u"1", u'.', -1},
      {ParaInptLmt(kHex8), u"", u'A', 0}, {z, u"", u'A', -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterKeyNumInpt(QString::fromUtf16(c.text), QChar(c.key), c.lim), c.rc)
        << QString::fromUtf16(c.text).toStdString() << " " << char(c.key);
}

}  // namespace
}  // namespace tavi
