#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace tavi {
namespace {

struct RoundTrip {
  const char16_t* text;
  QByteArray bytes;
  const char* codePage = "CP932";
};

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, EncodesAndDecodesExactly) {
  const QString text = QString::fromUtf16(GetParam().text);
  CodePageError err;
  const QByteArray bytes = EncodeText(text, &err, GetParam().codePage);
  EXPECT_TRUE(err.ok);
  EXPECT_EQ(bytes.toHex(' '), GetParam().bytes.toHex(' '));
  const QString back = DecodeText(bytes, &err, GetParam().codePage);
  EXPECT_TRUE(err.ok);
  EXPECT_EQ(back, text);
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, CodePageRoundTrip,
    ::testing::Values(
        RoundTrip{u"ABC 123", QByteArray("ABC 123")},
        // Half-width katakana take one byte each.
        RoundTrip{u"ｱﾗｰﾑ", QByteArray::fromHex("b1d7b0d1")},
        RoundTrip{u"ﾊﾟｿｺﾝ", QByteArray::fromHex("cadfbfbadd")},
        // Kanji and full-width forms take two.
        RoundTrip{u"警告", QByteArray::fromHex("8c788d90")},
        // Characters that plain Shift-JIS lacks or maps elsewhere.
        RoundTrip{u"①", QByteArray::fromHex("8740")},
        RoundTrip{u"～", QByteArray::fromHex("8160")},   // U+FF5E, not U+301C
        RoundTrip{u"∥", QByteArray::fromHex("8161")},    // U+2225
        RoundTrip{u"－", QByteArray::fromHex("817c")},   // U+FF0D
        RoundTrip{u"￢", QByteArray::fromHex("81ca")},   // U+FFE2
        RoundTrip{u"髙", QByteArray::fromHex("fbfc")},   // IBM extension
        RoundTrip{u"Ⅰ", QByteArray::fromHex("8754")}));

TEST(CodePage, InvalidBytesAreReportedNotDropped) {
  const struct {
    QByteArray bytes;
    qsizetype offset;
    const char16_t* text;
  } cases[] = {
      // 0x81 0x20 is no CP932 character; the text around it must survive.
      {QByteArray::fromHex("41812042"), 1, u"A\uFFFD B"},
      {QByteArray("AB\r\nCD\r\nE\x81 F\r\nGH\r\n"), 9, u"AB\r\nCD\r\nE\uFFFD F\r\nGH\r\n"},
  };
  for (const auto& c : cases) {
    CodePageError err;
    EXPECT_EQ(DecodeText(c.bytes, &err), QString::fromUtf16(c.text));
    EXPECT_FALSE(err.ok);
    EXPECT_EQ(err.offset, c.offset);
  }
}

TEST(CodePage, UnmappableCharactersAreReported) {
  const struct {
    const char16_t* text;
    qsizetype offset;
    QByteArray bytes;
  } cases[] = {
      {u"a\u00e9b\U0001F600c", 1, "a?b?c"},
      {u"ab\r\nc\u00e9d\r\nef\r\n", 5, "ab\r\nc?d\r\nef\r\n"},
  };
  for (const auto& c : cases) {
    CodePageError err;
    EXPECT_EQ(EncodeText(QString::fromUtf16(c.text), &err), c.bytes);
    EXPECT_FALSE(err.ok);
    EXPECT_EQ(err.offset, c.offset);
  }
}

TEST(CodePage, EncodedLengthIsTheByteCount) {
  EXPECT_EQ(EncodedLength(u"A"), 1);
  EXPECT_EQ(EncodedLength(u"ｱ"), 1);
  EXPECT_EQ(EncodedLength(u"警"), 2);
  EXPECT_EQ(EncodedLength(u"\u00e9"), 0);
}

// Lines of ASCII and lines of other characters side by side, in code pages
// that keep ASCII as it is (its lines are copied) and in ones that do not
// (where everything goes through the converter).
INSTANTIATE_TEST_SUITE_P(
    Lines, CodePageRoundTrip,
    ::testing::Values(
        RoundTrip{u"0600,1234\r\nｱﾗｰﾑ 警告\r\n0601,ABCD\r\n",
                  QByteArray("0600,1234\r\n\xb1\xd7\xb0\xd1 \x8c\x78\x8d\x90\r\n0601,ABCD\r\n")},
        RoundTrip{u"only ascii\r\n", QByteArray("only ascii\r\n")},
        // Shift-JIS proper reads 0x5C and 0x7E as yen and overline.
        RoundTrip{u"\u00a5\u203e\r\nA\r\n", QByteArray("\\~\r\nA\r\n"), "SHIFT_JIS"},
        // Shift states: the ASCII line after the kanji needs the shift back.
        RoundTrip{u"あ\r\nA", QByteArray("\x1b$B$\"\x1b(B\r\nA"), "ISO-2022-JP"},
        RoundTrip{u"AB", QByteArray("A\0B\0", 4), "UTF-16LE"}));

TEST(CodePage, UnknownCodePageFailsOpenly) {
  CodePageError err;
  EncodeText(QStringLiteral("x"), &err, "NO-SUCH-CODEPAGE");
  EXPECT_FALSE(err.ok);
  EXPECT_EQ(err.offset, -1);
}

}  // namespace
}  // namespace tavi
