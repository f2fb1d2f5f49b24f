// The api object's wait for its market-data session.
#pragma once

#include <chrono>
#include <memory>

#include "core/pxlib_api.h"

namespace VxSdk2 {

/// Whether pxlib reports the market-data session ready.
bool IsMarketDataReady(const std::shared_ptr<pxlib::VxApi>& api);

/// Run pxlib (GIL released between the tests) until the market-data session is ready; throw std::runtime_error
/// with the wait's time-out text after `limit`.
void WaitForMarketData(const std::shared_ptr<pxlib::VxApi>& api, std::chrono::nanoseconds limit);

}  // namespace VxSdk2
