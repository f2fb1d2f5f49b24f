// Python classes `SecurityPosition` (the read-only view of one securities holding) and `SecurityPositions`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/security_views.h"

namespace VxSdk2 {

namespace {

using pxlib::security::Position;

// Three aliases, one per value type. None of them passes an empty policy, so unlike
// SecurityAccount's Amount, every field here, doubles included, follows Field's default for an
// absent record.
template <std::string Position::*Member>
using Text = Field<Position, std::string, Member>;
template <std::int32_t Position::*Member>
using Count = Field<Position, std::int32_t, Member>;
template <double Position::*Member>
using Amount = Field<Position, double, Member>;

}  // namespace

void RegisterSecurityPosition(py::module_& m) {
  // SecurityPositionNode holds each instance. No constructor is bound, so Python obtains positions
  // from the api object, not by calling SecurityPosition().
  py::class_<pxlib::ContentNode<Position>, SecurityPositionNode> cls(m, "SecurityPosition");
  DefAccessor<Text<&Position::user_id>>(cls, "user_id", "资金账号.");
  DefAccessor<Text<&Position::exchange_id>>(cls, "exchange_id", "交易所代码");
  DefAccessor<Text<&Position::instrument_id>>(cls, "instrument_id", "证券代码");
  // symbol is the one computed accessor of this class: GetSecurityPositionSymbol derives it from
  // the record. It carries the same docstring as instance_id above, yet the two are separate
  // attributes.
  DefAccessor<Computed<Position, std::string, &GetSecurityPositionSymbol>>(cls, "symbol", "证券代码");
  DefAccessor<Text<&Position::create_date>>(cls, "create_date", "建仓日期");
  // Count and Amount take a member pointer of exactly int32 and double. Moving a member to the
  // other alias, for example volume_his into Amount, is a compile error, not a silent conversion.
  DefAccessor<Count<&Position::volume_his>>(cls, "volume_his", "期初持仓数量");
  DefAccessor<Count<&Position::volume>>(cls, "volume", "当前数量");
  DefAccessor<Amount<&Position::last_price>>(cls, "last_price", "最新价");
  DefAccessor<Count<&Position::buy_volume_today>>(cls, "buy_volume_today", "今买数量");
  DefAccessor<Amount<&Position::buy_balance_today>>(cls, "buy_balance_today", "今买金额");
  DefAccessor<Amount<&Position::buy_fee_today>>(cls, "buy_fee_today", "今买费用");
  DefAccessor<Count<&Position::sell_volume_today>>(cls, "sell_volume_today", "今卖数量");
  DefAccessor<Amount<&Position::sell_balance_today>>(cls, "sell_balance_today", "今卖金额");
  DefAccessor<Amount<&Position::sell_fee_today>>(cls, "sell_fee_today", "今卖费用");
  DefAccessor<Count<&Position::shared_volume_today>>(cls, "shared_volume_today", "今送股数量");
  DefAccessor<Amount<&Position::devidend_balance_today>>(cls, "devidend_balance_today", "今红利金额");
  // The *_his accessors mirror the *_today ones above, count, balance and fee for each of buy and
  // sell, so a field added to one group usually has a partner to bind in the other.
  DefAccessor<Count<&Position::buy_volume_his>>(cls, "buy_volume_his", "前买数量");
  DefAccessor<Amount<&Position::buy_balance_his>>(cls, "buy_balance_his", "前买金额");
  DefAccessor<Amount<&Position::buy_fee_his>>(cls, "buy_fee_his", "前买费用");
  DefAccessor<Count<&Position::sell_volume_his>>(cls, "sell_volume_his", "前卖数量");
  DefAccessor<Amount<&Position::sell_balance_his>>(cls, "sell_balance_his", "前卖金额");
  DefAccessor<Amount<&Position::sell_fee_his>>(cls, "sell_fee_his", "前卖费用");
  DefAccessor<Amount<&Position::cost_his>>(cls, "cost_his", "前买入成本");
  DefAccessor<Amount<&Position::cost>>(cls, "cost", "当前成本");
  DefAccessor<Amount<&Position::market_value_his>>(cls, "market_value_his", "期初市值");
  DefAccessor<Amount<&Position::market_value>>(cls, "market_value", "持仓市值");
  DefAccessor<Amount<&Position::float_profit_today>>(cls, "float_profit_today", "当日浮动盈亏");
  DefAccessor<Amount<&Position::real_profit_today>>(cls, "real_profit_today", "当日实现盈亏");
  DefAccessor<Amount<&Position::profit_today>>(cls, "profit_today", "当日盈亏");
  DefAccessor<Amount<&Position::profit_rate_today>>(cls, "profit_rate_today", "当日收益率");
  DefAccessor<Amount<&Position::hold_profit>>(cls, "hold_profit", "持仓盈亏");
  // real_profit_total and real_profit_total_his are both plain members read through Amount; this
  // binding computes no relation between them.
  DefAccessor<Amount<&Position::real_profit_total>>(cls, "real_profit_total", "累计实现盈亏");
  DefAccessor<Amount<&Position::real_profit_total_his>>(cls, "real_profit_total_his", "期初累计实现盈亏");
  DefAccessor<Amount<&Position::profit_total>>(cls, "profit_total", "总盈亏");
  DefAccessor<Amount<&Position::profit_rate_total>>(cls, "profit_rate_total", "累计收益率");
  // Same __len__ and __repr__ pattern as the other record views, instantiated for Position.
  cls.def("__len__", &SingleRecordLength<Position>);
  cls.def("__repr__", &SecurityPositionRepr);
}

// SecurityPositions is built by the same RegisterCollection template as the order and trade
// collections.
void RegisterSecurityPositions(py::module_& m) { RegisterCollection<Position>(m, "SecurityPositions"); }

}  // namespace VxSdk2
