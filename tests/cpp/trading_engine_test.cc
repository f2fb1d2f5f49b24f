// Trading engine on its own against a NodeDb: replay settlement at 17:00 of each trading day, once per
// day, skipping the quote history a replay starts from; records filed under the exact table keys.
#include "pxlib/trading_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/calendar.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/configuration.h"
#include "support/futures_orders.h"

namespace pxlib::standin {
namespace {

constexpr int64_t kHour = 3600LL * 1'000'000'000;

int64_t SettlementTime(const std::string& day) { return calendar::SettlementTimeOf(day).value(); }

// The api object's side of the seam, reduced to a data root, a settable clock and a notice list.
class FakeContext : public EngineContext {
 public:
  NodeDb& Db() override { return db_; }
  void MarkChanged() override { ++changes_marked; }
  void QueueSecondCallback(const void*, const void*, std::function<void()>) override {}
  std::shared_ptr<const md::Instrument> Instrument(const std::string& symbol) const override {
    auto node = db_.GetNode<md::Instrument>(symbol);
    return node ? node->current : nullptr;
  }
  int64_t Now() const override { return now; }
  int64_t RunNumber() const override { return run; }
  bool IsBacktest() const override { return backtest; }
  void AddNotice(const std::string& account_key, const std::string& content) override {
    notice_keys.push_back(account_key);
    notices.push_back(content);
  }
  const VxApiOptions& Options() const override { return options_; }
  const Configuration& Config() const override { return config_; }
  std::string IdentityUserName() const override { return ""; }
  fieldlog::Logger& Logger() override { return fieldlog::GetRootLogger(); }

  int64_t now = 0;
  int64_t run = 1;
  bool backtest = true;
  int changes_marked = 0;  // passes the engine said changed something, by the change path or itself
  std::vector<std::string> notices;
  std::vector<std::string> notice_keys;  // the account of each notice, "" for every account

 private:
  NodeDb db_;
  VxApiOptions options_;
  Configuration config_;
};

std::shared_ptr<const md::Instrument> Quote(const std::string& trading_day, double price) {
  auto q = std::make_shared<md::Instrument>();
  q->exchange_id = "DCE";
  q->instrument_id = "m2409";
  q->symbol = "DCE.m2409";
  q->ins_class = 2;
  q->volume_multiple = 10;
  q->margin = 3000;
  q->commission = 1;
  q->trading_day = trading_day;
  q->ask_price1 = price + 1;
  q->bid_price1 = price;
  q->last_price = price;
  q->settlement = NAN;
  q->upper_limit = q->lower_limit = NAN;
  return q;
}

// The times of the settlement snapshots in an engine's history.
std::vector<int64_t> SnapshotTimesOf(TradingEngine& engine) {
  AccountHisStore::Records records;
  engine.GetAccountHisStore()->Load(records, 0, INT64_MAX);
  std::vector<int64_t> times;
  for (const auto& r : records) {
    if (r->kind == 8) times.push_back(r->datetime);
  }
  return times;
}

class ReplaySettlement : public testing::Test {
 protected:
  void Feed(const std::string& day, double price) {
    auto q = Quote(day, price);
    context_.Db().ReplaceRecordWithKey<md::Instrument>("DCE.m2409", q);
    engine_.OnInstrumentUpdated(context_, q);
  }
  void Pass() {
    ++context_.run;
    engine_.Step(context_);
  }
  std::vector<int64_t> SnapshotTimes() { return SnapshotTimesOf(engine_); }

