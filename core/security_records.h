#pragma once
// Securities records: login state, funds account, position, order and trade.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/content_node.h"
#include "core/md_records.h"

namespace pxlib::security {

/// Hold the login state of one securities account (table key: the account key).
struct LoginState {
  bool connected{};
  /// The login counts as done when both flags are set.
  bool ready{};
};

/// Hold the funds of one securities account (table key: account key|CNY).
struct Account {
  /// The account key.
  std::string user_id;
  std::string currency;
  double available{};
  double available_his{};
  double buy_frozen_balance{};
  double buy_frozen_fee{};
  double buy_balance_today{};
  double buy_fee_today{};
  double sell_balance_today{};
  double sell_fee_today{};
  double deposit{};
  double withdraw{};
  double drawable{};
  double market_value{};
  double asset{};
  double asset_his{};
  double dividend_balance_today{};
  double cost{};
  double hold_profit{};
  double float_profit_today{};
  double real_profit_today{};
  double profit_today{};
  double profit_rate_today{};
  std::int32_t unit_id{};
};

/// Hold one securities position (table key: account key|symbol).
struct Position {
  /// The account key.
  std::string user_id;
  std::string exchange_id;
  std::string instrument_id;
  std::string create_date;
  std::int32_t volume_his{};
  std::int32_t volume{};
  double last_price{};
  std::int32_t buy_volume_today{};
  double buy_balance_today{};
  double buy_fee_today{};
  std::int32_t sell_volume_today{};
  double sell_balance_today{};
  double sell_fee_today{};
  std::int32_t shared_volume_today{};
  double devidend_balance_today{};
  std::int32_t buy_volume_his{};
  double buy_balance_his{};
  double buy_fee_his{};
  std::int32_t sell_volume_his{};
  double sell_balance_his{};
  double sell_fee_his{};
  double cost_his{};
  double cost{};
  double market_value_his{};
  double market_value{};
  double float_profit_today{};
  double real_profit_today{};
  double profit_today{};
  double profit_rate_today{};
  double hold_profit{};
  double real_profit_total{};
  double real_profit_total_his{};
  double profit_total{};
  double profit_rate_total{};
  std::int32_t unit_id{};
};

/// Hold one securities order (table key: account key|order id).
struct Order {
  /// The account key.
  std::string user_key;
  std::string user_id;
  std::string investor_id;
  std::string exchange_id;
  std::string instrument_id;
  std::string order_id;
  /// A `Direction` code (core/trading_codes.h); `kInvalidDirection` when none is set.
  std::int32_t direction{};
  std::int32_t volume_orign{};
  /// `kPriceMarket` for a market order, any other value a limit order.
  std::int32_t price_type{};
  /// NaN for a market order.
  double limit_price{};
  /// Nanoseconds since the Unix epoch.
  std::int64_t insert_date_time{};
  /// An `OrderStatus` code.
  std::int32_t status{};
  std::int32_t volume_left{};
  std::string status_msg;
  /// The instrument's node; may be empty.
  std::shared_ptr<ContentNode<md::Instrument>> instrument;
  /// Not read by the module.
  std::map<std::string, std::string> extra;
  std::int32_t unit_id{};
};

/// Hold one securities trade (table key: its exchange trade id).
struct Trade {
  /// The account key.
  std::string user_id;
  /// The library's own trade id; shown only in the JSON text.
  std::string trade_id;
  std::string exchange_id;
  std::string instrument_id;
  std::string order_id;
  std::string exchange_trade_id;
  /// A `Direction` code (core/trading_codes.h); `kInvalidDirection` when none is set.
  std::int32_t direction{};
  std::int32_t volume{};
  double price{};
  double fee{};
  /// Nanoseconds since the Unix epoch.
  std::int64_t trade_date_time{};
  std::int32_t unit_id{};
};

}  // namespace pxlib::security
