// Record JSON text: key lists and order of the nine record kinds, computed members, names of codes, NaN as "-".
#include "core/record_json.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rapidjson_config.h"

namespace VxSdk2 {
namespace {

using Keys = std::vector<std::string>;

// A NaN field is written as the string "-", which the value cases below check.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// kParseNanAndInfFlag is needed because the writer emits bare Infinity and -Infinity (see
// AccountInfinity). On a parse error, the failure and the text are reported, but the document is
// still returned.
rapidjson::Document Parse(const std::string& text) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseNanAndInfFlag>(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// Member names in the order they appear in the text. A non-object gives an empty list, so the key
// comparison fails instead of the access crashing.
Keys KeysOf(const std::string& text) {
  Keys keys;
  const rapidjson::Document document = Parse(text);
  if (!document.IsObject()) return keys;
  for (const auto& member : document.GetObject()) keys.emplace_back(member.name.GetString());
  return keys;
}

// The value under `key` as JSON text, e.g. "\"SELL\"" or "5".
std::string ValueText(const std::string& text, const char* key) {
  const rapidjson::Document document = Parse(text);
  const auto found = document.FindMember(key);
  // "<absent>" lets a case state that a key is left out entirely, such as option_class for class
  // 3.
  if (found == document.MemberEnd()) return "<absent>";
  rapidjson::StringBuffer buffer;
  json_serdes::JsonTextWriter writer(buffer);
  found->value.Accept(writer);
  return buffer.GetString();
}

// Exactly 57 names, in the order the instrument writer emits them. "symbol" is set on
// FullInstrument but is not among them.
const Keys kInstrumentKeys57 = {
    "datetime", "ask_price1", "ask_volume1", "bid_price1", "bid_volume1", "ask_price2", "ask_volume2", "bid_price2",
    "bid_volume2", "ask_price3", "ask_volume3", "bid_price3", "bid_volume3", "ask_price4", "ask_volume4",
    "bid_price4", "bid_volume4", "ask_price5", "ask_volume5", "bid_price5", "bid_volume5", "last_price", "highest",
    "lowest", "open", "close", "average", "volume", "amount", "open_interest", "settlement", "upper_limit",
    "lower_limit", "pre_open_interest", "pre_settlement", "pre_close", "price_tick", "price_decs",
    "volume_multiple", "max_limit_order_volume", "max_market_order_volume", "underlying_symbol", "strike_price",
    "ins_class", "instrument_id", "instrument_name", "exchange_id", "expired", "expire_datetime", "delivery_year",
    "delivery_month", "last_exercise_datetime", "option_class", "exercise_type", "product_id", "margin",
    "commission"};

// Removes each listed name, keeping the order of the rest. Each name is expected to be present in
// keys.
Keys Without(Keys keys, const std::vector<std::string>& removed) {
  for (const auto& name : removed) keys.erase(std::find(keys.begin(), keys.end(), name));
  return keys;
}

// Expected in this order for both the full and the default position. Totals such as pos, margin
// and float_profit are computed from the side blocks rather than stored.
const Keys kPositionKeys = {
    "exchange_id", "instrument_id", "pos_long_his", "pos_long_today", "pos_short_his", "pos_short_today",
    "volume_long_today", "volume_long_his", "volume_long", "volume_long_frozen_today", "volume_long_frozen_his",
    "volume_long_frozen", "volume_short_today", "volume_short_his", "volume_short", "volume_short_frozen_today",
    "volume_short_frozen_his", "volume_short_frozen", "open_price_long", "open_price_short", "open_cost_long",
    "open_cost_short", "position_price_long", "position_price_short", "position_cost_long", "position_cost_short",
    "float_profit_long", "float_profit_short", "float_profit", "position_profit_long", "position_profit_short",
    "position_profit", "margin_long", "margin_short", "margin", "market_value_long", "market_value_short", "pos",
    "pos_long", "pos_short", "last_price", "unit_id"};

// Key names are compared verbatim, including "volume_orign".
const Keys kOrderKeys = {"order_id", "exchange_order_id", "exchange_id", "instrument_id", "direction", "offset",
                         "volume_orign", "volume_left", "limit_price", "price_type", "volume_condition",
                         "time_condition", "insert_date_time", "last_msg", "status", "user_id", "unit_id"};

const Keys kTradeKeys = {"trade_id", "order_id", "exchange_trade_id", "exchange_id", "instrument_id", "direction",
                         "offset", "price", "volume", "trade_date_time", "user_id", "commission"};

// client_equity has no key here even though FullAccount sets it.
const Keys kAccountKeys = {"currency", "pre_balance", "balance", "available", "float_profit", "position_profit",
                           "close_profit", "frozen_margin", "margin", "frozen_commission", "commission",
                           "frozen_premium", "premium", "deposit", "withdraw", "risk_ratio", "market_value"};

const Keys kSecurityAccountKeys = {
    "user_id", "currency", "available", "available_his", "buy_frozen_balance", "buy_frozen_fee",
    "buy_balance_today", "buy_fee_today", "sell_balance_today", "sell_fee_today", "deposit", "withdraw", "drawable",
    "market_value", "asset", "asset_his", "dividend_balance_today", "cost", "hold_profit", "float_profit_today",
    "real_profit_today", "profit_today", "profit_rate_today"};

// volume_his and cost_his, which FullSecurityPosition sets, have no keys of their own.
const Keys kSecurityPositionKeys = {
    "user_id", "exchange_id", "instrument_id", "create_date", "volume", "last_price", "buy_volume_today",
    "buy_balance_today", "buy_fee_today", "sell_volume_today", "sell_balance_today", "sell_fee_today",
    "shared_volume_today", "devidend_balance_today", "cost", "market_value", "float_profit_today",
    "real_profit_today", "profit_today", "profit_rate_today", "hold_profit", "real_profit_total", "profit_total",
    "profit_rate_total"};

const Keys kSecurityOrderKeys = {"user_id", "exchange_id", "instrument_id", "order_id", "volume_orign",
                                 "volume_left", "limit_price", "insert_date_time", "status_msg", "direction",
                                 "price_type", "status"};

const Keys kSecurityTradeKeys = {"user_id", "exchange_id", "instrument_id", "trade_id", "order_id",
                                 "exchange_trade_id", "price", "volume", "fee", "direction", "trade_date_time"};

// Full records: every field set away from its default, so a missing or swapped key shows.
pxlib::md::Instrument FullInstrument() {
  pxlib::md::Instrument r;
  r.exchange_id = "DCE";
  r.ins_class = 4;
  r.symbol = "DCE.m2409-C-3000";
  r.instrument_id = "m2409-C-3000";
  r.instrument_name = "豆粕期权";
  r.price_tick = 0.5;
  r.price_decs = 1;
  r.expired = true;
  r.volume_multiple = 10;
  r.max_market_order_volume = 100;
  r.max_limit_order_volume = 200;
  // Nanoseconds: the writer divides by 1e9, giving 1500000000.5 for expire_datetime.
  r.expire_datetime = 1'500'000'000'500'000'000;
  r.last_exercise_datetime = 1'600'000'000'250'000'000;
  r.option_class = 2;
  r.strike_price = 3000;
  r.exercise_type = 1;
  r.delivery_year = 2024;
  r.delivery_month = 9;
  r.product_id = "m_o";
  r.margin = 1200.5;
  r.commission = 1.5;
  // The nanosecond fraction 250999999 is cut to microseconds (".250999"), not rounded. The
  // expected wall time 10:40:00 is eight hours ahead of UTC 02:40:00 for 1500000000 s.
  r.datetime = 1'500'000'000'250'999'999;
  r.ask_price1 = 11;
  r.ask_volume1 = 12;
  // Left as NaN so the "-" form is checked on a quote field.
  r.bid_price1 = kNaN;
  r.last_price = 10.5;
  r.volume = 7;
  return r;
}

// Traced values: pos_long_today = long_a today = 2. volume_long = (2+3) + (1+0) = 6, and
// volume_short = 4 + 5 = 9, so pos = 6 − 9 = −3. volume_long_frozen = 3+2 = 5 (long_b's 40 is not
// counted). float_profit = 1.5+0.25−2+0.5 = 0.25, and margin = 100+7 = 107.0.
pxlib::future::Position FullPosition() {
  pxlib::future::Position r;
  r.user_key = "u1";
  r.exchange_id = "SHFE";
  r.instrument_id = "cu1801";
  r.last_price = kNaN;
  r.long_a.volume_today = 2;
  r.long_a.volume_his = 3;
  r.long_a.volume_frozen_today = 3;
  r.long_a.volume_frozen_his = 2;
  r.long_b.volume_today = 1;
  r.long_b.volume_frozen_today = 40;
  r.short_a.volume_his = 4;
  r.short_b.volume_his = 5;
  r.long_a.float_profit = 1.5;
  r.long_b.float_profit = 0.25;
  r.short_a.float_profit = -2;
  r.short_b.float_profit = 0.5;
  r.long_a.margin = 100;
  r.short_b.margin = 7;
  r.unit_id = 3;
  return r;
}

// Codes map to names: direction 1 → "SELL", offset 3 → "CLOSEYESTERDAY", price_type 1 → "ANY",
// volume_condition 2 → "ALL", time_condition 1 → "IOC". status 9 has no name and gives "".
pxlib::future::Order FullOrder() {
  pxlib::future::Order r;
  r.order_id = "O9";
  r.exchange_order_id = "EX1";
  r.exchange_id = "SHFE";
  r.instrument_id = "cu1801";
  r.direction = 1;
  r.offset = 3;
  r.volume_orign = 5;
  r.volume_left = 2;
  r.limit_price = 40100.5;
  r.price_type = 1;
  r.volume_condition = 2;
  r.time_condition = 1;
  // Large enough that a double would lose the last digit, so writing it as an integer is checked.
  r.insert_date_time = 1'600'000'000'000'000'001;
  r.last_msg = "已成交";
  r.status = 9;
  r.user_id = "user";
  r.unit_id = -1;
  return r;
}

// No trade id is stored: the trade_id key is built as exchange_trade_id + "|" + order_id, giving
// "T1|O9".
pxlib::future::Trade FullTrade() {
  pxlib::future::Trade r;
  r.user_id = "user";
  r.exchange_trade_id = "T1";
  r.exchange_id = "SHFE";
  r.instrument_id = "cu1801";
  r.order_id = "O9";
  r.direction = 5;
  r.offset = 2;
  r.volume = 4;
  r.price = 40000;
  // A negative time is written as the plain integer -1, not as a formatted date.
  r.trade_date_time = -1;
  r.commission = kNaN;
  return r;
}

pxlib::future::Account FullAccount() {
  pxlib::future::Account r;
  r.currency = "USD";
  r.pre_balance = 1;
  r.balance = 2;
  r.available = 3;
  r.client_equity = 99;
  // Infinities are written as bare Infinity and -Infinity, which Parse accepts only because of its
  // flag.
  r.risk_ratio = std::numeric_limits<double>::infinity();
  r.market_value = -std::numeric_limits<double>::infinity();
  return r;
}

pxlib::security::Account FullSecurityAccount() {
  pxlib::security::Account r;
  r.user_id = "s1";
  // Stored as "HKD", but the writer emits "CNY" regardless.
  r.currency = "HKD";
  r.available = 1000;
  r.profit_rate_today = kNaN;
  return r;
}

pxlib::security::Position FullSecurityPosition() {
  pxlib::security::Position r;
  r.user_id = "s1";
  r.exchange_id = "SSE";
  r.instrument_id = "600000";
  r.create_date = "20240304";
  r.volume_his = 100;
  r.volume = 200;
  r.cost_his = 5;
  r.profit_rate_total = 0.125;
  return r;
}

// direction 5 is outside the name table and gives "". status 1 still gives "FINISHED", so an
// unnamed direction does not stop later fields from being written.
pxlib::security::Order FullSecurityOrder() {
  pxlib::security::Order r;
  r.user_id = "s1";
  r.order_id = "SO1";
  r.direction = 5;
  r.price_type = 2;
  r.limit_price = kNaN;
  r.insert_date_time = 1'600'000'000'000'000'000;
  r.status = 1;
  r.status_msg = "ok";
  return r;
}

// Security trades write their own trade_id ("own") rather than joining ids, and direction 1 gives
// "SELL".
pxlib::security::Trade FullSecurityTrade() {
  pxlib::security::Trade r;
  r.user_id = "s1";
  r.trade_id = "own";
  r.exchange_trade_id = "EXT";
  r.direction = 1;
  r.volume = 100;
  r.price = 10.5;
  r.fee = 5;
  r.trade_date_time = 42;
  return r;
}

// The texts are produced by functions, so each record is built and written inside the test body. A
// failure there is then reported against that test.
struct KeyListCase {
  std::string name;
  std::function<std::string()> full;
  std::function<std::string()> empty;
  Keys full_keys;
  Keys empty_keys;
};

// gtest prints a failing parameter with this, so a message shows the case name instead of the
// struct's raw bytes.
void PrintTo(const KeyListCase& c, std::ostream* os) { *os << c.name; }

class RecordKeyList : public testing::TestWithParam<KeyListCase> {};

// Compares the full record's keys and the default record's keys, both in order.
TEST_P(RecordKeyList, FullAndDefaultRecordsWriteTheirKeysInOrder) {
  EXPECT_EQ(KeysOf(GetParam().full()), GetParam().full_keys);
  EXPECT_EQ(KeysOf(GetParam().empty()), GetParam().empty_keys);
}

template <typename Record>
std::function<std::string()> TextOfDefault() {
  return [] { return RecordJsonText(Record{}); };
}

// Only the instrument drops keys for a default record. For the other eight kinds, the full and
// default key lists are equal.
INSTANTIATE_TEST_SUITE_P(
    NineKinds, RecordKeyList,
    testing::Values(
        // A default instrument has option class and exercise type 0: those two keys are left out.
        KeyListCase{"Instrument", [] { return RecordJsonText(FullInstrument()); },
                    TextOfDefault<pxlib::md::Instrument>(), kInstrumentKeys57,
                    Without(kInstrumentKeys57, {"option_class", "exercise_type"})},
        KeyListCase{"FuturePosition", [] { return RecordJsonText(FullPosition()); },
                    TextOfDefault<pxlib::future::Position>(), kPositionKeys, kPositionKeys},
        KeyListCase{"FutureOrder", [] { return RecordJsonText(FullOrder()); },
                    TextOfDefault<pxlib::future::Order>(), kOrderKeys, kOrderKeys},
        KeyListCase{"FutureTrade", [] { return RecordJsonText(FullTrade()); },
                    TextOfDefault<pxlib::future::Trade>(), kTradeKeys, kTradeKeys},
        KeyListCase{"FutureAccount", [] { return RecordJsonText(FullAccount()); },
                    TextOfDefault<pxlib::future::Account>(), kAccountKeys, kAccountKeys},
        KeyListCase{"SecurityAccount", [] { return RecordJsonText(FullSecurityAccount()); },
                    TextOfDefault<pxlib::security::Account>(), kSecurityAccountKeys, kSecurityAccountKeys},
        KeyListCase{"SecurityPosition", [] { return RecordJsonText(FullSecurityPosition()); },
                    TextOfDefault<pxlib::security::Position>(), kSecurityPositionKeys, kSecurityPositionKeys},
        KeyListCase{"SecurityOrder", [] { return RecordJsonText(FullSecurityOrder()); },
                    TextOfDefault<pxlib::security::Order>(), kSecurityOrderKeys, kSecurityOrderKeys},
        KeyListCase{"SecurityTrade", [] { return RecordJsonText(FullSecurityTrade()); },
                    TextOfDefault<pxlib::security::Trade>(), kSecurityTradeKeys, kSecurityTradeKeys}),
    [](const testing::TestParamInfo<KeyListCase>& info) { return info.param.name; });

struct ValueCase {
  std::string name;
  std::function<std::string()> text;
  const char* key;
  std::string expected;  // JSON text of the value
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class RecordValue : public testing::TestWithParam<ValueCase> {};

TEST_P(RecordValue, WritesTheExpectedValue) {
  EXPECT_EQ(ValueText(GetParam().text(), GetParam().key), GetParam().expected);
}

// Leaves every other field at its default so only the three codes vary.
pxlib::md::Instrument InstrumentWithCodes(std::int32_t ins_class, std::int32_t option_class,
                                          std::int32_t exercise_type) {
  pxlib::md::Instrument r;
  r.ins_class = ins_class;
  r.option_class = option_class;
  r.exercise_type = exercise_type;
  return r;
}

// The underlying node always has a current snapshot with a distinct symbol. underlying_symbol is
// expected to come only from first_snapshot, and to be "" when that is missing.
std::string InstrumentWithUnderlying(bool with_snapshot) {
  auto underlying = std::make_shared<pxlib::ContentNode<pxlib::md::Instrument>>();
  auto current = std::make_shared<pxlib::md::Instrument>();
  current->symbol = "SHFE.cu1801-current";
  underlying->current = current;
  if (with_snapshot) {
    auto first = std::make_shared<pxlib::md::Instrument>();
    first->symbol = "SHFE.cu1801";
    underlying->first_snapshot = first;
  }
  pxlib::md::Instrument r;
  r.underlying = underlying;
  return RecordJsonText(r);
}

// The change lambda is copied into the returned function, and the record is value-initialised
// before change runs.
template <typename Record, typename Change>
std::function<std::string()> TextOf(Change change) {
  return [change] {
    Record record{};
    change(record);
    return RecordJsonText(record);
  };
}

// Instrument codes: option_class 1 gives no exercise_type key, and option_class 3 drops the
// option_class key. ins_class 0 and 3 (two bits set) give "", while 256 gives "FUND". Without an
// underlying node, underlying_symbol is "".
INSTANTIATE_TEST_SUITE_P(
    Values, RecordValue,
    testing::Values(
        // quote
        ValueCase{"QuoteTimeIsTruncatedText", [] { return RecordJsonText(FullInstrument()); }, "datetime",
                  "\"2017-07-14 10:40:00.250999\""},
        ValueCase{"QuoteNaNIsDash", [] { return RecordJsonText(FullInstrument()); }, "bid_price1", "\"-\""},
        ValueCase{"QuoteExpiryInSeconds", [] { return RecordJsonText(FullInstrument()); }, "expire_datetime",
                  "1500000000.5"},
        ValueCase{"QuoteExpiredIsBool", [] { return RecordJsonText(FullInstrument()); }, "expired", "true"},
        ValueCase{"QuotePut", [] { return RecordJsonText(FullInstrument()); }, "option_class", "\"PUT\""},
        ValueCase{"QuoteAmerican", [] { return RecordJsonText(FullInstrument()); }, "exercise_type", "\"A\""},
        ValueCase{"QuoteOptionClassOneOnly", [] { return RecordJsonText(InstrumentWithCodes(2, 1, 0)); },
                  "exercise_type", "<absent>"},
        ValueCase{"QuoteOptionClassThreeLeftOut", [] { return RecordJsonText(InstrumentWithCodes(2, 3, 2)); },
                  "option_class", "<absent>"},
        ValueCase{"QuoteInsClassZero", [] { return RecordJsonText(InstrumentWithCodes(0, 0, 0)); }, "ins_class",
                  "\"\""},
        ValueCase{"QuoteInsClassTwoBits", [] { return RecordJsonText(InstrumentWithCodes(3, 0, 0)); },
                  "ins_class", "\"\""},
        ValueCase{"QuoteInsClassFund", [] { return RecordJsonText(InstrumentWithCodes(256, 0, 0)); }, "ins_class",
                  "\"FUND\""},
        ValueCase{"QuoteWithoutUnderlying", [] { return RecordJsonText(pxlib::md::Instrument{}); },
                  "underlying_symbol", "\"\""},
        ValueCase{"QuoteUnderlyingFirstSnapshot", [] { return InstrumentWithUnderlying(true); },
                  "underlying_symbol", "\"SHFE.cu1801\""},
        ValueCase{"QuoteUnderlyingWithoutSnapshot", [] { return InstrumentWithUnderlying(false); },
                  "underlying_symbol", "\"\""},
        // futures position: A blocks per side, B blocks only in the totals
        ValueCase{"PositionLongTodayIsBlockA", [] { return RecordJsonText(FullPosition()); }, "pos_long_today",
                  "2"},
        ValueCase{"PositionVolumeLongAddsBlockB", [] { return RecordJsonText(FullPosition()); }, "volume_long",
                  "6"},
        ValueCase{"PositionPosLongAddsBlockB", [] { return RecordJsonText(FullPosition()); }, "pos_long", "6"},
        ValueCase{"PositionVolumeShortAddsBlockB", [] { return RecordJsonText(FullPosition()); }, "volume_short",
                  "9"},
        ValueCase{"PositionNet", [] { return RecordJsonText(FullPosition()); }, "pos", "-3"},
        ValueCase{"PositionFrozenIsBlockAOnly", [] { return RecordJsonText(FullPosition()); },
                  "volume_long_frozen", "5"},
        ValueCase{"PositionFloatProfitFourBlocks", [] { return RecordJsonText(FullPosition()); }, "float_profit",
                  "0.25"},
        ValueCase{"PositionMarginFourBlocks", [] { return RecordJsonText(FullPosition()); }, "margin", "107.0"},
        ValueCase{"PositionLastPriceNaN", [] { return RecordJsonText(FullPosition()); }, "last_price", "\"-\""},
        ValueCase{"PositionNaNBlockPropagates",
                  TextOf<pxlib::future::Position>([](auto& r) { r.short_b.position_profit = kNaN; }),
                  "position_profit", "\"-\""},
        // futures order: codes as names, "" outside the tables
        ValueCase{"OrderDirection", [] { return RecordJsonText(FullOrder()); }, "direction", "\"SELL\""},
        ValueCase{"OrderOffset", [] { return RecordJsonText(FullOrder()); }, "offset", "\"CLOSEYESTERDAY\""},
        ValueCase{"OrderPriceType", [] { return RecordJsonText(FullOrder()); }, "price_type", "\"ANY\""},
        ValueCase{"OrderVolumeCondition", [] { return RecordJsonText(FullOrder()); }, "volume_condition",
                  "\"ALL\""},
        ValueCase{"OrderTimeCondition", [] { return RecordJsonText(FullOrder()); }, "time_condition", "\"IOC\""},
        ValueCase{"OrderUnknownStatus", [] { return RecordJsonText(FullOrder()); }, "status", "\"\""},
        ValueCase{"OrderFinished", TextOf<pxlib::future::Order>([](auto& r) { r.status = 1; }), "status",
                  "\"FINISHED\""},
        ValueCase{"OrderTimeConditionZero", [] { return RecordJsonText(pxlib::future::Order{}); },
                  "time_condition", "\"\""},
        ValueCase{"OrderDirectionMinusOne", TextOf<pxlib::future::Order>([](auto& r) { r.direction = -1; }),
                  "direction", "\"\""},
        ValueCase{"OrderOffsetSeven", TextOf<pxlib::future::Order>([](auto& r) { r.offset = 7; }), "offset",
                  "\"\""},
        ValueCase{"OrderInsertTimeIsInteger", [] { return RecordJsonText(FullOrder()); }, "insert_date_time",
                  "1600000000000000001"},
        ValueCase{"OrderChineseText", [] { return RecordJsonText(FullOrder()); }, "last_msg", "\"已成交\""},
        // futures trade
        ValueCase{"TradeIdJoinsIds", [] { return RecordJsonText(FullTrade()); }, "trade_id", "\"T1|O9\""},
        ValueCase{"TradeIdWithoutExchangeId", TextOf<pxlib::future::Trade>([](auto& r) { r.order_id = "O9"; }),
                  "trade_id", "\"|O9\""},
        ValueCase{"TradeUnknownDirection", [] { return RecordJsonText(FullTrade()); }, "direction", "\"\""},
        ValueCase{"TradeNegativeTime", [] { return RecordJsonText(FullTrade()); }, "trade_date_time", "-1"},
        ValueCase{"TradeCommissionNaN", [] { return RecordJsonText(FullTrade()); }, "commission", "\"-\""},
        // futures account
        ValueCase{"AccountCurrencyAsStored", [] { return RecordJsonText(FullAccount()); }, "currency", "\"USD\""},
        ValueCase{"AccountInfinity", [] { return RecordJsonText(FullAccount()); }, "risk_ratio", "Infinity"},
        ValueCase{"AccountMinusInfinity", [] { return RecordJsonText(FullAccount()); }, "market_value",
                  "-Infinity"},
        // securities
        ValueCase{"SecurityAccountCurrencyIsCny", [] { return RecordJsonText(FullSecurityAccount()); },
                  "currency", "\"CNY\""},
        ValueCase{"SecurityAccountNaN", [] { return RecordJsonText(FullSecurityAccount()); }, "profit_rate_today",
                  "\"-\""},
        ValueCase{"SecurityOrderDirectionOutsideLocalTable", [] { return RecordJsonText(FullSecurityOrder()); },
                  "direction", "\"\""},
        ValueCase{"SecurityOrderPriceTypeTwo", [] { return RecordJsonText(FullSecurityOrder()); }, "price_type",
                  "\"\""},
        ValueCase{"SecurityOrderPriceTypeAny",
                  TextOf<pxlib::security::Order>([](auto& r) { r.price_type = 1; }), "price_type", "\"ANY\""},
        ValueCase{"SecurityOrderStatusAfterUnknownDirection", [] { return RecordJsonText(FullSecurityOrder()); },
                  "status", "\"FINISHED\""},
        ValueCase{"SecurityTradeOwnTradeId", [] { return RecordJsonText(FullSecurityTrade()); }, "trade_id",
                  "\"own\""},
        ValueCase{"SecurityTradeSell", [] { return RecordJsonText(FullSecurityTrade()); }, "direction",
                  "\"SELL\""}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(RecordJsonText, EmbeddedNulIsWrittenInFull) {
  pxlib::future::Order order;
  order.last_msg = std::string("a\0b", 3);
  EXPECT_EQ(ValueText(RecordJsonText(order), "last_msg"), "\"a\\u0000b\"");
}

// Exact text: no spaces, doubles always with a fraction ("0.0"), and keys in the listed order.
TEST(RecordJsonText, DefaultAccountTextIsCompact) {
  EXPECT_EQ(RecordJsonText(pxlib::future::Account{}),
            "{\"currency\":\"\",\"pre_balance\":0.0,\"balance\":0.0,\"available\":0.0,\"float_profit\":0.0,"
            "\"position_profit\":0.0,\"close_profit\":0.0,\"frozen_margin\":0.0,\"margin\":0.0,"
            "\"frozen_commission\":0.0,\"commission\":0.0,\"frozen_premium\":0.0,\"premium\":0.0,\"deposit\":0.0,"
            "\"withdraw\":0.0,\"risk_ratio\":0.0,\"market_value\":0.0}");
}

// A null record pointer gives "{}" rather than failing.
TEST(RecordJsonText, AbsentRecordIsEmptyObject) {
  EXPECT_EQ(RecordJsonTextOrEmpty(std::shared_ptr<const pxlib::future::Order>()), "{}");
}

// Reading names back into codes, as the other serialisers do with these converters.
struct Direction {
  // Starts at 7, which no case reads, so a read that leaves the code alone is visible.
  std::int32_t code = 7;
};

}  // namespace

// Registers the single field with the direction converter, so ReadStruct maps a name under
// "direction" to its code.
void DefineStruct(FieldSerializer* s, Direction& d) { s->AddItemDirection(d.code); }

namespace {

struct ReadCase {
  std::string name;
  std::string json;
  std::int32_t code;
  bool read_error;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class DirectionRead : public testing::TestWithParam<ReadCase> {};

// The JSON must parse; after that, ReadStruct either sets the code, leaves it alone, or leaves it
// and flags read_error.
TEST_P(DirectionRead, ReadsNamesExactly) {
  FieldSerializer serializer;
  ASSERT_TRUE(serializer.ParseText(GetParam().json));
  Direction direction;
  serializer.ReadStruct(direction);
  EXPECT_EQ(direction.code, GetParam().code);
  EXPECT_EQ(serializer.read_error(), GetParam().read_error);
}

// Only the exact name "SELL" maps, to 1. A lower-case name or a missing key leaves 7 with no
// error, while null or a number leaves 7 and sets read_error.
INSTANTIATE_TEST_SUITE_P(
    Names, DirectionRead,
    testing::Values(ReadCase{"Sell", R"({"direction":"SELL"})", 1, false},
                    ReadCase{"LowerCaseLeavesCode", R"({"direction":"sell"})", 7, false},
                    ReadCase{"MissingLeavesCode", R"({})", 7, false},
                    ReadCase{"NullIsError", R"({"direction":null})", 7, true},
                    ReadCase{"NumberIsError", R"({"direction":1})", 7, true}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace VxSdk2
