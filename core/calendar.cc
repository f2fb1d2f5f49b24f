// Calendar fields from days since the epoch and back, weekdays, trading days; see calendar.h.
#include "core/calendar.h"

#include <cstdio>

namespace calendar {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kNanosPerDay = kSecondsPerDay * kNanosPerSecond;
// 8 × 3600 = 28800 seconds. The settlement and trading-day-end instants subtract it to turn a
// China clock hour into UTC.
constexpr int64_t kChinaOffsetSeconds = int64_t{kChinaHoursEast} * 3600;
// 17:00 as seconds into the day: 61200.
constexpr int64_t kSettlementSecondOfDay = 17 * 3600;
// 18:00 as seconds into the day: 64800. After this hour the next trading day begins.
constexpr int64_t kTradingDayEndSecondOfDay = 18 * 3600;
// The first and the last year that nanoseconds since the epoch reach whole (int64 spans 1677-09 to 2262-04):
// the instants of a trading day outside them would overflow.
constexpr int kFirstFullYear = 1678;
// TradingDayNumber rejects years outside these bounds. As a result, every number it accepts has
// settlement and day-end instants that fit in int64 nanoseconds.
constexpr int kLastFullYear = 2261;


}  // namespace

// `out` is zeroed first. On a non-digit it keeps the digits read before it, so callers must check
// the return rather than `out`.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& out) {
  out = 0;
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// C++ division truncates towards zero. For -7 / 2 that gives -3 with remainder -1, and because the
// signs differ the quotient drops to -4.
int64_t FloorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

// Years are counted from March, so a leap day falls at the end of a year. Trace for 1970-01-01:
// year 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 4 × 146097 + 135080 −
// 719468 = 0.
int64_t DaysFromCivil(int64_t year, unsigned month_number, unsigned day_number) {
  // Signed throughout, so that an out-of-range day such as 0 counts back from the month instead of wrapping.
  const int64_t month = month_number;
  const int64_t day = day_number;
  // January and February belong to the year before, so that the preceding year's leap day is
  // counted.
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t year_of_era = year - era * 400;
  // Days since March 1. Month 3 gives 0; month 1 gives (153 × 10 + 2) / 5 = 306.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CalendarFields ToCalendarFields(int64_t epoch_ns, int32_t hours_east, int32_t minutes_east) {
  // Split into whole seconds and the nanoseconds within, flooring so that -1 ns is 23:59:59.999999999
  // of the previous day rather than a negative fraction.
  const int64_t seconds = FloorDiv(epoch_ns, kNanosPerSecond);
  const int64_t nanos = epoch_ns - seconds * kNanosPerSecond;
  // Seconds since the epoch on the wall clock of the given offset.
  const int64_t local = seconds + int64_t{hours_east} * 3600 + int64_t{minutes_east} * 60;
  const int64_t days = FloorDiv(local, 86400);
  const int64_t second_of_day = local - days * 86400;
  // Civil date from days since the epoch.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;
  // The subtractions at 1460, 36524 and 146096 take out the leap days, so day_of_era maps to its
  // year of the 400-year era.
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  // mp counts from March (0), so mp 10 and 11 are January and February of the following year. That
  // is why the year below adds one for them.
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2);
  CalendarFields fields;
  fields.year = static_cast<int32_t>(year - 1900);
  fields.month = static_cast<int32_t>(month - 1);
  fields.day = static_cast<int32_t>(day);
  fields.hour = static_cast<int32_t>(second_of_day / 3600);
  fields.minute = static_cast<int32_t>(second_of_day % 3600 / 60);
  fields.second = static_cast<int32_t>(second_of_day % 60);
  fields.nanosecond = static_cast<int32_t>(nanos);
  return fields;
}

bool IsCivilDate(int64_t year, int month, int day) {
  // February allows 29 here; the leap test below rejects the 29th in common years.
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// With Monday as 0, a Thursday is 3. FloorDiv keeps dates before the epoch in range: days −1 gives
// 2, a Wednesday.
int WeekdayOf(int64_t days) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(days + 3 - FloorDiv(days + 3, 7) * 7);
}

