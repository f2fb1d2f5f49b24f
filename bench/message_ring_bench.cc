// Throughput of the trading-status ring: one producer thread and one consumer thread passing pushed-status texts.
//
// The texts have the size of a typical push (about 120 bytes); the producer spins while the ring is full, as the
// consumer would otherwise fall behind for good, and the consumer spins while it is empty.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "api/message_ring.h"

int main() {
  constexpr int kTexts = 2'000'000;
  const std::string text =
      R"({"aid":"rtn_data","data":[{"trading_status":{"SHFE.cu2201":{"symbol":"SHFE.cu2201","trade_status":"CONTINOUS"}}}]})";
  auto ring = std::make_unique<MessageRing>();
  const auto start = std::chrono::steady_clock::now();
  std::thread producer([&] {
    for (int i = 0; i < kTexts;) {
      if (ring->TryPush(text)) {
        ++i;
      } else {
        std::this_thread::yield();
      }
    }
  });
  std::string received;
  std::size_t bytes = 0;
  for (int i = 0; i < kTexts;) {
    if (ring->TryPop(received)) {
      bytes += received.size();
      ++i;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("message ring: %d texts (%zu bytes) in %.3f s: %.2f million texts/s, %.0f ns/text\n", kTexts, bytes,
              seconds, kTexts / seconds / 1e6, seconds * 1e9 / kTexts);
  return 0;
}
