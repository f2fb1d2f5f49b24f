// The target-position task: a strategy's handle on the agent that moves one position to a target number of hands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "core/pxlib_api.h"

namespace VxSdk2 {

class VxPythonApi;

/// The agent's price function over a Python callable: called with "BUY" or "SELL", returns the price as a float.
///
/// The agent may call it while the Python thread has released the GIL, so the call takes the GIL itself; the
/// callable is released under the GIL too, whichever thread lets the function go. A Python error or a result
/// that is not a number is thrown to the caller as std::runtime_error whose text is the Python error's type and
/// message ("ZeroDivisionError: division by zero"), the task's failure text. An interrupt (KeyboardInterrupt,
/// SystemExit) is not the function's failure, nor is one raised while the failure's text is made: it is kept for
/// the Python thread to raise as itself (held_interrupt.h), and the function answers NaN, so the agent waits.
pxlib::extension::TargetPosAgent::PriceFunction TargetPosPriceCallback(pybind11::object callable);

/// The object behind the Python class TargetPosTask: shares the api object's agent of (account, symbol, unit).
/// Its members take the api object's turn, as the api object's own do: the agent works inside the api object.
class VxTargetPosTask {
 public:
  /// Take `api` as a VxApi and obtain its agent; `price` is a price text, a Python callable or None.
  VxTargetPosTask(pybind11::object api, const std::string& symbol, pybind11::object price,
                  const std::string& offset_priority, pybind11::object account, std::int32_t trading_unit);

  /// Ask the agent for a net position of `volume` hands (negative: short); throws once the api object is closed.
  void SetTargetVolume(std::int32_t volume);

 private:
  std::shared_ptr<VxPythonApi> owner_;  // the VxApi: its turn, and whether it has been closed
  std::shared_ptr<pxlib::extension::TargetPosAgent> agent_;
};

}  // namespace VxSdk2
