#pragma once
// Futures records: login state, funds account, position, order, trade, notice, rate and history records.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/content_node.h"
#include "core/md_records.h"

namespace pxlib::future {

/// Hold the login state of one futures account (table key: the account key).
struct LoginState {
  bool connected{};
  /// The login counts as done when both flags are set.
  bool ready{};
};

/// Hold the funds of one account and trading unit (table key: account key|unit|CNY).
struct Account {
  /// The account key.
  std::string user_key;
  std::string investor_id;
  std::string currency;
  double pre_balance{};
  double deposit{};
  double withdraw{};
  double close_profit{};
  double commission{};
  double premium{};
  double position_profit{};
  double float_profit{};
  double client_equity{};
  double balance{};
  double margin{};
  double frozen_margin{};
  double frozen_commission{};
  double frozen_premium{};
  double available{};
  double risk_ratio{};
  double market_value{};
  std::int32_t unit_id{};
  std::string user_id;
};

/// Hold one side block of a position.
///
/// The head is two int32 codes: `direction` (`kBuy` long, `kSell` short, `kInvalidDirection` not set) and
/// `hedge_code` (`kHedgeBlockA` in the A blocks, `kHedgeBlockB` in the B blocks of a new record).
struct PositionSide {
  std::int32_t direction{};
  std::int32_t hedge_code{};
  std::int32_t volume_yd{};
  std::int32_t volume_today{};
  std::int32_t volume_his{};
  /// Not read by the views; summed by the merge.
  std::int32_t volume_other{};
  std::int32_t volume_frozen_today{};
  std::int32_t volume_frozen_his{};
  double open_price{};
  double float_profit{};
  double position_price{};
  double position_profit{};
  double close_profit{};
  double margin{};
  double market_value{};
  /// Not read by the views; summed by the merge.
  double amount_extra_1{};
  /// Not read by the views; summed by the merge.
  double amount_extra_2{};
  /// Never changed by a merge.
  double open_cost{};
  /// Never changed by a merge.
  double position_cost{};
};

/// Hold one position of an account in one instrument under one trading unit (table key: `GetPositionKey`).
struct Position {
  /// The account key.
  std::string user_key;
  std::string investor_id;
  std::string exchange_id;
  std::string instrument_id;
  double last_price{};
  PositionSide long_a;
  /// Kept zero by the stand-in; enters only the totals.
  PositionSide long_b;
  PositionSide short_a;
  /// Kept zero by the stand-in; enters only the totals.
  PositionSide short_b;
  /// The instrument's symbol.
  std::string symbol;
  /// The instrument's node; may be empty.
  std::shared_ptr<ContentNode<md::Instrument>> instrument;
  /// Trading unit 1..99, 0 for none.
  std::int32_t unit_id{};
};

/// Hold one futures order (table key: account key|order id).
struct Order {
  /// The account key.
  std::string user_key;
  std::string investor_id;
  std::string user_id;
  std::string exchange_id;
  std::string instrument_id;
  std::string order_id;
  /// Not read by the module.
  bool flag{};
  /// Not read by the module (1 in a default record).
  std::int32_t code_1{};
  /// Not read by the module (6 in a default record).
  std::int32_t code_2{};
  /// A `Direction` code (core/trading_codes.h).
  std::int32_t direction{};
  /// An `Offset` code.
  std::int32_t offset{};
  /// A `PriceType` code.
  std::int32_t price_type{};
  /// May be infinite for market orders.
  double limit_price{};
  std::int32_t volume_orign{};
  std::int32_t volume_left{};
  /// A `VolumeCondition` code.
  std::int32_t volume_condition{};
  /// A `TimeCondition` code.
  std::int32_t time_condition{};
  /// An `OrderStatus` code.
  std::int32_t status{};
  /// Empty until the exchange accepted the order.
  std::string exchange_order_id;
  std::string last_msg;
  /// Nanoseconds since the Unix epoch.
  std::int64_t insert_date_time{};
  std::int32_t unit_id{};
  /// Not read by the module.
  std::map<std::string, std::string> extra_1;
  /// Not read by the module.
  std::map<std::string, std::string> extra_2;
  /// Not read by the module (NaN in a default record).
  double trailing_value{};
};

/// Hold one futures trade (table key: account key|exchange trade id).
struct Trade {
  /// The account key.
  std::string user_key;
  std::string user_id;
  std::string exchange_trade_id;
  std::string exchange_id;
  std::string instrument_id;
  std::string order_id;
  /// A `Direction` code (core/trading_codes.h).
  std::int32_t direction{};
  /// An `Offset` code.
  std::int32_t offset{};
  std::int32_t volume{};
  double price{};
  /// Nanoseconds since the Unix epoch.
  std::int64_t trade_date_time{};
  double commission{};
  std::int32_t unit_id{};
  std::int32_t seqno{};
};

/// Hold the margin and commission rates set for one account and instrument (table key: account key|instrument id).
struct RateRecord {
  /// Only [0] is read; NaN or an empty list means "not set".
  std::vector<double> margin;
  /// Only [0] is read; NaN or an empty list means "not set".
  std::vector<double> commission;
};

/// Hold one notice text (table key: its sequence number).
struct Notice {
  /// The account the notice concerns; empty when it concerns every account (market-wide notices, settlement).
  std::string user_key;
  std::string content;
};

/// Hold one entry of the account history.
struct AccountHisRecord {
  /// A `HistoryKind` code: a trade or an account snapshot.
  std::int32_t kind{};
  /// Nanoseconds since the Unix epoch; the history is kept in this order.
  std::int64_t datetime{};
  /// A JSON document.
  std::string text;
};

}  // namespace pxlib::future
