// Trading through the stand-in's api object: orders, cancels, funds and positions, settlement, logins,
// notices and the trading-unit store, as the module sees them in the published tables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/rapidjson_config.h"

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/testing.h"
#include "standin_kit.h"

namespace {

using namespace pxlib;
namespace hooks = pxlib::testing_hooks;

// Two futures instruments. Their volume_multiple, margin and commission drive the funds checks:
// one m2409 lot holds a margin of 3000, and two cu2405 lots at a commission of 5 cost 10.
constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10, "margin": 10000, "commission": 5,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "25:00:00"]]}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "volume_multiple": 10, "price_tick": 1, "margin": 3000, "commission": 1.5,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "23:00:00"]]}}
]})";

// Front addresses and credentials of the configuration.
constexpr char kCtpFront[] = "tcp://127.0.0.1:41205";
// The front configured with hold_ready, so a login there succeeds but leaves the state not ready.
constexpr char kHeldFront[] = "tcp://127.0.0.1:41206";
// The front configured with refuse_text, whose logins fail with that text.
constexpr char kClosedFront[] = "tcp://127.0.0.1:41207";

std::string FrontsConfig() {
  // Every front shares one account, trader, whose password is stored only as a hash of "pw". The
  // balance of 2000000 is what a successful login publishes.
  const std::string account = std::string(R"({"password_hash": ")") + pxlib::standin::HashPassword("pw", 1000) +
                              R"(", "balance": 2000000, "broker_id": "9999", "app_id": "app", "auth_code": "auth"})";
  // The fronts JSON is built by concatenation, with the address constants as keys. A login to an
  // address absent from it, as in UnlistedFrontUnreachable, fails to connect.
  return std::string(R"({"fronts": {)") +
         "\"" + kCtpFront + R"(": {"kind": "futures", "accounts": {"trader": )" + account + "}}, " +
         "\"" + kHeldFront + R"(": {"kind": "futures", "hold_ready": true, "accounts": {"trader": )" + account +
         "}}, " + "\"" + kClosedFront +
         R"(": {"kind": "futures", "refuse_text": "柜台维护中", "accounts": {"trader": )" + account + "}}}}";
}

class TradingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The data set has two cu2405 ticks and one m2409 tick, and orders match against the three
    // numbers of each tick. For example, a buy at 69000 fills at 68960, the last value of the
    // second cu2405 tick.
    standin_kit::WriteDataSet(data_.path(), kInstruments,
                              {{"SHFE.cu2405",
                                {{"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010},
                                 {"2024-03-04 09:00:10", "20240304", 68950, 68940, 68960}}},
                               {"DCE.m2409", {{"2024-03-04 09:00:00", "20240304", 3000, 2999, 3001}}}});
    // The configuration is held in a member so it lasts for the whole test, until the fixture is
    // destroyed after TearDown.
    config_ = std::make_unique<standin_kit::ScopedConfig>(FrontsConfig());
    VxApiOptions options;
    options.md_url = data_.path().string();
    // The trading-unit store is written inside the temporary data directory, so each test starts
    // without one.
    options.unit_db_path = (data_.path() / "trade_unit.db").string();
    api_ = VxApi::Create(options, fieldlog::GetRootLogger());
    auto quotes = std::make_shared<md::SubscribeQuote>();
    quotes->symbols = {"SHFE.cu2405", "DCE.m2409"};
    // Quotes are subscribed before any order, so the matcher has prices for both symbols.
    ASSERT_EQ(Request(quotes), 0);
    // The login of kind 3 for user "sim" creates the account every order defaults to. Its funds
    // are keyed "sim|0|CNY" and start with a pre-balance of 10000000, as the settlement and
    // transfer checks show.
    auto login = std::make_shared<future::ReqLogin>("sim");
    login->login_kind = 3;
    login->user_name = "sim";
    login->broker_id = "VxSim";
    ASSERT_EQ(Request(login), 0);
  }
  void TearDown() override {
    // api_ is null if SetUp stopped before Create, and Close is then skipped.
    if (api_) api_->Close();
  }

  // Send a command and run until it finishes; return its error code.
  int32_t Request(const std::shared_ptr<UserCommand>& command) {
    api_->SendCommand(command);
    // RunOnce is called until the command finishes or 200 runs pass. A command still unfinished is
    // reported by the expectation after the loop, and its current error code is returned.
    for (int run = 0; run < 200 && command->status != kCommandFinished; ++run) api_->RunOnce(50);
    EXPECT_EQ(command->status, kCommandFinished);
    return command->error_code;
  }
  // Let the matcher run (orders match in a run after the one accepting them).
  void Settle() {
    // Three runs give acceptance, matching and publication room to follow one another.
    for (int run = 0; run < 3; ++run) api_->RunOnce(0);
  }

  std::shared_ptr<future::InsertOrder> Order(const std::string& symbol, int32_t direction, int32_t offset,
                                             int32_t volume, double price, const std::string& key = "sim") {
    auto order = std::make_shared<future::InsertOrder>(key);
    // The symbol splits at its first point, so "SHFE.cu2405" gives exchange "SHFE" and instrument
    // "cu2405".
    order->exchange_id = symbol.substr(0, symbol.find('.'));
    order->instrument_id = symbol.substr(symbol.find('.') + 1);
    order->direction = direction;
    order->offset = offset;
    order->volume = volume;
    // A NaN price selects price_type 1 and time_condition 1, which the MarketOrderFillsAsIoc case
    // expects to fill at once. Any real price gives a limit order with time_condition 3, which can
    // rest.
    if (std::isnan(price)) {
      order->price_type = 1;
      order->time_condition = 1;
    } else {
      order->price_type = 0;
      order->limit_price = price;
      order->time_condition = 3;
    }
    return order;
  }

  template <class T>
  std::shared_ptr<const T> Published(const std::string& key) {
    // Returns null when no node exists under the key, and also when a node has no published
    // snapshot.
    auto node = api_->GetNodeDb()->GetNode<T>(key);
    return node ? node->first_snapshot : nullptr;
  }

  standin_kit::TempDir data_;
  std::unique_ptr<standin_kit::ScopedConfig> config_;
  std::shared_ptr<VxApi> api_;
};

struct OrderCase {
  const char* name;
  std::string symbol;
  int32_t direction;
  int32_t offset;
  double price;          // NaN: market order
  const char* push;      // tick pushed after the first matching runs, or null
  int32_t code;
  bool recorded;
  int32_t status;        // published status after matching
  double fill_price;     // NaN: no trade
};

class OrderCases : public TradingTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(OrderCases, PublishedOutcome) {
  const OrderCase& c = GetParam();
  // Every case sends one lot.
  auto order = Order(c.symbol, c.direction, c.offset, 1, c.price);
  EXPECT_EQ(Request(order), c.code) << order->error_text;
  // Even a refused order gets an order id, so the record key can be built.
  ASSERT_FALSE(order->order_id.empty());
  Settle();
  // The tick is pushed after the first settle, so a resting order sees it as a new quote.
  if (c.push) {
    hooks::PushTick(*api_, c.push);
    Settle();
  }
  auto record = Published<future::Order>("sim|" + order->order_id);
  ASSERT_EQ(record != nullptr, c.recorded);
  if (!record) return;
  EXPECT_EQ(record->status, c.status);
  // Code 2 is a refusal after recording: the record has no exchange order id, and its last message
  // repeats the command's error text.
  if (c.code == 2) {
    EXPECT_EQ(record->exchange_order_id, "");
    EXPECT_EQ(record->last_msg, order->error_text);
  } else {
    // An accepted order's exchange id is "EX" followed by its order id without the first two
    // characters.
    EXPECT_EQ(record->exchange_order_id, "EX" + order->order_id.substr(2));
  }
  bool traded = false;
  // Trades are scanned rather than looked up, because they are keyed by an exchange trade id the
  // test does not know in advance. Each trade found must be keyed "sim|" plus that id.
  for (const auto& [key, node] : api_->GetNodeDb()->first_store()->table<future::Trade>()) {
    if (node->first_snapshot && node->first_snapshot->order_id == order->order_id) {
      traded = true;
      EXPECT_EQ(node->first_snapshot->price, c.fill_price);
      EXPECT_EQ(key, "sim|" + node->first_snapshot->exchange_trade_id);
    }
  }
  // A NaN fill price in a case means no trade may exist for the order.
  EXPECT_EQ(traded, !std::isnan(c.fill_price));
}

