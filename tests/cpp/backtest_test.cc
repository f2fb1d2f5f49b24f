// VxBacktest's native side: dates and date-times from Python become the replay range, and the end exception.
#include <gtest/gtest.h>
#include <pybind11/chrono.h>
#include <pybind11/embed.h>

#include <memory>
#include <string>

#include "api/backtest.h"
#include "pxlib/backtest_service.h"
#include "support/scoped_time_zone.h"

namespace {

namespace py = pybind11;
using test_support::ScopedTimeZone;
using VxSdk2::BackTest;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
// 2020-01-02 00:00 UTC+8.
constexpr int64_t kJanuary2China = 1'577'894'400 * kSecond;

const pxlib::standin::ReplayService& ReplayOf(const BackTest& backtest) {
  const auto* service = dynamic_cast<const pxlib::standin::ReplayService*>(backtest.service().get());
  if (service == nullptr) throw std::logic_error("not the stand-in's service");
  return *service;
}

BackTest FromPython(const char* start_expression, const char* end_expression) {
  const py::module_ datetime = py::module_::import("datetime");
  py::dict scope;
  scope["datetime"] = datetime;
  const auto start = py::eval(start_expression, scope).cast<BackTest::TimePoint>();
  const auto end = py::eval(end_expression, scope).cast<BackTest::TimePoint>();
  return BackTest(start, end);
}

struct RangeCase {
  const char* name;
  const char* zone;
  const char* start;
  const char* end;
  int64_t replay_start;
  int64_t replay_end;
};

class BackTestRange : public testing::TestWithParam<RangeCase> {};

TEST_P(BackTestRange, IsReadAsLocalTime) {
  ScopedTimeZone zone(GetParam().zone);
  const BackTest backtest = FromPython(GetParam().start, GetParam().end);
  EXPECT_EQ(backtest.service()->GetStatus(), pxlib::md::kBackTestCreated);
  EXPECT_EQ(ReplayOf(backtest).start_ns(), GetParam().replay_start);
  EXPECT_EQ(ReplayOf(backtest).end_ns(), GetParam().replay_end);
}

INSTANTIATE_TEST_SUITE_P(
    BackTest, BackTestRange,
    testing::Values(
        // dates are local midnights, which stand for whole trading days (18:00 to 18:00 UTC+8)
        RangeCase{"dates_in_china", "CST-8", "datetime.date(2020, 1, 2)", "datetime.date(2020, 1, 3)",
                  kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        RangeCase{"dates_in_utc", "UTC0", "datetime.date(2020, 1, 2)", "datetime.date(2020, 1, 3)",
                  kJanuary2China - 6 * kHour, kJanuary2China + 42 * kHour},
        RangeCase{"datetimes_are_instants", "CST-8", "datetime.datetime(2020, 1, 2, 9, 30, 0, 250)",
                  "datetime.datetime(2020, 1, 2, 14, 0)", kJanuary2China + 9 * kHour + 1800 * kSecond + 250'000,
                  kJanuary2China + 14 * kHour},
        // the offset of an aware value is not applied: its calendar fields are read as local time
        RangeCase{"aware_datetime_read_as_local", "UTC0",
                  "datetime.datetime(2020, 1, 2, 9, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=8)))",
                  "datetime.datetime(2020, 1, 2, 10, 0)", kJanuary2China + 17 * kHour, kJanuary2China + 18 * kHour},
        // the range is passed on unchecked
        RangeCase{"start_after_end", "CST-8", "datetime.datetime(2020, 1, 3, 9, 0)",
                  "datetime.datetime(2020, 1, 2, 9, 0)", kJanuary2China + 33 * kHour, kJanuary2China + 9 * kHour}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BacktestFinished, CarriesItsTextThroughCopies) {
  const VxSdk2::BacktestFinished finished;
  const VxSdk2::BacktestFinished copy(finished);
  EXPECT_STREQ(copy.what(), "回测结束!");
  EXPECT_EQ(std::string(finished.what()).size(), 13u);
}

}  // namespace
