// Plain state both trading engines work on: the quote figures they take, their outcomes, notices and login flags.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/trading_codes.h"

namespace pxlib::standin {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

/// Outcome of a command handled by an engine.
struct TradeOutcome {
  int32_t code = kNoError;
  std::string text;
};

/// Return the key of an order in an engine's order map and in its table: account key, "|", order id.
inline std::string OrderKeyOf(const std::string& key, const std::string& order_id) { return key + "|" + order_id; }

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
