// A back-test api object over a data set of its own, for tests that replay whole days through the stand-in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "standin_kit.h"

namespace test_support {

inline constexpr int64_t kSecond = 1'000'000'000;
inline constexpr int64_t kHour = 3600 * kSecond;
inline constexpr int64_t kDay = 24 * kHour;
/// 2024-03-04 00:00 UTC+8, a Monday.
inline constexpr int64_t kMarch4China = 1'709'481'600 * kSecond;

/// Copper (multiple 5, tick 10, margin 10000, commission 5) and soybean meal, both trading 09:00-15:00 only.
inline constexpr char kCopperAndMealInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10, "margin": 10000, "commission": 5,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}
]})";

/// With the stand-in unconfigured, a data set of `ticks` over `kCopperAndMealInstruments` and a back-test api
/// object replaying it from `start` to `end`, the quotes of `quoted` subscribed; the api object is closed when
/// the run goes.
class ReplayRun {
  standin_kit::ScopedConfig config_{standin_kit::ScopedConfig::Unset{}};
  standin_kit::TempDir data_;

 public:
  ReplayRun(const std::map<std::string, std::vector<standin_kit::Tick>>& ticks, int64_t start, int64_t end,
            const std::set<std::string>& quoted) {
    standin_kit::WriteDataSet(data_.path(), kCopperAndMealInstruments, ticks);
    service = pxlib::md::BackTestService::Create(start, end);
    pxlib::VxApiOptions options;
    options.md_url = data_.path().string();
    options.backtest = service;
    api = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
    auto quotes = std::make_shared<pxlib::md::SubscribeQuote>();
    quotes->symbols = quoted;
    api->SendCommand(quotes);
  }
  ~ReplayRun() { api->Close(); }
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  /// Run the api object once; a run that found nothing to apply moves the replay on to its next event.
  void Step() {
    if (!api->RunOnce(0)) service->UpdateDateTime();
  }
  bool Finished() const { return service->GetStatus() == pxlib::md::kBackTestFinished; }

  std::shared_ptr<pxlib::md::BackTestService> service;
  std::shared_ptr<pxlib::VxApi> api;
};

}  // namespace test_support
