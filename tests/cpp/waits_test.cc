// Blocking requests and predicate waits: when the library runs, for how long, and with the interpreter lock released.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/commands.h"
#include "core/waits.h"
#include "mocks/mock_pxlib.h"

namespace py = pybind11;

namespace {

// Counts the calls that a Python thread makes; it can only call while the main thread has released the lock.
std::atomic<int64_t> python_thread_ticks{0};

}  // namespace

// The tick is called from the Python thread. That thread can only run while the main thread has
// released the interpreter lock, so a rising count shows the lock was released.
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

// PyGILState_Check returns 1 when the calling thread holds the interpreter lock.
bool MainThreadHoldsGil() { return PyGILState_Check() == 1; }

/// Steady clock that moves only when a test moves it.
struct FakeSteadyClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<FakeSteadyClock>;
  // The clock is steady so the wait code can accept it as a deadline clock; `elapsed` is shared by
  // all tests, so each test that uses it sets it first.
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(elapsed); }
  static inline duration elapsed{0};
};

/// A Python thread that ticks as fast as the interpreter lock lets it.
class TickingPythonThread {
 public:
  // Starts a Python thread that calls tick until an event is set. It runs in the interpreter's
  // main namespace, so the destructor can reach the event and the thread by name.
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
  // Runs with the main thread holding the lock. Setting the event and then joining ends the loop
  // before the embedded module is needed no more.
  ~TickingPythonThread() { py::exec("waits_probe_stop.set()\nwaits_probe_thread.join()\n"); }

  /// Return whether the Python thread ticked after this call began, waiting at most a few seconds for it.
  static bool TicksMeanwhile() {
    // Compares against the count at entry and spins on real time, up to 10 s, so a lock that is
    // never released fails instead of hanging.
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
  // StrictMock makes any SendCommand or RunOnce call that a test does not expect fail that test.
  std::shared_ptr<StrictMock<MockVxApi>> api_ = std::make_shared<StrictMock<MockVxApi>>();
};

// ---------------------------------------------------------------------------------------------------------
// SyncRequestReleasingGil

TEST_F(Waits, RequestFinishedBySendNeedsNoRun) {
  auto command = std::make_shared<pxlib::future::CancelOrder>("acc");
  // Finishing the command inside SendCommand means the request must return without any RunOnce;
  // the StrictMock would reject one.
  EXPECT_CALL(*api_, SendCommand(_)).WillOnce([&](std::shared_ptr<pxlib::UserCommand> sent) {
    EXPECT_EQ(sent, command);
    sent->status = pxlib::kCommandFinished;
  });
  SyncRequestReleasingGil<ReleaseGil>(api_, command);
  EXPECT_TRUE(MainThreadHoldsGil());
}

class RequestFinishedAfterRuns : public Waits, public ::testing::WithParamInterface<int> {};

// Each run uses kSyncRequestSliceMs with the lock released, and the request stops after exactly
// the run that marks it finished. For 3, that is three RunOnce calls and no fourth.
TEST_P(RequestFinishedAfterRuns, RunsInLongSlicesUntilFinished) {
  const int runs_needed = GetParam();
  auto command = std::make_shared<pxlib::md::SubscribeQuote>();
  int runs = 0;
  EXPECT_CALL(*api_, SendCommand(_)).WillOnce([](std::shared_ptr<pxlib::UserCommand> sent) {
    EXPECT_FALSE(MainThreadHoldsGil());
    // Any status other than kCommandFinished keeps the request running.
    sent->status = 1;  // anything but finished keeps the request running
  });
  EXPECT_CALL(*api_, RunOnce(kSyncRequestSliceMs)).Times(runs_needed).WillRepeatedly([&](int64_t) {
    EXPECT_FALSE(MainThreadHoldsGil());
    if (++runs == runs_needed) command->status = pxlib::kCommandFinished;
    return true;
  });
  SyncRequestReleasingGil<ReleaseGil>(api_, command);
  EXPECT_TRUE(MainThreadHoldsGil());
  // One count left means the function kept no shared_ptr to the command after returning.
  EXPECT_EQ(command.use_count(), 1);  // the function let go of its copy
}

INSTANTIATE_TEST_SUITE_P(Waits, RequestFinishedAfterRuns, ::testing::Values(1, 3, 50),
                         [](const auto& info) { return "Runs" + std::to_string(info.param); });

// An exception from RunOnce passes through, and the lock is taken back on the way out.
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
  // A predicate that holds at entry is tested once, and no RunOnce happens.
  int tests = 0;
  WaitUntil<ReleaseGil>(api_, [&] {
    ++tests;
    return true;
  });
  EXPECT_EQ(tests, 1);
}

class PredicateTrueAfterRuns : public Waits, public ::testing::WithParamInterface<int> {};

