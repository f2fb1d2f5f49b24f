/*
 * Derives the Quote view's computed values from an instrument node, each from its current record,
 * its first snapshot or a chosen snapshot. Nanosecond times become text through EpochNanoToString,
 * or seconds by dividing by 1e9. Trading periods are copied into start/end pairs. An absent record
 * yields a default chosen per function rather than an exception.
 */
#include "objects/quote_view.h"

#include <limits>

#include "core/calendar.h"
#include "core/enum_names.h"
#include "core/record_json.h"
#include "core/trading_codes.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace {

TradingPeriods PeriodsOf(const std::vector<std::vector<std::string>>& periods) {
  TradingPeriods result;
  result.reserve(periods.size());
  for (const auto& period : periods) {
    std::array<std::string, 2> pair;
    // A period should hold a start and an end; a shorter one yields "" instead of reading past its end.
    for (std::size_t i = 0; i < pair.size() && i < period.size(); ++i) pair[i] = period[i];
    result.push_back(std::move(pair));
  }
  return result;
}

}  // namespace

std::string QuoteKey(const QuoteNode& node) {
  const auto record = CurrentOf(node);
  return record ? record->symbol : std::string();
}

std::string QuoteDatetime(const QuoteNode& node) {
  const auto record = CurrentOf(node);
  // Without a current record the text is that of time 0, not an empty string.
  return EpochNanoToString(record ? record->datetime : 0);
}

std::string QuoteSnapshotDatetime(const QuoteNode& node, bool second) {
  const auto record = SnapshotOf(node, second);
  return EpochNanoToString(record ? record->datetime : 0);
}

bool QuoteSnapshotDatetimesDiffer(const pxlib::ContentNode<pxlib::md::Instrument>& node) {
  // The text shows the microseconds of the instant, floored, and every one of them differently: two texts
  // differ exactly when the floored microseconds do, so the test formats neither.
  const auto micros = [](const RecordPtr<pxlib::md::Instrument>& record) {
    return calendar::FloorDiv(record ? record->datetime : 0, 1000);
  };
  // An absent snapshot counts as time 0, so two absent snapshots compare equal and give false.
  return micros(node.first_snapshot) != micros(node.second_snapshot);
}

std::string QuoteUnderlyingSymbol(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  if (!record || !record->underlying) return {};
  // This reaches the underlying's first snapshot, while the snapshot variant below reads the
  // underlying's current record.
  const auto underlying = record->underlying->first_snapshot;
  return underlying ? underlying->symbol : std::string();
}

std::string QuoteSnapshotUnderlyingSymbol(const QuoteNode& node, bool second) {
  const auto record = SnapshotOf(node, second);
  if (!record || !record->underlying) return {};
  const auto underlying = record->underlying->current;
  return underlying ? underlying->symbol : std::string();
}

TradingTime QuoteTradingTime(const QuoteNode& node) {
  TradingTime result;
  const auto record = FirstSnapshotOf(node);
  if (!record) return result;
  // The present flag is set only after a snapshot is found, which keeps an empty result distinct
  // from a record with no periods.
  result.present = true;
  result.day = PeriodsOf(record->day_periods);
  result.night = PeriodsOf(record->night_periods);
  return result;
}

std::string QuoteInsClass(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  return record ? EnumNameOf(InsClassNames, record->ins_class) : std::string();
}

double QuoteExpireDatetime(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  // Nanoseconds become seconds with a fraction; for example, 1,500,000,000 becomes 1.5.
  return record ? static_cast<double>(record->expire_datetime) / 1e9 : 0.0;
}

double QuoteLastExerciseDatetime(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  // A missing snapshot gives NaN here but 0.0 for the expiry above.
  return record ? static_cast<double>(record->last_exercise_datetime) / 1e9
                : std::numeric_limits<double>::quiet_NaN();
}

std::string QuoteOptionClass(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  // A missing snapshot or any class other than kPut reads as "CALL"; likewise, in the next
  // function, anything other than kEuropean reads as "A".
  return record && record->option_class == pxlib::md::kPut ? "PUT" : "CALL";
}

std::string QuoteExerciseType(const QuoteNode& node) {
  const auto record = FirstSnapshotOf(node);
  return record && record->exercise_type == pxlib::md::kEuropean ? "E" : "A";
}

std::string QuoteRepr(const QuoteNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

}  // namespace VxSdk2
