// Python class `Quote`: the read-only view of one instrument node.
#include "module/binding_conventions.h"
#include "module/registrations.h"
#include "objects/quote_view.h"
#include "objects/snapshot_change.h"

namespace VxSdk2 {

namespace {

using pxlib::md::Instrument;

// Field over an Instrument member, with an Empty policy that defaults to DefaultEmpty.
template <typename V, V Instrument::*Member, typename Empty = DefaultEmpty>
using QuoteField = Field<Instrument, V, Member, Empty>;

/// Register a quote field's property and `_get_` method, and the change test that answers `is_changing` for the
/// field from the snapshot records, as comparing what the `_get_` method returns would.
template <typename Accessor, typename Class>
void DefQuoteField(Class& cls, const char* name, const char* doc) {
  // The property and the _get_ method come from DefAccessor, as for the other record types.
  DefAccessor<Accessor>(cls, name, doc);
  // The change test is keyed by the field's Python name and compares the accessor's value on
  // first_snapshot and second_snapshot; because it uses the same Accessor::Of, it agrees with what
  // _get_ returns, and changing an accessor changes both.
  SnapshotChangeTests<Instrument>::Add(name, [](const pxlib::ContentNode<Instrument>& node) {
    return FieldValuesDiffer(Accessor::Of(node.first_snapshot), Accessor::Of(node.second_snapshot));
  });
}

// Turns each (start, end) period into a two-element list of strings, keeping their order; one
// period ("090000", "101500") gives [["090000", "101500"]], and no periods give an empty list.
py::list PeriodsToList(const TradingPeriods& periods) {
  py::list list;
  for (const auto& [start, end] : periods) {
    py::list pair;
    pair.append(py::str(start));
    pair.append(py::str(end));
    list.append(std::move(pair));
  }
  return list;
}

// Builds the trading_time value, with day and night keys, from QuoteTradingTime.
py::dict TradingTimeDict(const QuoteNode& node) {
  const TradingTime periods = QuoteTradingTime(node);
  py::dict result;
  // An absent record gives an empty dict, whereas a present one always has both keys, even when a
  // list is empty: day periods alone give {"day": [...], "night": []}.
  if (!periods.present) return result;
  result["day"] = PeriodsToList(periods.day);
  result["night"] = PeriodsToList(periods.night);
  return result;
}

}  // namespace

// Each DefQuoteField line binds one stored Instrument field and also registers its change test;
// the DefProperty members further down get no change test, apart from datetime, which is added by
// hand.
void RegisterQuote(py::module_& m) {
  py::class_<pxlib::ContentNode<Instrument>, QuoteNode> cls(m, "Quote");
  DefQuoteField<QuoteField<std::string, &Instrument::exchange_id>>(cls, "exchange_id", "交易所代码.");
  DefQuoteField<QuoteField<std::string, &Instrument::symbol>>(cls, "symbol", "合约代码.");
  DefQuoteField<QuoteField<double, &Instrument::last_price>>(cls, "last_price", "最新价.");
  DefQuoteField<QuoteField<double, &Instrument::ask_price1>>(cls, "ask_price1", "卖一价.");
  DefQuoteField<QuoteField<double, &Instrument::ask_price2>>(cls, "ask_price2", "卖二价.");
  DefQuoteField<QuoteField<double, &Instrument::ask_price3>>(cls, "ask_price3", "卖三价.");
  DefQuoteField<QuoteField<double, &Instrument::ask_price4>>(cls, "ask_price4", "卖四价.");
  DefQuoteField<QuoteField<double, &Instrument::ask_price5>>(cls, "ask_price5", "卖五价.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::ask_volume1>>(cls, "ask_volume1", "卖一量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::ask_volume2>>(cls, "ask_volume2", "卖二量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::ask_volume3>>(cls, "ask_volume3", "卖三量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::ask_volume4>>(cls, "ask_volume4", "卖四量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::ask_volume5>>(cls, "ask_volume5", "卖五量.");
  DefQuoteField<QuoteField<double, &Instrument::bid_price1>>(cls, "bid_price1", "买一价.");
  DefQuoteField<QuoteField<double, &Instrument::bid_price2>>(cls, "bid_price2", "买二价.");
  DefQuoteField<QuoteField<double, &Instrument::bid_price3>>(cls, "bid_price3", "买三价.");
  DefQuoteField<QuoteField<double, &Instrument::bid_price4>>(cls, "bid_price4", "买四价.");
  DefQuoteField<QuoteField<double, &Instrument::bid_price5>>(cls, "bid_price5", "买五价.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::bid_volume1>>(cls, "bid_volume1", "买一量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::bid_volume2>>(cls, "bid_volume2", "买二量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::bid_volume3>>(cls, "bid_volume3", "买三量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::bid_volume4>>(cls, "bid_volume4", "买四量.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::bid_volume5>>(cls, "bid_volume5", "买五量.");
  DefQuoteField<QuoteField<double, &Instrument::highest>>(cls, "highest", "当日最高价.");
  DefQuoteField<QuoteField<double, &Instrument::lowest>>(cls, "lowest", "当日最低价.");
  DefQuoteField<QuoteField<double, &Instrument::open>>(cls, "open", "当日开盘价.");
  DefQuoteField<QuoteField<double, &Instrument::close>>(cls, "close", "当日收盘价.");
  DefQuoteField<QuoteField<double, &Instrument::average>>(cls, "average", "当日均价.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::volume>>(cls, "volume", "成交量.");
  DefQuoteField<QuoteField<double, &Instrument::amount>>(cls, "amount", "成交额.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::open_interest>>(cls, "open_interest", "持仓量.");
  DefQuoteField<QuoteField<double, &Instrument::settlement>>(cls, "settlement", "结算价.");
  DefQuoteField<QuoteField<double, &Instrument::upper_limit>>(cls, "upper_limit", "涨停价.");
  DefQuoteField<QuoteField<double, &Instrument::lower_limit>>(cls, "lower_limit", "跌停价.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::pre_open_interest>>(cls, "pre_open_interest", "昨持仓量.");
  DefQuoteField<QuoteField<double, &Instrument::pre_settlement>>(cls, "pre_settlement", "昨结算价.");
  DefQuoteField<QuoteField<double, &Instrument::pre_close>>(cls, "pre_close", "昨收盘价.");
  DefQuoteField<QuoteField<double, &Instrument::price_tick>>(cls, "price_tick", "合约价格变动单位.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::price_decs>>(cls, "price_decs", "合约价格小数位数.");
  // volume_multiple is the only quote field bound with ZeroEmpty rather than the default Empty
  // policy.
  DefQuoteField<QuoteField<double, &Instrument::volume_multiple, ZeroEmpty>>(cls, "volume_multiple", "合约乘数.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::max_limit_order_volume>>(cls, "max_limit_order_volume",
                                                                             "最大限价单手数.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::max_market_order_volume>>(cls, "max_market_order_volume",
                                                                              "最大市价单手数.");
  DefQuoteField<QuoteField<double, &Instrument::strike_price>>(cls, "strike_price", "行权价.");
  DefQuoteField<QuoteField<std::string, &Instrument::instrument_id>>(cls, "instrument_id", "合约代码.");
  DefQuoteField<QuoteField<std::string, &Instrument::instrument_name>>(cls, "instrument_name", "合约中文名.");
  DefQuoteField<QuoteField<bool, &Instrument::expired>>(cls, "expired", "合约是否已下市.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::delivery_year>>(cls, "delivery_year",
                                                                    "期货交割日年份，只对期货品种有效.");
  DefQuoteField<QuoteField<std::int32_t, &Instrument::delivery_month>>(cls, "delivery_month",
                                                                     "期货交割日月份，只对期货品种有效.");
  DefQuoteField<QuoteField<std::string, &Instrument::product_id>>(cls, "product_id", "品种代码.");
  DefQuoteField<QuoteField<double, &Instrument::margin>>(cls, "margin", "预估单手保证金.");
  DefQuoteField<QuoteField<double, &Instrument::commission>>(cls, "commission", "预估单手手续费.");
  // The members from here on are bound with DefProperty through Quote getter functions rather than
  // stored-field accessors, so none of them gets a change test from DefQuoteField.
  DefProperty(cls, "_key", &QuoteKey, "行情对象在 VxSdk2 内部的唯一索引");
  DefProperty(cls, "underlying_symbol", &QuoteUnderlyingSymbol, "主力合约.");
  DefProperty(cls, "expire_datetime", &QuoteExpireDatetime, "最后交易时间.");
  // trading_time returns a new dict built by TradingTimeDict on each access.
  DefProperty(cls, "trading_time", &TradingTimeDict, "");
  DefProperty(cls, "datetime", &QuoteDatetime, "");
  DefProperty(cls, "ins_class", &QuoteInsClass, "");
  DefProperty(cls, "last_exercise_datetime", &QuoteLastExerciseDatetime, "");
  DefProperty(cls, "option_class", &QuoteOptionClass, "");
  DefProperty(cls, "exercise_type", &QuoteExerciseType, "");
  // underlying_symbol and datetime get their _get_ methods bound by hand, reading through
  // QuoteSnapshotUnderlyingSymbol and QuoteSnapshotDatetime.
  cls.def("_get_underlying_symbol", &QuoteSnapshotUnderlyingSymbol);
  cls.def("_get_datetime", &QuoteSnapshotDatetime);
  // Among the hand-bound members only datetime gets a change test, using
  // QuoteSnapshotDatetimesDiffer; SnapshotChangeTests gets no entry under underlying_symbol.
  SnapshotChangeTests<Instrument>::Add("datetime", &QuoteSnapshotDatetimesDiffer);
  // QuoteRepr gives the repr; Quote defines no __len__, unlike Order and Position.
  cls.def("__repr__", &QuoteRepr);
}

}  // namespace VxSdk2
