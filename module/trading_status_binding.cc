// Python class `TradingStatus`: the live trading status of one symbol.
#include <memory>

#include "module/binding_conventions.h"
#include "module/registrations.h"
#include "objects/trading_status.h"

namespace VxSdk2 {

namespace {

// Docstring of trade_status. The trailing newline and single space are part of the text Python
// shows.
constexpr const char* kTradeStatusDoc =
    "交易状态, 对于每个在交易所交易的品种，它在任意时刻都处于以下三种状态之一.\n"
    "\n"
    "      * AUCTIONORDERING : 集合竞价报单, 允许用户报单, 报单不会立即成交, 而是等到集合竞价撮合阶段成交\n"
    "\n"
    "      * CONTINOUS : 连续交易. 主要的交易时段\n"
    "\n"
    "      * NOTRADING : 非交易时段, 例如午休时间、收盘时间、集合竞价撮合. 不允许用户报单\n"
    "\n"
    " ";

// Both getters check the pointer and return an empty string for a null one instead of
// dereferencing it.
std::string StatusSymbol(const std::shared_ptr<TradingStatus>& status) { return status ? status->symbol : ""; }

std::string StatusText(const std::shared_ptr<TradingStatus>& status) { return status ? status->trade_status : ""; }

}  // namespace

void RegisterTradingStatus(py::module_& m) {
  // Held by std::shared_ptr, the type both getters take. No constructor is bound, and the two
  // properties are the only members.
  py::class_<TradingStatus, std::shared_ptr<TradingStatus>> cls(m, "TradingStatus");
  DefProperty(cls, "symbol", &StatusSymbol, "合约代码");
  DefProperty(cls, "trade_status", &StatusText, kTradeStatusDoc);
}

}  // namespace VxSdk2
