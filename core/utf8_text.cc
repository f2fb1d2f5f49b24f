// Valid UTF-8 text from outside bytes; see utf8_text.h.
#include "core/utf8_text.h"

#include <cstdint>

namespace utf8 {

size_t CharacterLength(std::string_view text, size_t at) {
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

std::optional<size_t> FirstNonUtf8Byte(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

std::string Escaped(std::string_view text) {
  const std::optional<size_t> first_bad = FirstNonUtf8Byte(text);
  if (!first_bad) return std::string(text);
  std::string escaped(text.substr(0, *first_bad));
  escaped.reserve(text.size() + 12);
  for (size_t at = *first_bad; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    if (length > 0) {
      escaped.append(text, at, length);
      at += length;
      continue;
    }
    const std::array<char, 4> byte = ByteEscape(static_cast<uint8_t>(text[at++]));
    escaped.append(byte.data(), byte.size());
  }
  return escaped;
}

std::string_view Prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  while (end < text.size()) {
    // A byte that starts no character stands alone, so it is cut as a character of one byte.
    const size_t length = CharacterLength(text, end);
    const size_t next = end + (length == 0 ? 1 : length);
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string Shortened(std::string_view text, size_t max_bytes, std::string_view ellipsis) {
  // Cut the text itself, by characters and stray bytes, so that an escape ("\xb6") is never split either.
  const size_t room = max_bytes > ellipsis.size() ? max_bytes - ellipsis.size() : 0;
  size_t shown = 0;     // bytes of the escaped text so far
  size_t fits = 0;      // bytes of `text` whose escaped form fits in `room`
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    shown += length == 0 ? 4 : length;
    at += length == 0 ? 1 : length;
    if (shown <= room) fits = at;
    if (shown > max_bytes) return Escaped(text.substr(0, fits)) + std::string(ellipsis);
  }
  return Escaped(text);
}

}  // namespace utf8
