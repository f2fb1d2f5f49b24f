// Futures matching engine: order acceptance and refusal, fills, cancels, funds, positions and settlement.
#include "pxlib/futures_engine.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "core/rapidjson_config.h"

namespace pxlib::standin {
namespace {

// Fixed nanosecond timestamp given to every insert; NextRun matches at kNow plus the run number,
// so each matching run gets a distinct, later time.
constexpr int64_t kNow = 1'709'600'000'000'000'000;

// SHFE future used for most worked numbers: one hand freezes 10000 margin and 5 commission, prices
// move in units of 5 per point, and limit orders above 1000 hands or market orders above 500 hands
// are refused.
QuoteState Copper() {
  QuoteState q;
  q.exchange_id = "SHFE";
  q.instrument_id = "cu2405";
  q.ins_class = md::kClassFuture;
  q.volume_multiple = 5;
  q.margin = 10000;
  q.commission = 5;
  q.trading_day = "20240305";
  q.ask_price1 = 70010;
  q.bid_price1 = 70000;
  q.last_price = 70005;
  q.upper_limit = 80000;
  q.lower_limit = 60000;
  q.max_limit_order_volume = 1000;
  q.max_market_order_volume = 500;
  return q;
}

// DCE future with zero price limits and no largest order volumes set, so only funds bound an order
// on it; multiplier 10, margin 3000 and commission 1.5 per hand.
QuoteState Meal() {
  QuoteState q;
  q.exchange_id = "DCE";
  q.instrument_id = "m2409";
  q.ins_class = md::kClassFuture;
  q.volume_multiple = 10;
  q.margin = 3000;
  q.commission = 1.5;
  q.trading_day = "20240305";
  q.ask_price1 = 3001;
  q.bid_price1 = 3000;
  q.last_price = 3000;
  q.upper_limit = 0;  // no limits known
  q.lower_limit = 0;
  return q;
}

// Builds a day-valid (GFD) limit order on the quote's instrument; callers change individual fields
// of the result for refusal cases.
OrderRequest Limit(const QuoteState& q, int32_t direction, int32_t offset, int32_t volume, double price) {
  OrderRequest r;
  r.exchange_id = q.exchange_id;
  r.instrument_id = q.instrument_id;
  r.direction = direction;
  r.offset = offset;
  r.volume = volume;
  r.price_type = future::kPriceLimit;
  r.limit_price = price;
  r.time_condition = future::kTimeGfd;
  return r;
}

// Starts from a limit order at price 0, then turns it into an any-price, immediate-or-cancel
// order, which the cases expect to fill at the ask or to end cancelled when there is no ask.
OrderRequest Market(const QuoteState& q, int32_t direction, int32_t offset, int32_t volume) {
  OrderRequest r = Limit(q, direction, offset, volume, 0);
  r.price_type = future::kPriceAny;
  r.time_condition = future::kTimeIoc;
  return r;
}

// An engine with one logged-in local simulated account "sim" and two quoted instruments.
class EngineFixture {
 public:
  // The history store is handed to the engine by address, and both instruments are quoted before
  // any order, since an order on an unquoted instrument is refused as not found; the funds tests
  // take the default balance as 10,000,000.
  EngineFixture() : engine_(nullptr, &history_) {
    engine_.Login("sim", 3, FuturesEngine::kDefaultBalance, true);
    engine_.UpdateQuote(Copper());
    engine_.UpdateQuote(Meal());
  }

  // Insert in the current run, then run the matcher in the next one.
  TradeOutcome Insert(const OrderRequest& request, std::string* id) {
    // The order is stamped with kNow and the current run, and OrderCases shows that a Match in
    // that same run leaves it alive.
    return engine_.InsertOrder("sim", request, kNow, run_, id);
  }
  void NextRun() {
    // The run is raised before matching, so Match always sees a run later than the one every
    // pending order was inserted in.
    ++run_;
    engine_.Match(run_, kNow + static_cast<int64_t>(run_));
  }
  // Open `volume` hands and fill them at once.
  void Open(const QuoteState& q, int32_t direction, int32_t volume) {
    std::string id;
    // Pricing at the opposite touch (buy at the ask, sell at the bid) makes the order cross at
    // once, so a single NextRun fills it.
    double price = direction == future::kBuy ? q.ask_price1 : q.bid_price1;
    ASSERT_EQ(Insert(Limit(q, direction, future::kOpen, volume, price), &id).code, kNoError);
    NextRun();
    // A fatal assertion here returns only from Open, so callers keep running after a failed open.
    ASSERT_EQ(engine_.FindOrder("sim", id)->status, future::kOrderFinished);
  }

