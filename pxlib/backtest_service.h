// The stand-in's back-test service: the replay clock of one api object and the replay's status.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/pxlib_api.h"

namespace pxlib::standin {

/// What a replay asks of the api object that runs it.
class ReplaySource {
 public:
  virtual ~ReplaySource() = default;
  /// Return the time of the first pending event strictly after `now` (a fed symbol's tick or a
  /// settlement), or nothing when no event is left.
  virtual std::optional<int64_t> NextEventAfter(int64_t now) = 0;
};

/// Replay of [start, end] through one api object.
///
/// Status 0 created, 1 attached (clock at the start), 2 replaying (from the first run on), 3 finished (the
/// api object settled the open day at the end). A service serves one api object once.
class ReplayService final : public md::BackTestService {
 public:
  /// Keep the bounds; a bound at a China-time (UTC+8) midnight stands for that date's trading day.
  ReplayService(int64_t start_ns, int64_t end_ns);

  md::BackTestServiceStatus GetStatus() override { return status_.load(); }
  /// At status 2: move the clock to the next pending event, or to the end when none is left before it.
  void UpdateDateTime() override;

  /// Bind the service to `source` and set the replay clock to the start; throw std::invalid_argument when
  /// the service has been attached before.
  void Attach(ReplaySource* source);
  /// Forget `source` (its api object closes); the status stays.
  void Detach(const ReplaySource* source);
  /// Enter status 2 on the first run of the api object (nothing at other statuses).
  void BeginReplay();
  /// Return true when the clock has reached the end of the replay.
  bool AtEnd() const { return clock_ns_ >= end_ns_; }
  /// Enter status 3: the open day is settled and nothing is left to replay.
  void Finish();

  /// Return the first instant replayed.
  int64_t start_ns() const { return start_ns_; }
  /// Return the last instant replayed.
  int64_t end_ns() const { return end_ns_; }
  /// Return the replay clock.
  int64_t clock_ns() const { return clock_ns_; }

 private:
  void MoveClock(int64_t epoch_ns);

  int64_t start_ns_;
  int64_t end_ns_;
  int64_t clock_ns_;
  std::atomic<md::BackTestServiceStatus> status_{md::kBackTestCreated};
  ReplaySource* source_ = nullptr;
};

/// Return the replay start for a bound: the China-time (UTC+8) midnight of date D is the beginning of trading
/// day D, 18:00 UTC+8 of the weekday before D (Friday's evening for a Monday, so that its night session is
/// replayed); other values are taken as they are.
int64_t ReplayStartOf(int64_t bound_ns);
/// Return the replay end for a bound: the China-time midnight of date D is the end of trading day D (18:00 UTC+8 of
/// D); other values are taken as they are.
int64_t ReplayEndOf(int64_t bound_ns);

}  // namespace pxlib::standin
