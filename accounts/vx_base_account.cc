// Account base: trading-unit resolution and the per-unit views the account getters read.
#include "accounts/vx_base_account.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "accounts/trading_unit_errors.h"
#include "core/api_turn.h"
#include "core/position_merge.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Account;
using pxlib::future::Order;
using pxlib::future::Position;
using pxlib::future::Trade;

/// Windows' runtime names a missing map key this way; the strategy-facing text keeps it.
[[noreturn]] void ThrowMissingKey() { throw std::out_of_range("invalid map<K, T> key"); }

std::string UnitKey(const std::string& account_key, std::int32_t unit) {
  return account_key + "|" + std::to_string(unit);
}

}  // namespace

VxBaseAccount::VxBaseAccount() : trading_unit(std::make_shared<TradingUnit>()) {}

std::string VxBaseAccount::CallbackKey() const {
  return std::to_string(reinterpret_cast<std::intptr_t>(this));
}

void VxBaseAccount::Claim(const std::shared_ptr<const void>& open_token) {
  const auto holder = claimed_by_.lock();
  if (holder && holder != open_token) {
    throw std::invalid_argument("账户 " + account_key +
                                " 正在被另一个未关闭的 VxApi 使用, 请先关闭该 VxApi (close) 再用它创建新的 VxApi.");
  }
  claimed_by_ = open_token;
}

void VxBaseAccount::AttachApi(std::shared_ptr<pxlib::VxApi> new_api) {
  // Each view reads the data root of the api object it was made on: kept, a re-used account would go on showing
  // the earlier api object's orders and funds (and never change). The getters make them anew on first use.
  // Collections a strategy still holds share their view and go on showing what the earlier api object filed. Their
  // filters read this account, but only while that api object applies changes, which ends when it closes; an open
  // api object holds its accounts, so the account outlives every run of those filters.
  account_views.clear();
  order_views.clear();
  trade_views.clear();
  position_views.clear();
  order_notice_view.reset();
  api = std::move(new_api);
}

const std::shared_ptr<pxlib::VxApi>& VxBaseAccount::StartedApi() const {
  if (!api) throw std::runtime_error("账户 " + account_key + " 尚未登录, 请先用它创建 VxApi.");
  return api;
}

ThreadTurn::Entry VxBaseAccount::EnterApiTurnOfAccount() const { return EnterApiTurn(*api_turn); }

std::int32_t VxBaseAccount::ResolveTradingUnit(std::int32_t unit) const {
  if (unit < 0 || unit > pxlib::future::kMaxTradingUnit) throw std::invalid_argument(kTradingUnitRangeError);
  if (unit != 0 && future_login && future_login->login_kind == pxlib::kLoginSim) {
    throw std::invalid_argument(kTradingUnitOnSimError);
  }
  const std::int32_t default_unit = trading_unit->default_unit;
  if (default_unit != 0) return unit != 0 ? unit : default_unit;
  if (unit == 0) return 0;
  throw std::invalid_argument(kTradingUnitDisabledError);
}

VxBaseAccount::Node<Order> VxBaseAccount::GetOrderById(const std::string& order_id) {
  return NodeDbOrThrow()->GetNode<Order>(account_key + "|" + order_id);
}

VxBaseAccount::SharedNodeMap<Order> VxBaseAccount::GetOrderAll(std::int32_t unit) {
  const std::int32_t u = ResolveTradingUnit(unit);
  auto& view = order_views[UnitKey(account_key, u)];
  if (!view) {
    // The filters read the key when they run: a key learnt at login is the one they see.
    view = NodeDbOrThrow()->first_store()->CreateView<Order>(
        [this, u](const pxlib::RecordPtr<Order>& order) {
          return order->user_key == account_key && (u == 0 || order->unit_id == u);
        },
        [](const pxlib::RecordPtr<Order>& order) { return order->order_id; });
  }
  return pxlib::SharedContents(view);
}

VxBaseAccount::Node<Trade> VxBaseAccount::GetTradeById(const std::string& trade_id) {
  const auto& table = NodeDbOrThrow()->first_store()->table<Trade>();
  const auto found = table.find(account_key + "|" + trade_id);
  return found == table.end() ? nullptr : found->second;
}

