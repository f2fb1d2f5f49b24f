// Text from outside (a spreadsheet's "CSV UTF-8", a file server, a push service) may start with a UTF-8
// byte-order mark, which no reader here takes as part of the text.
#pragma once

#include <string_view>

namespace utf8 {

/// Return `text` without a leading UTF-8 byte-order mark.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace utf8
