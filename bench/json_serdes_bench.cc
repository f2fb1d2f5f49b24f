// Record-to-JSON throughput of the struct serialiser, and the reverse, on a struct shaped like a quote record.
//
// The struct has the member mix of an instrument record's JSON text: a time text, twenty quote levels, about
// thirty further numbers (some NaN, as unfilled fields are), six texts and a flag. Each conversion makes a new
// serialiser and document, writes the struct and renders the compact text, as a record's __repr__ does.
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>

#include "core/json_serdes.h"

namespace {

// Serializer is parameterised on its derived type; the DefineStruct overload below is declared for
// this type and QuoteLike.
class BenchSerializer : public json_serdes::Serializer<BenchSerializer> {};

// The member values are fixed, so every write renders the same text except for `volume`, which the
// write loop sets. The NaN members exercise the writing of non-finite numbers.
struct QuoteLike {
  std::string datetime = "2026-12-14 21:05:03.500000";
  double ask_price[5] = {3855.0, 3856.0, 3857.0, 3858.0, 3859.0};
  int32_t ask_volume[5] = {12, 30, 7, 1, 55};
  double bid_price[5] = {3854.0, 3853.0, 3852.0, 3851.0, 3850.0};
  int32_t bid_volume[5] = {3, 18, 22, 9, 40};
  double last_price = 3854.5;
  double highest = 3899.0;
  double lowest = 3811.0;
  double open = 3820.0;
  double close = std::numeric_limits<double>::quiet_NaN();
  double average = 3853.1234;
  int64_t volume = 123456;
  double amount = 4.76e9;
  int64_t open_interest = 200345;
  double settlement = std::numeric_limits<double>::quiet_NaN();
  double upper_limit = 4100.0;
  double lower_limit = 3600.0;
  int64_t pre_open_interest = 199000;
  double pre_settlement = 3840.0;
  double pre_close = 3841.0;
  double price_tick = 1.0;
  int32_t price_decs = 0;
  double volume_multiple = 10.0;
  int32_t max_limit_order_volume = 500;
  int32_t max_market_order_volume = 30;
  // Left empty, so one string member is written with no characters.
  std::string underlying_symbol;
  double strike_price = std::numeric_limits<double>::quiet_NaN();
  std::string ins_class = "FUTURE";
  std::string instrument_id = "rb2105";
  std::string instrument_name = "\xE8\x9E\xBA\xE7\xBA\xB9\xE9\x92\xA2" "2105";
  std::string exchange_id = "SHFE";
  bool expired = false;
  double expire_datetime = 1621580400.0;
  int32_t delivery_year = 2021;
  int32_t delivery_month = 5;
  double last_exercise_datetime = std::numeric_limits<double>::quiet_NaN();
  std::string product_id = "rb";
  double margin = 7712.4;
  double commission = 3.8561;
};

// Key names of the five quote levels, one row per level. Columns are ask price, ask volume, bid
// price, bid volume, read by DefineStruct as columns 0 to 3.
const char* const kLevelKeys[5][4] = {
    {"ask_price1", "ask_volume1", "bid_price1", "bid_volume1"},
    {"ask_price2", "ask_volume2", "bid_price2", "bid_volume2"},
    {"ask_price3", "ask_volume3", "bid_price3", "bid_volume3"},
    {"ask_price4", "ask_volume4", "bid_price4", "bid_volume4"},
    {"ask_price5", "ask_volume5", "bid_price5", "bid_volume5"}};

}  // namespace

