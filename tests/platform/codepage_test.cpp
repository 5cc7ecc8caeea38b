#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace tavi {
namespace {

struct RoundTrip {
  const char16_t* text;
  QByteArray bytes;
};

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, EncodesAndDecodesExactly) {
  const QString text = QString::fromUtf16(GetParam().text);
  CodePageError err;
  const QByteArray bytes = EncodeText(text, &err);
  EXPECT_TRUE(err.ok);
  EXPECT_EQ(bytes.toHex(' '), GetParam().bytes.toHex(' '));
  const QString back = DecodeText(bytes, &err);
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
  CodePageError err;
  // 0x81 0x20 is no CP932 character; the text around it must survive.
  const QString s = DecodeText(QByteArray::fromHex("41812042"), &err);
  EXPECT_FALSE(err.ok);
  EXPECT_EQ(err.offset, 1);
  EXPECT_TRUE(s.startsWith(u'A'));
  EXPECT_TRUE(s.endsWith(u'B'));
  EXPECT_TRUE(s.contains(QChar(0xFFFD)));
}

TEST(CodePage, UnmappableCharactersAreReported) {
  CodePageError err;
  const QByteArray b = EncodeText(QStringLiteral("a\u00e9b\U0001F600c"), &err);
  EXPECT_FALSE(err.ok);
  EXPECT_EQ(err.offset, 1);
  EXPECT_EQ(b, QByteArray("a?b?c"));
}

TEST(CodePage, EncodedLengthIsTheByteCount) {
  EXPECT_EQ(EncodedLength(u"A"), 1);
  EXPECT_EQ(EncodedLength(u"ｱ"), 1);
  EXPECT_EQ(EncodedLength(u"警"), 2);
  EXPECT_EQ(EncodedLength(u"\u00e9"), 0);
}

TEST(CodePage, UnknownCodePageFailsOpenly) {
  CodePageError err;
  EncodeText(QStringLiteral("x"), &err, "NO-SUCH-CODEPAGE");
  EXPECT_FALSE(err.ok);
  EXPECT_EQ(err.offset, -1);
}

}  // namespace
}  // namespace tavi
