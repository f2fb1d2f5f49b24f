// Chart data of the trading library: tick and K-line charts per symbol, read by the serial buffers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pxlib {

/// Index searched in two maps: a key absent from the first map is looked up in the second.
template <typename Key, typename Value>
struct TwoMapIndex {
  std::map<Key, Value> first;
  std::map<Key, Value> second;

  /// Return the value under key (first map, then second), or null when neither map holds it.
  const Value* Find(const Key& key) const {
    if (auto found = first.find(key); found != first.end()) return &found->second;
    if (auto found = second.find(key); found != second.end()) return &found->second;
    return nullptr;
  }
};

/// Node holding two references to one immutable record; readers prefer `second` when it is set.
template <typename Record>
struct RecordNode {
  std::shared_ptr<const Record> first;
  std::shared_ptr<const Record> second;

  /// Return `second` when set, else `first` (which may be null too).
  const std::shared_ptr<const Record>& Get() const { return second ? second : first; }
};

/// Summary of one chart.
struct ChartSummary {
  int32_t last_id = -1;  ///< id of the newest record; -1 while the chart is empty
};

using SummaryNode = RecordNode<ChartSummary>;

/// One tick as a chart holds it.
struct TickRecord {
  int64_t datetime = 0;  ///< exchange time, ns since the epoch
  int32_t trading_day = 0;
  double last_price = 0;
  double average = 0;
  double highest = 0;
  double lowest = 0;
  double ask_price1 = 0, ask_price2 = 0, ask_price3 = 0, ask_price4 = 0, ask_price5 = 0;
  double bid_price1 = 0, bid_price2 = 0, bid_price3 = 0, bid_price4 = 0, bid_price5 = 0;
  int32_t ask_volume1 = 0, ask_volume2 = 0, ask_volume3 = 0, ask_volume4 = 0, ask_volume5 = 0;
  int32_t bid_volume1 = 0, bid_volume2 = 0, bid_volume3 = 0, bid_volume4 = 0, bid_volume5 = 0;
  int64_t volume = 0;
  double amount = 0;
  int64_t open_interest = 0;
};

/// One K-line bar as a chart holds it.
struct KlineRecord {
  int64_t datetime = 0;  ///< bar start, ns since the epoch
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  int64_t volume = 0;
  int32_t open_oi = 0;
  int32_t close_oi = 0;
};

/// Records of one chart by id; ids run contiguously from 0.
template <typename Record>
struct ChartRecordStore {
  TwoMapIndex<int32_t, std::shared_ptr<RecordNode<Record>>> records;
};

/// One chart: its update mark, its records and its summary.
template <typename Record>
struct ChartNode {
  int64_t update_mark = 0;  ///< run number of the last run that changed this chart
  std::shared_ptr<ChartRecordStore<Record>> records = std::make_shared<ChartRecordStore<Record>>();
  std::shared_ptr<SummaryNode> summary = std::make_shared<SummaryNode>();
};

using TickChartNode = ChartNode<TickRecord>;
using KlineChartNode = ChartNode<KlineRecord>;

/// K-line charts of one symbol, by bar duration in nanoseconds.
struct KlineSymbolNode {
  TwoMapIndex<int64_t, std::shared_ptr<KlineChartNode>> durations;
};

/// The market-data chart store: tick charts and K-line charts by symbol.
struct ChartStore {
  TwoMapIndex<std::string, std::shared_ptr<TickChartNode>> ticks;
  TwoMapIndex<std::string, std::shared_ptr<KlineSymbolNode>> klines;
};

/// Root of the chart data: the run number of the current run and the chart store.
struct ChartRoot {
  int64_t update_mark = 0;  ///< taken from the run number at the start of each run
  std::shared_ptr<ChartStore> charts = std::make_shared<ChartStore>();
};

}  // namespace pxlib
