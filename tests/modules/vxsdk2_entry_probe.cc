// Test-only module: runs the shared import entry with a body that fails as VXSDK2_ENTRY_PROBE says
// ("python": a pending Python error, "native": a std::exception, anything else: succeeds).
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "module/module_entry.h"

namespace {

void ProbeBody(pybind11::module_& m) {
  const char* mode_text = std::getenv("VXSDK2_ENTRY_PROBE");
  const std::string mode = mode_text ? mode_text : "";
  if (mode == "python") {
    PyErr_SetString(PyExc_ZeroDivisionError, "probe body failed");
    throw pybind11::error_already_set();
  }
  if (mode == "native") throw std::runtime_error("注册失败: probe");
  m.attr("ready") = true;
}

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_vxsdk2_entry_probe() {
  static PyModuleDef definition{};
  return VxSdk2::RunModuleEntry("vxsdk2_entry_probe", &definition, ProbeBody);
}
