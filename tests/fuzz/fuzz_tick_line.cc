// Fuzz target: lines of a tick file. The first line is the header, every further line a data line.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "pxlib/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t end = text.find('\n');
  pxlib::standin::TickColumns columns;
  try {
    columns = pxlib::standin::ParseTickHeader(text.substr(0, end));
  } catch (const std::invalid_argument&) {
    return 0;
  }
  while (end != std::string_view::npos) {
    const size_t start = end + 1;
    end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    try {
      pxlib::standin::ParseTickLine(columns, line);
    } catch (const std::invalid_argument&) {
    }
    pxlib::standin::TradingDayOfLine(columns, line);
  }
  return 0;
}
