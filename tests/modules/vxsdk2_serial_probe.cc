// Test-only module: tick and K-line serials over the pxlib stand-in, handed to Python as DataFrames, with
// the update loop's refresh and the serial part of the change test.
#include <pybind11/pybind11.h>

#include <memory>
#include <random>
#include <string>

#include "api/dataframe_bridge.h"
#include "api/serial_subscription.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"

namespace py = pybind11;

namespace {

// One api object with its serial maps, standing where the strategy's api object will.
class SerialProbe {
 public:
  explicit SerialProbe(const std::string& md_url) {
    pxlib::VxApiOptions options;
    options.md_url = md_url;
    source_.api = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
    source_.random = &random_;
    source_.check_symbol = [](const std::string&) {};  // the chart request itself refuses unknown symbols
  }
  ~SerialProbe() { source_.api->Close(); }

  py::object TickFrame(py::object self, const std::string& symbol, int32_t length) {
    const auto serial = VxSdk2::GetTickSerial(source_, ticks_, symbol, length);
    return VxSdk2::MakeSerialDataFrame("tick", symbol, serial->length(), static_cast<int32_t>(serial->columns().size()),
                                       serial->buffer(), serial->columns(), std::move(self));
  }

  py::object KlineFrame(py::object self, const std::string& symbol, int32_t duration, int32_t length) {
    const auto serial = VxSdk2::GetKlineSerial(source_, klines_, symbol, duration, length);
    return VxSdk2::MakeSerialDataFrame("kline", VxSdk2::KlineSerialKey(symbol, duration), serial->length(),
                                       static_cast<int32_t>(serial->columns().size()), serial->buffer(),
                                       serial->columns(), std::move(self));
  }

  bool WaitUpdate() {
    if (!source_.api->RunOnce(0)) return false;
    VxSdk2::RefreshSerials(ticks_, klines_);
    return true;
  }

  bool IsChanging(py::object frame) {
    const auto kind = py::str(frame.attr("_df_type")).cast<std::string>();
    const auto key = py::str(frame.attr("_key")).cast<std::string>();
    return VxSdk2::IsSerialChanging(*source_.api, ticks_, klines_, kind, key, nullptr);
  }

 private:
  std::mt19937 random_{1};
  VxSdk2::SerialSource source_;
  VxSdk2::TickSerialMap ticks_;
  VxSdk2::KlineSerialMap klines_;
};

}  // namespace

PYBIND11_MODULE(vxsdk2_serial_probe, m) {
  py::class_<SerialProbe>(m, "SerialProbe")
      .def(py::init<const std::string&>())
      .def("get_tick_serial",
           [](py::object self, const std::string& symbol, int32_t length) {
             return self.cast<SerialProbe&>().TickFrame(self, symbol, length);
           })
      .def("get_kline_serial",
           [](py::object self, const std::string& symbol, int32_t duration, int32_t length) {
             return self.cast<SerialProbe&>().KlineFrame(self, symbol, duration, length);
           })
      .def("wait_update", &SerialProbe::WaitUpdate)
      .def("is_changing", &SerialProbe::IsChanging);
}
