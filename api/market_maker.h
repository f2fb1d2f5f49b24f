// The market maker: runs the trading library's market-making strategy on one contract for the api object's only
// account, with its quoting parameters written from Python keyword arguments.
#pragma once

#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "core/pxlib_api.h"

namespace VxSdk2 {

class VxPythonApi;

/// The object behind the Python class VxMarketMaker. Its members take the api object's turn, as the api object's
/// own do: the strategy works inside the api object, and `Cancel` runs the library.
class VxMarketMaker {
 public:
  /// The strategy's status message while it quotes.
  static constexpr const char* kRunningText = "运行中: 做市运行中";
  /// Longest `Cancel` waits for the orders to end.
  static constexpr std::int64_t kCancelWaitSeconds = 30;

  /// Create, set up and register the strategy on `symbol` for the only account of `api` (a VxApi).
  VxMarketMaker(pybind11::object api, const std::string& symbol);

  /// "NOT_RUNNING", "RUNNING" or "PAUSE".
  std::string Status() const;
  /// The strategy's status message.
  std::string StatusMsg() const;
  /// Stop the strategy and run the api object until no order is alive, for at most 30 seconds.
  void Cancel(const std::string& reason);
  /// Write the quoting parameters present in `kwargs` into the strategy, in a fixed key order; throws once the api
  /// object is closed.
  void SetMarketMaker(pybind11::kwargs kwargs);

 private:
  /// Enter the periods of a "time_range" list: each pair of "HHMMSS" texts is a start and an end.
  void SetTimeRange(pybind11::handle value);
  /// True when some order of the api object's order table is alive in its first snapshot.
  bool AnyOrderAlive() const;

  std::shared_ptr<VxPythonApi> owner_;  // the VxApi; tells whether it has been closed
  std::shared_ptr<pxlib::VxApi> api_;
  std::string account_key_;
  std::shared_ptr<pxlib::extension::MarketMakerStrategy> strategy_;
};

}  // namespace VxSdk2
