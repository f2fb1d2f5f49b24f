/*
 * Derives the texts and figures that the securities position, order and trade views show, reading
 * each node's current record (the order status may read the second snapshot instead). An absent
 * node or record never fails: each function falls back to a fixed answer such as "BUY", "LIMIT",
 * "ALIVE", 0 or whatever RecordJsonTextOrEmpty gives for a null record.
 */
#include "objects/security_views.h"

#include <limits>

#include "core/record_json.h"
#include "core/trading_codes.h"
#include "objects/order_view.h"

namespace VxSdk2 {

std::string GetSecurityPositionSymbol(const pxlib::security::Position& record) {
  return record.exchange_id + "." + record.instrument_id;
}

std::string SecurityPositionRepr(const SecurityPositionNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

std::string SecurityOrderDirection(const SecurityOrderNode& node) {
  const auto record = CurrentOf(node);
  // The missing record is tested first, so it reads as a buy; any code other than kBuy reads
  // "SELL".
  return !record || record->direction == pxlib::security::kBuy ? "BUY" : "SELL";
}

std::string SecurityOrderPriceType(const SecurityOrderNode& node) {
  const auto record = CurrentOf(node);
  // Only a present record priced as market gives "ANY"; every other case, absence included, is
  // "LIMIT".
  return record && record->price_type == pxlib::security::kPriceMarket ? "ANY" : "LIMIT";
}

std::string SecurityOrderStatus(const SecurityOrderNode& node) {
  const auto record = CurrentOf(node);
  return record ? OrderStatusName(record->status) : "ALIVE";
}

std::string SecurityOrderSnapshotStatus(const SecurityOrderNode& node, bool second) {
  // With `second` false this reads the current record, not the first snapshot.
  const auto record = second ? SnapshotOf(node, true) : CurrentOf(node);
  return record ? OrderStatusName(record->status) : "ALIVE";
}

std::string SecurityOrderRepr(const SecurityOrderNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

std::string SecurityTradeDirection(const SecurityTradeNode& node) {
  const auto record = CurrentOf(node);
  return !record || record->direction == pxlib::security::kBuy ? "BUY" : "SELL";
}

std::int64_t SecurityTradeDateTime(const SecurityTradeNode& node) {
  const auto record = CurrentOf(node);
  return record ? record->trade_date_time : 0;
}

double SecurityTradeBalance(const pxlib::security::Trade& record) {
  // A trade of kInvalidDirection has no amount; every other non-buy code is treated as a sell.
  if (record.direction == pxlib::security::kInvalidDirection) return std::numeric_limits<double>::quiet_NaN();
  const double amount = static_cast<double>(record.volume) * record.price;
  // E.g. volume 100, price 10.5, fee 5: a buy gives 1055, a sell 1045.
  return record.direction == pxlib::security::kBuy ? record.fee + amount : amount - record.fee;
}

std::string SecurityTradeRepr(const SecurityTradeNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

}  // namespace VxSdk2