// The predicate is tested once before the first run and once after each run, always with the lock
// held. So for 2 runs it is tested 3 times. RunOnce returning false does not end the wait.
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
  // The clock starts far from zero, so a wait that measured from zero instead of its own start
  // would time out at once.
  FakeSteadyClock::elapsed = std::chrono::hours(1000);  // the wait measures from its own start
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).WillRepeatedly([&](int64_t slice_ms) {
    ++runs;
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return false;
  });
  try {
    // The default limit and text apply. Each run advances the clock by one slice.
    WaitUntil<ReleaseGil, FakeSteadyClock>(api_, [] { return false; });
    FAIL() << "the wait did not time out";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "接收数据超时，请检查客户端及网络是否正常.");
    EXPECT_TRUE(MainThreadHoldsGil());
  }
  // At exactly 60 s the limit is not yet passed, so one more slice runs: 1001 slices of 60 ms.
  EXPECT_EQ(runs, 1001);
}

// With a 100 ms limit, the first 60 ms slice leaves the wait under the limit and the second
// reaches 120 ms, past it, so two runs precede the throw.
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

TEST_F(Waits, StepAfterEachRunComesBeforeTheNextTestHoldingTheLock) {
  int runs = 0;
  int steps = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).Times(3).WillRepeatedly([&](int64_t) {
    EXPECT_EQ(steps, runs);  // the step of the previous run came before this run
    ++runs;
    return false;
  });
  // The limit and text are passed at their defaults only to reach the step argument. The step runs
  // after each run and before the next predicate test, so the predicate sees steps reach 3 after
  // the third run.
  WaitUntil<ReleaseGil>(
      api_, [&] { return steps == 3; }, kWaitUntilLimit, kWaitUntilTimeoutText,
      [&] {
        EXPECT_TRUE(MainThreadHoldsGil());
        EXPECT_EQ(runs, steps + 1);
        ++steps;
      });
  EXPECT_EQ(steps, 3);
}

// The caller's text becomes the exception message unchanged.
TEST_F(Waits, TimeOutCarriesTheCallersText) {
  FakeSteadyClock::elapsed = {};
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).WillRepeatedly([&](int64_t slice_ms) {
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return false;
  });
  try {
    WaitUntil<ReleaseGil, FakeSteadyClock>(api_, [] { return false; }, std::chrono::milliseconds(100), "获取超时");
    FAIL() << "the wait did not time out";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "获取超时");
  }
}

// ---------------------------------------------------------------------------------------------------------
// Signal checks between runs (Ctrl-C), always with the lock held

struct Interrupted : std::exception {};

/// Releases the lock like the Python policy; counts its signal checks and reports a signal at the n-th.
struct SignalPolicy : ReleaseGil {
  // Throws on the check whose count equals `interrupt_at`. With -1 it never throws, because the
  // count starts at 1.
  static void CheckSignals() {
    EXPECT_TRUE(MainThreadHoldsGil());
    if (++checks == interrupt_at) throw Interrupted();
  }
  static void Reset(int interrupt_at_check) {
    checks = 0;
    interrupt_at = interrupt_at_check;
  }
  // Static so that WaitUntil, which uses the policy type only, can reach the count; Reset clears
  // it per test.
  static inline int checks = 0;
  static inline int interrupt_at = -1;
};

// Checks come before each run: checks 1 and 2 precede runs 1 and 2, and check 3 throws before a
// third run. The lock is held again after the throw.
TEST_F(Waits, WaitChecksSignalsBeforeEachRunAndEndsOnOne) {
  SignalPolicy::Reset(3);
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).Times(2).WillRepeatedly([&](int64_t) {
    EXPECT_FALSE(MainThreadHoldsGil());
    ++runs;
    return false;
  });
  EXPECT_THROW(WaitUntil<SignalPolicy>(api_, [] { return false; }), Interrupted);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(MainThreadHoldsGil());
}

// When the predicate holds at entry there is no run, so no signal check either.
TEST_F(Waits, WaitThatHoldsAtOnceChecksNoSignal) {
  SignalPolicy::Reset(1);
  WaitUntil<SignalPolicy>(api_, [] { return true; });
  EXPECT_EQ(SignalPolicy::checks, 0);
}

// A request keeps the lock released across all its runs and never checks signals, even under a
// policy that can.
TEST_F(Waits, RequestKeepsTheLockReleasedAndChecksNoSignal) {
  SignalPolicy::Reset(1);
  auto command = std::make_shared<pxlib::md::SubscribeQuote>();
  EXPECT_CALL(*api_, SendCommand(_));
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kSyncRequestSliceMs)).Times(3).WillRepeatedly([&](int64_t) {
    if (++runs == 3) command->status = pxlib::kCommandFinished;
    return false;
  });
  SyncRequestReleasingGil<SignalPolicy>(api_, command);
  EXPECT_EQ(SignalPolicy::checks, 0);
}

/// Keeps the lock, as the serial subscriptions' policy does; counts signal checks like `SignalPolicy`.
struct HeldSignalPolicy {
  // No release base, so code using this policy keeps the lock; its checks share SignalPolicy's
  // counter and trigger.
  static void CheckSignals() { SignalPolicy::CheckSignals(); }
};

