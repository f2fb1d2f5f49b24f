// An interrupt raised inside a Python function that the trading library calls.
//
// KeyboardInterrupt (Ctrl-C) and SystemExit end the strategy, not the library's task: they are not the function's
// failure. They cannot pass through the library, so the function keeps the error here and answers as if it had
// nothing to say; the Python thread raises it, as itself, once the library's run has returned to it. The error
// belongs to the thread whose run called the function (the one that holds the interpreter lock meanwhile).
#pragma once

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Whether `error` is one that ends the program (KeyboardInterrupt, SystemExit, any other non-Exception) rather
/// than an error of the code that raised it.
inline bool IsInterrupt(const pybind11::error_already_set& error) { return !error.matches(PyExc_Exception); }

/// The interrupt kept on the calling thread, as Python's error triple (owned references). Never released at
/// thread exit: the interpreter may be gone by then, and the triple is only ever kept between a library call
/// and the caller's next check.
struct HeldInterrupt {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
};

inline thread_local HeldInterrupt held_interrupt;

/// Whether an interrupt is kept on this thread, waiting to be raised.
inline bool InterruptHeld() { return held_interrupt.type != nullptr; }

/// Keep `error` (an interrupt) to raise later on this thread; a second one before then is dropped: the first
/// already ends the call. Needs the interpreter lock.
inline void HoldInterrupt(pybind11::error_already_set& error) {
  if (InterruptHeld()) return;
  error.restore();
  PyErr_Fetch(&held_interrupt.type, &held_interrupt.value, &held_interrupt.traceback);
}

/// Raise the interrupt kept on this thread, if any, as itself. Needs the interpreter lock.
inline void RaiseHeldInterrupt() {
  if (!InterruptHeld()) return;
  PyErr_Restore(held_interrupt.type, held_interrupt.value, held_interrupt.traceback);
  held_interrupt = HeldInterrupt();
  throw pybind11::error_already_set();
}

}  // namespace VxSdk2