constexpr double kNoPrice = NAN;

// Case fields are name, symbol, direction, offset, price, push, code, recorded, status and fill
// price. A buy at 69000 crosses the 68960 ask, while a buy at 68900 rests until the pushed ask of
// 68890. The market sell fills at the m2409 bid of 2999. A close with no position is refused with
// code 2 but recorded with status 1. Direction 2 is refused with code 1 and leaves no record.
INSTANTIATE_TEST_SUITE_P(
    Api, OrderCases,
    testing::Values(
        OrderCase{"CrossingLimitFills", "SHFE.cu2405", 0, 0, 69000, nullptr, 0, true, 1, 68960},
        OrderCase{"RestingLimitFillsOnPushedQuote", "SHFE.cu2405", 0, 0, 68900,
                  R"({"symbol": "SHFE.cu2405", "trading_day": "20240304", "last_price": 68890,)"
                  R"( "bid_price1": 68880, "ask_price1": 68890})",
                  0, true, 1, 68890},
        OrderCase{"RestingLimitStaysAlive", "SHFE.cu2405", 0, 0, 68900, nullptr, 0, true, 0, kNoPrice},
        OrderCase{"MarketOrderFillsAsIoc", "DCE.m2409", 1, 0, kNoPrice, nullptr, 0, true, 1, 2999},
        OrderCase{"CloseBeyondPositionRefusedWithRecord", "SHFE.cu2405", 1, 1, 68940, nullptr, 2, true, 1,
                  kNoPrice},
        OrderCase{"InvalidDirectionRefusedWithoutRecord", "SHFE.cu2405", 2, 0, 69000, nullptr, 1, false, 0,
                  kNoPrice}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Record every notice as the views deliver it: user key and text.
std::shared_ptr<NodeDbView<future::Notice>> WatchNotices(VxApi& api,
                                                         std::vector<std::pair<std::string, std::string>>& seen) {
  // The caller keeps the returned view for as long as notices are to be recorded.
  auto view = api.GetNodeDb()->first_store()->CreateView<future::Notice>(nullptr, nullptr);
  // seen is captured by reference, so it must outlive every call of this callback.
  view->AddCallback("watcher", [&seen](std::shared_ptr<ContentNode<future::Notice>> node) {
    ASSERT_TRUE(node->first_snapshot);
    seen.emplace_back(node->first_snapshot->user_key, node->first_snapshot->content);
  });
  return view;
}

TEST_F(TradingTest, OrderViewCallbacksSeeEachPublishedStateOnce) {
  // The callback's parameter type makes this view deliver order nodes.
  auto view = api_->GetNodeDb()->first_store()->GetSharedView(nullptr, nullptr);
  std::vector<int32_t> statuses;
  view->AddCallback("watcher", [&statuses](std::shared_ptr<ContentNode<future::Order>> node) {
    // Called after publication: the snapshot the module reads is there.
    ASSERT_TRUE(node->first_snapshot);
    // Each callback call appends one status, so a repeated delivery would show up as a repeated
    // entry.
    statuses.push_back(node->first_snapshot->status);
  });
  ASSERT_EQ(Request(Order("SHFE.cu2405", 0, 0, 1, 69000)), 0);
  Settle();
  // The order is accepted (0) and then filled (1), each exactly once.
  EXPECT_EQ(statuses, (std::vector<int32_t>{0, 1}));
}

// A notice is delivered once: the notice table files later notices again under delivered ones' keys, so that a
// long replay does not keep one notice per fill, while every notice still reaches the views in its run.
TEST_F(TradingTest, NoticeTableKeepsOnlyWhatIsStillToBeDelivered) {
  std::vector<std::pair<std::string, std::string>> notices;
  const auto notice_view = WatchNotices(*api_, notices);
  const auto& table = api_->GetNodeDb()->first_store()->table<future::Notice>();
  for (int round = 0; round < 20; ++round) {  // open and close in turn
    // Even rounds buy to open at 3100, above the 3001 ask. Odd rounds sell to close at 2900, below
    // the 2999 bid. Each order fills at once and files one notice.
    ASSERT_EQ(Request(Order("DCE.m2409", round % 2, round % 2, 1, round % 2 ? 2900 : 3100)), 0);
    Settle();
  }
  ASSERT_EQ(notices.size(), 20u) << "one fill notice per order";
  for (const auto& notice : notices) EXPECT_NE(notice.second.find("成交通知"), std::string::npos) << notice.second;
  // After 20 delivered notices, the table holds at most one entry, because later notices reuse
  // delivered keys.
  EXPECT_LE(table.size(), 1u);

  // Notices filed in one run are all delivered, each under a key of its own.
  notices.clear();
  // Both orders are sent before any run, so their fills and notices fall in one run and need two
  // keys at the same time.
  api_->SendCommand(Order("DCE.m2409", 0, 0, 1, 3100));
  api_->SendCommand(Order("DCE.m2409", 0, 0, 1, 3100));
  Settle();
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_LE(table.size(), 2u);
}

TEST_F(TradingTest, CancelRestingThenCancelFinishedFails) {
  // 68000 is below both cu2405 asks, so the order rests and can be cancelled.
  auto order = Order("SHFE.cu2405", 0, 0, 1, 68000);
  ASSERT_EQ(Request(order), 0);
  auto cancel = std::make_shared<future::CancelOrder>("sim");
  cancel->order_id = order->order_id;
  EXPECT_EQ(Request(cancel), 0);
  // A cancelled order is published with the same status 1 as a filled one.
  EXPECT_EQ(Published<future::Order>("sim|" + order->order_id)->status, 1);
  auto again = std::make_shared<future::CancelOrder>("sim");
  again->order_id = order->order_id;
  // Cancelling an order that has already finished fails with code 2 and an error text.
  EXPECT_EQ(Request(again), 2);
  EXPECT_FALSE(again->error_text.empty());
}

TEST_F(TradingTest, FundsFollowSetRateAndSettlementRollsTheDay) {
  std::vector<std::pair<std::string, std::string>> notices;
  const auto notice_view = WatchNotices(*api_, notices);
  auto margin = std::make_shared<future::SetMarginRate>("sim");
  margin->instrument_id = "cu2405";
  // 20000 replaces the instrument's margin of 10000 for cu2405. The record lists that margin and
  // no commission, since no commission was set.
  margin->rate = 20000;
  ASSERT_EQ(Request(margin), 0);
  auto rate = Published<future::RateRecord>("sim|cu2405");
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->margin, std::vector<double>{20000});
  EXPECT_TRUE(rate->commission.empty());

  // Two lots at 69000 fill. The margin of 2 × 20000 = 40000 uses the set rate, and the commission
  // of 2 × 5 = 10 uses the instrument's rate.
  ASSERT_EQ(Request(Order("SHFE.cu2405", 0, 0, 2, 69000)), 0);
  Settle();
  auto funds = Published<future::Account>("sim|0|CNY");
  ASSERT_TRUE(funds);
  EXPECT_DOUBLE_EQ(funds->margin, 40000);
  EXPECT_DOUBLE_EQ(funds->commission, 10);
  auto position = Published<future::Position>("sim|0|SHFE.cu2405");
  ASSERT_TRUE(position);
  // Fresh fills count as today's volume until a settlement.
  EXPECT_EQ(position->long_a.volume_today, 2);

  // The first quote of the next trading day settles the open one.
  hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "trading_day": "20240305", "last_price": 69100,)"
                         R"( "bid_price1": 69090, "ask_price1": 69110})");
  Settle();
  position = Published<future::Position>("sim|0|SHFE.cu2405");
  // Settlement moves the two lots from today's volume to historical volume.
  EXPECT_EQ(position->long_a.volume_today, 0);
  EXPECT_EQ(position->long_a.volume_his, 2);
  AccountHisStore::Records records;
  // Every record in the store is loaded, from time 0 to INT64_MAX.
  api_->GetAccountHisStore()->Load(records, 0, INT64_MAX);
  AccountHisStore::Records snapshots;
  // Records of kind 8 are taken as settlement snapshots, and exactly one is written for the one
  // settlement.
  api_->GetAccountHisStore()->Select(snapshots, records, 2,
                                     [](const auto&, const auto& record) { return record->kind == 8; });
  ASSERT_EQ(snapshots.size(), 1u);
  rapidjson::Document doc;
  doc.Parse(snapshots[0]->text.c_str());
  ASSERT_TRUE(doc.IsObject());
  // The snapshot keeps the pre-balance of 10000000 that the day started with.
  EXPECT_DOUBLE_EQ(doc["snaps"]["sim"]["account"]["pre_balance"].GetDouble(), 10'000'000);
  std::vector<AccountHisStore::Records> trades;
  // Records of kind 3 form one group holding the one fill, even though two lots were bought.
  api_->GetAccountHisStore()->Group(trades, records, 2, [](const auto&, const auto& record) { return record->kind == 3; });
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].size(), 1u);

  // Fills and the settlement are announced once each: a fill to its account, a settlement to all.
  int fills = 0, settlements = 0;
  for (const auto& [user_key, content] : notices) {
    if (content.find("成交") != std::string::npos) {
      ++fills;
      EXPECT_EQ(user_key, "sim");
    }
    if (content.find("结算") != std::string::npos) {
      ++settlements;
      EXPECT_EQ(user_key, "");
    }
  }
  // One order of two lots gives one fill notice, not one notice per lot.
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(settlements, 1);
}

