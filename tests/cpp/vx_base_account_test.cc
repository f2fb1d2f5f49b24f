// Account base: trading-unit resolution and the per-unit views over the node database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/account_kinds.h"
#include "core/node_db.h"
#include "support/mocked_api_test.h"

namespace VxSdk2 {
namespace {

// Expected message when the unit lies outside 1 to 99. The cases sim_100_range_first and none_100
// show that this range check comes before the account-kind and disabled checks.
constexpr const char* kRange = "交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型.";
// Expected message when a VxSim is asked for a nonzero, in-range unit. The lmstock_is_not_sim case
// shows that other accounts without a default unit get kDisabled instead.
constexpr const char* kSim = "本地模拟账户 VxSim 暂不支持交易单元功能.";
// Expected message when an account built with default unit 0 is asked for a nonzero unit in range.
constexpr const char* kDisabled = "交易单元功能未启用, 请在初始化账户实例时指定默认交易单元.";

// kCtpUnit5 is a VxCtp with default unit 5, and kCtpNoUnit is one with default unit 0.
enum class Kind { kCtpUnit5, kCtpNoUnit, kSim, kLmStock };

struct ResolveCase {
  const char* name;
  Kind kind;
  int unit;
  // Ignored when `error` is set, so those cases pass 0 here.
  int resolved;         ///< when `error` is null
  const char* error;
};

// The CTP accounts differ only in their last argument, the default unit. The trailing return is
// reached only for a value outside the enum.
std::shared_ptr<VxBaseAccount> MakeAccount(Kind kind) {
  switch (kind) {
    case Kind::kCtpUnit5: return std::make_shared<VxCtp>("", "", "", "", "u", "", 5);
    case Kind::kCtpNoUnit: return std::make_shared<VxCtp>("", "", "", "", "u", "", 0);
    case Kind::kSim: return std::make_shared<VxSim>();
    case Kind::kLmStock: return std::make_shared<VxLmStock>(0, "");
  }
  return nullptr;
}

class ResolveTradingUnit : public ::testing::TestWithParam<ResolveCase> {};

// A case with no error compares the resolved unit. A case with an error must throw
// std::invalid_argument with exactly that text. ADD_FAILURE records a case that returns without
// throwing.
TEST_P(ResolveTradingUnit, Table) {
  const auto account = MakeAccount(GetParam().kind);
  if (GetParam().error == nullptr) {
    EXPECT_EQ(account->ResolveTradingUnit(GetParam().unit), GetParam().resolved);
    return;
  }
  try {
    account->ResolveTradingUnit(GetParam().unit);
    ADD_FAILURE() << "unit accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), GetParam().error);
  }
}

// Trace for default unit 5: 0 resolves to 5 because zero means "use the default", 7 and 99 pass
// through unchanged, and 100 and -1 fail the range check. With no default unit, 0 stays 0 and 3 is
// refused as disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTradingUnit,
    ::testing::Values(ResolveCase{"default5_zero", Kind::kCtpUnit5, 0, 5, nullptr},
                      ResolveCase{"default5_seven", Kind::kCtpUnit5, 7, 7, nullptr},
                      ResolveCase{"default5_99", Kind::kCtpUnit5, 99, 99, nullptr},
                      ResolveCase{"default5_100", Kind::kCtpUnit5, 100, 0, kRange},
                      ResolveCase{"default5_minus1", Kind::kCtpUnit5, -1, 0, kRange},
                      ResolveCase{"none_zero", Kind::kCtpNoUnit, 0, 0, nullptr},
                      ResolveCase{"none_three", Kind::kCtpNoUnit, 3, 0, kDisabled},
                      ResolveCase{"none_100", Kind::kCtpNoUnit, 100, 0, kRange},
                      ResolveCase{"sim_zero", Kind::kSim, 0, 0, nullptr},
                      ResolveCase{"sim_three_own_message", Kind::kSim, 3, 0, kSim},
                      ResolveCase{"sim_100_range_first", Kind::kSim, 100, 0, kRange},
                      ResolveCase{"lmstock_is_not_sim", Kind::kLmStock, 3, 0, kDisabled}),
    [](const auto& info) { return std::string(info.param.name); });

// Every account kind checks its default unit at construction, so out-of-range values never reach
// ResolveTradingUnit.
TEST(AccountTradingUnit, ConstructorsCheckTheDefaultUnit) {
  for (int unit : {100, -1}) {
    EXPECT_THROW(VxAccount("b", "a", "p", unit, ""), std::invalid_argument);
    EXPECT_THROW(VxLm(unit, ""), std::invalid_argument);
    EXPECT_THROW(VxLmStock(unit, ""), std::invalid_argument);
    EXPECT_THROW(VxCtp("", "", "", "", "", "", unit), std::invalid_argument);
    EXPECT_THROW(VxRohon("", "", "", "", "", "", unit), std::invalid_argument);
  }
  // A default unit of 0 leaves the unit database path empty.
  EXPECT_EQ(VxLm(0, "").trading_unit->db_path, "");
  const VxLm with_unit(3, "");
  EXPECT_EQ(with_unit.trading_unit->default_unit, 3);
  // VxLm with unit 3 and VxCtp with unit 4 share one path, so the path depends on neither the
  // unit's value nor the account kind.
  EXPECT_EQ(with_unit.trading_unit->db_path, VxCtp("", "", "", "", "", "", 4).trading_unit->db_path);
}

// The account has no api object, so reads of orders and margins, and even SetMargin, throw
// std::runtime_error.
TEST(AccountTradingUnit, NotStartedAccountRefusesReads) {
  VxSim account(10000000.0, "S");
  EXPECT_THROW(account.GetOrderAll(0), std::runtime_error);
  EXPECT_THROW(account.GetMargin("SHFE.cu2201"), std::runtime_error);
  EXPECT_THROW(account.SetMargin("SHFE.cu2201", 1.0), std::runtime_error);
}

// Claiming again with the same owner is accepted. A different owner is refused while the first is
// alive. The account does not keep the first owner alive: once its last shared_ptr is reset, the
// claim lapses and `second` may take it.
TEST(AccountClaim, AnOpenApiObjectKeepsTheAccountUntilItCloses) {
  VxSim account(10000000.0, "S");
  auto first = std::make_shared<const bool>(true);
  const auto second = std::make_shared<const bool>(true);
  account.Claim(first);
  account.Claim(first);  // the same account listed twice is refused elsewhere, by key
  try {
    account.Claim(second);
    ADD_FAILURE() << "claimed by two open api objects";
  } catch (const std::invalid_argument& error) {
    // The message begins with the account key, "S" here.
    EXPECT_THAT(error.what(), ::testing::StartsWith("账户 S 正在被另一个未关闭的 VxApi 使用"));
  }
  first.reset();  // closed
  EXPECT_NO_THROW(account.Claim(second));
}

/// A started account over a real node database.
class AccountViews : public test_support::MockedApiTest {
 protected:
  // Attaching the fixture's api object is what makes both accounts count as started, so their
  // views read the fixture's db_.
  void SetUp() override {
    account_->api = api_;
    no_unit_->api = api_;
  }

