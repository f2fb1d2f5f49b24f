// The request and waits of the core, instantiated for the Python thread: most release the interpreter lock
// while the library runs, the serial subscriptions' keep it; every wait answers Ctrl-C between its runs, and
// raises an interrupt that a Python function called by the library kept (held_interrupt.h) once it is over.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "accounts/held_interrupt.h"
#include "core/pxlib_api.h"
#include "core/waits.h"

namespace VxSdk2 {

/// Lock policy of the core's waits that keep the interpreter lock: its scope releases nothing;
/// `CheckSignals`, with the lock held, raises an interrupt that a Python function called by the library kept
/// (held_interrupt.h) and runs Python's pending signal handlers, so that Ctrl-C ends a wait with
/// KeyboardInterrupt (or whatever a handler raises) instead of being swallowed until it ends.
struct PythonGilHeldPolicy {
  static void CheckSignals() {
    RaiseHeldInterrupt();
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  }
};

/// Lock policy of the core's waits on the Python thread that release the interpreter lock: the scope of an
/// object releases it; signals are checked as in `PythonGilHeldPolicy`.
struct PythonWaitPolicy : pybind11::gil_scoped_release {
  static void CheckSignals() { PythonGilHeldPolicy::CheckSignals(); }
};

/// Send `command` and run the library until it is finished, interpreter lock released meanwhile; then raise an
/// interrupt that a Python function called meanwhile kept.
template <typename Command>
void SendAndWait(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<Command> command) {
  SyncRequestReleasingGil<PythonWaitPolicy>(std::move(api), std::move(command));
  RaiseHeldInterrupt();
}

/// Run the library in slices until `ready` holds (tested with the lock held); throws after `limit`, and
/// raises what a signal handler raises (KeyboardInterrupt for Ctrl-C) between two slices and a kept interrupt.
inline void WaitReleasingGil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> ready,
                             std::chrono::nanoseconds limit = kWaitUntilLimit) {
  WaitUntil<PythonWaitPolicy>(std::move(api), std::move(ready), limit);
  RaiseHeldInterrupt();
}

/// Send `command` and run the library until it is finished, interpreter lock held throughout.
template <typename Command>
void SendAndWaitHoldingGil(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<Command> command) {
  SendAndRunUntilFinished<PythonGilHeldPolicy>(std::move(api), std::move(command));
  RaiseHeldInterrupt();
}

/// Run the library in slices until `ready` holds, interpreter lock held throughout: as `WaitReleasingGil`
/// otherwise, failing with `timeout_text` after `limit` and calling `after_run` after each run.
inline void WaitHoldingGil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> ready,
                           std::chrono::nanoseconds limit, const std::string& timeout_text,
                           const std::function<void()>& after_run) {
  WaitUntil<PythonGilHeldPolicy>(std::move(api), std::move(ready), limit, timeout_text, after_run);
  RaiseHeldInterrupt();
}

}  // namespace VxSdk2
