// Calendar arithmetic at a fixed UTC offset: fields of an instant, days of a date, across eras and signs;
// weekdays, and the trading day and settlement instant of a date or an instant.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/calendar.h"

namespace {

using calendar::DaysFromCivil;
using calendar::ToCalendarFields;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int64_t kDay = 24 * kHour;
// 2024-03-04, a Monday: its days since the epoch and its midnight at UTC+8.
constexpr int64_t kMarch4Days = 19786;
constexpr int64_t kMarch4China = 1'709'481'600 * kSecond;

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

struct TradingDayCase {
  const char* name;
  const char* text;
  int32_t number;                    // 0: malformed
  std::optional<int64_t> settlement;  // 17:00 UTC+8 of the date
};

class TradingDayText : public testing::TestWithParam<TradingDayCase> {};

TEST_P(TradingDayText, ReadsOnlyRealDates) {
  const auto& c = GetParam();
  EXPECT_EQ(calendar::TradingDayNumber(c.text), c.number);
  EXPECT_EQ(calendar::SettlementTimeOf(c.text), c.settlement);
  if (c.number != 0) {
    EXPECT_EQ(calendar::SettlementOfDayNumber(c.number), c.settlement);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Days, TradingDayText,
    testing::Values(TradingDayCase{"monday", "20240304", 20240304, kMarch4China + 17 * kHour},
                    TradingDayCase{"nine_utc", "20240305", 20240305, 1'709'629'200 * kSecond},
                    TradingDayCase{"leap_day", "20240229", 20240229, kMarch4China - 4 * kDay + 17 * kHour},
                    TradingDayCase{"leap_century", "20000229", 20000229, 951'814'800 * kSecond},
                    TradingDayCase{"first_full_year", "16780101", 16780101, -9'214'527'600 * kSecond},
                    TradingDayCase{"last_full_year", "22611231", 22611231, 9'214'592'400 * kSecond},
                    // malformed: each of these once gave an instant in one copy of the rule or another
                    TradingDayCase{"month_13", "20241301", 0, std::nullopt},
                    TradingDayCase{"plus_sign", "2024+301", 0, std::nullopt},
                    TradingDayCase{"space", "2024 301", 0, std::nullopt},
                    TradingDayCase{"february_30", "20240230", 0, std::nullopt},
                    TradingDayCase{"no_leap_year", "20230229", 0, std::nullopt},
                    TradingDayCase{"no_leap_century", "19000229", 0, std::nullopt},
                    TradingDayCase{"april_31", "20240431", 0, std::nullopt},
                    TradingDayCase{"day_0", "20240300", 0, std::nullopt},
                    TradingDayCase{"month_0", "20240001", 0, std::nullopt},
                    TradingDayCase{"dashes", "2024-03-05", 0, std::nullopt},
                    TradingDayCase{"empty", "", 0, std::nullopt},
                    TradingDayCase{"seven_digits", "2024030", 0, std::nullopt},
                    TradingDayCase{"nine_digits", "202403051", 0, std::nullopt},
                    // outside the years nanoseconds since the epoch reach, an instant would overflow
                    TradingDayCase{"before_int64", "16770101", 0, std::nullopt},
                    TradingDayCase{"after_int64", "22630101", 0, std::nullopt},
                    TradingDayCase{"year_9999", "99991231", 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct InstantDayCase {
  const char* name;
  int64_t epoch_ns;
  const char* trading_day;
};

class TradingDayOfInstant : public testing::TestWithParam<InstantDayCase> {};

TEST_P(TradingDayOfInstant, CountsTheEveningAsTheNextDay) {
  const auto& c = GetParam();
  EXPECT_EQ(calendar::TradingDayOf(c.epoch_ns), c.trading_day);
  EXPECT_EQ(calendar::TradingDayNumberOf(c.epoch_ns), calendar::TradingDayNumber(c.trading_day));
}

INSTANTIATE_TEST_SUITE_P(
    Instants, TradingDayOfInstant,
    testing::Values(InstantDayCase{"midnight", kMarch4China, "20240304"},
                    InstantDayCase{"settlement", kMarch4China + 17 * kHour, "20240304"},
                    InstantDayCase{"last_ns_of_the_day", kMarch4China + 18 * kHour - 1, "20240304"},
                    InstantDayCase{"evening", kMarch4China + 18 * kHour, "20240305"},
                    // 1969-12-31 18:00 UTC+8 is 14 hours before the epoch
                    InstantDayCase{"evening_before_the_epoch", -14 * kHour, "19700101"},
                    InstantDayCase{"afternoon_before_the_epoch", -14 * kHour - 1, "19691231"},
                    InstantDayCase{"friday_evening_is_the_calendar_next_date", kMarch4China - 3 * kDay + 20 * kHour,
                                   "20240302"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettlementHours, NextOneIsStrictlyLater) {
  const int64_t five_pm = kMarch4China + 17 * kHour;
  EXPECT_EQ(calendar::NextSettlementHourAfter(five_pm - 1), five_pm);
  EXPECT_EQ(calendar::NextSettlementHourAfter(five_pm), five_pm + kDay);
  EXPECT_EQ(calendar::NextSettlementHourAfter(kMarch4China), five_pm);
  // before the epoch, rounding down rather than towards zero
  EXPECT_EQ(calendar::NextSettlementHourAfter(-1), 9 * kHour);
  EXPECT_EQ(calendar::NextSettlementHourAfter(-kDay), 9 * kHour - kDay);
  EXPECT_EQ(calendar::NextSettlementHourAfter(-kDay - 1), 9 * kHour - kDay);
  // the settlement of a day and the end of its trading day
  EXPECT_EQ(calendar::SettlementOfDays(kMarch4Days), five_pm);
  EXPECT_EQ(calendar::TradingDayEndOfDays(kMarch4Days), kMarch4China + 18 * kHour);
}

TEST(Weekdays, SkipSaturdayAndSunday) {
  // Monday 0 to Sunday 6, before the epoch too
  EXPECT_EQ(calendar::WeekdayOf(0), 3);  // 1970-01-01, a Thursday
  EXPECT_EQ(calendar::WeekdayOf(-1), 2);
  EXPECT_EQ(calendar::WeekdayOf(-4), 6);
  EXPECT_EQ(calendar::WeekdayOf(kMarch4Days), 0);
  // from each day of a week, Monday the 4th to Sunday the 10th
  const int64_t monday = kMarch4Days;
  const int64_t next[] = {1, 2, 3, 4, 7, 7, 7};
  const int64_t previous[] = {-3, 0, 1, 2, 3, 4, 4};
  for (int64_t day = 0; day < 7; ++day) {
    EXPECT_EQ(calendar::NextWeekday(monday + day), monday + next[day]) << "day " << day;
    EXPECT_EQ(calendar::PreviousWeekday(monday + day), monday + previous[day]) << "day " << day;
  }
  EXPECT_EQ(calendar::NextWeekday(-1), 0);   // Wednesday 1969-12-31 to Thursday
  EXPECT_EQ(calendar::NextWeekday(1), 4);    // Friday 1970-01-02 to Monday
  EXPECT_EQ(calendar::PreviousWeekday(4), 1);
}

TEST(DayNumbers, RoundTripThroughDays) {
  EXPECT_EQ(calendar::DaysOfDayNumber(20240304), kMarch4Days);
  EXPECT_EQ(calendar::DayNumberOfDays(kMarch4Days), 20240304);
  EXPECT_EQ(calendar::DayNumberOfDays(kMarch4Days - 4), 20240229);
  EXPECT_EQ(calendar::DayNumberOfDays(-1), 19691231);
  for (int64_t days = -106'000; days <= 106'000; days += 89) {
    ASSERT_EQ(calendar::DaysOfDayNumber(calendar::DayNumberOfDays(days)), days);
  }
}

}  // namespace
