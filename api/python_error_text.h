// The text of a Python error as the user knows it from Python itself.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Return the error's type and message as Python prints the last line of a traceback ("ZeroDivisionError:
/// division by zero"), without the stack that pybind11's own text appends: a failure raised later, far from the
/// call, names what went wrong in the user's function, not the C++ frames it passed through. An interrupt
/// (Ctrl-C) raised while the text is made is thrown as pybind11's error. Needs the GIL.
std::string PythonErrorText(const pybind11::error_already_set& error);

}  // namespace VxSdk2
