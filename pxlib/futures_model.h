// Plain state of the futures engine: what it keeps per account, unit, position, order and trade.
// The engine works on these and on the state both engines share; the record writer turns them into table records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/trading_codes.h"
#include "pxlib/trading_model.h"

namespace pxlib::standin {

/// Tell whether an exchange keeps today's and yesterday's hands apart (CLOSE takes history, CLOSETODAY today's).
inline bool HasCloseToday(const std::string& exchange_id) { return exchange_id == "SHFE" || exchange_id == "INE"; }

/// A new futures order as the insert command carries it.
struct OrderRequest {
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = future::kInvalidDirection;
  int32_t offset = future::kInvalidOffset;
  int32_t volume = 0;
  int32_t price_type = future::kInvalidPriceType;
  double limit_price = 0;
  int32_t time_condition = future::kTimeGfd;
  int32_t unit = 0;
};

/// The money figures of one funds record ("key|unit|CNY").
struct FundsState {
  std::string key;
  int32_t unit = 0;
  double pre_balance = 0;
  double deposit = 0;
  double withdraw = 0;
  double close_profit = 0;
  double commission = 0;
  double premium = 0;
  double position_profit = 0;
  double float_profit = 0;
  double balance = 0;
  double margin = 0;
  double frozen_margin = 0;
  double frozen_commission = 0;
  double frozen_premium = 0;
  double available = 0;
  double risk_ratio = 0;
  double market_value = 0;
};

/// One side (long or short) of a position.
struct PositionSideState {
  int32_t volume_today = 0;
  int32_t volume_his = 0;
  int32_t volume_yd = 0;  // history hands at the start of the trading day
  int32_t frozen_today = 0;
  int32_t frozen_his = 0;
  double today_cost = 0;  // Σ open price × hands × multiple of today's hands
  double his_cost = 0;    // Σ settlement price × hands × multiple of history hands
  double open_cost = 0;   // Σ open price × hands × multiple of every held hand
  double close_profit = 0;
  double margin = 0;
  double float_profit = 0;
  double position_profit = 0;
  double market_value = 0;

  int32_t Hands() const { return volume_today + volume_his; }
  /// Average position price (settlement-based for history hands); NaN without hands.
  double PositionPrice(double multiple) const {
    return Hands() > 0 ? (today_cost + his_cost) / (Hands() * multiple) : kNaN;
  }
  double OpenPrice(double multiple) const { return Hands() > 0 ? open_cost / (Hands() * multiple) : kNaN; }
};

/// A position of one account in one instrument under one trading unit.
struct PositionState {
  std::string key;
  int32_t unit = 0;
  std::string exchange_id;
  std::string instrument_id;
  double last_price = kNaN;
  double volume_multiple = 1;
  PositionSideState long_side;
  PositionSideState short_side;

  std::string Symbol() const { return exchange_id + "." + instrument_id; }
};

/// A futures order.
struct OrderState {
  std::string key;
  std::string order_id;
  std::string exchange_order_id;  // empty for a refused order
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = future::kInvalidDirection;
  int32_t offset = future::kInvalidOffset;
  int32_t price_type = future::kPriceLimit;
  double limit_price = 0;
  int32_t volume_orign = 0;
  int32_t volume_left = 0;
  int32_t time_condition = future::kTimeGfd;
  int32_t status = future::kOrderAlive;
  std::string last_msg;
  int64_t insert_date_time = 0;
  int32_t unit = 0;
  // What the order holds frozen while ALIVE.
  double frozen_margin = 0;
  double frozen_commission = 0;
  double frozen_premium = 0;
  int32_t frozen_today = 0;
  int32_t frozen_his = 0;
  uint64_t insert_run = 0;  // orders match only in a run after the one that accepted them

  std::string Symbol() const { return exchange_id + "." + instrument_id; }
};

/// A fill.
struct TradeState {
  std::string key;
  std::string exchange_trade_id;
  std::string order_id;
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = future::kBuy;
  int32_t offset = future::kOpen;
  int32_t volume = 0;
  double price = 0;
  int64_t trade_date_time = 0;
  double commission = 0;
  int32_t unit = 0;
  int32_t seqno = 0;
};

/// Rates set for one account and instrument id; NaN means not set.
struct RateState {
  std::string key;
  std::string instrument_id;
  std::vector<double> margin;
  std::vector<double> commission;
};

}  // namespace pxlib::standin
