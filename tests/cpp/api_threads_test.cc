// One thread at a time inside an api object: the turn itself, and the stand-in's api object hammered from
// several threads (run under AddressSanitizer by CI, where a race that corrupts the heap shows).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/api_turn.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "core/thread_turn.h"
#include "standin_kit.h"

namespace {

using namespace std::chrono_literals;

TEST(ThreadTurnTest, OwnerMayEnterAgainAndOtherThreadsAreRefusedUntilTheLastEntryGoes) {
  ThreadTurn turn;
  // The other thread's optional entry is a temporary and is dropped before join returns. The probe
  // therefore never leaves the turn held by that thread.
  auto refused_elsewhere = [&turn] {
    bool refused = false;
    std::thread([&] { refused = !turn.TryEnter().has_value(); }).join();
    return refused;
  };
  // With no holder, another thread enters freely.
  EXPECT_FALSE(refused_elsewhere());
  {
    auto outer = turn.TryEnter();
    ASSERT_TRUE(outer.has_value());
    {
      auto inner = turn.TryEnter();
      ASSERT_TRUE(inner.has_value());
      EXPECT_TRUE(turn.HeldByThisThread());
    }
    // Leaving the nested entry keeps the turn.
    EXPECT_TRUE(turn.HeldByThisThread());
    // Even after the nested entry ends, the outer one still holds the turn against other threads.
    EXPECT_TRUE(refused_elsewhere());
  }
  EXPECT_FALSE(turn.HeldByThisThread());
  EXPECT_FALSE(refused_elsewhere());
}

TEST(ThreadTurnTest, ApiTurnRefusesWithTheBusyText) {
  ThreadTurn turn;
  // The test thread holds the turn while the second thread calls EnterApiTurn. The busy text is
  // what the second thread's runtime_error must carry.
  const auto held = EnterApiTurn(turn);
  std::string text;
  std::thread([&] {
    try {
      EnterApiTurn(turn);
    } catch (const std::runtime_error& error) {
      text = error.what();
    }
  }).join();
  EXPECT_EQ(text, kApiBusyText);
}

// Six threads try 20000 entries each. `inside` counts threads currently inside, so a nonzero value
// before the increment means two holders at once. The final check that entries is above zero keeps
// the test from passing with nobody ever entering.
TEST(ThreadTurnTest, ManyThreadsNeverShareTheTurn) {
  ThreadTurn turn;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> entries{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        auto entry = turn.TryEnter();
        if (!entry) continue;
        if (inside.fetch_add(1) != 0) ++overlaps;
        auto nested = turn.TryEnter();  // the owner's nested entry never lets another thread in
        if (!nested) ++overlaps;
        ++entries;
        inside.fetch_sub(1);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(entries.load(), 0);
}

class StandinApiThreadsTest : public testing::Test {
 protected:
  void SetUp() override {
    pxlib::VxApiOptions options;
    options.md_url = no_market_data_.address();  // no market data: subscriptions are refused in the run that takes them
    api_ = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
  }
  void TearDown() override { api_->Close(); }

  standin_kit::NoMarketData no_market_data_;
  std::shared_ptr<pxlib::VxApi> api_;
};

TEST_F(StandinApiThreadsTest, SecondThreadIsRefusedWhileAnotherRuns) {
  std::atomic<bool> running{true};
  // Refusals in this thread are swallowed; only the main thread counts them.
  std::thread runner([&] {
    // Runs back to back for a while; a run refused because the main thread is inside is simply retried.
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end) {
      try {
        api_->RunOnce(50);
      } catch (const std::runtime_error&) {
      }
    }
    running = false;
  });
  int refused = 0;
  // Every millisecond the main thread tries both a run and a command while the runner is likely
  // inside RunOnce(50). At least one of the many tries must be refused with a runtime_error.
  while (running) {
    try {
      api_->RunOnce(0);
    } catch (const std::runtime_error&) {
      ++refused;
    }
    try {
      api_->SendCommand(std::make_shared<pxlib::md::SubscribeQuote>());
    } catch (const std::runtime_error&) {
      ++refused;
    }
    std::this_thread::sleep_for(1ms);
  }
  runner.join();
  EXPECT_GT(refused, 0);
}

TEST_F(StandinApiThreadsTest, HammeredFromThreadsEveryAcceptedCommandFinishes) {
  constexpr int kThreads = 4;
  constexpr int kIterations = 1500;
  // Each thread records only into its own slot, so the vectors are never shared between threads.
  std::vector<std::vector<std::shared_ptr<pxlib::UserCommand>>> accepted(kThreads);
  std::atomic<int> refused{0};
  std::atomic<int> other_errors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kIterations; ++i) {
        try {
          // The parity of i + t alternates each thread between sending a subscription and running
          // the api. Half the threads start by sending and half start by running.
          if ((i + t) % 2 == 0) {
            auto command = std::make_shared<pxlib::md::SubscribeQuote>();
            api_->SendCommand(command);
            accepted[t].push_back(command);
          } else {
            api_->RunOnce(i % 3 == 0 ? 0 : 1);
          }
        } catch (const std::runtime_error&) {
          ++refused;
        } catch (...) {
          // Any exception other than the busy runtime_error counts as a failure.
          ++other_errors;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(other_errors.load(), 0);
  // After all threads have joined, 100 single-threaded runs drain what the threads queued. Every
  // command that SendCommand accepted must then have finished.
  for (int run = 0; run < 100; ++run) api_->RunOnce(0);
  size_t total = 0;
  for (const auto& commands : accepted) {
    for (const auto& command : commands) EXPECT_EQ(command->status, pxlib::kCommandFinished);
    total += commands.size();
  }
  EXPECT_GT(total, 0u);
}

}  // namespace
