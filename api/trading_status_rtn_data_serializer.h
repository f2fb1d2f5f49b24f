// Reading the trading-status service's pushes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_serdes.h"

/// Holder of one parsed trading-status push.
class TradingStatusRtnDataSerializer : public json_serdes::Serializer<TradingStatusRtnDataSerializer> {
 public:
  /// One pushed status: the symbol and the pushed status text.
  using Entry = std::pair<std::string, std::string>;

  /// Parse `text` (after an optional UTF-8 byte-order mark) and return every (symbol, "trade_status") pair of its
  /// "data" array's "trading_status" objects, in order. A text that is not JSON, and elements, statuses or status
  /// texts of the wrong kind, yield nothing.
  std::vector<Entry> ReadStatuses(std::string_view text);
};
