/*
 * Builds a back-test report from the account history store. Trade records are parsed and split
 * into opening and closing trades. The daily snapshots of one account give its balances, maximum
 * drawdown and daily returns. Closing trades are then matched against opening trades of the
 * opposite direction to sum winning and losing hands and money. Report runs these steps in that
 * order, because the ratios need both the matched sums and the daily returns. statistics_ gathers
 * every result, and Print and StopWhenInterrupted are shared by all steps.
 */
#include "api/profit_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <map>
#include <numeric>
#include <sstream>
#include <utility>

#include <pybind11/pybind11.h>

#include "accounts/gil_requests.h"
#include "api/profit_report_parser.h"
#include "core/content_node.h"
#include "core/enum_names.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/trading_codes.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

using pxlib::future::kBuy;
using pxlib::future::kHistorySnapshot;
using pxlib::future::kHistoryTrade;
using pxlib::future::kOpen;
using pxlib::future::kSell;

// The store's grouping and selection take a count they do not use; this is the one the library expects.
constexpr int32_t kStoreCount = 2;

// The store hands the predicate two records; only the second is tested, and a null record never
// matches.
pxlib::AccountHisStore::Predicate KindIs(int32_t kind) {
  return [kind](const pxlib::AccountHisStore::Record&, const pxlib::AccountHisStore::Record& record) {
    return record != nullptr && record->kind == kind;
  };
}

// For example, exchange_id "EX" and instrument_id "ab1" give "EX.ab1". This string keys both the
// grouping of opens and the instrument lookup.
std::string SymbolOf(const pxlib::future::Trade& trade) { return trade.exchange_id + "." + trade.instrument_id; }

std::string DateText(int64_t epoch_nano) {
  // The local fields count years from 1900 and months from 0, hence the offsets: year 124, month
  // 0, day 5 prints "2024-01-05".
  const pxlib::LocalDateTime local = pxlib::EpochNanoToLocalDateTime(epoch_nano, ProfitReport::kReportHoursEast);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.year + 1900, local.month + 1, local.day);
  return text;
}

}  // namespace

// The classic locale keeps a '.' decimal point and no digit grouping, whatever the global locale
// is, so printed numbers never change with the user's settings.
std::string FormatReportNumber(double value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << value;
  return stream.str();
}

std::string FormatReportFixed(double value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.setf(std::ios::fixed, std::ios::floatfield);
  stream.precision(6);
  stream << value;
  return stream.str();
}

// Without an api, history_ is null and every reader sees an empty history. initial_balance is
// stored first, because ReadSnapshots copies it into final_balance.
ProfitReport::ProfitReport(std::shared_ptr<pxlib::VxApi> api, bool quiet, std::string account_key,
                           double initial_balance)
    : api_(std::move(api)),
      account_key_(std::move(account_key)),
      quiet_(quiet),
      history_(api_ ? api_->GetAccountHisStore() : nullptr),
      statistics_(std::make_shared<ProfitStatistics>()) {
  statistics_->initial_balance = initial_balance;
}

std::shared_ptr<ProfitStatistics> ProfitReport::Report() {
  ReadTrades();
  ReadSnapshots();
  MatchCloses();
  ComputeRatios(daily_returns_);
  PrintSummary();
  StopWhenInterrupted();
  return statistics_;
}

pxlib::AccountHisStore::Records ProfitReport::LoadAll() const {
  pxlib::AccountHisStore::Records records;
  if (!history_) return records;
  // The range from 1970/01/01 to 2099/12/31 in report time is used as the whole history.
  // ReadTrades and ReadSnapshots each load it afresh.
  const int64_t start = pxlib::StringToEpochNano("1970/01/01", nullptr, kReportHoursEast, 0);
  const int64_t end = pxlib::StringToEpochNano("2099/12/31", nullptr, kReportHoursEast, 0);
  history_->Load(records, start, end);
  return records;
}

void ProfitReport::ReadTrades() {
  const pxlib::AccountHisStore::Records records = LoadAll();
  Print(" INFO - 模拟交易成交记录");
  std::vector<pxlib::AccountHisStore::Records> groups;
  if (history_) history_->Group(groups, records, kStoreCount, KindIs(kHistoryTrade));
  ProfitReportParser parser;
  for (const auto& group : groups) {
    for (const auto& record : group) {
      StopWhenInterrupted();
      // The kind is tested again for each record, so a group that also holds other records still
      // yields only trades.
      if (record == nullptr || record->kind != kHistoryTrade) continue;
      parser.Parse(record->text);
      // Any offset other than open, close and close-today alike, puts the trade among the closes.
      pxlib::future::Trade trade = parser.ReadTrade();
      if (!quiet_) {
        Print(" INFO - 时间: " + EpochNanoToString(trade.trade_date_time) + ", 合约: " + SymbolOf(trade) +
              ", 开平:" + EnumNameOf(OffsetNames, trade.offset) + ", 方向:" +
              EnumNameOf(DirectionNames, trade.direction) + ", 手数:" + std::to_string(trade.volume) +
              ", 价格:" + FormatReportNumber(trade.price) + ", 手续费:" + FormatReportNumber(trade.commission));
      }
      (trade.offset == kOpen ? opens_ : closes_).push_back(std::move(trade));
    }
  }
}

