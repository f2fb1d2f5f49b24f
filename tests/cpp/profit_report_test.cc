// Back-test profit report: history reading, hand-by-hand matching, ratios and the printed lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/profit_report.h"
#include "api/profit_report_parser.h"
#include "core/content_node.h"
#include "core/future_records.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "support/mocked_api_test.h"

namespace {

namespace py = pybind11;
using pxlib::AccountHisStore;
using ::testing::HasSubstr;
using ::testing::Return;
using VxSdk2::ProfitReport;
using VxSdk2::ProfitReportParser;
using VxSdk2::ProfitStatistics;

// 2024-03-04 09:30:00 UTC+8.
constexpr int64_t kMorning = 1709515800LL * 1'000'000'000;
constexpr int64_t kDay = 86400LL * 1'000'000'000;

// A history held in memory, grouping and selecting as the library does: runs of consecutive taken records.
class MemoryHistory final : public AccountHisStore {
 public:
  Records records;
  std::vector<std::pair<int64_t, int64_t>> loads;

  void Load(Records& out, int64_t start_ns, int64_t end_ns) override {
    loads.emplace_back(start_ns, end_ns);
    for (const auto& record : records) {
      if (record->datetime >= start_ns && record->datetime <= end_ns) out.push_back(record);
    }
  }
  void Group(std::vector<Records>& groups, Records all, int32_t, Predicate taken) override {
    Records group;
    for (size_t i = 0; i < all.size(); ++i) {
      if (taken(all[i == 0 ? 0 : i - 1], all[i])) {
        group.push_back(all[i]);
      } else if (!group.empty()) {
        groups.push_back(std::move(group));
        group.clear();
      }
    }
    if (!group.empty()) groups.push_back(std::move(group));
  }
  void Select(Records& out, Records all, int32_t, Predicate taken) override {
    for (size_t i = 0; i < all.size(); ++i) {
      if (taken(all[i == 0 ? 0 : i - 1], all[i])) out.push_back(all[i]);
    }
  }

  void Add(int32_t kind, int64_t datetime, std::string text) {
    auto record = std::make_shared<pxlib::future::AccountHisRecord>();
    record->kind = kind;
    record->datetime = datetime;
    record->text = std::move(text);
    records.push_back(std::move(record));
  }
};

struct TradeRow {
  std::string exchange;
  std::string instrument;
  std::string direction;  // "kBuy" / "kSell"
  std::string offset;     // "kOpen" / "kClose" / "kCloseToday"
  int volume;
  double price;
};

// A kind-3 text exactly as the library writes it.
std::string TradeText(int seqno, const TradeRow& row, int64_t time, double commission) {
  char text[1024];
  std::snprintf(text, sizeof text,
                R"({"trade":{"seqno":%d,"user_id":"SIM1","exchange_id":"%s","instrument_id":"%s",)"
                R"("order_id":"PX%08d","exchange_trade_id":"TR%08d","direction":"%s","offset":"%s",)"
                R"("volume":%d,"price":%.17g,"trade_date_time":%lld,"commission":%.17g}})",
                seqno, row.exchange.c_str(), row.instrument.c_str(), seqno, seqno, row.direction.c_str(),
                row.offset.c_str(), row.volume, row.price, static_cast<long long>(time), commission);
  return text;
}

struct Funds {
  double pre_balance;
  double balance;
};

// A kind-8 text exactly as the library writes it, one entry per account.
std::string SnapshotText(int64_t datetime, const std::map<std::string, Funds>& accounts) {
  std::string text = R"({"datetime":)" + std::to_string(datetime) + R"(,"snaps":{)";
  bool first = true;
  for (const auto& [key, funds] : accounts) {
    char entry[1024];
    std::snprintf(entry, sizeof entry,
                  R"("%s":{"account":{"user_id":"%s","currency":"CNY","pre_balance":%.17g,"deposit":0,)"
                  R"("withdraw":0,"close_profit":100.5,"commission":12,"premium":0,"position_profit":-3.25,)"
                  R"("float_profit":-3.25,"balance":%.17g,"margin":4500,"frozen_margin":0,)"
                  R"("frozen_commission":0,"frozen_premium":0,"available":%.17g,"risk_ratio":0.25,)"
                  R"("option_market_value":0}})",
                  key.c_str(), key.c_str(), funds.pre_balance, funds.balance, funds.balance - 4500);
    text += (first ? "" : ",") + std::string(entry);
    first = false;
  }
  return text + "}}";
}

// Python's standard output redirected into a buffer for the test's lifetime.
class CapturedStdout {
 public:
  CapturedStdout() : sys_(py::module_::import("sys")), saved_(sys_.attr("stdout")) {
    buffer_ = py::module_::import("io").attr("StringIO")();
    sys_.attr("stdout") = buffer_;
  }
  ~CapturedStdout() { sys_.attr("stdout") = saved_; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& line : buffer_.attr("getvalue")().attr("splitlines")()) lines.push_back(line.cast<std::string>());
    return lines;
  }

