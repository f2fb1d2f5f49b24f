// Test-only module: throws a C++ exception of a chosen kind with a chosen text, so that tests see how the
// translation vxsdk2 registers (shared by every module of this build) raises it in Python.
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "api/order_arguments.h"

namespace py = pybind11;

PYBIND11_MODULE(vxsdk2_error_probe, m) {
  m.def("throw_native", [](const std::string& kind, py::bytes text_bytes) {
    const std::string text = text_bytes;
    if (kind == "invalid_argument") throw std::invalid_argument(text);
    if (kind == "domain_error") throw std::domain_error(text);
    if (kind == "out_of_range") throw std::out_of_range(text);
    if (kind == "overflow_error") throw std::overflow_error(text);
    if (kind == "runtime_error") throw std::runtime_error(text);
    if (kind == "key_error") throw py::key_error(text);
    if (kind == "type_error") throw py::type_error(text);
    if (kind == "argument_type") throw VxSdk2::ArgumentTypeError(text);
    throw std::logic_error(text);
  });
}
