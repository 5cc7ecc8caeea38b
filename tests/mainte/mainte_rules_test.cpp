// The maintenance information's rules from tables: value texts, the range
// check, the key filter and the deletion rule, the value a row sends, the
// span combos, and the serial numbers' packing.
#include <gtest/gtest.h>

#include "alarm/mainte/MainteRules.h"

namespace tavi {
namespace {

// The one flag sets both KmOdom and KmLimit, so the tables here never test them apart.
SMainteEdit Rule(int kind, int dec, int intDigits = 0, bool km = false) {
  SMainteEdit e;
  e.Kind = kind;
  e.Dec = dec;
  e.IntDigits = intDigits;
  e.KmOdom = km;
  e.KmLimit = km;
  return e;
}

// An unknown mnemonic fails the test but still returns the first row, so the caller has a valid
// reference and the remaining cases run.
const SMainteRowDef& Row(const char* mnem) {
  for (int i = 0; i < kMainteRowCount; ++i)
    if (QLatin1String(kMainteRows[i].Mnem) == QLatin1String(mnem)) return kMainteRows[i];
  ADD_FAILURE() << mnem;
  return kMainteRows[0];
}

TEST(MainteRows, EveryItemButTheClockHasARowAndTheTwoValueItemsTwo) {
  // Counts are indexed by item number, so every Item in the table must lie in 0 to 42.
  int rows[43] = {};
  for (int i = 0; i < kMainteRowCount; ++i) ++rows[kMainteRows[i].Item];
  for (int item = 0; item < 43; ++item) {
    // Items 8, 10, 29 and 31 carry two values in one 32-bit word, a row for each half; the clock
    // item must have none.
    const int want = item == kMainteItemTimn ? 0 : (item == 8 || item == 10 || item == 29 || item == 31) ? 2 : 1;
    EXPECT_EQ(rows[item], want) << item;
  }
  // Pages hold at most eight rows.
  for (int i = 0; i < kMainteRowCount; ++i) EXPECT_LT(kMainteRows[i].Row, kMainteRowsPerPage);
}

// The raw value is an integer and Dec only places the point: -1234 with two decimals reads -12.34.
// A span drops its seconds: 90061 s is 1 d 1 h 1 min 1 s. The last valid time stamp is 0xBC19137F,
// one second short of 36525 days from 00/01/01; one count more gives dashes, as all ones does for
// a span.
TEST(MainteFormat, ValueTextsByKind) {
  struct Case {
    const char* mnem;
    uint32_t value;
    bool current;
    const char* text;
  } cases[] = {
      {"ODO3", 12345678, false, "12345.678"},
      {"TLMC", 4294967295u, true, "4294967295"},
      {"TEMP_H", (30u << 16) | 45u, false, "30"},
      {"TEMP_L", (30u << 16) | 45u, false, "45"},
      {"TMP2_H", (25u << 16) | 0xFFF6u, false, "25"},
      {"TMP2_L", (25u << 16) | 0xFFF6u, false, "-10"},
      {"ADMX_H", (65535u << 16) | 1u, false, "655.35"},
      {"ADMX_L", (65535u << 16) | 1u, false, "0.01"},
      {"LDMX", uint32_t(-1234), false, "-12.34"},
      {"FMAX", 2485, false, "248.5"},
      {"TTIM", 90061, false, "    1: 1: 1 d:h:m"},
      {"TTIM", 0xFFFFFFFFu, false, "-----:--:-- d:h:m"},
      {"TFAN", 90061, true, "    1"},
      {"TFAN", 0xFFFFFFFFu, true, "-----"},
      {"MNTF", 31, false, "0000001F"},
      {"MNTF", 0xFFFFFFFFu, false, "FFFFFFFF"},
      {"TFMX", 0xBC19137Fu, false, "99/12/31 23:59:59"},
      {"TFMX", 0xBC191380u, false, "--/--/-- --:--:--"},
      {"TFMX", 0, false, "00/01/01 00:00:00"},
  };
  for (const Case& c : cases) {
    const SMainteRowDef& r = Row(c.mnem);
    EXPECT_EQ(FormatMainteValue(c.value, r.Kind, r.Dec, c.current), QString::fromLatin1(c.text)) << c.mnem;
  }
}

// The limit applies to the number after scaling by the decimals: 429496729.6 with one decimal is
// 4294967296, one too many for 32 bits, and 655.36 with two is 65536, one too many for a half. For
// spans the text is whole days: 49710 days are 4294944000 s and fit, 49711 days do not.
TEST(MainteInput, RangeCheckByKind) {
  struct Case {
    int kind, dec;
    const char* text;
    // 0 accepts the text, -1 refuses it.
    int rc;
  } cases[] = {
      {kMkU32, 0, "4294967295", 0},  {kMkU32, 0, "4294967296", -1}, {kMkU32, 0, "12345678901", -1},
      {kMkU32, 1, "429496729.5", 0}, {kMkU32, 1, "429496729.6", -1}, {kMkU32, 1, "42949672", 0},
      {kMkS32, 0, "2147483647", 0},  {kMkS32, 0, "2147483648", -1}, {kMkS32, 0, "-2147483648", 0},
      {kMkS32, 0, "-2147483649", -1}, {kMkHiU, 2, "655.35", 0},    {kMkHiU, 2, "655.36", -1},
      {kMkLoU, 0, "65535", 0},       {kMkLoU, 0, "65536", -1},      {kMkHiS, 0, "-32768", 0},
      {kMkHiS, 0, "-32769", -1},     {kMkLoS, 0, "32767", 0},       {kMkLoS, 0, "32768", -1},
      {kMkSpan, 0, "49710", 0},      {kMkSpan, 0, "49711", -1},     {kMkFlags, 0, "FFFFFFFF", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChkMainteInput(QString::fromLatin1(c.text), c.kind, c.dec), c.rc) << c.kind << " " << c.text;
}

// A key is judged by the text it would leave, not by itself: "5" after "429496729" gives the
// largest 32-bit value and passes, "6" does not. Unfinished texts such as "-" and "12." must pass,
// or a number could not be typed to its end.
TEST(MainteInput, KeyFilterOnTheTextAKeyWouldGive) {
  struct Case {
    SMainteEdit edit;
    const char* text;
    // With selLen 0, selStart is the caret; otherwise the key replaces the selected characters.
    int selStart, selLen;
    const char* key;
    bool accepted;
  } cases[] = {
      // FMAX, one decimal.
      {Rule(kMkU32, 1), "12.", 3, 0, "3", true},
      {Rule(kMkU32, 1), "12.3", 4, 0, "4", false},
      {Rule(kMkU32, 1), "12.3", 3, 1, "4", true},  // the selection is replaced
      {Rule(kMkU32, 1), "12.3", 4, 0, ".", false},
      {Rule(kMkU32, 1), "123456789", 9, 0, "1", false},  // ten digits leave no room for the decimal
      {Rule(kMkU32, 1), "123456789", 9, 0, ".", true},
      {Rule(kMkU32, 0), "12", 2, 0, ".", false},
      {Rule(kMkU32, 0), "12", 2, 0, "a", false},
      {Rule(kMkU32, 0), "12", 2, 0, "-", false},
      {Rule(kMkU32, 0), "429496729", 9, 0, "5", true},
      {Rule(kMkU32, 0), "429496729", 9, 0, "6", false},
      // ADMX_H, two decimals in a 16-bit half.
      {Rule(kMkHiU, 2), "655.3", 5, 0, "5", true},
      {Rule(kMkHiU, 2), "655.3", 5, 0, "6", false},
      {Rule(kMkHiU, 2), "655", 3, 0, "1", false},
      // Signed halves.
      {Rule(kMkHiS, 0), "", 0, 0, "-", true},
      {Rule(kMkHiS, 0), "-", 1, 0, "5", true},
      {Rule(kMkHiS, 0), "5", 1, 0, "-", false},
      {Rule(kMkHiS, 0), "-5", 0, 0, "-", false},
      {Rule(kMkHiS, 0), "-3276", 5, 0, "9", false},
      // Signed 32 bits with two decimals (LDMX).
      {Rule(kMkS32, 2), "-21474836.4", 11, 0, "8", true},
      {Rule(kMkS32, 2), "-21474836.4", 11, 0, "9", false},
      {Rule(kMkS32, 2), "21474836.4", 10, 0, "8", false},
      // MNTF: hexadecimal, eight digits, no sign.
      {Rule(kMkFlags, 0), "", 0, 0, "-", false},
      {Rule(kMkFlags, 0), "abc", 3, 0, "F", true},
      {Rule(kMkFlags, 0), "12345678", 8, 0, "1", false},
      {Rule(kMkFlags, 0), "12", 2, 0, "g", false},
      // Day counts.
      {Rule(kMkSpan, 0), "4971", 4, 0, "0", true},
      {Rule(kMkSpan, 0), "4971", 4, 0, "1", false},
      {Rule(kMkSpan, 0), "4971", 4, 0, ".", false},
      // The odometer in kilometres: 4,294,967 at most.
      {Rule(kMkU32, 0, 0, true), "429496", 6, 0, "7", true},
      {Rule(kMkU32, 0, 0, true), "429496", 6, 0, "8", false},
      {Rule(kMkU32, 0, 0, true), "1000000", 7, 0, "0", false},
      // Thresholds: their integer digits.
      {Rule(kMkU32, 0, 3), "100", 3, 0, "0", false},
      {Rule(kMkU32, 0, 9), "99999999", 8, 0, "9", true},
      {Rule(kMkU32, 0, 9), "999999999", 9, 0, "9", false},
      // A paste goes through the same checks.
      {Rule(kMkU32, 1), "", 0, 0, "12.3", true},
      {Rule(kMkU32, 1), "", 0, 0, "12.34", false},
      {Rule(kMkU32, 0), "", 0, 0, "1x", false},
  };
  for (const Case& c : cases) {
    const SEditText t{QString::fromLatin1(c.text), c.selStart, c.selLen};
    EXPECT_EQ(MainteInsertAccepted(c.edit, t, QString::fromLatin1(c.key), QLatin1Char('.')), c.accepted)
        << "kind " << c.edit.Kind << " dec " << c.edit.Dec << " '" << c.text << "' + '" << c.key << "'";
  }
}

// The separator is turned into a point as it goes in, so the resulting text is "12." whatever the
// locale. A comma is refused where the separator is the point.
TEST(MainteInput, TheLocaleDecimalSeparatorCountsAsThePoint) {
  const SEditText t{QStringLiteral("12"), 2, 0};
  EXPECT_TRUE(MainteInsertAccepted(Rule(kMkU32, 1), t, QStringLiteral(","), QLatin1Char(',')));
  EXPECT_EQ(MainteTextAfterInsert(t, QStringLiteral(","), QLatin1Char(',')), QStringLiteral("12."));
  EXPECT_FALSE(MainteInsertAccepted(Rule(kMkU32, 1), t, QStringLiteral(","), QLatin1Char('.')));
}

// Removing the point joins the digits, and the result is scaled again: "123456789.1" would become
// 1234567891 and, with one decimal, 12345678910, beyond 32 bits. "6.55" may lose its point, since
// 655 with two decimals is 65500 and still fits a 16-bit half.
TEST(MainteInput, ThePointCannotBeDeletedWhenTheDigitsWouldNotFit) {
  struct Case {
    SMainteEdit edit;
    const char* text;
    int selStart, selLen;
    // True for Backspace, which takes the character before the caret; false for Delete, which
    // takes the one after it.
    bool backspace;
    bool accepted;
  } cases[] = {
      {Rule(kMkU32, 1), "123456789.1", 9, 0, false, false},  // Delete before the point
      {Rule(kMkU32, 1), "123456789.1", 10, 0, true, false},  // Backspace after it
      {Rule(kMkU32, 1), "12.3", 2, 0, false, true},
      {Rule(kMkU32, 1), "12.3", 3, 0, true, true},
      {Rule(kMkU32, 1), "12.3", 4, 0, true, true},  // the point stays
      {Rule(kMkHiU, 2), "655.35", 3, 0, false, false},
      {Rule(kMkHiU, 2), "6.55", 1, 0, false, true},
      {Rule(kMkU32, 0), "123", 1, 0, true, true},  // no point: always
      {Rule(kMkU32, 1), "99999999.9", 8, 2, false, true},  // a selection removed
  };
  for (const Case& c : cases) {
    const SEditText t{QString::fromLatin1(c.text), c.selStart, c.selLen};
    EXPECT_EQ(MainteDeleteAccepted(c.edit, t, c.backspace), c.accepted) << c.text << " at " << c.selStart;
  }
}

// A row for one half must send the whole word, so the other half comes from the current value: -5
// is FFFB in 16 bits and, over a current 0000002D, gives FFFB002D. Day counts are sent in seconds,
// so 2 becomes 172800.
TEST(MainteValue, TheValueARowSends) {
  struct Case {
    const char* mnem;
    const char* text;
    uint32_t current;
    uint32_t value;
  } cases[] = {
      {"TEMP_H", "-5", 0x0000002Du, 0xFFFB002Du},  // the low half kept
      {"TEMP_L", "-5", 0x001E0000u, 0x001EFFFBu},  // the high half kept
      {"ADMX_H", "1.23", 0x000001C8u, 0x007B01C8u},
      {"ADMX_L", "655.35", 0x12340000u, 0x1234FFFFu},
      {"FMAX", "12.3", 0, 123},
      {"TLMC", "4294967295", 0, 0xFFFFFFFFu},
      {"ODOM", "4294967000", 0, 4294967000u},
      {"LDMX", "-12.34", 0, uint32_t(-1234)},
      {"MNTF", "1f", 0, 0x1F},
      {"TFAN", "2", 0, 172800},
  };
  for (const Case& c : cases) {
    const SMainteRowDef& r = Row(c.mnem);
    uint32_t v = 0;
    ASSERT_TRUE(MainteValueOfText(QString::fromLatin1(c.text), r.Kind, r.Dec, c.current, &v)) << c.mnem;
    EXPECT_EQ(v, c.value) << c.mnem;
  }
  uint32_t v = 7;
  // Text that gives no number is reported by false: an empty edit, or a sign in a hexadecimal
  // value.
  EXPECT_FALSE(MainteValueOfText(QString(), kMkU32, 0, 0, &v));
  EXPECT_FALSE(MainteValueOfText(QStringLiteral("-1"), kMkFlags, 0, 0, &v));
}

// The largest 32-bit count of seconds is 49710 d 6 h 28 min 15 s. On that day the hour is cut to
// 6, and the minute to 28 only when the hour ends at 6: 7:00 becomes 6:00, while 5:59 stays. Any
// earlier day leaves both alone.
TEST(MainteSpan, DaysAtTheLimitPullTheCombosBack) {
  struct Case {
    int days, hour, minute, hourOut, minuteOut;
  } cases[] = {
      {49710, 23, 59, 6, 28}, {49710, 6, 59, 6, 28}, {49710, 7, 0, 6, 0},
      {49710, 5, 59, 5, 59},  {49709, 23, 59, 23, 59},
  };
  for (const Case& c : cases) {
    // The clamp changes its arguments in place, so it works on copies and the messages below still
    // show the input.
    int h = c.hour, m = c.minute;
    ClampSpanCombos(c.days, &h, &m);
    EXPECT_EQ(h, c.hourOut) << c.days << " " << c.hour << ":" << c.minute;
    EXPECT_EQ(m, c.minuteOut) << c.days << " " << c.hour << ":" << c.minute;
  }
  // The clamped maximum stays 15 seconds under 4294967295, so the sum does not wrap.
  EXPECT_EQ(SpanValue(49710, 6, 28), 4294967280u);
}

TEST(MainteSerial, PackedWithBlanksFirstCharacterMostSignificant) {
  using Items = std::array<uint32_t, 4>;
  EXPECT_EQ(PackSerial(QStringLiteral("AB")), (Items{0x41422020u, 0x20202020u, 0x20202020u, 0x20202020u}));
  // Sixteen characters fill the four items; the "GH" beyond them is dropped.
  EXPECT_EQ(PackSerial(QStringLiteral("0123456789ABCDEFGH")),
            (Items{0x30313233u, 0x34353637u, 0x38394142u, 0x43444546u}));
  EXPECT_EQ(PackSerial(QString()), (Items{0x20202020u, 0x20202020u, 0x20202020u, 0x20202020u}));
}

TEST(MainteSerial, UnreadableBytesShowAsBlanksAndAreTrimmed) {
  using Items = std::array<uint32_t, 4>;
  // The bytes are 00 A B 00, FF C FF 00 and zeros. Blanks at both ends go, but the two between B
  // and C stay, so the other characters keep their distance.
  EXPECT_EQ(UnpackSerial(Items{0x00414200u, 0xFF43FF00u, 0, 0}), QStringLiteral("AB  C"));
  EXPECT_EQ(UnpackSerial(Items{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), QString());
  EXPECT_EQ(UnpackSerial(PackSerial(QStringLiteral("SN-0042"))), QStringLiteral("SN-0042"));
}

// The caret moves back by one for each character removed before it: in "AB~C" it goes from 3 to 2.
// A character removed after the caret, like the tab in "A\tB" with the caret at 1, does not move
// it. The blank and "z" are within the range and stay.
TEST(MainteSerial, CharactersOutsideTheRangeAreRemovedAndTheCaretKept) {
  struct Case {
    QString text;
    int caret;
    QString out;
    int caretOut;
  } cases[] = {
      {QStringLiteral("AB~C"), 3, QStringLiteral("ABC"), 2},
      {QStringLiteral("A{B"), 2, QStringLiteral("AB"), 1},
      {QString::fromUtf8("Aé"), 2, QStringLiteral("A"), 1},
      {QStringLiteral("A\tB"), 1, QStringLiteral("AB"), 1},
      {QStringLiteral("z z"), 3, QStringLiteral("z z"), 3},
  };
  for (const Case& c : cases) {
    // The caret is passed in and out, so the case's own value is kept apart for the comparison.
    int caret = c.caret;
    EXPECT_EQ(FilterSerialText(c.text, &caret), c.out) << c.text.toStdString();
    EXPECT_EQ(caret, c.caretOut) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace tavi
