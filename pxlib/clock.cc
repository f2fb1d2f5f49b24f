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
  // Guards both fields below; `ClockNow` copies what it needs under this lock and reads the chosen
  // clock only after releasing it.
  std::mutex mutex;
  // Set by `SetMockClock` and emptied by the first `TakePending` after it, so a mock goes to one
  // api object at most.
  std::optional<ApiClock::Mock> pending_mock;
  // Weak pointers, so a closed api object that never withdrew leaves an expired entry; `ClockNow`
  // skips such entries and `WithdrawClock` prunes them. New clocks are appended, so the back is
  // the newest.
  std::vector<std::weak_ptr<const ApiClock>> shown;
};

ClockState& State() {
  static ClockState state;
  return state;
}

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The set instant plus the steady time elapsed since it was set, so changes to the system clock do
// not move a mock. For example, with epoch_ns 5e18 read 2.5 s after setting, the result is 5e18 +
// 2.5e9.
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
    // Swapping leaves the shared slot empty, so a second api object made afterwards gets the
    // system clock.
    mock.swap(state.pending_mock);
  }
  // Built with `new` because the constructor is private, which `make_shared` cannot reach.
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
    // A pending mock wins over every shown clock.
    if (state.pending_mock) return MockNow(*state.pending_mock);
    // Walk from the newest entry until one still locks.
    for (auto it = state.shown.rbegin(); it != state.shown.rend() && !newest; ++it) newest = it->lock();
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

void ShowClock(const std::shared_ptr<const ApiClock>& clock) {
  // System clocks are never listed, so with none shown `ClockNow` falls back to the system clock.
  if (!clock || !clock->IsOwnClock()) return;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // No duplicate check; `WithdrawClock` removes every matching entry.
  state.shown.push_back(clock);
}

void WithdrawClock(const ApiClock* clock) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Expired entries go too: their api objects are gone.
  std::erase_if(state.shown, [clock](const std::weak_ptr<const ApiClock>& entry) {
    const auto shown = entry.lock();
    return !shown || shown.get() == clock;
  });
}

namespace {

// Reads exactly `digits` decimal characters and advances the cursor only on success; a terminating
// NUL fails the digit test, so short input never reads past its end.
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
  // The range checks run after all three fields are read; digits alone cannot be negative, so only
  // upper bounds are needed.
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
  // February allows 29 here; the leap rule on the next lines refuses it in common years.
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) Refuse(date_text);
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) Refuse(date_text);
  // Without a time part, hour, minute and second stay 0, meaning local midnight.
  if (*cursor == ' ') {
    ++cursor;
    if (!ReadTime(cursor, hour, minute, second)) Refuse(date_text);
  }
  if (*cursor != '\0') Refuse(date_text);
  // A non-empty `time_text` replaces any time read from `date_text`.
  if (time_text != nullptr && *time_text != '\0') {
    const char* time_cursor = time_text;
    if (!ReadTime(time_cursor, hour, minute, second) || *time_cursor != '\0') Refuse(time_text);
  }
  const int64_t local_seconds =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
      minute * 60 + second;
  // Offsets east are subtracted: a local 08:00:00 at hours_east 8 and minutes_east 0 becomes
  // 00:00:00 UTC of the same day.
  const int64_t utc_seconds = local_seconds - int64_t{hours_east} * 3600 - int64_t{minutes_east} * 60;
  return utc_seconds * kNanosPerSecond;
}

}  // namespace pxlib::standin
