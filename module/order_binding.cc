// Python classes `Order` (the read-only view of one futures order) and its collection `Orders`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/order_view.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Order;

// Fixes the record type to Order, so each accessor below names only the value type and the member
// it reads.
template <typename V, V Order::*Member>
using OrderField = Field<Order, V, Member>;

// Docstring for order_id, setting out how ids are composed for each account class; it is text
// only, and nothing here formats or checks an id.
constexpr const char* kOrderIdDoc =
    "委托单ID, 对于一个用户的所有委托单，这个ID都是不重复的, 不同柜台的委托单号规则:\n"
    "\n"
    "        * :py:class:`~vxsdk2.VxSim` : 委托单号为自增长序列, 如 \"0\"、\"1\"\n"
    "\n"
    "        * :py:class:`~vxsdk2.VxLm` : Lumo模拟柜台, **当前连接 session_id + 自增长序列 + 交易单元编号**, 以 \".\" 连接\n"
    "\n"
    "        * :py:class:`~vxsdk2.VxAccount` : 中继实盘同Lumo模拟柜台 :py:class:`~vxsdk2.VxLm`\n"
    "\n"
    "        * :py:class:`~vxsdk2.VxCtp` : 直连 CTP 柜台, **报单引用类型 + 连接 session_id + CTP 前置编号**, 以 \"|\" 连接\n"
    "\n"
    "        * :py:class:`~vxsdk2.VxRohon` : 融航资管柜台同直连 CTP 柜台 :py:class:`~vxsdk2.VxCtp`\n";

}  // namespace

// RegisterModule calls this before RegisterOrders, so the Order class exists by the time the
// collection's members that return an order are defined.
void RegisterOrder(py::module_& m) {
  py::class_<pxlib::ContentNode<Order>, OrderNode> cls(m, "Order");
  // Each DefAccessor entry registers a property and a matching _get_ method that read one stored
  // Order member; adding a field takes one such line.
  DefAccessor<OrderField<std::string, &Order::order_id>>(cls, "order_id", kOrderIdDoc);
  DefAccessor<OrderField<std::string, &Order::exchange_order_id>>(cls, "exchange_order_id", "交易所单号.");
  DefAccessor<OrderField<std::string, &Order::exchange_id>>(cls, "exchange_id", "交易所.");
  DefAccessor<OrderField<std::string, &Order::instrument_id>>(cls, "instrument_id", "委托合约代码.");
  DefAccessor<OrderField<std::int32_t, &Order::volume_orign>>(cls, "volume_orign", "总报单手数.");
  DefAccessor<OrderField<std::int32_t, &Order::volume_left>>(cls, "volume_left", "未成交手数.");
  DefAccessor<OrderField<double, &Order::limit_price>>(cls, "limit_price", "委托价格.");
  DefAccessor<OrderField<std::int64_t, &Order::insert_date_time>>(cls, "insert_date_time", "下单时间.");
  DefAccessor<OrderField<std::string, &Order::last_msg>>(cls, "last_msg", "委托单状态信息.");
  DefAccessor<OrderField<std::string, &Order::investor_id>>(cls, "investor_id", "投资者帐号.");
  DefAccessor<OrderField<std::int32_t, &Order::unit_id>>(cls, "unit_id", "交易单元.");
  DefAccessor<OrderField<std::string, &Order::user_key>>(cls, "_user_key", "多账户中用于区分用户.");
  DefProperty(cls, "_key", &OrderKey, "委托单在 VxSdk2 内部的唯一索引");
  DefProperty(cls, "direction", &OrderDirection, "下单方向, BUY=买, SELL=卖.");
  DefProperty(cls, "offset", &OrderOffset, "开平标志, OPEN=开仓, CLOSE=平仓, CLOSETODAY=平今.");
  DefProperty(cls, "price_type", &OrderPriceType, "价格类型, ANY=市价, LIMIT=限价.");
  DefProperty(cls, "volume_condition", &OrderVolumeCondition, "手数条件, ANY=任何数量, MIN=最小数量, ALL=全部数量.");
  DefProperty(cls, "time_condition", &OrderTimeCondition,
              "时间条件, IOC=立即完成，否则撤销, GFS=本节有效, GFD=当日有效, GTC=撤销前有效, GFA=集合竞价有效.");
  // status alone goes through DefField, which is given both OrderStatus and OrderSnapshotStatus
  // rather than the single getter each DefProperty entry takes.
  DefField(cls, "status", &OrderStatus, &OrderSnapshotStatus, "");
  // Each of the three is_ properties answers only a definite True; their docstrings warn that
  // False may just mean the exchange's reply has not yet arrived.
  DefProperty(cls, "is_dead", &OrderIsDead,
              "委托单是否确定已死亡（以后一定不会再产生成交）(注意，False "
              "不代表委托单还存活，有可能交易所回来的信息还在路上或者丢掉了)");
  DefProperty(cls, "is_online", &OrderIsOnline,
              "委托单是否确定已报入交易所并等待成交 (注意，返回 False "
              "不代表确定未报入交易所，有可能交易所回来的信息还在路上或者丢掉了)");
  DefProperty(cls, "is_error", &OrderIsError,
              "委托单是否确定是错单（即下单失败，一定不会有成交）(注意，返回 False "
              "不代表确定不是错单，有可能交易所回来的信息还在路上或者丢掉了)");
  // Makes Python's len() work on a single Order, counted by SingleRecordLength.
  cls.def("__len__", &SingleRecordLength<Order>);
  cls.def("__repr__", &OrderRepr);
}

// Orders is the read-only collection over NodeMap<Order>, declared opaque in collection_types.h so
// pybind11 never turns it into a dict.
void RegisterOrders(py::module_& m) { RegisterCollection<Order>(m, "Orders"); }

}  // namespace VxSdk2
