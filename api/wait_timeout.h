// The time-out that wait_update gives the trading library for a deadline.
#pragma once

#include <cstdint>

namespace VxSdk2 {

/// Milliseconds from `now_seconds` to `deadline_seconds`, truncated toward zero and saturated to int64
/// (negative once the deadline has passed); `no_deadline_ms` when |deadline| is at most 1e-6 or NaN.
std::int64_t WaitTimeoutMs(double deadline_seconds, double now_seconds, std::int64_t no_deadline_ms);

}  // namespace VxSdk2
