// Account history of the api object's futures accounts: one trade entry per fill, one snapshot per trading day.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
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
///
/// A back-test files one trade entry per fill for the whole replay, so a fill is kept as its figures, with the
/// texts every fill repeats (account, exchange, instrument) held once, and its JSON text is rendered when loaded.
class AccountHistory {
 public:
  /// Add an entry; entries with equal times keep their insertion order.
  void Append(HistoryEntry entry);
  /// Add the trade entry of a fill at `time`: loaded, its text is `TradeHistoryText(trade)`.
  void AppendTrade(const TradeState& trade, int64_t time);
  /// Return the entries whose time lies in [start, end], in time order.
  std::vector<HistoryEntry> Load(int64_t start, int64_t end) const;
  /// Number of entries held.
  size_t size() const { return entries_.size(); }

 private:
  // The fields of a fill that its text shows; the repeated texts are indices into `names_`.
  struct StoredTrade {
    uint32_t key = 0;
    uint32_t exchange_id = 0;
    uint32_t instrument_id = 0;
    int32_t seqno = 0;
    std::string order_id;
    std::string exchange_trade_id;
    int32_t direction = 0;
    int32_t offset = 0;
    int32_t volume = 0;
    double price = 0;
    int64_t trade_date_time = 0;
    double commission = 0;
  };
  struct Stored {
    int32_t kind = 0;
    int64_t time = 0;
    std::variant<std::string, StoredTrade> content;
  };
  uint32_t NameIndex(const std::string& name);
  void Insert(Stored stored);
  HistoryEntry Render(const Stored& stored) const;

  // A deque grows without moving or doubling what it holds.
  std::deque<Stored> entries_;
  std::vector<std::string> names_;
  std::map<std::string, uint32_t> name_indices_;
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
