// Fuzz target: lines of a tick file. The first line is the header, every further line a data line.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pxlib/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t end = text.find('\n');
  const auto header = pxlib::standin::SplitCsvLine(text.substr(0, end));
  while (end != std::string::npos) {
    const size_t start = end + 1;
    end = text.find('\n', start);
    try {
      pxlib::standin::ParseTickCsvLine(header, text.substr(start, end == std::string::npos ? end : end - start));
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