  // Writes a position through ReplaceRecord, which keys it from the record's own fields, so a
  // second call with the same fields replaces the first.
  void FilePosition(const std::string& key, int unit, const std::string& exchange, const std::string& instrument) {
    auto position = pxlib::MakePositionRecord();
    position->user_key = key;
    position->unit_id = unit;
    position->exchange_id = exchange;
    position->instrument_id = instrument;
    db_->ReplaceRecord<pxlib::future::Position>(std::move(position));
  }

  void FileOrder(const std::string& key, int unit, const std::string& id) {
    auto order = pxlib::MakeOrderRecord();
    order->user_key = key;
    order->unit_id = unit;
    order->order_id = id;
    db_->ReplaceRecord<pxlib::future::Order>(std::move(order));
  }

  // Key "acc" with default unit 5; `no_unit_` below has key "plain" and no default unit.
  std::shared_ptr<VxCtp> account_ = std::make_shared<VxCtp>("", "", "", "", "acc", "", 5);
  std::shared_ptr<VxCtp> no_unit_ = std::make_shared<VxCtp>("", "", "", "", "plain", "", 0);
};

// Unit 0 on an account without a default unit gives orders from all units of that user key but
// only the unit-0 positions. The record of the "other" key is never included.
TEST_F(AccountViews, UnitZeroMeansEveryUnitForOrdersButUnitZeroForPositions) {
  FileOrder("plain", 0, "o0");
  FileOrder("plain", 2, "o2");
  FileOrder("other", 0, "x");
  FilePosition("plain", 0, "SHFE", "cu2201");
  FilePosition("plain", 2, "SHFE", "au2206");
  const auto orders = no_unit_->GetOrderAll(0);
  EXPECT_EQ(orders->size(), 2u);
  EXPECT_TRUE(orders->count("o0") && orders->count("o2"));
  const auto positions = no_unit_->GetPositionAll(0);
  ASSERT_EQ(positions->size(), 1u);
  EXPECT_TRUE(positions->count("SHFE.cu2201"));
  // Views are cached and kept current.
  FileOrder("plain", 3, "o3");
  // The same map pointer comes back, and it has grown from 2 to 3 entries because the order filed
  // in unit 3 was added to the cached view.
  EXPECT_EQ(no_unit_->GetOrderAll(0), orders);
  EXPECT_EQ(orders->size(), 3u);
}

// Unit 0 resolves to the default 5, so o6 shows only when unit 6 is asked for explicitly.
TEST_F(AccountViews, DefaultUnitSelectsThatUnitOnly) {
  FileOrder("acc", 5, "o5");
  FileOrder("acc", 6, "o6");
  EXPECT_EQ(account_->GetOrderAll(0)->size(), 1u);
  EXPECT_TRUE(account_->GetOrderAll(0)->count("o5"));
  EXPECT_TRUE(account_->GetOrderAll(6)->count("o6"));
}

// A position asked for by symbol before any exists is created and filed. Investor id equals the
// user key, volumes are zero and the last price is NaN until a quote arrives.
TEST_F(AccountViews, FirstPositionRequestFilesAnEmptyPosition) {
  const auto node = account_->GetPositionBySymbol("SHFE.cu2201", 0);
  ASSERT_TRUE(node && node->current);
  EXPECT_EQ(node->current->user_key, "acc");
  EXPECT_EQ(node->current->investor_id, "acc");
  EXPECT_EQ(node->current->unit_id, 5);
  EXPECT_EQ(node->current->exchange_id, "SHFE");
  EXPECT_EQ(node->current->instrument_id, "cu2201");
  EXPECT_EQ(node->current->symbol, "SHFE.cu2201");
  EXPECT_EQ(node->current->long_a.volume_today, 0);
  EXPECT_TRUE(std::isnan(node->current->last_price));
  // The filed key is user key, resolved unit and symbol joined by '|'.
  EXPECT_EQ(db_->GetNode<pxlib::future::Position>("acc|5|SHFE.cu2201"), node);
  // The next request finds the same node.
  EXPECT_EQ(account_->GetPositionBySymbol("SHFE.cu2201", 0), node);
}

// With no '.' to split on, both exchange and instrument take the whole symbol, and no instrument
// is linked.
TEST_F(AccountViews, SymbolWithoutPointSplitsToItself) {
  const auto position = account_->NewPosition("cu2201", 5);
  EXPECT_EQ(position->exchange_id, "cu2201");
  EXPECT_EQ(position->instrument_id, "cu2201");
  EXPECT_EQ(position->instrument, nullptr);
}

// With no funds record, the lookup lets the map's std::out_of_range escape with its own text. The
// record is keyed user key, unit and currency joined by '|', here unit 5 after resolving 0.
TEST_F(AccountViews, MissingFundsRecordIsAnIndexError) {
  try {
    account_->GetAccount(0);
    FAIL() << "no funds record, yet found";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid map<K, T> key");
  }
  auto funds = std::make_shared<pxlib::future::Account>();
  funds->user_key = "acc";
  funds->unit_id = 5;
  const auto node = db_->ReplaceRecordWithKey<pxlib::future::Account>("acc|5|CNY", funds);
  EXPECT_EQ(account_->GetAccount(0), node);
}

// Lookups by id and the stock lookups return null on a miss and create no records, unlike
// GetPositionBySymbol.
TEST_F(AccountViews, LookupsByIdNeverInsert) {
  EXPECT_EQ(account_->GetOrderById("nope"), nullptr);
  EXPECT_EQ(account_->GetTradeById("nope"), nullptr);
  EXPECT_EQ(account_->GetStockAccount(), nullptr);
  EXPECT_EQ(account_->GetStockPositionBySymbol("SSE.600000"), nullptr);
  EXPECT_TRUE(db_->first_store()->table<pxlib::future::Order>().empty());
  EXPECT_TRUE(db_->first_store()->table<pxlib::future::Trade>().empty());
}

/// An account logged in to one api object after another, each over a node database of its own that the test fills;
/// every api object finishes its commands at once and publishes a ready session for a login.
class AccountOnASecondApiObject : public ::testing::Test {
 protected:
  using Api = ::testing::NiceMock<pxlib::testing::MockVxApi>;

