/*
 * Reads an account's position and orders from the node tables and builds the commands that
 * target-position agents and market makers send. `ReadHands` and `CurrentOrder` only read records,
 * and they yield zero hands or null when no record exists. `SendLimitOrder` and `SendCancel` fill
 * a command and hand it to the `CommandSink`, which handles it at once, so the returned command
 * already carries its status, error and order id. `SamePrice` compares prices with a relative
 * tolerance.
 */
#include "pxlib/extension_orders.h"

#include <algorithm>
#include <cmath>

#include "pxlib/futures_engine.h"
#include "pxlib/futures_model.h"

namespace pxlib::standin {
namespace {

SideHands HandsOf(const future::PositionSide& side) {
  SideHands hands;
  hands.today = side.volume_today;
  hands.his = side.volume_his;
  // Free hands are clamped at zero, so 3 held today with 5 frozen reads 0 free rather than -2.
  hands.free_today = std::max(side.volume_today - side.volume_frozen_today, 0);
  hands.free_his = std::max(side.volume_his - side.volume_frozen_his, 0);
  return hands;
}

}  // namespace

PositionHands ReadHands(const NodeDb& db, const std::string& key, int32_t unit, const std::string& symbol) {
  PositionHands hands;
  const auto node = db.GetNode<future::Position>(PositionKeyOf(key, unit, symbol));
  // A missing node, or a node with no current record, leaves every count at zero, so `Net` reads
  // 0.
  if (!node || !node->current) return hands;
  hands.long_side = HandsOf(node->current->long_a);
  hands.short_side = HandsOf(node->current->short_a);
  return hands;
}

std::shared_ptr<const future::Order> CurrentOrder(const NodeDb& db, const std::string& key,
                                                  const std::string& order_id) {
  // Order nodes are looked up under "key|order_id".
  const auto node = db.GetNode<future::Order>(key + "|" + order_id);
  return node ? node->current : nullptr;
}

std::shared_ptr<future::InsertOrder> SendLimitOrder(CommandSink& commands, const std::string& key, int32_t unit,
                                                    const LimitOrder& order) {
  auto insert = std::make_shared<future::InsertOrder>(key);
  // The symbol is split at its first dot: "SHFE.cu2405" gives exchange "SHFE" and instrument
  // "cu2405". With no dot, the whole symbol becomes the exchange id and the instrument id stays
  // empty.
  const auto dot = order.symbol.find('.');
  insert->exchange_id = order.symbol.substr(0, dot);
  insert->instrument_id = dot == std::string::npos ? std::string() : order.symbol.substr(dot + 1);
  insert->direction = order.direction;
  insert->offset = order.offset;
  insert->volume = order.volume;
  insert->price_type = future::kPriceLimit;
  insert->limit_price = order.price;
  insert->time_condition = future::kTimeGfd;
  insert->unit_id = unit;
  commands.Send(insert);
  return insert;
}

std::shared_ptr<future::CancelOrder> SendCancel(CommandSink& commands, const std::string& key,
                                                const std::string& order_id) {
  auto cancel = std::make_shared<future::CancelOrder>(key);
  cancel->order_id = order_id;
  commands.Send(cancel);
  return cancel;
}

bool SamePrice(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

}  // namespace pxlib::standin
