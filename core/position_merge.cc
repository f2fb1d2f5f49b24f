/*
 * Builds the text keys of futures position records and merges one position record into another,
 * adding or taking away its values. MergePosition runs MergePositionSide over each of the four
 * side blocks, then MergeTextField over five text fields, and last decides which instrument node
 * the merged record keeps.
 */
#include "core/position_merge.h"

#include <cmath>

#include "core/trading_codes.h"

namespace pxlib::future {
namespace {

// Prices within this distance of zero count as "no price".
constexpr double kPriceEpsilon = 1e-5;

}  // namespace

std::string GetPositionSymbol(const Position& position) {
  return position.exchange_id + "." + position.instrument_id;
}

std::string GetPositionKey(const Position& position) {
  // For example, user key "u", unit 3, exchange "X" and instrument "Y" give "u|3|X.Y".
  return position.user_key + "|" + std::to_string(position.unit_id) + "|" + GetPositionSymbol(position);
}

void InitPositionSide(PositionSide& side) {
  side = PositionSide{};
  side.direction = kInvalidDirection;  // nothing has set the block yet
}

void MergeTextField(std::string& destination, const std::string& other) {
  if (destination.empty()) {
    destination = other;
  } else if (destination != other && destination != "-") {
    // Once a field reads "-" it stays "-": merging "a" with "b" gives "-", and merging that result
    // with "a" keeps "-".
    destination = "-";
  }
}

void MergePositionSide(PositionSide& d, const PositionSide& o, bool add) {
  const std::int32_t sign = add ? 1 : -1;
  const std::int32_t held_before = d.volume_today + d.volume_his;
  const std::int32_t held_other = o.volume_today + o.volume_his;
  // Only today and history volumes count as held hands and weight the prices; yesterday and other
  // volumes do not.
  const std::int32_t held_after = held_before + sign * held_other;

  // Prices are decided from the values before the merge; the position price follows the open price's case.
  if (held_after == 0) {
    // When the merge leaves no hands held, both prices reset to zero, whatever either block
    // carried.
    d.open_price = 0;
    d.position_price = 0;
  } else if (std::isnan(o.open_price) || std::fabs(o.open_price) <= kPriceEpsilon) {
    // The other block carries no price: keep ours.
  } else if (std::fabs(d.open_price) > kPriceEpsilon) {
    const double s_vo = static_cast<double>(sign) * static_cast<double>(held_other);
    const double vd = static_cast<double>(held_before);
    const double v = static_cast<double>(held_after);
    // For example, holding 2 at 100 and adding 3 at 110 gives (330 + 200) / 5 = 106; taking 1 at
    // 110 from 3 at 100 gives (-110 + 300) / 2 = 95.
    d.open_price = (s_vo * o.open_price + vd * d.open_price) / v;
    d.position_price = (s_vo * o.position_price + vd * d.position_price) / v;
  } else {
    // Ours is zero or NaN: take the other's prices.
    d.open_price = sign * o.open_price;
    d.position_price = sign * o.position_price;
  }

  // Every count and amount below is a plain signed sum, so subtracting a member undoes its earlier
  // addition.
  d.volume_yd += sign * o.volume_yd;
  d.volume_today += sign * o.volume_today;
  d.volume_his += sign * o.volume_his;
  d.volume_other += sign * o.volume_other;
  d.volume_frozen_today += sign * o.volume_frozen_today;
  d.volume_frozen_his += sign * o.volume_frozen_his;

  d.float_profit += sign * o.float_profit;
  d.position_profit += sign * o.position_profit;
  d.close_profit += sign * o.close_profit;
  d.margin += sign * o.margin;
  d.market_value += sign * o.market_value;
  d.amount_extra_1 += sign * o.amount_extra_1;
  d.amount_extra_2 += sign * o.amount_extra_2;
}

void MergePosition(Position& d, const Position& o, bool add) {
  MergePositionSide(d.long_a, o.long_a, add);
  MergePositionSide(d.long_b, o.long_b, add);
  MergePositionSide(d.short_a, o.short_a, add);
  MergePositionSide(d.short_b, o.short_b, add);
  MergeTextField(d.user_key, o.user_key);
  MergeTextField(d.exchange_id, o.exchange_id);
  MergeTextField(d.instrument_id, o.instrument_id);
  MergeTextField(d.investor_id, o.investor_id);
  MergeTextField(d.symbol, o.symbol);
  // While all members agree on the symbol, the instrument node follows the most recently merged
  // record.
  if (d.symbol != "-") d.instrument = o.instrument;
}

}  // namespace pxlib::future
