// Python classes `SecuritiesOrder` (the read-only view of one securities order) and `SecuritiesOrders`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/security_views.h"

namespace VxSdk2 {

namespace {

using pxlib::security::Order;

// Fixes Field's record type to Order, so each accessor line below names only the value type and
// the member. No empty policy is passed, so every accessor built on it keeps Field's default.
template <typename V, V Order::*Member>
using OrderField = Field<Order, V, Member>;

}  // namespace

void RegisterSecuritiesOrder(py::module_& m) {
  // The second template argument makes SecurityOrderNode the holder of each Python instance. No
  // py::init is bound, so calling SecuritiesOrder() from Python raises TypeError.
  py::class_<pxlib::ContentNode<Order>, SecurityOrderNode> cls(m, "SecuritiesOrder");
  DefAccessor<OrderField<std::string, &Order::user_id>>(cls, "user_id", "资金账户");
  DefAccessor<OrderField<std::string, &Order::exchange_id>>(cls, "exchange_id", "交易所");
  DefAccessor<OrderField<std::string, &Order::instrument_id>>(cls, "instrument_id", "证券代码");
  DefAccessor<OrderField<std::string, &Order::order_id>>(cls, "order_id", "委托单号");
  DefAccessor<OrderField<std::int32_t, &Order::volume_orign>>(cls, "volume_orign", "委托手数.");
  DefAccessor<OrderField<std::int32_t, &Order::volume_left>>(cls, "volume_left", "未成交手数.");
  DefAccessor<OrderField<double, &Order::limit_price>>(cls, "limit_price", "委托价格.");
  DefAccessor<OrderField<std::int64_t, &Order::insert_date_time>>(cls, "insert_date_time", "下单时间.");
  DefAccessor<OrderField<std::string, &Order::status_msg>>(cls, "status_msg", "委托单状态信息.");
  DefProperty(cls, "direction", &SecurityOrderDirection, "下单方向, BUY=买, SELL=卖.");
  DefProperty(cls, "price_type", &SecurityOrderPriceType, "价格类型, ANY=市价, LIMIT=限价.");
  // Unlike the DefProperty calls above, status is built from two getters, SecurityOrderStatus and
  // SecurityOrderSnapshotStatus, and its docstring is empty.
  DefField(cls, "status", &SecurityOrderStatus, &SecurityOrderSnapshotStatus, "");
  cls.def("__len__", &SingleRecordLength<Order>);
  cls.def("__repr__", &SecurityOrderRepr);
}

// The collection class comes from the shared RegisterCollection template, the same one that builds
// SecuritiesTrades, SecurityPositions and Trades.
void RegisterSecuritiesOrders(py::module_& m) { RegisterCollection<Order>(m, "SecuritiesOrders"); }

}  // namespace VxSdk2
