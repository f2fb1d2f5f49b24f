// Proleptic Gregorian calendar arithmetic at a fixed UTC offset: no time-zone database, no locale.
#pragma once

#include <cstdint>

namespace calendar {

/// Calendar fields of an instant at a UTC offset, counted as `struct tm` counts them (year since 1900,
/// month 0-11).
struct CalendarFields {
  int32_t year = 70;
  int32_t month = 0;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t nanosecond = 0;  ///< within the second, 0-999999999
};

/// Split `epoch_ns` into calendar fields at `hours_east` hours and `minutes_east` minutes east of UTC;
/// negative times floor, so -1 ns is the last nanosecond of the day before the epoch.
CalendarFields ToCalendarFields(int64_t epoch_ns, int32_t hours_east, int32_t minutes_east = 0);
/// Return `value / divisor` rounded towards negative infinity.
int64_t FloorDiv(int64_t value, int64_t divisor);
/// Return the days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace calendar
