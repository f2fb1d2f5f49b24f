// Test-only module: makes data nodes with a chosen current record, first and second snapshot (each a dict of
// field values, or None for an absent record) so Python tests reach every view without a running api object.
// It imports vxsdk2 first, so the nodes it returns are vxsdk2's own view classes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/future_records.h"
#include "core/md_records.h"
#include "core/security_records.h"
#include "module/collection_types.h"
#include "module/module_entry.h"
#include "objects/collection_view.h"
#include "objects/trading_status.h"

#include <pybind11/stl.h>

namespace {

namespace py = pybind11;
using namespace pxlib;

// Writes one Python value into one field of a record of type T.
template <typename T>
using Setter = std::function<void(T&, py::handle)>;
// Maps a field's name as Python passes it to the setter for that field.
template <typename T>
using SetterTable = std::map<std::string, Setter<T>>;

// The cast converts to the field's own type V, so a value of an unfitting Python type raises
// pybind11's cast error and stores nothing in that field.
template <typename T, typename V>
Setter<T> Set(V T::*member) {
  return [member](T& record, py::handle value) { record.*member = py::cast<V>(value); };
}

// Keys are applied in the dict's order; a key missing from the table raises KeyError, and fields
// set before the failure stay set on the record.
template <typename T>
void Apply(const SetterTable<T>& table, T& record, const py::dict& fields) {
  for (const auto& [key, value] : fields) {
    const auto name = py::cast<std::string>(key);
    const auto found = table.find(name);
    if (found == table.end()) throw py::key_error("unknown field " + name);
    found->second(record, value);
  }
}

// Makes the Python key the member's own name, e.g. FIELD(S, margin) gives {"margin",
// Set(&S::margin)}.
#define FIELD(T, name) {#name, Set(&T::name)}

// Fields of one side of a futures position, used by SetSide for each of the four sides; like every
// table here it is a function-local static built on first use.
const SetterTable<future::PositionSide>& SideSetters() {
  using S = future::PositionSide;
  static const SetterTable<S> table{
      FIELD(S, direction),       FIELD(S, hedge_code),          FIELD(S, volume_yd),
      FIELD(S, volume_today),    FIELD(S, volume_his),          FIELD(S, volume_other),
      FIELD(S, volume_frozen_today), FIELD(S, volume_frozen_his), FIELD(S, open_price),
      FIELD(S, float_profit),    FIELD(S, position_price),      FIELD(S, position_profit),
      FIELD(S, close_profit),    FIELD(S, margin),              FIELD(S, market_value),
      FIELD(S, open_cost),       FIELD(S, position_cost)};
  return table;
}

// The value must be a dict, and it is applied onto the existing side, so only the sub-fields it
// names change and the rest keep their values.
Setter<future::Position> SetSide(future::PositionSide future::Position::*side) {
  return [side](future::Position& record, py::handle value) {
    Apply(SideSetters(), record.*side, py::cast<py::dict>(value));
  };
}

// The overloads are picked by the type of the null pointer argument, which is how MakeRecord
// reaches the table for T without naming it.
const SetterTable<md::Instrument>& Setters(const md::Instrument*) {
  using T = md::Instrument;
  static const SetterTable<T> table{
      FIELD(T, exchange_id), FIELD(T, ins_class), FIELD(T, day_periods), FIELD(T, night_periods), FIELD(T, symbol),
      FIELD(T, instrument_id), FIELD(T, instrument_name), FIELD(T, code), FIELD(T, price_tick),
      FIELD(T, price_decs), FIELD(T, expired), FIELD(T, underlying_symbol), FIELD(T, underlying),
      FIELD(T, volume_multiple), FIELD(T, max_market_order_volume), FIELD(T, max_limit_order_volume),
      FIELD(T, expire_datetime), FIELD(T, last_exercise_datetime), FIELD(T, last_exercise_date),
      FIELD(T, option_class), FIELD(T, strike_price), FIELD(T, exercise_type), FIELD(T, delivery_year),
      FIELD(T, delivery_month), FIELD(T, product_id), FIELD(T, margin), FIELD(T, commission), FIELD(T, datetime),
      FIELD(T, trading_day), FIELD(T, ask_price1), FIELD(T, ask_volume1), FIELD(T, bid_price1),
      FIELD(T, bid_volume1), FIELD(T, ask_price2), FIELD(T, ask_volume2), FIELD(T, bid_price2),
      FIELD(T, bid_volume2), FIELD(T, ask_price3), FIELD(T, ask_volume3), FIELD(T, bid_price3),
      FIELD(T, bid_volume3), FIELD(T, ask_price4), FIELD(T, ask_volume4), FIELD(T, bid_price4),
      FIELD(T, bid_volume4), FIELD(T, ask_price5), FIELD(T, ask_volume5), FIELD(T, bid_price5),
      FIELD(T, bid_volume5), FIELD(T, last_price), FIELD(T, highest), FIELD(T, lowest), FIELD(T, amount),
      FIELD(T, volume), FIELD(T, open_interest), FIELD(T, pre_open_interest), FIELD(T, pre_close), FIELD(T, open),
      FIELD(T, close), FIELD(T, upper_limit), FIELD(T, lower_limit), FIELD(T, average), FIELD(T, pre_settlement),
      FIELD(T, settlement)};
  return table;
}

const SetterTable<future::Order>& Setters(const future::Order*) {
  using T = future::Order;
  static const SetterTable<T> table{
      FIELD(T, user_key), FIELD(T, investor_id), FIELD(T, user_id), FIELD(T, exchange_id), FIELD(T, instrument_id),
      FIELD(T, order_id), FIELD(T, direction), FIELD(T, offset), FIELD(T, price_type), FIELD(T, limit_price),
      FIELD(T, volume_orign), FIELD(T, volume_left), FIELD(T, volume_condition), FIELD(T, time_condition),
      FIELD(T, status), FIELD(T, exchange_order_id), FIELD(T, last_msg), FIELD(T, insert_date_time),
      FIELD(T, unit_id)};
  return table;
}

const SetterTable<future::Trade>& Setters(const future::Trade*) {
  using T = future::Trade;
  static const SetterTable<T> table{
      FIELD(T, user_key), FIELD(T, user_id), FIELD(T, exchange_trade_id), FIELD(T, exchange_id),
      FIELD(T, instrument_id), FIELD(T, order_id), FIELD(T, direction), FIELD(T, offset), FIELD(T, volume),
      FIELD(T, price), FIELD(T, trade_date_time), FIELD(T, commission), FIELD(T, unit_id), FIELD(T, seqno)};
  return table;
}

const SetterTable<future::Account>& Setters(const future::Account*) {
  using T = future::Account;
  static const SetterTable<T> table{
      FIELD(T, user_key), FIELD(T, investor_id), FIELD(T, currency), FIELD(T, pre_balance), FIELD(T, deposit),
      FIELD(T, withdraw), FIELD(T, close_profit), FIELD(T, commission), FIELD(T, premium),
      FIELD(T, position_profit), FIELD(T, float_profit), FIELD(T, client_equity), FIELD(T, balance),
      FIELD(T, margin), FIELD(T, frozen_margin), FIELD(T, frozen_commission), FIELD(T, frozen_premium),
      FIELD(T, available), FIELD(T, risk_ratio), FIELD(T, market_value), FIELD(T, unit_id), FIELD(T, user_id)};
  return table;
}

// The four side members take a nested dict, e.g. {"long_a": {"volume_today": 3}}; every other key
// sets a plain field.
const SetterTable<future::Position>& Setters(const future::Position*) {
  using T = future::Position;
  static const SetterTable<T> table{
      FIELD(T, user_key), FIELD(T, investor_id), FIELD(T, exchange_id), FIELD(T, instrument_id),
      FIELD(T, last_price), FIELD(T, symbol), FIELD(T, unit_id),
      {"long_a", SetSide(&T::long_a)}, {"long_b", SetSide(&T::long_b)},
      {"short_a", SetSide(&T::short_a)}, {"short_b", SetSide(&T::short_b)}};
  return table;
}

const SetterTable<security::Account>& Setters(const security::Account*) {
  using T = security::Account;
  static const SetterTable<T> table{
      FIELD(T, user_id), FIELD(T, currency), FIELD(T, available), FIELD(T, available_his),
      FIELD(T, buy_frozen_balance), FIELD(T, buy_frozen_fee), FIELD(T, buy_balance_today), FIELD(T, buy_fee_today),
      FIELD(T, sell_balance_today), FIELD(T, sell_fee_today), FIELD(T, deposit), FIELD(T, withdraw),
      FIELD(T, drawable), FIELD(T, market_value), FIELD(T, asset), FIELD(T, asset_his),
      FIELD(T, dividend_balance_today), FIELD(T, cost), FIELD(T, hold_profit), FIELD(T, float_profit_today),
      FIELD(T, real_profit_today), FIELD(T, profit_today), FIELD(T, profit_rate_today), FIELD(T, unit_id)};
  return table;
}

const SetterTable<security::Position>& Setters(const security::Position*) {
  using T = security::Position;
  static const SetterTable<T> table{
      FIELD(T, user_id), FIELD(T, exchange_id), FIELD(T, instrument_id), FIELD(T, create_date),
      FIELD(T, volume_his), FIELD(T, volume), FIELD(T, last_price), FIELD(T, buy_volume_today),
      FIELD(T, buy_balance_today), FIELD(T, buy_fee_today), FIELD(T, sell_volume_today),
      FIELD(T, sell_balance_today), FIELD(T, sell_fee_today), FIELD(T, shared_volume_today),
      FIELD(T, devidend_balance_today), FIELD(T, buy_volume_his), FIELD(T, buy_balance_his), FIELD(T, buy_fee_his),
      FIELD(T, sell_volume_his), FIELD(T, sell_balance_his), FIELD(T, sell_fee_his), FIELD(T, cost_his),
      FIELD(T, cost), FIELD(T, market_value_his), FIELD(T, market_value), FIELD(T, float_profit_today),
      FIELD(T, real_profit_today), FIELD(T, profit_today), FIELD(T, profit_rate_today), FIELD(T, hold_profit),
      FIELD(T, real_profit_total), FIELD(T, real_profit_total_his), FIELD(T, profit_total),
      FIELD(T, profit_rate_total), FIELD(T, unit_id)};
  return table;
}

const SetterTable<security::Order>& Setters(const security::Order*) {
  using T = security::Order;
  static const SetterTable<T> table{
      FIELD(T, user_key), FIELD(T, user_id), FIELD(T, investor_id), FIELD(T, exchange_id), FIELD(T, instrument_id),
      FIELD(T, order_id), FIELD(T, direction), FIELD(T, volume_orign), FIELD(T, price_type), FIELD(T, limit_price),
      FIELD(T, insert_date_time), FIELD(T, status), FIELD(T, volume_left), FIELD(T, status_msg),
      FIELD(T, unit_id)};
  return table;
}

const SetterTable<security::Trade>& Setters(const security::Trade*) {
  using T = security::Trade;
  static const SetterTable<T> table{
      FIELD(T, user_id), FIELD(T, trade_id), FIELD(T, exchange_id), FIELD(T, instrument_id), FIELD(T, order_id),
      FIELD(T, exchange_trade_id), FIELD(T, direction), FIELD(T, volume), FIELD(T, price), FIELD(T, fee),
      FIELD(T, trade_date_time), FIELD(T, unit_id)};
  return table;
}

#undef FIELD

// None gives an absent record; a dict gives a value-initialised record with those fields set.
template <typename T>
std::shared_ptr<const T> MakeRecord(const py::object& fields) {
  // A null pointer is how an absent record is represented on the node.
  if (fields.is_none()) return nullptr;
  // Fields the dict leaves out keep whatever value-initialisation gives them.
  auto record = std::make_shared<T>();
  // The null pointer only selects the Setters overload for T; casting to dict raises when fields
  // is neither None nor a dict.
  Apply(Setters(static_cast<const T*>(nullptr)), *record, py::cast<py::dict>(fields));
  return record;
}

template <typename T>
void DefMaker(py::module_& m, const char* name) {
  // Each call registers three functions: a maker under name, a replacer under set_ plus name, and
  // one more insert overload.
  m.def(
      name,
      [](const py::object& current, const py::object& first, const py::object& second) {
        // All three arguments default to None, so quote() with no arguments gives a node whose
        // three records are absent.
        auto node = std::make_shared<ContentNode<T>>();
        node->current = MakeRecord<T>(current);
        node->first_snapshot = MakeRecord<T>(first);
        node->second_snapshot = MakeRecord<T>(second);
        return node;
      },
      py::arg("current") = py::none(), py::arg("first") = py::none(), py::arg("second") = py::none());
  // Replace one record of an existing node, as the library does between runs.
  m.def(
      (std::string("set_") + name).c_str(),
      [](const std::shared_ptr<ContentNode<T>>& node, const std::string& member, const py::object& fields) {
        // The record is built before member is checked, so set_quote(node, "bogus", {"x": 1})
        // raises KeyError for the field, not ValueError for the member.
        auto record = MakeRecord<T>(fields);
        if (member == "current") {
          // This swaps the node's pointer; the earlier record object itself is not altered, since
          // records are held as const.
          node->current = record;
        } else if (member == "first") {
          node->first_snapshot = record;
        } else if (member == "second") {
          node->second_snapshot = record;
        } else {
          // Any other member name leaves the node unchanged.
          throw py::value_error("member must be current, first or second");
        }
      });
  // Enter a node into a vxsdk2 collection (the collections themselves offer no way to change them).
  m.def("insert", [](VxSdk2::NodeMap<T>& map, const std::string& key, std::shared_ptr<ContentNode<T>> node) {
    // Operator[] inserts under a new key or replaces the node already stored under that key.
    map[key] = std::move(node);
  });
}

// The collection and node types must be registered with pybind11 for these functions to convert
// their arguments and results, which the import of vxsdk2 provides before any of them can be
// called.
void NodesBody(py::module_& m) {
  py::module_::import("vxsdk2");
  // Every DefMaker call defines "insert" again, which pybind11 chains into one overloaded
  // function; the NodeMap type of the first argument picks the matching record type.
  DefMaker<md::Instrument>(m, "quote");
  DefMaker<future::Order>(m, "order");
  DefMaker<future::Trade>(m, "trade");
  DefMaker<future::Account>(m, "account");
  DefMaker<future::Position>(m, "position");
  DefMaker<security::Account>(m, "security_account");
  DefMaker<security::Position>(m, "security_position");
  DefMaker<security::Order>(m, "security_order");
  DefMaker<security::Trade>(m, "security_trade");
  // Trading statuses get only this maker: no snapshots, no set_ function and no insert.
  m.def("trading_status", [](const std::string& symbol, const std::string& status) {
    return std::make_shared<TradingStatus>(TradingStatus{symbol, status});
  });
}

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_vxsdk2_nodes() {
  // Must be static because CPython keeps using the module definition for as long as the module
  // exists.
  static PyModuleDef definition{};
  // The body runs through the same shared entry as the other probe modules.
  return VxSdk2::RunModuleEntry("vxsdk2_nodes", &definition, NodesBody);
}