// Friday (4) skips 3 days, Saturday (5) skips 2, and every other day skips 1, so each of them
// lands on Monday after a weekend.
int64_t NextWeekday(int64_t days) {
  const int weekday = WeekdayOf(days);
  return days + (weekday == 4 ? 3 : weekday == 5 ? 2 : 1);
}

// Monday (0) goes back 3 days, Sunday (6) back 2, and every other day back 1, so a weekend or
// Monday lands on Friday.
int64_t PreviousWeekday(int64_t days) {
  const int weekday = WeekdayOf(days);
  return days - (weekday == 0 ? 3 : weekday == 6 ? 2 : 1);
}

int32_t TradingDayNumber(std::string_view day) {
  int year = 0, month = 0, mday = 0;
  // The year bounds also guarantee that 0 is never a valid result, so 0 can serve as the malformed
  // marker.
  if (day.size() != 8 || !ReadDigits(day, 0, 4, year) || !ReadDigits(day, 4, 2, month) ||
      !ReadDigits(day, 6, 2, mday) || !IsCivilDate(year, month, mday) || year < kFirstFullYear ||
      year > kLastFullYear) {
    return 0;
  }
  return year * 10000 + month * 100 + mday;
}

// The offset is 14 hours in all. 18:00 China time is 10:00 UTC, which plus 14 hours reaches
// midnight, so the date rolls over.
int32_t TradingDayNumberOf(int64_t epoch_ns) {
  // Six hours later, 18:00 is the next date's midnight.
  const auto fields = ToCalendarFields(epoch_ns, kChinaHoursEast + 6);
  return (fields.year + 1900) * 10000 + (fields.month + 1) * 100 + fields.day;
}

std::string TradingDayOf(int64_t epoch_ns) {
  char text[16];
  // Every accepted year has four digits, so the number is eight digits and fits the buffer.
  std::snprintf(text, sizeof text, "%08d", TradingDayNumberOf(epoch_ns));
  return text;
}

int64_t DaysOfDayNumber(int32_t day) {
  // 20240315 splits into 2024, 3 and 15. The value is assumed to have passed TradingDayNumber.
  return DaysFromCivil(day / 10000, static_cast<unsigned>(day / 100 % 100), static_cast<unsigned>(day % 100));
}

int32_t DayNumberOfDays(int64_t days) {
  // Zero offset, so the instant is UTC midnight of that date and the fields give the date itself.
  const auto fields = ToCalendarFields(days * kNanosPerDay, 0);
  return (fields.year + 1900) * 10000 + (fields.month + 1) * 100 + fields.day;
}

int64_t SettlementOfDays(int64_t days) {
  // For days 0: 61200 − 28800 = 32400 s, which is 09:00 UTC, or 17:00 China time.
  return (days * kSecondsPerDay + kSettlementSecondOfDay - kChinaOffsetSeconds) * kNanosPerSecond;
}

int64_t SettlementOfDayNumber(int32_t day) { return SettlementOfDays(DaysOfDayNumber(day)); }

std::optional<int64_t> SettlementTimeOf(std::string_view day) {
  const int32_t number = TradingDayNumber(day);
  // TradingDayNumber returns 0 for malformed text, including dates outside 1678–2261.
  if (number == 0) return std::nullopt;
  return SettlementOfDayNumber(number);
}

int64_t NextSettlementHourAfter(int64_t epoch_ns) {
  // 32400 s expressed in ns is 17:00 China time as a UTC offset into the day. When `epoch_ns` is
  // exactly a settlement instant, FloorDiv gives that day and the +1 moves to the next day, which
  // keeps the result strictly later.
  const int64_t hour_utc = (kSettlementSecondOfDay - kChinaOffsetSeconds) * kNanosPerSecond;
  return (FloorDiv(epoch_ns - hour_utc, kNanosPerDay) + 1) * kNanosPerDay + hour_utc;
}

int64_t TradingDayEndOfDays(int64_t days) {
  // 18:00 China time is 10:00 UTC of the same date.
  return (days * kSecondsPerDay + kTradingDayEndSecondOfDay - kChinaOffsetSeconds) * kNanosPerSecond;
}

}  // namespace calendar
