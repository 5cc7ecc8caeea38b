#pragma once
// The controller clock: a count of seconds since 2000-01-01 00:00:00 (item
// TIMN), and the date and time of the years 2000..2099 it stands for.
#include <cstdint>

namespace tavi {

struct SRtcDateTime {
  uint8_t Year = 0;    // since 2000, 0..99
  uint8_t Month = 1;   // 1..12
  uint8_t Day = 1;     // 1..31
  uint8_t Hour = 0;    // 0..23
  uint8_t Minute = 0;  // 0..59
  uint8_t Second = 0;  // 0..59
  bool operator==(const SRtcDateTime&) const = default;
};

// Largest clock count with a date: 2099-12-31 23:59:59.
constexpr uint32_t kRtcCountMax = 0xBC19137Fu;

// 0 when the year (since 2000) is a leap year, -1 otherwise.
int IsLeapYear(uint8_t year);

// Days of a month (1..12) of a year since 2000; 0 for a month outside 1..12.
int RtcMonthDays(uint8_t year, uint8_t month);

// 0 when the date is a day of the years 2000..2099, -1 otherwise. The
// year must be 0..99 and the month 1..12.
int ChkDateRtc(uint8_t year, uint8_t month, uint8_t day);

// 0 when the whole record is valid (the date as above, hour 0..23,
// minute and second 0..59), -1 otherwise.
int ChkDateRtc(const SRtcDateTime& t);

// The count of an invalid record, above every count with a date.
constexpr uint32_t kRtcCountInvalid = 0xFFFFFFFFu;

// Clock count of a record; kRtcCountInvalid when ChkDateRtc refuses it.
uint32_t CnvDateToSecRtc(const SRtcDateTime& t);

// 0 and *t filled, or -1 with *t untouched when the count is above
// kRtcCountMax.
int CnvSecToDateRtc(uint32_t count, SRtcDateTime* t);

}  // namespace tavi
