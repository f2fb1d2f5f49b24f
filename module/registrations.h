// Registration functions that the module body calls, one per class family.
#pragma once

#include <pybind11/pybind11.h>

namespace VxSdk2 {

void RegisterModule(pybind11::module_& m);

}  // namespace VxSdk2