  // Each call builds an api object with its own NodeDb. Every command is marked finished at once.
  // A ReqLogin also files a connected, ready LoginState under the account key and sets it as the
  // first snapshot, which is what a login waits for.
  static std::shared_ptr<Api> AcceptingApi() {
    auto api = std::make_shared<Api>();
    auto db = std::make_shared<pxlib::NodeDb>();
    ON_CALL(*api, GetNodeDb()).WillByDefault(::testing::Return(db));
    ON_CALL(*api, SendCommand(::testing::_)).WillByDefault([db](std::shared_ptr<pxlib::UserCommand> command) {
      if (auto login = std::dynamic_pointer_cast<pxlib::future::ReqLogin>(command)) {
        auto state = std::make_shared<pxlib::future::LoginState>();
        state->connected = state->ready = true;
        db->ReplaceRecordWithKey<pxlib::future::LoginState>(login->account_key, state)->first_snapshot = state;
      }
      command->status = pxlib::kCommandFinished;
    });
    return api;
  }

  /// File an order `id`, a trade `id` and a position in `symbol` of the account in the api object's database.
  void FileRecords(Api& api, const std::string& id, const std::string& symbol) {
    // The order is keyed from its fields, and the trade explicitly by account key and id joined by
    // '|'. The position comes from NewPosition with unit 0.
    const auto db = api.GetNodeDb();
    auto order = pxlib::MakeOrderRecord();
    order->user_key = account_->account_key;
    order->order_id = id;
    db->ReplaceRecord<pxlib::future::Order>(std::move(order));
    auto trade = std::make_shared<pxlib::future::Trade>();
    trade->user_key = account_->account_key;
    trade->exchange_trade_id = id;
    db->ReplaceRecordWithKey<pxlib::future::Trade>(account_->account_key + "|" + id, std::move(trade));
    db->ReplaceRecord<pxlib::future::Position>(account_->NewPosition(symbol, 0));
  }

