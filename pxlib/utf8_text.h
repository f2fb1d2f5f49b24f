// Data-set files are UTF-8 text: a file exported in another encoding (GBK) must be refused where it is read, not
// fail later when its text is shown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pxlib::standin {

/// Return the offset of the first byte of `text` that does not belong to well-formed UTF-8 (overlong forms,
/// surrogates and code points past U+10FFFF included); nothing when the whole text is UTF-8.
std::optional<size_t> FirstNonUtf8Byte(std::string_view text);

/// Return why `text` is refused when it is not UTF-8 ("not UTF-8 text (byte 0xB5 at column 12) ..."), with the
/// column counted from 1 within `text`; "" when it is UTF-8.
std::string NonUtf8Reason(std::string_view text);

}  // namespace pxlib::standin
