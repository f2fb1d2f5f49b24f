// Exceptions with valid UTF-8 texts; see exception_translation.h.
#include "module/exception_translation.h"

#include <stdexcept>
#include <string>

#include "core/utf8_text.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

/// Throw an exception of the first listed type that `error` is (derived types listed before their bases), or a
/// std::runtime_error, with `text`: pybind11's own translation then raises the Python type it raises for it.
template <typename First, typename... Rest>
[[noreturn]] void ThrowSameKind(const std::exception& error, const std::string& text) {
  if (dynamic_cast<const First*>(&error) != nullptr) throw First(text);
  if constexpr (sizeof...(Rest) > 0) {
    ThrowSameKind<Rest...>(error, text);
  } else {
    throw std::runtime_error(text);
  }
}

}  // namespace

void SetErrorWithUtf8Text(py::handle python_type, const char* text) {
  PyErr_SetString(python_type.ptr(), utf8::Escaped(text).c_str());
}

void TranslateExceptionsWithUtf8Text() {
  static const bool translator_added = [] {
    py::register_exception_translator([](std::exception_ptr thrown) {
      try {
        if (thrown) std::rethrow_exception(thrown);
      } catch (const py::error_already_set&) {
        throw;
      } catch (const std::exception& error) {
        const char* text = error.what();
        if (!utf8::FirstNonUtf8Byte(text)) throw;  // pybind11 translates it as it is
        ThrowSameKind<py::stop_iteration, py::index_error, py::key_error, py::value_error, py::type_error,
                      py::buffer_error, py::import_error, py::attribute_error, std::domain_error,
                      std::invalid_argument, std::length_error, std::out_of_range, std::range_error,
                      std::overflow_error>(error, utf8::Escaped(text));
      }
    });
    return true;
  }();
  (void)translator_added;
}

}  // namespace VxSdk2
