// Registration functions that the module body calls, one per class family.
#pragma once

#include <pybind11/pybind11.h>

namespace VxSdk2 {

void RegisterModule(pybind11::module_& m);
/// Register the class VxApi; last of all classes, since its methods take and return the others.
void RegisterVxApi(pybind11::module_& m);

}  // namespace VxSdk2
