// Python classes `Position` (the read-only view of one futures position) and its collection `Positions`.
#include "module/binding_conventions.h"
#include "module/collection_binding.h"
#include "module/registrations.h"
#include "objects/position_view.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Position;
using pxlib::future::PositionSide;

// Accessor over a field stored directly on Position.
template <typename V, V Position::*Member>
using PositionField = Field<Position, V, Member>;
// Accessor over a member of the long_a side, so one PositionSide member pointer reads the long
// side when wrapped here and the short side when wrapped in ShortA.
template <typename V, V PositionSide::*Member>
using LongA = SideField<V, &Position::long_a, Member>;
// Same as LongA, but reading short_a.
template <typename V, V PositionSide::*Member>
using ShortA = SideField<V, &Position::short_a, Member>;
// Accessor whose value is computed by a function of the whole Position rather than read from a
// member, as for volume_long or float_profit.
template <typename V, V (*Compute)(const Position&)>
using PositionComputed = Computed<Position, V, Compute>;

// Each alias pair is one body under two names.
using PosLongHis = LongA<std::int32_t, &PositionSide::volume_his>;
using PosLongToday = LongA<std::int32_t, &PositionSide::volume_today>;
using PosShortHis = ShortA<std::int32_t, &PositionSide::volume_his>;
using PosShortToday = ShortA<std::int32_t, &PositionSide::volume_today>;
using VolumeLong = PositionComputed<std::int32_t, &PositionLongVolume>;
using VolumeShort = PositionComputed<std::int32_t, &PositionShortVolume>;

}  // namespace

