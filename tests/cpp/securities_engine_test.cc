// Securities engine: order checks, fills at the opposite price, fees, frozen shares and funds.
#include "pxlib/securities_engine.h"

#include <gtest/gtest.h>

namespace pxlib::standin {
namespace {

// Every test starts from this quote, with one cent between bid and ask and the last price at the
// bid, so buys fill at 7.01 and market values use 7.00.
QuoteState Bank() {
  QuoteState q;
  q.exchange_id = "SSE";
  q.instrument_id = "600000";
  q.ins_class = md::kClassStock;
  q.trading_day = "20240305";
  q.ask_price1 = 7.01;
  q.bid_price1 = 7.00;
  q.last_price = 7.00;
  return q;
}

// Market orders below pass price_type 1 with a NaN price, while the default 0 needs a real limit
// price, as the NaN refusal shows.
StockOrderRequest Order(int32_t direction, int32_t volume, double price, int32_t price_type = 0) {
  StockOrderRequest r;
  r.exchange_id = "SSE";
  r.instrument_id = "600000";
  r.direction = direction;
  r.volume = volume;
  r.limit_price = price;
  r.price_type = price_type;
  return r;
}

class StockFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Every fixture test works on this one account, which has 100000 in funds and no shares, with
    // the quote already known so orders on that instrument are accepted.
    engine_.Login("alice-sim-securities", 100'000, true);
    engine_.UpdateQuote(Bank());
  }
  TradeOutcome Insert(const StockOrderRequest& r, std::string* id) {
    return engine_.InsertOrder("alice-sim-securities", r, 1, run_, id);
  }
  // The pre-increment gives each matching pass a new run number; orders inserted before the call
  // carry the smaller number passed to Insert.
  void NextRun() { engine_.Match(++run_, 2); }

