// The settlement-calendar cursor; see settlement_calendar.h.
#include "pxlib/settlement_calendar.h"

#include "core/calendar.h"

namespace pxlib::standin {
namespace {

int32_t NextDate(int32_t day) { return calendar::DayNumberOfDays(calendar::DaysOfDayNumber(day) + 1); }

}  // namespace

const std::string& SettlementCalendar::LastSettledDay(int64_t ns) {
  Advance(ns);
  return settled_text_;
}

std::optional<int64_t> SettlementCalendar::NextSettlementAfter(int64_t ns) {
  Advance(ns);
  if (!next_day_known_) FindNextDay();
  if (next_day_ == 0) return std::nullopt;
  return next_settlement_;
}

void SettlementCalendar::FindNextDay() {
  ++lookups_;
  next_day_ = first_day_from_(floor_);
  next_settlement_ = next_day_ == 0 ? 0 : calendar::SettlementOfDayNumber(next_day_);
  next_day_known_ = true;
}

void SettlementCalendar::Advance(int64_t ns) {
  if (floor_ == 0) {
    // The replay's first instant: days that settled before it are history, not part of the replay.
    const auto fields = calendar::ToCalendarFields(ns, calendar::kChinaHoursEast);
    floor_ = (fields.year + 1900) * 10000 + (fields.month + 1) * 100 + fields.day;
    if (calendar::SettlementOfDayNumber(floor_) <= ns) floor_ = NextDate(floor_);
    floor_settlement_ = calendar::SettlementOfDayNumber(floor_);
  }
  for (;;) {
    if (!next_day_known_) {
      if (ns < floor_settlement_) return;  // no calendar day can have settled yet
      FindNextDay();
    }
    if (next_day_ == 0 || next_settlement_ > ns) return;
    settled_text_ = std::to_string(next_day_);
    floor_ = NextDate(next_day_);
    floor_settlement_ = calendar::SettlementOfDayNumber(floor_);
    next_day_known_ = false;
  }
}

}  // namespace pxlib::standin
