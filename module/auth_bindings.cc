// Python classes VxAuth, ta, vxdatetime and tafunc.
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "module/registrations.h"

/// Construction imports the Python module "ta".
struct Ta {};
/// Construction imports the Python module "vxdatetime".
struct Datetime {};
/// Construction imports the Python module "tafunc".
struct TaFunc {};

namespace VxSdk2 {

namespace py = pybind11;

namespace {


/// Make the empty native object once the Python module `name` imports; the import's own error
/// propagates unchanged and no instance is made.
template <typename T>
std::unique_ptr<T> ImportThenMake(const char* name) {
  auto object = std::make_unique<T>();
  PyObject* module = PyImport_ImportModule(name);
  if (module == nullptr) throw py::error_already_set();
  Py_DECREF(module);
  return object;
}

}  // namespace

void RegisterAuthAndImportClasses(py::module_& m) {
  py::class_<Ta>(m, "ta").def(py::init([] { return ImportThenMake<Ta>("ta"); }));
  py::class_<Datetime>(m, "vxdatetime").def(py::init([] { return ImportThenMake<Datetime>("vxdatetime"); }));
  py::class_<TaFunc>(m, "tafunc").def(py::init([] { return ImportThenMake<TaFunc>("tafunc"); }));
}

}  // namespace VxSdk2
