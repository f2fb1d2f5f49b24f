// Order entry, cancellation, account views and trading units.
#include <cmath>
#include <stdexcept>

#include "accounts/account_kinds.h"
#include "accounts/trading_unit_errors.h"
#include "api/order_arguments.h"
#include "api/python_object_kind.h"
#include "api/vx_python_api.h"
#include "core/commands.h"
#include "core/enum_names.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

/// Exchanges that do not accept market orders.
bool RefusesMarketOrders(const std::string& exchange_id) {
  // A plain equality test on the exchange id taken from the symbol. Only these five ids refuse a
  // market order; any other id, including one spelled in another case, lets a None limit price go
  // out as a market order.
  return exchange_id == "CFFEX" || exchange_id == "SHFE" || exchange_id == "INE" || exchange_id == "SSE" ||
         exchange_id == "SZSE";
}

}  // namespace

// With exactly one account, that account is used and `account` is ignored, even if it names
// another. With none, the result is null. With two or more, `account` must be given and its
// `_account_key` must be a key of accounts_; otherwise std::invalid_argument is thrown.
std::shared_ptr<VxBaseAccount> VxPythonApi::ResolveAccount(py::object account) {
  if (accounts_.size() == 1) {
    return accounts_.begin()->second;
  }
  if (accounts_.empty()) {
    return nullptr;
  }
  if (account.is_none()) {
    throw std::invalid_argument("多账户模式下, 需要指定账户实例 account");
  }
  const auto found = accounts_.find(account.attr("_account_key").cast<std::string>());
  if (found == accounts_.end()) {
    throw std::invalid_argument("无该账户实例, 请确认账户实例参数 account 是否正确");
  }
  return found->second;
}

VxPythonApi::OrderNode VxPythonApi::InsertOrder(const std::string& symbol, const std::string& direction,
                                                const std::string& offset, std::int32_t volume,
                                                py::object limit_price, py::object account,
                                                std::int32_t trading_unit) {
  RequireOpen();
  const auto target = ResolveAccount(account);
  const auto node = GetInstrument(symbol);
  // The quote is loaded only when the instrument has no first snapshot, or one without a trading
  // day, so repeated orders on a loaded symbol skip the load.
  if (!node->first_snapshot || node->first_snapshot->trading_day.empty()) {
    LoadQuote(symbol);
  }
  // The account, instrument and quote steps above run, and may raise, before a volume of 0 or
  // below is refused here.
  if (volume < 1) {
    throw std::invalid_argument("下单数量 " + std::to_string(volume) + " 错误, 请检查 volume 是否填写正确.");
  }
  auto command = std::make_shared<pxlib::future::InsertOrder>(target->account_key);
  // The account turns the requested trading unit into the unit id the command carries.
  command->unit_id = target->ResolveTradingUnit(trading_unit);
  // A name that matches no code leaves the command's INVALID code; pxlib then refuses the order.
  if (const auto code = EnumCodeOf(DirectionNames, direction)) {
    command->direction = *code;
  }
  if (const auto code = EnumCodeOf(OffsetNames, offset)) {
    command->offset = *code;
  }
  command->exchange_id = pxlib::SymbolExchangeId(symbol);
  command->instrument_id = pxlib::SymbolInstrumentId(symbol);
  // None means a market order: any price, immediate-or-cancel, refused up front for the listed
  // exchanges. A number means a limit order that is good for the day at that price.
  if (limit_price.is_none()) {
    if (RefusesMarketOrders(command->exchange_id)) {
      throw std::invalid_argument(symbol + " 不支持市价单, 请使用 limit_price 参数指定价格.");
    }
    command->price_type = pxlib::future::kPriceAny;
    command->time_condition = pxlib::future::kTimeIoc;
  } else {
    // LimitPriceOf refuses non-numbers with ArgumentTypeError. A float NaN passes that conversion,
    // so it is refused here with its own message.
    const double price = LimitPriceOf(limit_price, "insert_order");
    if (std::isnan(price)) {
      throw std::invalid_argument("合约价格非法, 请检查价格是否填写正确.");
    }
    command->price_type = pxlib::future::kPriceLimit;
    command->time_condition = pxlib::future::kTimeGfd;
    command->limit_price = price;
  }
  command->volume = volume;
  command->volume_condition = pxlib::future::kVolumeAny;
  // The account sends the command and returns its order node; notices about the order go through
  // the callback made here.
  return target->InsertOrder(command, MakeNoticeCallback());
}

void VxPythonApi::CancelOrder(py::object order_or_order_id, py::object account) {
  RequireOpen();
  // None is refused with its own message, before OrderIdOf would report it as a wrong type.
  if (order_or_order_id.is_none()) {
    throw std::invalid_argument("撤单失败, 委托或委托单号不能为空.");
  }
  // An object whose type name maps to kOrder gives its order_id attribute. A str is taken as the
  // id itself. Anything else raises ArgumentTypeError naming cancel_order.
  const std::string order_id = OrderIdOf(order_or_order_id, PythonObjectKind::kOrder);
  ResolveAccount(account)->CancelOrder(order_id, MakeNoticeCallback());
}

