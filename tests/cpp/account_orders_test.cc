// Account order entry, cancellation and notices over a mocked library with a real node database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_kinds.h"
#include "core/node_db.h"
#include "support/futures_orders.h"
#include "support/mocked_api_test.h"

namespace VxSdk2 {
namespace {

/// An account attached to a mocked api whose commands finish at once with the scripted outcome.
class AccountOrders : public test_support::MockedApiTest {
 protected:
  void SetUp() override {
    // The scripted outcome is applied to every command. Futures inserts also get the library order
    // id and, when keep_record_ is set, a filed record with status 1. Securities inserts only get
    // the id.
    FinishCommandsAtOnce([this](const CommandPointer& command) {
      command->error_code = error_code_;
      command->error_text = error_text_;
      if (auto insert = std::dynamic_pointer_cast<pxlib::future::InsertOrder>(command)) {
        insert->order_id = library_order_id_;
        if (keep_record_) FileOrder(insert->account_key, library_order_id_, 1, "");
      }
      if (auto insert = std::dynamic_pointer_cast<pxlib::security::InsertOrder>(command)) {
        insert->order_id = library_order_id_;
      }
    });
    // The login waits for a published login state; file it before anything runs.
    PublishReadyLogin<pxlib::future::LoginState>("sim1");
    // Notices are subscribed before login and cleared afterwards. This way notices sent while
    // connecting and logging in, such as the connection notice, do not count in the tests.
    account_->SubscribeNotices(api_, Record());
    account_->Login(api_, nullptr);
    notices_.clear();
  }

  NoticeCallback Record() {
    return [this](std::string text) { notices_.push_back(std::move(text)); };
  }

  // The order record is filed in the node database, replacing any earlier one with the same key.
  // The returned node is what GetOrderById finds.
  std::shared_ptr<pxlib::ContentNode<pxlib::future::Order>> FileOrder(const std::string& key, const std::string& id,
                                                                     int status, const std::string& message) {
    auto order = pxlib::MakeOrderRecord();
    order->user_key = key;
    order->order_id = id;
    order->status = status;
    order->last_msg = message;
    return db_->ReplaceRecord<pxlib::future::Order>(std::move(order));
  }

  std::shared_ptr<pxlib::future::InsertOrder> BuyOrder() {
    // This is a limit buy-open order for 3 lots at 70000.5, keyed by the account.
    return test_support::LimitBuyOpen(account_->account_key, "SHFE.cu2201", 3, 70000.5);
  }