  // Declared before engine_ so that it is constructed first: engine_ receives its address in the
  // constructor's initializer list.
  AccountHistory history_;
  FuturesEngine engine_;
  // Starts at 1, so the first NextRun matches in run 2.
  uint64_t run_ = 1;
};

// One row of the accept/refuse/match table; the expectations read from fields later in the struct
// depend on the earlier ones, e.g. status_after_match applies only when recorded is true.
struct OrderCase {
  const char* name;
  // A function, so each case builds a fresh request from a fresh quote.
  std::function<OrderRequest()> request;
  int32_t code;
  // Refused-without-record cases stop after the outcome text is checked.
  bool recorded;                        // a record exists under the given id
  std::optional<QuoteState> next_quote;  // quote pushed after a first matching run
  int32_t status_after_match;           // when recorded
  // A NaN here asserts that no trade at all was produced.
  double fill_price;                    // NaN: no fill
  const char* text;                     // part of the error text or last_msg
  // Only MarketOrderWithoutAskEndsUnfilled sets this: an IOC order has just one matching run, so
  // the quote without an ask must be in place before it.
  bool quote_first = false;             // push next_quote before the first matching run
};

class OrderCases : public testing::TestWithParam<OrderCase> {};

// Inserts, checks the outcome and the record, then runs one or two matching passes and checks the
// final status, message and the single trade, if any.
TEST_P(OrderCases, AcceptRefuseAndMatch) {
  const OrderCase& c = GetParam();
  EngineFixture f;
  std::string id;
  TradeOutcome outcome = f.Insert(c.request(), &id);
  EXPECT_EQ(outcome.code, c.code) << outcome.text;
  // Every insert fills in an id, even when no record is kept: "PX" followed by eight characters.
  EXPECT_EQ(id.rfind("PX", 0), 0u);
  EXPECT_EQ(id.size(), 10u);
  const OrderState* order = f.engine_.FindOrder("sim", id);
  // A fatal assertion, because the lines below dereference order.
  ASSERT_EQ(order != nullptr, c.recorded);
  if (!c.recorded) {
    EXPECT_NE(outcome.text.find(c.text), std::string::npos) << outcome.text;
    return;
  }
  if (c.code == kNoError) {
    EXPECT_EQ(order->status, future::kOrderAlive);
    // The exchange id reuses the local id with its prefix swapped, e.g. PX00000001 becomes
    // EX00000001.
    EXPECT_EQ(order->exchange_order_id, "EX" + id.substr(2));
    // Never matched in the run that accepted it.
    f.engine_.Match(f.run_, kNow);
    EXPECT_EQ(f.engine_.FindOrder("sim", id)->status, future::kOrderAlive);
  } else {
    // A refusal that keeps a record is finished at once, never reaches the exchange, and carries
    // the refusal text as its last message.
    EXPECT_EQ(order->status, future::kOrderFinished);
    EXPECT_EQ(order->exchange_order_id, "");
    EXPECT_EQ(order->last_msg, outcome.text);
  }
  if (c.next_quote && c.quote_first) f.engine_.UpdateQuote(*c.next_quote);
  f.NextRun();
  // A resting case first sits through one run on the original quote, then gets a second run on the
  // new quote, where it may fill.
  if (c.next_quote && !c.quote_first) {
    f.engine_.UpdateQuote(*c.next_quote);
    f.NextRun();
  }
  order = f.engine_.FindOrder("sim", id);
  EXPECT_EQ(order->status, c.status_after_match);
  // For recorded orders, the expected text is looked for in the last message rather than in the
  // insert outcome.
  EXPECT_NE(order->last_msg.find(c.text), std::string::npos) << order->last_msg;
  // Taking the changes lets go of a finished order: read it first.
  const int32_t volume_left = order->volume_left;
  // Taking changes hands over the trades produced since the fixture was built, including the
  // single fill checked below.
  FuturesChanges changes = f.engine_.TakeChanges();
  if (std::isnan(c.fill_price)) {
    EXPECT_TRUE(changes.trades.empty());
  } else {
    ASSERT_EQ(changes.trades.size(), 1u);
    EXPECT_EQ(changes.trades[0].price, c.fill_price);
    EXPECT_EQ(changes.trades[0].order_id, id);
    // Trade ids are counted per engine, so the first fill of a fresh engine is TR00000001.
    EXPECT_EQ(changes.trades[0].exchange_trade_id, "TR00000001");
    EXPECT_EQ(volume_left, 0);
  }
}

// Long hands held at INT32_MAX refuse any further open at insert time; on the empty short side,
// orders accepted together fill only as far as the 32-bit count allows.
TEST(EngineLimits, PositionsNeverPassThe32BitRange) {
  EngineFixture f;
  QuoteState free = Meal();  // no largest order volume named, nothing to pay, no profit or loss to carry
  // Zero margin and commission, with every price equal, let INT32_MAX hands be opened with no
  // funds needed and no profit or loss.
  free.margin = 0;
  free.commission = 0;
  free.ask_price1 = free.bid_price1 = free.last_price = 3000;
  f.engine_.UpdateQuote(free);
  f.Open(free, future::kBuy, INT32_MAX);
  std::string id;
  // Five more hands would overflow the long side's int32 count, so the order is refused but still
  // recorded, as finished.
  const TradeOutcome refused = f.Insert(Limit(free, future::kBuy, future::kOpen, 5, free.ask_price1), &id);
  EXPECT_EQ(refused.code, kBusinessRefusal);
  EXPECT_EQ(refused.text, "持仓数量超出上限");
  EXPECT_EQ(f.engine_.FindOrder("sim", id)->status, future::kOrderFinished);

  // Orders accepted while the side was empty: the one that no longer fits ends unfilled.
  std::string first, second;
  ASSERT_EQ(f.Insert(Limit(free, future::kSell, future::kOpen, INT32_MAX, free.bid_price1), &first).code, kNoError);
  // Accepted although the first order would already fill the side: at insert time the short side
  // holds no hands, and pending orders do not count against this limit.
  ASSERT_EQ(f.Insert(Limit(free, future::kSell, future::kOpen, 5, free.bid_price1), &second).code, kNoError);
  f.NextRun();
  EXPECT_EQ(f.engine_.FindOrder("sim", first)->volume_left, 0);
  // At matching, the first order fills all INT32_MAX hands, so the second cannot fit and ends with
  // its whole volume of 5 left and the overflow text.
  EXPECT_EQ(f.engine_.FindOrder("sim", second)->status, future::kOrderFinished);
  EXPECT_EQ(f.engine_.FindOrder("sim", second)->volume_left, 5);
  EXPECT_EQ(f.engine_.FindOrder("sim", second)->last_msg, "持仓数量超出上限");
  // Unit 0 is the whole account; the symbol is the exchange and instrument ids joined, as in
  // "SHFE.cu2405".
  const PositionState* position = f.engine_.FindPosition("sim", 0, free.Symbol());
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->long_side.Hands(), INT32_MAX);
  EXPECT_EQ(position->short_side.Hands(), INT32_MAX);
}

// Used to move the ask below a resting buy at 69990: the buy then fills at the new ask of 69980,
// not at its own limit.
QuoteState CopperAsk(double ask) {
  QuoteState q = Copper();
  q.ask_price1 = ask;
  return q;
}

// With a NaN ask, a market buy has nothing to take, and being IOC it ends cancelled after its only
// run.
QuoteState MealWithoutAsk() {
  QuoteState q = Meal();
  q.ask_price1 = kNaN;
  return q;
}

// Worked figures: a buy limit of 70050 crosses the 70010 ask and fills at the ask; 1000 hands of
// copper need 1000 × 10000 margin plus 5000 commission, more than the 10,000,000 balance; 1001 and
// 501 hands pass the 1000 and 500 order-volume caps; 90000 is above the 80000 upper limit.
INSTANTIATE_TEST_SUITE_P(
    Engine, OrderCases,
    testing::Values(
        OrderCase{"CrossingLimitFillsAtAsk", [] { return Limit(Copper(), future::kBuy, future::kOpen, 2, 70050); },
                  kNoError, true, std::nullopt, future::kOrderFinished, 70010, "全部成交"},
        OrderCase{"CrossingSellFillsAtBid", [] { return Limit(Copper(), future::kSell, future::kOpen, 1, 69000); },
                  kNoError, true, std::nullopt, future::kOrderFinished, 70000, "全部成交"},
        OrderCase{"RestingLimitStaysAlive", [] { return Limit(Copper(), future::kBuy, future::kOpen, 1, 69990); },
                  kNoError, true, std::nullopt, future::kOrderAlive, kNaN, "报单已提交"},
        OrderCase{"RestingLimitFillsWhenQuoteCrosses",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 1, 69990); }, kNoError, true,
                  CopperAsk(69980), future::kOrderFinished, 69980, "全部成交"},
        OrderCase{"MarketOrderFillsAsIoc", [] { return Market(Meal(), future::kBuy, future::kOpen, 3); }, kNoError,
                  true, std::nullopt, future::kOrderFinished, 3001, "全部成交"},
        OrderCase{"MarketOrderWithoutAskEndsUnfilled", [] { return Market(Meal(), future::kBuy, future::kOpen, 3); },
                  kNoError, true, MealWithoutAsk(), future::kOrderFinished, kNaN, "已撤单", true},
        OrderCase{"CloseBeyondPositionRefusedWithRecord",
                  [] { return Limit(Copper(), future::kSell, future::kClose, 1, 70000); }, kBusinessRefusal, true,
                  std::nullopt, future::kOrderFinished, kNaN, "可平仓位不足"},
        OrderCase{"OpenBeyondFundsRefusedWithRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 1000, 70010); }, kBusinessRefusal, true,
                  std::nullopt, future::kOrderFinished, kNaN, "可用资金不足"},
        OrderCase{"LimitAboveMaxOrderVolumeRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 1001, 70010); }, kArgumentRefused, false,
                  std::nullopt, 0, kNaN, "最大下单量 1000"},
        OrderCase{"MarketAboveMaxOrderVolumeRefusedWithoutRecord",
                  [] { return Market(Copper(), future::kBuy, future::kOpen, 501); }, kArgumentRefused, false,
                  std::nullopt, 0, kNaN, "最大下单量 500"},
        OrderCase{"InvalidDirectionRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kInvalidDirection, future::kOpen, 1, 70010); },
                  kArgumentRefused, false, std::nullopt, 0, kNaN, "方向"},
        OrderCase{"InvalidOffsetRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kInvalidOffset, 1, 70010); },
                  kArgumentRefused, false, std::nullopt, 0, kNaN, "开平"},
        OrderCase{"ZeroVolumeRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 0, 70010); }, kArgumentRefused, false,
                  std::nullopt, 0, kNaN, "数量"},
        OrderCase{"InfinitePriceRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 1, INFINITY); }, kArgumentRefused, false,
                  std::nullopt, 0, kNaN, "价格"},
        OrderCase{"PriceAboveLimitRefusedWithoutRecord",
                  [] { return Limit(Copper(), future::kBuy, future::kOpen, 1, 90000); }, kArgumentRefused, false,
                  std::nullopt, 0, kNaN, "涨跌停"},
        OrderCase{"ZeroLimitsAreUnknown",
                  [] {
                    // Meal's zero limits are read as unknown, so 3005 is not checked against them,
                    // crosses the 3001 ask, and fills at 3001.
                    OrderRequest r = Limit(Meal(), future::kBuy, future::kOpen, 1, 3005);
                    return r;
                  },
                  kNoError, true, std::nullopt, future::kOrderFinished, 3001, "全部成交"},
        OrderCase{"UnknownInstrumentRefusedWithoutRecord",
                  [] {
                    OrderRequest r = Limit(Copper(), future::kBuy, future::kOpen, 1, 70010);
                    // An unquoted instrument is refused as not found, and the text names the full
                    // symbol.
                    r.instrument_id = "cu9999";
                    return r;
                  },
                  kNotFound, false, std::nullopt, 0, kNaN, "SHFE.cu9999"},
        OrderCase{"UnitOnLocalSimulationRefusedWithRecord",
                  [] {
                    OrderRequest r = Limit(Copper(), future::kBuy, future::kOpen, 1, 70010);
                    // The fixture's account logs in with 3 and refuses trading units, keeping a
                    // record; EngineUnits logs in with 2 and does trade under units.
                    r.unit = 3;
                    return r;
                  },
                  kBusinessRefusal, true, std::nullopt, future::kOrderFinished, kNaN, "交易单元"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(EngineCancel, CancelsAliveOrderAndReleasesFrozenMoney) {
  EngineFixture f;
  std::string id;
  ASSERT_EQ(f.Insert(Limit(Copper(), future::kBuy, future::kOpen, 2, 69000), &id).code, kNoError);
  // Two hands freeze 2 × 10000 margin and 2 × 5 commission, so available drops by 20010.
  FundsState frozen = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(frozen.frozen_margin, 20000);
  EXPECT_DOUBLE_EQ(frozen.frozen_commission, 10);
  EXPECT_DOUBLE_EQ(frozen.available, 10'000'000 - 20010);

  // Cancelling finishes the order at once and returns all of its frozen money to available.
  EXPECT_EQ(f.engine_.CancelOrder("sim", id).code, kNoError);
  EXPECT_EQ(f.engine_.FindOrder("sim", id)->status, future::kOrderFinished);
  FundsState released = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(released.frozen_margin, 0);
  EXPECT_DOUBLE_EQ(released.available, 10'000'000);
  // A cancelled order never fills later.
  f.engine_.UpdateQuote(CopperAsk(68000));
  f.NextRun();
  EXPECT_TRUE(f.engine_.TakeChanges().trades.empty());
}

TEST(EngineCancel, FinishedOrUnknownOrderFailsWithText) {
  EngineFixture f;
  std::string id;
  ASSERT_EQ(f.Insert(Limit(Copper(), future::kBuy, future::kOpen, 1, 70010), &id).code, kNoError);
  // The order at the 70010 ask fills in this run, so the cancel below meets a finished order.
  f.NextRun();
  TradeOutcome finished = f.engine_.CancelOrder("sim", id);
  // A finished order is a business refusal, with its id in the text, while an unknown id is not
  // found.
  EXPECT_EQ(finished.code, kBusinessRefusal);
  EXPECT_NE(finished.text.find(id), std::string::npos);
  TradeOutcome unknown = f.engine_.CancelOrder("sim", "PX99999999");
  EXPECT_EQ(unknown.code, kNotFound);
  EXPECT_FALSE(unknown.text.empty());
  // Another account cannot cancel it either.
  EXPECT_EQ(f.engine_.CancelOrder("other", id).code, kNotFound);
}

// Per-hand margin and commission come from a rate set on the account if present, else from the
// instrument's quote, else zero.
TEST(EngineFunds, MarginAndCommissionFollowSetRateThenInstrumentThenZero) {
  EngineFixture f;
  const QuoteState cu = Copper();
  EXPECT_DOUBLE_EQ(f.engine_.MarginPerHand("sim", cu), 10000);
  // The boolean selects margin (true) or commission (false).
  f.engine_.SetRate("sim", "cu2405", true, 20000);
  f.engine_.SetRate("sim", "cu2405", false, 3);
  EXPECT_DOUBLE_EQ(f.engine_.MarginPerHand("sim", cu), 20000);
  EXPECT_DOUBLE_EQ(f.engine_.CommissionPerHand("sim", cu), 3);
  // Opened at the 70010 ask, so both the fill and the held hands use the set rates.
  f.Open(cu, future::kBuy, 2);
  FundsState funds = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(funds.margin, 40000);
  EXPECT_DOUBLE_EQ(funds.commission, 6);
  // Bought at 70010, marked at 70005: −5 × 2 hands × 5.
  EXPECT_DOUBLE_EQ(funds.position_profit, -50);
  // Balance is the starting 10,000,000 plus the position profit of −50, less the 6 commission.
  EXPECT_DOUBLE_EQ(funds.balance, 10'000'000 - 50 - 6);
  // Nothing is frozen after the fill, so available is balance less margin.
  EXPECT_DOUBLE_EQ(funds.available, funds.balance - 40000);

  // NaN reads as not set: the instrument's figure applies again, to held hands too.
  f.engine_.SetRate("sim", "cu2405", true, kNaN);
  // Held hands are re-margined at once: 2 × 10000 instead of 2 × 20000.
  EXPECT_DOUBLE_EQ(f.engine_.Funds("sim", 0).margin, 20000);
  FuturesChanges changes = f.engine_.TakeChanges();
  ASSERT_EQ(changes.rates.size(), 1u);
  // The published rate change keeps the NaN margin as it was given, beside the commission still
  // set to 3.
  EXPECT_TRUE(std::isnan(changes.rates[0].margin.at(0)));
  EXPECT_EQ(changes.rates[0].commission, std::vector<double>{3});

  QuoteState bare = Copper();
  bare.margin = kNaN;
  bare.commission = kNaN;
  // With no rate set and a NaN margin on the quote, margin falls back to zero, while the
  // commission set on the account still applies.
  EXPECT_EQ(f.engine_.MarginPerHand("sim", bare), 0);
  EXPECT_DOUBLE_EQ(f.engine_.CommissionPerHand("sim", bare), 3);
}

TEST(EngineFunds, TransfersBeforeTheFirstFillFoldIntoPreBalance) {
  EngineFixture f;
  // True deposits and false withdraws; a zero withdrawal is accepted.
  EXPECT_EQ(f.engine_.TransferMoney("sim", 2'000'000, true).code, kNoError);
  EXPECT_EQ(f.engine_.TransferMoney("sim", 0, false).code, kNoError);
  FundsState before = f.engine_.Funds("sim", 0);
  // Before any fill, transfers are folded into pre_balance (10,000,000 + 2,000,000) rather than
  // reported as deposits.
  EXPECT_DOUBLE_EQ(before.pre_balance, 12'000'000);
  EXPECT_DOUBLE_EQ(before.deposit, 0);
  f.Open(Meal(), future::kBuy, 1);
  // After a fill, a transfer is reported in deposit or withdraw and pre_balance stays fixed.
  EXPECT_EQ(f.engine_.TransferMoney("sim", 1000, false).code, kNoError);
  FundsState after = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(after.pre_balance, 12'000'000);
  EXPECT_DOUBLE_EQ(after.withdraw, 1000);
  // A withdrawal larger than the funds is a business refusal, while a NaN amount is refused as an
  // argument.
  EXPECT_EQ(f.engine_.TransferMoney("sim", 1e12, false).code, kBusinessRefusal);
  EXPECT_EQ(f.engine_.TransferMoney("sim", kNaN, true).code, kArgumentRefused);
}

struct CloseCase {
  const char* name;
  // A function so that each case builds a fresh quote.
  QuoteState (*quote)();
  // Settling after the open turns today's hands into history hands before the close is tried.
  bool settle_first;  // the open hands are yesterday's
  int32_t offset;
  int32_t code;
};

class CloseCases : public testing::TestWithParam<CloseCase> {};

// Opens two long hands, settles if asked, then sells both with the given offset; an accepted close
// must clear the long side, including its frozen hands.
TEST_P(CloseCases, CloseTodayRulesPerExchange) {
  const CloseCase& c = GetParam();
  EngineFixture f;
  const QuoteState q = c.quote();
  f.Open(q, future::kBuy, 2);
  if (c.settle_first) f.engine_.Settle("20240305", kNow);
  std::string id;
  EXPECT_EQ(f.Insert(Limit(q, future::kSell, c.offset, 2, q.bid_price1), &id).code, c.code);
  if (c.code != kNoError) return;
  f.NextRun();
  const PositionState* p = f.engine_.FindPosition("sim", 0, q.Symbol());
  EXPECT_EQ(p->long_side.Hands(), 0);
  EXPECT_EQ(p->long_side.frozen_his + p->long_side.frozen_today, 0);
}

// SHFE keeps today and history apart: close takes only history hands and close-today only today's.
// DCE lets close take today's hands and close-today take history hands; both refuse
// close-yesterday on today's hands.
INSTANTIATE_TEST_SUITE_P(
    Engine, CloseCases,
    testing::Values(CloseCase{"ShfeCloseTakesHistoryOnly", Copper, false, future::kClose, kBusinessRefusal},
                    CloseCase{"ShfeCloseTodayTakesToday", Copper, false, future::kCloseToday, kNoError},
                    CloseCase{"ShfeCloseAfterSettlement", Copper, true, future::kClose, kNoError},
                    CloseCase{"ShfeCloseTodayAfterSettlement", Copper, true, future::kCloseToday, kBusinessRefusal},
                    CloseCase{"ShfeCloseYesterdayOnToday", Copper, false, future::kCloseYesterday, kBusinessRefusal},
                    CloseCase{"DceCloseTakesToday", Meal, false, future::kClose, kNoError},
                    CloseCase{"DceCloseTodayTakesHistory", Meal, true, future::kCloseToday, kNoError},
                    CloseCase{"DceCloseYesterdayOnToday", Meal, false, future::kCloseYesterday, kBusinessRefusal}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(EnginePositions, ClosingBooksProfitAgainstOpenOrSettlementPrice) {
  EngineFixture f;
  f.Open(Copper(), future::kBuy, 2);  // at 70010
  // Settlement at 70100 becomes the price of the hands carried into the next day.
  QuoteState settled = Copper();
  settled.settlement = 70100;
  f.engine_.UpdateQuote(settled);
  f.engine_.Settle("20240305", kNow);
  f.Open(Copper(), future::kBuy, 1);  // today's hand at 70010
  QuoteState up = Copper();
  up.bid_price1 = 70200;
  // Both closes sell into a bid of 70200.
  f.engine_.UpdateQuote(up);
  std::string id;
  // On SHFE a plain close takes a history hand and close-today a today hand; id is simply
  // overwritten, as only funds and position are checked.
  ASSERT_EQ(f.Insert(Limit(up, future::kSell, future::kClose, 1, 70200), &id).code, kNoError);
  ASSERT_EQ(f.Insert(Limit(up, future::kSell, future::kCloseToday, 1, 70200), &id).code, kNoError);
  f.NextRun();
  // History hand against 70100 settlement: +100 × 5; today's hand against 70010: +190 × 5.
  EXPECT_DOUBLE_EQ(f.engine_.Funds("sim", 0).close_profit, 500 + 950);
  const PositionState* p = f.engine_.FindPosition("sim", 0, "SHFE.cu2405");
  EXPECT_EQ(p->long_side.volume_his, 1);
  EXPECT_EQ(p->long_side.volume_today, 0);
  // The one remaining history hand keeps the settlement price of 70100 as its position price.
  EXPECT_DOUBLE_EQ(p->long_side.PositionPrice(5), 70100);
}

TEST(EngineSettlement, MovesTodayToHistoryAndWritesOneSnapshot) {
  EngineFixture f;
  f.Open(Copper(), future::kBuy, 2);
  std::string resting;
  // A buy at 60000 rests far below the ask and is still alive when settlement runs.
  ASSERT_EQ(f.Insert(Limit(Copper(), future::kBuy, future::kOpen, 1, 60000), &resting).code, kNoError);
  QuoteState settled = Copper();
  settled.settlement = 70110;
  f.engine_.UpdateQuote(settled);
  const FundsState day = f.engine_.Funds("sim", 0);
  // Clears earlier changes, so the notices read at the end come from Settle alone.
  f.engine_.TakeChanges();

  f.engine_.Settle("20240305", kNow + 1);
  // Settlement finishes orders still resting.
  EXPECT_EQ(f.engine_.FindOrder("sim", resting)->status, future::kOrderFinished);
  const PositionState* p = f.engine_.FindPosition("sim", 0, "SHFE.cu2405");
  EXPECT_EQ(p->long_side.volume_today, 0);
  EXPECT_EQ(p->long_side.volume_his, 2);
  // All of the day's hands become history and yesterday hands alike.
  EXPECT_EQ(p->long_side.volume_yd, 2);
  EXPECT_DOUBLE_EQ(p->long_side.PositionPrice(5), 70110);
  const FundsState next = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(next.commission, 0);
  // Settled at 70110 against 70010 bought: +100 × 2 × 5, less 2 × 5 commission.
  EXPECT_DOUBLE_EQ(next.pre_balance, 10'000'000 + 1000 - 10);
  // The position is still valued at the last price, now against the settlement price: equity runs on.
  EXPECT_DOUBLE_EQ(p->last_price, settled.last_price);
  // (70005 − 70110) × 2 × 5 = −1050; with pre_balance 10,000,990 this gives 9,999,940, the same as
  // the day's balance of 10,000,000 − 50 − 10.
  EXPECT_DOUBLE_EQ(next.position_profit, (settled.last_price - 70110) * 2 * 5);
  EXPECT_DOUBLE_EQ(next.balance, day.balance);

  std::vector<HistoryEntry> snapshots;
  // Loads every entry, whatever its time, and keeps only snapshots.
  for (const HistoryEntry& e : f.history_.Load(0, INT64_MAX)) {
    if (e.kind == future::kHistorySnapshot) snapshots.push_back(e);
  }
  ASSERT_EQ(snapshots.size(), 1u);
  rapidjson::Document doc;
  doc.Parse(snapshots[0].text.c_str());
  ASSERT_FALSE(doc.HasParseError());
  // The snapshot carries the time passed to Settle, and its account holds the closing day's
  // figures: pre_balance from the start of that day, and balance equal to the new pre_balance.
  EXPECT_EQ(doc["datetime"].GetInt64(), kNow + 1);
  const auto& account = doc["snaps"]["sim"]["account"];
  EXPECT_DOUBLE_EQ(account["pre_balance"].GetDouble(), 10'000'000);
  EXPECT_DOUBLE_EQ(account["balance"].GetDouble(), next.pre_balance);
  EXPECT_GT(day.position_profit, -1e9);  // the day's figures were readable before settling
  FuturesChanges changes = f.engine_.TakeChanges();
  ASSERT_FALSE(changes.notices.empty());
  // The settlement notice names the trading day that was settled.
  EXPECT_NE(changes.notices.back().text.find("20240305"), std::string::npos);
  EXPECT_EQ(changes.notices.back().account_key, "");  // a settlement concerns every account
}

TEST(EngineUnits, UnitFundsAreSeparateAndWholeAccountSumsThem) {
  AccountHistory history;
  FuturesEngine engine(nullptr, &history);
  // Logged in with 2 and 1,000,000, an account that accepts orders under a trading unit.
  engine.Login("broker", 2, 1'000'000, true);
  engine.UpdateQuote(Meal());
  OrderRequest r = Limit(Meal(), future::kBuy, future::kOpen, 2, 3001);
  // Unit 7 has no funds of its own: its position and money are booked under 7, while pre_balance
  // stays with the whole account.
  r.unit = 7;
  std::string id;
  // Inserted in run 1 and matched in run 2; the order crosses the 3001 ask.
  ASSERT_EQ(engine.InsertOrder("broker", r, kNow, 1, &id).code, kNoError);
  engine.Match(2, kNow);
  EXPECT_NE(engine.FindPosition("broker", 7, "DCE.m2409"), nullptr);
  EXPECT_EQ(engine.FindPosition("broker", 0, "DCE.m2409"), nullptr);
  // 2 × 3000 margin and 2 × 1.5 commission.
  EXPECT_DOUBLE_EQ(engine.Funds("broker", 7).margin, 6000);
  EXPECT_DOUBLE_EQ(engine.Funds("broker", 7).commission, 3);
  // Unit 0 reports the whole account, so it includes unit 7's margin.
  EXPECT_DOUBLE_EQ(engine.Funds("broker", 0).margin, 6000);
  EXPECT_DOUBLE_EQ(engine.Funds("broker", 0).pre_balance, 1'000'000);
  EXPECT_DOUBLE_EQ(engine.Funds("broker", 7).pre_balance, 0);
  FuturesChanges changes = engine.TakeChanges();
  std::set<int32_t> units;
  // One funds change is published for the unit and one for the whole account.
  for (const FundsState& funds : changes.funds) units.insert(funds.unit);
  EXPECT_EQ(units, (std::set<int32_t>{0, 7}));
  // An idle pass publishes no funds again.
  EXPECT_TRUE(engine.TakeChanges().empty());
}

// Each frozen figure is the exact sum of what the resting orders hold: a unit's is its one resting order's own,
// the whole account's the correctly rounded sum over every unit's orders (not a sum of the units' figures), after
// thousands of entries and cancels; and nothing resting reads exactly 0.
TEST(EngineUnits, FrozenFiguresAreExactlyWhatTheRestingOrdersHold) {
  // Frozen totals are compared with EXPECT_EQ on doubles, so any rounding drift over the loop
  // fails the test.
  AccountHistory history;
  FuturesEngine engine(nullptr, &history);
  engine.Login("broker", 2, FuturesEngine::kDefaultBalance, true);
  engine.UpdateQuote(Copper());
  // Rates with no short binary form, so that plain running totals would drift.
  ASSERT_EQ(engine.SetRate("broker", "cu2405", true, 10000.3).code, kNoError);
  ASSERT_EQ(engine.SetRate("broker", "cu2405", false, 3.7).code, kNoError);
  const auto insert = [&](int32_t unit, int32_t volume) {
    OrderRequest r = Limit(Copper(), future::kBuy, future::kOpen, volume, 69000);  // below the ask: rests
    r.unit = unit;
    std::string id;
    EXPECT_EQ(engine.InsertOrder("broker", r, kNow, 1, &id).code, kNoError);
    return id;
  };
  // Each of units 1 and 2 starts with one resting order.
  std::map<int32_t, std::string> resting{{1, insert(1, 1)}, {2, insert(2, 2)}};
  // Alternates units, each time inserting a new order of 1 to 10 hands (e.g. cycle 3 gives 1 + 21
  // % 10 = 2) and only then cancelling the unit's old one, so every unit always keeps exactly one
  // order resting.
  for (int cycle = 0; cycle < 3000; ++cycle) {
    const int32_t unit = 1 + cycle % 2;
    const std::string next = insert(unit, 1 + (cycle * 7) % 10);
    ASSERT_EQ(engine.CancelOrder("broker", resting[unit]).code, kNoError);
    resting[unit] = next;
  }
  const OrderState& one = *engine.FindOrder("broker", resting[1]);
  const OrderState& two = *engine.FindOrder("broker", resting[2]);
  // Each unit's frozen figures must equal the order's own bits exactly.
  for (const auto& [unit, order] : {std::pair{1, &one}, std::pair{2, &two}}) {
    const FundsState funds = engine.Funds("broker", unit);
    EXPECT_EQ(funds.frozen_margin, order->frozen_margin)
        << "unit " << unit << ", off by " << funds.frozen_margin - order->frozen_margin;
    EXPECT_EQ(funds.frozen_commission, order->frozen_commission)
        << "unit " << unit << ", off by " << funds.frozen_commission - order->frozen_commission;
  }
  // One IEEE addition of two doubles is their correctly rounded sum.
  const FundsState whole = engine.Funds("broker", 0);
  // The whole account must be the single addition of the two orders, not the figure left after
  // 3000 updates.
  EXPECT_EQ(whole.frozen_margin, one.frozen_margin + two.frozen_margin);
  EXPECT_EQ(whole.frozen_commission, one.frozen_commission + two.frozen_commission);

  for (const auto& [unit, id] : resting) ASSERT_EQ(engine.CancelOrder("broker", id).code, kNoError);
  for (int32_t unit : {0, 1, 2}) {
    const FundsState funds = engine.Funds("broker", unit);
    // Once nothing rests, every frozen figure must read exactly zero, and available must return to
    // the exact starting balance.
    EXPECT_EQ(funds.frozen_margin, 0.0) << "unit " << unit;
    EXPECT_EQ(funds.frozen_commission, 0.0) << "unit " << unit;
  }
  EXPECT_EQ(engine.Funds("broker", 0).available, FuturesEngine::kDefaultBalance);
}

TEST(EngineOptions, LongOptionPaysPremiumWithoutMargin) {
  EngineFixture f;
  QuoteState call = Meal();
  call.instrument_id = "m2409-C-3000";
  // Moving the class to option makes a long position pay premium instead of margin.
  call.ins_class = md::kClassOption;
  call.ask_price1 = 50;
  call.bid_price1 = 49;
  call.last_price = 50;
  f.engine_.UpdateQuote(call);
  f.Open(call, future::kBuy, 2);
  FundsState funds = f.engine_.Funds("sim", 0);
  EXPECT_DOUBLE_EQ(funds.margin, 0);
  // Buying 2 hands at 50 with multiplier 10 pays 1000 of premium, shown as negative, while the
  // same hands are worth 1000 at the last price of 50.
  EXPECT_DOUBLE_EQ(funds.premium, -1000);
  EXPECT_DOUBLE_EQ(funds.market_value, 1000);
  // Last price equals the buy price, so there is no position profit.
  EXPECT_DOUBLE_EQ(funds.position_profit, 0);
}

// Finished orders the engine lets go of once their last state is filed: a cancel still tells a finished order
// from an unknown one. The orders of one engine: filled, cancelled, refused with a record, still resting, and one
// of another account.
struct FinishedOrderBook {
  // Both pointers are null: this engine works with no history store.
  FuturesEngine engine{nullptr, nullptr};
  std::string filled, cancelled, refused, resting, other;

  // With take_changes the changes are taken right after matching, and the engine then lets go of
  // its finished orders.
  explicit FinishedOrderBook(bool take_changes) {
    engine.Login("sim", kLoginSim, FuturesEngine::kDefaultBalance, true);
    engine.Login("other", kLoginSim, FuturesEngine::kDefaultBalance, true);
    engine.UpdateQuote(Meal());
    const auto buy = [](int32_t volume, double price) {
      return Limit(Meal(), future::kBuy, future::kOpen, volume, price);
    };
    // Inserted with time 1 and run 1, then matched in run 2: the 3001 buys fill and the 2900 buy
    // rests.
    EXPECT_EQ(engine.InsertOrder("sim", buy(1, 3001), 1, 1, &filled).code, kNoError);
    EXPECT_EQ(engine.InsertOrder("sim", buy(1, 2900), 1, 1, &cancelled).code, kNoError);
    // 100000 hands × 3000 margin is far beyond the default balance; Meal sets no largest volume,
    // so this is a funds refusal that keeps a record.
    EXPECT_EQ(engine.InsertOrder("sim", buy(100000, 3001), 1, 1, &refused).code, kBusinessRefusal);
    EXPECT_EQ(engine.InsertOrder("sim", buy(1, 2900), 1, 1, &resting).code, kNoError);
    EXPECT_EQ(engine.InsertOrder("other", buy(1, 3001), 1, 1, &other).code, kNoError);
    EXPECT_EQ(engine.CancelOrder("sim", cancelled).code, kNoError);
    engine.Match(2, 2);
    if (take_changes) engine.TakeChanges();
  }
};

TEST(FinishedOrders, CancelAnswersAlikeBeforeAndAfterTheEngineLetsGo) {
  FinishedOrderBook kept(false);
  FinishedOrderBook dropped(true);
  // Ids are handed out in the same order in both books, so the ids from one book name the same
  // orders in the other.
  ASSERT_EQ(kept.filled, dropped.filled);
  // What the engine still holds: every order before its change is taken, only the resting one after.
  for (const std::string* id : {&dropped.filled, &dropped.cancelled, &dropped.refused}) {
    ASSERT_NE(kept.engine.FindOrder("sim", *id), nullptr) << *id;
    EXPECT_EQ(kept.engine.FindOrder("sim", *id)->status, future::kOrderFinished) << *id;
    EXPECT_EQ(dropped.engine.FindOrder("sim", *id), nullptr) << *id;
  }
  ASSERT_NE(dropped.engine.FindOrder("sim", dropped.resting), nullptr);
  EXPECT_EQ(dropped.engine.FindOrder("sim", dropped.resting)->status, future::kOrderAlive);

  struct Case {
    const char* account;
    std::string id;
    int32_t code;
    std::string text;
  };
  // The cancel outcome must read the same whether the finished order is still held or has been let
  // go of; the resting order comes last because cancelling it changes both books.
  const std::vector<Case> cases = {
      {"sim", kept.filled, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.filled},
      {"sim", kept.cancelled, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.cancelled},
      {"sim", kept.refused, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.refused},
      {"other", kept.filled, kNotFound, "委托单不存在: " + kept.filled},
      {"sim", kept.other, kNotFound, "委托单不存在: " + kept.other},
      {"sim", "PX99999999", kNotFound, "委托单不存在: PX99999999"},
      {"sim", "nonsense", kNotFound, "委托单不存在: nonsense"},
      {"other", kept.other, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.other},
      {"sim", kept.resting, kNoError, ""},  // last: it finishes the resting order
  };
  for (const Case& c : cases) {
    for (FinishedOrderBook* book : {&kept, &dropped}) {
      // Both books must give the same code and exactly the same text.
      const TradeOutcome outcome = book->engine.CancelOrder(c.account, c.id);
      EXPECT_EQ(outcome.code, c.code) << c.account << " " << c.id << (book == &kept ? " kept" : " dropped");
      EXPECT_EQ(outcome.text, c.text) << c.account << " " << c.id;
    }
  }
  // The order cancelled last is let go of in turn, and stays refused as finished.
  const FuturesChanges last = dropped.engine.TakeChanges();
  // Only the order just cancelled has changed since the last take.
  ASSERT_EQ(last.orders.size(), 1u);
  EXPECT_EQ(last.orders[0].status, future::kOrderFinished);
  EXPECT_EQ(last.orders[0].last_msg, "已撤单");
  EXPECT_EQ(dropped.engine.FindOrder("sim", dropped.resting), nullptr);
  // Once let go of, it is still answered as finished, not as unknown.
  EXPECT_EQ(dropped.engine.CancelOrder("sim", dropped.resting).code, kBusinessRefusal);
}

}  // namespace
}  // namespace pxlib::standin
