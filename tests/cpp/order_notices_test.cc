// Order notices of both engines: the exact text of a refusal with record and of a fill, prices without trailing
// zeros.
#include "pxlib/order_notices.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pxlib/futures_engine.h"
#include "pxlib/securities_engine.h"

namespace pxlib::standin {
namespace {

QuoteState Quote(const char* exchange, const char* instrument, int32_t ins_class, double ask, double bid) {
  QuoteState q;
  q.exchange_id = exchange;
  q.instrument_id = instrument;
  q.ins_class = ins_class;
  q.margin = 1000;
  q.trading_day = "20240305";
  q.ask_price1 = ask;
  q.bid_price1 = bid;
  q.last_price = bid;
  return q;
}

std::vector<std::string> Texts(const std::vector<NoticeText>& notices) {
  std::vector<std::string> texts;
  for (const NoticeText& notice : notices) texts.push_back(notice.text);
  return texts;
}

TEST(FuturesNotices, RefusalAndFillsNameOrderSymbolActionAndPrice) {
  FuturesEngine engine(nullptr, nullptr);
  engine.Login("sim", kLoginSim, 100'000, true);
  engine.UpdateQuote(Quote("SHFE", "cu2405", md::kClassFuture, 70010, 70000));
  OrderRequest order;
  order.exchange_id = "SHFE";
  order.instrument_id = "cu2405";
  order.direction = future::kBuy;
  order.offset = future::kOpen;
  order.volume = 1;
  order.price_type = future::kPriceLimit;
  order.limit_price = 70010;
  std::string id;
  ASSERT_EQ(engine.InsertOrder("sim", order, 1, 1, &id).code, kNoError);
  order.volume = 200;  // margin beyond the balance
  ASSERT_EQ(engine.InsertOrder("sim", order, 1, 1, &id).code, kBusinessRefusal);
  engine.Match(2, 2);
  engine.UpdateQuote(Quote("SHFE", "cu2405", md::kClassFuture, 70020.5, 70012.25));
  order.direction = future::kSell;
  order.offset = future::kCloseToday;
  order.volume = 1;
  order.limit_price = 70000;
  ASSERT_EQ(engine.InsertOrder("sim", order, 2, 2, &id).code, kNoError);
  engine.Match(3, 3);
  EXPECT_EQ(Texts(engine.TakeChanges().notices),
            (std::vector<std::string>{"下单失败, 委托单 PX00000002, SHFE.cu2405: 可用资金不足",
                                      "成交通知, 委托单 PX00000001, SHFE.cu2405 买开 1 手, 成交价 70010",
                                      "成交通知, 委托单 PX00000003, SHFE.cu2405 卖平今 1 手, 成交价 70012.25"}));
}

TEST(SecuritiesNotices, RefusalAndFillsNameOrderSymbolActionAndPrice) {
  SecuritiesEngine engine;
  engine.Login("acct", 10'000, true);
  engine.UpdateQuote(Quote("SSE", "600000", md::kClassStock, 7.01, 7.0));
  StockOrderRequest order;
  order.exchange_id = "SSE";
  order.instrument_id = "600000";
  order.direction = security::kBuy;
  order.volume = 100;
  order.price_type = security::kPriceLimit;
  order.limit_price = 7.01;
  std::string id;
  ASSERT_EQ(engine.InsertOrder("acct", order, 1, 1, &id).code, kNoError);
  order.direction = security::kSell;
  order.volume = 200;  // more than will be held
  ASSERT_EQ(engine.InsertOrder("acct", order, 1, 1, &id).code, kBusinessRefusal);
  engine.Match(2, 2);
  order.volume = 100;
  order.price_type = security::kPriceMarket;
  order.limit_price = kNaN;
  ASSERT_EQ(engine.InsertOrder("acct", order, 2, 2, &id).code, kNoError);
  engine.Match(3, 3);
  EXPECT_EQ(Texts(engine.TakeChanges().notices),
            (std::vector<std::string>{"下单失败, 委托单 PX00000002, SSE.600000: 可卖数量不足",
                                      "成交通知, 委托单 PX00000001, SSE.600000 买入 100 股, 成交价 7.01",
                                      "成交通知, 委托单 PX00000003, SSE.600000 卖出 100 股, 成交价 7"}));
}

}  // namespace
}  // namespace pxlib::standin
