#include "pxlib/backtest_service.h"

#include <ctime>
#include <stdexcept>
#include <string>

#include "core/calendar.h"
#include "pxlib/clock.h"

namespace pxlib::standin {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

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

}  // namespace

int64_t ReplayStartOf(int64_t bound_ns) {
  const auto date = LocalMidnightDate(bound_ns);
  if (!date) return bound_ns;
  // Trading day D opens with its night session, held on the evening of the trading day before: the
  // weekday before D (Friday for a Monday). Days off between are closed, evenings included.
  return calendar::TradingDayEndOfDays(calendar::PreviousWeekday(*date));
}

int64_t ReplayEndOf(int64_t bound_ns) {
  const auto date = LocalMidnightDate(bound_ns);
  return date ? calendar::TradingDayEndOfDays(*date) : bound_ns;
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
