// Calendar arithmetic at a fixed UTC offset: fields of an instant, days of a date, across eras and signs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/calendar.h"

namespace {

using calendar::DaysFromCivil;
using calendar::ToCalendarFields;

struct FieldsCase {
  const char* name;
  int64_t epoch_ns;
  int32_t hours_east;
  int32_t minutes_east;
  int32_t year, month, day, hour, minute, second, nanosecond;
};

class CalendarFields : public testing::TestWithParam<FieldsCase> {};

TEST_P(CalendarFields, MatchTheInstant) {
  const auto& c = GetParam();
  const auto fields = ToCalendarFields(c.epoch_ns, c.hours_east, c.minutes_east);
  EXPECT_EQ(fields.year, c.year - 1900);
  EXPECT_EQ(fields.month, c.month - 1);
  EXPECT_EQ(fields.day, c.day);
  EXPECT_EQ(fields.hour, c.hour);
  EXPECT_EQ(fields.minute, c.minute);
  EXPECT_EQ(fields.second, c.second);
  EXPECT_EQ(fields.nanosecond, c.nanosecond);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, CalendarFields,
    testing::Values(FieldsCase{"epoch", 0, 8, 0, 1970, 1, 1, 8, 0, 0, 0},
                    FieldsCase{"fraction", 1'500'000'000'250'999'999, 8, 0, 2017, 7, 14, 10, 40, 0, 250'999'999},
                    FieldsCase{"one_ns_before_epoch_utc", -1, 0, 0, 1969, 12, 31, 23, 59, 59, 999'999'999},
                    FieldsCase{"negative_whole_second", -1'000'000'000, 8, 0, 1970, 1, 1, 7, 59, 59, 0},
                    FieldsCase{"before_1900", -2'240'524'800'000'000'000, 0, 0, 1899, 1, 1, 0, 0, 0, 0},
                    FieldsCase{"leap_day", 951'782'400'000'000'000, 0, 0, 2000, 2, 29, 0, 0, 0, 0},
                    FieldsCase{"local_date_ahead_of_utc", 1'704'038'400'000'000'000, 8, 0, 2024, 1, 1, 0, 0, 0, 0},
                    FieldsCase{"minutes_east", 0, 5, 30, 1970, 1, 1, 5, 30, 0, 0},
                    FieldsCase{"west_of_utc", 0, -5, -30, 1969, 12, 31, 18, 30, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaysFromCivil, CountsFromTheEpoch) {
  // the epoch and the day before it
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  // a leap day of a century divisible by 400, and the day after
  EXPECT_EQ(DaysFromCivil(2000, 2, 29), 11016);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  // a century that is no leap year; an earlier era
  EXPECT_EQ(DaysFromCivil(2100, 3, 1), 47541);
  EXPECT_EQ(DaysFromCivil(1600, 1, 1), -135140);
  EXPECT_EQ(DaysFromCivil(2024, 3, 4), 19786);
  EXPECT_EQ(DaysFromCivil(2000, 3, 0), 11016);  // day 0 is the month's eve, not a wrapped count
}

TEST(DaysFromCivil, RoundTripsThroughTheFields) {
  for (int64_t days = -106'000; days <= 106'000; days += 97) {  // the range of int64 nanoseconds
    const auto fields = ToCalendarFields(days * 86'400 * 1'000'000'000, 0);
    ASSERT_EQ(DaysFromCivil(fields.year + 1900, static_cast<unsigned>(fields.month + 1),
                            static_cast<unsigned>(fields.day)),
              days);
  }
}

}  // namespace
