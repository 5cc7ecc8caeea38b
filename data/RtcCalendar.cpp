/*
 * Converts between a calendar date with time and a count of seconds that starts at 0 on 1 January
 * of year 0 (2000). Years are two digits, 0 to 99, and the checks return 0 for valid and -1 for
 * invalid. Both directions take their month lengths from the same table, so they stay inverse to
 * each other.
 */
#include "data/RtcCalendar.h"

namespace tavi {

namespace {

constexpr uint8_t kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr uint32_t kSecPerDay = 86400;

}  // namespace

// Every fourth year from 2000 on; exact for 2000..2099.
int IsLeapYear(uint8_t year) { return (year & 3) == 0 ? 0 : -1; }

int RtcMonthDays(uint8_t year, uint8_t month) {
  // The length 0 makes ChkDateRtc refuse every day of a bad month.
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) == 0 ? 1 : 0][month - 1];
}

int ChkDateRtc(uint8_t year, uint8_t month, uint8_t day) {
  if (year > 99) return -1;
  const int len = RtcMonthDays(year, month);
  return day >= 1 && day <= len ? 0 : -1;
}

int ChkDateRtc(const SRtcDateTime& t) {
  if (ChkDateRtc(t.Year, t.Month, t.Day) != 0) return -1;
  return t.Hour <= 23 && t.Minute <= 59 && t.Second <= 59 ? 0 : -1;
}

uint32_t CnvDateToSecRtc(const SRtcDateTime& t) {
  if (ChkDateRtc(t) != 0) return kRtcCountInvalid;
  const uint32_t y = t.Year;
  // Adds one leap day for year 0 and one for each later leap year already over: year 5 gives 1825
  // + 1 + 1 = 1827 days. Year 0 is separate because y - 1 would wrap around.
  uint32_t days = y == 0 ? 0 : 365 * y + ((y - 1) >> 2) + 1;
  for (uint8_t m = 1; m < t.Month; ++m) days += static_cast<uint32_t>(RtcMonthDays(t.Year, m));
  days += t.Day - 1u;
  return days * kSecPerDay + t.Hour * 3600u + t.Minute * 60u + t.Second;
}

int CnvSecToDateRtc(uint32_t count, SRtcDateTime* t) {
  if (count > kRtcCountMax) return -1;
  SRtcDateTime r;
  r.Second = static_cast<uint8_t>(count % 60);
  r.Minute = static_cast<uint8_t>((count / 60) % 60);
  r.Hour = static_cast<uint8_t>((count / 3600) % 24);
  uint32_t d = count / kSecPerDay;
  uint8_t y = 0;
  while (d >= 365) {
    const bool leap = IsLeapYear(y) == 0;
    // Day 365 of a leap year is still its 31 December, so the year must not advance.
    if (leap && d < 366) break;
    d -= leap ? 366 : 365;
    ++y;
  }
  uint8_t month = 1;
  while (d >= static_cast<uint32_t>(RtcMonthDays(y, month))) {
    d -= static_cast<uint32_t>(RtcMonthDays(y, month));
    ++month;
  }
  r.Year = y;
  r.Month = month;
  r.Day = static_cast<uint8_t>(d + 1);
  *t = r;
  return 0;
}

}  // namespace tavi