 private:
  py::module_ sys_;
  py::object saved_;
  py::object buffer_;
};

class ProfitReportTest : public test_support::MockedApiTest {
 protected:
  ProfitReportTest() {
    ON_CALL(*api_, GetAccountHisStore()).WillByDefault(Return(history_));
    Publish("SHFE.cu2405", 5);
    Publish("DCE.m2409", 10);
  }

  // File an instrument and publish it, as a run's end does.
  void Publish(const std::string& symbol, double multiple) {
    auto instrument = std::make_shared<pxlib::md::Instrument>();
    instrument->volume_multiple = multiple;
    const auto node = db_->ReplaceRecordWithKey<pxlib::md::Instrument>(symbol, instrument);
    node->first_snapshot = node->current;
  }

  void AddTrade(const TradeRow& row) {
    const int seqno = ++trades_;
    history_->Add(3, kMorning + seqno * 60'000'000'000LL, TradeText(seqno, row, kMorning + seqno, 1.5));
  }
  void AddSnapshot(int day, const std::map<std::string, Funds>& accounts) {
    history_->Add(8, kMorning + day * kDay, SnapshotText(kMorning + day * kDay, accounts));
  }

  std::shared_ptr<ProfitStatistics> Run(bool quiet, const std::string& key = "SIM1", double initial = 1'000'000) {
    return ProfitReport(api_, quiet, key, initial).Report();
  }

  std::shared_ptr<MemoryHistory> history_ = std::make_shared<MemoryHistory>();
  int trades_ = 0;
};

// Six trades and four settlements whose figures are worked out by hand below.
class WorkedHistory : public ProfitReportTest {
 protected:
  WorkedHistory() {
    AddTrade({"SHFE", "cu2405", "kBuy", "kOpen", 1, 70000});
    AddTrade({"SHFE", "cu2405", "kBuy", "kOpen", 5, 70100});
    AddSnapshot(0, {{"SIM1", {1'000'000, 1'010'000}}});
    // 3 hands against the opens of 1 and 5: +200 on 1 hand, +100 on 2 hands, 3 hands left open.
    AddTrade({"SHFE", "cu2405", "kSell", "kClose", 3, 70200});
    AddTrade({"DCE", "m2409", "kSell", "kOpen", 2, 3000});
    // A short closed 10 higher: -10 on 2 hands.
    AddTrade({"DCE", "m2409", "kBuy", "kCloseToday", 2, 3010});
    AddSnapshot(1, {{"SIM1", {1'010'000, 989'800}}});
    // A day that settled another account only.
    AddSnapshot(2, {{"OTHER", {5'000'000, 6'000'000}}});
    // Gain exactly 0 against the open at 70100: a win worth nothing.
    AddTrade({"SHFE", "cu2405", "kSell", "kClose", 1, 70100});
    // No instrument published for this symbol: no multiplier, not matched.
    AddTrade({"INE", "sc2405", "kSell", "kClose", 1, 600});
    AddSnapshot(3, {{"OTHER", {6'000'000, 6'000'000}}, {"SIM1", {989'800, 1'029'392}}});
  }
};

TEST_F(WorkedHistory, StatisticsMatchTheHandComputedFigures) {
  const auto s = Run(true);
  EXPECT_TRUE(s->computed);
  // matching: wins 1 + 2 + 1 hands worth 1*200*5 + 2*100*5 + 0; losses 2 hands worth 2*(-10)*10
  EXPECT_DOUBLE_EQ(s->winning_volume, 4);
  EXPECT_DOUBLE_EQ(s->winning_amount, 2000);
  EXPECT_DOUBLE_EQ(s->losing_volume, 2);
  EXPECT_DOUBLE_EQ(s->losing_amount, -200);
  EXPECT_DOUBLE_EQ(s->winning_rate, 4.0 / 6.0);
  EXPECT_DOUBLE_EQ(s->profit_loss_ratio, 5);  // |500 / -100|
  // funds: returns +1%, -2%, +4% (the OTHER-only day skipped); peak 1,010,000 then 989,800
  EXPECT_DOUBLE_EQ(s->initial_balance, 1'000'000);
  EXPECT_DOUBLE_EQ(s->final_balance, 1'029'392);
  EXPECT_NEAR(s->return_ratio, 0.029392, 1e-12);
  EXPECT_NEAR(s->max_drawdown, 0.02, 1e-12);
  EXPECT_NEAR(s->annualised_return, 10.178899826800876, 1e-9);  // 1.029392^(250/3) - 1
  EXPECT_NEAR(s->sharpe_ratio, 5.217758139277826, 1e-9);       // sqrt(250) * (0.01 - 0.0001) / 0.03
}

TEST_F(WorkedHistory, PrintsTradesDaysAndSummary) {
  CapturedStdout out;
  Run(false);
  const auto lines = out.Lines();
  ASSERT_EQ(lines.size(), 1u + 7 + 1 + 3 + 1);
  EXPECT_EQ(lines[0], " INFO - 模拟交易成交记录");
  EXPECT_EQ(lines[3], " INFO - 时间: 2024-03-04 09:30:00.000000, 合约: SHFE.cu2405, 开平:CLOSE, 方向:SELL, 手数:3, "
                      "价格:70200, 手续费:1.5");
  EXPECT_THAT(lines[5], HasSubstr("合约: DCE.m2409, 开平:CLOSETODAY, 方向:BUY, 手数:2, 价格:3010"));
  EXPECT_EQ(lines[8], " INFO - 模拟交易账户资金");
  EXPECT_EQ(lines[10], " INFO - 日期: 2024-03-05, 账户权益: 989800.000000, 可用资金:985300.000000, "
                      "浮动盈亏:-3.250000, 持仓盈亏:-3.250000, 平仓盈亏:100.500000, 市值:0.000000, "
                      "保证金:4500.000000, 手续费:12.000000, 风险度:0.250000");
  EXPECT_THAT(lines[11], HasSubstr("日期: 2024-03-07, 账户权益: 1029392.000000"));
  EXPECT_EQ(lines[12], "胜率:66.6667%, 盈亏额比例:5, 收益率:2.9392%, 年化收益率:1017.89%, 最大回撤:2%, 年化夏普率:5.21776");
}

TEST_F(WorkedHistory, QuietPrintsNothingAndComputesTheSame) {
  CapturedStdout out;
  const auto quiet = Run(true);
  EXPECT_TRUE(out.Lines().empty());
  EXPECT_DOUBLE_EQ(quiet->winning_rate, 4.0 / 6.0);
  EXPECT_NEAR(quiet->sharpe_ratio, 5.217758139277826, 1e-9);
}

// Ctrl-C that has come in while the report is read (quiet) or printed: the report stops at once with what the
// handler raised instead of running to its end, where the strategy's handler of the finished back-test would
// meet the interrupt.
class InterruptedReport : public WorkedHistory, public ::testing::WithParamInterface<bool> {
 protected:
  // A signal the report never looked at must not reach the next test.
  void TearDown() override {
    if (PyErr_CheckSignals() != 0) PyErr_Clear();
  }
};

TEST_P(InterruptedReport, StopsWithKeyboardInterrupt) {
  CapturedStdout out;
  PyErr_SetInterrupt();  // as SIGINT does: Python's handler runs at the next check
  try {
    Run(GetParam());
    ADD_FAILURE() << "the report ran to its end";
  } catch (py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_KeyboardInterrupt)) << error.what();
  }
  EXPECT_LE(out.Lines().size(), 1u);  // at most the first heading: neither trades, days nor the summary
}

INSTANTIATE_TEST_SUITE_P(ProfitReport, InterruptedReport, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "quiet" : "printing"); });

TEST_F(WorkedHistory, AsksTheStoreForTheWholeRangeInChinaTime) {
  Run(true);
  ASSERT_FALSE(history_->loads.empty());
  // 1970-01-01 and 2099-12-31, midnight UTC+8
  EXPECT_EQ(history_->loads[0].first, -8LL * 3600 * 1'000'000'000);
  EXPECT_EQ(history_->loads[0].second, (4102358400LL - 8 * 3600) * 1'000'000'000);
}

TEST_F(WorkedHistory, ReportsOfSeveralAccountsShareTheTradesButNotTheFunds) {
  const auto other = Run(true, "OTHER", 5'000'000);
  EXPECT_DOUBLE_EQ(other->winning_volume, 4);  // trades are not filtered by account
  EXPECT_DOUBLE_EQ(other->final_balance, 6'000'000);
  EXPECT_NEAR(other->return_ratio, 0.2, 1e-12);
  EXPECT_NEAR(other->max_drawdown, 0, 1e-12);
}

TEST_F(ProfitReportTest, EmptyHistoryPrintsHeadersAndANeutralSummary) {
  CapturedStdout out;
  const auto s = Run(false);
  EXPECT_THAT(out.Lines(), ::testing::ElementsAre(" INFO - 模拟交易成交记录", " INFO - 模拟交易账户资金",
                                                  "胜率:0%, 盈亏额比例:0, 收益率:0%, 年化收益率:0%, 最大回撤:0%, "
                                                  "年化夏普率:0"));
  // no settled day: the account ends where it started, not at a balance of 0
  EXPECT_DOUBLE_EQ(s->final_balance, 1'000'000);
  EXPECT_TRUE(s->computed);
}

TEST_F(ProfitReportTest, SnapshotsWithoutTheAccountAreSkipped) {
  history_->Add(8, kMorning, R"({"datetime":1})");                                  // no "snaps"
  history_->Add(8, kMorning + 1, R"({"datetime":1,"snaps":{"OTHER":{"account":{}}}})");  // no entry
  history_->Add(8, kMorning + 2, R"({"datetime":1,"snaps":{"SIM1":7}})");             // entry not an object
  history_->Add(8, kMorning + 3, R"({"datetime":1,"snaps":{"SIM1":{}}})");            // no "account"
  history_->Add(8, kMorning + 4, R"({"datetime":1,"snaps":{"SIM1":{"account":[]}}})");
  history_->Add(8, kMorning + 5, "not json");
  CapturedStdout out;
  const auto s = Run(false);
  EXPECT_EQ(out.Lines().size(), 3u);  // headers and summary, no day line
  EXPECT_DOUBLE_EQ(s->final_balance, 1'000'000);
  EXPECT_DOUBLE_EQ(s->max_drawdown, 0);
  EXPECT_DOUBLE_EQ(s->annualised_return, 0);
}

TEST_F(ProfitReportTest, InstrumentWithoutPublishedSnapshotIsNotMatched) {
  auto instrument = std::make_shared<pxlib::md::Instrument>();
  instrument->volume_multiple = 100;
  db_->ReplaceRecordWithKey<pxlib::md::Instrument>("SHFE.au2406", instrument);  // filed, never published
  AddTrade({"SHFE", "au2406", "kBuy", "kOpen", 1, 500});
  AddTrade({"SHFE", "au2406", "kSell", "kClose", 1, 510});
  const auto s = Run(true);
  EXPECT_DOUBLE_EQ(s->winning_volume, 0);
  EXPECT_DOUBLE_EQ(s->winning_rate, 0);
}

TEST_F(ProfitReportTest, OpeningVolumesAreUsedUpAcrossClosingTrades) {
  AddTrade({"SHFE", "cu2405", "kSell", "kOpen", 2, 70000});
  AddTrade({"SHFE", "cu2405", "kBuy", "kOpen", 9, 1});  // other direction: never matched by a buy
  AddTrade({"SHFE", "cu2405", "kBuy", "kClose", 1, 69900});
  AddTrade({"SHFE", "cu2405", "kBuy", "kClose", 3, 70100});  // only 1 hand left to match
  const auto s = Run(true);
  EXPECT_DOUBLE_EQ(s->winning_volume, 1);
  EXPECT_DOUBLE_EQ(s->winning_amount, 500);  // 1 * 100 * 5
  EXPECT_DOUBLE_EQ(s->losing_volume, 1);
  EXPECT_DOUBLE_EQ(s->losing_amount, -500);
  EXPECT_DOUBLE_EQ(s->profit_loss_ratio, 1);
}

// Many trades of two symbols and both directions, interleaved, with partial fills: the report's figures equal
// those of the plain rule (every closing trade against every opening trade in order, volumes used up).
TEST_F(ProfitReportTest, MatchingManyInterleavedTradesFollowsThePlainRule) {
  const std::map<std::string, double> multiples{{"SHFE.cu2405", 5}, {"DCE.m2409", 10}};
  std::vector<TradeRow> rows;
  uint32_t seed = 20240304;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int i = 0; i < 400; ++i) {
    const bool copper = next(2) == 0;
    rows.push_back({copper ? "SHFE" : "DCE", copper ? "cu2405" : "m2409", next(2) ? "kBuy" : "kSell",
                    next(3) == 0 ? "kOpen" : (next(2) ? "kClose" : "kCloseToday"), static_cast<int>(1 + next(4)),
                    static_cast<double>(3000 + next(200))});
    if (rows.back().offset == std::string("kOpen")) rows.back().volume += 2;  // leave hands for several closes
  }
  for (const auto& row : rows) AddTrade(row);

  struct Open {
    std::string symbol, direction;
    int volume;
    double price;
  };
  std::vector<Open> opens;
  for (const auto& row : rows) {
    if (row.offset == std::string("kOpen")) opens.push_back({row.exchange + "." + row.instrument, row.direction, row.volume, row.price});
  }
  double winning_volume = 0, winning_amount = 0, losing_volume = 0, losing_amount = 0;
  int matched_closes = 0;
  for (const auto& close : rows) {
    if (close.offset == std::string("kOpen")) continue;
    const std::string symbol = close.exchange + "." + close.instrument;
    const bool sell = close.direction == std::string("kSell");
    int remaining = close.volume;
    for (auto& open : opens) {
      if (open.symbol != symbol || open.direction != (sell ? "kBuy" : "kSell")) continue;
      const int matched = std::min(open.volume, remaining);
      open.volume -= matched;
      remaining -= matched;
      const double gain = sell ? close.price - open.price : open.price - close.price;
      (gain >= 0 ? winning_volume : losing_volume) += matched;
      (gain >= 0 ? winning_amount : losing_amount) += matched * gain * multiples.at(symbol);
    }
    if (remaining < close.volume) ++matched_closes;
  }
  ASSERT_GT(matched_closes, 50);  // the history exercises the matching, partial fills included

  const auto s = Run(true);
  EXPECT_DOUBLE_EQ(s->winning_volume, winning_volume);
  EXPECT_DOUBLE_EQ(s->winning_amount, winning_amount);
  EXPECT_DOUBLE_EQ(s->losing_volume, losing_volume);
  EXPECT_DOUBLE_EQ(s->losing_amount, losing_amount);
}

// Ratios that depend only on the settled days: their count, their returns and the final balance.
struct DaysCase {
  const char* name;
  std::vector<Funds> days;  // initial balance 1,000,000
  double annualised_return;
  double sharpe_ratio;
};

class RatiosOverDays : public ProfitReportTest, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(RatiosOverDays, FollowTheDays) {
  int day = 0;
  for (const Funds& funds : GetParam().days) AddSnapshot(day++, {{"SIM1", funds}});
  const auto s = Run(true);
  EXPECT_NEAR(s->annualised_return, GetParam().annualised_return, 1e-9);
  EXPECT_NEAR(s->sharpe_ratio, GetParam().sharpe_ratio, 1e-9);
}

// `days` settlements: flat, then the last one 20% up.
std::vector<Funds> FlatThenUp(size_t days) {
  std::vector<Funds> funds(days - 1, Funds{1'000'000, 1'000'000});
  funds.push_back({1'000'000, 1'200'000});
  return funds;
}

INSTANTIATE_TEST_SUITE_P(
    ProfitReport, RatiosOverDays,
    ::testing::Values(
        // 1.0001^250 - 1; a single return has no spread
        DaysCase{"one_day", {{1'000'000, 1'000'100}}, 0.02531383896676287, 0},
        // 1.01^(250/3) - 1; no spread between equal returns
        DaysCase{"constant_returns", std::vector<Funds>(3, Funds{1'000'000, 1'010'000}), 1.2914716149000536, 0},
        // 1.2^(250/500) - 1 and 1.2^(250/100) - 1
        DaysCase{"five_hundred_days", FlatThenUp(500), 0.09544511501033215, 0.5303300858899107},
        DaysCase{"hundred_days", FlatThenUp(100), 0.5774409656148782, 1.5020818885799803}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfitReportTest, DrawdownIsMeasuredFromTheHighestBalanceSoFar) {
  AddSnapshot(0, {{"SIM1", {1'000'000, 800'000}}});   // peak 800,000
  AddSnapshot(1, {{"SIM1", {800'000, 1'000'000}}});   // new peak
  AddSnapshot(2, {{"SIM1", {1'000'000, 700'000}}});   // 30% below it
  AddSnapshot(3, {{"SIM1", {700'000, 900'000}}});
  EXPECT_NEAR(Run(true)->max_drawdown, 0.3, 1e-12);
}

// Reading of single history texts.
TEST(ProfitReportParser, ReadsEveryTradeField) {
  ProfitReportParser parser;
  ASSERT_TRUE(parser.Parse("\xEF\xBB\xBF" + TradeText(7, {"SHFE", "cu2405", "kSell", "kCloseToday", 4, 70010.5},
                                                        1709515800123456789, 2.25)));
  const auto trade = parser.ReadTrade();
  EXPECT_EQ(trade.seqno, 7);
  EXPECT_EQ(trade.user_id, "SIM1");
  EXPECT_EQ(trade.exchange_id, "SHFE");
  EXPECT_EQ(trade.instrument_id, "cu2405");
  EXPECT_EQ(trade.order_id, "PX00000007");
  EXPECT_EQ(trade.exchange_trade_id, "TR00000007");
  EXPECT_EQ(trade.direction, 1);
  EXPECT_EQ(trade.offset, 2);
  EXPECT_EQ(trade.volume, 4);
  EXPECT_DOUBLE_EQ(trade.price, 70010.5);
  EXPECT_EQ(trade.trade_date_time, 1709515800123456789);
  EXPECT_DOUBLE_EQ(trade.commission, 2.25);
  EXPECT_FALSE(parser.read_error());
}

struct CodeCase {
  const char* name;
  const char* trade_json;
  int32_t direction;
  int32_t offset;
  bool read_error;
};

class TradeCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TradeCodes, MapNamesAndLeaveTheRest) {
  ProfitReportParser parser;
  parser.Parse(GetParam().trade_json);
  const auto trade = parser.ReadTrade();
  EXPECT_EQ(trade.direction, GetParam().direction);
  EXPECT_EQ(trade.offset, GetParam().offset);
  EXPECT_EQ(parser.read_error(), GetParam().read_error);
}

INSTANTIATE_TEST_SUITE_P(
    ProfitReportParser, TradeCodes,
    ::testing::Values(CodeCase{"buy_open", R"({"trade":{"direction":"kBuy","offset":"kOpen"}})", 0, 0, false},
                      CodeCase{"sell_close", R"({"trade":{"direction":"kSell","offset":"kClose"}})", 1, 1, false},
                      CodeCase{"close_today", R"({"trade":{"offset":"kCloseToday"}})", 0, 2, false},
                      CodeCase{"unknown_names_leave_defaults", R"({"trade":{"direction":"BUY","offset":"kCloseYd"}})",
                               0, 0, false},
                      CodeCase{"numbers_are_errors", R"({"trade":{"direction":1,"offset":2}})", 0, 0, true},
                      CodeCase{"null_is_an_error", R"({"trade":{"direction":null}})", 0, 0, true},
                      CodeCase{"trade_not_an_object", R"({"trade":[1,2]})", 0, 0, false},
                      CodeCase{"no_trade", R"({"other":{}})", 0, 0, false},
                      CodeCase{"not_json", "{", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfitReportParser, ReadsTheSnapshotOfOneAccount) {
  ProfitReportParser parser;
  ASSERT_TRUE(parser.Parse(SnapshotText(1709805600000000000, {{"A", {1, 2}}, {"B", {3, 4}}})));
  EXPECT_EQ(parser.ReadDateTime(), 1709805600000000000);
  const auto b = parser.ReadSnapshot("B");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->user_id, "B");
  EXPECT_EQ(b->currency, "CNY");
  EXPECT_DOUBLE_EQ(b->pre_balance, 3);
  EXPECT_DOUBLE_EQ(b->balance, 4);
  EXPECT_DOUBLE_EQ(b->close_profit, 100.5);
  EXPECT_DOUBLE_EQ(b->risk_ratio, 0.25);
  EXPECT_FALSE(parser.ReadSnapshot("C").has_value());
  // large integers still read as numbers
  ASSERT_TRUE(parser.Parse(R"({"snaps":{"A":{"account":{"balance":12000000000}}}})"));
  EXPECT_DOUBLE_EQ(parser.ReadSnapshot("A")->balance, 12e9);
  EXPECT_EQ(parser.ReadDateTime(), 0);
}

TEST(ProfitReportFormat, NumbersPrintLikeAStream) {
  EXPECT_EQ(VxSdk2::FormatReportNumber(4500.0), "4500");
  EXPECT_EQ(VxSdk2::FormatReportNumber(1e8), "1e+08");
  EXPECT_EQ(VxSdk2::FormatReportNumber(0.5), "0.5");
  EXPECT_EQ(VxSdk2::FormatReportNumber(0.00001), "1e-05");
  EXPECT_EQ(VxSdk2::FormatReportFixed(4500), "4500.000000");
}

}  // namespace
