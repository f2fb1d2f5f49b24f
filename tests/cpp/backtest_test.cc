// VxBacktest's native side: dates and date-times from Python become the replay range, and the end exception.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/backtest.h"
#include "api/market_time.h"
#include "pxlib/backtest_service.h"
#include "support/scoped_time_zone.h"

namespace {

namespace py = pybind11;
using test_support::ScopedTimeZone;
using VxSdk2::BackTest;

// Nanoseconds, the unit of every epoch value below.
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
// 2020-01-02 00:00 UTC+8.
constexpr int64_t kJanuary2China = 1'577'894'400 * kSecond;

// Downcasts the backtest's service to read its replay range. A service of another type throws
// logic_error instead of dereferencing null.
const pxlib::standin::ReplayService& ReplayOf(const BackTest& backtest) {
  const auto* service = dynamic_cast<const pxlib::standin::ReplayService*>(backtest.service().get());
  if (service == nullptr) throw std::logic_error("not the stand-in's service");
  return *service;
}

// The expression sees only the datetime module. It needs a live embedded Python interpreter.
py::object Evaluate(const char* expression) {
  py::dict scope;
  scope["datetime"] = py::module_::import("datetime");
  return py::eval(expression, scope);
}

// MarketInstantOf yields epoch nanoseconds or nullopt. nullopt is turned into invalid_argument
// naming the expression, so a bad case fails loudly instead of building a range.
BackTest::TimePoint TimePointOf(const char* expression) {
  const auto instant = VxSdk2::MarketInstantOf(Evaluate(expression));
  if (!instant) throw std::invalid_argument(std::string("not a date or time: ") + expression);
  return BackTest::TimePoint(std::chrono::nanoseconds(instant->epoch_ns));
}

BackTest FromPython(const char* start_expression, const char* end_expression) {
  return BackTest(TimePointOf(start_expression), TimePointOf(end_expression));
}

// zone is a TZ string installed for the case. replay_start and replay_end are the expected epoch
// nanoseconds.
struct RangeCase {
  const char* name;
  const char* zone;
  const char* start;
  const char* end;
  int64_t replay_start;
  int64_t replay_end;
};

class BackTestRange : public testing::TestWithParam<RangeCase> {};

TEST_P(BackTestRange, IsReadOnChinaTime) {
  // Sets the process time zone for this case only. The expected instants are the same across zones
  // because reading follows China time.
  ScopedTimeZone zone(GetParam().zone);
  const BackTest backtest = FromPython(GetParam().start, GetParam().end);
  EXPECT_EQ(backtest.service()->GetStatus(), pxlib::md::kBackTestCreated);
  EXPECT_EQ(ReplayOf(backtest).start_ns(), GetParam().replay_start);
  EXPECT_EQ(ReplayOf(backtest).end_ns(), GetParam().replay_end);
}

// Worked numbers: 2020-01-02 starts at kJanuary2China − 6h, which is 18:00 on Jan 1 UTC+8. The end
// date Jan 3 ends at +24h + 18h = +42h. A time of 09:30 China on 1970-01-01 is 01:30 UTC, or 5400
// s, and 15:00 gives 25200 s. An end of 02:00 UTC is 10:00 UTC+8, hence +10h. July 2 is 182 days
// after Jan 2 in leap 2020.
INSTANTIATE_TEST_SUITE_P(
    BackTest, BackTestRange,
    testing::Values(
        // dates are China midnights, which stand for whole trading days (18:00 to 18:00 UTC+8), on any machine
        RangeCase{"dates_in_china", "CST-8", "datetime.date(2020, 1, 2)", "datetime.date(2020, 1, 3)",
                  kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        RangeCase{"dates_in_utc", "UTC0", "datetime.date(2020, 1, 2)", "datetime.date(2020, 1, 3)",
                  kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        RangeCase{"dates_in_new_york", "EST5EDT", "datetime.date(2020, 1, 2)", "datetime.date(2020, 1, 3)",
                  kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        // a datetime at a China midnight is that date
        RangeCase{"midnight_datetimes_in_utc", "UTC0", "datetime.datetime(2020, 1, 2)",
                  "datetime.datetime(2020, 1, 3)", kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        // naive datetimes are instants of China time, whatever the machine's zone
        RangeCase{"datetimes_in_china", "CST-8", "datetime.datetime(2020, 1, 2, 9, 30, 0, 250)",
                  "datetime.datetime(2020, 1, 2, 14, 0)", kJanuary2China + 9 * kHour + 1800 * kSecond + 250'000,
                  kJanuary2China + 14 * kHour},
        RangeCase{"datetimes_in_utc", "UTC0", "datetime.datetime(2020, 1, 2, 9, 30, 0, 250)",
                  "datetime.datetime(2020, 1, 2, 14, 0)", kJanuary2China + 9 * kHour + 1800 * kSecond + 250'000,
                  kJanuary2China + 14 * kHour},
        RangeCase{"datetimes_in_summer_new_york", "EST5EDT", "datetime.datetime(2020, 7, 2, 9, 0)",
                  "datetime.datetime(2020, 7, 2, 14, 0)", kJanuary2China + 182 * 24 * kHour + 9 * kHour,
                  kJanuary2China + 182 * 24 * kHour + 14 * kHour},
        // an aware value is read in its own zone: 09:00 at UTC+8 and 01:00 UTC are one instant
        RangeCase{"aware_datetimes", "EST5EDT",
                  "datetime.datetime(2020, 1, 2, 9, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=8)))",
                  "datetime.datetime(2020, 1, 2, 2, 0, tzinfo=datetime.timezone.utc)", kJanuary2China + 9 * kHour,
                  kJanuary2China + 10 * kHour},
        // an aware midnight of another zone is an ordinary instant
        RangeCase{"aware_utc_midnight", "UTC0", "datetime.datetime(2020, 1, 2, tzinfo=datetime.timezone.utc)",
                  "datetime.datetime(2020, 1, 2, 1, 0, tzinfo=datetime.timezone.utc)", kJanuary2China + 8 * kHour,
                  kJanuary2China + 9 * kHour},
        // a time of day is that time on 1970-01-01, China time
        RangeCase{"times", "UTC0", "datetime.time(9, 30)", "datetime.time(15)", 5'400 * kSecond, 25'200 * kSecond},
        // the range is passed on unchecked
        RangeCase{"start_after_end", "CST-8", "datetime.datetime(2020, 1, 3, 9, 0)",
                  "datetime.datetime(2020, 1, 2, 9, 0)", kJanuary2China + 33 * kHour, kJanuary2China + 9 * kHour}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarketInstant, RefusesWhatIsNotADateOrTime) {
  // A string, an integer, None and a timedelta are each refused with nullopt rather than an
  // exception.
  for (const char* expression : {"'2020-01-02'", "20200102", "None", "datetime.timedelta(days=1)"}) {
    EXPECT_FALSE(VxSdk2::MarketInstantOf(Evaluate(expression)).has_value()) << expression;
  }
}

TEST(MarketInstant, AnInstantBeyondNanosecondsIsAValueError) {
  // 64-bit nanoseconds reach from 1677 to 2262: a wrapped value would replay another century without a word
  for (const char* expression : {"datetime.datetime(1, 1, 1)", "datetime.date(9999, 12, 31)",
                                 "datetime.datetime(2262, 4, 12, tzinfo=datetime.timezone.utc)"}) {
    // Taking the value without a throw is a failure. A py::value_error must carry the out-of-range
    // text. Any other exception escapes and fails the test.
    try {
      VxSdk2::MarketInstantOf(Evaluate(expression));
      ADD_FAILURE() << expression << " was taken";
    } catch (py::value_error& error) {
      EXPECT_NE(std::string(error.what()).find("超出可表示的范围"), std::string::npos) << error.what();
    }
  }
  // 2262-04-11 00:00 China time is 2262-04-10 16:00 UTC, still inside the int64 nanosecond range,
  // which ends late on 2262-04-11 UTC.
  EXPECT_TRUE(VxSdk2::MarketInstantOf(Evaluate("datetime.datetime(2262, 4, 11)")).has_value());
}

TEST(BacktestFinished, CarriesItsTextThroughCopies) {
  const VxSdk2::BacktestFinished finished;
  const VxSdk2::BacktestFinished copy(finished);
  EXPECT_STREQ(copy.what(), "回测结束!");
  // 13 is the UTF-8 byte length: four CJK characters at three bytes each plus '!'.
  EXPECT_EQ(std::string(finished.what()).size(), 13u);
}

}  // namespace
