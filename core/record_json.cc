/*
 * Turns each market-data and trading record kind into compact JSON text through `FieldSerializer`.
 * Each `RecordJsonText` overload makes a serializer, calls `Begin`, runs that record's
 * `DefineStruct...` writer and renders the document with `TextOf`. The writers add members in a
 * fixed order, copying const record fields into scalars first. Enumeration codes go through
 * `ProcessByTable`, which turns a code into its name when writing and a name back into a code when
 * reading. The table is either a lazily made static copy of a shared name table or one the caller
 * builds inline. Some members are derived rather than copied: totals, a composed trade id, seconds
 * from nanoseconds and a constant currency.
 */
#include "core/record_json.h"

#include "core/enum_names.h"
#include "core/position_totals.h"
#include "core/trading_codes.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace {

// Each converter reads its own copy of the process-wide table, made on first use (thread-safe static init), so a
// writer never depends on the order in which static tables of other units are destroyed at exit.
template <const EnumNameTable& Table>
const CodeNameTable& LocalCopy() {
  // One static per template argument, so each enumeration's table is copied exactly once and every
  // later call returns that same object.
  static const CodeNameTable names = Table;
  return names;
}

// Nanoseconds since the epoch as seconds, with the fraction kept.
double NanosToSeconds(std::int64_t nanos) { return static_cast<double>(nanos) / 1e9; }

// Renders the serializer's whole document into a fresh string, which the generated
// `RecordJsonText` functions return as is.
std::string TextOf(FieldSerializer& serializer) {
  std::string text;
  serializer.SerializerToJsonText(text);
  return text;
}

}  // namespace

// Returns true only when reading meets a value that is not a string; both write paths and every
// string read return false.
bool FieldSerializer::ProcessByTable(std::int32_t& code, rapidjson::Value& value, const CodeNameTable& names) {
  // Writing: a code missing from the table still yields a member, holding the empty string, so the
  // key set of a record does not depend on its codes.
  if (writing()) {
    auto found = names.find(code);
    if (found == names.end()) {
      value.SetString("", 0, allocator());
    } else {
      // The explicit length means the name need not be NUL-terminated; the allocator copies the
      // bytes into the document.
      value.SetString(found->second.data(), static_cast<rapidjson::SizeType>(found->second.size()), allocator());
    }
    return false;
  }
  if (!value.IsString()) return true;
  // Built with the stored length so embedded NULs take part in the comparison.
  const std::string_view text(value.GetString(), value.GetStringLength());
  // A linear scan in the table's iteration order; if two codes share a name, the first one met
  // wins and the loop stops there.
  for (const auto& [candidate, name] : names) {
    if (name == text) {
      code = candidate;
      break;
    }
  }
  return false;  // a name outside the table leaves the code as it was
}

// Each converter differs only in which shared table it copies. `WriteCode` and `AddItem` take
// these as member pointers, so their signatures must match `(std::int32_t&, rapidjson::Value&)`.
bool FieldSerializer::ProcessDirection(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<DirectionNames>());
}
bool FieldSerializer::ProcessOffset(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<OffsetNames>());
}
bool FieldSerializer::ProcessInsClass(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<InsClassNames>());
}
bool FieldSerializer::ProcessOptionClass(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<OptionClassNames>());
}
bool FieldSerializer::ProcessExerciseType(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<ExerciseTypeNames>());
}
bool FieldSerializer::ProcessPriceType(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<PriceTypeNames>());
}
bool FieldSerializer::ProcessVolumeCondition(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<VolumeConditionNames>());
}
bool FieldSerializer::ProcessTimeCondition(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<TimeConditionNames>());
}
bool FieldSerializer::ProcessOrderStatus(std::int32_t& code, rapidjson::Value& value) {
  return ProcessByTable(code, value, LocalCopy<OrderStatusNames>());
}

// The parameter is never read, so any currency text the record holds is replaced by "CNY" on
// output. While reading, `value` is not examined either.
bool FieldSerializer::ProcessCurrency(std::string& /*currency*/, rapidjson::Value& value) {
  if (writing()) value.SetString("CNY", 3, allocator());
  return false;
}

// The lambda captures `names` by reference, so it is valid only while the caller's table lives. In
// the three `...ByMap` helpers that table is their own by-value parameter.
void FieldSerializer::AddItemByMap(std::int32_t& code, const char* key, const CodeNameTable& names) {
  AddItem(code, key, [this, &names](std::int32_t& c, rapidjson::Value& v) { return ProcessByTable(c, v, names); });
}

