// Account base: trading-unit resolution and the per-unit views over the node database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "accounts/account_kinds.h"
#include "core/node_db.h"
#include "support/mocked_api_test.h"

namespace VxSdk2 {
namespace {

constexpr const char* kRange = "交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型.";
constexpr const char* kSim = "本地模拟账户 VxSim 暂不支持交易单元功能.";
constexpr const char* kDisabled = "交易单元功能未启用, 请在初始化账户实例时指定默认交易单元.";

enum class Kind { kCtpUnit5, kCtpNoUnit, kSim, kLmStock };

struct ResolveCase {
  const char* name;
  Kind kind;
  int unit;
  int resolved;         ///< when `error` is null
  const char* error;
};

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

TEST(AccountTradingUnit, ConstructorsCheckTheDefaultUnit) {
  for (int unit : {100, -1}) {
    EXPECT_THROW(VxAccount("b", "a", "p", unit, ""), std::invalid_argument);
    EXPECT_THROW(VxLm(unit, ""), std::invalid_argument);
    EXPECT_THROW(VxLmStock(unit, ""), std::invalid_argument);
    EXPECT_THROW(VxCtp("", "", "", "", "", "", unit), std::invalid_argument);
    EXPECT_THROW(VxRohon("", "", "", "", "", "", unit), std::invalid_argument);
  }
  EXPECT_EQ(VxLm(0, "").trading_unit->db_path, "");
  const VxLm with_unit(3, "");
  EXPECT_EQ(with_unit.trading_unit->default_unit, 3);
  EXPECT_EQ(with_unit.trading_unit->db_path, VxCtp("", "", "", "", "", "", 4).trading_unit->db_path);
}

TEST(AccountTradingUnit, NotStartedAccountRefusesReads) {
  VxSim account(10000000.0, "S");
  EXPECT_THROW(account.GetOrderAll(0), std::runtime_error);
  EXPECT_THROW(account.GetMargin("SHFE.cu2201"), std::runtime_error);
  EXPECT_THROW(account.SetMargin("SHFE.cu2201", 1.0), std::runtime_error);
}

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
    EXPECT_THAT(error.what(), ::testing::StartsWith("账户 S 正在被另一个未关闭的 VxApi 使用"));
  }
  first.reset();  // closed
  EXPECT_NO_THROW(account.Claim(second));
}

/// A started account over a real node database.
class AccountViews : public test_support::MockedApiTest {
 protected:
  void SetUp() override {
    account_->api = api_;
    no_unit_->api = api_;
  }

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

  std::shared_ptr<VxCtp> account_ = std::make_shared<VxCtp>("", "", "", "", "acc", "", 5);
  std::shared_ptr<VxCtp> no_unit_ = std::make_shared<VxCtp>("", "", "", "", "plain", "", 0);
};

TEST_F(AccountViews, UnitZeroMeansEveryUnitForOrdersButUnitZeroForPositions) {
  FileOrder("plain", 0, "o0");
  FileOrder("plain", 2, "o2");
  FileOrder("other", 0, "x");
  FilePosition("plain", 0, "SHFE", "cu2201");
  FilePosition("plain", 2, "SHFE", "au2206");
  auto& orders = no_unit_->GetOrderAll(0);
  EXPECT_EQ(orders.size(), 2u);
  EXPECT_TRUE(orders.count("o0") && orders.count("o2"));
  auto& positions = no_unit_->GetPositionAll(0);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_TRUE(positions.count("SHFE.cu2201"));
  // Views are cached and kept current.
  FileOrder("plain", 3, "o3");
  EXPECT_EQ(&no_unit_->GetOrderAll(0), &orders);
  EXPECT_EQ(orders.size(), 3u);
}

TEST_F(AccountViews, DefaultUnitSelectsThatUnitOnly) {
  FileOrder("acc", 5, "o5");
  FileOrder("acc", 6, "o6");
  EXPECT_EQ(account_->GetOrderAll(0).size(), 1u);
  EXPECT_TRUE(account_->GetOrderAll(0).count("o5"));
  EXPECT_TRUE(account_->GetOrderAll(6).count("o6"));
}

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
  EXPECT_EQ(db_->GetNode<pxlib::future::Position>("acc|5|SHFE.cu2201"), node);
  // The next request finds the same node.
  EXPECT_EQ(account_->GetPositionBySymbol("SHFE.cu2201", 0), node);
}

TEST_F(AccountViews, SymbolWithoutPointSplitsToItself) {
  const auto position = account_->NewPosition("cu2201", 5);
  EXPECT_EQ(position->exchange_id, "cu2201");
  EXPECT_EQ(position->instrument_id, "cu2201");
  EXPECT_EQ(position->instrument, nullptr);
}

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

TEST_F(AccountViews, LookupsByIdNeverInsert) {
  EXPECT_EQ(account_->GetOrderById("nope"), nullptr);
  EXPECT_EQ(account_->GetTradeById("nope"), nullptr);
  EXPECT_EQ(account_->GetStockAccount(), nullptr);
  EXPECT_EQ(account_->GetStockPositionBySymbol("SSE.600000"), nullptr);
  EXPECT_TRUE(db_->first_store()->table<pxlib::future::Order>().empty());
  EXPECT_TRUE(db_->first_store()->table<pxlib::future::Trade>().empty());
}

}  // namespace
}  // namespace VxSdk2