TEST_F(TradingTest, TransferBeforeTradingSetsPreBalance) {
  // deposit false makes this a withdrawal: 10000000 − 2000000 = 8000000 pre-balance, since no
  // trading has happened yet.
  auto transfer = std::make_shared<future::TransferMoney>("sim");
  transfer->amount = 2'000'000;
  transfer->deposit = false;
  ASSERT_EQ(Request(transfer), 0);
  EXPECT_DOUBLE_EQ(Published<future::Account>("sim|0|CNY")->pre_balance, 8'000'000);
}

struct LoginCase {
  const char* name;
  int32_t kind;
  const char* front;
  const char* password;
  int32_t code;
  const char* text;
  bool ready;
};

class LoginCases : public TradingTest, public testing::WithParamInterface<LoginCase> {};

TEST_P(LoginCases, LoginStateAndRefusalText) {
  const LoginCase& c = GetParam();
  auto login = std::make_shared<future::ReqLogin>("trader");
  login->login_kind = c.kind;
  login->user_name = "trader";
  login->password = c.password;
  login->broker_id = "9999";
  login->counter_broker_id = "9999";
  login->app_id = "app";
  login->auth_code = "auth";
  // Kind 2 logins name one trading front, while the other kinds give a list of front addresses.
  if (c.kind == 2) {
    login->trading_front = c.front;
  } else {
    login->front_addresses = {c.front};
  }
  EXPECT_EQ(Request(login), c.code);
  // A success leaves error_text empty, and a refusal carries either the configured text or a
  // built-in one.
  EXPECT_EQ(login->error_text, c.text);
  auto state = Published<future::LoginState>("trader");
  // A refused login publishes no login state.
  if (c.code != 0) {
    EXPECT_EQ(state, nullptr);
    return;
  }
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->connected);
  // Every successful login is connected, and ready is false only for the hold_ready front.
  EXPECT_EQ(state->ready, c.ready);
  EXPECT_DOUBLE_EQ(Published<future::Account>("trader|0|CNY")->balance, 2'000'000);
  auto confirm = std::make_shared<future::ConfirmSettlementInfo>("trader");
  // Settlement confirmation is accepted without error once the login has succeeded.
  EXPECT_EQ(Request(confirm), 0);
}

