// Fuzz target: one push of the trading-status service.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/trading_status_rtn_data_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TradingStatusRtnDataSerializer serializer;
  serializer.ReadStatuses(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