  // The balance equals the 10,000,000 that VxSim logins move to, so the login transfer moves
  // nothing.
  std::shared_ptr<VxSim> account_ = std::make_shared<VxSim>(10000000.0, "sim1");
  std::vector<std::string> notices_;
  int error_code_ = 0;
  std::string error_text_;
  std::string library_order_id_ = "o1";
  bool keep_record_ = false;
};

TEST_F(AccountOrders, RefusedInsertWithoutRecordFilesSilentLocalOrder) {
  error_code_ = 1;
  error_text_ = "下单数量不合法";
  library_order_id_ = "";
  const auto node = account_->InsertOrder(BuyOrder(), Record());
  ASSERT_TRUE(node && node->current);
  const auto& order = *node->current;
  // With neither a library id nor a record, a local order is built. Its id is "vxsdk2|", the
  // callback key, "|" and the account's local sequence number, which is 1 for the first one.
  EXPECT_EQ(order.order_id, "vxsdk2|" + account_->CallbackKey() + "|1");
  EXPECT_EQ(account_->CallbackKey(), std::to_string(reinterpret_cast<std::intptr_t>(account_.get())));
  EXPECT_EQ(order.user_key, "sim1");
  EXPECT_EQ(order.status, 1);
  EXPECT_EQ(order.last_msg, "下单数量不合法");
  EXPECT_EQ(order.exchange_id, "SHFE");
  EXPECT_EQ(order.instrument_id, "cu2201");
  EXPECT_EQ(order.volume_orign, 3);
  EXPECT_EQ(order.volume_left, 3);
  EXPECT_EQ(order.limit_price, 70000.5);
  EXPECT_EQ(order.unit_id, 0);
  // A local order built for a refusal gives no notice; the refusal text is kept only in last_msg.
  EXPECT_THAT(notices_, ::testing::IsEmpty());
  // Filed under its table key like any order.
  EXPECT_EQ(account_->GetOrderById(order.order_id), node);
}

TEST_F(AccountOrders, RefusedLocalOrdersCarryTheCommandsCodesAndKeepTheOtherDefaults) {
  error_code_ = 1;
  error_text_ = "拒绝";
  library_order_id_ = "";
  auto command = BuyOrder();
  command->direction = 1;
  command->offset = 2;
  command->price_type = 1;
  command->volume_condition = 2;
  command->time_condition = 1;
  command->unit_id = 5;
  const auto node = account_->InsertOrder(command, Record());
  ASSERT_TRUE(node && node->current);
  const auto& order = *node->current;
  // copied from the command
  EXPECT_EQ(order.direction, 1);
  EXPECT_EQ(order.offset, 2);
  EXPECT_EQ(order.price_type, 1);
  EXPECT_EQ(order.volume_condition, 2);
  EXPECT_EQ(order.time_condition, 1);
  // left as a new record has them
  EXPECT_EQ(order.unit_id, 0);
  EXPECT_EQ(order.investor_id, "");
  EXPECT_EQ(order.insert_date_time, 0);
  EXPECT_EQ(order.code_1, 1);
  EXPECT_EQ(order.code_2, 6);
  EXPECT_TRUE(std::isnan(order.trailing_value));

  auto stock = std::make_shared<pxlib::security::InsertOrder>(account_->account_key);
  stock->direction = 0;
  stock->price_type = 0;
  stock->limit_price = 10.5;
  stock->volume = 200;
  const auto stock_node = account_->InsertStockOrder(stock, Record());
  ASSERT_TRUE(stock_node && stock_node->current);
  const auto& stock_order = *stock_node->current;
  EXPECT_EQ(stock_order.user_key, "sim1");
  EXPECT_EQ(stock_order.direction, 0);
  EXPECT_EQ(stock_order.price_type, 0);
  EXPECT_EQ(stock_order.limit_price, 10.5);
  EXPECT_EQ(stock_order.volume_orign, 200);
  // The stock local order copies the command's figures and leaves user_id and insert_date_time
  // empty and zero.
  EXPECT_EQ(stock_order.user_id, "");
  EXPECT_EQ(stock_order.insert_date_time, 0);
}

TEST_F(AccountOrders, RefusedInsertWithRecordGivesNoticeAndLibraryNode) {
  error_code_ = 2;
  error_text_ = "资金不足";
  keep_record_ = true;
  const auto node = account_->InsertOrder(BuyOrder(), Record());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->current->order_id, "o1");
  // When the library filed a record, the refusal is reported as a notice naming the account and
  // the library id. No local order is built, so the sequence stays 0.
  EXPECT_THAT(notices_, ::testing::ElementsAre("通知: 账户:sim1 下单失败, 委托单编号:o1, 资金不足"));
  EXPECT_EQ(account_->local_order_sequence, 0);
}

TEST_F(AccountOrders, AcceptedInsertReturnsLibraryNodeOrEmpty) {
  keep_record_ = true;
  // An accepted insert whose record is filed returns that node. When no record exists under the
  // library id "o2", the call returns nullptr.
  EXPECT_EQ(account_->InsertOrder(BuyOrder(), Record())->current->order_id, "o1");
  keep_record_ = false;
  library_order_id_ = "o2";
  EXPECT_EQ(account_->InsertOrder(BuyOrder(), Record()), nullptr);
  EXPECT_THAT(notices_, ::testing::IsEmpty());
}

TEST_F(AccountOrders, LocalOrderNumbersAreSharedWithSecurities) {
  error_code_ = 1;
  error_text_ = "拒绝";
  library_order_id_ = "";
  // The futures local order takes number 1, so the securities one takes 2: the account keeps one
  // counter for both.
  account_->InsertOrder(BuyOrder(), Record());
  auto stock = std::make_shared<pxlib::security::InsertOrder>(account_->account_key);
  stock->exchange_id = "SSE";
  stock->instrument_id = "600000";
  stock->direction = 1;
  stock->volume = 100;
  const auto node = account_->InsertStockOrder(stock, Record());
  const std::string id = "vxsdk2|" + account_->CallbackKey() + "|2";
  ASSERT_TRUE(node && node->current);
  EXPECT_EQ(node->current->order_id, id);
  EXPECT_EQ(node->current->status, 1);
  // Securities local orders keep the refusal in status_msg. Their notice names no account and says
  // "委托单ID" rather than "委托单编号".
  EXPECT_EQ(node->current->status_msg, "拒绝");
  EXPECT_EQ(node->current->volume_left, 100);
  EXPECT_THAT(notices_, ::testing::ElementsAre("通知: 下单失败, 委托单ID:" + id + ", 拒绝"));
  EXPECT_EQ(account_->GetStockOrderById(id), node);
}

TEST_F(AccountOrders, CancelNoticesOnlyOnRefusal) {
  // Successful cancels send their commands but give no notice.
  account_->CancelOrder("o9", Record());
  account_->CancelStockOrder("s9", Record());
  EXPECT_THAT(notices_, ::testing::IsEmpty());
  error_code_ = 3;
  error_text_ = "委托单不存在";
  account_->CancelOrder("o9", Record());
  account_->CancelStockOrder("s9", Record());
  EXPECT_THAT(notices_, ::testing::ElementsAre("通知: 账户:sim1 撤单失败, 委托单号:o9, 委托单不存在",
                                               "通知: 撤单失败, 委托单号:s9, 委托单不存在"));
  // The stock cancel was sent last, so the second-to-last command sent is the futures cancel.
  const auto cancel = std::dynamic_pointer_cast<pxlib::future::CancelOrder>(sent_.at(sent_.size() - 2));
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->account_key, "sim1");
  EXPECT_EQ(cancel->order_id, "o9");
}