  FakeContext context_;
  TradingEngine engine_{VxApiOptions{}};
};

TEST_F(ReplaySettlement, SettlesEachReplayedDayOnceAtFivePm) {
  // The replay starts at the beginning of trading day 20240305 (18:00 of the 4th, UTC+8).
  const int64_t start = SettlementTime("20240304") + kHour;
  context_.now = start;
  Feed("20240304", 3000);  // history before the start
  Pass();
  EXPECT_EQ(engine_.HandleCommand(context_, *test_support::SimLogin("sim")).error_code, 0);
  const auto order = test_support::LimitBuyOpen("sim", "DCE.m2409", 1, 3100);
  EXPECT_EQ(engine_.HandleCommand(context_, *order).error_code, 0);
  context_.now = start + 3 * kHour;  // 21:00 night session of the 5th
  Feed("20240305", 3010);
  Pass();
  EXPECT_TRUE(SnapshotTimes().empty()) << "the history day is not part of the replay";

  context_.now = SettlementTime("20240305");
  Pass();
  Pass();
  EXPECT_EQ(SnapshotTimes(), std::vector<int64_t>{SettlementTime("20240305")});
  // The next day's first quote does not settle the 5th again; its own 17:00 settles the 6th.
  context_.now += 4 * kHour;
  Feed("20240306", 3020);
  Pass();
  context_.now = SettlementTime("20240306");
  Pass();
  EXPECT_EQ(SnapshotTimes(), (std::vector<int64_t>{SettlementTime("20240305"), SettlementTime("20240306")}));

  // Records are filed under the table keys the module reads.
  NodeDb& db = context_.Db();
  EXPECT_TRUE(db.GetNode<future::LoginState>("sim"));
  EXPECT_TRUE(db.GetNode<future::Account>("sim|0|CNY"));
  EXPECT_TRUE(db.GetNode<future::Order>("sim|" + order->order_id));
  EXPECT_TRUE(db.GetNode<future::Trade>("sim|TR00000001"));
  auto position = db.GetNode<future::Position>("sim|0|DCE.m2409");
  ASSERT_TRUE(position);
  EXPECT_EQ(position->current->long_a.volume_his, 1);
  EXPECT_EQ(std::count_if(context_.notices.begin(), context_.notices.end(),
                          [](const std::string& n) { return n.find("结算") != std::string::npos; }),
            2);
}

// A replay context whose calendar holds the given trading days and counts how often it is asked.
class CalendarContext : public FakeContext {
 public:
  std::string LastSettledDay(int64_t ns) const override {
    ++asked;
    std::string last;
    for (const std::string& day : calendar) {
      if (SettlementTime(day) <= ns) last = day;
    }
    return last;
  }