// Several Python names here are aliases: pos_long_his and volume_long_his share PosLongHis,
// pos_long and volume_long share VolumeLong, and so on, so each pair always returns the same
// value.
void RegisterPosition(py::module_& m) {
  py::class_<pxlib::ContentNode<Position>, PositionNode> cls(m, "Position");
  DefAccessor<PositionField<std::string, &Position::exchange_id>>(cls, "exchange_id", "交易所.");
  DefAccessor<PositionField<std::string, &Position::instrument_id>>(cls, "instrument_id", "合约代码.");
  DefAccessor<PosLongHis>(cls, "pos_long_his", "多头老仓手数.");
  DefAccessor<PosLongToday>(cls, "pos_long_today", "多头今仓手数.");
  DefAccessor<PosShortHis>(cls, "pos_short_his", "空头老仓手数.");
  DefAccessor<PosShortToday>(cls, "pos_short_today", "空头今仓手数.");
  // volume_long_today reads the same long_a.volume_today as pos_long_today above.
  DefAccessor<PosLongToday>(cls, "volume_long_today", "多头今仓手数.");
  DefAccessor<PosLongHis>(cls, "volume_long_his", "多头老仓手数.");
  // volume_long is computed by PositionLongVolume rather than read from long_a; pos_long further
  // down binds this same accessor.
  DefAccessor<VolumeLong>(cls, "volume_long", "多头手数.");
  DefAccessor<LongA<std::int32_t, &PositionSide::volume_frozen_today>>(cls, "volume_long_frozen_today", "多头今仓冻结.");
  DefAccessor<LongA<std::int32_t, &PositionSide::volume_frozen_his>>(cls, "volume_long_frozen_his", "多头老仓冻结.");
  DefAccessor<PosShortToday>(cls, "volume_short_today", "空头今仓手数.");
  DefAccessor<PosShortHis>(cls, "volume_short_his", "空头老仓手数.");
  DefAccessor<VolumeShort>(cls, "volume_short", "空头手数.");
  DefAccessor<ShortA<std::int32_t, &PositionSide::volume_frozen_today>>(cls, "volume_short_frozen_today",
                                                                         "空头今仓冻结.");
  DefAccessor<ShortA<std::int32_t, &PositionSide::volume_frozen_his>>(cls, "volume_short_frozen_his", "空头老仓冻结.");
  // Per-side prices and costs read the side's own field; only the combined values such as
  // float_profit and margin come from PositionComputed functions.
  DefAccessor<LongA<double, &PositionSide::open_price>>(cls, "open_price_long", "多头开仓均价.");
  DefAccessor<ShortA<double, &PositionSide::open_price>>(cls, "open_price_short", "空头开仓均价.");
  DefAccessor<LongA<double, &PositionSide::open_cost>>(cls, "open_cost_long", "多头开仓成本.");
  DefAccessor<ShortA<double, &PositionSide::open_cost>>(cls, "open_cost_short", "空头开仓成本.");
  DefAccessor<LongA<double, &PositionSide::position_price>>(cls, "position_price_long", "多头持仓均价.");
  DefAccessor<ShortA<double, &PositionSide::position_price>>(cls, "position_price_short", "空头持仓均价.");
  DefAccessor<LongA<double, &PositionSide::position_cost>>(cls, "position_cost_long", "多头持仓成本.");
  DefAccessor<ShortA<double, &PositionSide::position_cost>>(cls, "position_cost_short", "空头持仓成本.");
  DefAccessor<LongA<double, &PositionSide::float_profit>>(cls, "float_profit_long", "多头浮动盈亏.");
  DefAccessor<ShortA<double, &PositionSide::float_profit>>(cls, "float_profit_short", "空头浮动盈亏.");
  // float_profit comes from PositionFloatProfit over the whole record, not directly from either
  // side's float_profit field.
  DefAccessor<PositionComputed<double, &PositionFloatProfit>>(cls, "float_profit", "浮动盈亏.");
  DefAccessor<LongA<double, &PositionSide::position_profit>>(cls, "position_profit_long", "多头持仓盈亏.");
  DefAccessor<ShortA<double, &PositionSide::position_profit>>(cls, "position_profit_short", "空头持仓盈亏.");
  DefAccessor<PositionComputed<double, &PositionPositionProfit>>(
      cls, "position_profit", "持仓盈亏 （持仓盈亏: 相对于上一交易日结算价的盈亏），期权持仓盈亏为 0.");
  DefAccessor<LongA<double, &PositionSide::margin>>(cls, "margin_long", "多头占用保证金.");
  DefAccessor<ShortA<double, &PositionSide::margin>>(cls, "margin_short", "空头占用保证金.");
  DefAccessor<PositionComputed<double, &PositionMargin>>(cls, "margin", "占用保证金.");
  DefAccessor<LongA<double, &PositionSide::market_value>>(cls, "market_value_long", "期权权利方市值.");
  DefAccessor<ShortA<double, &PositionSide::market_value>>(cls, "market_value_short", "期权义务方市值.");
  // pos is the net volume from PositionNetVolume, while pos_long and pos_short right after give
  // each side's volume.
  DefAccessor<PositionComputed<std::int32_t, &PositionNetVolume>>(cls, "pos", "净持仓手数.");
  DefAccessor<VolumeLong>(cls, "pos_long", "多头手数.");
  DefAccessor<VolumeShort>(cls, "pos_short", "空头手数.");
  DefAccessor<PositionField<std::string, &Position::investor_id>>(cls, "investor_id", "投资者帐号.");
  DefAccessor<PositionComputed<double, &PositionCloseProfit>>(cls, "close_profit", "平仓盈亏.");
  // volume_long_yd and volume_short_yd read volume_yd, a separate member from volume_his.
  DefAccessor<LongA<std::int32_t, &PositionSide::volume_yd>>(cls, "volume_long_yd", "昨多仓手数.");
  DefAccessor<ShortA<std::int32_t, &PositionSide::volume_yd>>(cls, "volume_short_yd", "昨空仓手数.");
  DefAccessor<PositionField<std::int32_t, &Position::unit_id>>(cls, "unit_id", "交易单元.");
  // symbol is computed by PositionSymbol rather than stored, unlike exchange_id and instrument_id.
  DefAccessor<PositionComputed<std::string, &PositionSymbol>>(cls, "symbol", "合约代码.");
  DefAccessor<PositionField<std::string, &Position::user_key>>(cls, "_user_key", "多账户中用于区分用户");
  DefProperty(cls, "_key", &PositionKey, "持仓对象在 VxSdk2 内部的唯一索引");
  // len() on one Position uses the same SingleRecordLength template as Order.
  cls.def("__len__", &SingleRecordLength<Position>);
  cls.def("__repr__", &PositionRepr);
}

// Positions is the read-only collection over NodeMap<pxlib::future::Position>; the security
// positions have their own opaque map type and collection.
void RegisterPositions(py::module_& m) { RegisterCollection<Position>(m, "Positions"); }

}  // namespace VxSdk2
