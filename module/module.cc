// The vxsdk2 extension: import entry and module body.
#include "core/build_settings.h"
#include "module/module_entry.h"
#include "module/binding_conventions.h"
#include "module/exception_translation.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace {

constexpr const char* kModuleDoc =
    "\n"
    "        .. currentmodule:: vxsdk2\n"
    "        .. autosummary::\n"
    "           :toctree: _generate\n"
    "           VxApi\n"
    "           VxAuth\n"
    "           VxAccount\n"
    "           VxLm\n"
    "           VxLmStock\n"
    "           VxSim\n"
    "           VxCtp\n"
    "           TargetPosTask\n"
    "           VxMarketMaker\n"
    "    ";

}  // namespace

/// Fill the module; the order of these calls is the order in which Python sees the classes.
void RegisterModule(py::module_& m) {
  m.attr("__doc__") = kModuleDoc;
  // First, so that the module's own exception types, registered below, are translated before it.
  TranslateExceptionsWithUtf8Text();
  RegisterMarketMaker(m);
  RegisterBacktest(m);
  RegisterArgumentTypeError(m);
  RegisterAccountClasses(m);
  RegisterTargetPosTask(m);
  RegisterQuote(m);
  RegisterTradingStatus(m);
  RegisterOrder(m);
  RegisterOrders(m);
  RegisterTrade(m);
  RegisterTrades(m);
  RegisterAccount(m);
  RegisterPosition(m);
  RegisterPositions(m);
  RegisterSecurityAccount(m);
  RegisterSecurityPosition(m);
  RegisterSecurityPositions(m);
  RegisterSecuritiesOrder(m);
  RegisterSecuritiesOrders(m);
  RegisterSecuritiesTrade(m);
  RegisterSecuritiesTrades(m);
  RegisterAuthAndImportClasses(m);
  RegisterVxApi(m);
  // After every class: makes all their members refuse None as self.
  RefuseNoneSelf(m);
  DropForeignConduits(m);
  m.attr("__version__") = build_settings::Version();
}

}  // namespace VxSdk2

extern "C" PYBIND11_EXPORT PyObject* PyInit_vxsdk2() {
  // One definition per process: the module keeps its state in process globals (size -1).
  static PyModuleDef definition{};
  return VxSdk2::RunModuleEntry("vxsdk2", &definition, VxSdk2::RegisterModule);
}
