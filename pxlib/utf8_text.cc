// UTF-8 checks of data-set text; see utf8_text.h.
#include "pxlib/utf8_text.h"

#include <cstdint>
#include <cstdio>

namespace pxlib::standin {

std::optional<size_t> FirstNonUtf8Byte(std::string_view text) {
  const auto byte = [&text](size_t at) { return static_cast<uint8_t>(text[at]); };
  for (size_t at = 0; at < text.size();) {
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The second byte's range depends on the lead: it excludes overlong forms, surrogates and > U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return at;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return at;
    for (size_t next = 2; next < length; ++next) {
      if ((byte(at + next) & 0xC0) != 0x80) return at;
    }
    at += length;
  }
  return std::nullopt;
}

std::string NonUtf8Reason(std::string_view text) {
  const auto bad = FirstNonUtf8Byte(text);
  if (!bad) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[*bad])));
  return std::string("not UTF-8 text (byte ") + hex + " at column " + std::to_string(*bad + 1) +
         "): data-set files are UTF-8; save it as UTF-8 (a GBK export is not)";
}

}  // namespace pxlib::standin
