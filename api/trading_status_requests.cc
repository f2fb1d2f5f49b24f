// Trading status of the api object: its worker, the first-status wait of get_trading_status and the drain of the
// update loop.
#include <algorithm>
#include <chrono>

#include <pybind11/pybind11.h>

#include "accounts/vx_auth.h"
#include "api/trading_status_worker.h"
#include "api/vx_python_api.h"
#include "api/wait_limit.h"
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
  // The connection opens on the first get_trading_status; a service that never answers fails that call within
  // the api object's data-wait limit.
  const auto open_limit = std::min<std::chrono::milliseconds>(
      TradingStatusWorker::kDefaultOpenLimit, std::chrono::duration_cast<std::chrono::milliseconds>(ApiWaitLimit()));
  trading_status_worker_ = MakeTradingStatusWorker(api_, fieldlog::ModuleLogger, auth_->access_token, open_limit);
}

std::shared_ptr<TradingStatus> VxPythonApi::GetTradingStatus(const std::string& symbol) {
  RequireOpen();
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
      ApiWaitLimit());
  return status;
}

void VxPythonApi::DrainTradingStatus() {
  if (trading_status_worker_) {
    trading_status_worker_->ProcessMessages();
  }
}

}  // namespace VxSdk2
