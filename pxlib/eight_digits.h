// The eight-digit numbers of the engines' order and trade ids ("PX00000042", "TR00000007").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pxlib::standin {

/// Return the last eight decimal digits of `n`, zero-padded: ids stay eight digits long when a count wraps.
inline std::string Digits8(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08u", n % 100000000u);
  return text;
}

}  // namespace pxlib::standin
