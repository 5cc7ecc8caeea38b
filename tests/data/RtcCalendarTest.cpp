/*
 * Checks the conversion between calendar dates and a count of seconds that starts at 0 on 1
 * January 2000 and ends with 2099. Fixed cases pin known counts at year and leap-day edges, and a
 * walk through the whole century compares the conversions with a separately kept running count.
 * The remaining tests cover refusal: a count past the end leaves the output record untouched, and
 * a date that fails the check converts to the invalid marker.
 */
#include <gtest/gtest.h>

#include "data/RtcCalendar.h"

namespace tavi {
namespace {

SRtcDateTime D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return SRtcDateTime{uint8_t(y), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s)};
}

// Counts and dates at the edges of the calendar, both ways.
TEST(RtcCalendar, CountsOfDates) {
  struct Case {
    SRtcDateTime date;
    uint32_t count;
  };
  const Case cases[] = {
      {D(0, 1, 1), 0},
      {D(0, 3, 1), 5184000},            // 2000 is a leap year: 60 days
      {D(0, 12, 31), 31536000},         // day 365 is still 2000
      {D(1, 1, 1), 31622400},           // 366 days
      {D(4, 2, 29, 12, 0, 1), 131371201},
      {D(99, 12, 31, 23, 59, 59), kRtcCountMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(CnvDateToSecRtc(c.date), c.count);
    SRtcDateTime back;
    ASSERT_EQ(CnvSecToDateRtc(c.count, &back), 0);
    EXPECT_EQ(back, c.date);
  }
}

TEST(RtcCalendar, CountAfter2099HasNoDateAndLeavesTheRecord) {
  SRtcDateTime t = D(5, 6, 7, 8, 9, 10);
  EXPECT_EQ(CnvSecToDateRtc(kRtcCountMax + 1, &t), -1);
  EXPECT_EQ(CnvSecToDateRtc(0xFFFFFFFFu, &t), -1);
  EXPECT_EQ(t, D(5, 6, 7, 8, 9, 10));
}

// Every day of the century goes there and back.
TEST(RtcCalendar, EveryDayRoundTrips) {
  uint32_t expect = 0;
  for (int y = 0; y <= 99; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= RtcMonthDays(uint8_t(y), uint8_t(m)); ++d) {
        const SRtcDateTime t = D(y, m, d, 23, 59, 59);
        // expect is the day's midnight. Encoding uses the last second and decoding the first, so
        // both edges of the day are covered.
        ASSERT_EQ(CnvDateToSecRtc(t), expect + 86399) << y << "-" << m << "-" << d;
        SRtcDateTime back;
        ASSERT_EQ(CnvSecToDateRtc(expect, &back), 0);
        ASSERT_EQ(back, D(y, m, d));
        expect += 86400;
      }
    }
  }
  // 36525 days make 3155760000 seconds, which fits an unsigned 32-bit count but not a signed one.
  EXPECT_EQ(expect - 1, kRtcCountMax);
}

// Out-of-range fields are refused, never looked up in the month table.
TEST(RtcCalendar, InvalidDatesAreRefused) {
  struct Case {
    SRtcDateTime date;
    int result;
  };
  const Case cases[] = {
      {D(1, 2, 29), -1},  {D(4, 2, 29), 0},  {D(0, 2, 29), 0},   {D(3, 4, 31), -1},
      {D(3, 1, 0), -1},   {D(3, 0, 10), -1}, {D(3, 13, 10), -1}, {D(3, 255, 1), -1},
      {D(100, 1, 1), -1}, {D(3, 1, 1, 24), -1}, {D(3, 1, 1, 0, 60), -1},
      {D(3, 1, 1, 0, 0, 60), -1}, {D(3, 1, 1, 23, 59, 59), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.date.Year) << "-" << int(c.date.Month) << "-" << int(c.date.Day)
                                    << " " << int(c.date.Hour) << ":" << int(c.date.Minute) << ":"
                                    << int(c.date.Second));
    EXPECT_EQ(ChkDateRtc(c.date), c.result);
    EXPECT_EQ(CnvDateToSecRtc(c.date) == kRtcCountInvalid, c.result != 0);
  }
  EXPECT_EQ(ChkDateRtc(1, 2, 29), -1);
  EXPECT_EQ(ChkDateRtc(4, 2, 29), 0);
  // The result is a status, not a truth value: 0 means leap year and -1 means none.
  EXPECT_EQ(IsLeapYear(0), 0);
  EXPECT_EQ(IsLeapYear(1), -1);
}

}  // namespace
}  // namespace tavi
