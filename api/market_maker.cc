#include "api/market_maker.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>

#include "accounts/gil_requests.h"
#include "accounts/vx_base_account.h"
#include "api/vx_python_api.h"
#include "core/future_records.h"
#include "core/node_db.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr const char* kTimeRangeError = "做市时间段格式错误.";

/// Write kwargs[key] into `member` when the key is present; a value that does not convert raises pybind11's error.
template <typename T>
void WriteIfGiven(const py::kwargs& kwargs, const char* key, T& member) {
  if (kwargs.contains(key)) member = kwargs[key].template cast<T>();
}

/// The decimal value of the leading digits of `text` (0 when it starts with none), capped at the int32 range.
std::int32_t LeadingDigits(const std::string& text) {
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

VxMarketMaker::VxMarketMaker(py::object api, const std::string& symbol) {
  owner_ = ApiObjectOf(api);
  const auto turn = owner_->EnterTurn();
  api_ = owner_->OpenApi();
  const auto& accounts = owner_->accounts();
  if (accounts.size() > 1) throw std::invalid_argument("做市模块暂不支持多账户模式");
  account_key_ = accounts.empty() ? std::string() : accounts.begin()->second->account_key;
  auto strategy = pxlib::extension::MarketMakerStrategy::Create(api_);
  strategy->quote = owner_->LoadQuote(symbol);
  strategy->net_position_limit = 100;
  strategy->close_profit_limit = 10000.0;
  strategy->quote_spread_2 = 1;
  strategy->quote_volume_2 = 1;
  strategy->Setup(account_key_);
  strategy->quote_spread_2 = 0;
  strategy->quote_volume_2 = 0;
  owner_->AddMarketMaker(strategy);
  strategy_ = std::move(strategy);
}

std::string VxMarketMaker::Status() const {
  const auto turn = owner_->EnterTurn();
  if (!strategy_->running) return "NOT_RUNNING";
  return strategy_->status_msg == kRunningText ? "RUNNING" : "PAUSE";
}

std::string VxMarketMaker::StatusMsg() const {
  const auto turn = owner_->EnterTurn();
  return strategy_->status_msg;
}

void VxMarketMaker::Cancel(const std::string& reason) {
  const auto turn = owner_->EnterTurn();
  owner_->OpenApi();  // a closed api object never ends an order: refuse instead of waiting in vain
  strategy_->Stop(reason);
  const auto start = std::chrono::steady_clock::now();
  while (AnyOrderAlive()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kCancelWaitSeconds)) return;
    const bool changed = api_->RunOnce(0);
    strategy_->RunStep();
    PythonGilHeldPolicy::CheckSignals();
    // A resting order that is not the strategy's keeps this loop going: do not spin the processor meanwhile.
    if (!changed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool VxMarketMaker::AnyOrderAlive() const {
  const auto& orders = api_->GetNodeDb()->first_store()->table<pxlib::future::Order>();
  return std::any_of(orders.begin(), orders.end(), [](const auto& entry) {
    // A node without a first snapshot has not been published yet: it is not alive as far as anyone can see.
    const auto& snapshot = entry.second ? entry.second->first_snapshot : nullptr;
    return snapshot && snapshot->status == pxlib::future::kOrderAlive;
  });
}

void VxMarketMaker::SetMarketMaker(py::kwargs kwargs) {
  const auto turn = owner_->EnterTurn();
  owner_->OpenApi();  // like every call on a closed api object: refused, not silently ignored
  auto& s = *strategy_;
  WriteIfGiven(kwargs, "quote_spread", s.quote_spread);
  WriteIfGiven(kwargs, "quote_volume", s.quote_volume);
  WriteIfGiven(kwargs, "quote_spread_2", s.quote_spread_2);
  WriteIfGiven(kwargs, "quote_volume_2", s.quote_volume_2);
  WriteIfGiven(kwargs, "min_position_volume", s.min_position_volume);
  WriteIfGiven(kwargs, "bid_min_volume", s.bid_min_volume);
  WriteIfGiven(kwargs, "ask_min_volume", s.ask_min_volume);
  WriteIfGiven(kwargs, "use_quote_command", s.use_quote_command);
  WriteIfGiven(kwargs, "spread_limit", s.spread_limit);
  WriteIfGiven(kwargs, "price_limit", s.price_limit);
  if (kwargs.contains("time_range")) SetTimeRange(kwargs["time_range"]);
  WriteIfGiven(kwargs, "net_position_limit", s.net_position_limit);
  WriteIfGiven(kwargs, "close_profit_limit", s.close_profit_limit);
  WriteIfGiven(kwargs, "move_speed_limit", s.move_speed_limit);
  WriteIfGiven(kwargs, "pause_seconds_when_trade", s.pause_seconds_when_trade);
  WriteIfGiven(kwargs, "run_hedge", s.run_hedge);
  WriteIfGiven(kwargs, "hedge_instrument_id", s.hedge_instrument_id);
  WriteIfGiven(kwargs, "hedge_order_max_price_adjust", s.hedge_order_max_price_adjust);
}

void VxMarketMaker::SetTimeRange(py::handle value) {
  if (!py::isinstance<py::list>(value)) throw std::invalid_argument(kTimeRangeError);
  for (const py::handle element : value) {
    const py::tuple pair = py::isinstance<py::tuple>(element) ? py::reinterpret_borrow<py::tuple>(element)
                                                              : py::tuple(py::reinterpret_borrow<py::object>(element));
    if (pair.size() != 2) throw std::invalid_argument(kTimeRangeError);
    const std::int32_t start = LeadingDigits(pair[0].cast<std::string>());
    const std::int32_t end = LeadingDigits(pair[1].cast<std::string>());
    strategy_->time_range[start] = true;
    strategy_->time_range[end] = false;
  }
}

void VxPythonApi::AddMarketMaker(std::shared_ptr<pxlib::extension::MarketMakerStrategy> strategy) {
  if (std::find(market_makers_.begin(), market_makers_.end(), strategy) == market_makers_.end()) {
    market_makers_.push_back(std::move(strategy));
  }
}

}  // namespace VxSdk2
