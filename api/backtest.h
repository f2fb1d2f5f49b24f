// The back-test object that a strategy hands to VxApi, and the exception that ends a finished back-test.
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "core/pxlib_api.h"

namespace VxSdk2 {

/// Hold the library's replay service of one time range; the api object constructed with it shares it.
class BackTest {
 public:
  /// An instant with nanosecond resolution (Python's date and time values are read by MarketInstantOf).
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

  /// Create the replay service of [start, end]; the range is passed on unchecked.
  BackTest(TimePoint start, TimePoint end);

  /// Return the replay service.
  const std::shared_ptr<pxlib::md::BackTestService>& service() const { return service_; }

 private:
  std::shared_ptr<pxlib::md::BackTestService> service_;
};

/// Thrown by the update loop once the replay has finished, the reports are out and the api object is closed.
class BacktestFinished : public std::exception {
 public:
  BacktestFinished();
  BacktestFinished(const BacktestFinished& other);
  ~BacktestFinished() override;

  /// Return "回测结束!".
  const char* what() const noexcept override;

 private:
  std::string message_;
};

}  // namespace VxSdk2