  // Collects keys in the map's iteration order, so ElementsAre also checks that order.
  template <typename Map>
  static std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
  }

  // A VxSim with its starting funds and account key "S".
  std::shared_ptr<VxSim> account_ = std::make_shared<VxSim>(10000000.0, "S");
};

// Views fetched while logged in to the first api object stay usable after a login to the second.
// New requests are answered from the second object's database only.
TEST_F(AccountOnASecondApiObject, CollectionsKeptFromTheFirstShowItsRecordsWhileTheSecondReadsItsOwn) {
  using ::testing::ElementsAre;
  auto first = AcceptingApi();
  account_->Login(first, nullptr);
  FileRecords(*first, "first", "SHFE.cu2201");
  const auto orders = account_->GetOrderAll(0);
  const auto trades = account_->GetTradeAll(0);
  const auto positions = account_->GetPositionAll(0);
  const auto order = account_->GetOrderById("first");
  ASSERT_TRUE(order);
  // Drops the test's own reference, so only the account still holds the first api object until the
  // next Login replaces it.
  first.reset();  // the account's login below lets go of the first api object and its database

  auto second = AcceptingApi();
  account_->Login(second, nullptr);
  FileRecords(*second, "second", "SHFE.au2206");
  // Kept: what the first api object filed, in maps that are still there.
  EXPECT_THAT(Keys(*orders), ElementsAre("first"));
  EXPECT_THAT(Keys(*trades), ElementsAre("first"));
  EXPECT_THAT(Keys(*positions), ElementsAre("SHFE.cu2201"));
  EXPECT_EQ(order->current->order_id, "first");
  // Asked anew: the second api object's records only.
  EXPECT_THAT(Keys(*account_->GetOrderAll(0)), ElementsAre("second"));
  EXPECT_THAT(Keys(*account_->GetTradeAll(0)), ElementsAre("second"));
  EXPECT_THAT(Keys(*account_->GetPositionAll(0)), ElementsAre("SHFE.au2206"));
}

}  // namespace
}  // namespace VxSdk2
