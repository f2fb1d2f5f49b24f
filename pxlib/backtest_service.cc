#include "pxlib/backtest_service.h"

#include <ctime>
#include <stdexcept>
#include <string>

#include "pxlib/clock.h"

namespace pxlib::standin {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kChinaOffsetSeconds = 8 * 3600;
// A trading day ends at 18:00 UTC+8 of its date; the next one starts there.
constexpr int64_t kTradingDayEndSeconds = 18 * 3600;
constexpr int64_t kSettlementSeconds = 17 * 3600;

// Return the days since the epoch of the local date whose midnight (machine zone) `bound_ns` is, or nothing.
std::optional<int64_t> LocalMidnightDate(int64_t bound_ns) {
  if (bound_ns % kNanosPerSecond != 0) return std::nullopt;
  const std::time_t seconds = static_cast<std::time_t>(bound_ns / kNanosPerSecond);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) return std::nullopt;
  return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

// 18:00 UTC+8 of the date `days` after the epoch, in ns.
int64_t TradingDayEnd(int64_t days) {
  return (days * 86400 + kTradingDayEndSeconds - kChinaOffsetSeconds) * kNanosPerSecond;
}

}  // namespace

int64_t ReplayStartOf(int64_t bound_ns) {
  const auto date = LocalMidnightDate(bound_ns);
  if (!date) return bound_ns;
  // Trading day D opens with its night session, held on the evening of the trading day before: the
  // weekday before D (Friday for a Monday). Days off between are closed, evenings included.
  const int64_t weekday = ((*date + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; Monday is 0
  const int64_t back = weekday == 0 ? 3 : weekday == 6 ? 2 : 1;
  return TradingDayEnd(*date - back);
}

int64_t ReplayEndOf(int64_t bound_ns) {
  const auto date = LocalMidnightDate(bound_ns);
  return date ? TradingDayEnd(*date) : bound_ns;
}

std::optional<int64_t> SettlementTimeOf(const std::string& trading_day) {
  if (trading_day.size() != 8 || trading_day.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int64_t year = std::stoll(trading_day.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoul(trading_day.substr(4, 2)));
  const unsigned day = static_cast<unsigned>(std::stoul(trading_day.substr(6, 2)));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return (DaysFromCivil(year, month, day) * 86400 + kSettlementSeconds - kChinaOffsetSeconds) * kNanosPerSecond;
}

ReplayService::ReplayService(int64_t start_ns, int64_t end_ns)
    : start_ns_(ReplayStartOf(start_ns)), end_ns_(ReplayEndOf(end_ns)), clock_ns_(start_ns_) {}

void ReplayService::Attach(ReplaySource* source) {
  if (status_.load() != md::kBackTestCreated) throw std::invalid_argument("回测服务已被使用, 每次回测需要新的回测对象");
  source_ = source;
  status_ = md::kBackTestAttached;
  MoveClock(start_ns_);
}

void ReplayService::Detach(const ReplaySource* source) {
  if (source_ == source) source_ = nullptr;
}

void ReplayService::BeginReplay() {
  if (status_.load() == md::kBackTestAttached) status_ = md::kBackTestReplaying;
}

void ReplayService::Finish() {
  if (status_.load() == md::kBackTestReplaying) status_ = md::kBackTestFinished;
}

void ReplayService::UpdateDateTime() {
  if (status_.load() != md::kBackTestReplaying || source_ == nullptr || AtEnd()) return;
  const std::optional<int64_t> next = source_->NextEventAfter(clock_ns_);
  MoveClock(next && *next < end_ns_ ? *next : end_ns_);
}

void ReplayService::MoveClock(int64_t epoch_ns) { clock_ns_ = epoch_ns; }

}  // namespace pxlib::standin

namespace pxlib::md {

std::shared_ptr<BackTestService> BackTestService::Create(int64_t start_ns, int64_t end_ns) {
  return std::make_shared<standin::ReplayService>(start_ns, end_ns);
}

}  // namespace pxlib::md
