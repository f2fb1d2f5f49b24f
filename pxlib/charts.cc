// Tick and K-line charts of the stand-in; see charts.h.
#include "pxlib/charts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/calendar.h"
#include "core/md_records.h"
#include "pxlib/market_data.h"

namespace pxlib::standin {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kDayNs = 86'400 * kSecondNs;
using calendar::kChinaOffsetNs;

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// China-time midnight that opens the calendar date "YYYYMMDD", ns since the epoch.
int64_t ChinaMidnightOf(const std::string& day) {
  const int32_t number = calendar::TradingDayNumber(day);
  if (number == 0) return 0;
  return calendar::DaysOfDayNumber(number) * kDayNs - kChinaOffsetNs;
}

// File `record` under `id` and drop the records more than `kept` ids older than the last.
template <typename Record>
void FileChartRecord(ChartNode<Record>& node, int32_t id, std::shared_ptr<const Record> record, int32_t kept,
                     int64_t run_number) {
  auto& records = node.records->records.first;
  auto& slot = records[id];
  if (!slot) slot = std::make_shared<RecordNode<Record>>();
  slot->first = std::move(record);  // records are immutable: a changed bar is a new record
  const int32_t last_id = std::max(id, node.summary->Get() ? node.summary->Get()->last_id : -1);
  auto summary = std::make_shared<ChartSummary>();
  summary->last_id = last_id;
  node.summary->first = std::move(summary);
  node.update_mark = run_number;
  // A serial reads the ids from last_id - length + 1 on; ids arrive in order, so the oldest leaves first.
  const int64_t first_kept = int64_t{last_id} - kept + 1;
  while (!records.empty() && records.begin()->first < first_kept) records.erase(records.begin());
}

// Periods into which pushed ticks are folded (0: trading days): each divides the common chart periods, and a
// chart takes its bars from the longest that divides its own.
constexpr int64_t kFoldPeriods[] = {kSecondNs, 5 * kSecondNs, 60 * kSecondNs, 300 * kSecondNs, 3'600 * kSecondNs, 0};

template <typename Record>
int32_t LastId(const ChartNode<Record>& node) {
  const auto& summary = node.summary->Get();
  return summary ? summary->last_id : -1;
}

}  // namespace

int64_t BarStart(int64_t epoch_ns, int64_t duration_ns) {
  return calendar::FloorDiv(epoch_ns + kChinaOffsetNs, duration_ns) * duration_ns - kChinaOffsetNs;
}

Charts::Charts(std::shared_ptr<ChartRoot> root) : root_(std::move(root)) {}

Charts::BarPiece::BarPiece(const TickRow& tick)
    : datetime(tick.datetime),
      trading_day(tick.trading_day),
      open(tick.last_price),
      high(tick.last_price),
      low(tick.last_price),
      close(tick.last_price),
      first_volume(tick.volume),
      last_volume(tick.volume),
      open_interest_first(tick.open_interest),
      open_interest_last(tick.open_interest) {}

namespace {

// What orders the bars of a chart of `duration_ns`: the start of the bar that holds the piece for bars of at
// most a day, the China midnight of its trading day for longer ones.
template <typename Piece>
int64_t BarKeyOf(const Piece& piece, int64_t duration_ns) {
  return duration_ns <= kDayNs ? BarStart(piece.datetime, duration_ns) : ChinaMidnightOf(piece.trading_day);
}

}  // namespace

void Charts::PushedFold::Add(const TickRow& tick) {
  if (!pieces.empty()) {
    BarPiece& last = pieces.back();
    // A late tick goes where a chart would put it: into the bar of the piece before it.
    if (tick.trading_day == last.trading_day &&
        (period_ns == 0 || BarStart(tick.datetime, period_ns) <= BarStart(last.datetime, period_ns))) {
      last.high = std::max(last.high, tick.last_price);
      last.low = std::min(last.low, tick.last_price);
      last.close = tick.last_price;
      last.inner_volume += std::max<int64_t>(tick.volume - last.last_volume, 0);
      last.last_volume = tick.volume;
      last.open_interest_last = tick.open_interest;
      return;
    }
  }
  pieces.emplace_back(tick);
  if (pieces.size() > static_cast<size_t>(kLongestSerial)) {
    last_dropped = std::move(pieces.front());
    pieces.pop_front();
  }
}

bool Charts::PushedFold::Serves(int64_t duration_ns) const {
  if (period_ns == 0) return duration_ns > kDayNs;
  return duration_ns <= kDayNs && duration_ns % period_ns == 0;
}

CommandOutcome Charts::Subscribe(EngineContext& context, MarketData& market, const md::SubscribeChartLatest& command) {
  if (!market.reachable()) return CommandOutcome::Failure(kUnreachable, "行情服务器连接失败: " + market.address());
  if (command.symbols.size() != 1) return CommandOutcome::Failure(kArgumentRefused, "图表请求须只含一个合约代码");
  const int64_t duration = command.duration_ns;
  if (duration < 0 || (duration > 0 && duration % kSecondNs != 0) ||
      (duration > kDayNs && duration % kDayNs != 0)) {
    return CommandOutcome::Failure(kArgumentRefused, "图表周期错误: " + std::to_string(duration));
  }
  if (command.length < 1) {
    return CommandOutcome::Failure(kArgumentRefused, "图表长度错误: " + std::to_string(command.length));
  }
  const std::string& symbol = command.symbols.front();
  if (!market.LoadInstrument(context, symbol)) return CommandOutcome::Failure(kNotFound, "合约代码不存在: " + symbol);
  if (const std::string& problem = market.FeedProblem(symbol); !problem.empty()) {
    return CommandOutcome::Failure(kNotFound, problem);
  }

  const int64_t run = context.RunNumber();
  auto& store = *root_->charts;
  if (duration == 0) {
    if (const auto found = tick_charts_.find(symbol); found != tick_charts_.end()) {
      found->second.kept = std::max(found->second.kept, command.length);  // ticks from now on are kept longer
      return CommandOutcome::Success();
    }
    TickChart& chart = tick_charts_[symbol];
    chart.kept = command.length;
    chart.node = std::make_shared<TickChartNode>();
    chart.node->summary->first = std::make_shared<ChartSummary>();
    const double multiple = MultipleOf(context, symbol);
    market.ReplayReleased(symbol, [&](const TickRow& tick) { AppendTick(chart, tick, multiple, run); });
    for (const auto& tick : pushed_history_[symbol]) AppendTick(chart, tick, multiple, run);
    chart.node->update_mark = run;
    store.ticks.first[symbol] = chart.node;
  } else {
    auto& by_duration = kline_charts_[symbol];
    if (const auto found = by_duration.find(duration); found != by_duration.end()) {
      found->second.kept = std::max(found->second.kept, command.length);
      return CommandOutcome::Success();
    }
    KlineChart& chart = by_duration[duration];
    chart.kept = command.length;
    chart.node = std::make_shared<KlineChartNode>();
    chart.node->summary->first = std::make_shared<ChartSummary>();
    chart.duration_ns = duration;
    const PushedFold* fold = nullptr;
    if (const auto folds = pushed_folds_.find(symbol); folds != pushed_folds_.end()) {
      for (auto it = folds->second.rbegin(); it != folds->second.rend() && fold == nullptr; ++it) {
        if (it->Serves(duration)) fold = &*it;
      }
    }
    if (fold == nullptr || !fold->last_dropped) {
      market.ReplayReleased(symbol, [&](const TickRow& tick) { AppendToBar(chart, BarPiece(tick), run); });
      if (fold != nullptr) {
        for (const auto& piece : fold->pieces) AppendToBar(chart, piece, run);
      }
    } else {
      // Pushed ticks older than the fold's have gone: the file's ticks, older still, would leave a gap, and a bar
      // that held dropped ticks would be short of them. The chart starts at the first bar the fold holds whole,
      // which may be one that live ticks have yet to open.
      chart.partial_bar_key = BarKeyOf(*fold->last_dropped, duration);
      chart.trading_day = fold->last_dropped->trading_day;  // the day's volume so far, for the first bar's share
      chart.day_volume = fold->last_dropped->last_volume;
      for (const auto& piece : fold->pieces) AppendToBar(chart, piece, run);
    }
    chart.node->update_mark = run;
    auto& symbol_node = store.klines.first[symbol];
    if (!symbol_node) symbol_node = std::make_shared<KlineSymbolNode>();
    symbol_node->durations.first[duration] = chart.node;
  }
  context.MarkChanged();
  return CommandOutcome::Success();
}

void Charts::CollectSymbols(std::set<std::string>& symbols) const {
  for (const auto& entry : tick_charts_) symbols.insert(entry.first);
  for (const auto& entry : kline_charts_) symbols.insert(entry.first);
}

size_t Charts::pushed_history_size(const std::string& symbol) const {
  const auto found = pushed_history_.find(symbol);
  return found == pushed_history_.end() ? 0 : found->second.size();
}

void Charts::AddTick(EngineContext& context, const std::string& symbol, const TickRow& tick, bool from_file) {
  if (!from_file) {
    auto& history = pushed_history_[symbol];
    if (history.size() >= static_cast<size_t>(kLongestSerial)) history.pop_front();
    history.push_back(tick);
    auto& folds = pushed_folds_[symbol];
    if (folds.empty()) {
      for (const int64_t period : kFoldPeriods) folds.push_back(PushedFold{period, {}, std::nullopt});
    }
    for (auto& fold : folds) fold.Add(tick);
  }
  const int64_t run = context.RunNumber();
  bool changed = false;
  if (const auto found = tick_charts_.find(symbol); found != tick_charts_.end()) {
    AppendTick(found->second, tick, MultipleOf(context, symbol), run);
    changed = true;
  }
  if (const auto found = kline_charts_.find(symbol); found != kline_charts_.end()) {
    const BarPiece piece(tick);
    for (auto& entry : found->second) AppendToBar(entry.second, piece, run);
    changed = true;
  }
  if (changed) context.MarkChanged();
}

double Charts::MultipleOf(EngineContext& context, const std::string& symbol) const {
  const auto instrument = context.Instrument(symbol);
  return instrument && instrument->volume_multiple > 0 ? instrument->volume_multiple : 1.0;
}

void Charts::AppendTick(TickChart& chart, const TickRow& tick, double multiple, int64_t run_number) const {
  if (tick.trading_day != chart.trading_day) {
    chart.trading_day = tick.trading_day;
    chart.highest = chart.lowest = tick.last_price;
  } else {
    chart.highest = std::max(chart.highest, tick.last_price);
    chart.lowest = std::min(chart.lowest, tick.last_price);
  }
  if (!std::isnan(tick.highest)) chart.highest = tick.highest;  // the exchange's figures, when the tick has them
  if (!std::isnan(tick.lowest)) chart.lowest = tick.lowest;
  auto record = std::make_shared<TickRecord>();
  record->datetime = tick.datetime;
  record->trading_day = calendar::TradingDayNumber(tick.trading_day);
  record->last_price = tick.last_price;
  record->average = !std::isnan(tick.average) ? tick.average
                    : tick.volume > 0       ? tick.amount / static_cast<double>(tick.volume) / multiple
                                            : std::numeric_limits<double>::quiet_NaN();
  record->highest = chart.highest;
  record->lowest = chart.lowest;
  double* asks[] = {&record->ask_price1, &record->ask_price2, &record->ask_price3, &record->ask_price4,
                    &record->ask_price5};
  double* bids[] = {&record->bid_price1, &record->bid_price2, &record->bid_price3, &record->bid_price4,
                    &record->bid_price5};
  int32_t* ask_volumes[] = {&record->ask_volume1, &record->ask_volume2, &record->ask_volume3, &record->ask_volume4,
                            &record->ask_volume5};
  int32_t* bid_volumes[] = {&record->bid_volume1, &record->bid_volume2, &record->bid_volume3, &record->bid_volume4,
                            &record->bid_volume5};
  for (int level = 0; level < 5; ++level) {
    *asks[level] = tick.ask_price[level];
    *bids[level] = tick.bid_price[level];
    *ask_volumes[level] = tick.ask_volume[level];
    *bid_volumes[level] = tick.bid_volume[level];
  }
  record->volume = tick.volume;
  record->amount = tick.amount;
  record->open_interest = tick.open_interest;
  // Ticks are only ever appended: a reader never looks at an id twice.
  FileChartRecord<TickRecord>(*chart.node, LastId(*chart.node) + 1, std::move(record), chart.kept, run_number);
}

void Charts::AppendToBar(KlineChart& chart, const BarPiece& piece, int64_t run_number) const {
  const bool new_day = piece.trading_day != chart.trading_day;
  // Volume comes cumulative per trading day; a bar takes the increments of its ticks.
  const int64_t increment =
      std::max<int64_t>(new_day ? piece.first_volume : piece.first_volume - chart.day_volume, 0) + piece.inner_volume;
  chart.day_volume = piece.last_volume;
  chart.trading_day = piece.trading_day;
  if (chart.partial_bar_key) {
    if (BarKeyOf(piece, chart.duration_ns) <= *chart.partial_bar_key) return;
    chart.partial_bar_key.reset();
  }

  const int32_t last_id = LastId(*chart.node);
  const auto* last_node = last_id >= 0 ? chart.node->records->records.Find(last_id) : nullptr;
  const std::shared_ptr<const KlineRecord> last = last_node ? (*last_node)->Get() : nullptr;

  bool starts_bar = last == nullptr;
  const int64_t start = BarKeyOf(piece, chart.duration_ns);
  if (chart.duration_ns <= kDayNs) {
    starts_bar = starts_bar || start > last->datetime;  // a late tick still falls in the last bar
  } else {
    const int64_t days_per_bar = chart.duration_ns / kDayNs;
    if (last == nullptr) {
      chart.days_in_bar = 1;
    } else if (new_day) {
      starts_bar = chart.days_in_bar >= days_per_bar;
      chart.days_in_bar = starts_bar ? 1 : chart.days_in_bar + 1;
    }
  }

  auto bar = std::make_shared<KlineRecord>();
  if (starts_bar) {
    bar->datetime = start;
    bar->open = piece.open;
    bar->high = piece.high;
    bar->low = piece.low;
    bar->close = piece.close;
    bar->volume = increment;
    bar->open_oi = ClampToInt32(piece.open_interest_first);
    bar->close_oi = ClampToInt32(piece.open_interest_last);
    FileChartRecord<KlineRecord>(*chart.node, last_id + 1, std::move(bar), chart.kept, run_number);
    return;
  }
  *bar = *last;
  bar->high = std::max(bar->high, piece.high);
  bar->low = std::min(bar->low, piece.low);
  bar->close = piece.close;
  bar->volume += increment;
  bar->close_oi = ClampToInt32(piece.open_interest_last);
  FileChartRecord<KlineRecord>(*chart.node, last_id, std::move(bar), chart.kept, run_number);
}

}  // namespace pxlib::standin