void FieldSerializer::WriteString(const std::string& value, const char* key) {
  // All bytes are copied, embedded NULs included.
  rapidjson::Value text(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator());
  // The value was copied above with the document's allocator, so `value` may be a temporary, as in
  // the composed futures trade id.
  AppendMember(key, text);
}

// The quote time goes out as formatted text, while the expiry and last-exercise times below go out
// as fractional seconds.
void FieldSerializer::DefineStructInstrument(const pxlib::md::Instrument& r) {
  WriteString(EpochNanoToString(r.datetime), "datetime");
  WriteDouble(r.ask_price1, "ask_price1");
  WriteInt(r.ask_volume1, "ask_volume1");
  WriteDouble(r.bid_price1, "bid_price1");
  WriteInt(r.bid_volume1, "bid_volume1");
  WriteDouble(r.ask_price2, "ask_price2");
  WriteInt(r.ask_volume2, "ask_volume2");
  WriteDouble(r.bid_price2, "bid_price2");
  WriteInt(r.bid_volume2, "bid_volume2");
  WriteDouble(r.ask_price3, "ask_price3");
  WriteInt(r.ask_volume3, "ask_volume3");
  WriteDouble(r.bid_price3, "bid_price3");
  WriteInt(r.bid_volume3, "bid_volume3");
  WriteDouble(r.ask_price4, "ask_price4");
  WriteInt(r.ask_volume4, "ask_volume4");
  WriteDouble(r.bid_price4, "bid_price4");
  WriteInt(r.bid_volume4, "bid_volume4");
  WriteDouble(r.ask_price5, "ask_price5");
  WriteInt(r.ask_volume5, "ask_volume5");
  WriteDouble(r.bid_price5, "bid_price5");
  WriteInt(r.bid_volume5, "bid_volume5");
  WriteDouble(r.last_price, "last_price");
  WriteDouble(r.highest, "highest");
  WriteDouble(r.lowest, "lowest");
  WriteDouble(r.open, "open");
  WriteDouble(r.close, "close");
  WriteDouble(r.average, "average");
  WriteInt(r.volume, "volume");
  WriteDouble(r.amount, "amount");
  WriteInt(r.open_interest, "open_interest");
  WriteDouble(r.settlement, "settlement");
  WriteDouble(r.upper_limit, "upper_limit");
  WriteDouble(r.lower_limit, "lower_limit");
  WriteInt(r.pre_open_interest, "pre_open_interest");
  WriteDouble(r.pre_settlement, "pre_settlement");
  WriteDouble(r.pre_close, "pre_close");
  WriteDouble(r.price_tick, "price_tick");
  WriteInt(r.price_decs, "price_decs");
  WriteDouble(r.volume_multiple, "volume_multiple");
  WriteInt(r.max_limit_order_volume, "max_limit_order_volume");
  WriteInt(r.max_market_order_volume, "max_market_order_volume");
  // Stays empty unless both the underlying pointer and its first snapshot are non-null. The `&&`
  // short-circuit keeps the snapshot check from dereferencing a null underlying.
  std::string underlying_symbol;
  if (r.underlying && r.underlying->first_snapshot) underlying_symbol = r.underlying->first_snapshot->symbol;
  WriteString(underlying_symbol, "underlying_symbol");
  WriteDouble(r.strike_price, "strike_price");
  WriteCode(r.ins_class, "ins_class", &FieldSerializer::ProcessInsClass);
  WriteString(r.instrument_id, "instrument_id");
  WriteString(r.instrument_name, "instrument_name");
  WriteString(r.exchange_id, "exchange_id");
  WriteBool(r.expired, "expired");
  // For example, 1'500'000'000 ns is written as 1.5.
  WriteDouble(NanosToSeconds(r.expire_datetime), "expire_datetime");
  WriteInt(r.delivery_year, "delivery_year");
  WriteInt(r.delivery_month, "delivery_month");
  WriteDouble(NanosToSeconds(r.last_exercise_datetime), "last_exercise_datetime");
  // Only options carry these two; other instruments leave the keys out.
  if (r.option_class == pxlib::md::kCall || r.option_class == pxlib::md::kPut) {
    WriteCode(r.option_class, "option_class", &FieldSerializer::ProcessOptionClass);
  }
  // This test is independent of the option-class one, so each of the two keys can appear without
  // the other.
  if (r.exercise_type == pxlib::md::kAmerican || r.exercise_type == pxlib::md::kEuropean) {
    WriteCode(r.exercise_type, "exercise_type", &FieldSerializer::ProcessExerciseType);
  }
  WriteString(r.product_id, "product_id");
  WriteDouble(r.margin, "margin");
  WriteDouble(r.commission, "commission");
}