// Under a holding policy, both the send and every run happen with the lock held, and no signals
// are checked.
TEST_F(Waits, RequestUnderAHoldingPolicyRunsWithTheLockHeld) {
  SignalPolicy::Reset(1);
  auto command = std::make_shared<pxlib::md::SubscribeChartLatest>();
  EXPECT_CALL(*api_, SendCommand(_)).WillOnce([](std::shared_ptr<pxlib::UserCommand>) {
    EXPECT_TRUE(MainThreadHoldsGil());
  });
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kSyncRequestSliceMs)).Times(2).WillRepeatedly([&](int64_t) {
    EXPECT_TRUE(MainThreadHoldsGil());
    if (++runs == 2) command->status = pxlib::kCommandFinished;
    return false;
  });
  SendAndRunUntilFinished<HeldSignalPolicy>(api_, command);
  EXPECT_EQ(SignalPolicy::checks, 0);
}

// A holding policy changes only the lock: the wait still checks before each run, and the third
// check ends it after two runs.
TEST_F(Waits, WaitUnderAHoldingPolicyRunsWithTheLockHeldAndChecksSignals) {
  SignalPolicy::Reset(3);
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kWaitUntilSliceMs)).Times(2).WillRepeatedly([&](int64_t) {
    EXPECT_TRUE(MainThreadHoldsGil());
    ++runs;
    return false;
  });
  EXPECT_THROW(WaitUntil<HeldSignalPolicy>(api_, [] { return false; }), Interrupted);
  EXPECT_EQ(runs, 2);
}

// RunInSlices: one long run cut into short ones, the lock held throughout.

class ShortTimeout : public Waits, public ::testing::WithParamInterface<int64_t> {};

// A time-out no longer than one signal-check slice, including zero and negative values, goes to a
// single RunOnce unchanged. Its result is returned, and no signal is checked.
TEST_P(ShortTimeout, GoesToOneRunUnchanged) {
  SignalPolicy::Reset(1);
  EXPECT_CALL(*api_, RunOnce(GetParam())).WillOnce(Return(true));
  EXPECT_TRUE(RunInSlices<SignalPolicy>(*api_, GetParam()));
  EXPECT_EQ(SignalPolicy::checks, 0);
}

// Names use the index, because values such as -5 would put a '-' in the test name, which
// GoogleTest does not accept.
INSTANTIATE_TEST_SUITE_P(Waits, ShortTimeout, ::testing::Values(INT64_MIN, -5, 0, 1, kSignalCheckSliceMs),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// INT64_MAX means no deadline: slices of kSignalCheckSliceMs repeat until a run reports a change.
// With the 4th run returning true, there are 3 checks between runs.
TEST_F(Waits, UnlimitedRunGoesOnInSlicesUntilAChange) {
  SignalPolicy::Reset(-1);
  FakeSteadyClock::elapsed = std::chrono::hours(1000);
  int runs = 0;
  EXPECT_CALL(*api_, RunOnce(kSignalCheckSliceMs)).Times(4).WillRepeatedly([&](int64_t slice_ms) {
    EXPECT_TRUE(MainThreadHoldsGil());
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return ++runs == 4;
  });
  EXPECT_TRUE((RunInSlices<SignalPolicy, FakeSteadyClock>(*api_, INT64_MAX)));
  EXPECT_EQ(SignalPolicy::checks, 3);  // between runs, not after the last
}

// A 120 ms deadline with 50 ms slices runs 50, 50 and then the remaining 20. It returns false
// because no run reported a change, after the 2 checks between the three runs.
TEST_F(Waits, SlicedRunEndsAtItsDeadline) {
  SignalPolicy::Reset(-1);
  FakeSteadyClock::elapsed = {};
  std::vector<int64_t> slices;
  EXPECT_CALL(*api_, RunOnce(_)).WillRepeatedly([&](int64_t slice_ms) {
    slices.push_back(slice_ms);
    FakeSteadyClock::elapsed += std::chrono::milliseconds(slice_ms);
    return false;
  });
  EXPECT_FALSE((RunInSlices<SignalPolicy, FakeSteadyClock>(*api_, 120)));
  EXPECT_THAT(slices, ::testing::ElementsAre(50, 50, 20));
  EXPECT_EQ(SignalPolicy::checks, 2);
}

// The reset makes the second check throw: run 1, check 1, run 2, check 2 throws.
TEST_F(Waits, SignalEndsASlicedRun) {
  SignalPolicy::Reset(2);
  FakeSteadyClock::elapsed = {};
  EXPECT_CALL(*api_, RunOnce(kSignalCheckSliceMs)).Times(2).WillRepeatedly(Return(false));
  // a deadline that saturates the clock is no deadline; the signal ends the run instead
  EXPECT_THROW((RunInSlices<SignalPolicy, FakeSteadyClock>(*api_, INT64_MAX - 1)), Interrupted);
  EXPECT_TRUE(MainThreadHoldsGil());
}

// ---------------------------------------------------------------------------------------------------------
// Other Python threads run while the library does

TEST_F(Waits, PythonThreadsRunDuringARequest) {
  // Inside the run, the test waits for a Python tick, which can only happen if the request
  // released the lock.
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

// The same proof for a predicate wait, with one run that sets the predicate true.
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
