// Blocking requests and waits on the trading library, and the China-time text of an instant.
//
// The waits run on the Python thread and release the interpreter lock only around the library's own work.
// Core code knows nothing of Python, so the lock is a policy: `GilRelease` is a scoped guard whose
// constructor releases the lock and whose destructor takes it back (pybind11::gil_scoped_release in the
// Python-aware layers). A policy may also offer `static void CheckSignals()`, called with the lock held
// between two library runs of a long wait; it throws to end the wait when the user interrupted (Ctrl-C).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/commands.h"
#include "core/deadline.h"
#include "core/pxlib_api.h"

/// Longest a `WaitUntil` keeps waiting for its predicate.
inline constexpr std::chrono::nanoseconds kWaitUntilLimit = std::chrono::seconds(60);
/// Length of each library run between two predicate tests, in milliseconds.
inline constexpr int64_t kWaitUntilSliceMs = 60;
/// Length of each library run while a request is outstanding, in milliseconds.
inline constexpr int64_t kSyncRequestSliceMs = 60000;
/// Error text of a `WaitUntil` that ran out of time.
inline constexpr const char* kWaitUntilTimeoutText = "接收数据超时，请检查客户端及网络是否正常.";
/// Longest library run of `RunInSlices`, in milliseconds: how late a long update wait answers a signal.
inline constexpr int64_t kSignalCheckSliceMs = 50;

/// Call the policy's signal check when it has one (the lock must be held).
template <typename Policy>
void CheckSignalsOf() {
  if constexpr (requires { Policy::CheckSignals(); }) Policy::CheckSignals();
}

/// Send the command and run the library until it is finished, all within one scope of the lock policy.
///
/// There is no overall limit: the library finishes every command (an unanswered one by its own time-out).
template <typename LockPolicy>
void SendAndRunUntilFinished(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<pxlib::UserCommand> command) {
  // The policy's scope ends before the arguments are released, so their destruction happens under the lock.
  [[maybe_unused]] LockPolicy scope;
  api->SendCommand(command);
  while (command->status != pxlib::kCommandFinished) api->RunOnce(kSyncRequestSliceMs);
}

/// Send the command and run the library until it is finished, with the interpreter lock released.
template <typename GilRelease>
void SyncRequestReleasingGil(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<pxlib::UserCommand> command) {
  SendAndRunUntilFinished<GilRelease>(std::move(api), std::move(command));
}

/// Run the library in short slices until `predicate` holds; throw std::runtime_error with `timeout_text`
/// after `limit`.
///
/// The predicate runs with the interpreter lock held (it may call Python), once before any run and after
/// each run; the limit is tested only after a false predicate, against `Clock` (the steady clock).
/// `after_run`, when given, runs after each library run, with the lock held, before the predicate's next test.
template <typename GilRelease, typename Clock = std::chrono::steady_clock>
void WaitUntil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> predicate,
               std::chrono::nanoseconds limit = kWaitUntilLimit,
               const std::string& timeout_text = kWaitUntilTimeoutText,
               const std::function<void()>& after_run = nullptr) {
  const auto start = Clock::now();
  while (!predicate()) {
    if (Clock::now() - start > limit) throw std::runtime_error(timeout_text);
    CheckSignalsOf<GilRelease>();
    {
      [[maybe_unused]] GilRelease release;
      api->RunOnce(kWaitUntilSliceMs);
    }
    if (after_run) after_run();
  }
}

/// Run the library as `RunOnce(timeout_ms)` would (at most that long, until a run reports a change), but in
/// runs of at most kSignalCheckSliceMs with the policy's signal check between them; return whether a run
/// reported a change. The lock stays as the caller holds it. A time-out within one slice (0 or less
/// included) is handed to a single run unchanged; int64's largest value means no limit.
template <typename Policy, typename Clock = std::chrono::steady_clock>
bool RunInSlices(pxlib::VxApi& api, int64_t timeout_ms) {
  if (timeout_ms <= kSignalCheckSliceMs) return api.RunOnce(timeout_ms);
  const auto start = Clock::now();
  const auto deadline = SaturatingDeadline<Clock>(start, timeout_ms);
  const bool unlimited = deadline == Clock::time_point::max();
  for (;;) {
    int64_t slice = kSignalCheckSliceMs;
    if (!unlimited) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      slice = std::min<int64_t>(slice, left);
    }
    if (api.RunOnce(slice)) return true;
    if (!unlimited && Clock::now() >= deadline) return false;
    CheckSignalsOf<Policy>();
  }
}

/// Return the instant as China time (UTC+8), "YYYY-MM-DD HH:MM:SS.ffffff" with truncated microseconds.
std::string EpochNanoToString(int64_t epoch_nano);
