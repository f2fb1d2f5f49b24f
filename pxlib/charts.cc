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
constexpr int64_t kChinaOffsetNs = 8 * 3'600 * kSecondNs;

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
    market.ReplayReleased(symbol, [&](const TickRow& tick) { AppendToBar(chart, tick, run); });
    for (const auto& tick : pushed_history_[symbol]) AppendToBar(chart, tick, run);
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
  }
  const int64_t run = context.RunNumber();
  bool changed = false;
  if (const auto found = tick_charts_.find(symbol); found != tick_charts_.end()) {
    AppendTick(found->second, tick, MultipleOf(context, symbol), run);
    changed = true;
  }
  if (const auto found = kline_charts_.find(symbol); found != kline_charts_.end()) {
    for (auto& entry : found->second) AppendToBar(entry.second, tick, run);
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

void Charts::AppendToBar(KlineChart& chart, const TickRow& tick, int64_t run_number) const {
  const bool new_day = tick.trading_day != chart.trading_day;
  // Volume comes cumulative per trading day; a bar takes the increments of its ticks.
  const int64_t increment = std::max<int64_t>(new_day ? tick.volume : tick.volume - chart.day_volume, 0);
  chart.day_volume = tick.volume;
  chart.trading_day = tick.trading_day;

  const int32_t last_id = LastId(*chart.node);
  const auto* last_node = last_id >= 0 ? chart.node->records->records.Find(last_id) : nullptr;
  const std::shared_ptr<const KlineRecord> last = last_node ? (*last_node)->Get() : nullptr;

  bool starts_bar = last == nullptr;
  int64_t start = 0;
  if (chart.duration_ns <= kDayNs) {
    start = BarStart(tick.datetime, chart.duration_ns);
    starts_bar = starts_bar || start > last->datetime;  // a late tick still falls in the last bar
  } else {
    const int64_t days_per_bar = chart.duration_ns / kDayNs;
    start = ChinaMidnightOf(tick.trading_day);
    starts_bar = starts_bar || (new_day && chart.days_in_bar >= days_per_bar);
    if (new_day) chart.days_in_bar = starts_bar ? 1 : chart.days_in_bar + 1;
  }

  auto bar = std::make_shared<KlineRecord>();
  if (starts_bar) {
    bar->datetime = start;
    bar->open = bar->high = bar->low = bar->close = tick.last_price;
    bar->volume = increment;
    bar->open_oi = bar->close_oi = ClampToInt32(tick.open_interest);
    FileChartRecord<KlineRecord>(*chart.node, last_id + 1, std::move(bar), chart.kept, run_number);
    return;
  }
  *bar = *last;
  bar->high = std::max(bar->high, tick.last_price);
  bar->low = std::min(bar->low, tick.last_price);
  bar->close = tick.last_price;
  bar->volume += increment;
  bar->close_oi = ClampToInt32(tick.open_interest);
  FileChartRecord<KlineRecord>(*chart.node, last_id, std::move(bar), chart.kept, run_number);
}

}  // namespace pxlib::standin
