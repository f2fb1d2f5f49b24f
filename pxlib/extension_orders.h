// What target-position agents and market makers share: reading an account's hands and orders from the tables,
// and sending limit orders and cancels through the api object like any client does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/future_records.h"
#include "core/node_db.h"
#include "pxlib/extension.h"

namespace pxlib::standin {

/// Hands of one side (long or short) of a position, and how many of them no order holds.
struct SideHands {
  int32_t today = 0;
  int32_t his = 0;
  int32_t free_today = 0;
  int32_t free_his = 0;

  int32_t Total() const { return today + his; }
};

/// Both sides of an account's position in one symbol under one unit; zero when there is no record.
struct PositionHands {
  SideHands long_side;
  SideHands short_side;

  int32_t Net() const { return long_side.Total() - short_side.Total(); }
};

/// Read the current position of (key, unit, symbol).
PositionHands ReadHands(const NodeDb& db, const std::string& key, int32_t unit, const std::string& symbol);

/// Return the current record of the order `order_id` of account `key`, or null.
std::shared_ptr<const future::Order> CurrentOrder(const NodeDb& db, const std::string& key, const std::string& order_id);

/// A limit order (good for the day) as an extension sends it.
struct LimitOrder {
  std::string symbol;  ///< exchange id, ".", instrument id
  int32_t direction = future::kBuy;
  int32_t offset = future::kOpen;
  int32_t volume = 0;
  double price = 0;
};

/// Send a limit order of account `key` in `unit`; the returned command tells how it went.
std::shared_ptr<future::InsertOrder> SendLimitOrder(CommandSink& commands, const std::string& key, int32_t unit,
                                                    const LimitOrder& order);

/// Send a cancel of the order `order_id` of account `key`.
std::shared_ptr<future::CancelOrder> SendCancel(CommandSink& commands, const std::string& key,
                                                const std::string& order_id);

/// Tell whether two prices are the same price (up to rounding).
bool SamePrice(double a, double b);

}  // namespace pxlib::standin
