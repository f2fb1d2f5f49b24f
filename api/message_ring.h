// Bounded lock-free ring carrying texts from one producer thread to one consumer thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Fixed ring of `SlotCount` text slots holding at most `SlotCount - 1` texts, for exactly one producer and one
/// consumer thread.
///
/// The producer fills a slot before it publishes the advanced write index (release) and reads the read index
/// with acquire; the consumer reads the write index with acquire and frees the slot before it publishes the
/// advanced read index (release). The two indices sit on separate cache lines.
template <std::size_t SlotCount>
class BasicMessageRing {
  static_assert(SlotCount >= 2, "a ring needs one slot more than it holds");

 public:
  /// Return the number of texts the ring holds when full.
  static constexpr std::size_t capacity() { return SlotCount - 1; }

  /// Copy `text` into the next free slot and publish it; return false (dropping the text) when the ring is full.
  /// Producer thread only.
  bool TryPush(std::string_view text) {
    const uint64_t write = write_index_.load(std::memory_order_relaxed);
    const uint64_t next = Advance(write);
    if (next == read_index_.load(std::memory_order_acquire)) return false;
    slots_[write].assign(text.data(), text.size());
    write_index_.store(next, std::memory_order_release);
    return true;
  }

  /// Move the oldest text into `text`, free its slot and publish the slot as free; return false when the ring is
  /// empty. Consumer thread only.
  bool TryPop(std::string& text) {
    const uint64_t read = read_index_.load(std::memory_order_relaxed);
    if (read == write_index_.load(std::memory_order_acquire)) return false;
    text = std::move(slots_[read]);
    std::string().swap(slots_[read]);
    read_index_.store(Advance(read), std::memory_order_release);
    return true;
  }

 private:
  static uint64_t Advance(uint64_t index) { return (index + 1) % SlotCount; }

  alignas(64) std::atomic<uint64_t> write_index_{0};
  alignas(64) std::atomic<uint64_t> read_index_{0};
  alignas(64) std::array<std::string, SlotCount> slots_{};
};

/// The trading-status worker's ring: 10001 slots, 10000 texts waiting at most.
using MessageRing = BasicMessageRing<10001>;
