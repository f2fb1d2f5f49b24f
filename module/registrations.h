// Registration functions that the module body calls, one per class family.
#pragma once

#include <pybind11/pybind11.h>

namespace VxSdk2 {

void RegisterModule(pybind11::module_& m);

/// Register the exception BacktestFinished with its translator, then the class VxBacktest.
void RegisterBacktest(pybind11::module_& m);
/// Register VxBaseAccount and the six account kinds.
void RegisterAccountClasses(pybind11::module_& m);
/// Register VxAuth and the import classes ta, vxdatetime and tafunc.
void RegisterAuthAndImportClasses(pybind11::module_& m);

}  // namespace VxSdk2