namespace json_serdes {
// Pairs each QuoteLike member with its JSON key in a fixed order: datetime, 20 level fields, then
// 34 further members, 55 Add calls in all. Each Add variant (Double, Int, Int64, String, Bool)
// follows the member's C++ type.
void DefineStruct(BenchSerializer* s, QuoteLike& q) {
  s->AddItemString(q.datetime, "datetime");
  // Levels are interleaved: ask_price1, ask_volume1, bid_price1, bid_volume1, then the same four
  // for level 2, and so on.
  for (int level = 0; level < 5; ++level) {
    s->AddItemDouble(q.ask_price[level], kLevelKeys[level][0]);
    s->AddItemInt(q.ask_volume[level], kLevelKeys[level][1]);
    s->AddItemDouble(q.bid_price[level], kLevelKeys[level][2]);
    s->AddItemInt(q.bid_volume[level], kLevelKeys[level][3]);
  }
  s->AddItemDouble(q.last_price, "last_price");
  s->AddItemDouble(q.highest, "highest");
  s->AddItemDouble(q.lowest, "lowest");
  s->AddItemDouble(q.open, "open");
  s->AddItemDouble(q.close, "close");
  s->AddItemDouble(q.average, "average");
  s->AddItemInt64(q.volume, "volume");
  s->AddItemDouble(q.amount, "amount");
  s->AddItemInt64(q.open_interest, "open_interest");
  s->AddItemDouble(q.settlement, "settlement");
  s->AddItemDouble(q.upper_limit, "upper_limit");
  s->AddItemDouble(q.lower_limit, "lower_limit");
  s->AddItemInt64(q.pre_open_interest, "pre_open_interest");
  s->AddItemDouble(q.pre_settlement, "pre_settlement");
  s->AddItemDouble(q.pre_close, "pre_close");
  s->AddItemDouble(q.price_tick, "price_tick");
  s->AddItemInt(q.price_decs, "price_decs");
  s->AddItemDouble(q.volume_multiple, "volume_multiple");
  s->AddItemInt(q.max_limit_order_volume, "max_limit_order_volume");
  s->AddItemInt(q.max_market_order_volume, "max_market_order_volume");
  s->AddItemString(q.underlying_symbol, "underlying_symbol");
  s->AddItemDouble(q.strike_price, "strike_price");
  s->AddItemString(q.ins_class, "ins_class");
  s->AddItemString(q.instrument_id, "instrument_id");
  s->AddItemString(q.instrument_name, "instrument_name");
  s->AddItemString(q.exchange_id, "exchange_id");
  s->AddItemBool(q.expired, "expired");
  s->AddItemDouble(q.expire_datetime, "expire_datetime");
  s->AddItemInt(q.delivery_year, "delivery_year");
  s->AddItemInt(q.delivery_month, "delivery_month");
  s->AddItemDouble(q.last_exercise_datetime, "last_exercise_datetime");
  s->AddItemString(q.product_id, "product_id");
  s->AddItemDouble(q.margin, "margin");
  s->AddItemDouble(q.commission, "commission");
}
}  // namespace json_serdes

int main() {
  using Clock = std::chrono::steady_clock;
  // The same count is used in both directions, so the two rates compare directly.
  constexpr int kRecords = 200000;
  QuoteLike record;

  // `text` is reused for every record; after the loop it holds the last record's text, with volume
  // 199999.
  std::string text;
  size_t bytes = 0;
  const auto write_start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    record.volume = i;  // keep the compiler from hoisting the work
    // A fresh serializer per record puts the setup of the serializer and its document inside the
    // timed cost.
    BenchSerializer serializer;
    serializer.WriteStruct(record);
    serializer.SerializerToJsonText(text);
    // `bytes` sums every rendered text for the MB/s figure, counting 1e6 bytes per MB.
    bytes += text.size();
  }
  const std::chrono::duration<double> write_seconds = Clock::now() - write_start;

  QuoteLike read_back;
  int errors = 0;
  const auto read_start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    BenchSerializer serializer;
    // Every pass parses that same last text into the reused `read_back`.
    serializer.ParseText(text);
    serializer.ReadStruct(read_back);
    // Counts the passes whose read_error() is set after ReadStruct, printed beside the read rate.
    errors += serializer.read_error() ? 1 : 0;
  }
  const std::chrono::duration<double> read_seconds = Clock::now() - read_start;

  // A separate, untimed write supplies the document whose member count is printed next to the text
  // size.
  BenchSerializer counter;
  counter.WriteStruct(record);
  std::printf("record text: %zu bytes, %u members\n", text.size(), counter.document().MemberCount());
  std::printf("record to JSON text: %.0f records/s (%.1f MB/s)\n", kRecords / write_seconds.count(),
              bytes / write_seconds.count() / 1e6);
  std::printf("JSON text to record: %.0f records/s (read errors: %d)\n", kRecords / read_seconds.count(), errors);
  return 0;
}
