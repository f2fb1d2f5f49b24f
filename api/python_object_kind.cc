// Kinds of Python object by type name; see python_object_kind.h.
#include "api/python_object_kind.h"

#include <string_view>
#include <utility>

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr std::pair<std::string_view, PythonObjectKind> kKindsByTypeName[] = {
    {"float", PythonObjectKind::kFloat},
    {"double", PythonObjectKind::kFloat},
    {"DataFrame", PythonObjectKind::kSerialFrame},
    {"Series", PythonObjectKind::kSerialFrame},
    {"Quote", PythonObjectKind::kQuote},
    {"Account", PythonObjectKind::kAccount},
    {"Order", PythonObjectKind::kOrder},
    {"Orders", PythonObjectKind::kOrders},
    {"Trades", PythonObjectKind::kTrades},
    {"Position", PythonObjectKind::kPosition},
    {"Positions", PythonObjectKind::kPositions},
    {"SecuritiesOrder", PythonObjectKind::kSecuritiesOrder},
};

}  // namespace

PythonObjectKind KindOf(py::handle obj) {
  const auto name = py::str(py::type::handle_of(obj).attr("__name__")).cast<std::string>();
  for (const auto& [type_name, kind] : kKindsByTypeName) {
    if (type_name == name) return kind;
  }
  return PythonObjectKind::kOther;
}

std::string OrderIdOf(py::handle order_or_order_id, PythonObjectKind order_kind) {
  return KindOf(order_or_order_id) == order_kind ? order_or_order_id.attr("order_id").cast<std::string>()
                                                 : order_or_order_id.cast<std::string>();
}

}  // namespace VxSdk2
