// Valid UTF-8 text from outside bytes; see utf8_text.h.
#include "core/utf8_text.h"

#include <cstdint>

namespace utf8 {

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
