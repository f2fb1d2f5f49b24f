// Plain state of the futures engine: what it keeps per account, unit, position, order and trade.
// The engine works on these and nothing else; the record writer turns them into table records.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/trading_codes.h"

namespace pxlib::standin {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Tell whether an exchange keeps today's and yesterday's hands apart (CLOSE takes history, CLOSETODAY today's).
inline bool HasCloseToday(const std::string& exchange_id) { return exchange_id == "SHFE" || exchange_id == "INE"; }

/// The part of an instrument record the engines read: static half plus the latest quote.
struct QuoteState {
  std::string exchange_id;
  std::string instrument_id;
  int32_t ins_class = 0;
  double volume_multiple = 1;
  double margin = kNaN;      // per hand
  double commission = kNaN;  // per hand
  int64_t datetime = 0;
  std::string trading_day;   // "YYYYMMDD"; empty until the first quote
  double ask_price1 = kNaN;
  double bid_price1 = kNaN;
  double last_price = kNaN;
  double upper_limit = kNaN;
  double lower_limit = kNaN;
  double settlement = kNaN;
  int32_t max_limit_order_volume = 0;   // 0: the instrument names no limit
  int32_t max_market_order_volume = 0;

  std::string Symbol() const { return exchange_id + "." + instrument_id; }
  bool IsOption() const { return (ins_class & md::kClassOption) != 0; }
  /// The largest order the exchange takes at `price_type` (limit or market); 0 when the instrument names none.
  int32_t MaxOrderVolume(int32_t price_type) const {
    return price_type == future::kPriceLimit ? max_limit_order_volume : max_market_order_volume;
  }
};

/// Whether a holding of `hands` can take `more` hands without leaving the 32-bit range of the records.
inline bool HandsFit(int64_t hands, int64_t more) { return hands + more <= INT32_MAX; }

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

/// Outcome of a command handled by an engine.
struct TradeOutcome {
  int32_t code = kNoError;
  std::string text;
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

/// A notice an engine files: the account it concerns ("" for every account) and its text.
struct NoticeText {
  std::string account_key;
  std::string text;
};

/// Login state of one account.
struct LoginStatus {
  std::string key;
  bool connected = false;
  bool ready = false;
};

}  // namespace pxlib::standin
