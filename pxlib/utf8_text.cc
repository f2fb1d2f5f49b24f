// UTF-8 checks of data-set text; see utf8_text.h.
#include "pxlib/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "core/utf8_text.h"

namespace pxlib::standin {

std::string NonUtf8Reason(std::string_view text) {
  const auto bad = utf8::FirstNonUtf8Byte(text);
  if (!bad) return {};
  char hex[8];
  // Going through uint8_t keeps a high byte such as 0xB5 from sign-extending, so it prints as
  // exactly two hex digits.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[*bad])));
  // `*bad` counts from 0, so a bad byte at index 11 is reported as column 12.
  return std::string("not UTF-8 text (byte ") + hex + " at column " + std::to_string(*bad + 1) +
         "): data-set files are UTF-8; save it as UTF-8 (a GBK export is not)";
}

}  // namespace pxlib::standin
