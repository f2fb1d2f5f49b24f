// Python text quoted in a message; see python_text.h.
#include "api/python_text.h"

namespace VxSdk2 {

namespace py = pybind11;

std::string Utf8ForMessage(const py::str& text) {
  Py_ssize_t size = 0;
  if (const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size)) {
    return std::string(bytes, static_cast<size_t>(size));
  }
  PyErr_Clear();  // a lone surrogate has no UTF-8 form: escape it instead
  return text.attr("encode")("utf-8", "backslashreplace").cast<std::string>();
}

}  // namespace VxSdk2
