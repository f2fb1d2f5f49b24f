// Blocking requests and predicate waits: when the library runs, for how long, and with the interpreter lock released.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/commands.h"
#include "core/waits.h"
#include "mocks/mock_pxlib.h"

namespace py = pybind11;

namespace {

// Counts the calls that a Python thread makes; it can only call while the main thread has released the lock.
std::atomic<int64_t> python_thread_ticks{0};

}  // namespace

PYBIND11_EMBEDDED_MODULE(waits_probe, m) {
  m.def("tick", [] { python_thread_ticks.fetch_add(1); });
}

namespace {

using pxlib::testing::MockVxApi;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::StrictMock;

using ReleaseGil = py::gil_scoped_release;

bool MainThreadHoldsGil() { return PyGILState_Check() == 1; }

/// Steady clock that moves only when a test moves it.
struct FakeSteadyClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<FakeSteadyClock>;
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(elapsed); }
  static inline duration elapsed{0};
};

/// A Python thread that ticks as fast as the interpreter lock lets it.
class TickingPythonThread {
 public:
  TickingPythonThread() {
    py::exec(R"(
import threading, waits_probe
waits_probe_stop = threading.Event()
def waits_probe_run():
    while not waits_probe_stop.is_set():
        waits_probe.tick()
waits_probe_thread = threading.Thread(target=waits_probe_run)
waits_probe_thread.start()
)");
  }
  ~TickingPythonThread() { py::exec("waits_probe_stop.set()\nwaits_probe_thread.join()\n"); }

  /// Return whether the Python thread ticked after this call began, waiting at most a few seconds for it.
  static bool TicksMeanwhile() {
    const int64_t before = python_thread_ticks.load();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (python_thread_ticks.load() == before) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::yield();
    }
    return true;
  }
};

class Waits : public ::testing::Test {
 protected:
  std::shared_ptr<StrictMock<MockVxApi>> api_ = std::make_shared<StrictMock<MockVxApi>>();
};

// ---------------------------------------------------------------------------------------------------------
// SyncRequestReleasingGil

TEST_F(Waits, RequestFinishedBySendNeedsNoRun) {
  auto command = std::make_shared<pxlib::future::CancelOrder>("acc");
  EXPECT_CALL(*api_, SendCommand(_)).WillOnce([&](std::shared_ptr<pxlib::UserCommand> sent) {
    EXPECT_EQ(sent, command);
    sent->status = pxlib::kCommandFinished;
  });
  SyncRequestReleasingGil<ReleaseGil>(api_, command);
  EXPECT_TRUE(MainThreadHoldsGil());
}

class RequestFinishedAfterRuns : public Waits, public ::testing::WithParamInterface<int> {};

TEST_P(RequestFinishedAfterRuns, RunsInLongSlicesUntilFinished) {
  const int runs_needed = GetParam();
  auto command = std::make_shared<pxlib::md::SubscribeQuote>();
  int runs = 0;
  EXPECT_CALL(*api_, SendCommand(_)).WillOnce([](std::shared_ptr<pxlib::UserCommand> sent) {
    EXPECT_FALSE(MainThreadHoldsGil());
    sent->status = 1;  // anything but finished keeps the request running
  });
  EXPECT_CALL(*api_, RunOnce(kSyncRequestSliceMs)).Times(runs_needed).WillRepeatedly([&](int64_t) {
    EXPECT_FALSE(MainThreadHoldsGil());
    if (++runs == runs_needed) command->status = pxlib::kCommandFinished;
    return true;
  });
  SyncRequestReleasingGil<ReleaseGil>(api_, command);
  EXPECT_TRUE(MainThreadHoldsGil());
  EXPECT_EQ(command.use_count(), 1);  // the function let go of its copy
}

INSTANTIATE_TEST_SUITE_P(Waits, RequestFinishedAfterRuns, ::testing::Values(1, 3, 50),
                         [](const auto& info) { return "Runs" + std::to_string(info.param); });

