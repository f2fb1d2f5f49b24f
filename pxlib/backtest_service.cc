#include "pxlib/backtest_service.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "core/calendar.h"
#include "pxlib/clock.h"

namespace pxlib::standin {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kDayNs = 86'400 * kNanosPerSecond;
using calendar::kChinaOffsetNs;

// Return the days since the epoch of the date whose China-time (UTC+8) midnight `bound_ns` is, or nothing. The
// market's clock decides, not the machine's zone: a date bound means the same trading day on every machine.
std::optional<int64_t> ChinaMidnightDate(int64_t bound_ns) {
  if (bound_ns > std::numeric_limits<int64_t>::max() - kChinaOffsetNs) return std::nullopt;
  const int64_t shifted = bound_ns + kChinaOffsetNs;
  if (shifted % kDayNs != 0) return std::nullopt;
  return shifted / kDayNs;
}

}  // namespace

int64_t ReplayStartOf(int64_t bound_ns) {
  const auto date = ChinaMidnightDate(bound_ns);
  if (!date) return bound_ns;
  // Trading day D opens with its night session, held on the evening of the trading day before: the
  // weekday before D (Friday for a Monday). Days off between are closed, evenings included.
  return calendar::TradingDayEndOfDays(calendar::PreviousWeekday(*date));
}

int64_t ReplayEndOf(int64_t bound_ns) {
  const auto date = ChinaMidnightDate(bound_ns);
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
