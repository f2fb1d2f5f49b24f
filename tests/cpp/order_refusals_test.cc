// Order refusals and cancels both engines share: the same faulty order or cancel gets the same code and text from
// the futures and the securities engine, in the same order of checks, and an order refused here leaves no record.
#include "pxlib/order_refusals.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "pxlib/futures_engine.h"
#include "pxlib/securities_engine.h"

namespace pxlib::standin {
namespace {

constexpr const char* kAccount = "acct";

// The largest orders both instruments take; the engines must quote the instrument's own limit in the text.
QuoteState WithOrderLimits(QuoteState q) {
  q.max_limit_order_volume = 1000;
  q.max_market_order_volume = 500;
  q.ask_price1 = 10.01;
  q.bid_price1 = 10.00;
  q.last_price = 10.00;
  q.trading_day = "20240305";
  return q;
}

QuoteState Future() {
  QuoteState q;
  q.exchange_id = "DCE";
  q.instrument_id = "m2409";
  q.ins_class = md::kClassFuture;
  q.margin = 1;
  return WithOrderLimits(q);
}

QuoteState Stock() {
  QuoteState q;
  q.exchange_id = "SSE";
  q.instrument_id = "600000";
  q.ins_class = md::kClassStock;
  return WithOrderLimits(q);
}

// What a test order asks for, in the terms both engines share.
enum class Target { kOwnKind, kOtherKind, kUnknown };
struct CommonOrder {
  std::string account = kAccount;
  int32_t direction = future::kBuy;
  int32_t volume = 1;
  bool market = false;
  double limit_price = 10.01;
  Target target = Target::kOwnKind;
};

struct RefusalCase {
  const char* name;
  std::function<void(CommonOrder&)> fault;
  int32_t code;
  std::string text;  // the symbol ordered follows when it ends in ": "
};

struct Refusal {
  TradeOutcome outcome;
  bool recorded = true;
};

std::string SymbolFor(Target target, const QuoteState& own, const QuoteState& other) {
  switch (target) {
    case Target::kOwnKind: return own.Symbol();
    case Target::kOtherKind: return other.Symbol();
    case Target::kUnknown: return own.exchange_id + ".nothing";
  }
  return {};
}

// Split "EXCHANGE.instrument" into the request's two fields.
template <class Request>
void SetSymbol(Request& request, const std::string& symbol) {
  const size_t dot = symbol.find('.');
  request.exchange_id = symbol.substr(0, dot);
  request.instrument_id = symbol.substr(dot + 1);
}

Refusal OnFutures(const CommonOrder& order, std::string& symbol) {
  FuturesEngine engine(nullptr, nullptr);
  engine.Login(kAccount, kLoginSim, FuturesEngine::kDefaultBalance, true);
  engine.UpdateQuote(Future());
  engine.UpdateQuote(Stock());
  OrderRequest request;
  symbol = SymbolFor(order.target, Future(), Stock());
  SetSymbol(request, symbol);
  request.direction = order.direction;
  request.offset = future::kOpen;
  request.volume = order.volume;
  request.price_type = order.market ? future::kPriceAny : future::kPriceLimit;
  request.time_condition = order.market ? future::kTimeIoc : future::kTimeGfd;
  request.limit_price = order.limit_price;
  std::string id;
  Refusal refusal{engine.InsertOrder(order.account, request, 1, 1, &id)};
  refusal.recorded = engine.FindOrder(order.account, id) != nullptr;
  return refusal;
}

Refusal OnSecurities(const CommonOrder& order, std::string& symbol) {
  SecuritiesEngine engine;
  engine.Login(kAccount, 1'000'000, true);
  engine.UpdateQuote(Future());
  engine.UpdateQuote(Stock());
  StockOrderRequest request;
  symbol = SymbolFor(order.target, Stock(), Future());
  SetSymbol(request, symbol);
  request.direction = order.direction;
  request.volume = order.volume;
  request.price_type = order.market ? security::kPriceMarket : security::kPriceLimit;
  request.limit_price = order.market ? kNaN : order.limit_price;
  std::string id;
  Refusal refusal{engine.InsertOrder(order.account, request, 1, 1, &id)};
  refusal.recorded = engine.FindOrder(order.account, id) != nullptr;
  return refusal;
}

class CommonRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(CommonRefusals, BothEnginesRefuseAlikeWithoutRecord) {
  const RefusalCase& c = GetParam();
  CommonOrder order;
  c.fault(order);
  for (const auto& [engine, insert] : {std::pair{"futures", &OnFutures}, std::pair{"securities", &OnSecurities}}) {
    SCOPED_TRACE(engine);
    std::string symbol;
    const Refusal refusal = insert(order, symbol);
    EXPECT_EQ(refusal.outcome.code, c.code);
    const bool names_symbol = c.text.size() >= 2 && c.text.compare(c.text.size() - 2, 2, ": ") == 0;
    EXPECT_EQ(refusal.outcome.text, names_symbol ? c.text + symbol : c.text);
    EXPECT_FALSE(refusal.recorded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CommonRefusals,
    testing::Values(
        RefusalCase{"LoggedOutAccount", [](CommonOrder& o) { o.account = "nobody"; }, kNotFound, "账户未登录: nobody"},
        RefusalCase{"InvalidDirection", [](CommonOrder& o) { o.direction = future::kInvalidDirection; },
                    kArgumentRefused, "下单方向错误"},
        RefusalCase{"NegativeDirection", [](CommonOrder& o) { o.direction = -1; }, kArgumentRefused, "下单方向错误"},
        RefusalCase{"ZeroVolume", [](CommonOrder& o) { o.volume = 0; }, kArgumentRefused, "下单数量错误"},
        RefusalCase{"NegativeVolume", [](CommonOrder& o) { o.volume = -5; }, kArgumentRefused, "下单数量错误"},
        RefusalCase{"NaNLimitPrice", [](CommonOrder& o) { o.limit_price = kNaN; }, kArgumentRefused, "委托价格错误"},
        RefusalCase{"InfiniteLimitPrice", [](CommonOrder& o) { o.limit_price = -INFINITY; }, kArgumentRefused,
                    "委托价格错误"},
        RefusalCase{"UnknownInstrument", [](CommonOrder& o) { o.target = Target::kUnknown; }, kNotFound,
                    "合约不存在: "},
        RefusalCase{"InstrumentOfTheOtherKind", [](CommonOrder& o) { o.target = Target::kOtherKind; },
                    kArgumentRefused, "合约类型不支持: "},
        RefusalCase{"LimitAboveLargestLimitOrder", [](CommonOrder& o) { o.volume = 1001; }, kArgumentRefused,
                    "下单数量超过最大下单量 1000"},
        RefusalCase{"MarketAboveLargestMarketOrder",
                    [](CommonOrder& o) {
                      o.market = true;
                      o.volume = 501;
                    },
                    kArgumentRefused, "下单数量超过最大下单量 500"},
        // Several faults: the first check in the shared order speaks.
        RefusalCase{"LoggedOutBeforeDirection",
                    [](CommonOrder& o) {
                      o.account = "nobody";
                      o.direction = future::kInvalidDirection;
                    },
                    kNotFound, "账户未登录: nobody"},
        RefusalCase{"DirectionBeforeVolume",
                    [](CommonOrder& o) {
                      o.direction = future::kInvalidDirection;
                      o.volume = 0;
                    },
                    kArgumentRefused, "下单方向错误"},
        RefusalCase{"VolumeBeforePrice",
                    [](CommonOrder& o) {
                      o.volume = 0;
                      o.limit_price = kNaN;
                    },
                    kArgumentRefused, "下单数量错误"},
        RefusalCase{"PriceBeforeInstrument",
                    [](CommonOrder& o) {
                      o.limit_price = kNaN;
                      o.target = Target::kUnknown;
                    },
                    kArgumentRefused, "委托价格错误"},
        RefusalCase{"ClassBeforeLargestOrder",
                    [](CommonOrder& o) {
                      o.target = Target::kOtherKind;
                      o.volume = 1001;
                    },
                    kArgumentRefused, "合约类型不支持: "}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Cancels: an order the account does not have, or one already finished, is refused alike by both engines; an ALIVE
// one ends FINISHED, once.
TEST(CommonCancels, BothEnginesRefuseUnknownAndFinishedOrdersAlike) {
  FuturesEngine futures(nullptr, nullptr);
  futures.Login(kAccount, kLoginSim, FuturesEngine::kDefaultBalance, true);
  futures.UpdateQuote(Future());
  SecuritiesEngine securities;
  securities.Login(kAccount, 1'000'000, true);
  securities.UpdateQuote(Stock());

  OrderRequest future_order;
  SetSymbol(future_order, Future().Symbol());
  future_order.direction = future::kBuy;
  future_order.offset = future::kOpen;
  future_order.volume = 1;
  future_order.price_type = future::kPriceLimit;
  future_order.limit_price = 9;  // below the ask: stays ALIVE
  StockOrderRequest stock_order;
  SetSymbol(stock_order, Stock().Symbol());
  stock_order.direction = security::kBuy;
  stock_order.volume = 100;
  stock_order.price_type = security::kPriceLimit;
  stock_order.limit_price = 9;
  std::string future_id;
  std::string stock_id;
  ASSERT_EQ(futures.InsertOrder(kAccount, future_order, 1, 1, &future_id).code, kNoError);
  ASSERT_EQ(securities.InsertOrder(kAccount, stock_order, 1, 1, &stock_id).code, kNoError);
  ASSERT_EQ(future_id, stock_id);  // both count their orders from one: the texts below name the same id

  const auto cancel_both = [&](const std::string& account, const std::string& id) {
    return std::pair{futures.CancelOrder(account, id), securities.CancelOrder(account, id)};
  };
  const auto expect_alike = [](const std::pair<TradeOutcome, TradeOutcome>& both, int32_t code,
                               const std::string& text) {
    EXPECT_EQ(both.first.code, code);
    EXPECT_EQ(both.first.text, text);
    EXPECT_EQ(both.second.code, code);
    EXPECT_EQ(both.second.text, text);
  };
  expect_alike(cancel_both(kAccount, "PX99999999"), kNotFound, "委托单不存在: PX99999999");
  expect_alike(cancel_both("other", future_id), kNotFound, "委托单不存在: " + future_id);
  expect_alike(cancel_both(kAccount, future_id), kNoError, "");
  EXPECT_EQ(futures.FindOrder(kAccount, future_id)->status, future::kOrderFinished);
  EXPECT_EQ(securities.FindOrder(kAccount, stock_id)->status, security::kOrderFinished);
  expect_alike(cancel_both(kAccount, future_id), kBusinessRefusal, "委托单已完成, 无法撤单: " + future_id);
}

}  // namespace
}  // namespace pxlib::standin
