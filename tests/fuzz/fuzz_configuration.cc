// Fuzz target: the stand-in's configuration file. Anything but a configuration error is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pxlib/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    pxlib::standin::ParseConfiguration(text, "fuzz.json");
  } catch (const pxlib::standin::ConfigurationError&) {
  }
  return 0;
}
