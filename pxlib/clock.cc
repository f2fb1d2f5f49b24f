// The api objects' clocks and the process-wide reading; see clock.h.
#include "pxlib/clock.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace pxlib::standin {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// The process-wide part: a mock waiting for the next api object, and the open api objects whose clock is
// their own, oldest first.
struct ClockState {
  std::mutex mutex;
  std::optional<ApiClock::Mock> pending_mock;
  std::vector<std::weak_ptr<const ApiClock>> published;
};

ClockState& State() {
  static ClockState state;
  return state;
}

int64_t FloorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t MockNow(const ApiClock::Mock& mock) {
  return mock.epoch_ns +
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - mock.set_at).count();
}

}  // namespace

std::shared_ptr<ApiClock> ApiClock::TakePending() {
  auto& state = State();
  std::optional<Mock> mock;
  {
    std::lock_guard lock(state.mutex);
    mock.swap(state.pending_mock);
  }
  return std::shared_ptr<ApiClock>(new ApiClock(mock));
}

int64_t ApiClock::Now() const {
  if (replay_time_) return replay_time_();
  if (mock_) return MockNow(*mock_);
  return SystemNow();
}

int64_t ClockNow() {
  std::shared_ptr<const ApiClock> newest;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.pending_mock) return MockNow(*state.pending_mock);
    for (auto it = state.published.rbegin(); it != state.published.rend() && !newest; ++it) newest = it->lock();
  }
  // Read outside the lock: a replay clock calls into its service.
  return newest ? newest->Now() : SystemNow();
}

void SetMockClock(int64_t epoch_ns) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (epoch_ns == 0) {
    state.pending_mock.reset();
  } else {
    state.pending_mock = ApiClock::Mock{epoch_ns, std::chrono::steady_clock::now()};
  }
}

void PublishClock(const std::shared_ptr<const ApiClock>& clock) {
  if (!clock || !clock->IsOwnClock()) return;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.published.push_back(clock);
}

void WithdrawClock(const ApiClock* clock) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Expired entries go too: their api objects are gone.
  std::erase_if(state.published, [clock](const std::weak_ptr<const ApiClock>& entry) {
    const auto shown = entry.lock();
    return !shown || shown.get() == clock;
  });
}

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CalendarFields ToCalendarFields(int64_t epoch_ns, int32_t hours_east, int32_t minutes_east) {
  // Split into whole seconds and the nanoseconds within, flooring so that -1 ns is 23:59:59.999999999
  // of the previous day rather than a negative fraction.
  const int64_t seconds = FloorDiv(epoch_ns, kNanosPerSecond);
  const int64_t nanos = epoch_ns - seconds * kNanosPerSecond;
  const int64_t local = seconds + int64_t{hours_east} * 3600 + int64_t{minutes_east} * 60;
  const int64_t days = FloorDiv(local, 86400);
  const int64_t second_of_day = local - days * 86400;
  // Civil date from days since the epoch.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2);
  CalendarFields fields;
  fields.year = static_cast<int32_t>(year - 1900);
  fields.month = static_cast<int32_t>(month - 1);
  fields.day = static_cast<int32_t>(day);
  fields.hour = static_cast<int32_t>(second_of_day / 3600);
  fields.minute = static_cast<int32_t>(second_of_day % 3600 / 60);
  fields.second = static_cast<int32_t>(second_of_day % 60);
  fields.nanosecond = static_cast<int32_t>(nanos);
  return fields;
}

namespace {

bool ReadNumber(const char*& cursor, int digits, int& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    if (cursor[i] < '0' || cursor[i] > '9') return false;
    out = out * 10 + (cursor[i] - '0');
  }
  cursor += digits;
  return true;
}

bool ReadTime(const char*& cursor, int& hour, int& minute, int& second) {
  return ReadNumber(cursor, 2, hour) && *cursor++ == ':' && ReadNumber(cursor, 2, minute) && *cursor++ == ':' &&
         ReadNumber(cursor, 2, second) && hour < 24 && minute < 60 && second < 60;
}

[[noreturn]] void Refuse(const char* date_text) {
  throw std::invalid_argument(std::string("无效的日期时间: ") + (date_text ? date_text : "(null)"));
}

}  // namespace

int64_t ParseLocalDateTime(const char* date_text, const char* time_text, int32_t hours_east, int32_t minutes_east) {
  if (date_text == nullptr) Refuse(date_text);
  const char* cursor = date_text;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(cursor, 4, year)) Refuse(date_text);
  const char separator = *cursor;
  if (separator != '/' && separator != '-') Refuse(date_text);
  ++cursor;
  if (!ReadNumber(cursor, 2, month) || *cursor++ != separator || !ReadNumber(cursor, 2, day)) Refuse(date_text);
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) Refuse(date_text);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) Refuse(date_text);
  if (*cursor == ' ') {
    ++cursor;
    if (!ReadTime(cursor, hour, minute, second)) Refuse(date_text);
  }
  if (*cursor != '\0') Refuse(date_text);
  if (time_text != nullptr && *time_text != '\0') {
    const char* time_cursor = time_text;
    if (!ReadTime(time_cursor, hour, minute, second) || *time_cursor != '\0') Refuse(time_text);
  }
  const int64_t local_seconds =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
      minute * 60 + second;
  const int64_t utc_seconds = local_seconds - int64_t{hours_east} * 3600 - int64_t{minutes_east} * 60;
  return utc_seconds * kNanosPerSecond;
}

}  // namespace pxlib::standin