TEST_F(Waits, RequestTakesTheLockBackWhenTheLibraryThrows) {
  auto command = std::make_shared<pxlib::future::ReqLogin>("acc");
  EXPECT_CALL(*api_, SendCommand(_));
  EXPECT_CALL(*api_, RunOnce(_)).WillOnce([](int64_t) -> bool { throw std::logic_error("nested run"); });
  EXPECT_THROW(SyncRequestReleasingGil<ReleaseGil>(api_, command), std::logic_error);
  EXPECT_TRUE(MainThreadHoldsGil());
}

// ---------------------------------------------------------------------------------------------------------
// WaitUntil

TEST_F(Waits, PredicateTrueOnEntryNeedsNoRun) {
  int tests = 0;
  WaitUntil<ReleaseGil>(api_, [&] {
    ++tests;
    return true;
  });
  EXPECT_EQ(tests, 1);
}

class PredicateTrueAfterRuns : public Waits, public ::testing::WithParamInterface<int> {};

TEST_P(PredicateTrueAfterRuns, TestsBeforeAndAfterEachShortRunHoldingTheLock) {
  const int runs_needed = GetParam();
  int runs = 0;
  int tests = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).Times(runs_needed).WillRepeatedly([&](int64_t) {
    EXPECT_FALSE(MainThreadHoldsGil());
    ++runs;
    return false;
  });
  WaitUntil<ReleaseGil>(api_, [&] {
    EXPECT_TRUE(MainThreadHoldsGil());
    ++tests;
    return runs == runs_needed;
  });
  EXPECT_EQ(tests, runs_needed + 1);
}

INSTANTIATE_TEST_SUITE_P(Waits, PredicateTrueAfterRuns, ::testing::Values(1, 2, 40),
                         [](const auto& info) { return "Runs" + std::to_string(info.param); });

TEST_F(Waits, PredicateThatStaysFalseTimesOutJustAfterTheLimit) {
  FakeSteadyClock::elapsed = std::chrono::hours(1000);  // the wait measures from its own start
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).WillRepeatedly([&](int64_t slice_ms) {
    ++runs;
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return false;
  });
  try {
    WaitUntil<ReleaseGil, FakeSteadyClock>(api_, [] { return false; });
    FAIL() << "the wait did not time out";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "接收数据超时，请检查客户端及网络是否正常.");
    EXPECT_TRUE(MainThreadHoldsGil());
  }
  // At exactly 60 s the limit is not yet passed, so one more slice runs: 1001 slices of 60 ms.
  EXPECT_EQ(runs, 1001);
}

TEST_F(Waits, ShortenedLimitTimesOutSooner) {
  FakeSteadyClock::elapsed = {};
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).WillRepeatedly([&](int64_t slice_ms) {
    ++runs;
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return false;
  });
  EXPECT_THROW((WaitUntil<ReleaseGil, FakeSteadyClock>(api_, [] { return false; }, std::chrono::milliseconds(100))),
               std::runtime_error);
  EXPECT_EQ(runs, 2);
}

// ---------------------------------------------------------------------------------------------------------
// Other Python threads run while the library does

TEST_F(Waits, PythonThreadsRunDuringARequest) {
  TickingPythonThread python_thread;
  auto command = std::make_shared<pxlib::future::InsertOrder>("acc");
  EXPECT_CALL(*api_, SendCommand(_));
  EXPECT_CALL(*api_, RunOnce(_)).WillOnce([&](int64_t) {
    EXPECT_TRUE(TickingPythonThread::TicksMeanwhile());
    command->status = pxlib::kCommandFinished;
    return true;
  });
  SyncRequestReleasingGil<ReleaseGil>(api_, command);
}

TEST_F(Waits, PythonThreadsRunDuringAWait) {
  TickingPythonThread python_thread;
  bool ready = false;
  EXPECT_CALL(*api_, RunOnce(_)).WillOnce([&](int64_t) {
    EXPECT_TRUE(TickingPythonThread::TicksMeanwhile());
    ready = true;
    return true;
  });
  WaitUntil<ReleaseGil>(api_, [&] { return ready; });
}

}  // namespace
