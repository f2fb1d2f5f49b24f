// The notices both trading engines file about one order: its refusal with a record and its fill.
#pragma once

#include <cstdint>
#include <string>

namespace pxlib::standin {

/// Return the notice of an order refused with a FINISHED record: "下单失败, 委托单 <id>, <symbol>: <text>".
std::string RefusalNotice(const std::string& order_id, const std::string& symbol, const std::string& text);
/// Return the notice of a fill: "成交通知, 委托单 <id>, <symbol> <action> <volume> <unit>, 成交价 <price>", the
/// price with at most ten significant digits and no trailing zeros.
std::string FillNotice(const std::string& order_id, const std::string& symbol, const std::string& action,
                       int32_t volume, const char* unit, double price);

}  // namespace pxlib::standin
