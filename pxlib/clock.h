// The stand-in's clocks. Each api object reads its own: the system clock, a mocked clock that runs on
// from a given instant, or the replay clock of its back-test. A mock set before an api object is made is
// pending until that object takes it. The process-wide reading (`NowAsEpochNano`) shows the pending mock,
// else the clock of the newest open api object whose clock is not the system clock, else the system clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/calendar.h"

namespace pxlib::standin {

// The calendar arithmetic is core's; the stand-in's date handling reads it under these names.
using calendar::CalendarFields;
using calendar::DaysFromCivil;
using calendar::ToCalendarFields;

/// The clock of one api object.
class ApiClock {
 public:
  /// A mocked clock: it reads `epoch_ns` at `set_at` and runs on with the steady clock.
  struct Mock {
    int64_t epoch_ns = 0;
    std::chrono::steady_clock::time_point set_at;
  };

  /// Make the clock of a new api object: the pending mock, which it takes (nothing stays pending), else
  /// the system clock.
  static std::shared_ptr<ApiClock> TakePending();

  /// Read the time from `replay_time` from now on (a back-test's replay clock, which only the replay moves).
  void FollowReplay(std::function<int64_t()> replay_time) { replay_time_ = std::move(replay_time); }
  /// Return whether this clock reads anything but the system clock.
  bool IsOwnClock() const { return replay_time_ || mock_.has_value(); }
  /// Return the time in ns since the epoch: replay clock, else mock, else system clock.
  int64_t Now() const;

 private:
  explicit ApiClock(std::optional<Mock> mock) : mock_(mock) {}

  std::optional<Mock> mock_;
  std::function<int64_t()> replay_time_;
};

/// Return the process-wide time: the pending mock, else the newest shown api clock, else the system clock.
int64_t ClockNow();
/// Make `epoch_ns` the pending mock (it runs on from this call); 0 drops a mock that no api object took.
void SetMockClock(int64_t epoch_ns);

/// Show `clock` in the process-wide time while its api object is open (nothing for a system clock).
void ShowClock(const std::shared_ptr<const ApiClock>& clock);
/// Stop showing `clock` in the process-wide time; harmless when it is not shown.
void WithdrawClock(const ApiClock* clock);

/// Read "YYYY/MM/DD" or "YYYY-MM-DD", optionally followed by " HH:MM:SS", as local time at the offset;
/// `time_text` (may be null) gives "HH:MM:SS" separately. Throw `std::invalid_argument` otherwise.
int64_t ParseLocalDateTime(const char* date_text, const char* time_text, int32_t hours_east, int32_t minutes_east);

}  // namespace pxlib::standin
