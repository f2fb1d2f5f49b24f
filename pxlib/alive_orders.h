// What both trading engines do alike with their ALIVE orders: find one by account and id, cancel it, keep them by
// key and per symbol by price, match those the quotes can fill and end them all with the trading day.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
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

/// Where an ALIVE order waits: with the orders a match always looks at (market and immediate-or-cancel orders,
/// which fill or end at their first match), or among its symbol's buys or sells at its limit price.
struct RestingPlace {
  bool every_match = false;
  bool buy = false;
  double limit_price = 0;
};

/// The ALIVE orders of an engine, as entries of its order map ("key|order id" to order; a map never moves its
/// entries, and an entry stays in it while its order is ALIVE). Per symbol the resting limit orders are kept by
/// price, so that a match looks only at the orders its symbol's best prices cross.
/// `Traits` gives `static std::string Symbol(const Order&)` and `static RestingPlace PlaceOf(const Order&)`, both
/// fixed for as long as the order is ALIVE.
template <class Order, class Traits>
class AliveOrders {
 public:
  using Entry = std::pair<const std::string, Order>;

  /// Note that the order of `entry` became ALIVE.
  void Add(Entry& entry) {
    if (!alive_.insert(&entry).second) return;
    const RestingPlace place = Traits::PlaceOf(entry.second);
    Book& book = books_[Traits::Symbol(entry.second)];
    if (place.every_match) {
      book.every_match.insert(&entry);
    } else {
      (place.buy ? book.buys : book.sells).emplace(place.limit_price, &entry);
    }
  }
  /// Note that the order of `entry` stopped being ALIVE; return false when it was not noted as ALIVE.
  bool Remove(Entry& entry) {
    if (alive_.erase(&entry) == 0) return false;
    const RestingPlace place = Traits::PlaceOf(entry.second);
    const auto book = books_.find(Traits::Symbol(entry.second));
    if (place.every_match) {
      book->second.every_match.erase(&entry);
    } else {
      (place.buy ? book->second.buys : book->second.sells).erase({place.limit_price, &entry});
    }
    if (book->second.empty()) books_.erase(book);
    return true;
  }
  /// The number of ALIVE orders.
  size_t size() const { return alive_.size(); }

  /// Call `match(order)`, in key order, for every ALIVE order accepted before run `run` that a match must look at:
  /// the market and immediate-or-cancel orders, and the limit buys priced at or above their symbol's ask and the
  /// limit sells at or below its bid, `best(symbol)` giving {ask, bid} (NaN for a price there is none of). An
  /// order accepted in run `run` waits for the next one. `match` may end the order it is given, and only that one.
  template <class Best, class MatchOne>
  void Match(uint64_t run, Best&& best, MatchOne&& match) {
    std::vector<Entry*>& due = due_;
    due.clear();
    for (const auto& [symbol, book] : books_) {
      due.insert(due.end(), book.every_match.begin(), book.every_match.end());
      const std::pair<double, double> prices = best(symbol);
      const double ask = prices.first;
      const double bid = prices.second;
      if (!std::isnan(ask)) {
        for (auto it = book.buys.rbegin(); it != book.buys.rend() && it->first >= ask; ++it) due.push_back(it->second);
      }
      if (!std::isnan(bid)) {
        for (auto it = book.sells.begin(); it != book.sells.end() && it->first <= bid; ++it) due.push_back(it->second);
      }
    }
    // The fills of one match come in key order over every symbol, whichever book an order rests in.
    std::sort(due.begin(), due.end(), KeyLess());
    for (Entry* entry : due) {
      if (entry->second.insert_run < run) match(entry->second);
    }
    due.clear();
  }

  /// End every ALIVE order at the close of the trading day with `finish(order, text)`, in key order.
  template <class Finish>
  void FinishAtDayEnd(Finish&& finish) {
    // Finishing an order takes it out of the set: walk a copy, in key order.
    std::vector<Entry*> entries(alive_.begin(), alive_.end());
    std::sort(entries.begin(), entries.end(), KeyLess());
    for (Entry* entry : entries) finish(entry->second, "交易日结束, 委托已撤销");
  }

 private:
  struct KeyLess {
    bool operator()(const Entry* a, const Entry* b) const { return a->first < b->first; }
  };
  using Priced = std::pair<double, Entry*>;
  // By price; orders of one price in any fixed order, since a match sorts what it takes by key.
  struct PriceLess {
    bool operator()(const Priced& a, const Priced& b) const {
      return a.first < b.first || (a.first == b.first && std::less<Entry*>()(a.second, b.second));
    }
  };
  // A symbol's ALIVE orders: limit buys and sells by price, and the orders every match looks at.
  struct Book {
    std::set<Priced, PriceLess> buys;
    std::set<Priced, PriceLess> sells;
    std::set<Entry*> every_match;

    bool empty() const { return buys.empty() && sells.empty() && every_match.empty(); }
  };

  // Every ALIVE order; key order is needed only for what a match takes and at the day's end, so an order's entry and
  // exit spare the key comparisons of an ordered set.
  std::unordered_set<Entry*> alive_;
  std::map<std::string, Book> books_;  // symbols with an ALIVE order only
  std::vector<Entry*> due_;            // a match's orders, kept for its room
};

}  // namespace pxlib::standin
