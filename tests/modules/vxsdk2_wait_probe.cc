// Test-only module: the api object's data waits with a short limit, so tests reach their time-outs without
// waiting a minute. It imports vxsdk2 first, so the api objects it takes are vxsdk2's own.
#include <pybind11/pybind11.h>

#include <chrono>
#include <memory>
#include <string>

#include "api/market_data_wait.h"
#include "api/vx_python_api.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"

namespace py = pybind11;

namespace {

std::chrono::nanoseconds Milliseconds(int64_t milliseconds) { return std::chrono::milliseconds(milliseconds); }

}  // namespace

PYBIND11_MODULE(vxsdk2_wait_probe, m) {
  py::module_::import("vxsdk2");
  m.def("set_wait_limit", [](VxSdk2::VxPythonApi& api, int64_t milliseconds) {
    api.set_wait_limit(Milliseconds(milliseconds));
  });
  // The construction's wait for the market-data session, on a pxlib api object of its own.
  m.def("wait_for_market_data", [](const std::string& md_url, int64_t milliseconds) {
    pxlib::VxApiOptions options;
    options.md_url = md_url;
    const auto api = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
    try {
      VxSdk2::WaitForMarketData(api, Milliseconds(milliseconds));
    } catch (...) {
      api->Close();
      throw;
    }
    api->Close();
  });
}
