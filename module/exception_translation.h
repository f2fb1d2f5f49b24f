// Translation of C++ exceptions into Python exceptions whose text is valid UTF-8.
#pragma once

#include <exception>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Set the Python error `python_type` with `text`, bytes that are not UTF-8 shown escaped ("\xb6"): an error that
/// quotes outside bytes (a GBK cell, a broker document's address) reaches the user as itself, never as a
/// UnicodeDecodeError.
void SetErrorWithUtf8Text(pybind11::handle python_type, const char* text);

/// Make every standard and pybind11 exception whose what() is not UTF-8 raise what pybind11 would raise for it,
/// with the text escaped. Call it before any other translator is registered: the ones registered later (the
/// module's own exception types) are tried first.
void TranslateExceptionsWithUtf8Text();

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
        SetErrorWithUtf8Text(type, error.what());
      }
    });
    return true;
  }();
  (void)translator_added;
}

}  // namespace VxSdk2