  std::vector<std::string> calendar;
  mutable int asked = 0;
};

TEST(CalendarSettlement, EveryCalendarDaySettlesAtItsHourAcrossAWeekendWithoutAskingEveryStep) {
  CalendarContext context;
  context.calendar = {"20240308", "20240311", "20240312"};  // Friday, Monday, Tuesday
  TradingEngine engine{VxApiOptions{}};
  context.now = SettlementTime("20240307") + kHour;  // Thursday 18:00: the replay starts
  auto quote = Quote("20240308", 3000);
  context.Db().ReplaceRecordWithKey<md::Instrument>("DCE.m2409", quote);
  engine.OnInstrumentUpdated(context, quote);
  ASSERT_EQ(engine.HandleCommand(context, *test_support::SimLogin("sim")).error_code, 0);
  auto snapshots = [&] { return SnapshotTimesOf(engine); };
  int steps = 0;
  std::vector<int64_t> settled_in_step;  // the clock of the steps that wrote a snapshot
  for (; context.now <= SettlementTime("20240312") + kHour; context.now += kHour / 2) {
    const size_t before = snapshots().size();
    ++context.run;
    engine.Step(context);
    ++steps;
    if (snapshots().size() > before) settled_in_step.push_back(context.now);
  }
  // Each day settles in the step that reaches its 17:00; Monday too, although no quote of it came.
  const std::vector<int64_t> days{SettlementTime("20240308"), SettlementTime("20240311"), SettlementTime("20240312")};
  EXPECT_EQ(snapshots(), days);
  EXPECT_EQ(settled_in_step, days);
  // The calendar is asked about once per settlement hour passed, not once per step.
  EXPECT_EQ(steps, 5 * 48 + 1);
  EXPECT_LE(context.asked, 6);
}

// The engine with account "sim" holding one lot of DCE.m2409 bought at 3001 (multiple 10).
class HeldPosition : public ReplaySettlement {
 protected:
  void SetUp() override {
    Feed("20240305", 3000);
    ASSERT_EQ(engine_.HandleCommand(context_, *test_support::SimLogin("sim")).error_code, 0);
    ASSERT_EQ(engine_.HandleCommand(context_, *test_support::LimitBuyOpen("sim", "DCE.m2409", 1, 3100)).error_code,
              0);
    Pass();
    ASSERT_EQ(Position()->long_a.volume_today, 1);
  }
  void FeedRecord(const std::shared_ptr<md::Instrument>& q) {
    context_.Db().ReplaceRecordWithKey<md::Instrument>(q->symbol, q);
    engine_.OnInstrumentUpdated(context_, q);
  }
  std::shared_ptr<const future::Account> Funds() { return context_.Db().GetNode<future::Account>("sim|0|CNY")->current; }
  std::shared_ptr<const future::Position> Position() {
    auto node = context_.Db().GetNode<future::Position>("sim|0|DCE.m2409");
    return node ? node->current : nullptr;
  }
};

TEST_F(HeldPosition, FundsFollowTheQuotesOfAHeldPosition) {
  const auto bought = Funds();
  EXPECT_DOUBLE_EQ(bought->position_profit, (3000 - 3001) * 10.0);
  Feed("20240305", 3050);
  Pass();
  const auto moved = Funds();
  EXPECT_DOUBLE_EQ(moved->position_profit, (3050 - 3001) * 10.0);
  EXPECT_DOUBLE_EQ(moved->float_profit, (3050 - 3001) * 10.0);
  EXPECT_DOUBLE_EQ(moved->balance - bought->balance, 500.0);
  EXPECT_DOUBLE_EQ(Position()->long_a.float_profit, (3050 - 3001) * 10.0);
  // The same price again moves nothing: the records stay the ones published.
  const auto position = Position();
  Feed("20240305", 3050);
  Pass();
  EXPECT_EQ(Funds(), moved);
  EXPECT_EQ(Position(), position);
}

TEST_F(HeldPosition, AQuoteNothingRefersToPublishesNothingYetReachesTheNextOrder) {
  const auto funds = Funds();
  const auto position = Position();
  const size_t notices = context_.notices.size();
  auto copper = [](double price, double margin) {
    auto q = std::const_pointer_cast<md::Instrument>(Quote("20240305", price));
    q->exchange_id = "SHFE";
    q->instrument_id = "cu2409";
    q->symbol = "SHFE.cu2409";
    q->volume_multiple = 5;
    q->margin = margin;
    return q;
  };
  FeedRecord(copper(70000, 5000));
  FeedRecord(copper(71000, 8000));
  ++context_.run;
  const int marked = context_.changes_marked;
  engine_.Step(context_);
  EXPECT_EQ(context_.changes_marked, marked);
  EXPECT_EQ(Funds(), funds);
  EXPECT_EQ(Position(), position);
  EXPECT_EQ(context_.notices.size(), notices);

  // An order in it freezes the latest margin and fills at the latest ask.
  const auto order = test_support::LimitBuyOpen("sim", "SHFE.cu2409", 1, 72000);
  ASSERT_EQ(engine_.HandleCommand(context_, *order).error_code, 0);
  EXPECT_DOUBLE_EQ(Funds()->frozen_margin, 8000);
  Pass();
  auto trade = context_.Db().GetNode<future::Trade>("sim|TR00000002");
  ASSERT_TRUE(trade);
  EXPECT_DOUBLE_EQ(trade->current->price, 71001);
  EXPECT_DOUBLE_EQ(Funds()->margin, 3000 + 8000);
}

// One lot of DCE.m2409 (multiple 10) held on either side over the settlement of 20240305 at 3020 while the last
// price is 3050: the day settles at 3020, and the position goes on being valued at 3050.
struct HeldSide {
  const char* name;
  int32_t direction;
  double sign;        // +1 long, -1 short
  double open_price;  // the opposite best of the quote at 3000: ask 3001, bid 3000

