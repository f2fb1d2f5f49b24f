// Position symbols and keys, the default records, and the merge of position records.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/position_merge.h"
#include "core/record_types.h"

namespace {

using pxlib::future::Position;
using pxlib::future::PositionSide;

// Quiet NaN serves as an input price and also as an expected price, where it means the result must
// be NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- symbol and key ---------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  const char* user_key;
  int unit;
  const char* exchange;
  const char* instrument;
  const char* symbol;
  // Expected key: user_key, unit and symbol joined by "|", e.g. "8001|3|SHFE.cu1801".
  const char* key;
};

// Parameterised fixture: each KeyCase runs SymbolAndKey once, named by its name field.
class PositionKeys : public testing::TestWithParam<KeyCase> {};

// Expects the symbol to be exchange and instrument joined by ".", and GetPositionKey and
// DefaultKey to give the same key for the record.
TEST_P(PositionKeys, SymbolAndKey) {
  const KeyCase& c = GetParam();
  Position position;
  position.user_key = c.user_key;
  position.unit_id = c.unit;
  position.exchange_id = c.exchange;
  position.instrument_id = c.instrument;
  EXPECT_EQ(pxlib::future::GetPositionSymbol(position), c.symbol);
  EXPECT_EQ(pxlib::future::GetPositionKey(position), c.key);
  EXPECT_EQ(pxlib::DefaultKey(position), c.key);
}

