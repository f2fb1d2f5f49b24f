// Translation of the module's own C++ exceptions into their Python exception types.
#pragma once

#include <exception>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Raise every `Exception` that leaves a bound function as the Python exception type `python_type`, with the
/// exception's what() as its text. Registered once per process whatever the calls: the type is kept for the life
/// of the process (releasing it from a static destructor would touch the interpreter after it has been finalised).
template <typename Exception>
void TranslateExceptionTo(pybind11::handle python_type) {
  static const pybind11::handle type = python_type;
  static const bool translator_added = [] {
    pybind11::register_exception_translator([](std::exception_ptr thrown) {
      try {
        if (thrown) std::rethrow_exception(thrown);
      } catch (const Exception& error) {
        PyErr_SetString(type.ptr(), error.what());
      }
    });
    return true;
  }();
  (void)translator_added;
}

}  // namespace VxSdk2
