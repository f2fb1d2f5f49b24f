// Account history: exact entry texts, time order, range loads, grouping and selection by kind.
#include "pxlib/account_history.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace pxlib::standin {
namespace {

TEST(AccountHistory, TradeTextIsExact) {
  TradeState t;
  // The account key is written as "user_id", and whole-number figures such as price 70010 and
  // commission 10 come out with a decimal point ("70010.0", "10.0"). Integer fields such as seqno
  // and volume do not.
  t.key = "sim";
  t.seqno = 3;
  t.exchange_id = "SHFE";
  t.instrument_id = "cu2405";
  t.order_id = "PX00000002";
  t.exchange_trade_id = "TR00000003";
  t.direction = future::kSell;
  // kCloseYesterday is written as "kClose" in the text, so this text does not tell close-yesterday
  // apart from a plain close.
  t.offset = future::kCloseYesterday;
  t.volume = 2;
  t.price = 70010;
  t.trade_date_time = 1709600000000000000;
  t.commission = 10;
  EXPECT_EQ(TradeHistoryText(t),
            R"({"trade":{"seqno":3,"user_id":"sim","exchange_id":"SHFE","instrument_id":"cu2405",)"
            R"("order_id":"PX00000002","exchange_trade_id":"TR00000003","direction":"kSell","offset":"kClose",)"
            R"("volume":2,"price":70010.0,"trade_date_time":1709600000000000000,"commission":10.0}})");
}

TEST(AccountHistory, SnapshotTextIsExact) {
  FundsState f;
  f.key = "a";
  f.pre_balance = 100;
  f.balance = 110.5;
  f.available = 110.5;
  f.market_value = 3;
  // The key names both the "snaps" member and "user_id". Fields left unset print as 0.0, and
  // currency comes out as "CNY". market_value is written under "option_market_value". The first
  // argument, 7, becomes "datetime".
  EXPECT_EQ(SnapshotHistoryText(7, {f}),
            R"({"datetime":7,"snaps":{"a":{"account":{"user_id":"a","currency":"CNY","pre_balance":100.0,)"
            R"("deposit":0.0,"withdraw":0.0,"close_profit":0.0,"commission":0.0,"premium":0.0,)"
            R"("position_profit":0.0,"float_profit":0.0,"balance":110.5,"margin":0.0,"frozen_margin":0.0,)"
            R"("frozen_commission":0.0,"frozen_premium":0.0,"available":110.5,"risk_ratio":0.0,)"
            R"("option_market_value":3.0}}}})");
}

TEST(AccountHistory, KeepsTimeOrderAndLoadsClosedRange) {
  AccountHistory history;
  // Entries arrive out of time order (20, 10, 20, 30), and Load returns them sorted by time.
  history.Append({future::kHistoryTrade, "t2", 20});
  history.Append({future::kHistoryTrade, "t1", 10});
  history.Append({future::kHistorySnapshot, "s2", 20});
  history.Append({future::kHistoryTrade, "t3", 30});
  std::vector<std::string> texts;
  // Load(10, 20) includes both ends: t1 at 10 and t2, s2 at 20 are returned, and t3 at 30 is not.
  // s2 follows t2 because equal times keep arrival order.
  for (const HistoryEntry& e : history.Load(10, 20)) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"t1", "t2", "s2"}));
}

TEST(AccountHistory, GroupTakesConsecutiveRunsAndSelectTakesAll) {
  std::vector<int> kinds = {3, 3, 8, 3, 8, 8, 3};
  // The predicate takes two records, and only the second one is looked at here. Runs of the kinds
  // are 3,3 | 8 | 3 | 8,8 | 3, so the runs of 3 give groups of sizes 2, 1 and 1.
  auto is_trade = [](int, int b) { return b == 3; };
  auto groups = GroupTaken(kinds, is_trade);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1].size(), 1u);
  EXPECT_EQ(groups[2].size(), 1u);
  // SelectTaken ignores run boundaries and returns every matching record: the three 8s.
  EXPECT_EQ(SelectTaken(kinds, [](int, int b) { return b == 8; }).size(), 3u);
  // The first record is judged against itself.
  auto after_same = [](int a, int b) { return a == b; };
  // Trace: 8 is compared with itself (taken), then 3 with 8 (skipped), then 3 with 3 (taken),
  // which gives {8, 3}.
  EXPECT_EQ(SelectTaken(std::vector<int>{8, 3, 3}, after_same), (std::vector<int>{8, 3}));
}

TEST(AccountHistory, FillsKeptAsFiguresLoadAsTheirTextAmongOtherEntries) {
  const auto fill = [](int32_t seqno, const std::string& key, const std::string& exchange, const std::string& id,
                       int32_t direction, int32_t offset, double price) {
    TradeState t;
    t.key = key;
    t.seqno = seqno;
    t.exchange_trade_id = "TR0000000" + std::to_string(seqno);
    t.order_id = "PX0000000" + std::to_string(seqno);
    t.exchange_id = exchange;
    t.instrument_id = id;
    t.direction = direction;
    t.offset = offset;
    t.volume = seqno * 2;
    t.price = price;
    // Each fill gets a distinct trade time and distinct ids, so every fill's text differs from the
    // others.
    t.trade_date_time = 1'709'600'000'000'000'000 + seqno;
    t.commission = 0.25 * seqno;
    return t;
  };
  // Two accounts and instruments sharing held texts, a NaN price, every offset the text names apart.
  const std::vector<TradeState> fills = {
      fill(1, "alice", "DCE", "m2409", future::kBuy, future::kOpen, 3001.5),
      fill(2, "bob", "SHFE", "cu2405", future::kSell, future::kCloseToday, 70000),
      fill(3, "alice", "SHFE", "m2409", future::kSell, future::kCloseYesterday, std::nan("")),
      fill(4, "alice-with-a-key-longer-than-short", "DCE", "cu2405", future::kBuy, future::kClose, 1e-7),
  };
  AccountHistory history;
  history.Append({future::kHistorySnapshot, "s20", 20});
  // The history's own times (20, 5, 20, 30, 10) decide the order, not the fills' trade_date_time.
  history.AppendTrade(fills[0], 20);  // equal times keep arrival order
  history.AppendTrade(fills[1], 5);
  history.Append({future::kHistoryTrade, "t20", 20});
  history.AppendTrade(fills[2], 30);
  history.AppendTrade(fills[3], 10);
  // Filed fills are expected to load as exactly their TradeHistoryText, so the NaN and 1e-7 prices
  // are only checked through that text. Sorted by time, the order is fill 1 at 5, fill 3 at 10,
  // then the three entries at 20 in arrival order, then fill 2 at 30.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {future::kHistoryTrade, TradeHistoryText(fills[1])}, {future::kHistoryTrade, TradeHistoryText(fills[3])},
      {future::kHistorySnapshot, "s20"},                   {future::kHistoryTrade, TradeHistoryText(fills[0])},
      {future::kHistoryTrade, "t20"},                      {future::kHistoryTrade, TradeHistoryText(fills[2])},
  };
  std::vector<std::pair<int32_t, std::string>> loaded;
  std::vector<int64_t> times;
  for (const HistoryEntry& e : history.Load(0, 100)) {
    loaded.emplace_back(e.kind, e.text);
    times.push_back(e.time);
  }
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(times, (std::vector<int64_t>{5, 10, 20, 20, 20, 30}));
  // The closed range [10, 20] holds fill 3, s20, fill 0 and t20.
  EXPECT_EQ(history.Load(10, 20).size(), 4u);
}

}  // namespace
}  // namespace pxlib::standin
