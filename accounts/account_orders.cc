// Account order entry, cancellation and notices. Refused commands never raise here: they become
// notices or, when the library kept no record of a refused order, a local FINISHED order.
#include <cstdio>
#include <utility>

#include "accounts/gil_requests.h"
#include "accounts/vx_base_account.h"
#include "core/enum_names.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Order;

// Prints six decimal places, so 3520.5 becomes "3520.500000"; 512 bytes hold any finite double in
// this form.
std::string FormatPrice(double price) {
  char text[512];
  std::snprintf(text, sizeof(text), "%f", price);
  return text;
}

}  // namespace

// The sequence is pre-incremented, so an account's first local id ends in "|1" and the next in
// "|2".
std::string VxBaseAccount::NextLocalOrderId() {
  return "vxsdk2|" + CallbackKey() + "|" + std::to_string(++local_order_sequence);
}

// The connection notice goes out at once, before the view exists. The view then covers every
// Notice record with no filters, and OnNotice sorts them per account. The callback captures this,
// so it must not outlive the account.
void VxBaseAccount::SubscribeNotices(std::shared_ptr<pxlib::VxApi> new_api, NoticeCallback callback) {
  callback("通知: 账户 " + account_key + " 与交易服务器的网络连接已建立.");
  notice_view = new_api->GetNodeDb()->first_store()->CreateView<pxlib::future::Notice>(nullptr, nullptr);
  notice_view->AddCallback(CallbackKey(), [this, callback](const Node<pxlib::future::Notice>& node) {
    OnNotice(node, callback);
  });
}

void VxBaseAccount::OnNotice(const Node<pxlib::future::Notice>& node, const NoticeCallback& callback) const {
  if (!node || !node->current) return;
  // Another account's notice (a fill, a refusal) is not this account's to print; an unkeyed one is everyone's.
  if (!node->current->user_key.empty() && node->current->user_key != account_key) return;
  callback("通知: 账户 " + account_key + " " + node->current->content);
}

void VxBaseAccount::SubscribeOrderNotices(NoticeCallback callback) {
  order_notice_view = NodeDbOrThrow()->first_store()->GetSharedView(nullptr, nullptr);
  order_notice_view->AddCallback(CallbackKey(), [this, callback](const Node<Order>& node) {
    OnOrderChange(node, callback);
  });
}

// The fields are printed from the first published snapshot, while the status comes from current.
void VxBaseAccount::OnOrderChange(const Node<Order>& node, const NoticeCallback& callback) const {
  // A change seen before its first publication has no snapshot to describe: skip it.
  if (!node || !node->current || !node->first_snapshot) return;
  const Order& current = *node->current;
  // Unlike OnNotice, an order with an empty user_key is skipped as well, unless account_key itself
  // is empty.
  if (current.user_key != account_key) return;
  const Order& published = *node->first_snapshot;
  std::string text = "通知: 账户 " + account_key;
  text += ", 订单号:" + published.order_id;
  text += ", 开平:" + EnumNameOf(OffsetNames, published.offset);
  text += ", 方向:" + EnumNameOf(DirectionNames, published.direction);
  text += ", 委托数量:" + std::to_string(published.volume_orign);
  text += ", 未成交数量:" + std::to_string(published.volume_left);
  text += ", 价格:" + FormatPrice(published.limit_price);
  text += ", 状态:" + EnumNameOf(OrderStatusNames, current.status);
  if (!published.last_msg.empty()) text += ", 信息:" + current.last_msg;
  callback(std::move(text));
}

VxBaseAccount::Node<Order> VxBaseAccount::InsertOrder(std::shared_ptr<pxlib::future::InsertOrder> command,
                                                      NoticeCallback callback) {
  auto db = NodeDbOrThrow();
  SendAndWait(api, command);
  // There are three outcomes. An accepted command returns this node. A refused one the library
  // recorded sends a notice and returns the node. A refused one with no record returns a local
  // refused record, placed in the db through ReplaceRecord under a NextLocalOrderId() id, without
  // a notice.
  auto node = db->GetNode<Order>(account_key + "|" + command->order_id);
  if (command->error_code == 0) return node;
  if (node) {
    callback("通知: 账户:" + account_key + " 下单失败, 委托单编号:" + command->order_id + ", " + command->error_text);
    return node;
  }
  return db->ReplaceRecord<Order>(pxlib::MakeRefusedOrderRecord(*command, NextLocalOrderId(), command->error_text));
}

// Only a refused cancel produces a notice; a successful one is silent.
void VxBaseAccount::CancelOrder(std::string order_id, NoticeCallback callback) {
  auto command = std::make_shared<pxlib::future::CancelOrder>(account_key);
  command->order_id = order_id;
  SendAndWait(StartedApi(), command);
  if (command->error_code != 0) {
    callback("通知: 账户:" + account_key + " 撤单失败, 委托单号:" + order_id + ", " + command->error_text);
  }
}

VxBaseAccount::Node<pxlib::security::Order> VxBaseAccount::InsertStockOrder(
    std::shared_ptr<pxlib::security::InsertOrder> command, NoticeCallback callback) {
  auto db = NodeDbOrThrow();
  SendAndWait(api, command);
  auto node = db->GetNode<pxlib::security::Order>(account_key + "|" + command->order_id);
  // A refusal the library kept a record of is returned silently here, whereas InsertOrder sends a
  // notice for it.
  if (command->error_code == 0 || node) return node;
  auto record = pxlib::MakeRefusedOrderRecord(*command, NextLocalOrderId(), command->error_text);
  // The notice names the local id of the new record, because the library holds no order for this
  // command.
  callback("通知: 下单失败, 委托单ID:" + record->order_id + ", " + command->error_text);
  return db->ReplaceRecord<pxlib::security::Order>(std::move(record));
}

// Works like CancelOrder for securities orders, but the notice leaves out the account key.
void VxBaseAccount::CancelStockOrder(std::string order_id, NoticeCallback callback) {
  auto command = std::make_shared<pxlib::security::CancelOrder>(account_key);
  command->order_id = order_id;
  SendAndWait(StartedApi(), command);
  if (command->error_code != 0) {
    callback("通知: 撤单失败, 委托单号:" + order_id + ", " + command->error_text);
  }
}

}  // namespace VxSdk2
