// Securities order entry, cancellation and views: the members that securities mode puts behind the ordinary names.
#include <cmath>
#include <stdexcept>

#include "accounts/vx_base_account.h"
#include "api/order_arguments.h"
#include "api/python_object_kind.h"
#include "api/vx_python_api.h"
#include "core/commands.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

/// The direction code of a securities order; only the two exact names are accepted.
std::int32_t StockDirectionCode(const std::string& direction) {
  // The match is exact and case-sensitive, so "buy" or " SELL" throws here. InsertStockOrder calls
  // this before it builds a command, so nothing is sent.
  if (direction == "BUY") return pxlib::security::kBuy;
  if (direction == "SELL") return pxlib::security::kSell;
  throw std::invalid_argument("下单方向 " + direction + " 错误, 股票委托的 direction 仅支持 \"BUY\" 或 \"SELL\".");
}

}  // namespace

std::shared_ptr<VxBaseAccount> VxPythonApi::StockAccount() {
  // Securities calls name no account: they go to the securities account, or to the first account without one.
  for (const auto& [key, account] : accounts_) {
    if (account->kind == kVxLmStockKind) return account;
  }
  // Only reached when no account has the securities kind. The loop above returns the first match
  // in accounts_'s iteration order, so with several securities accounts the earliest key wins.
  return accounts_.begin()->second;
}

VxPythonApi::StockOrderNode VxPythonApi::InsertStockOrder(const std::string& symbol, const std::string& direction,
                                                          std::int32_t volume, py::object limit_price) {
  // Closed is checked first, so a closed api object fails before any argument is looked at.
  RequireOpen();
  // Volume is checked before direction, so volume 0 with direction "buy" reports the volume error,
  // not the direction one.
  if (volume < 1) {
    throw std::invalid_argument("下单股数 " + std::to_string(volume) + " 错误, 请检查 volume 是否填写正确.");
  }
  const std::int32_t direction_code = StockDirectionCode(direction);
  // Its return value is not kept. The call handles the symbol before the quote load and the
  // command.
  GetInstrument(symbol);
  // The quote is loaded only when it is not ready yet, so repeated orders on the same symbol do
  // not reload it.
  if (!IsQuoteReady(symbol)) {
    LoadQuote(symbol);
  }
  const auto target = StockAccount();
  auto command = std::make_shared<pxlib::security::InsertOrder>(target->account_key);
  command->exchange_id = pxlib::SymbolExchangeId(symbol);
  command->instrument_id = pxlib::SymbolInstrumentId(symbol);
  command->direction = direction_code;
  // None selects a market order. Any other object must convert to a real number.
  if (limit_price.is_none()) {
    command->price_type = pxlib::security::kPriceMarket;  // the limit price stays NaN
  } else {
    const double price = LimitPriceOf(limit_price, "insert_order");
    // NaN is what a market order carries, so a limit order converting to NaN is rejected rather
    // than sent with a NaN price.
    if (std::isnan(price)) {
      throw std::invalid_argument("委托价格非法, 请检查价格是否填写正确.");
    }
    command->price_type = pxlib::security::kPriceLimit;
    command->limit_price = price;
  }
  command->volume = volume;
  // The node comes from the same account StockAccount picked. Notices of the order go through a
  // fresh notice callback.
  return target->InsertStockOrder(command, MakeNoticeCallback());
}

void VxPythonApi::CancelStockOrder(py::object order_or_order_id) {
  RequireOpen();
  // None is rejected here, so OrderIdOf is never handed None.
  if (order_or_order_id.is_none()) {
    throw std::invalid_argument("撤单失败, 委托或委托单号不能为空.");
  }
  const std::string order_id = OrderIdOf(order_or_order_id, PythonObjectKind::kSecuritiesOrder);
  // The cancel goes to the account StockAccount picks, which is the same one InsertStockOrder
  // sends to.
  StockAccount()->CancelStockOrder(order_id, MakeNoticeCallback());
}

VxPythonApi::StockAccountNode VxPythonApi::GetStockAccount() {
  RequireOpen();
  return StockAccount()->GetStockAccount();
}

VxPythonApi::StockPositionNode VxPythonApi::GetStockPositionBySymbol(const std::string& symbol) {
  RequireOpen();
  return StockAccount()->GetStockPositionBySymbol(symbol);
}

VxPythonApi::StockPositionMap VxPythonApi::GetStockPositionAll() {
  RequireOpen();
  // The whole position table of the node database is returned. No account filter is applied here,
  // unlike the by-symbol lookup through StockAccount.
  return pxlib::SharedTable<pxlib::security::Position>(api_->GetNodeDb());
}

VxPythonApi::StockOrderNode VxPythonApi::GetStockOrderById(const std::string& order_id) {
  RequireOpen();
  return StockAccount()->GetStockOrderById(order_id);
}

VxPythonApi::StockOrderMap VxPythonApi::GetStockOrderAll() {
  RequireOpen();
  return pxlib::SharedTable<pxlib::security::Order>(api_->GetNodeDb());
}

VxPythonApi::StockTradeNode VxPythonApi::GetStockTradeById(const std::string& trade_id) {
  RequireOpen();
  // The trade table is keyed by the trade id alone.
  const auto& table = api_->GetNodeDb()->first_store()->table<pxlib::security::Trade>();
  const auto found = table.find(trade_id);
  // An unknown trade id gives a null node instead of throwing.
  return found == table.end() ? nullptr : found->second;
}

VxPythonApi::StockTradeMap VxPythonApi::GetStockTradeAll() {
  RequireOpen();
  return pxlib::SharedTable<pxlib::security::Trade>(api_->GetNodeDb());
}

}  // namespace VxSdk2
