// Deadline to time-out conversion of the update loop.
#include "api/wait_timeout.h"

#include <cmath>
#include <limits>

namespace VxSdk2 {

std::int64_t WaitTimeoutMs(double deadline_seconds, double now_seconds, std::int64_t no_deadline_ms) {
  constexpr double kNoDeadline = 1e-6;
  if (!(std::fabs(deadline_seconds) > kNoDeadline)) {
    return no_deadline_ms;
  }
  const double milliseconds = (deadline_seconds - now_seconds) * 1000.0;
  // Below 2^63, so the conversion below is always defined; a farther deadline means no limit, not overflow.
  constexpr double kLimit = 9.2e18;
  if (milliseconds >= kLimit) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (milliseconds <= -kLimit) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(milliseconds);
}

}  // namespace VxSdk2
