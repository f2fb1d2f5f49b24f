// A deadline some milliseconds after an instant, for waits whose limit may be "as long as it takes".
#pragma once

#include <chrono>
#include <cstdint>

/// Return `start` plus `timeout_ms` milliseconds, or the clock's last instant when the sum lies beyond it: a
/// limit past the clock's range is no deadline at all, never one that overflowed into the past.
template <typename Clock>
typename Clock::time_point SaturatingDeadline(typename Clock::time_point start, int64_t timeout_ms) {
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start).count();
  if (timeout_ms >= room) return Clock::time_point::max();
  return start + std::chrono::milliseconds(timeout_ms);
}
