/*
 * Tests the rules behind the input dialogs as plain functions, with no window involved. They cover
 * which characters a kind of input takes, how an address is split and its octets edited, how text
 * is cut to a byte limit, and how a row of bit cells becomes a value. The functions take the text
 * and caret position as arguments and return the new state, so most tests compare a result with a
 * worked case. Lengths in the limit tests are counted in ANSI bytes, while carets and selections
 * count QChars.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/dialogs/InputRules.h"

namespace tavi {
namespace {

// Control characters such as Backspace and Return pass even in the number kinds, or the keys would
// stop working there. Kind 3 takes any of the tested characters but turns the decimal separator
// into a point.
TEST(InptDlgKeyTest, EachKindTakesItsCharacters) {
  struct {
    int kind;
    char16_t key;
    char16_t expect;  // 0: refused
  } const cases[] = {
      {kInptDlgSigned, u'7', u'7'},    {kInptDlgSigned, u'-', u'-'},
      {kInptDlgSigned, u'a', 0},       {kInptDlgSigned, u',', 0},
      {kInptDlgUnsigned, u'-', 0},     {kInptDlgUnsigned, u'0', u'0'},
      {kInptDlgHex, u'a', u'a'},       {kInptDlgHex, u'F', u'F'},
      {kInptDlgHex, u'g', 0},          {kInptDlgHex, u'-', 0},
      {3, u'x', u'x'},                 {3, u',', u'.'},  // decimal separator ','
      {3, u'\x3042', u'\x3042'},       {kInptDlgUnsigned, u'\b', u'\b'},
      {kInptDlgHex, u'\r', u'\r'},
  };
  for (const auto& c : cases) {
    const QChar got = FilterInptDlgKey(c.kind, QChar(c.key), QChar(u','));
    EXPECT_EQ(got.unicode(), c.expect) << "kind " << c.kind << " key " << int(c.key);
  }
}

// The first three parts need one to three characters and a point after them. The last one is
// looser: it may be empty or too long, and it ends at a further point, so 1.2.3.4.5 still splits
// into 1, 2, 3 and 4.
TEST(SplitIPv4Test, FourPartsOrNothing) {
  struct {
    const char* address;
    bool ok;
    const char* octets[4];
  } const cases[] = {
      {"192.168.0.1", true, {"192", "168", "0", "1"}},
      {"1.2.3.4.5", true, {"1", "2", "3", "4"}},
      {"1.2.3.", true, {"1", "2", "3", ""}},
      {"1.2.3.4567", true, {"1", "2", "3", "4567"}},
      {"192.168.0", false, {}},
      {"1234.1.1.1", false, {}},
      {".1.1.1", false, {}},
      {"1..1.1", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // Filled with x beforehand to show that a failed split leaves the caller's strings untouched.
    std::array<QString, 4> octets{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                                  QStringLiteral("x")};
    EXPECT_EQ(SplitIPv4(QString::fromLatin1(c.address), &octets), c.ok) << c.address;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(octets[i], c.ok ? QString::fromLatin1(c.octets[i]) : QStringLiteral("x")) << c.address;
  }
}

TEST(OctetTest, LeavingAFieldNormalisesIt) {
  EXPECT_EQ(NormaliseOctet(QStringLiteral("007")), QStringLiteral("7"));
  EXPECT_EQ(NormaliseOctet(QStringLiteral("000")), QStringLiteral("0"));
  EXPECT_EQ(NormaliseOctet(QString()), QStringLiteral("0"));
  EXPECT_EQ(NormaliseOctet(QStringLiteral("100")), QStringLiteral("100"));
}

// The digit replaces the selection or goes in at the caret, and the result must be at most 255
// without a leading zero. moveNext is set when no further digit could fit: 25 can still become 250
// to 255, but 26 times ten is already 260, so 30 moves on at two digits. The caret ends behind the
// new digit, as in 123 with the 1 replaced by 2, which gives 223 and caret 1.
TEST(OctetTest, DigitRules) {
  struct {
    const char* text;
    int caret, selStart, selLength;
    char digit;
    bool accepted;
    const char* result;
    int caretAfter;
    bool moveNext;
  } const cases[] = {
      {"", 0, 0, 0, '1', true, "1", 1, false},
      {"19", 2, 0, 0, '2', true, "192", 3, true},
      {"2", 1, 0, 0, '5', true, "25", 2, false},
      {"25", 2, 0, 0, '6', false, "", 0, false},   // 256
      {"0", 1, 0, 0, '7', true, "7", 1, false},    // a lone zero is replaced
      {"7", 0, 0, 0, '0', false, "", 0, false},    // no leading zero by insertion
      {"7", 0, 0, 0, '1', true, "17", 1, false},
      {"", 0, 0, 0, '3', true, "3", 1, false},
      {"3", 1, 0, 0, '0', true, "30", 2, true},    // 26 and more leave no room
      {"25", 2, 0, 0, '5', true, "255", 3, true},
      {"123", 0, 0, 3, '0', true, "0", 1, false},  // a whole selection replaced
      {"123", 0, 0, 1, '0', false, "", 0, false},  // "023"
      {"123", 0, 0, 1, '2', true, "223", 1, true},
      {"255", 3, 0, 0, '1', false, "", 0, false},
  };
  for (const auto& c : cases) {
    const OctetEdit r = OctetDigit(QString::fromLatin1(c.text), c.caret, c.selStart, c.selLength,
                                   QChar(c.digit));
    EXPECT_EQ(r.accepted, c.accepted) << c.text << " + " << c.digit;
    // For a refused digit the other columns of the row are only fillers and are not compared.
    if (!c.accepted) continue;
    EXPECT_EQ(r.text, QString::fromLatin1(c.result)) << c.text << " + " << c.digit;
    EXPECT_EQ(r.caret, c.caretAfter) << c.text << " + " << c.digit;
    EXPECT_EQ(r.moveNext, c.moveNext) << c.text << " + " << c.digit;
  }
}

// n full-width characters (2 bytes each).
QString FullWidth(int n) { return QString(n, QChar(u'\x3042')); }

TEST(ByteLimitTest, FullWidthCountsTwoHalfWidthKatakanaOne) {
  EXPECT_EQ(AnsiByteLen(FullWidth(32)), 64);
  EXPECT_EQ(AnsiByteLen(QStringLiteral("ｱｲｳ")), 3);
  EXPECT_EQ(AnsiByteLen(QStringLiteral("ab")), 2);
}

TEST(ByteLimitTest, PasteKeepsWholeCharactersThatFit) {
  // 60 bytes + 10 bytes of clipboard: only the first two full-width
  // characters of the clipboard fit.
  const LmtPaste r = FitPasteToLimit(FullWidth(30), 30, 0, QStringLiteral("かきくけこ"), 64);
  // 64 - 60 leaves 4 bytes, which is two characters of two bytes, and the caret moves from 30 to
  // 32.
  EXPECT_TRUE(r.cut);
  EXPECT_EQ(r.text, FullWidth(30) + QStringLiteral("かき"));
  EXPECT_EQ(r.caret, 32);

  // Inserted in the middle: the caret follows the kept part.
  const LmtPaste mid = FitPasteToLimit(FullWidth(30), 10, 0, QStringLiteral("abcdef"), 64);
  // Again 4 bytes are free, so four of the six letters go in and the caret becomes 10 + 4 = 14.
  // The cut falls on the pasted text; the 20 characters behind it stay whole.
  EXPECT_TRUE(mid.cut);
  EXPECT_EQ(mid.text, FullWidth(10) + QStringLiteral("abcd") + FullWidth(20));
  EXPECT_EQ(mid.caret, 14);

  // 63 bytes: a full-width character never gets split to fill the last byte.
  const LmtPaste odd = FitPasteToLimit(FullWidth(31) + u'a', 32, 0, QStringLiteral("か"), 64);
  // 62 + 1 bytes are taken, and two more would make 65, so nothing is pasted.
  EXPECT_TRUE(odd.cut);
  EXPECT_EQ(odd.text, FullWidth(31) + u'a');
}

TEST(ByteLimitTest, PasteOverASelectionCountsWhatItReplaces) {
  // A full text; 10 selected bytes replaced by 8 bytes needs no cut.
  const LmtPaste r = FitPasteToLimit(FullWidth(32), 5, 5, QStringLiteral("abcdefgh"), 64);
  // 64 - 10 + 8 = 62 bytes. Without taking off the selection first, the sum would be 72 and the
  // paste would be cut needlessly.
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.text, FullWidth(5) + QStringLiteral("abcdefgh") + FullWidth(22));
  EXPECT_EQ(AnsiByteLen(r.text), 62);
  EXPECT_EQ(r.caret, 13);
}

TEST(ByteLimitTest, ChangeCutsBeforeTheCaret) {
  // 68 bytes with the caret after a pasted "xyz" in the middle.
  const QString text = FullWidth(10) + QStringLiteral("xyz") + FullWidth(22) + u'b';
  // 20 + 3 + 44 + 1 bytes.
  ASSERT_EQ(AnsiByteLen(text), 68);
  const LmtTrim r = TrimBeforeCaret(text, 13, 64);
  // Dropping z, y and x leaves 65 bytes, still one too many, so a full-width character goes as
  // well and the result is 63. Four characters before the caret are gone, which moves it from 13
  // to 9.
  EXPECT_EQ(r.text, FullWidth(9) + FullWidth(22) + u'b');
  EXPECT_EQ(r.caret, 9);
  EXPECT_EQ(AnsiByteLen(r.text), 63);
}

TEST(ByteLimitTest, CutsNeverSplitASurrogatePair) {
  const QString pair = QString::fromUcs4(U"\U00020B9F");  // a character outside the BMP
  // Two QChars for one character: a cut that counted QChars could leave half of it behind.
  ASSERT_EQ(pair.size(), 2);
  const QString t = QString(63, u'a') + pair;
  EXPECT_EQ(TrimEndToLimit(t, 64), QString(63, u'a'));
  const LmtTrim r = TrimBeforeCaret(t, int(t.size()), 64);
  EXPECT_EQ(r.text, QString(63, u'a'));
  EXPECT_EQ(r.caret, 63);
  const LmtPaste p = FitPasteToLimit(QString(62, u'a'), 62, 0, QStringLiteral("b") + pair, 64);
  // The b fits as byte 63 and the pair does not, so the text is 62 times a and then b.
  EXPECT_EQ(p.text, QString(63, u'a').replace(62, 1, u'b'));
}

TEST(BitGridTest, ValueAndEcho) {
  QStringList cells;
  for (int c = 0; c < 32; ++c) cells << QStringLiteral("0");
  cells[0] = QStringLiteral("1");
  cells[31] = QStringLiteral("1");
  // The first cell is the highest bit, so cells 0 and 31 give 0x80000001.
  EXPECT_EQ(BitCellsToValue(cells), 0x80000001u);
  EXPECT_EQ(BitEcho(0x80000001u, 4), QStringLiteral("=80000001"));
  // The byte count sets the width, two upper-case digits for each byte, padded with zeros.
  EXPECT_EQ(BitEcho(0xabu, 4), QStringLiteral("=000000AB"));
  EXPECT_EQ(BitEcho(0xabu, 1), QStringLiteral("=AB"));
  cells[5] = QStringLiteral("x");  // unreadable counts 0
  EXPECT_EQ(BitCellsToValue(cells), 0x80000001u);
}

}  // namespace
}  // namespace tavi
