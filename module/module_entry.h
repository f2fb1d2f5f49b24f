// The import entry shared by the extension and the test-only modules.
#pragma once

#include <pybind11/pybind11.h>

#include "module/version_check.h"

namespace VxSdk2 {

namespace py = pybind11;

/// The minor version the module was compiled for, e.g. "3.11".
#define VXSDK2_COMPILED_PYTHON_VERSION PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION)

/// Create the module `name` and fill it with `body`. Returns the new module, or null with
/// `ImportError` set: for a foreign interpreter, or when the body fails (a pending Python error is
/// chained under "initialization failed"; a native exception gives its own message).
template <typename Body>
PyObject* RunModuleEntry(const char* name, PyModuleDef* definition, Body&& body) {
  const char* runtime = Py_GetVersion();
  if (!InterpreterVersionMatches(VXSDK2_COMPILED_PYTHON_VERSION, runtime)) {
    PyErr_Format(PyExc_ImportError,
                 "Python version mismatch: module was compiled for Python %s, "
                 "but the interpreter version is incompatible: %s.",
                 VXSDK2_COMPILED_PYTHON_VERSION, runtime);
    return nullptr;
  }
  py::detail::get_internals();
  auto module = py::module_::create_extension_module(name, nullptr, definition);
  try {
    body(module);
    return module.release().ptr();
  } catch (py::error_already_set& error) {
    py::raise_from(error, PyExc_ImportError, "initialization failed");
    return nullptr;
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    return nullptr;
  }
}

}  // namespace VxSdk2
