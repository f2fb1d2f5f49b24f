// Proleptic Gregorian calendar arithmetic at a fixed UTC offset: no time-zone database, no locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
/// Read the `count` decimal digits of `text` from `at` into `out`; false when any of them is something else (a
/// sign, a space) or the text ends first. `count` stays below 10, so that `out` cannot overflow.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& out);
/// Return whether year, month (1-12) and day name a real date: no 31st of April, no 29th of February
/// outside leap years.
bool IsCivilDate(int64_t year, int month, int day);

/// Return the day of the week of the date `days` after 1970-01-01: Monday 0 to Sunday 6.
int WeekdayOf(int64_t days);
/// Return the first Monday-to-Friday date after the date `days` after 1970-01-01 (Monday after a Friday).
int64_t NextWeekday(int64_t days);
/// Return the last Monday-to-Friday date before the date `days` after 1970-01-01 (Friday before a Monday).
int64_t PreviousWeekday(int64_t days);

// Trading days. A trading day is written "YYYYMMDD" or as that number; all its hours are China time (UTC+8).
// Its positions settle at 17:00 of its date, and the next trading day begins at 18:00 with the evening session.

/// Hours east of UTC of every exchange's clock.
inline constexpr int32_t kChinaHoursEast = 8;
/// The same offset in nanoseconds.
inline constexpr int64_t kChinaOffsetNs = int64_t{kChinaHoursEast} * 3'600 * 1'000'000'000;

/// Return the number YYYYMMDD of a trading day "YYYYMMDD", or 0 when the text is not eight digits naming a
/// real date from 1678 to 2261, the years whose instants nanoseconds since the epoch reach ("20241301",
/// "2024+301" and "20240230" are 0).
int32_t TradingDayNumber(std::string_view day);
/// Return the trading day of an instant as a number: its China date, from 18:00 on the next date.
int32_t TradingDayNumberOf(int64_t epoch_ns);
/// Return the trading day of an instant as "YYYYMMDD" (see `TradingDayNumberOf`).
std::string TradingDayOf(int64_t epoch_ns);
/// Return the days since 1970-01-01 of a valid trading-day number (see `TradingDayNumber`).
int64_t DaysOfDayNumber(int32_t day);
/// Return the trading-day number of the date `days` after 1970-01-01.
int32_t DayNumberOfDays(int64_t days);

/// Return the settlement instant (17:00 China time) of the date `days` after 1970-01-01, in ns.
int64_t SettlementOfDays(int64_t days);
/// Return the settlement instant of a valid trading-day number, in ns.
int64_t SettlementOfDayNumber(int32_t day);
/// Return the settlement instant of a trading day "YYYYMMDD", or nothing when the text is malformed.
std::optional<int64_t> SettlementTimeOf(std::string_view day);
/// Return the first settlement hour (17:00 China time) strictly after `epoch_ns`.
int64_t NextSettlementHourAfter(int64_t epoch_ns);
/// Return the instant (18:00 China time) that ends the trading day of the date `days` after 1970-01-01.
int64_t TradingDayEndOfDays(int64_t days);

}  // namespace calendar