TEST_F(AccountOrders, NoticesReachTheirOwnAccountAndUnkeyedOnesEveryAccount) {
  auto other = std::make_shared<VxSim>(10000000.0, "sim2");
  std::vector<std::string> other_notices;
  // Subscribing emits the account's connection notice at once, even though sim2 never logs in.
  other->SubscribeNotices(api_, [&](std::string text) { other_notices.push_back(std::move(text)); });
  EXPECT_THAT(other_notices, ::testing::ElementsAre("通知: 账户 sim2 与交易服务器的网络连接已建立."));

  // The notice is filed under a table key, and each account view's second callbacks are then
  // called directly with the node, in place of the database.
  const auto deliver = [&](const std::string& table_key, const std::string& user_key, const std::string& content) {
    auto notice = std::make_shared<pxlib::future::Notice>();
    notice->user_key = user_key;
    notice->content = content;
    const auto node = db_->ReplaceRecordWithKey<pxlib::future::Notice>(table_key, notice);
    for (auto* view : {account_->notice_view.get(), other->notice_view.get()}) {
      for (auto& [key, callback] : view->impl()->second_callbacks()) callback.function(node);
    }
  };
  // A notice with an empty user_key reaches every account, and each account shows it under its own
  // key. A keyed notice reaches only the account whose key matches.
  deliver("1", "", "结算单已确认");
  deliver("2", "sim1", "成交通知, 委托单 PX00000001");
  deliver("3", "sim2", "成交通知, 委托单 PX00000002");
  EXPECT_THAT(notices_,
              ::testing::ElementsAre("通知: 账户 sim1 结算单已确认", "通知: 账户 sim1 成交通知, 委托单 PX00000001"));
  EXPECT_THAT(other_notices, ::testing::ElementsAre("通知: 账户 sim2 与交易服务器的网络连接已建立.",
                                                    "通知: 账户 sim2 结算单已确认",
                                                    "通知: 账户 sim2 成交通知, 委托单 PX00000002"));
}

/// Order-change notices: the published snapshot describes the order, the current record its state.
class OrderChangeNotices : public AccountOrders {
 protected:
  void SetUp() override {
    AccountOrders::SetUp();
    // Order notices are subscribed after the base setup's login, so notices_ starts empty.
    account_->SubscribeOrderNotices(Record());
  }

