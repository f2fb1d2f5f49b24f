// Deadlines saturate at the clock's last instant instead of overflowing into the past.
#include "core/deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(SaturatingDeadline, AddsWithinRangeAndSaturatesBeyond) {
  const Clock::time_point zero{};
  const Clock::time_point last = Clock::time_point::max();
  const Clock::time_point near_end = last - milliseconds(10);
  // within range: the plain sum, a negative limit included
  EXPECT_EQ(SaturatingDeadline<Clock>(zero, 1500), zero + milliseconds(1500));
  EXPECT_EQ(SaturatingDeadline<Clock>(near_end, 9), near_end + milliseconds(9));
  EXPECT_EQ(SaturatingDeadline<Clock>(near_end, -5), near_end - milliseconds(5));
  // at and past the clock's end: its last instant
  EXPECT_EQ(SaturatingDeadline<Clock>(near_end, 10), last);
  EXPECT_EQ(SaturatingDeadline<Clock>(near_end, 11), last);
  // int64 milliseconds overflow nanoseconds thousands of times over
  EXPECT_EQ(SaturatingDeadline<Clock>(zero, std::numeric_limits<int64_t>::max()), last);
  EXPECT_EQ(SaturatingDeadline<Clock>(zero, std::numeric_limits<int64_t>::max() / 1000), last);
}

}  // namespace
