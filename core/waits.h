// Blocking requests and waits on the trading library, and the China-time text of an instant.
//
// Both waits run on the Python thread and release the interpreter lock only around the library's own work.
// Core code knows nothing of Python, so the release is a policy: `GilRelease` is a scoped guard whose
// constructor releases the lock and whose destructor takes it back (pybind11::gil_scoped_release in the
// Python-aware layers).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/commands.h"
#include "core/pxlib_api.h"

/// Longest a `WaitUntil` keeps waiting for its predicate.
inline constexpr std::chrono::nanoseconds kWaitUntilLimit = std::chrono::seconds(60);
/// Length of each library run between two predicate tests, in milliseconds.
inline constexpr int64_t kWaitUntilSliceMs = 60;
/// Length of each library run while a request is outstanding, in milliseconds.
inline constexpr int64_t kSyncRequestSliceMs = 60000;
/// Error text of a `WaitUntil` that ran out of time.
inline constexpr const char* kWaitUntilTimeoutText = "接收数据超时，请检查客户端及网络是否正常.";

/// Send the command and run the library until it is finished, with the interpreter lock released.
///
/// There is no overall limit: the library finishes every command (an unanswered one by its own time-out).
template <typename GilRelease>
void SyncRequestReleasingGil(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<pxlib::UserCommand> command) {
  // The guard's scope ends before the arguments are released, so their destruction happens under the lock.
  GilRelease release;
  api->SendCommand(command);
  while (command->status != pxlib::kCommandFinished) api->RunOnce(kSyncRequestSliceMs);
}

/// Run the library in short slices until `predicate` holds; throw std::runtime_error after `limit`.
///
/// The predicate runs with the interpreter lock held (it may call Python), once before any run and after
/// each run; the limit is tested only after a false predicate, against `Clock` (the steady clock).
template <typename GilRelease, typename Clock = std::chrono::steady_clock>
void WaitUntil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> predicate,
               std::chrono::nanoseconds limit = kWaitUntilLimit) {
  const auto start = Clock::now();
  while (!predicate()) {
    if (Clock::now() - start > limit) throw std::runtime_error(kWaitUntilTimeoutText);
    GilRelease release;
    api->RunOnce(kWaitUntilSliceMs);
  }
}

/// Return the instant as China time (UTC+8), "YYYY-MM-DD HH:MM:SS.ffffff" with truncated microseconds.
std::string EpochNanoToString(int64_t epoch_nano);
