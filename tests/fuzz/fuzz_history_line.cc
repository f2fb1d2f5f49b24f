// Fuzz target: one account-history text as the profit report reads it (trade, snapshot, date-time).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/profit_report_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VxSdk2::ProfitReportParser parser;
  if (!parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  parser.ReadTrade();
  parser.ReadSnapshot("alice");
  parser.ReadDateTime();
  return 0;
}
