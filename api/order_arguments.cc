// Order-entry arguments; see order_arguments.h.
#include "api/order_arguments.h"

#include "api/python_text.h"
#include "core/utf8_text.h"

namespace VxSdk2 {

namespace py = pybind11;

ArgumentTypeError::ArgumentTypeError(const std::string& message) : std::runtime_error(message) {}

ArgumentTypeError::~ArgumentTypeError() = default;

void ThrowArgumentType(const char* method, const char* argument, const char* expected, py::handle given) {
  // At most 40 bytes of the value, cut between characters.
  const std::string value = utf8::Shortened(Utf8ForMessage(py::repr(given)), 40);
  const std::string type = Utf8ForMessage(py::str(py::type::handle_of(given).attr("__name__")));
  throw ArgumentTypeError(std::string(method) + ": " + argument + " 须为" + expected + ", 而不是 " + type + " (" +
                          value + ")");
}

double LimitPriceOf(py::handle limit_price, const char* method) {
  // What float() takes without parsing (a text such as "3000" is refused, not read as a number).
  py::detail::make_caster<double> price;
  if (price.load(limit_price, true)) return static_cast<double>(price);
  ThrowArgumentType(method, "limit_price", "价格数字 (float 或 int) 或 None", limit_price);
}

}  // namespace VxSdk2
