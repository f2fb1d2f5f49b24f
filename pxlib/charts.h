// Tick and K-line charts of one api object, built from the ticks the market data releases.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/chart_data.h"
#include "core/commands.h"
#include "pxlib/data_set.h"
#include "pxlib/engine.h"

namespace pxlib::standin {

class MarketData;

/// Return the start of the bar of `duration_ns` that holds the instant `epoch_ns`, bars of at most one day
/// being aligned on China time (UTC+8) midnights.
int64_t BarStart(int64_t epoch_ns, int64_t duration_ns);

/// The most rows a serial can ask the market data for.
inline constexpr int32_t kLongestSerial = 8964;

/// Keep the charts of the chart root: one per symbol for ticks, one per (symbol, duration) for K-lines.
///
/// A chart keeps the last records its requests asked for (the longest length asked) and drops older ones: a serial
/// never reads beyond its length. A chart asked for later is built from the history up to now: the ticks released
/// from the symbol's file are read again from it. Pushed ticks are not in any file, and a live feed must not grow
/// memory, so of them only what a later chart needs is kept, bounded per symbol: the last `kLongestSerial` ticks (as
/// many as a tick serial can ask for), and the ticks folded into the bars of a few periods (one second up to one
/// hour, and trading days), the last `kLongestSerial` bars of each. A K-line chart asked for later is built from
/// the longest of those periods that divides its own, so a chart of one of those periods holds every bar it asks
/// for. Where the bars kept do not reach back as far as the chart asks, the chart starts at its first bar that
/// holds every pushed tick of its period: it shows fewer bars, never a bar short of the ticks it had.
class Charts {
 public:
  /// Build charts into `root`, which the api object hands out.
  explicit Charts(std::shared_ptr<ChartRoot> root);

  /// Answer a chart request: create the chart (with the history released so far) unless it exists.
  CommandOutcome Subscribe(EngineContext& context, MarketData& market, const md::SubscribeChartLatest& command);
  /// Return how many pushed ticks of `symbol` are remembered for charts asked for later (a test hook reads it).
  size_t pushed_history_size(const std::string& symbol) const;
  /// Add the symbols that have a chart (they are fed with ticks).
  void CollectSymbols(std::set<std::string>& symbols) const;
  /// Take one released tick of `symbol` (trading day filled in) into its charts, and into its history unless
  /// it came from the symbol's tick file.
  void AddTick(EngineContext& context, const std::string& symbol, const TickRow& tick, bool from_file);

 private:
  // State of one chart beyond its records: what the next tick needs to extend it.
  struct TickChart {
    std::shared_ptr<TickChartNode> node;
    int32_t kept = 1;  // records kept: the longest length asked for
    std::string trading_day;
    double highest = 0;
    double lowest = 0;
  };
  struct KlineChart {
    std::shared_ptr<KlineChartNode> node;
    int32_t kept = 1;            // bars kept: the longest length asked for
    int64_t duration_ns = 0;
    std::string trading_day;     // trading day of the last tick taken
    int64_t day_volume = 0;      // cumulative volume of that day at the last tick
    int32_t days_in_bar = 0;     // trading days the last bar spans (bars longer than one day)
    // A chart built after pushed ticks were dropped: the key of the last bar that held dropped ticks. Until a
    // piece falls in a later bar, pieces only carry the day's volume on; a bar short of ticks is never drawn.
    std::optional<int64_t> partial_bar_key;
  };

  // Ticks of one trading day, in arrival order, that fall into one bar of every period their fold's period
  // divides: a bar takes them as it would take each of them in turn. One tick is a piece of its own.
  struct BarPiece {
    int64_t datetime = 0;        // of the first tick
    std::string trading_day;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    int64_t first_volume = 0;    // the day's cumulative volume at the first tick
    int64_t last_volume = 0;     // and at the last
    int64_t inner_volume = 0;    // the volume increments from the second tick on
    int64_t open_interest_first = 0;
    int64_t open_interest_last = 0;

    explicit BarPiece(const TickRow& tick);
    BarPiece() = default;
  };
  // Pushed ticks folded into the bars of one period, the last kLongestSerial of them.
  struct PushedFold {
    int64_t period_ns = 0;  // 0: trading days
    std::deque<BarPiece> pieces;
    std::optional<BarPiece> last_dropped;  // the newest piece dropped, once any has been

    void Add(const TickRow& tick);
    // Whether a chart of `duration_ns` can take its bars from this fold.
    bool Serves(int64_t duration_ns) const;
  };

  void AppendTick(TickChart& chart, const TickRow& tick, double multiple, int64_t run_number) const;
  void AppendToBar(KlineChart& chart, const BarPiece& piece, int64_t run_number) const;
  double MultipleOf(EngineContext& context, const std::string& symbol) const;

  std::shared_ptr<ChartRoot> root_;
  std::map<std::string, std::deque<TickRow>> pushed_history_;  // at most kLongestSerial per symbol
  std::map<std::string, std::vector<PushedFold>> pushed_folds_;  // per symbol, the shortest period first
  std::map<std::string, TickChart> tick_charts_;
  std::map<std::string, std::map<int64_t, KlineChart>> kline_charts_;
};

}  // namespace pxlib::standin
