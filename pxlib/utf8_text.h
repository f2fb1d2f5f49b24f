// Data-set files are UTF-8 text: a file exported in another encoding (GBK) must be refused where it is read, not
// fail later when its text is shown.
#pragma once

#include <string>
#include <string_view>

namespace pxlib::standin {

/// Return why `text` is refused when it is not UTF-8 ("not UTF-8 text (byte 0xB5 at column 12) ..."), with the
/// column counted from 1 within `text`; "" when it is UTF-8.
std::string NonUtf8Reason(std::string_view text);

}  // namespace pxlib::standin