// The unit is written as a signed decimal (0, -12), and empty texts keep both separators, so
// all-empty fields give the symbol "." and the key "|0|.".
INSTANTIATE_TEST_SUITE_P(
    Records, PositionKeys,
    testing::Values(KeyCase{"Full", "8001", 3, "SHFE", "cu1801", "SHFE.cu1801", "8001|3|SHFE.cu1801"},
                    KeyCase{"UnitZero", "8001", 0, "SHFE", "cu1801", "SHFE.cu1801", "8001|0|SHFE.cu1801"},
                    KeyCase{"NegativeUnit", "a", -12, "DCE", "m2409", "DCE.m2409", "a|-12|DCE.m2409"},
                    KeyCase{"EmptyInstrument", "k", 1, "SSE", "", "SSE.", "k|1|SSE."},
                    KeyCase{"EmptyTexts", "", 0, "", "", ".", "|0|."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- default records --------------------------------------------------------------------------

TEST(DefaultRecords, PositionBlocksCarryTheirCodes) {
  // A fresh record has a NaN last_price and unit 0, and each of its four side blocks has zero
  // volumes and a zero open price.
  auto record = pxlib::MakePositionRecord();
  EXPECT_TRUE(std::isnan(record->last_price));
  EXPECT_EQ(record->unit_id, 0);
  // Expected (direction, hedge_code) for each block: long 0 and short 1; A blocks hedge 0 and B
  // blocks hedge 2.
  const std::pair<const PositionSide*, std::pair<int, int>> blocks[] = {
      {&record->long_a, {0, 0}}, {&record->long_b, {0, 2}}, {&record->short_a, {1, 0}}, {&record->short_b, {1, 2}}};
  for (const auto& [side, codes] : blocks) {
    EXPECT_EQ(side->direction, codes.first);
    EXPECT_EQ(side->hedge_code, codes.second);
    EXPECT_EQ(side->volume_today + side->volume_his + side->volume_yd, 0);
    EXPECT_EQ(side->open_price, 0.0);
  }
}

// Pins every default code of a new order record, so a change to any default shows up as a failure
// here.
TEST(DefaultRecords, OrdersCarryInvalidCodes) {
  auto order = pxlib::MakeOrderRecord();
  EXPECT_EQ(order->code_1, 1);
  EXPECT_EQ(order->code_2, 6);
  EXPECT_EQ(order->direction, 2);
  EXPECT_EQ(order->offset, 6);
  EXPECT_EQ(order->price_type, 4);
  EXPECT_EQ(order->volume_condition, 3);
  EXPECT_EQ(order->time_condition, 7);
  EXPECT_EQ(order->status, 0);
  EXPECT_EQ(order->limit_price, 0.0);
  EXPECT_TRUE(std::isnan(order->trailing_value));

  // The security order record has its own defaults: direction and status match the futures order,
  // but price_type differs (2 against 4).
  auto stock = pxlib::MakeSecurityOrderRecord();
  EXPECT_EQ(stock->direction, 2);
  EXPECT_EQ(stock->price_type, 2);
  EXPECT_EQ(stock->status, 0);
  EXPECT_EQ(stock->limit_price, 0.0);
}

// --- text fields ------------------------------------------------------------------------------

struct TextCase {
  const char* name;
  const char* destination;
  const char* other;
  const char* merged;
};

// Parameterised over TextCase: MergeTextField changes destination in place, and the result is
// compared with merged.
class MergeText : public testing::TestWithParam<TextCase> {};

TEST_P(MergeText, Merges) {
  std::string destination = GetParam().destination;
  pxlib::future::MergeTextField(destination, GetParam().other);
  EXPECT_EQ(destination, GetParam().merged);
}

// Rules these cases fix: an empty destination takes other, equal texts stay, and any disagreement
// (including other empty) gives "-". Once "-" it stays "-", and two empty texts stay empty.
INSTANTIATE_TEST_SUITE_P(Records, MergeText,
                         testing::Values(TextCase{"EmptyTakesOther", "", "abc", "abc"},
                                         TextCase{"EqualStays", "abc", "abc", "abc"},
                                         TextCase{"DisagreeGivesDash", "abc", "abd", "-"},
                                         TextCase{"DashStays", "-", "abc", "-"},
                                         TextCase{"OtherEmptyGivesDash", "abc", "", "-"},
                                         TextCase{"BothEmptyStayEmpty", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- side blocks ------------------------------------------------------------------------------

PositionSide Side(int today, int his, double open_price, double position_price) {
  PositionSide side;
  side.volume_today = today;
  side.volume_his = his;
  side.open_price = open_price;
  side.position_price = position_price;
  // Both sides of a case share these fixed values, so adding gives e.g. volume_yd 1+1 = 2 and
  // removing gives 1-1 = 0.
  side.volume_yd = 1;
  side.volume_other = 2;
  side.volume_frozen_today = 3;
  side.volume_frozen_his = 4;
  side.float_profit = 10;
  side.position_profit = 20;
  side.close_profit = 30;
  side.margin = 40;
  side.market_value = 50;
  side.amount_extra_1 = 60;
  side.amount_extra_2 = 70;
  // Costs are set non-zero so the test can show they keep the destination's value instead of being
  // summed.
  side.open_cost = 111;
  side.position_cost = 222;
  return side;
}

struct SideCase {
  const char* name;
  PositionSide destination;
  PositionSide other;
  // true adds other into destination; false subtracts it, and the test turns this into a sign of
  // +1 or -1.
  bool add;
  double open_price;      // NaN: expect NaN
  double position_price;  // NaN: expect NaN
  int today;
  int his;
};

class MergeSide : public testing::TestWithParam<SideCase> {};

// NaN never compares equal, so an expected NaN is checked with isnan; other prices use
// EXPECT_DOUBLE_EQ, which allows a few ULPs of rounding from the weighted average.
void ExpectPrice(double actual, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_DOUBLE_EQ(actual, expected);
  }
}

TEST_P(MergeSide, WeightsPricesAndSumsTheRest) {
  const SideCase& c = GetParam();
  // Merges a copy, so c.destination stays untouched for the expected sums below.
  PositionSide merged = c.destination;
  pxlib::future::MergePositionSide(merged, c.other, c.add);
  const int sign = c.add ? 1 : -1;
  ExpectPrice(merged.open_price, c.open_price);
  ExpectPrice(merged.position_price, c.position_price);
  EXPECT_EQ(merged.volume_today, c.today);
  EXPECT_EQ(merged.volume_his, c.his);
  // Every quantity field other than today and his volumes must be destination + sign × other.
  EXPECT_EQ(merged.volume_yd, c.destination.volume_yd + sign * c.other.volume_yd);
  EXPECT_EQ(merged.volume_other, c.destination.volume_other + sign * c.other.volume_other);
  EXPECT_EQ(merged.volume_frozen_today, c.destination.volume_frozen_today + sign * c.other.volume_frozen_today);
  EXPECT_EQ(merged.volume_frozen_his, c.destination.volume_frozen_his + sign * c.other.volume_frozen_his);
  EXPECT_EQ(merged.float_profit, c.destination.float_profit + sign * c.other.float_profit);
  EXPECT_EQ(merged.position_profit, c.destination.position_profit + sign * c.other.position_profit);
  EXPECT_EQ(merged.close_profit, c.destination.close_profit + sign * c.other.close_profit);
  EXPECT_EQ(merged.margin, c.destination.margin + sign * c.other.margin);
  EXPECT_EQ(merged.market_value, c.destination.market_value + sign * c.other.market_value);
  EXPECT_EQ(merged.amount_extra_1, c.destination.amount_extra_1 + sign * c.other.amount_extra_1);
  EXPECT_EQ(merged.amount_extra_2, c.destination.amount_extra_2 + sign * c.other.amount_extra_2);
  // Codes and costs never change.
  EXPECT_EQ(merged.direction, c.destination.direction);
  EXPECT_EQ(merged.hedge_code, c.destination.hedge_code);
  EXPECT_EQ(merged.open_cost, c.destination.open_cost);
  EXPECT_EQ(merged.position_cost, c.destination.position_cost);
}

// Zero-volume block with the long-B codes (direction 0, hedge 2) as a merge target.
PositionSide Empty() {
  PositionSide side;
  side.direction = 0;
  side.hedge_code = 2;
  return side;
}

// Prices are weighted by today+his volume. AddOneHandToThree gives (3×4100 + 1×4000)/4 = 4075, and
// RemoveOneHandAgain gives (4×4075 − 1×4000)/3 = 4100. When no hands are left, the prices become
// 0. An other price that is NaN or 0 keeps the destination's prices, yet the volumes still merge
// to (4, 1). NaNDestinationTakesNegatedOther expects −4000 and −3900 with 2−1 = 1 hand left.
INSTANTIATE_TEST_SUITE_P(
    Records, MergeSide,
    testing::Values(
        SideCase{"IntoEmptyTakesPrices", Empty(), Side(2, 1, 4000.0, 3990.0), true, 4000.0, 3990.0, 2, 1},
        SideCase{"AddOneHandToThree", Side(3, 0, 4100.0, 4100.0), Side(1, 0, 4000.0, 4000.0), true, 4075.0,
                 4075.0, 4, 0},
        SideCase{"RemoveOneHandAgain", Side(4, 0, 4075.0, 4075.0), Side(1, 0, 4000.0, 4000.0), false, 4100.0,
                 4100.0, 3, 0},
        SideCase{"RemoveAllGivesZeroPrices", Side(2, 1, 4000.0, 4010.0), Side(2, 1, 4000.0, 4010.0), false, 0.0,
                 0.0, 0, 0},
        SideCase{"NaNOpenPriceKeepsPrices", Side(3, 0, 4100.0, 4090.0), Side(1, 1, kNaN, 5000.0), true, 4100.0,
                 4090.0, 4, 1},
        SideCase{"ZeroOpenPriceKeepsPrices", Side(3, 0, 4100.0, 4090.0), Side(1, 1, 0.0, 5000.0), true, 4100.0,
                 4090.0, 4, 1},
        SideCase{"NaNPriceButNothingLeft", Side(1, 0, 4100.0, 4090.0), Side(1, 0, kNaN, kNaN), false, 0.0, 0.0, 0,
                 0},
        SideCase{"NaNDestinationTakesNegatedOther", Side(2, 0, kNaN, kNaN), Side(1, 0, 4000.0, 3900.0), false,
                 -4000.0, -3900.0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- whole records ----------------------------------------------------------------------------

std::shared_ptr<Position> Member(const char* instrument, int unit, int long_today) {
  auto record = pxlib::MakePositionRecord();
  record->user_key = "8001";
  record->investor_id = "inv";
  record->exchange_id = "SHFE";
  record->instrument_id = instrument;
  record->symbol = std::string("SHFE.") + instrument;
  record->instrument = std::make_shared<pxlib::ContentNode<pxlib::md::Instrument>>();
  record->unit_id = unit;
  record->last_price = 4100.0;
  record->long_a.volume_today = long_today;
  record->long_a.open_price = 4000.0;
  return record;
}

// Two records with equal texts merge into a fresh record: the texts pass through unchanged, and
// the long_a volumes add up to 2+3 = 5. The instrument node ends up as the second record's node,
// and the block codes stay those of the fresh record.
TEST(MergePosition, SameInstrumentTakesTextsAndNode) {
  auto merged = pxlib::MakePositionRecord();
  auto first = Member("cu1801", 1, 2);
  auto second = Member("cu1801", 2, 3);
  pxlib::future::MergePosition(*merged, *first, true);
  pxlib::future::MergePosition(*merged, *second, true);
  EXPECT_EQ(merged->user_key, "8001");
  EXPECT_EQ(merged->investor_id, "inv");
  EXPECT_EQ(merged->symbol, "SHFE.cu1801");
  EXPECT_EQ(merged->instrument, second->instrument);
  EXPECT_EQ(merged->long_a.volume_today, 5);
  EXPECT_EQ(merged->long_a.direction, 0);
  EXPECT_EQ(merged->short_b.hedge_code, 2);
  // Not merged: a merged record keeps the new record's values.
  EXPECT_TRUE(std::isnan(merged->last_price));
  EXPECT_EQ(merged->unit_id, 0);
}

// The instrument ids disagree, so instrument_id and symbol become "-", while the shared exchange
// stays "SHFE". The node kept is the first record's node, unlike the same-instrument case.
TEST(MergePosition, SeveralInstrumentsKeepTheFirstNode) {
  auto merged = pxlib::MakePositionRecord();
  auto first = Member("cu1801", 1, 2);
  auto second = Member("cu1805", 1, 3);
  pxlib::future::MergePosition(*merged, *first, true);
  pxlib::future::MergePosition(*merged, *second, true);
  EXPECT_EQ(merged->instrument_id, "-");
  EXPECT_EQ(merged->symbol, "-");
  EXPECT_EQ(merged->exchange_id, "SHFE");
  EXPECT_EQ(merged->instrument, first->instrument);
}

}  // namespace
