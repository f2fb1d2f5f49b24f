// The time-out that wait_update hands the trading library for a deadline.
#include "api/wait_timeout.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace VxSdk2 {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

TEST(WaitTimeoutMs, NoDeadlineKeepsTheDefault) {
  EXPECT_EQ(WaitTimeoutMs(0.0, 1000.0, kNone), kNone);
  EXPECT_EQ(WaitTimeoutMs(1e-7, 1000.0, kNone), kNone);
  EXPECT_EQ(WaitTimeoutMs(-1e-7, 1000.0, kNone), kNone);
  EXPECT_EQ(WaitTimeoutMs(std::nan(""), 1000.0, kNone), kNone);
}

TEST(WaitTimeoutMs, DeadlineBecomesMillisecondsTruncatedTowardZero) {
  EXPECT_EQ(WaitTimeoutMs(1000.0015, 1000.0, kNone), 1);
  EXPECT_EQ(WaitTimeoutMs(1002.5, 1000.0, kNone), 2500);
  // A deadline that has passed gives a negative time-out (one pass of the library).
  EXPECT_EQ(WaitTimeoutMs(999.9985, 1000.0, kNone), -1);
}

TEST(WaitTimeoutMs, FarDeadlinesSaturate) {
  EXPECT_EQ(WaitTimeoutMs(1e300, 0.0, kNone), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(WaitTimeoutMs(-1e300, 0.0, kNone), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(WaitTimeoutMs(std::numeric_limits<double>::infinity(), 0.0, kNone),
            std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace VxSdk2
