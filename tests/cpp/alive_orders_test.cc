// The engines' ALIVE orders: a match looks at exactly the orders its symbol's best prices cross (and the orders
// every match looks at), in key order, through orders added, cancelled, filled and ended with the day.
#include "pxlib/alive_orders.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace pxlib::standin {
namespace {

struct TestOrder {
  std::string symbol;
  bool every_match = false;
  bool buy = false;
  double price = 0;
  uint64_t insert_run = 0;
};

struct TestTraits {
  static std::string Symbol(const TestOrder& order) { return order.symbol; }
  static RestingPlace PlaceOf(const TestOrder& order) { return {order.every_match, order.buy, order.price}; }
};

using Prices = std::map<std::string, std::pair<double, double>>;  // symbol: {ask, bid}

// An engine's order map and its ALIVE orders. The key of an order is its map key ("account|id").
class AliveOrdersTest : public ::testing::Test {
 protected:
  void Add(const std::string& key, TestOrder order) {
    alive_.Add(*orders_.insert_or_assign(key, std::move(order)).first);
  }
  // Limit buys and sells on two symbols, two of them at one price, a market order, and an account key that sorts
  // before another's only as a whole key ("a-b|" < "a|", though "a" < "a-b").
  void AddBook() {
    Add("a|PX01", {"X", false, true, 100, 1});
    Add("a|PX02", {"X", false, true, 101, 1});
    Add("a|PX03", {"X", false, false, 105, 1});
    Add("a|PX04", {"X", false, false, 103, 1});
    Add("a|PX05", {"X", false, true, 101, 1});
    Add("a-b|PX06", {"Y", false, true, 102, 1});
    Add("a|PX07", {"Y", true, true, kNaN, 1});
  }
  bool Remove(const std::string& key) { return alive_.Remove(*orders_.find(key)); }
  // Match in `run` at `prices`; return the keys of the orders met, in order. `fill` lists those the match ends.
  std::vector<std::string> Match(uint64_t run, const Prices& prices, const std::vector<std::string>& fill = {}) {
    std::vector<std::string> met;
    const auto best = [&](const std::string& symbol) {
      const auto found = prices.find(symbol);
      return found == prices.end() ? std::make_pair(kNaN, kNaN) : found->second;
    };
    alive_.Match(run, best, [&](TestOrder& order) {
      auto& entry = EntryOf(order);
      met.push_back(entry.first);
      if (std::find(fill.begin(), fill.end(), entry.first) != fill.end()) alive_.Remove(entry);
    });
    return met;
  }
  // Return the entry of the order map that holds `order`.
  std::map<std::string, TestOrder>::value_type& EntryOf(const TestOrder& order) {
    return *std::find_if(orders_.begin(), orders_.end(), [&](const auto& entry) { return &entry.second == &order; });
  }

  std::map<std::string, TestOrder> orders_;
  AliveOrders<TestOrder, TestTraits> alive_;
};

using Keys = std::vector<std::string>;

TEST_F(AliveOrdersTest, MeetsTheOrdersTheBestPricesCrossInKeyOrder) {
  AddBook();
  struct Case {
    const char* what;
    Prices prices;
    Keys met;
  };
  const std::vector<Case> cases = {
      {"far from every limit", {{"X", {110, 90}}, {"Y", {110, 90}}}, {"a|PX07"}},
      {"at the limits, both of one price", {{"X", {101, 103}}, {"Y", {102, 90}}},
       {"a-b|PX06", "a|PX02", "a|PX04", "a|PX05", "a|PX07"}},
      {"through every limit", {{"X", {99, 106}}, {"Y", {50, 200}}},
       {"a-b|PX06", "a|PX01", "a|PX02", "a|PX03", "a|PX04", "a|PX05", "a|PX07"}},
      {"no ask or bid", {{"X", {kNaN, kNaN}}, {"Y", {kNaN, 106}}}, {"a|PX07"}},
      {"no quote at all", {}, {"a|PX07"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Match(2, c.prices), c.met) << c.what;
  EXPECT_EQ(alive_.size(), 7u);
}

TEST_F(AliveOrdersTest, OrdersAcceptedInTheRunWaitForTheNext) {
  AddBook();
  Add("a|PX08", {"X", false, true, 104, 2});
  const Prices crossed = {{"X", {101, 90}}};
  EXPECT_EQ(Match(2, crossed), (Keys{"a|PX02", "a|PX05", "a|PX07"}));
  EXPECT_EQ(Match(3, crossed), (Keys{"a|PX02", "a|PX05", "a|PX07", "a|PX08"}));
}

TEST_F(AliveOrdersTest, CancelledAndFilledOrdersLeaveTheirPriceAndOnlyThey) {
  AddBook();
  const Prices crossed = {{"X", {101, 103}}, {"Y", {102, 90}}};
  // A cancel of one of the two buys at 101 leaves the other one there.
  EXPECT_TRUE(Remove("a|PX05"));
  EXPECT_FALSE(Remove("a|PX05"));
  EXPECT_EQ(Match(2, crossed), (Keys{"a-b|PX06", "a|PX02", "a|PX04", "a|PX07"}));
  // Filled orders are gone from the next match; the rest stay.
  EXPECT_EQ(Match(2, crossed, {"a|PX02", "a|PX07", "a-b|PX06"}), (Keys{"a-b|PX06", "a|PX02", "a|PX04", "a|PX07"}));
  EXPECT_EQ(Match(2, {{"X", {99, 106}}, {"Y", {50, 200}}}), (Keys{"a|PX01", "a|PX03", "a|PX04"}));
  EXPECT_EQ(alive_.size(), 3u);
  // A symbol whose orders all left takes a new one.
  Add("a|PX09", {"Y", false, false, 98, 1});
  EXPECT_EQ(Match(2, {{"Y", {50, 98}}}), (Keys{"a|PX09"}));
}

TEST_F(AliveOrdersTest, TheDayEndFinishesEveryOrderInKeyOrder) {
  AddBook();
  EXPECT_TRUE(Remove("a|PX03"));
  Keys finished;
  alive_.FinishAtDayEnd([&](TestOrder& order, const char* text) {
    EXPECT_STREQ(text, "交易日结束, 委托已撤销");
    auto& entry = EntryOf(order);
    finished.push_back(entry.first);
    EXPECT_TRUE(alive_.Remove(entry));
  });
  EXPECT_EQ(finished, (Keys{"a-b|PX06", "a|PX01", "a|PX02", "a|PX04", "a|PX05", "a|PX07"}));
  EXPECT_EQ(alive_.size(), 0u);
  EXPECT_EQ(Match(2, {{"X", {99, 106}}, {"Y", {50, 200}}}), Keys{});
}

}  // namespace
}  // namespace pxlib::standin
