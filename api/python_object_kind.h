// The kinds of Python object that the api object tells apart by the name of their type.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// What a Python object is to the change tests and the cancel paths. Objects are told apart by their type's
/// `__name__` alone, so a strategy's own class of the same name counts as that kind.
enum class PythonObjectKind {
  kOther,            ///< any name not listed below
  kFloat,            ///< "float" or "double": a field compared with a tolerance
  kSerialFrame,      ///< "DataFrame" or "Series": a view of a tick or K-line buffer
  kQuote,            ///< "Quote"
  kAccount,          ///< "Account"
  kOrder,            ///< "Order"
  kOrders,           ///< "Orders"
  kTrades,           ///< "Trades"
  kPosition,         ///< "Position"
  kPositions,        ///< "Positions"
  kSecuritiesOrder,  ///< "SecuritiesOrder"
};

/// Return the kind of `obj` by the name of its type.
PythonObjectKind KindOf(pybind11::handle obj);

/// Return the order id that a cancel is given: the `order_id` attribute of an object of `order_kind`, or
/// else the object itself as text; anything else raises ArgumentTypeError naming the argument.
std::string OrderIdOf(pybind11::handle order_or_order_id, PythonObjectKind order_kind);

}  // namespace VxSdk2
