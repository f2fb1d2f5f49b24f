// The text of a Python error; see python_error_text.h.
#include "api/python_error_text.h"

#include "accounts/held_interrupt.h"
#include "api/python_text.h"

namespace VxSdk2 {

namespace py = pybind11;

std::string PythonErrorText(const py::error_already_set& error) {
  try {
    const py::object lines =
        py::module_::import("traceback").attr("format_exception_only")(error.type(), error.value());
    std::string text;
    for (const auto& line : lines) text += Utf8ForMessage(py::str(line));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) return text;
  } catch (const py::error_already_set& failure) {
    // Ctrl-C while the text was made is the user's, not part of the error's text.
    if (IsInterrupt(failure)) throw;
    // The formatter itself failed (an exception whose str() raises): fall back to pybind11's text below.
  }
  // pybind11 appends the stack after a blank line and "At:"; the first part is type and message.
  std::string text = error.what();
  if (const auto stack = text.find("\n\nAt:\n"); stack != std::string::npos) text.erase(stack);
  return text;
}

}  // namespace VxSdk2
