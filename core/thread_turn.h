// One thread at a time inside an object that is not thread-safe.
//
// The api object and the library's api object are used from the strategy's Python thread, but Python lets any
// thread call them, and the interpreter lock is released while the library works. A `ThreadTurn` makes a second
// thread's entry fail at once (the caller turns that into an error) instead of letting it race the first; the
// thread that holds the turn may enter again, so calls nested on one thread keep working.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

class ThreadTurn {
 public:
  /// The calling thread's stay inside the object; leaving the last one hands the object back.
  class Entry {
   public:
    explicit Entry(ThreadTurn* turn) : turn_(turn) {}
    Entry(Entry&& other) noexcept : turn_(other.turn_) { other.turn_ = nullptr; }
    Entry& operator=(Entry&&) = delete;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() {
      if (turn_ != nullptr) turn_->Leave();
    }

   private:
    ThreadTurn* turn_;
  };

  ThreadTurn() = default;
  ThreadTurn(const ThreadTurn&) = delete;
  ThreadTurn& operator=(const ThreadTurn&) = delete;

  /// Enter on the calling thread; empty when another thread is inside.
  [[nodiscard]] std::optional<Entry> TryEnter() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_acquire) == me) {
      ++depth_;
      return std::optional<Entry>(std::in_place, this);
    }
    std::thread::id nobody;
    if (!owner_.compare_exchange_strong(nobody, me, std::memory_order_acquire)) return std::nullopt;
    depth_ = 1;
    return std::optional<Entry>(std::in_place, this);
  }

  /// Whether the calling thread is inside.
  bool HeldByThisThread() const { return owner_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

 private:
  void Leave() {
    // Only the owner touches the depth; the release store hands everything it did to the next owner.
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_release);
  }

  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};
