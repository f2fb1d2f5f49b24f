// Python classes `Trade` (the read-only view of one futures trade) and its collection `Trades`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/order_view.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Trade;

// Fixes Field's record to the futures Trade. With no empty policy argument, every accessor of this
// class uses Field's default.
template <typename V, V Trade::*Member>
using TradeField = Field<Trade, V, Member>;

// `trade_id` and `exchange_trade_id` are one field under two names.
using TradeIdField = TradeField<std::string, &Trade::exchange_trade_id>;

}  // namespace

void RegisterTrade(py::module_& m) {
  // TradeNode is the holder, and no py::init is bound, so Trade objects reach Python only as
  // return values.
  py::class_<pxlib::ContentNode<Trade>, TradeNode> cls(m, "Trade");
  DefAccessor<TradeField<std::string, &Trade::order_id>>(cls, "order_id",
                                                         "委托单ID, 对于一个用户的所有委托单，这个ID都是不重复的.");
  // trade_id and exchange_trade_id both read Trade::exchange_trade_id through TradeIdField, so
  // they give the same value.
  DefAccessor<TradeIdField>(cls, "trade_id", "成交ID.");
  DefAccessor<TradeIdField>(cls, "exchange_trade_id", "交易所成交编号.");
  DefAccessor<TradeField<std::string, &Trade::exchange_id>>(cls, "exchange_id", "交易所.");
  DefAccessor<TradeField<std::string, &Trade::instrument_id>>(cls, "instrument_id", "交易所内的合约代码.");
  DefAccessor<TradeField<double, &Trade::price>>(cls, "price", "成交价格.");
  DefAccessor<TradeField<std::int32_t, &Trade::volume>>(cls, "volume", "成交手数.");
  // The leading underscore marks _user_key as internal by Python convention. It reads
  // Trade::user_key directly.
  DefAccessor<TradeField<std::string, &Trade::user_key>>(cls, "_user_key", "多账户中用于区分用户.");
  DefProperty(cls, "trade_date_time", &TradeDateTime, "成交时间，自unix epoch(1970-01-01 00:00:00 GMT)以来的纳秒数.");
  DefProperty(cls, "direction", &TradeDirection, "下单方向, BUY=买, SELL=卖.");
  DefProperty(cls, "offset", &TradeOffset, "开平标志, OPEN=开仓, CLOSE=平仓, CLOSETODAY=平今.");
  cls.def("__len__", &SingleRecordLength<Trade>);
  // Among the record views in these bindings, only Trade also binds __getitem__, through
  // TradeItem, so a Trade object can be subscripted as well as read by attribute.
  cls.def("__getitem__", &TradeItem);
  cls.def("__repr__", &TradeRepr);
}

// Trades uses the same RegisterCollection template as SecuritiesOrders and SecuritiesTrades.
void RegisterTrades(py::module_& m) { RegisterCollection<Trade>(m, "Trades"); }

}  // namespace VxSdk2
