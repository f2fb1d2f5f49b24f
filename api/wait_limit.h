// How long the api object waits for market data before giving up.
#pragma once

#include <chrono>

namespace VxSdk2 {

/// The limit of the api object's own data waits (market-data connection, first quote): 60 s, or the
/// positive number of milliseconds in the environment variable VXSDK2_WAIT_LIMIT_MS, which tests use to
/// reach the time-out without waiting a minute.
std::chrono::nanoseconds ApiWaitLimit();

}  // namespace VxSdk2
