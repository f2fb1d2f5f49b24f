#pragma once
// Market-data records: the instrument with its quote, and the market-data login state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/content_node.h"

namespace pxlib::md {

/// Hold the static description of one instrument together with its latest quote.
///
/// The static half and the quote half share the record: updating one copies the other. Every field is zero, false
/// or empty in a value-initialised record.
struct Instrument {
  std::string exchange_id;
  /// An `InsClass` bit (core/trading_codes.h).
  std::int32_t ins_class{};
  /// Trading periods of the day session; each period holds [0] start and [1] end ("HH:MM:SS").
  std::vector<std::vector<std::string>> day_periods;
  /// Trading periods of the night session, as `day_periods`; an end may pass 24:00 ("25:00:00").
  std::vector<std::vector<std::string>> night_periods;
  /// Exchange id, ".", instrument id; the table key.
  std::string symbol;
  std::string instrument_id;
  std::string instrument_name;
  /// Free-form code text (options whose code holds "A" are adjusted contracts).
  std::string code;
  double price_tick{};
  std::int32_t price_decs{};
  bool expired{};
  std::string underlying_symbol;
  /// The published node of the underlying instrument; empty when there is none.
  std::shared_ptr<ContentNode<Instrument>> underlying;
  double volume_multiple{};
  std::int32_t max_market_order_volume{};
  std::int32_t max_limit_order_volume{};
  /// Nanoseconds since the Unix epoch.
  std::int64_t expire_datetime{};
  /// Nanoseconds since the Unix epoch.
  std::int64_t last_exercise_datetime{};
  /// "YYYYMMDD".
  std::string last_exercise_date;
  /// An `OptionClass` code.
  std::int32_t option_class{};
  double strike_price{};
  /// An `ExerciseType` code.
  std::int32_t exercise_type{};
  std::int32_t delivery_year{};
  std::int32_t delivery_month{};
  std::string product_id;
  /// Margin per hand.
  double margin{};
  /// Commission per hand.
  double commission{};

  // Quote half.
  /// Time of the quote, nanoseconds since the Unix epoch.
  std::int64_t datetime{};
  /// Readiness text: empty until the first quote arrived, never empty again.
  std::string trading_day;
  double ask_price1{};
  std::int32_t ask_volume1{};
  double bid_price1{};
  std::int32_t bid_volume1{};
  double ask_price2{};
  std::int32_t ask_volume2{};
  double bid_price2{};
  std::int32_t bid_volume2{};
  double ask_price3{};
  std::int32_t ask_volume3{};
  double bid_price3{};
  std::int32_t bid_volume3{};
  double ask_price4{};
  std::int32_t ask_volume4{};
  double bid_price4{};
  std::int32_t bid_volume4{};
  double ask_price5{};
  std::int32_t ask_volume5{};
  double bid_price5{};
  std::int32_t bid_volume5{};
  double last_price{};
  double highest{};
  double lowest{};
  double amount{};
  std::int32_t volume{};
  std::int32_t open_interest{};
  std::int32_t pre_open_interest{};
  double pre_close{};
  double open{};
  double close{};
  double upper_limit{};
  double lower_limit{};
  double average{};
  double pre_settlement{};
  double settlement{};
};

/// Hold the state of the market-data connection (table key "md_session").
struct LoginState {
  /// A `SessionStatus` code: `kSessionReady` once market data is ready.
  std::int32_t status{};
};

}  // namespace pxlib::md