  friend void PrintTo(const HeldSide& side, std::ostream* out) { *out << side.name; }
};

class SettlementOfAHeldSide : public ReplaySettlement, public testing::WithParamInterface<HeldSide> {
 protected:
  const future::PositionSide& Side(const future::Position& position) const {
    return GetParam().sign > 0 ? position.long_a : position.short_a;
  }
  std::shared_ptr<const future::Account> Funds() { return context_.Db().GetNode<future::Account>("sim|0|CNY")->current; }
  std::shared_ptr<const future::Position> Position() {
    return context_.Db().GetNode<future::Position>("sim|0|DCE.m2409")->current;
  }
};

TEST_P(SettlementOfAHeldSide, LeavesThePositionValuedAtTheLastPrice) {
  const HeldSide& held = GetParam();
  context_.now = SettlementTime("20240304") + kHour;
  Feed("20240305", 3000);
  ASSERT_EQ(engine_.HandleCommand(context_, *test_support::SimLogin("sim")).error_code, 0);
  auto order = test_support::LimitBuyOpen("sim", "DCE.m2409", 1, held.sign > 0 ? 3100 : 2900);
  order->direction = held.direction;
  ASSERT_EQ(engine_.HandleCommand(context_, *order).error_code, 0);
  Pass();
  auto settling = std::const_pointer_cast<md::Instrument>(Quote("20240305", 3050));
  settling->settlement = 3020;
  context_.Db().ReplaceRecordWithKey<md::Instrument>("DCE.m2409", settling);
  engine_.OnInstrumentUpdated(context_, settling);
  Pass();
  const auto before = Funds();
  ASSERT_DOUBLE_EQ(before->position_profit, held.sign * (3050 - held.open_price) * 10);

  context_.now = SettlementTime("20240305");
  Pass();
  ASSERT_EQ(SnapshotTimes(), std::vector<int64_t>{SettlementTime("20240305")});
  // Settlement moves the position price and the day's figures, not equity.
  const auto position = Position();
  EXPECT_EQ(Side(*position).volume_his, 1);
  EXPECT_DOUBLE_EQ(Side(*position).position_price, 3020);
  EXPECT_DOUBLE_EQ(position->last_price, 3050);
  EXPECT_DOUBLE_EQ(Side(*position).position_profit, held.sign * (3050 - 3020) * 10);
  EXPECT_DOUBLE_EQ(Side(*position).float_profit, held.sign * (3050 - held.open_price) * 10);
  const auto settled = Funds();
  EXPECT_DOUBLE_EQ(settled->pre_balance, before->balance - held.sign * (3050 - 3020) * 10);
  EXPECT_DOUBLE_EQ(settled->position_profit, held.sign * (3050 - 3020) * 10);
  EXPECT_DOUBLE_EQ(settled->balance, before->balance);
  EXPECT_DOUBLE_EQ(settled->available, settled->balance - settled->margin);

  // Later steps without a tick keep it so; the next tick moves it from the settlement price.
  Pass();
  EXPECT_EQ(Funds(), settled);
  Feed("20240306", 3060);
  Pass();
  EXPECT_DOUBLE_EQ(Side(*Position()).position_profit, held.sign * (3060 - 3020) * 10);
  EXPECT_DOUBLE_EQ(Funds()->balance, settled->balance + held.sign * (3060 - 3050) * 10);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SettlementOfAHeldSide,
                         testing::Values(HeldSide{"Long", future::kBuy, 1.0, 3001},
                                         HeldSide{"Short", future::kSell, -1.0, 3000}),
                         [](const testing::TestParamInfo<HeldSide>& info) { return std::string(info.param.name); });

// A position closed down to no hands no longer makes its symbol fed; while the symbol is fed for another reason
// (a quote asked for), each of its quotes still reaches the position, as it does a held one.
TEST_F(ReplaySettlement, AFlatPositionFollowsTheQuotesOfItsSymbol) {
  context_.now = SettlementTime("20240304") + kHour;
  Feed("20240305", 3000);
  ASSERT_EQ(engine_.HandleCommand(context_, *test_support::SimLogin("sim")).error_code, 0);
  ASSERT_EQ(engine_.HandleCommand(context_, *test_support::LimitBuyOpen("sim", "DCE.m2409", 1, 3100)).error_code, 0);
  Pass();
  auto close = test_support::LimitBuyOpen("sim", "DCE.m2409", 1, 2900);
  close->direction = future::kSell;
  close->offset = future::kClose;
  ASSERT_EQ(engine_.HandleCommand(context_, *close).error_code, 0);
  Pass();
  const auto position = [&] { return context_.Db().GetNode<future::Position>("sim|0|DCE.m2409")->current; };
  ASSERT_EQ(position()->long_a.volume_his + position()->long_a.volume_today, 0);
  ASSERT_DOUBLE_EQ(position()->last_price, 3000);

  for (const double price : {3050.0, 2980.0}) {
    Feed("20240305", price);
    Pass();
    EXPECT_DOUBLE_EQ(position()->last_price, price);
  }
}

TEST_F(ReplaySettlement, ARecordFiledUnderAnotherKeyThanItsSymbolStillReachesTheEngines) {
  ASSERT_EQ(engine_.HandleCommand(context_, *test_support::SimLogin("sim")).error_code, 0);
  // Nothing refers to the instrument yet, and an order cannot find it in the table under its symbol.
  auto q = std::const_pointer_cast<md::Instrument>(Quote("20240305", 3000));
  q->symbol = "m-main";
  context_.Db().ReplaceRecordWithKey<md::Instrument>(q->symbol, q);
  engine_.OnInstrumentUpdated(context_, q);
  EXPECT_EQ(engine_.HandleCommand(context_, *test_support::LimitBuyOpen("sim", "DCE.m2409", 1, 3100)).error_code, 0);
}

}  // namespace
}  // namespace pxlib::standin