  SecuritiesEngine engine_;
  uint64_t run_ = 1;
};

TEST_F(StockFixture, RefusalsWithAndWithoutRecord) {
  std::string id;
  // No record: bad direction, volume, price, instrument.
  EXPECT_EQ(Insert(Order(security::kInvalidDirection, 100, 7), &id).code, kArgumentRefused);
  // An argument refusal leaves no order behind, so nothing can be found under the returned id.
  EXPECT_EQ(engine_.FindOrder("alice-sim-securities", id), nullptr);
  EXPECT_EQ(Insert(Order(security::kBuy, 0, 7), &id).code, kArgumentRefused);
  EXPECT_EQ(Insert(Order(security::kBuy, 100, kNaN), &id).code, kArgumentRefused);
  StockOrderRequest unknown = Order(security::kBuy, 100, 7);
  unknown.instrument_id = "999999";
  EXPECT_EQ(Insert(unknown, &id).code, kNotFound);
  // Record: buying beyond the money, selling shares not held.
  EXPECT_EQ(Insert(Order(security::kBuy, 100'000, 7.01), &id).code, kBusinessRefusal);
  EXPECT_EQ(engine_.FindOrder("alice-sim-securities", id)->status_msg, "可用资金不足");
  // The account holds no shares yet, so the sell is refused and its record is kept in the finished
  // state.
  EXPECT_EQ(Insert(Order(security::kSell, 100, 7.0), &id).code, kBusinessRefusal);
  EXPECT_EQ(engine_.FindOrder("alice-sim-securities", id)->status, security::kOrderFinished);
}

TEST_F(StockFixture, BuyThenSellWithMinimumAndProportionalFees) {
  std::string id;
  // The 7.05 limit is above the ask, so the next match fills the order at 7.01.
  ASSERT_EQ(Insert(Order(security::kBuy, 1000, 7.05), &id).code, kNoError);
  NextRun();
  StockFundsState after_buy = engine_.Funds("alice-sim-securities");
  // 7010 at the ask; fee max(5, 2.103) = 5.
  EXPECT_DOUBLE_EQ(after_buy.available, 100'000 - 7010 - 5);
  // Market value uses the last price: 1000 × 7.00 = 7000, while the cost was 7010 plus the 5 fee,
  // so hold profit is −15.
  EXPECT_DOUBLE_EQ(after_buy.market_value, 7000);
  EXPECT_DOUBLE_EQ(after_buy.hold_profit, 7000 - 7015);

  // Shares under an ALIVE sell are frozen.
  ASSERT_EQ(Insert(Order(security::kSell, 600, 7.5), &id).code, kNoError);
  std::string second;
  // Only 400 shares remain unfrozen, so a sell of 500 is refused; cancelling the resting sell then
  // frees all 1000 for the market sell.
  EXPECT_EQ(Insert(Order(security::kSell, 500, 7.0), &second).code, kBusinessRefusal);
  EXPECT_EQ(engine_.CancelOrder("alice-sim-securities", id).code, kNoError);

  // A market sell fills at the bid.
  ASSERT_EQ(Insert(Order(security::kSell, 1000, kNaN, 1), &id).code, kNoError);
  NextRun();
  EXPECT_EQ(engine_.FindPosition("alice-sim-securities", "SSE.600000")->volume, 0);
  StockChanges changes = engine_.TakeChanges();
  ASSERT_EQ(changes.trades.size(), 2u);
  // The second trade is the sell: 1000 × 7.00 = 7000 in proceeds, with fee max(5, 2.1) = 5.
  EXPECT_DOUBLE_EQ(changes.trades[1].price, 7.00);
  EXPECT_DOUBLE_EQ(changes.trades[1].fee, 5);
  // Every state comes once however often it changed (four orders, one position, one funds record); then nothing.
  EXPECT_EQ(changes.orders.size(), 4u);
  EXPECT_EQ(changes.positions.size(), 1u);
  EXPECT_EQ(changes.funds.size(), 1u);
  EXPECT_TRUE(engine_.TakeChanges().empty());
  // 100000 − 7015 + 7000 − 5 = 99980: the round trip lost the one-cent price step and both minimum
  // fees.
  EXPECT_DOUBLE_EQ(engine_.Funds("alice-sim-securities").available, 100'000 - 7015 + 7000 - 5);
  // Above the minimum the fee is proportional: 100000 gives 30, the same rate that gave 2.103 for
  // 7010.
  EXPECT_DOUBLE_EQ(SecuritiesEngine::Fee(100'000), 30);
}

TEST_F(StockFixture, MarketOrderWithoutOppositePriceEndsFinished) {
  QuoteState empty = Bank();
  // With no ask there is no opposite price for a market buy to fill at.
  empty.ask_price1 = kNaN;
  engine_.UpdateQuote(empty);
  std::string id;
  // The order is still accepted at insertion; only the match ends it.
  ASSERT_EQ(Insert(Order(security::kBuy, 100, kNaN, 1), &id).code, kNoError);
  NextRun();
  const StockOrderState* order = engine_.FindOrder("alice-sim-securities", id);
  EXPECT_EQ(order->status, security::kOrderFinished);
  // Nothing traded, and the freeze taken at insertion is fully released, as the available funds
  // show.
  EXPECT_EQ(order->volume_left, 100);
  EXPECT_DOUBLE_EQ(engine_.Funds("alice-sim-securities").available, 100'000);
}

TEST_F(StockFixture, FundsCountOnlyTheAccountsOwnOrdersAndPositionsAndFollowTheirQuotes) {
  // A second account trading its own instrument checks that one account's orders and quotes never
  // show up in the other's funds.
  engine_.Login("bob-sim-securities", 50'000, true);
  QuoteState other = Bank();
  other.instrument_id = "600036";
  other.ask_price1 = 30.01;
  other.bid_price1 = other.last_price = 30.00;
  engine_.UpdateQuote(other);
  std::string alice_buy;
  std::string alice_open;
  std::string bob_buy;
  // At insertion the freeze uses the limit price: 1000 × 7.05 = 7050 plus a 5 fee, and 100 × 6.0 =
  // 600 plus a 5 fee, which leaves 92340.
  ASSERT_EQ(Insert(Order(security::kBuy, 1000, 7.05), &alice_buy).code, kNoError);
  ASSERT_EQ(Insert(Order(security::kBuy, 100, 6.0), &alice_open).code, kNoError);  // below the ask: stays ALIVE
  StockOrderRequest bob = Order(security::kBuy, 100, 30.5);
  bob.instrument_id = "600036";
  // The other account freezes 3050 plus a 5 fee (0.915 is below the minimum) from its own 50000
  // only.
  ASSERT_EQ(engine_.InsertOrder("bob-sim-securities", bob, 1, run_, &bob_buy).code, kNoError);
  EXPECT_DOUBLE_EQ(engine_.Funds("alice-sim-securities").available, 100'000 - 7050 - 5 - 600 - 5);
  EXPECT_DOUBLE_EQ(engine_.Funds("bob-sim-securities").available, 50'000 - 3050 - 5);

  NextRun();
  EXPECT_EQ(engine_.FindOrder("alice-sim-securities", alice_open)->status, security::kOrderAlive);
  StockFundsState alice = engine_.Funds("alice-sim-securities");
  // Filling at the 7.01 ask instead of the 7.05 limit returns 40 of the freeze; the 600 and 5 for
  // the resting order stay frozen.
  EXPECT_DOUBLE_EQ(alice.available, 100'000 - 7010 - 5 - 600 - 5);
  EXPECT_DOUBLE_EQ(alice.buy_frozen_balance, 600);
  EXPECT_DOUBLE_EQ(alice.market_value, 7000);
  StockFundsState bob_funds = engine_.Funds("bob-sim-securities");
  // This buy filled at 30.01, so nothing stays frozen, and market value uses the last price of
  // 30.00.
  EXPECT_DOUBLE_EQ(bob_funds.buy_frozen_balance, 0);
  EXPECT_DOUBLE_EQ(bob_funds.market_value, 3000);
  // Draining the changes here leaves the next take holding only what the quote update caused.
  engine_.TakeChanges();

  // A quote of one symbol revalues its holders only; a quote of a symbol nobody holds changes nothing.
  QuoteState up = Bank();
  up.last_price = 7.50;
  engine_.UpdateQuote(up);
  StockChanges changes = engine_.TakeChanges();
  ASSERT_EQ(changes.positions.size(), 1u);
  // The position change carries the key of the owning account.
  EXPECT_EQ(changes.positions[0].key, "alice-sim-securities");
  EXPECT_DOUBLE_EQ(changes.positions[0].market_value, 7500);
  ASSERT_EQ(changes.funds.size(), 1u);
  EXPECT_DOUBLE_EQ(changes.funds[0].market_value, 7500);
  // 92380 available, plus the 605 still frozen, plus 7500 of shares gives 100485, so frozen
  // amounts count toward the asset.
  EXPECT_DOUBLE_EQ(changes.funds[0].asset, 100'000 - 7015 + 7500);
  QuoteState unheld = Bank();
  unheld.instrument_id = "601398";
  unheld.last_price = 5.0;
  engine_.UpdateQuote(unheld);
  // No account holds that instrument, so the quote leaves no pending change.
  EXPECT_FALSE(engine_.HasChanges());
  EXPECT_TRUE(engine_.TakeChanges().empty());

  // The end of the day finishes the ALIVE order and frees its money.
  engine_.Settle("20240305");
  EXPECT_EQ(engine_.FindOrder("alice-sim-securities", alice_open)->status, security::kOrderFinished);
  EXPECT_DOUBLE_EQ(engine_.Funds("alice-sim-securities").buy_frozen_balance, 0);
  // Releasing the 605 leaves only the filled buy's 7015 spent.
  EXPECT_DOUBLE_EQ(engine_.Funds("alice-sim-securities").available, 100'000 - 7015);
}

// The frozen figures are the resting orders' own, not a running total's: cancelling one of two resting buys
// leaves exactly the other's freeze, so do thousands of entries and cancels with one order always resting, and
// nothing resting frees every cent.
TEST_F(StockFixture, FrozenFundsAreExactlyWhatTheRestingOrdersHold) {
  const std::string key = "alice-sim-securities";
  QuoteState quote = Bank();
  // The ask sits above every price used below, so none of these buys fill and each one stays
  // resting with its freeze.
  quote.ask_price1 = 7.08;  // every buy below rests
  quote.bid_price1 = 7.07;
  engine_.UpdateQuote(quote);
  const auto expect_resting_only = [&](const std::string& id, const std::string& when) {
    const StockOrderState* order = engine_.FindOrder(key, id);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->status, security::kOrderAlive);
    const StockFundsState funds = engine_.Funds(key);
    // The exact comparison is deliberate: fees such as 2400 × 7.06 × 0.0003 = 5.0832 are
    // fractional, so any drift from repeatedly adding and subtracting them would show here.
    EXPECT_EQ(funds.buy_frozen_fee, order->frozen_fee) << when << ", off by " << funds.buy_frozen_fee - order->frozen_fee;
    EXPECT_EQ(funds.buy_frozen_balance, order->frozen_balance)
        << when << ", off by " << funds.buy_frozen_balance - order->frozen_balance;
  };
  std::string first, resting;
  ASSERT_EQ(Insert(Order(security::kBuy, 2400, 7.06), &first).code, kNoError);
  ASSERT_EQ(Insert(Order(security::kBuy, 2800, 7.06), &resting).code, kNoError);
  // With two buys resting, cancelling one must leave the funds equal to the other's freeze alone.
  ASSERT_EQ(engine_.CancelOrder(key, first).code, kNoError);
  expect_resting_only(resting, "after the first cancel");

  for (int cycle = 0; cycle < 3000; ++cycle) {
    // Volumes run from 100 to 5000 shares and prices from 7.06 down to 7.00, so the freezes keep
    // changing; for example, cycle 1 gives 100 × (1 + 37) = 3800 shares at 7.05.
    const int32_t volume = 100 * (1 + (cycle * 37) % 50);
    const double price = 7.06 - 0.01 * (cycle % 7);
    std::string next;
    // The new order is inserted before the old one is cancelled, so two orders rest at once; at
    // most 2 × 5000 × 7.06 = 70600 plus fees, within the 100000, so no insert is refused.
    ASSERT_EQ(Insert(Order(security::kBuy, volume, price), &next).code, kNoError);
    ASSERT_EQ(engine_.CancelOrder(key, resting).code, kNoError);
    resting = next;
  }
  expect_resting_only(resting, "after 3000 cycles");

  ASSERT_EQ(engine_.CancelOrder(key, resting).code, kNoError);
  const StockFundsState funds = engine_.Funds(key);
  EXPECT_EQ(funds.buy_frozen_fee, 0.0);
  EXPECT_EQ(funds.buy_frozen_balance, 0.0);
  // After the last cancel every cent is back, compared exactly.
  EXPECT_EQ(funds.available, 100'000);
}

TEST(StockRouting, SoleAccountOnlyWhenThereIsExactlyOne) {
  SecuritiesEngine engine;
  // With no account logged in, there is no sole account.
  EXPECT_EQ(engine.SoleAccount(), "");
  engine.Login("a-sim-securities", 1, true);
  EXPECT_EQ(engine.SoleAccount(), "a-sim-securities");
  engine.Login("b-sim-securities", 1, true);
  // A second login makes the choice ambiguous, so no key is returned again.
  EXPECT_EQ(engine.SoleAccount(), "");
}

}  // namespace
}  // namespace pxlib::standin
