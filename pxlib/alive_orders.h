// What both trading engines do alike with their ALIVE orders: find one by account and id, cancel it, and walk them
// all to match or to end the trading day.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/trading_codes.h"
#include "pxlib/trading_model.h"

namespace pxlib::standin {

/// Return the refusal of a cancel of a finished order.
inline TradeOutcome FinishedOrderRefusal(const std::string& order_id) {
  return {kBusinessRefusal, "委托单已完成, 无法撤单: " + order_id};
}

/// Cancel the ALIVE order `order_id` of account `key` with `finish(order, text)`; an order the account does not
/// have (code 3), or one already finished, is refused with a text naming it.
template <class OrderMap, class Finish>
TradeOutcome CancelAliveOrder(OrderMap& orders, const std::string& key, const std::string& order_id,
                              Finish&& finish) {
  const auto it = orders.find(OrderKeyOf(key, order_id));
  if (it == orders.end()) return {kNotFound, "委托单不存在: " + order_id};
  if (it->second.status != future::kOrderAlive) return FinishedOrderRefusal(order_id);
  finish(it->second, "已撤单");
  return {};
}

/// Call `match(order)` for every ALIVE order (keys in `alive`, orders in `orders`) accepted before run `run`, in
/// key order. An order accepted in this run waits for the next one.
template <class OrderMap, class Match>
void MatchAliveOrders(const std::set<std::string>& alive, OrderMap& orders, uint64_t run, Match&& match) {
  // Fills and expiries leave the alive set while it is walked: walk a copy.
  const std::vector<std::string> keys(alive.begin(), alive.end());
  for (const std::string& order_key : keys) {
    auto& order = orders.at(order_key);
    if (order.insert_run < run) match(order);
  }
}

/// End every ALIVE order at the close of the trading day with `finish(order, text)`.
template <class OrderMap, class Finish>
void FinishAliveOrdersAtDayEnd(const std::set<std::string>& alive, OrderMap& orders, Finish&& finish) {
  // Finishing an order takes it out of the alive set: walk a copy.
  const std::vector<std::string> keys(alive.begin(), alive.end());
  for (const std::string& order_key : keys) finish(orders.at(order_key), "交易日结束, 委托已撤销");
}

}  // namespace pxlib::standin
