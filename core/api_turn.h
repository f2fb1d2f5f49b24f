// Entering an api object: one Python thread at a time.
//
// The strategy may run several Python threads, and the interpreter lock is released while the trading library
// works, so a second thread could otherwise enter an api object (or the library's api object under it) in the
// middle of another thread's call and corrupt both. Such a call is refused with a clear error instead; the
// strategy keeps using each api object from one thread.
#pragma once

#include <optional>
#include <stdexcept>

#include "core/thread_turn.h"

/// Error text of a call refused because another thread is inside the same api object.
inline constexpr const char* kApiBusyText = "VxApi 正在被另一个线程使用, 同一个 VxApi 同一时间只能在一个线程中调用.";

/// Enter `turn` on the calling thread; throws std::runtime_error(kApiBusyText) while another thread is inside.
inline ThreadTurn::Entry EnterApiTurn(ThreadTurn& turn) {
  std::optional<ThreadTurn::Entry> entry = turn.TryEnter();
  if (!entry) throw std::runtime_error(kApiBusyText);
  return std::move(*entry);
}
