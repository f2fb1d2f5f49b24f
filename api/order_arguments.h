// Python arguments of order entry and cancellation that pybind11 takes as plain objects: they are converted
// here so that a wrong type says which argument it is and what it must be.
#pragma once

#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// An argument of a type the call cannot take. Python sees it as vxsdk2.ArgumentTypeError, a TypeError and a
/// RuntimeError at once: a failed conversion of an argument raises RuntimeError in this module, Python's own
/// calls raise TypeError, and a strategy may catch either.
class ArgumentTypeError : public std::runtime_error {
 public:
  explicit ArgumentTypeError(const std::string& message);
  ~ArgumentTypeError() override;
};

/// Throw ArgumentTypeError "<method>: <argument> 须为<expected>, 而不是 <type> (<value>)".
[[noreturn]] void ThrowArgumentType(const char* method, const char* argument, const char* expected,
                                    pybind11::handle given);

/// Return a limit price given as a real number (int, float or an object with __float__ or __index__); throw
/// ArgumentTypeError naming `method` and `limit_price` for anything else (a text such as "3000" included).
double LimitPriceOf(pybind11::handle limit_price, const char* method);

}  // namespace VxSdk2
