// The settlement calendar of a replay: which trading day the clock last settled, and when the next one settles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pxlib::standin {

/// Walk a replay's calendar of trading days as a cursor that only moves forward with the clock.
///
/// The calendar is whatever `first_day_from(day)` answers: the first trading day ("YYYYMMDD" as a number) at
/// or after `day`, 0 when none is left. A day settles at 17:00 UTC+8 of its date; days that settled before
/// the first instant the cursor is asked about are history, not part of the replay. The instants asked about
/// never go back, so each day is searched for once; the settled day and its text are kept, because the clock
/// asks on every run.
class SettlementCalendar {
 public:
  explicit SettlementCalendar(std::function<int32_t(int32_t)> first_day_from)
      : first_day_from_(std::move(first_day_from)) {}

  /// Return the latest trading day ("YYYYMMDD") that settled at or before `ns` since the replay began, or ""
  /// when none did.
  const std::string& LastSettledDay(int64_t ns);
  /// Return the settlement instant of the first trading day that settles after `ns`; nothing when the
  /// calendar has no day left.
  std::optional<int64_t> NextSettlementAfter(int64_t ns);
  /// Return how often the calendar was searched for its next day.
  int64_t lookups() const { return lookups_; }

 private:
  void Advance(int64_t ns);
  void FindNextDay();

  std::function<int32_t(int32_t)> first_day_from_;
  // The last day the clock settled, as its text; then days as YYYYMMDD numbers: the first date not yet looked at,
  // and the first calendar day from there once searched (0: none left), each with its settlement instant.
  std::string settled_text_;
  int32_t floor_ = 0;
  int64_t floor_settlement_ = 0;
  int32_t next_day_ = 0;
  int64_t next_settlement_ = 0;
  bool next_day_known_ = false;
  int64_t lookups_ = 0;
};

}  // namespace pxlib::standin