// Both totals are computed once and written twice, under "volume_long"/"pos_long" and
// "volume_short"/"pos_short", so the paired keys always agree.
void FieldSerializer::DefineStructFuturePosition(const pxlib::future::Position& r) {
  using Side = pxlib::future::PositionSide;
  const std::int32_t long_total = LongVolumeTotal(r);
  const std::int32_t short_total = ShortVolumeTotal(r);
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  // The "pos_*_his/today" keys repeat the same side fields as the "volume_*_today/his" keys below,
  // in a different order.
  WriteInt(r.long_a.volume_his, "pos_long_his");
  WriteInt(r.long_a.volume_today, "pos_long_today");
  WriteInt(r.short_a.volume_his, "pos_short_his");
  WriteInt(r.short_a.volume_today, "pos_short_today");
  WriteInt(r.long_a.volume_today, "volume_long_today");
  WriteInt(r.long_a.volume_his, "volume_long_his");
  WriteInt(long_total, "volume_long");
  WriteInt(r.long_a.volume_frozen_today, "volume_long_frozen_today");
  WriteInt(r.long_a.volume_frozen_his, "volume_long_frozen_his");
  // For example, 3 frozen today plus 2 frozen from history is written as 5.
  WriteInt(r.long_a.volume_frozen_today + r.long_a.volume_frozen_his, "volume_long_frozen");
  WriteInt(r.short_a.volume_today, "volume_short_today");
  WriteInt(r.short_a.volume_his, "volume_short_his");
  WriteInt(short_total, "volume_short");
  WriteInt(r.short_a.volume_frozen_today, "volume_short_frozen_today");
  WriteInt(r.short_a.volume_frozen_his, "volume_short_frozen_his");
  WriteInt(r.short_a.volume_frozen_today + r.short_a.volume_frozen_his, "volume_short_frozen");
  WriteDouble(r.long_a.open_price, "open_price_long");
  WriteDouble(r.short_a.open_price, "open_price_short");
  WriteDouble(r.long_a.open_cost, "open_cost_long");
  WriteDouble(r.short_a.open_cost, "open_cost_short");
  WriteDouble(r.long_a.position_price, "position_price_long");
  WriteDouble(r.short_a.position_price, "position_price_short");
  WriteDouble(r.long_a.position_cost, "position_cost_long");
  WriteDouble(r.short_a.position_cost, "position_cost_short");
  WriteDouble(r.long_a.float_profit, "float_profit_long");
  WriteDouble(r.short_a.float_profit, "float_profit_short");
  // `FourBlockSum` is given a pointer to the `PositionSide` member it totals; the same pattern is
  // used for position profit and margin below.
  WriteDouble(FourBlockSum(r, &Side::float_profit), "float_profit");
  WriteDouble(r.long_a.position_profit, "position_profit_long");
  WriteDouble(r.short_a.position_profit, "position_profit_short");
  WriteDouble(FourBlockSum(r, &Side::position_profit), "position_profit");
  WriteDouble(r.long_a.margin, "margin_long");
  WriteDouble(r.short_a.margin, "margin_short");
  WriteDouble(FourBlockSum(r, &Side::margin), "margin");
  WriteDouble(r.long_a.market_value, "market_value_long");
  WriteDouble(r.short_a.market_value, "market_value_short");
  // `NetVolume` is written under "pos", and the one-sided totals follow as "pos_long" and
  // "pos_short".
  WriteInt(NetVolume(r), "pos");
  WriteInt(long_total, "pos_long");
  WriteInt(short_total, "pos_short");
  WriteDouble(r.last_price, "last_price");
  WriteInt(r.unit_id, "unit_id");
}

// `direction` and `offset` are copied into locals because `AddItem` needs non-const references and
// the record is const.
void FieldSerializer::DefineStructFutureOrder(const pxlib::future::Order& r) {
  WriteString(r.order_id, "order_id");
  WriteString(r.exchange_order_id, "exchange_order_id");
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  std::int32_t direction = r.direction;
  AddItemDirection(direction);
  std::int32_t offset = r.offset;
  AddItemOffset(offset);
  WriteInt(r.volume_orign, "volume_orign");
  WriteInt(r.volume_left, "volume_left");
  WriteDouble(r.limit_price, "limit_price");
  // `WriteCode` takes the code by value, so the conversion sees its own copy and never the
  // record's field.
  WriteCode(r.price_type, "price_type", &FieldSerializer::ProcessPriceType);
  WriteCode(r.volume_condition, "volume_condition", &FieldSerializer::ProcessVolumeCondition);
  WriteCode(r.time_condition, "time_condition", &FieldSerializer::ProcessTimeCondition);
  // Written as the raw 64-bit integer, unlike the instrument's times, which are converted to
  // seconds.
  WriteInt64(r.insert_date_time, "insert_date_time");
  WriteString(r.last_msg, "last_msg");
  WriteCode(r.status, "status", &FieldSerializer::ProcessOrderStatus);
  WriteString(r.user_id, "user_id");
  WriteInt(r.unit_id, "unit_id");
}

