/*
 * Derives the computed values of the Order and Trade views from futures nodes. Most read the
 * current record; the repr functions read the first snapshot, and OrderSnapshotStatus may read the
 * second. Code fields become names through CurrentCodeName, and status codes through
 * OrderStatusName.
 */
#include "objects/order_view.h"

#include <stdexcept>

#include "core/enum_names.h"
#include "core/record_json.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace {

// Takes a member pointer to one int32 code so that all seven name getters share one null check; it
// returns "" when there is no current record.
template <typename T, typename Table>
std::string CurrentCodeName(const NodePtr<T>& node, std::int32_t T::*code, const Table& names) {
  const auto record = CurrentOf(node);
  return record ? EnumNameOf(names, (*record).*code) : std::string();
}

}  // namespace

// Only the two futures status constants are named; any other code gets kUnknownOrderStatus, not
// "".
std::string OrderStatusName(std::int32_t code) {
  switch (code) {
    case pxlib::future::kOrderAlive:
      return "ALIVE";
    case pxlib::future::kOrderFinished:
      return "FINISHED";
    default:
      return kUnknownOrderStatus;
  }
}

std::string OrderKey(const OrderNode& node) {
  const auto record = CurrentOf(node);
  if (!record) return {};
  return record->user_key + "|" + std::to_string(record->unit_id) + "|" + record->order_id;
}

std::string OrderDirection(const OrderNode& node) {
  return CurrentCodeName(node, &pxlib::future::Order::direction, DirectionNames);
}
std::string OrderOffset(const OrderNode& node) {
  return CurrentCodeName(node, &pxlib::future::Order::offset, OffsetNames);
}
std::string OrderPriceType(const OrderNode& node) {
  return CurrentCodeName(node, &pxlib::future::Order::price_type, PriceTypeNames);
}
std::string OrderVolumeCondition(const OrderNode& node) {
  return CurrentCodeName(node, &pxlib::future::Order::volume_condition, VolumeConditionNames);
}
std::string OrderTimeCondition(const OrderNode& node) {
  return CurrentCodeName(node, &pxlib::future::Order::time_condition, TimeConditionNames);
}

std::string OrderStatus(const OrderNode& node) {
  const auto record = CurrentOf(node);
  return record ? OrderStatusName(record->status) : std::string();
}

std::string OrderSnapshotStatus(const OrderNode& node, bool second) {
  // The condition parses as (second && node), and the node check keeps the dereference off null.
  // For example, if second is true but the second snapshot is null, the next line uses the current
  // record; if that is absent too, the result is "ALIVE", while OrderStatus returns "".
  RecordPtr<pxlib::future::Order> record = second && node ? node->second_snapshot : nullptr;
  if (!record) record = CurrentOf(node);
  return record ? OrderStatusName(record->status) : "ALIVE";
}

bool OrderIsDead(const OrderNode& node) {
  const auto record = CurrentOf(node);
  return record && record->status == pxlib::future::kOrderFinished;
}

bool OrderIsOnline(const OrderNode& node) {
  const auto record = CurrentOf(node);
  // An alive order with an empty exchange order id is neither online nor dead.
  return record && record->status == pxlib::future::kOrderAlive && !record->exchange_order_id.empty();
}

bool OrderIsError(const OrderNode& node) {
  const auto record = CurrentOf(node);
  // A finished order that has an exchange order id is dead but not an error.
  return record && record->status == pxlib::future::kOrderFinished && record->exchange_order_id.empty();
}

std::string OrderRepr(const OrderNode& node) { return RecordJsonTextOrEmpty(FirstSnapshotOf(node)); }

std::string TradeDirection(const TradeNode& node) {
  return CurrentCodeName(node, &pxlib::future::Trade::direction, DirectionNames);
}
std::string TradeOffset(const TradeNode& node) {
  return CurrentCodeName(node, &pxlib::future::Trade::offset, OffsetNames);
}

std::int64_t TradeDateTime(const TradeNode& node) {
  const auto record = CurrentOf(node);
  return record ? record->trade_date_time : 0;
}

std::string TradeItem(const TradeNode& node, const std::string& key) {
  // The key is matched before the record is fetched, so an unknown name throws even when the node
  // has no current record.
  std::string pxlib::future::Trade::*field = nullptr;
  if (key == "order_id") {
    field = &pxlib::future::Trade::order_id;
  } else if (key == "trade_id" || key == "exchange_trade_id") {
    field = &pxlib::future::Trade::exchange_trade_id;
  } else if (key == "exchange_id") {
    field = &pxlib::future::Trade::exchange_id;
  } else if (key == "instrument_id") {
    field = &pxlib::future::Trade::instrument_id;
  } else {
    throw std::invalid_argument("field not existed.");
  }
  const auto record = CurrentOf(node);
  return record ? (*record).*field : std::string();
}

std::string TradeRepr(const TradeNode& node) { return RecordJsonTextOrEmpty(FirstSnapshotOf(node)); }

}  // namespace VxSdk2