void ProfitReport::ReadSnapshots() {
  Print(" INFO - 模拟交易账户资金");
  pxlib::AccountHisStore::Records selected;
  if (history_) history_->Select(selected, LoadAll(), kStoreCount, KindIs(kHistorySnapshot));
  ProfitStatistics& statistics = *statistics_;
  // Without any snapshot the account ends where it started.
  statistics.final_balance = statistics.initial_balance;
  // peak starts at 0, so the first snapshot sets it to its own balance and has drawdown 0. For
  // example, balances 100, 120 and 90 give peaks 100, 120, 120 and drawdowns 0, 0 and 0.25; 0.25
  // is the maximum.
  double peak = 0;
  ProfitReportParser parser;
  for (const auto& record : selected) {
    StopWhenInterrupted();
    if (record == nullptr) continue;
    parser.Parse(record->text);
    // A day that settled without this account says nothing about its funds.
    const std::optional<pxlib::future::Account> account = parser.ReadSnapshot(account_key_);
    if (!account) continue;
    if (account->balance > peak) peak = account->balance;
    const double drawdown = (peak - account->balance) / peak;
    if (drawdown > statistics.max_drawdown) statistics.max_drawdown = drawdown;
    statistics.final_balance = account->balance;
    // For example, a balance of 101 after a pre_balance of 100 gives 0.01. These daily returns
    // feed the annualised return and the Sharpe ratio.
    daily_returns_.push_back(account->balance / account->pre_balance - 1);
    if (!quiet_) {
      Print(" INFO - 日期: " + DateText(parser.ReadDateTime()) + ", 账户权益: " + FormatReportFixed(account->balance) +
            ", 可用资金:" + FormatReportFixed(account->available) + ", 浮动盈亏:" +
            FormatReportFixed(account->float_profit) + ", 持仓盈亏:" + FormatReportFixed(account->position_profit) +
            ", 平仓盈亏:" + FormatReportFixed(account->close_profit) + ", 市值:" +
            FormatReportFixed(account->market_value) + ", 保证金:" + FormatReportFixed(account->margin) +
            ", 手续费:" + FormatReportFixed(account->commission) + ", 风险度:" +
            FormatReportFixed(account->risk_ratio));
    }
  }
}

// Returns nothing without an api, a node database or a published instrument; MatchCloses then
// skips that close entirely.
std::optional<double> ProfitReport::VolumeMultiple(const std::string& symbol) const {
  const std::shared_ptr<pxlib::NodeDb> db = api_ ? api_->GetNodeDb() : nullptr;
  if (!db) return std::nullopt;
  const auto node = db->GetNode<pxlib::md::Instrument>(symbol);
  if (!node || !node->first_snapshot) return std::nullopt;
  return node->first_snapshot->volume_multiple;
}

