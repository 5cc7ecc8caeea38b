/*
 * Pins the exact text the chart prints for numbers. One table runs values through number pictures,
 * one checks which picture an axis gets for a count of decimals, and one checks the cursor
 * readout, which takes its decimals directly instead of a picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/ChartFormat.h"

namespace tavi {
namespace {

// A 0 after the point prints its digit even when it is zero, a # drops trailing zeros, and a comma
// groups thousands. Rounding comes before grouping, so 999.9996 carries over to 1,000. The nearest
// double to 2.675 lies slightly below it, yet -2.68 is expected: rounding must follow the decimal
// value, not the stored binary one.
TEST(ChartFormatTest, PicturesPrintAsWritten) {
  struct {
    const char* picture;
    double value;
    const char* text;
  } const cases[] = {
      {"#,##0.###", 1234.5, "1,234.5"},
      {"#,##0.###", 1234567.891, "1,234,567.891"},
      {"#,##0.###", -1500, "-1,500"},
      {"#,##0.###", 999.9996, "1,000"},
      {"#,##0.###", 0.0004, "0"},
      {"#,##0.###", -0.0004, "0"},  // rounds to zero: no sign
      {"###0.###", 1234.5, "1234.5"},
      {"###0.###", 0.1 + 0.2, "0.3"},
      {"###0.###", 0, "0"},
      {"###0.00", 1.5, "1.50"},
      {"###0.00", -2.675, "-2.68"},  // half away from zero at the last decimal
      {"###0.00 ", 0.125, "0.13 "},  // the bottom axis's trailing blank stays
      {"###0.### ", 42, "42 "},
      {"###0.0000000000", 1e-10, "0.0000000001"},
      {"###0.###", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"###0.###", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatChartValue(QString::fromLatin1(c.picture), c.value), QString::fromLatin1(c.text))
        << c.picture << " " << c.value;
}

// Counts from 1 to 10 give that many fixed decimals. Zero and counts outside the range fall back
// to up to three optional ones.
TEST(ChartFormatTest, AxisFormatsFollowTheDecimals) {
  struct {
    int decimals;
    bool blank;
    const char* format;
  } const cases[] = {
      {0, false, "###0.###"},  {2, false, "###0.00"},         {3, true, "###0.000 "},
      {0, true, "###0.### "},  {11, false, "###0.###"},       {-1, false, "###0.###"},
      {10, false, "###0.0000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AxisValuesFormat(c.decimals, c.blank), QString::fromLatin1(c.format)) << c.decimals;
  EXPECT_EQ(DefaultAxisValuesFormat(), QStringLiteral("#,##0.###"));
}

// Unlike the pictures, the readout keeps the sign of a value that rounds to zero: -0.04 with one
// decimal prints as -0.0.
TEST(ChartFormatTest, ReadoutTextTakesBothDecimals) {
  struct {
    int xDec, yDec;
    double x, y;
    const char* text;
  } const cases[] = {
      {2, 3, 1.5, -2.25, " X=1.50, Y=-2.250 "},
      {0, 0, 12.6, 3.4, " X=13, Y=3 "},
      {1, 0, -0.04, 1000, " X=-0.0, Y=1000 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CursorValuesText(c.xDec, c.yDec, c.x, c.y), QString::fromLatin1(c.text)) << c.text;
}

}  // namespace
}  // namespace tavi
