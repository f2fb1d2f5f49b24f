// The process-wide clock of the stand-in: the system clock, a mocked clock that runs on from a given
// instant, or a replay clock that only a back-test moves. One api object at a time owns a non-system
// clock and restores the previous one when it closes.
#pragma once

#include <cstdint>

namespace pxlib::standin {

/// Calendar fields of an instant at a UTC offset (year since 1900, month 0-11).
struct CalendarFields {
  int32_t year = 70;
  int32_t month = 0;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t nanosecond = 0;
};

/// Return the current time in ns since the epoch: replay clock, else mock clock, else system clock.
int64_t ClockNow();
/// Mock the clock: from now on it reads `epoch_ns` plus the steady time passed since this call.
void SetMockClock(int64_t epoch_ns);
/// Set the replay clock to `epoch_ns`; it stands still until set again.
void SetReplayClock(int64_t epoch_ns);

/// Take the clock for `owner` when a mock or replay clock is set and nobody owns it yet. Return true
/// when `owner` now owns it.
bool AdoptClock(const void* owner);
/// Restore the system clock when `owner` still owns the clock; otherwise leave it alone.
void ReleaseClock(const void* owner);

/// Split `epoch_ns` into calendar fields at `hours_east` hours east of UTC; negative times floor.
CalendarFields ToCalendarFields(int64_t epoch_ns, int32_t hours_east, int32_t minutes_east = 0);
/// Read "YYYY/MM/DD" or "YYYY-MM-DD", optionally followed by " HH:MM:SS", as local time at the offset;
/// `time_text` (may be null) gives "HH:MM:SS" separately. Throw `std::invalid_argument` otherwise.
int64_t ParseLocalDateTime(const char* date_text, const char* time_text, int32_t hours_east, int32_t minutes_east);
/// Return the days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace pxlib::standin
