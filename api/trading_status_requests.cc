// Trading status of the api object: its worker, the first-status wait of get_trading_status and the drain of the
// update loop.
#include <algorithm>
#include <chrono>

#include <pybind11/pybind11.h>

#include "accounts/vx_auth.h"
#include "api/trading_status_worker.h"
#include "api/vx_python_api.h"
#include "core/fieldlog.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace {

// Both waits test with the GIL held, so they look for Ctrl-C themselves.
void RaisePendingSignal() {
  if (PyErr_CheckSignals() != 0) {
    throw pybind11::error_already_set();
  }
}

}  // namespace

void VxPythonApi::CreateTradingStatusWorker() {
  // The connection opens on the first get_trading_status.
  trading_status_worker_ = MakeTradingStatusWorker(api_, fieldlog::ModuleLogger, auth_->access_token);
}

std::shared_ptr<TradingStatus> VxPythonApi::GetTradingStatus(const std::string& symbol) {
  RequireOpen();
  // A service that never answers fails the call within the api object's data-wait limit at the latest.
  trading_status_worker_->set_open_limit(std::min<std::chrono::milliseconds>(
      TradingStatusWorker::kDefaultOpenLimit, std::chrono::duration_cast<std::chrono::milliseconds>(wait_limit_)));
  const auto worker = trading_status_worker_->Start(RaisePendingSignal);
  worker->Subscribe(symbol);
  const auto status = worker->GetStatus(symbol);
  WaitUntil<pybind11::gil_scoped_release>(
      api_,
      [&worker, &status] {
        RaisePendingSignal();
        worker->ProcessMessages();
        return !status->trade_status.empty();
      },
      wait_limit_);
  return status;
}

void VxPythonApi::DrainTradingStatus() {
  if (trading_status_worker_) {
    trading_status_worker_->ProcessMessages();
  }
}

}  // namespace VxSdk2