VxBaseAccount::SharedNodeMap<Trade> VxBaseAccount::GetTradeAll(std::int32_t unit) {
  const std::int32_t u = ResolveTradingUnit(unit);
  auto& view = trade_views[UnitKey(account_key, u)];
  if (!view) {
    view = NodeDbOrThrow()->first_store()->CreateView<Trade>(
        [this, u](const pxlib::RecordPtr<Trade>& trade) {
          return trade->user_key == account_key && (u == 0 || trade->unit_id == u);
        },
        [](const pxlib::RecordPtr<Trade>& trade) { return trade->exchange_trade_id; });
  }
  return pxlib::SharedContents(view);
}

VxBaseAccount::SharedNodeMap<Position> VxBaseAccount::GetPositionAll(std::int32_t unit) {
  const std::int32_t u = ResolveTradingUnit(unit);
  auto& view = position_views[UnitKey(account_key, u)];
  if (!view) {
    // Unit 0 means the positions held outside any unit, unlike orders and trades.
    view = NodeDbOrThrow()->CreateView<Position>(
        [this, u](const pxlib::RecordPtr<Position>& position) {
          return position->unit_id == u && position->user_key == account_key;
        },
        [](const pxlib::RecordPtr<Position>& position) { return pxlib::future::GetPositionSymbol(*position); });
  }
  return pxlib::SharedContents(view);
}

VxBaseAccount::Node<Position> VxBaseAccount::GetPositionBySymbol(const std::string& symbol, std::int32_t unit) {
  const std::int32_t u = ResolveTradingUnit(unit);
  const std::string key = UnitKey(account_key, u) + "|" + symbol;
  auto db = NodeDbOrThrow();
  auto& view = position_views[key];
  view = db->CreateView<Position>(
      [this, u, symbol](const pxlib::RecordPtr<Position>& position) {
        return position->unit_id == u && position->user_key == account_key && pxlib::future::GetPositionSymbol(*position) == symbol;
      },
      nullptr);
  const auto& contents = view->impl()->contents();
  if (contents.empty()) return db->ReplaceRecord<Position>(NewPosition(symbol, u));
  const auto found = contents.find(key);
  if (found == contents.end()) ThrowMissingKey();
  return found->second;
}

VxBaseAccount::Node<Account> VxBaseAccount::GetAccount(std::int32_t unit) {
  const std::int32_t u = ResolveTradingUnit(unit);
  const std::string key = UnitKey(account_key, u) + "|CNY";
  auto& view = account_views[key];
  if (!view) {
    view = NodeDbOrThrow()->first_store()->CreateView<Account>(
        [this](const pxlib::RecordPtr<Account>& account) { return account->user_key == account_key; }, nullptr);
  }
  const auto& contents = view->impl()->contents();
  const auto found = contents.find(key);
  if (found == contents.end()) ThrowMissingKey();
  return found->second;
}

VxBaseAccount::Node<pxlib::security::Account> VxBaseAccount::GetStockAccount() {
  const auto& table = NodeDbOrThrow()->first_store()->table<pxlib::security::Account>();
  const auto found = table.find(account_key + "|CNY");
  return found == table.end() ? nullptr : found->second;
}

VxBaseAccount::Node<pxlib::security::Order> VxBaseAccount::GetStockOrderById(const std::string& order_id) {
  const auto& table = NodeDbOrThrow()->first_store()->table<pxlib::security::Order>();
  const auto found = table.find(account_key + "|" + order_id);
  return found == table.end() ? nullptr : found->second;
}

VxBaseAccount::Node<pxlib::security::Position> VxBaseAccount::GetStockPositionBySymbol(const std::string& symbol) {
  const auto& table = NodeDbOrThrow()->first_store()->table<pxlib::security::Position>();
  const auto found = table.find(account_key + "|" + symbol);
  return found == table.end() ? nullptr : found->second;
}

std::shared_ptr<Position> VxBaseAccount::NewPosition(const std::string& symbol, std::int32_t unit) {
  auto position = pxlib::MakePositionRecord();
  position->user_key = account_key;
  position->investor_id = account_key;
  position->unit_id = unit;
  const auto dot = symbol.find('.');
  position->exchange_id = dot == std::string::npos ? symbol : symbol.substr(0, dot);
  position->instrument_id = dot == std::string::npos ? symbol : symbol.substr(dot + 1);
  position->symbol = symbol;
  position->instrument = NodeDbOrThrow()->GetNode<pxlib::md::Instrument>(symbol);
  return position;
}

}  // namespace VxSdk2
