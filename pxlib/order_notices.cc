/*
 * Builds the two notice strings by concatenation. The fill notice formats its price with %.10g, so
 * 3500.0 prints as 3500 and 12.50 as 12.5.
 */
#include "pxlib/order_notices.h"

#include <cstdio>

namespace pxlib::standin {

// Joins the three parts as given, with no check for empty ids or texts.
std::string RefusalNotice(const std::string& order_id, const std::string& symbol, const std::string& text) {
  return "下单失败, 委托单 " + order_id + ", " + symbol + ": " + text;
}

std::string FillNotice(const std::string& order_id, const std::string& symbol, const std::string& action,
                       int32_t volume, const char* unit, double price) {
  char price_text[64];
  std::snprintf(price_text, sizeof price_text, "%.10g", price);
  std::string text = "成交通知, 委托单 " + order_id + ", " + symbol + " ";
  text.append(action).append(" ").append(std::to_string(volume)).append(" ").append(unit);
  return text.append(", 成交价 ").append(price_text);
}

}  // namespace pxlib::standin
