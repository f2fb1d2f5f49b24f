// The symbol information query's JSON: member order, value forms, underlying names and argument types.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/symbol_info.h"

namespace {

namespace py = pybind11;
using pxlib::ContentNode;
using pxlib::md::Instrument;

// Setting first_snapshot marks the record as published; the JSON writer reports an underlying's
// symbol only in that case.
std::shared_ptr<ContentNode<Instrument>> NodeOf(Instrument record, bool publish) {
  auto node = std::make_shared<ContentNode<Instrument>>();
  node->current = std::make_shared<const Instrument>(record);
  if (publish) node->first_snapshot = node->current;
  return node;
}

// Times are in nanoseconds, so 1'723'014'000'500'000'000 is written as 1723014000.5 seconds.
// upper_limit is NaN, which the writer renders as "-".
Instrument Option() {
  Instrument record;
  record.symbol = "DCE.m2409-C-3300";
  record.instrument_id = "m2409-C-3300";
  record.instrument_name = "豆粕期权";
  record.exchange_id = "DCE";
  record.product_id = "m_o";
  record.price_tick = 0.5;
  record.volume_multiple = 10;
  record.max_limit_order_volume = 1000;
  record.max_market_order_volume = 100;
  record.strike_price = 3300;
  record.expired = true;
  record.expire_datetime = 1'723'014'000'500'000'000;
  record.delivery_year = 2024;
  record.delivery_month = 9;
  record.last_exercise_datetime = 1'723'014'000'000'000'000;
  record.upper_limit = std::numeric_limits<double>::quiet_NaN();
  record.lower_limit = 3000;
  record.pre_settlement = 3200;
  record.pre_open_interest = 77;
  record.pre_close = 3201;
  return record;
}

// The expected text fixes the member order and the value forms: volume_multiple and the prices are
// written as doubles (10.0, 3300.0), while volumes, years and pre_open_interest stay integers.
TEST(SymbolInfo, WritesEveryMemberInOrderWithTheUnderlyingsPublishedSymbol) {
  Instrument underlying;
  underlying.symbol = "DCE.m2409";
  auto record = Option();
  record.underlying = NodeOf(underlying, true);
  std::vector<Instrument> records{record};
  EXPECT_EQ(VxSdk2::InstrumentsToJson(records),
            R"([{"instrument_id":"m2409-C-3300","instrument_name":"豆粕期权","exchange_id":"DCE","product_id":"m_o",)"
            R"("price_tick":0.5,"volume_multiple":10.0,"max_limit_order_volume":1000,"max_market_order_volume":100,)"
            R"("underlying_symbol":"DCE.m2409","strike_price":3300.0,"expired":true,"expire_datetime":1723014000.5,)"
            R"("delivery_year":2024,"delivery_month":9,"last_exercise_datetime":1723014000.0,"upper_limit":"-",)"
            R"("lower_limit":3000.0,"pre_settlement":3200.0,"pre_open_interest":77,"pre_close":3201.0}])");
}

// The first record's underlying exists but is unpublished, and the second has none; neither may
// emit the underlying's symbol, and the first yields an empty underlying_symbol.
TEST(SymbolInfo, UnderlyingWithoutPublishedRecordIsEmpty) {
  Instrument underlying;
  underlying.symbol = "DCE.m2409";
  auto record = Option();
  record.underlying = NodeOf(underlying, false);
  std::vector<Instrument> records{record, Option()};
  const std::string text = VxSdk2::InstrumentsToJson(records);
  EXPECT_EQ(text.find("DCE.m2409\""), std::string::npos);
  EXPECT_NE(text.find(R"("underlying_symbol":"")"), std::string::npos);
}

// Duplicates are looked up as often as they appear, and non-string items are converted with str().
// A str or a list is accepted, a tuple or None is refused with logic_error, and the lookup's own
// invalid_argument passes through unchanged.
TEST(SymbolInfo, TakesStrOrListAndRefusesOtherTypes) {
  std::vector<std::string> asked;
  const auto lookup = [&](const std::string& symbol) {
    if (symbol == "bad") throw std::invalid_argument("unknown " + symbol);
    asked.push_back(symbol);
    return NodeOf(Option(), true);
  };
  py::list symbols;
  symbols.append("a");
  symbols.append(7);  // items go through str()
  symbols.append("a");
  const std::string text = VxSdk2::QuerySymbolInfoJson(symbols, lookup);
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "7", "a"}));
  EXPECT_EQ(text.front(), '[');
  EXPECT_NO_THROW(VxSdk2::QuerySymbolInfoJson(py::str("a"), lookup));
  EXPECT_THROW(VxSdk2::QuerySymbolInfoJson(py::make_tuple("a"), lookup), std::logic_error);
  EXPECT_THROW(VxSdk2::QuerySymbolInfoJson(py::none(), lookup), std::logic_error);
  py::list with_bad;
  with_bad.append("a");
  with_bad.append("bad");
  EXPECT_THROW(VxSdk2::QuerySymbolInfoJson(with_bad, lookup), std::invalid_argument);
}

}  // namespace
