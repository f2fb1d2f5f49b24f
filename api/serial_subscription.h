// Tick and K-line serial requests: validation, the chart subscription and the first wait, and the refresh
// of every buffer in the update loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "api/serial_buffers.h"
#include "core/pxlib_api.h"
#include "core/waits.h"

namespace VxSdk2 {

/// Tick buffers by symbol, exactly as passed.
using TickSerialMap = std::map<std::string, std::shared_ptr<TickWrapper>>;
/// K-line buffers by serial key (symbol followed by the duration's decimal text).
using KlineSerialMap = std::map<std::string, std::shared_ptr<KlineWrapper>>;

/// What a serial request borrows from the api object.
struct SerialSource {
  std::shared_ptr<pxlib::VxApi> api;
  std::shared_ptr<pxlib::md::BackTestService> backtest;  ///< empty outside a back-test
  std::mt19937* random = nullptr;                        ///< draws the chart id's number
  std::function<void(const std::string&)> check_symbol;  ///< throws for a symbol pxlib does not know
  std::chrono::nanoseconds wait_limit = kWaitUntilLimit;  ///< longest a first wait waits for its first data
};

/// Return the key of a K-line serial: the symbol followed directly by the duration in seconds.
std::string KlineSerialKey(const std::string& symbol, int32_t duration_seconds);

/// Return the tick buffer of `symbol`, subscribing its chart and waiting for its first tick on first use.
/// A refused subscription or one without data within the limit throws std::runtime_error and leaves no entry.
std::shared_ptr<TickWrapper> GetTickSerial(const SerialSource& source, TickSerialMap& serials,
                                           const std::string& symbol, int32_t data_length);

/// Return the K-line buffer of (`symbol`, `duration_seconds`), subscribing and waiting on first use, as above.
std::shared_ptr<KlineWrapper> GetKlineSerial(const SerialSource& source, KlineSerialMap& serials,
                                             const std::string& symbol, int32_t duration_seconds,
                                             int32_t data_length);

/// Return whether the serial behind a DataFrame or Series tagged with (`kind`, `key`) changed in the last
/// update: a tick serial when its chart's update mark reached the chart root's; a K-line serial when a new
/// bar began or, without `field`, any field of its last bar moved, with `field`, that field moved.
bool IsSerialChanging(pxlib::VxApi& api, const TickSerialMap& ticks, KlineSerialMap& klines, const std::string& kind,
                      const std::string& key, const std::string* field);

/// Refresh every tick buffer whose chart is set, then every K-line buffer, each in key order.
void RefreshSerials(TickSerialMap& ticks, KlineSerialMap& klines);

}  // namespace VxSdk2
