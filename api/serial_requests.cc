// The api object's serial requests and symbol information query, over the serial and symbol-info helpers.
#include <cstdint>
#include <memory>
#include <string>

#include "api/serial_buffers.h"
#include "api/serial_subscription.h"
#include "api/symbol_info.h"
#include "api/vx_python_api.h"

namespace VxSdk2 {

// The source borrows the api, the back-test service and the random engine, and checks a symbol by
// calling GetInstrument; its wait_limit keeps the default.
std::shared_ptr<TickWrapper> VxPythonApi::GetTickSerial(const std::string& symbol, std::int32_t data_length) {
  RequireOpen();
  const SerialSource source{api_, options_.backtest, &random_,
                            [this](const std::string& text) { GetInstrument(text); }};
  return VxSdk2::GetTickSerial(source, tick_serials_, symbol, data_length);
}

// Built the same way as for ticks; buffers are kept in kline_serials_ under the
// symbol-and-duration key.
std::shared_ptr<KlineWrapper> VxPythonApi::GetKlineSerial(const std::string& symbol, std::int32_t duration_seconds,
                                                          std::int32_t data_length) {
  RequireOpen();
  const SerialSource source{api_, options_.backtest, &random_,
                            [this](const std::string& text) { GetInstrument(text); }};
  return VxSdk2::GetKlineSerial(source, kline_serials_, symbol, duration_seconds, data_length);
}

std::string VxPythonApi::QuerySymbolInfo(pybind11::object symbol) {
  RequireOpen();
  // The lookup returns GetInstrument's node, so an unknown symbol fails here as it does in the
  // serial requests.
  return QuerySymbolInfoJson(symbol, [this](const std::string& text) { return GetInstrument(text); });
}

}  // namespace VxSdk2
