// Order entry, cancellation and order notices of an account logged in to the stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_kinds.h"
#include "core/fieldlog.h"
#include "pxlib/testing.h"
#include "standin_kit.h"
#include "support/futures_orders.h"

namespace VxSdk2 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Formats with "%f", which always prints six decimals: a price of 1000 becomes "1000.000000". The
// accepted-order test builds its expected notice text with this.
std::string PriceText(double price) {
  char text[64];
  std::snprintf(text, sizeof(text), "%f", price);
  return text;
}

std::string Message(const pxlib::future::Order& order) {
  return order.last_msg.empty() ? "" : ", 信息:" + order.last_msg;
}

class StandinOrders : public ::testing::Test {
 protected:
  // Subscribes the instrument catalogue and quotes of the one symbol so that RestingPrice can read
  // the lower limit. The notice recorder is registered before Login and the order-notice recorder
  // after it. notices_ is emptied last, so each test sees only the notices its own steps produce.
  void SetUp() override {
    api_ = pxlib::VxApi::Create(pxlib::VxApiOptions(), fieldlog::ModuleLogger);
    auto catalogue = pxlib::md::MakeSubscribeObjectInfo();
    catalogue->symbols = {"SHFE.cu2405"};
    pxlib::SyncRequest(api_, catalogue);
    auto quote = std::make_shared<pxlib::md::SubscribeQuote>();
    quote->symbols = {"SHFE.cu2405"};
    pxlib::SyncRequest(api_, quote);
    account_->SubscribeNotices(api_, Record());
    account_->Login(api_, nullptr);
    account_->SubscribeOrderNotices(Record());
    notices_.clear();
  }
  void TearDown() override { api_->Close(); }

  // Captures this, so the returned callback must not be called after the fixture is gone.
  NoticeCallback Record() {
    return [this](std::string text) { notices_.push_back(std::move(text)); };
  }

  // Uses the fixture account's key. Tests that order for another account must overwrite
  // command->account_key.
  std::shared_ptr<pxlib::future::InsertOrder> LimitOrder(int volume) {
    return test_support::LimitBuyOpen(account_->account_key, "SHFE.cu2405", volume, RestingPrice());
  }

  /// The lowest price the exchange accepts: a buy there rests below the market.
  double RestingPrice() {
    const auto quote = api_->GetNodeDb()->GetNode<pxlib::md::Instrument>("SHFE.cu2405");
    // Falls back to 1000 when the instrument node or its current state is missing, or when the
    // lower limit is NaN or infinite. This happens, for example, before any quote has arrived.
    if (!quote || !quote->current || !std::isfinite(quote->current->lower_limit)) return 1000;
    return quote->current->lower_limit;
  }

  // Each RunOnce(0) processes pending work without waiting for more.
  void Run(int times) {
    for (int i = 0; i < times; ++i) api_->RunOnce(0);
  }

  standin_kit::ScopedConfig config_{standin_kit::ScopedConfig::Unset{}};
  std::shared_ptr<pxlib::VxApi> api_;
  std::shared_ptr<VxSim> account_ = std::make_shared<VxSim>(10000000.0, "S1");
  std::vector<std::string> notices_;
};

TEST_F(StandinOrders, RefusedWithoutRecordIsLocalAndSilent) {
  // Makes the next InsertOrder fail with code 1 and this text. With the last argument false,
  // unlike the next test's true, the refusal produces no notice.
  pxlib::testing_hooks::FailNextCommand(*api_, pxlib::future::InsertOrder::kId, 1, "报单参数错误", false);
  const auto node = account_->InsertOrder(LimitOrder(2), Record());
  Run(3);
  ASSERT_TRUE(node && node->current);
  // The id joins the prefix, the account's callback key and a sequence. The first order gets
  // sequence 1 even though it was refused.
  EXPECT_EQ(node->current->order_id, "vxsdk2|" + account_->CallbackKey() + "|1");
  EXPECT_EQ(node->current->status, 1);
  EXPECT_EQ(node->current->last_msg, "报单参数错误");
  EXPECT_THAT(notices_, IsEmpty());
  // A refused order is still kept in the account's order table.
  EXPECT_TRUE(account_->GetOrderAll(0)->count(node->current->order_id));
}

TEST_F(StandinOrders, RefusedWithRecordNotifies) {
  pxlib::testing_hooks::FailNextCommand(*api_, pxlib::future::InsertOrder::kId, 2, "资金不足", true);
  const auto node = account_->InsertOrder(LimitOrder(2), Record());
  ASSERT_TRUE(node && node->current);
  EXPECT_EQ(node->current->status, 1);
  EXPECT_THAT(notices_,
              Contains("通知: 账户:S1 下单失败, 委托单编号:" + node->current->order_id + ", 资金不足"));
  // The sequence counter is still 0 after a refusal that is notified.
  EXPECT_EQ(account_->local_order_sequence, 0);
}

TEST_F(StandinOrders, AcceptedOrderChangesAreAnnounced) {
  const auto node = account_->InsertOrder(LimitOrder(2), Record());
  ASSERT_TRUE(node && node->current);
  const std::string id = node->current->order_id;
  // Status 0 means accepted. last_msg is streamed so that a failure shows why the order was
  // refused.
  ASSERT_EQ(node->current->status, 0) << node->current->last_msg;
  EXPECT_THAT(notices_, ElementsAre("通知: 账户 S1, 订单号:" + id +
                                    ", 开平:OPEN, 方向:BUY, 委托数量:2, 未成交数量:2, 价格:" + PriceText(RestingPrice()) +
                                    ", 状态:ALIVE" + Message(*node->current)));
  notices_.clear();
  account_->CancelOrder(id, Record());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_THAT(notices_[0], HasSubstr("订单号:" + id));
  EXPECT_THAT(notices_[0], HasSubstr("状态:FINISHED"));
  notices_.clear();
  // A second cancel of the finished order is refused, and only reported.
  account_->CancelOrder(id, Record());
  ASSERT_EQ(notices_.size(), 1u);
  // rfind at position 0 equal to 0 is a prefix test. The refusal text after the last separator is
  // not pinned.
  EXPECT_EQ(notices_[0].rfind("通知: 账户:S1 撤单失败, 委托单号:" + id + ", ", 0), 0u);
}

TEST_F(StandinOrders, OtherAccountsOrdersGiveNoNotice) {
  auto other = std::make_shared<VxSim>(10000000.0, "S2");
  other->SubscribeNotices(api_, [](std::string) {});
  other->Login(api_, nullptr);
  notices_.clear();
  auto command = LimitOrder(1);
  // LimitOrder fills in S1's key, so it is replaced for S2.
  command->account_key = "S2";
  const auto node = other->InsertOrder(command, [](std::string) {});
  ASSERT_TRUE(node && node->current);
  ASSERT_EQ(node->current->status, 0) << node->current->last_msg;
  Run(3);
  // The fixture's recorders were given only to S1. S2's accepted order and three runs therefore
  // add nothing to notices_.
  EXPECT_THAT(notices_, IsEmpty());
}

}  // namespace
}  // namespace VxSdk2
