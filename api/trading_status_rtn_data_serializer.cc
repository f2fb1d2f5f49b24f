// Reading the trading-status service's pushes.
#include "api/trading_status_rtn_data_serializer.h"

#include "core/byte_order_mark.h"

std::vector<TradingStatusRtnDataSerializer::Entry> TradingStatusRtnDataSerializer::ReadStatuses(
    std::string_view text) {
  std::vector<Entry> statuses;
  // A text that fails to parse, or whose top level is not an object, returns the same empty vector
  // as a push with no statuses.
  if (!ParseText(utf8::WithoutByteOrderMark(text)) || !document().IsObject()) return statuses;
  const auto data = document().FindMember("data");
  if (data == document().MemberEnd() || !data->value.IsArray()) return statuses;
  for (const auto& element : data->value.GetArray()) {
    // Bad pieces are skipped one by one. For example,
    // {"data":[{"trading_status":{"A":{"trade_status":"X"},"B":1}}]} still yields ("A","X").
    if (!element.IsObject()) continue;
    const auto trading_status = element.FindMember("trading_status");
    if (trading_status == element.MemberEnd() || !trading_status->value.IsObject()) continue;
    for (const auto& symbol : trading_status->value.GetObject()) {
      if (!symbol.value.IsObject()) continue;
      const auto status = symbol.value.FindMember("trade_status");
      if (status == symbol.value.MemberEnd() || !status->value.IsString()) continue;
      // Lengths are passed explicitly, so a name or status holding a NUL byte is kept whole.
      statuses.emplace_back(std::string(symbol.name.GetString(), symbol.name.GetStringLength()),
                            std::string(status->value.GetString(), status->value.GetStringLength()));
    }
  }
  return statuses;
}
