// Kinds of Python object by type name; see python_object_kind.h.
#include "api/python_object_kind.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "api/order_arguments.h"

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

// Return `type(obj).__name__`. It is asked on every change test of every step, so it is read from the type
// object itself (a class's stored name, or a built-in's name after its module path) instead of through an
// attribute lookup.
std::string TypeNameOf(py::handle obj) {
  PyTypeObject* type = Py_TYPE(obj.ptr());
  if (PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(reinterpret_cast<PyHeapTypeObject*>(type)->ht_name, &size);
    if (text != nullptr) return std::string(text, static_cast<std::size_t>(size));
    PyErr_Clear();  // a name that has no UTF-8 form: ask Python as usual
    return py::str(py::type::handle_of(obj).attr("__name__")).cast<std::string>();
  }
  const char* dot = std::strrchr(type->tp_name, '.');
  return dot != nullptr ? std::string(dot + 1) : std::string(type->tp_name);
}

}  // namespace

PythonObjectKind KindOf(py::handle obj) {
  const std::string name = TypeNameOf(obj);
  for (const auto& [type_name, kind] : kKindsByTypeName) {
    if (type_name == name) return kind;
  }
  return PythonObjectKind::kOther;
}

std::string OrderIdOf(py::handle order_or_order_id, PythonObjectKind order_kind) {
  if (KindOf(order_or_order_id) == order_kind) return order_or_order_id.attr("order_id").cast<std::string>();
  if (!py::isinstance<py::str>(order_or_order_id)) {
    ThrowArgumentType("cancel_order", "order_or_order_id",
                      order_kind == PythonObjectKind::kSecuritiesOrder ? "委托单 (SecuritiesOrder) 或委托单号 (str)"
                                                                       : "委托单 (Order) 或委托单号 (str)",
                      order_or_order_id);
  }
  return order_or_order_id.cast<std::string>();
}

}  // namespace VxSdk2
