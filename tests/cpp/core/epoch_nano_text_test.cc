// China-time text of an instant: UTC+8 fields with microseconds truncated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/waits.h"

namespace {

// epoch_nano counts nanoseconds since the Unix epoch.
struct TextCase {
  std::string name;
  int64_t epoch_nano;
  std::string text;
};

class EpochNanoText : public ::testing::TestWithParam<TextCase> {};

// The time is shifted eight hours ahead of UTC and shown with six fraction digits, truncated:
// 987654900 ns past the second gives .987654, not .987655.
TEST_P(EpochNanoText, IsChinaTimeWithTruncatedMicroseconds) {
  EXPECT_EQ(EpochNanoToString(GetParam().epoch_nano), GetParam().text);
}

// Epoch zero already shows as 08:00, because of the eight-hour shift.
INSTANTIATE_TEST_SUITE_P(
    LocalTimeText, EpochNanoText,
    ::testing::Values(TextCase{"Epoch", 0, "1970-01-01 08:00:00.000000"},
                      TextCase{"NewYear2021Utc", 1609459200000000000, "2021-01-01 08:00:00.000000"},
                      TextCase{"FractionTruncated", 1609459200987654900, "2021-01-01 08:00:00.987654"},
                      TextCase{"LastNanosecondOfASecond", 1500000000250999999, "2017-07-14 10:40:00.250999"},
                      // 16:00 UTC is already the next day in China.
                      TextCase{"AcrossTheDayBoundary", 1709568000000000000, "2024-03-05 00:00:00.000000"},
                      TextCase{"JustBeforeTheDayBoundary", 1709567999999999999, "2024-03-04 23:59:59.999999"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
