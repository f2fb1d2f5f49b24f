// Binding of the exception ArgumentTypeError: one Python class deriving from both TypeError and RuntimeError.
#include <pybind11/pybind11.h>

#include "api/order_arguments.h"
#include "module/exception_translation.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr const char* kArgumentTypeErrorDoc =
    "参数类型错误: 下单或撤单的参数类型不对. 既是 TypeError 也是 RuntimeError, 两者都能捕获它.";

// The Python type, made once for the life of the process. pybind11's exception class takes a single base, so the
// type is made by Python itself.
py::handle MakeArgumentTypeErrorType() {
  const py::tuple bases = py::make_tuple(py::handle(PyExc_TypeError), py::handle(PyExc_RuntimeError));
  PyObject* type = PyErr_NewExceptionWithDoc("vxsdk2.ArgumentTypeError", kArgumentTypeErrorDoc, bases.ptr(), nullptr);
  if (type == nullptr) throw py::error_already_set();
  return type;
}

}  // namespace

void RegisterArgumentTypeError(py::module_& m) {
  static const py::handle error_type = MakeArgumentTypeErrorType();
  TranslateExceptionTo<ArgumentTypeError>(error_type);
  m.attr("ArgumentTypeError") = error_type;
}

}  // namespace VxSdk2
