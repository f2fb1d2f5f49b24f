// The target-position task: a strategy's handle on the agent that moves one position to a target number of hands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "core/pxlib_api.h"

namespace VxSdk2 {

/// The agent's price function over a Python callable: called with "BUY" or "SELL", returns the price as a float.
///
/// The agent may call it while the Python thread has released the GIL, so the call takes the GIL itself; the
/// callable is released under the GIL too, whichever thread lets the function go. A Python error or a result
/// that is not a number is thrown to the caller as pybind11's error.
pxlib::extension::TargetPosAgent::PriceFunction TargetPosPriceCallback(pybind11::object callable);

/// The object behind the Python class TargetPosTask: shares the api object's agent of (account, symbol, unit).
class VxTargetPosTask {
 public:
  /// Take `api` as a VxApi and obtain its agent; `price` is a price text, a Python callable or None.
  VxTargetPosTask(pybind11::object api, const std::string& symbol, pybind11::object price,
                  const std::string& offset_priority, pybind11::object account, std::int32_t trading_unit);

  /// Ask the agent for a net position of `volume` hands (negative: short).
  void SetTargetVolume(std::int32_t volume);

 private:
  std::shared_ptr<pxlib::extension::TargetPosAgent> agent_;
};

}  // namespace VxSdk2
