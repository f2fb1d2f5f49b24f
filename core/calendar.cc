// Calendar fields from days since the epoch and back; see calendar.h.
#include "core/calendar.h"

namespace calendar {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

int64_t FloorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

int64_t DaysFromCivil(int64_t year, unsigned month_number, unsigned day_number) {
  // Signed throughout, so that an out-of-range day such as 0 counts back from the month instead of wrapping.
  const int64_t month = month_number;
  const int64_t day = day_number;
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CalendarFields ToCalendarFields(int64_t epoch_ns, int32_t hours_east, int32_t minutes_east) {
  // Split into whole seconds and the nanoseconds within, flooring so that -1 ns is 23:59:59.999999999
  // of the previous day rather than a negative fraction.
  const int64_t seconds = FloorDiv(epoch_ns, kNanosPerSecond);
  const int64_t nanos = epoch_ns - seconds * kNanosPerSecond;
  const int64_t local = seconds + int64_t{hours_east} * 3600 + int64_t{minutes_east} * 60;
  const int64_t days = FloorDiv(local, 86400);
  const int64_t second_of_day = local - days * 86400;
  // Civil date from days since the epoch.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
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

}  // namespace calendar