void FieldSerializer::DefineStructFutureTrade(const pxlib::future::Trade& r) {
  // The id is composed from two fields, for example "T1" and "O7" give "T1|O7". The temporary
  // string lives until `WriteString` has copied it.
  WriteString(r.exchange_trade_id + "|" + r.order_id, "trade_id");
  WriteString(r.order_id, "order_id");
  WriteString(r.exchange_trade_id, "exchange_trade_id");
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  std::int32_t direction = r.direction;
  AddItemDirection(direction);
  std::int32_t offset = r.offset;
  AddItemOffset(offset);
  WriteDouble(r.price, "price");
  WriteInt(r.volume, "volume");
  WriteInt64(r.trade_date_time, "trade_date_time");
  WriteString(r.user_id, "user_id");
  WriteDouble(r.commission, "commission");
}

// The currency is written as the record holds it; the securities account instead always writes
// "CNY".
void FieldSerializer::DefineStructFutureAccount(const pxlib::future::Account& r) {
  WriteString(r.currency, "currency");
  WriteDouble(r.pre_balance, "pre_balance");
  WriteDouble(r.balance, "balance");
  WriteDouble(r.available, "available");
  WriteDouble(r.float_profit, "float_profit");
  WriteDouble(r.position_profit, "position_profit");
  WriteDouble(r.close_profit, "close_profit");
  WriteDouble(r.frozen_margin, "frozen_margin");
  WriteDouble(r.margin, "margin");
  WriteDouble(r.frozen_commission, "frozen_commission");
  WriteDouble(r.commission, "commission");
  WriteDouble(r.frozen_premium, "frozen_premium");
  WriteDouble(r.premium, "premium");
  WriteDouble(r.deposit, "deposit");
  WriteDouble(r.withdraw, "withdraw");
  WriteDouble(r.risk_ratio, "risk_ratio");
  WriteDouble(r.market_value, "market_value");
}

void FieldSerializer::DefineStructSecurityAccount(const pxlib::security::Account& r) {
  WriteString(r.user_id, "user_id");
  // The copy exists only to give `AddItem` a mutable string; `ProcessCurrency` ignores it.
  std::string currency = r.currency;
  AddItem(currency, "currency", &FieldSerializer::ProcessCurrency);
  WriteDouble(r.available, "available");
  WriteDouble(r.available_his, "available_his");
  WriteDouble(r.buy_frozen_balance, "buy_frozen_balance");
  WriteDouble(r.buy_frozen_fee, "buy_frozen_fee");
  WriteDouble(r.buy_balance_today, "buy_balance_today");
  WriteDouble(r.buy_fee_today, "buy_fee_today");
  WriteDouble(r.sell_balance_today, "sell_balance_today");
  WriteDouble(r.sell_fee_today, "sell_fee_today");
  WriteDouble(r.deposit, "deposit");
  WriteDouble(r.withdraw, "withdraw");
  WriteDouble(r.drawable, "drawable");
  WriteDouble(r.market_value, "market_value");
  WriteDouble(r.asset, "asset");
  WriteDouble(r.asset_his, "asset_his");
  WriteDouble(r.dividend_balance_today, "dividend_balance_today");
  WriteDouble(r.cost, "cost");
  WriteDouble(r.hold_profit, "hold_profit");
  WriteDouble(r.float_profit_today, "float_profit_today");
  WriteDouble(r.real_profit_today, "real_profit_today");
  WriteDouble(r.profit_today, "profit_today");
  WriteDouble(r.profit_rate_today, "profit_rate_today");
}