// Case fields are name, login kind, front, password, expected code, expected text and expected
// readiness. A wrong password and a configured refusal both give code 5, and an unlisted front
// gives code 4 with its address in the text.
INSTANTIATE_TEST_SUITE_P(
    Api, LoginCases,
    testing::Values(LoginCase{"CtpSucceeds", 0, kCtpFront, "pw", 0, "", true},
                    LoginCase{"RohonSucceeds", 4, kCtpFront, "pw", 0, "", true},
                    LoginCase{"BrokerAccountSucceeds", 2, kCtpFront, "pw", 0, "", true},
                    LoginCase{"WrongPasswordRefused", 0, kCtpFront, "nope", 5, "用户名或密码错误", false},
                    LoginCase{"ConfiguredRefusalText", 4, kClosedFront, "pw", 5, "柜台维护中", false},
                    LoginCase{"ConfiguredRefusalTextBroker", 2, kClosedFront, "pw", 5, "柜台维护中", false},
                    LoginCase{"UnlistedFrontUnreachable", 0, "tcp://127.0.0.1:1", "pw", 4,
                              "连接交易服务器失败: tcp://127.0.0.1:1", false},
                    LoginCase{"HoldReadyKeepsStateNotReady", 0, kHeldFront, "pw", 0, "", false}),
    [](const testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// Reads the whole file into a string. A missing file yields an empty string, which the JSON parse
// then rejects.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(TradingTest, TradingUnitStoreFollowsUnitsAndDeletes) {
  auto login = std::make_shared<future::ReqLogin>("trader");
  login->login_kind = 2;
  login->user_name = "trader";
  login->password = "pw";
  login->broker_id = "9999";
  login->trading_front = kCtpFront;
  ASSERT_EQ(Request(login), 0);
  for (int32_t unit : {3, 4}) {
    // Both orders buy one m2409 lot at 3001, the ask, so both fill. Each order belongs to a
    // different trading unit.
    auto order = Order("DCE.m2409", 0, 0, 1, 3001, "trader");
    order->unit_id = unit;
    ASSERT_EQ(Request(order), 0);
  }
  Settle();
  // Unit 3 holds one lot, so its margin is the instrument's 3000.
  EXPECT_DOUBLE_EQ(Published<future::Account>("trader|3|CNY")->margin, 3000);
  const std::string path = (data_.path() / "trade_unit.db").string();
  rapidjson::Document doc;
  // The store is read straight from its JSON file, so the check sees what was written to disk.
  doc.Parse(ReadFile(path).c_str());
  ASSERT_TRUE(doc.IsObject());
  EXPECT_EQ(doc["accounts"]["trader"]["3"]["positions"]["DCE.m2409"]["long"].GetInt(), 1);

  // Deleting unit 3 removes only that unit's entry, and unit 4 stays.
  api_->GetTradingUnitStore()->Delete("trader", 3);
  doc.Parse(ReadFile(path).c_str());
  EXPECT_FALSE(doc["accounts"]["trader"].HasMember("3"));
  EXPECT_TRUE(doc["accounts"]["trader"].HasMember("4"));
  // Unit 0 removes the whole account entry.
  api_->GetTradingUnitStore()->Delete("trader", 0);
  doc.Parse(ReadFile(path).c_str());
  EXPECT_FALSE(doc["accounts"].HasMember("trader"));
  // Table records stay.
  EXPECT_TRUE(Published<future::Position>("trader|3|DCE.m2409"));
}

// The identity's own accounts: admitted only for the user bound to the api object's token.
TEST(IdentityAccounts, AdmittedThroughTheTokenOnly) {
  standin_kit::TempDir data;
  standin_kit::WriteDataSet(data.path(), kInstruments, {});
  // One user is configured for the identity login. Two fronts accept identity logins, one for
  // futures and one for securities.
  standin_kit::ScopedConfig config(
      {{"alice", "secret", "alice_u", std::nullopt}},
      R"("fronts": {"wss://lm.test/trade": {"kind": "futures", "accept_identity": true},)"
      R"( "wss://stock.test/trade": {"kind": "securities", "accept_identity": true}})");
  auto identity = OrvaneId::Create(fieldlog::GetRootLogger(), "orvane_vx", "", "", "");
  std::string error;
  // Logging in gives the identity an access token bound to its user.
  ASSERT_TRUE(identity->Login("alice", "secret", error, "")) << error;

  // Builds a fresh api object per command, carrying the given token. The object is returned
  // unclosed so the caller can read its tables, and the caller closes it.
  auto run = [&](const std::string& token, const std::shared_ptr<UserCommand>& command) {
    VxApiOptions options;
    options.md_url = data.path().string();
    options.access_token = token;
    auto api = VxApi::Create(options, fieldlog::GetRootLogger());
    api->SendCommand(command);
    for (int i = 0; i < 200 && command->status != kCommandFinished; ++i) api->RunOnce(50);
    return api;
  };
  auto futures_login = [] {
    auto login = std::make_shared<future::ReqLogin>("alice_u");
    login->login_kind = 2;
    // The password is the user name itself, which is accepted only together with a matching token.
    login->user_name = login->password = "alice_u";
    login->broker_id = "Lumo模拟";
    login->trading_front = "wss://lm.test/trade";
    return login;
  };

  auto admitted = futures_login();
  auto api = run(identity->GetAccessToken(), admitted);
  EXPECT_EQ(admitted->error_code, 0) << admitted->error_text;
  // The futures login state is keyed by the user key alone.
  auto state = api->GetNodeDb()->GetNode<future::LoginState>("alice_u");
  ASSERT_TRUE(state && state->first_snapshot);
  EXPECT_TRUE(state->first_snapshot->ready);
  api->Close();

  // Anyone else sending the user name as password is refused.
  auto impostor = futures_login();
  // Without a token, the same login is refused with code 5.
  run("", impostor)->Close();
  EXPECT_EQ(impostor->error_code, 5);

  // The securities user key adds a suffix to the bound user name. Its funds key, "|CNY" after the
  // user key, has no unit part, unlike the futures keys.
  auto stock_login = std::make_shared<security::ReqLogin>("alice_u-sim-securities");
  stock_login->login_kind = 1;
  stock_login->user_name = stock_login->password = "alice_u-sim-securities";
  stock_login->trading_front = "wss://stock.test/trade";
  stock_login->broker_id = "Lumo股票模拟";
  api = run(identity->GetAccessToken(), stock_login);
  EXPECT_EQ(stock_login->error_code, 0) << stock_login->error_text;
  auto stock_state = api->GetNodeDb()->first_store()->table<security::LoginState>();
  ASSERT_EQ(stock_state.count("alice_u-sim-securities"), 1u);
  EXPECT_TRUE(api->GetNodeDb()->first_store()->table<security::Account>().count("alice_u-sim-securities|CNY"));
  api->Close();
  // The identity is closed last, after every api object that used its token.
  identity->Close();
}

}  // namespace
