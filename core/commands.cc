// Creation of the shared commands, request ids and the parts of a symbol.
#include "core/commands.h"

namespace pxlib {

namespace future {

std::shared_ptr<ConfirmSettlementInfo> MakeConfirmSettlementInfo(const std::string& account_key) {
  return std::make_shared<ConfirmSettlementInfo>(account_key);
}

}  // namespace future

namespace md {

std::shared_ptr<SubscribeObjectInfo> MakeSubscribeObjectInfo() { return std::make_shared<SubscribeObjectInfo>(); }

std::shared_ptr<SubscribeChartLatest> MakeSubscribeChartLatest() { return std::make_shared<SubscribeChartLatest>(); }

}  // namespace md

std::string NextRequestId(std::mt19937& generator) { return std::to_string(generator()); }

std::string SymbolExchangeId(std::string_view symbol) { return std::string(symbol.substr(0, symbol.find('.'))); }

std::string SymbolInstrumentId(std::string_view symbol) {
  const auto dot = symbol.find('.');
  return std::string(dot == std::string_view::npos ? symbol : symbol.substr(dot + 1));
}

}  // namespace pxlib
