/*
 * Serves the futures engine's account history to the api as `future::AccountHisRecord`s. Load
 * turns each entry in the time range into a record and appends it to `out`. Group and Select hand
 * the records to GroupTaken and SelectTaken, and their int argument is ignored.
 */
#include "pxlib/trading_stores.h"

#include "core/future_records.h"

namespace pxlib::standin {

void HistoryStore::Load(Records& out, int64_t start_ns, int64_t end_ns) {
  for (HistoryEntry& entry : history_.Load(start_ns, end_ns)) {
    auto record = std::make_shared<future::AccountHisRecord>();
    record->kind = entry.kind;
    record->datetime = entry.time;
    record->text = std::move(entry.text);
    out.push_back(std::move(record));
  }
}

void HistoryStore::Group(std::vector<Records>& groups, Records records, int32_t unused, Predicate taken) {
  (void)unused;
  // Without a predicate nothing is appended, so `groups` is left as the caller passed it.
  if (!taken) return;
  for (Records& group : GroupTaken(records, taken)) groups.push_back(std::move(group));
}

void HistoryStore::Select(Records& out, Records records, int32_t unused, Predicate taken) {
  (void)unused;
  if (!taken) return;
  for (Record& record : SelectTaken(records, taken)) out.push_back(std::move(record));
}

}  // namespace pxlib::standin
