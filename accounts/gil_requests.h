// The request and waits of the core, instantiated for the Python thread: they release the interpreter lock
// while the library runs and answer Ctrl-C between runs of a wait.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <pybind11/pybind11.h>

#include "core/pxlib_api.h"
#include "core/waits.h"

namespace VxSdk2 {

/// Lock policy of the core's waits on the Python thread: the scope of an object releases the interpreter
/// lock; `CheckSignals`, with the lock held, runs Python's pending signal handlers, so that Ctrl-C ends a
/// wait with KeyboardInterrupt (or whatever a handler raises) instead of being swallowed until it ends.
struct PythonWaitPolicy : pybind11::gil_scoped_release {
  static void CheckSignals() {
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  }
};

/// Send `command` and run the library until it is finished, interpreter lock released meanwhile.
template <typename Command>
void SendAndWait(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<Command> command) {
  SyncRequestReleasingGil<PythonWaitPolicy>(std::move(api), std::move(command));
}

/// Run the library in slices until `ready` holds (tested with the lock held); throws after `limit`, and
/// raises what a signal handler raises (KeyboardInterrupt for Ctrl-C) between two slices.
inline void WaitReleasingGil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> ready,
                             std::chrono::nanoseconds limit = kWaitUntilLimit) {
  WaitUntil<PythonWaitPolicy>(std::move(api), std::move(ready), limit);
}

}  // namespace VxSdk2