// Every member is a plain copy; no codes or derived values appear in this record.
void FieldSerializer::DefineStructSecurityPosition(const pxlib::security::Position& r) {
  WriteString(r.user_id, "user_id");
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  WriteString(r.create_date, "create_date");
  WriteInt(r.volume, "volume");
  WriteDouble(r.last_price, "last_price");
  WriteInt(r.buy_volume_today, "buy_volume_today");
  WriteDouble(r.buy_balance_today, "buy_balance_today");
  WriteDouble(r.buy_fee_today, "buy_fee_today");
  WriteInt(r.sell_volume_today, "sell_volume_today");
  WriteDouble(r.sell_balance_today, "sell_balance_today");
  WriteDouble(r.sell_fee_today, "sell_fee_today");
  WriteInt(r.shared_volume_today, "shared_volume_today");
  WriteDouble(r.devidend_balance_today, "devidend_balance_today");
  WriteDouble(r.cost, "cost");
  WriteDouble(r.market_value, "market_value");
  WriteDouble(r.float_profit_today, "float_profit_today");
  WriteDouble(r.real_profit_today, "real_profit_today");
  WriteDouble(r.profit_today, "profit_today");
  WriteDouble(r.profit_rate_today, "profit_rate_today");
  WriteDouble(r.hold_profit, "hold_profit");
  WriteDouble(r.real_profit_total, "real_profit_total");
  WriteDouble(r.profit_total, "profit_total");
  WriteDouble(r.profit_rate_total, "profit_rate_total");
}

void FieldSerializer::DefineStructSecurityOrder(const pxlib::security::Order& r) {
  WriteString(r.user_id, "user_id");
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  WriteString(r.order_id, "order_id");
  WriteInt(r.volume_orign, "volume_orign");
  WriteInt(r.volume_left, "volume_left");
  WriteDouble(r.limit_price, "limit_price");
  WriteInt64(r.insert_date_time, "insert_date_time");
  WriteString(r.status_msg, "status_msg");
  std::int32_t direction = r.direction;
  // These securities tables are built inline from two entries each, so any other direction code is
  // written as the empty string.
  AddItemDirectionByMap(direction, {{pxlib::security::kBuy, "BUY"}, {pxlib::security::kSell, "SELL"}});
  std::int32_t price_type = r.price_type;
  // The market price type is named "ANY"; any code other than these two gets the empty string.
  AddItemPriceTypeByMap(price_type, {{pxlib::security::kPriceLimit, "LIMIT"}, {pxlib::security::kPriceMarket, "ANY"}});
  std::int32_t status = r.status;
  // Only the alive and finished codes have names here.
  AddItemStatusByMap(status, {{pxlib::security::kOrderAlive, "ALIVE"}, {pxlib::security::kOrderFinished, "FINISHED"}});
}

// Unlike the futures trade, `trade_id` is copied from the record rather than composed.
void FieldSerializer::DefineStructSecurityTrade(const pxlib::security::Trade& r) {
  WriteString(r.user_id, "user_id");
  WriteString(r.exchange_id, "exchange_id");
  WriteString(r.instrument_id, "instrument_id");
  WriteString(r.trade_id, "trade_id");
  WriteString(r.order_id, "order_id");
  WriteString(r.exchange_trade_id, "exchange_trade_id");
  WriteDouble(r.price, "price");
  WriteInt(r.volume, "volume");
  WriteDouble(r.fee, "fee");
  std::int32_t direction = r.direction;
  // Same two-entry table as the securities order, rebuilt for each call.
  AddItemDirectionByMap(direction, {{pxlib::security::kBuy, "BUY"}, {pxlib::security::kSell, "SELL"}});
  WriteInt64(r.trade_date_time, "trade_date_time");
}

// Generates one `RecordJsonText` overload. `Begin` must run before the writer, since it is what
// makes the root an empty object for the members to join.
#define VXSDK2_RECORD_JSON_TEXT(Record, Writer) \
  std::string RecordJsonText(const Record& record) { \
    FieldSerializer serializer;                   \
    serializer.Begin();                           \
    serializer.Writer(record);                    \
    return TextOf(serializer);                    \
  }

// Nine overloads, one per record kind declared in the header, each paired with its own writer.
VXSDK2_RECORD_JSON_TEXT(pxlib::md::Instrument, DefineStructInstrument)
VXSDK2_RECORD_JSON_TEXT(pxlib::future::Position, DefineStructFuturePosition)
VXSDK2_RECORD_JSON_TEXT(pxlib::future::Order, DefineStructFutureOrder)
VXSDK2_RECORD_JSON_TEXT(pxlib::future::Trade, DefineStructFutureTrade)
VXSDK2_RECORD_JSON_TEXT(pxlib::future::Account, DefineStructFutureAccount)
VXSDK2_RECORD_JSON_TEXT(pxlib::security::Account, DefineStructSecurityAccount)
VXSDK2_RECORD_JSON_TEXT(pxlib::security::Position, DefineStructSecurityPosition)
VXSDK2_RECORD_JSON_TEXT(pxlib::security::Order, DefineStructSecurityOrder)
VXSDK2_RECORD_JSON_TEXT(pxlib::security::Trade, DefineStructSecurityTrade)

#undef VXSDK2_RECORD_JSON_TEXT

}  // namespace VxSdk2
