// The Python type name of an object, by which the api object tells the kinds of view it is given apart.
#pragma once

#include <cstring>
#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Return `type(obj).__name__`. It is asked on every change test of every step, so it is read from the type
/// object itself (a class's stored name, or a built-in's name after its module path) instead of through an
/// attribute lookup.
inline std::string TypeNameOf(pybind11::handle obj) {
  PyTypeObject* type = Py_TYPE(obj.ptr());
  if (PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(reinterpret_cast<PyHeapTypeObject*>(type)->ht_name, &size);
    if (text != nullptr) return std::string(text, static_cast<std::size_t>(size));
    PyErr_Clear();  // a name that has no UTF-8 form: ask Python as usual
    return pybind11::str(pybind11::type::handle_of(obj).attr("__name__")).cast<std::string>();
  }
  const char* dot = std::strrchr(type->tp_name, '.');
  return dot != nullptr ? std::string(dot + 1) : std::string(type->tp_name);
}

}  // namespace VxSdk2
