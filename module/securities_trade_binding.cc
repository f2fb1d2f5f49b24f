// Python classes `SecuritiesTrade` (the read-only view of one securities trade) and `SecuritiesTrades`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/security_views.h"

namespace VxSdk2 {

namespace {

using pxlib::security::Trade;

// Unlike OrderField, this alias keeps the empty policy as a parameter, defaulting to DefaultEmpty,
// so a single accessor such as fee can pass ZeroEmpty while the rest keep the default.
template <typename V, V Trade::*Member, typename Empty = DefaultEmpty>
using TradeField = Field<Trade, V, Member, Empty>;

// `trade_id` and `exchange_trade_id` are one field under two names.
using TradeIdField = TradeField<std::string, &Trade::exchange_trade_id>;

}  // namespace

void RegisterSecuritiesTrade(py::module_& m) {
  // SecurityTradeNode is the holder type. No constructor is bound, so Python code cannot create a
  // SecuritiesTrade itself.
  py::class_<pxlib::ContentNode<Trade>, SecurityTradeNode> cls(m, "SecuritiesTrade");
  DefAccessor<TradeField<std::string, &Trade::user_id>>(cls, "user_id", "资金账户");
  // trade_id here and exchange_trade_id below both go through TradeIdField and read
  // Trade::exchange_trade_id, so the two attributes give the same value for one record.
  DefAccessor<TradeIdField>(cls, "trade_id", "成交合同编号");
  DefAccessor<TradeField<std::string, &Trade::exchange_id>>(cls, "exchange_id", "交易所");
  DefAccessor<TradeField<std::string, &Trade::instrument_id>>(cls, "instrument_id", "证券代码");
  DefAccessor<TradeField<std::string, &Trade::order_id>>(cls, "order_id", "委托单号, 对应委托单的 order_id");
  DefAccessor<TradeIdField>(cls, "exchange_trade_id", "交易所成交编号");
  DefAccessor<TradeField<double, &Trade::price>>(cls, "price", "成交价格");
  DefAccessor<TradeField<std::int32_t, &Trade::volume>>(cls, "volume", "成交手数");
  // balance is not a stored member: Computed derives it from the record through
  // SecurityTradeBalance. Balance and fee take ZeroEmpty, the empty policy that SecurityAccount's
  // amounts use for an absent record, while price and volume keep the default.
  DefAccessor<Computed<Trade, double, &SecurityTradeBalance, ZeroEmpty>>(cls, "balance", "成交发生金额");
  DefAccessor<TradeField<double, &Trade::fee, ZeroEmpty>>(cls, "fee", "成交手续费");
  DefProperty(cls, "direction", &SecurityTradeDirection, "下单方向, BUY=买, SELL=卖.");
  DefProperty(cls, "trade_date_time", &SecurityTradeDateTime,
              "成交时间，自unix epoch(1970-01-01 00:00:00 GMT)以来的纳秒数.");
  cls.def("__len__", &SingleRecordLength<Trade>);
  cls.def("__repr__", &SecurityTradeRepr);
}

// Shares RegisterCollection with SecuritiesOrders and Trades; only the record type and the Python
// name differ.
void RegisterSecuritiesTrades(py::module_& m) { RegisterCollection<Trade>(m, "SecuritiesTrades"); }

}  // namespace VxSdk2
