// Fuzz target: one line of the live push file.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pxlib/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  try {
    pxlib::standin::ParsePushLine(line, 1'709'514'000'000'000'000);
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
