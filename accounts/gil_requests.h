// The request and wait of the core, instantiated to release the Python interpreter lock.
#pragma once

#include <functional>
#include <memory>

#include <pybind11/pybind11.h>

#include "core/pxlib_api.h"
#include "core/waits.h"

namespace VxSdk2 {

/// Send `command` and run the library until it is finished, interpreter lock released meanwhile.
template <typename Command>
void SendAndWait(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<Command> command) {
  SyncRequestReleasingGil<pybind11::gil_scoped_release>(std::move(api), std::move(command));
}

/// Run the library in slices until `ready` holds (tested with the lock held); throws after 60 s.
inline void WaitReleasingGil(std::shared_ptr<pxlib::VxApi> api, std::function<bool()> ready) {
  WaitUntil<pybind11::gil_scoped_release>(std::move(api), std::move(ready));
}

}  // namespace VxSdk2