void ProfitReport::MatchCloses() {
  ProfitStatistics& statistics = *statistics_;
  // Each closing trade walks the opening trades of its symbol and wanted direction in order. An opening trade
  // already consumed matches 0 hands and adds nothing, so the walk starts at the first one with hands left and
  // stops when the close is filled: linear in the trades instead of closes times opens. Only a non-finite
  // price or multiplier makes 0 hands add something (0 times infinity); such a group is walked whole.
  struct OpenGroup {
    std::vector<pxlib::future::Trade*> opens;
    std::size_t first_left = 0;
    bool finite = true;
  };
  // Opens are keyed by symbol and direction. A sell close consumes buy opens, and any other close
  // direction consumes sell opens.
  std::map<std::pair<std::string, int32_t>, OpenGroup> groups;
  for (pxlib::future::Trade& open : opens_) {
    OpenGroup& group = groups[{SymbolOf(open), open.direction}];
    group.opens.push_back(&open);
    // A single open with a non-finite price or negative volume marks its whole group, forcing
    // every close on it to walk all opens.
    group.finite = group.finite && std::isfinite(open.price) && open.volume >= 0;
  }
  for (const pxlib::future::Trade& close : closes_) {
    const std::string symbol = SymbolOf(close);
    // Without a published instrument there is no multiplier to value the hands with.
    const std::optional<double> multiple = VolumeMultiple(symbol);
    if (!multiple) continue;
    const bool closing_sell = close.direction == kSell;
    const int32_t wanted = closing_sell ? kBuy : kSell;
    const auto found = groups.find({symbol, wanted});
    if (found == groups.end()) continue;
    OpenGroup& group = found->second;
    const bool whole = !group.finite || !std::isfinite(close.price) || !std::isfinite(*multiple) || close.volume < 0;
    int32_t remaining = close.volume;
    for (std::size_t index = whole ? 0 : group.first_left; index < group.opens.size(); ++index) {
      if (!whole && remaining == 0) break;
      pxlib::future::Trade& open = *group.opens[index];
      // For example, opens of 3 and 2 hands and a close of 4: the first matches 3 and first_left
      // moves to 1, the second matches 1 and keeps 1. The next close's walk then starts at index
      // 1.
      const int32_t matched = std::min(open.volume, remaining);
      open.volume -= matched;
      remaining -= matched;
      // first_left moves only when the spent open is the current first one, so it always points at
      // the earliest open with hands left.
      if (!whole && open.volume == 0 && index == group.first_left) ++group.first_left;
      const double gain = closing_sell ? close.price - open.price : open.price - close.price;
      // A gain of exactly 0 counts as winning. For example, 2 hands bought at 10 and closed by a
      // sell at 12, with multiple 10, add 2 × 2 × 10 = 40 to winning_amount.
      if (gain >= 0) {
        statistics.winning_volume += matched;
        statistics.winning_amount += matched * gain * *multiple;
      } else {
        statistics.losing_volume += matched;
        statistics.losing_amount += matched * gain * *multiple;
      }
    }
  }
}

void ProfitReport::ComputeRatios(std::vector<double> daily_returns) {
  ProfitStatistics& s = *statistics_;
  const double matched = s.winning_volume + s.losing_volume;
  // winning_rate is a share of matched hands, not of trades. profit_loss_ratio compares the
  // average money won per hand with the average lost per hand. For example, 40 won over 2 hands
  // and −30 lost over 3 hands give |20 / −10| = 2.
  s.winning_rate = matched == 0 ? 0 : s.winning_volume / matched;
  const double average_win = s.winning_volume == 0 ? 0 : s.winning_amount / s.winning_volume;
  const double average_loss = s.losing_volume == 0 ? 0 : s.losing_amount / s.losing_volume;
  s.profit_loss_ratio = average_loss == 0 ? 0 : std::abs(average_win / average_loss);
  s.return_ratio = s.final_balance / s.initial_balance - 1;
  const double days = static_cast<double>(daily_returns.size());
  // The total growth is compounded over a 250-day year: a final balance 1.1 times the initial over
  // 125 snapshot days gives 1.1² − 1 = 0.21.
  s.annualised_return =
      daily_returns.empty() ? 0 : std::pow(s.final_balance / s.initial_balance, kTradingDaysPerYear / days) - 1;
  s.sharpe_ratio = 0;
  // Two or more daily returns are needed for the sample deviation over days − 1. The mean excess
  // over the daily risk-free rate is scaled by √250, and a zero deviation leaves the ratio at 0.
  if (daily_returns.size() >= 2) {
    const double mean = std::accumulate(daily_returns.begin(), daily_returns.end(), 0.0) / days;
    double squares = 0;
    for (const double r : daily_returns) squares += (r - mean) * (r - mean);
    const double deviation = std::sqrt(squares / (days - 1));
    if (deviation != 0) s.sharpe_ratio = std::sqrt(kTradingDaysPerYear) * (mean - kDailyRiskFreeRate) / deviation;
  }
  s.computed = true;
}

void ProfitReport::PrintSummary() const {
  const ProfitStatistics& s = *statistics_;
  Print("胜率:" + FormatReportNumber(s.winning_rate * 100) + "%, 盈亏额比例:" + FormatReportNumber(s.profit_loss_ratio) +
        ", 收益率:" + FormatReportNumber(s.return_ratio * 100) + "%, 年化收益率:" +
        FormatReportNumber(s.annualised_return * 100) + "%, 最大回撤:" + FormatReportNumber(s.max_drawdown * 100) +
        "%, 年化夏普率:" + FormatReportNumber(s.sharpe_ratio));
}

// Delegates to the GIL-held policy's signal check, so it must run while the GIL is held.
void ProfitReport::StopWhenInterrupted() const { PythonGilHeldPolicy::CheckSignals(); }

void ProfitReport::Print(const std::string& line) const {
  // quiet suppresses every line, the closing summary included.
  if (quiet_) return;
  py::print(line);
}

}  // namespace VxSdk2