  // Only active callbacks are called, so callbacks of a destroyed account are skipped.
  void Change(std::shared_ptr<pxlib::ContentNode<pxlib::future::Order>> node) {
    for (auto& [key, callback] : account_->order_notice_view->impl()->second_callbacks()) {
      if (callback.active) callback.function(node);
    }
  }

  static std::shared_ptr<pxlib::future::Order> Order(const std::string& key, int status, const std::string& message) {
    auto order = pxlib::MakeOrderRecord();
    order->user_key = key;
    order->order_id = "a1b2";
    order->offset = 0;
    order->direction = 0;
    order->volume_orign = 2;
    order->volume_left = 2;
    // offset 0 and direction 0 are shown as OPEN and BUY. The price prints with six decimals, as
    // "3500.000000".
    order->limit_price = 3500;
    order->status = status;
    order->last_msg = message;
    return order;
  }

  static std::shared_ptr<pxlib::ContentNode<pxlib::future::Order>> Node(std::shared_ptr<pxlib::future::Order> current,
                                                                      std::shared_ptr<pxlib::future::Order> published) {
    auto node = std::make_shared<pxlib::ContentNode<pxlib::future::Order>>();
    node->current = std::move(current);
    // first_snapshot is the published snapshot that the notice text's order figures come from.
    node->first_snapshot = std::move(published);
    return node;
  }
};

TEST_F(OrderChangeNotices, DescribesOwnOrders) {
  Change(Node(Order("sim1", 0, ""), Order("sim1", 0, "")));
  // Status 0 is shown as ALIVE. With an empty message, the text ends after the status.
  EXPECT_THAT(notices_, ::testing::ElementsAre("通知: 账户 sim1, 订单号:a1b2, 开平:OPEN, 方向:BUY, 委托数量:2, "
                                               "未成交数量:2, 价格:3500.000000, 状态:ALIVE"));
}

TEST_F(OrderChangeNotices, OtherAccountsOrdersAreSilent) {
  Change(Node(Order("sim2", 0, ""), Order("sim2", 0, "")));
  EXPECT_THAT(notices_, ::testing::IsEmpty());
}

TEST_F(OrderChangeNotices, StatusAndMessageComeFromCurrentRecord) {
  auto current = Order("sim1", 1, "已撤单");
  // The current record has volume_left 0, but the notices show the snapshot's 2. Status 1 is shown
  // as FINISHED.
  current->volume_left = 0;
  // The published snapshot has no message yet: the text ends at the (current) status.
  Change(Node(current, Order("sim1", 0, "")));
  // Once the snapshot has a message, the current record's message is shown.
  Change(Node(current, Order("sim1", 0, "报单中")));
  EXPECT_THAT(notices_,
              ::testing::ElementsAre("通知: 账户 sim1, 订单号:a1b2, 开平:OPEN, 方向:BUY, 委托数量:2, 未成交数量:2, "
                                     "价格:3500.000000, 状态:FINISHED",
                                     "通知: 账户 sim1, 订单号:a1b2, 开平:OPEN, 方向:BUY, 委托数量:2, 未成交数量:2, "
                                     "价格:3500.000000, 状态:FINISHED, 信息:已撤单"));
}

TEST_F(OrderChangeNotices, ChangeWithoutSnapshotIsSkipped) {
  // If either the current record or the published snapshot is absent, the change gives no notice.
  Change(Node(Order("sim1", 0, ""), nullptr));
  Change(Node(nullptr, Order("sim1", 0, "")));
  EXPECT_THAT(notices_, ::testing::IsEmpty());
}

TEST_F(OrderChangeNotices, DestroyedAccountStopsNotices) {
  // The view's impl is held past the account's end, so its callbacks can still be inspected once
  // the account is destroyed.
  auto impl = account_->order_notice_view->impl();
  account_.reset();
  for (auto& [key, callback] : impl->second_callbacks()) EXPECT_FALSE(callback.active) << key;
}

}  // namespace
}  // namespace VxSdk2
