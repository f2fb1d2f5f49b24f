/*
 * Builds the back-test holder, which creates the library's replay service from two instants, and
 * the exception raised once a replay has finished.
 */
#include "api/backtest.h"

namespace VxSdk2 {

// Both instants reach the service as nanosecond counts since the epoch, since TimePoint's duration
// is nanoseconds.
BackTest::BackTest(TimePoint start, TimePoint end)
    : service_(pxlib::md::BackTestService::Create(start.time_since_epoch().count(),
                                                  end.time_since_epoch().count())) {}

BacktestFinished::BacktestFinished() : message_("回测结束!") {}

BacktestFinished::BacktestFinished(const BacktestFinished& other) = default;

BacktestFinished::~BacktestFinished() = default;

const char* BacktestFinished::what() const noexcept { return message_.c_str(); }

}  // namespace VxSdk2
