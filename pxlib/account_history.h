// Account history of the api object's futures accounts: one trade entry per fill, one snapshot per trading day.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pxlib/futures_model.h"

namespace pxlib::standin {

/// One stored history entry: its kind, its JSON text and the time it stands for.
struct HistoryEntry {
  int32_t kind = 0;
  std::string text;
  int64_t time = 0;
};

/// Render the JSON text of a fill's history entry.
std::string TradeHistoryText(const TradeState& trade);

/// Render the JSON text of a settlement snapshot over the whole-account funds of every account.
std::string SnapshotHistoryText(int64_t datetime, const std::vector<FundsState>& accounts);

/// Keep history entries in time order and answer range queries.
class AccountHistory {
 public:
  /// Add an entry; entries with equal times keep their insertion order.
  void Append(HistoryEntry entry);
  /// Return the entries whose time lies in [start, end], in time order.
  std::vector<HistoryEntry> Load(int64_t start, int64_t end) const;
  /// Number of entries held.
  size_t size() const { return entries_.size(); }

 private:
  std::vector<HistoryEntry> entries_;
};

/// Group consecutive records taken by `take(previous, record)` (previous is the record itself for the first).
template <typename Record, typename Take>
std::vector<std::vector<Record>> GroupTaken(const std::vector<Record>& records, Take&& take) {
  std::vector<std::vector<Record>> groups;
  std::vector<Record> current;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& previous = i == 0 ? records[0] : records[i - 1];
    if (take(previous, records[i])) {
      current.push_back(records[i]);
    } else if (!current.empty()) {
      groups.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

/// Return every record taken by `take(previous, record)`, in order.
template <typename Record, typename Take>
std::vector<Record> SelectTaken(const std::vector<Record>& records, Take&& take) {
  std::vector<Record> out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (take(i == 0 ? records[0] : records[i - 1], records[i])) out.push_back(records[i]);
  }
  return out;
}

}  // namespace pxlib::standin
