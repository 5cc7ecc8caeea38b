/*
 * Checks the number helpers with tables of inputs and expected results: parsing, formatting,
 * rounding, unit conversion, code lookup, byte order and the key filter. The parsers return 0 or
 * -1 and write their result through a pointer, and they differ in what they leave there on
 * failure. Most tests therefore preset the output to a value that would show whether it was
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/NumUtil.h"

namespace tavi {
namespace {

struct IntParse {
  const char16_t* text;
  int ret;
  int32_t value;
};

// On a bad digit the output is set to 0, not left at its preset. Nine digits are 36 bits, so the
// first one is shifted out and 123456789 gives 0x23456789. The length argument rules, so "12" with
// length 0 reads as empty.
TEST(NumUtil, HexToInt) {
  const IntParse cases[] = {
      {u"1A", 0, 26}, {u"1G", -1, 0}, {u"ffffffff", 0, -1}, {u"", 0, 0},
      {u"123456789", 0, 0x23456789},  // leading digits shift out of 32 bits
      {u"aBcD", 0, 0xABCD},
  };
  for (const auto& c : cases) {
    const QString s = QString::fromUtf16(c.text);
    int32_t v = 77;
    EXPECT_EQ(HexToInt(s.constData(), int(s.size()), &v), c.ret) << s.toStdString();
    EXPECT_EQ(v, c.value) << s.toStdString();
  }
  int32_t v = 5;
  EXPECT_EQ(HexAnsiToInt("ffffffff", 8, &v), 0);
  EXPECT_EQ(static_cast<uint32_t>(v), 0xFFFFFFFFu);
  EXPECT_EQ(HexAnsiToInt("12", 0, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(HexAnsiToInt("1z", 2, &v), -1);
  EXPECT_EQ(v, 0);
}

TEST(NumUtil, HexToBytes) {
  uint8_t out[4] = {0, 0, 0, 0};
  EXPECT_EQ(HexToBytes("0A1b", 4, out), 0);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0x1B);
  EXPECT_EQ(HexToBytes("F", 1, out), 0);  // odd count: high nibble only
  EXPECT_EQ(out[0], 0xF0);
  // Overwrites the earlier result so that 0x12 can only come from the failing call, which stores
  // its first pair before it meets the x.
  out[0] = 0x55;
  EXPECT_EQ(HexToBytes("12x4", 4, out), -1);
  EXPECT_EQ(out[0], 0x12);  // bytes already stored stay
}

// Unlike the hex parser, this one leaves the output alone when it fails.
TEST(NumUtil, BinToInt) {
  int32_t v = 9;
  EXPECT_EQ(BinToInt(QStringLiteral("1011").constData(), 4, &v), 0);
  EXPECT_EQ(v, 11);
  v = 9;
  EXPECT_EQ(BinToInt(QStringLiteral("102").constData(), 3, &v), -1);
  EXPECT_EQ(v, 9);  // left untouched
  EXPECT_EQ(BinToInt(QStringLiteral("1").constData(), 0, &v), 0);
  EXPECT_EQ(v, 0);
}

// On failure the output holds what was read up to the bad character: 12a gives 12 and 4-2 gives 4.
// Blanks around the number are skipped, a sign alone counts as 0, and 2147483648 wraps to the
// smallest int.
TEST(NumUtil, DecToInt) {
  const IntParse cases[] = {
      {u" -12 ", 0, -12}, {u"1 2", -1, 1},    {u"+", 0, 0},       {u"   ", 0, 0},
      {u"-", 0, 0},       {u"12a", -1, 12},   {u"--1", -1, 0},    {u"2147483648", 0, INT32_MIN},
      {u"+42", 0, 42},    {u"4-2", -1, 4},
  };
  for (const auto& c : cases) {
    const QString s = QString::fromUtf16(c.text);
    int32_t v = 77;
    EXPECT_EQ(DecToInt(s, &v), c.ret) << s.toStdString();
    EXPECT_EQ(v, c.value) << s.toStdString();
  }
  // NUL characters around the digits are skipped like blanks.
  const QChar nuls[] = {QChar(0), u'7', QChar(0)};
  int32_t v = 0;
  EXPECT_EQ(DecToInt(nuls, 3, &v), 0);
  EXPECT_EQ(v, 7);
}

// Comma and point both work as the decimal separator, but only one may appear. The value is
// compared only when parsing succeeds.
TEST(NumUtil, DecToDbl) {
  struct {
    const char16_t* text;
    int ret;
    double value;
  } const cases[] = {
      {u"3,25", 0, 3.25}, {u"3.25", 0, 3.25}, {u"1.2.3", -1, 0}, {u"  ", 0, 0},
      {u"12.", 0, 12},    {u".", 0, 0},       {u"-0.5", 0, -0.5}, {u"1-", -1, 0},
  };
  for (const auto& c : cases) {
    const QString s = QString::fromUtf16(c.text);
    double v = 99;
    EXPECT_EQ(DecToDbl(s, &v), c.ret) << s.toStdString();
    if (c.ret == 0) {
      EXPECT_DOUBLE_EQ(v, c.value) << s.toStdString();
    }
  }
  // A NUL between digits is an error, so the text is not simply cut there.
  const QChar withNul[] = {u'1', QChar(0), u'2'};
  double d;
  EXPECT_EQ(DecToDbl(withNul, 3, &d), -1);
}

TEST(NumUtil, FormattersKeepTheirWidths) {
  // The second argument is the field width, the third the decimals. Padding is dropped unless the
  // last argument asks for it, on the right. With 0 decimals the value is truncated, not rounded,
  // and a text too long for the width loses its end, even when that cuts integer digits.
  EXPECT_EQ(FrmtDblToText(3.14159, 6, 2), QStringLiteral("3.14"));
  EXPECT_EQ(FrmtDblToText(3.14159, 6, 2, true), QStringLiteral("3.14  "));
  EXPECT_EQ(FrmtDblToText(2.7, 8, 0), QStringLiteral("2"));
  EXPECT_EQ(FrmtDblToText(-2.7, 8, 0), QStringLiteral("-2"));
  EXPECT_EQ(FrmtDblToText(123456.789, 5, 2), QStringLiteral("12345"));  // tail cut
  EXPECT_EQ(FrmtDblToText(1.0, 40, 1).size(), 3);  // width capped at 31, padding trimmed

  // The return value is the index of the point in the text, sign included, so -0.05 gives 2.
  // Without decimals it is the length of the text, 4 for -123.
  struct {
    int32_t v;
    int d;
    const char* text;
    int point;
  } const cases[] = {
      {-5, 2, "-0.05", 2}, {12345, 2, "123.45", 3}, {45, 2, "0.45", 1},
      {0, 1, "0.0", 1},    {-123, 0, "-123", 4},    {100, 3, "0.100", 1},
  };
  for (const auto& c : cases) {
    QString t;
    EXPECT_EQ(IntDecToText(c.v, c.d, u',', &t), c.point) << c.text;
    EXPECT_EQ(t, QLatin1String(c.text));
  }
}

// RoundToInt takes halves away from zero, and RoundUpToInt takes any fraction away from zero, so
// -0.1 becomes -1. A negative digit count rounds left of the point: -2 turns 1234 into 1200.
TEST(NumUtil, Rounding) {
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(-0.5), -1);
  EXPECT_EQ(RoundToInt(2.49), 2);
  EXPECT_EQ(RoundUpToInt(2.1), 3);
  EXPECT_EQ(RoundUpToInt(-2.1), -3);
  EXPECT_EQ(RoundUpToInt(2.0), 2);
  EXPECT_EQ(RoundUpToInt(-0.1), -1);
  EXPECT_NEAR(RoundToDigits(1.25, 1), 1.3, 1e-12);
  EXPECT_NEAR(RoundToDigits(-1.25, 1), -1.3, 1e-12);
  EXPECT_NEAR(RoundToDigits(1234, -2), 1200, 1e-9);
  EXPECT_EQ(RoundToDigits(0, 2), 0);
  EXPECT_EQ(Pow10Int(0), 1);
  EXPECT_EQ(Pow10Int(-3), 1);
  EXPECT_EQ(Pow10Int(9), 1000000000);
  // Ten to the tenth does not fit in 32 bits; the low bits that remain are 1410065408.
  EXPECT_EQ(Pow10Int(10), static_cast<int32_t>(10000000000LL & 0xFFFFFFFF));  // wraps
  // Truncation keeps the low 32 bits.
  EXPECT_EQ(TruncToInt(4294967297.0), 1);
  EXPECT_EQ(TruncToInt(-1.9), -1);
  EXPECT_EQ(TruncToInt(NAN), 0);
}

// Lengths follow from travel per turn and pulses per turn: 5 / 10 * 1000 = 500 pulses. Speeds go
// through turns per second: 3000 / 60 * 10 = 500.
TEST(NumUtil, UnitConversions) {
  EXPECT_DOUBLE_EQ(PlsToLen(800, 10.0, 0), 10.0);  // encoder 0 counts as 800
  EXPECT_DOUBLE_EQ(LenToPls(5.0, 10.0, 1000), 500.0);
  EXPECT_DOUBLE_EQ(RpmToVel(3000, 10.0), 500.0);
  EXPECT_DOUBLE_EQ(VelToRpm(500.0, 10.0), 3000.0);
  EXPECT_NEAR(AccGToRpm(AccRpmToG(12.0, 6.0), 6.0), 12.0, 1e-9);
  EXPECT_NEAR(AccRpmToG(9.80665 * 60, 1.0), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(MulDivX1000(2.0, 4.0, 1000), 0.5);
}

// Misses are reported differently: an unknown baud rate or lead gives -1, but an unknown maximum
// speed gives 0. Codes do not map back one to one either, as 8 and 16 read as 9600 while 9600
// itself has code 4.
TEST(NumUtil, CodeTables) {
  EXPECT_EQ(BaudToCode(9600), 4);
  EXPECT_EQ(BaudToCode(460800), 256);
  EXPECT_EQ(BaudToCode(4800), -1);
  EXPECT_EQ(CodeToBaud(21), 230400);
  EXPECT_EQ(CodeToBaud(8), 9600);
  EXPECT_EQ(CodeToBaud(16), 9600);
  EXPECT_DOUBLE_EQ(GetLeadByCode(0), 2.5);
  EXPECT_DOUBLE_EQ(GetLeadByCode(46), 0.6);
  EXPECT_DOUBLE_EQ(GetLeadByCode(11), 20.0);
  EXPECT_DOUBLE_EQ(GetLeadByCode(64), 20.0);
  EXPECT_DOUBLE_EQ(GetLeadByCode(-1), 20.0);
  EXPECT_EQ(GetCodeByLead(1000), 10);
  EXPECT_EQ(GetCodeByLead(0), -1);
  EXPECT_EQ(GetCodeByLead(7), -1);
  EXPECT_EQ(GetMaxRpmByCode(7), 3600);
  EXPECT_EQ(GetMaxRpmByCode(8), 2000);
  EXPECT_EQ(GetCodeByMaxRpm(4500), 4);
  EXPECT_EQ(GetCodeByMaxRpm(1234), 0);
  // Only exact table entries pass; one more than 2850 is refused.
  EXPECT_EQ(ChkMaxRpmInTbl(2850), 0);
  EXPECT_EQ(ChkMaxRpmInTbl(2851), -1);
}

TEST(NumUtil, ByteOrder) {
  uint16_t w = 0x1234;
  SwapByte2(&w);
  EXPECT_EQ(w, 0x3412);
  // SwapWord2 exchanges the 16-bit halves and keeps the byte order inside each, while SwapByte4
  // reverses all four bytes.
  uint32_t d = 0x12345678;
  SwapWord2(&d);
  EXPECT_EQ(d, 0x56781234u);
  d = 0x12345678;
  SwapByte4(&d);
  EXPECT_EQ(d, 0x78563412u);
}

// The filter sees only the text and the key, no caret, so a minus is accepted just into an empty
// field with a negative minimum. A free field counts columns: three half-width kana leave room for
// one more character, but two kanji already fill all four. Backspace and Enter pass even when the
// digits are used up.
TEST(NumUtil, KeyFilter) {
  SInptLmt dec{999, 0, 3, 2, 0};
  SInptLmt signedDec{999, -999, 3, 2, 0};
  SInptLmt hex{0, 0, 4, 0, 1};
  SInptLmt bin{0, 0, 8, 0, 2};
  SInptLmt free{0, 0, 4, 0, 3};
  struct {
    const char16_t* text;
    char16_t key;
    const SInptLmt* lim;
    int expect;
  } const cases[] = {
      {u"123", u'4', &dec, -1},      {u"123", u'.', &dec, 0},      {u"1.25", u'3', &dec, -1},
      {u"1.2", u'5', &dec, 0},       {u"", u'-', &dec, -1},        {u"", u'-', &signedDec, 0},
      {u"1", u'-', &signedDec, -1},  {u"-12", u'3', &signedDec, 0}, {u"-123", u'4', &signedDec, -1},
      {u"1.2", u'.', &dec, -1},      {u"", u'A', &dec, -1},        {u"", u'A', &hex, 0},
      {u"FFF", u'f', &hex, 0},       {u"FFFF", u'1', &hex, -1},    {u"", u'.', &hex, -1},
      {u"10", u'2', &bin, -1},       {u"10", u'1', &bin, 0},       {u"ab", u'x', &free, 0},
      {u"abcd", u'x', &free, -1},    {u"ｱｲｳ", u'-', &free, 0},     {u"警告", u'x', &free, -1},
      {u"123", QChar(8).unicode(), &dec, 0}, {u"123", 13, &dec, 0}, {u"", u'x', &dec, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterKeyNumInpt(QString::fromUtf16(c.text), QChar(c.key), *c.lim), c.expect)
        << QString::fromUtf16(c.text).toStdString() << " + " << char(c.key);
  // The system's separator counts as the point.
  EXPECT_EQ(FilterKeyNumInpt(QStringLiteral("123"), u',', dec, u','), 0);
  EXPECT_EQ(FilterKeyNumInpt(QStringLiteral("1.2"), u',', dec, u','), -1);
}

}  // namespace
}  // namespace tavi
