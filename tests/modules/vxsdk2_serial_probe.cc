// Test-only module: the serial methods and the symbol information query of VxApi bound on a small api object
// over the pxlib stand-in, with the update loop's refresh and the serial part of the change test.
#include <pybind11/pybind11.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "api/serial_subscription.h"
#include "api/symbol_info.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "core/node_db.h"
#include "module/serial_methods.h"
#include "module/symbol_info_method.h"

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

  std::shared_ptr<TickWrapper> GetTickSerial(const std::string& symbol, int32_t data_length) {
    return VxSdk2::GetTickSerial(source_, ticks_, symbol, data_length);
  }

  std::shared_ptr<KlineWrapper> GetKlineSerial(const std::string& symbol, int32_t duration, int32_t data_length) {
    return VxSdk2::GetKlineSerial(source_, klines_, symbol, duration, data_length);
  }

  std::string QuerySymbolInfo(py::object symbol) {
    return VxSdk2::QuerySymbolInfoJson(symbol, [this](const std::string& text) {
      auto node = source_.api->GetNodeDb()->GetNode<pxlib::md::Instrument>(text);
      if (!node) {
        auto command = pxlib::md::MakeSubscribeObjectInfo();
        command->symbols = {text};
        pxlib::SyncRequest(source_.api, command);
        node = source_.api->GetNodeDb()->GetNode<pxlib::md::Instrument>(text);
      }
      if (!node) throw std::invalid_argument("合约代码不存在: " + text);
      return node;
    });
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
  py::class_<SerialProbe> probe(m, "SerialProbe");
  probe.def(py::init<const std::string&>());
  VxSdk2::BindSerialMethods(probe);
  VxSdk2::BindQuerySymbolInfo(probe);
  probe.def("wait_update", &SerialProbe::WaitUpdate).def("is_changing", &SerialProbe::IsChanging);
}
