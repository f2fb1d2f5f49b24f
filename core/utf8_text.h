// Text from outside (a data file's cell, a broker document, a value the user passed) may hold bytes that are not
// UTF-8, or be cut to a length. Every text the module makes from such bytes (an error message, a line on standard
// error, a debug-log line) goes through here, so that it is valid UTF-8: Python decodes it as the text it is meant
// to be, and every log line parses as JSON.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace utf8 {

/// Return the length of the well-formed UTF-8 character that starts at `text[at]` (1 to 4), or 0 when the byte
/// there does not start one (a stray continuation byte, an overlong form, a surrogate, a code point past
/// U+10FFFF, or a sequence cut short by the end of `text`). `at` must be inside `text`. Inline: the debug log asks
/// it for every character past ASCII of every line.
inline size_t CharacterLength(std::string_view text, size_t at) {
  const auto byte = [&text](size_t offset) { return static_cast<uint8_t>(text[offset]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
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
    return 0;
  }
  if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t next = 2; next < length; ++next) {
    if ((byte(at + next) & 0xC0) != 0x80) return 0;
  }
  return length;
}

/// Return the offset of the first byte of `text` that does not belong to well-formed UTF-8; nothing when the whole
/// text is UTF-8.
std::optional<size_t> FirstNonUtf8Byte(std::string_view text);

/// Return how a byte that belongs to no well-formed character is shown: "\x" and two lower-case hex digits.
inline std::array<char, 4> ByteEscape(uint8_t byte) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  return {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

/// Return `text` with each byte that does not belong to well-formed UTF-8 written as "\x" and two lower-case hex
/// digits (the GBK "名" reads "\xc3\xfb"); well-formed characters pass unchanged.
std::string Escaped(std::string_view text);

/// Return the longest beginning of `text` of at most `max_bytes` bytes that ends on a character boundary, so
/// that cutting a text to a length never splits a character.
std::string_view Prefix(std::string_view text, size_t max_bytes);

/// Return `text` escaped, and when that is longer than `max_bytes`, the escaped form of its longest beginning
/// that, with `ellipsis` appended, takes at most `max_bytes` bytes: cut between characters, never inside an
/// escape.
std::string Shortened(std::string_view text, size_t max_bytes, std::string_view ellipsis = "...");

}  // namespace utf8