VxPythonApi::AccountNode VxPythonApi::GetAccount(py::object account, std::int32_t trading_unit) {
  RequireOpen();
  return ResolveAccount(account)->GetAccount(trading_unit);
}

VxPythonApi::PositionNode VxPythonApi::GetPositionBySymbol(const std::string& symbol, py::object account,
                                                           std::int32_t trading_unit) {
  RequireOpen();
  return ResolveAccount(account)->GetPositionBySymbol(symbol, trading_unit);
}

VxPythonApi::PositionMap VxPythonApi::GetPositionAll(py::object account, std::int32_t trading_unit) {
  RequireOpen();
  return ResolveAccount(account)->GetPositionAll(trading_unit);
}

// The trading unit argument is not used; only the id reaches the account.
VxPythonApi::OrderNode VxPythonApi::GetOrderById(const std::string& order_id, py::object account,
                                                 std::int32_t /*trading_unit*/) {
  RequireOpen();
  return ResolveAccount(account)->GetOrderById(order_id);
}

VxPythonApi::OrderMap VxPythonApi::GetOrderAll(py::object account, std::int32_t trading_unit) {
  RequireOpen();
  return ResolveAccount(account)->GetOrderAll(trading_unit);
}

// As in GetOrderById, only the id reaches the account and the trading unit is not used.
VxPythonApi::TradeNode VxPythonApi::GetTradeById(const std::string& trade_id, py::object account,
                                                 std::int32_t /*trading_unit*/) {
  RequireOpen();
  return ResolveAccount(account)->GetTradeById(trade_id);
}

VxPythonApi::TradeMap VxPythonApi::GetTradeAll(py::object account, std::int32_t trading_unit) {
  RequireOpen();
  return ResolveAccount(account)->GetTradeAll(trading_unit);
}

// Returns the distinct unit ids of the first account's positions, in the order the view yields
// them. std::find keeps out duplicates at a cost linear in the units already found.
std::vector<std::int32_t> VxPythonApi::GetTradingUnit() {
  RequireOpen();
  const std::string first_key = accounts_.begin()->first;
  const auto view = api_->GetNodeDb()->CreateView<pxlib::future::Position>(
      [first_key](const std::shared_ptr<const pxlib::future::Position>& record) {
        return record->user_key == first_key;
      },
      nullptr);
  std::vector<std::int32_t> units;
  for (const auto& [key, node] : view->impl()->contents()) {
    // A position not yet published has no unit to report.
    if (!node || !node->first_snapshot) {
      continue;
    }
    const std::int32_t unit = node->first_snapshot->unit_id;
    if (std::find(units.begin(), units.end(), unit) == units.end()) {
      units.push_back(unit);
    }
  }
  return units;
}

namespace {

/// The unit `_delete_trading_unit` names: "ALL" or 0 is every unit (0), an integer 1..99 that unit; anything
/// else (another text, a float, None, an integer out of range) raises std::invalid_argument.
std::int32_t UnitToDelete(py::handle trading_unit) {
  // A str must be exactly "ALL"; "all" or "0" is refused.
  if (py::isinstance<py::str>(trading_unit)) {
    if (trading_unit.cast<std::string>() == "ALL") return 0;
    throw std::invalid_argument(kTradingUnitRangeError);
  }
  // Integers and what Python treats as one (bool, numpy integers); a float is never a unit.
  if (PyFloat_Check(trading_unit.ptr()) || !PyIndex_Check(trading_unit.ptr())) {
    throw std::invalid_argument(kTradingUnitRangeError);
  }
  // PyNumber_Index turns a bool or a numpy integer into a Python int. A null result means Python
  // raised, and that error is propagated as it stands.
  const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(trading_unit.ptr()));
  if (!number) throw py::error_already_set();
  int overflow = 0;
  // The overflow flag catches ints beyond long long before the range test. True becomes 1 and
  // False becomes 0, which deletes every unit.
  const long long unit = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (overflow != 0 || unit < 0 || unit > pxlib::future::kMaxTradingUnit) throw std::invalid_argument(kTradingUnitRangeError);
  return static_cast<std::int32_t>(unit);
}

}  // namespace

void VxPythonApi::DeleteTradingUnit(py::object trading_unit) {
  RequireOpen();
  const std::int32_t unit = UnitToDelete(trading_unit);
  // The deletion is keyed by the first account's key, and unit 0 stands for all of that account's
  // units.
  api_->GetTradingUnitStore()->Delete(accounts_.begin()->first, unit);
}

}  // namespace VxSdk2
