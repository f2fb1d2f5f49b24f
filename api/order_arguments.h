// Python arguments of order entry and cancellation that pybind11 takes as plain objects: they are converted
// here so that a wrong type says which argument it is and what it must be.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Throw pybind11::type_error "<method>: <argument> 须为<expected>, 而不是 <type> (<value>)".
[[noreturn]] void ThrowArgumentType(const char* method, const char* argument, const char* expected,
                                    pybind11::handle given);

/// Return a limit price given as a real number (int, float or an object with __float__ or __index__); throw
/// pybind11::type_error naming `method` and `limit_price` for anything else (a text such as "3000" included).
double LimitPriceOf(pybind11::handle limit_price, const char* method);

}  // namespace VxSdk2
