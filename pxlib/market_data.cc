// Market data from a data-set directory; see market_data.h.
#include "pxlib/market_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "core/calendar.h"
#include "core/node_db.h"
#include "core/trading_codes.h"
#include "core/utf8_text.h"
#include "pxlib/backtest_service.h"
#include "pxlib/clock.h"
#include "pxlib/change_path.h"

namespace pxlib::standin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char kSessionKey[] = "md_session";
constexpr size_t kMaxWaitingPushedTicks = 10000;

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The product of an index or continuous contract is the part of its instrument id after the first ".".
std::string ProductOf(const md::Instrument& instrument) {
  if (instrument.ins_class == md::kClassIndex || instrument.ins_class == md::kClassCont) {
    const size_t dot = instrument.instrument_id.find('.');
    return dot == std::string::npos ? instrument.instrument_id : instrument.instrument_id.substr(dot + 1);
  }
  return instrument.product_id;
}

std::string UnreachableText(const std::string& address) { return "行情服务器连接失败: " + address; }

// Why an address names no data-set directory: only paths and local file: URLs do.
std::string UnsupportedAddressText(const std::string& address) {
  if (HasFileScheme(address)) return address + ": a file: URL names a local directory (file:///path or file:/path)";
  const std::string scheme = address.substr(0, address.find(':'));
  return address + ": the scheme \"" + std::string(utf8::Prefix(scheme, 40)) +
         "\" is not supported: market data comes from a data-set directory, given as a path or a file: URL";
}

// Copy the quote half of `from` into `into`: the fields a tick sets. The static half and the underlying link
// of `into` stay as they are.
void CopyQuoteHalf(md::Instrument& into, const md::Instrument& from) {
  into.datetime = from.datetime;
  into.trading_day = from.trading_day;
  into.ask_price1 = from.ask_price1, into.ask_volume1 = from.ask_volume1;
  into.bid_price1 = from.bid_price1, into.bid_volume1 = from.bid_volume1;
  into.ask_price2 = from.ask_price2, into.ask_volume2 = from.ask_volume2;
  into.bid_price2 = from.bid_price2, into.bid_volume2 = from.bid_volume2;
  into.ask_price3 = from.ask_price3, into.ask_volume3 = from.ask_volume3;
  into.bid_price3 = from.bid_price3, into.bid_volume3 = from.bid_volume3;
  into.ask_price4 = from.ask_price4, into.ask_volume4 = from.ask_volume4;
  into.bid_price4 = from.bid_price4, into.bid_volume4 = from.bid_volume4;
  into.ask_price5 = from.ask_price5, into.ask_volume5 = from.ask_volume5;
  into.bid_price5 = from.bid_price5, into.bid_volume5 = from.bid_volume5;
  into.last_price = from.last_price;
  into.highest = from.highest;
  into.lowest = from.lowest;
  into.amount = from.amount;
  into.volume = from.volume;
  into.open_interest = from.open_interest;
  into.pre_open_interest = from.pre_open_interest;
  into.pre_close = from.pre_close;
  into.open = from.open;
  into.close = from.close;
  into.upper_limit = from.upper_limit;
  into.lower_limit = from.lower_limit;
  into.average = from.average;
  into.pre_settlement = from.pre_settlement;
  into.settlement = from.settlement;
}

// Copy the static half of `from` into `into`, keeping the quote half and the underlying link of `into`.
void CopyStaticHalf(md::Instrument& into, const md::Instrument& from) {
  auto underlying = into.underlying;
  md::Instrument quote = into;
  into = from;
  into.underlying = std::move(underlying);
  CopyQuoteHalf(into, quote);
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// True when every date from `from` up to (not including) `to` is a Saturday or a Sunday: exchanges never
// trade on them, so no tick file can hold such a day.
bool OnlyWeekendBetween(int32_t from, int32_t to) {
  return calendar::DaysOfDayNumber(to) <= calendar::NextWeekday(calendar::DaysOfDayNumber(from) - 1);
}

}  // namespace

MarketData::MarketData(const std::string& address, const std::string& configured_address, bool ready_never,
                       bool backtest)
    : ready_never_(ready_never), backtest_(backtest) {
  address_ = address.empty() ? configured_address : address;
  directory_ = address_.empty() ? BundledDataSetDirectory() : DataSetDirectoryOf(address_);
  if (address_.empty()) address_ = directory_;
  if (directory_.empty()) {
    if (!address_.empty()) open_error_ = UnsupportedAddressText(address_);  // the user's to mend, as a bad path is
    return;
  }
  try {
    data_set_ = DataSet::Open(directory_);
  } catch (const DataSetUnreachable& error) {
    data_set_.reset();
    open_error_ = error.what();  // the api object refuses to be created with it
    return;
  }
  if (!backtest_) push_file_ = std::make_unique<PushFileTail>(directory_ + "/push.jsonl");
}

void MarketData::Start(EngineContext& context) {
  SetSession(context, md::kSessionDown);
}

void MarketData::SetSession(EngineContext& context, int32_t status) {
  if (session_status_ == status) return;
  session_status_ = status;
  auto record = std::make_shared<md::LoginState>();
  record->status = status;
  ReplaceRecordAndNotify<md::LoginState>(context, kSessionKey, std::move(record));
}

bool MarketData::IsExpired(const md::Instrument& instrument, int64_t as_of, int64_t now) const {
  if (as_of < 0 && !backtest_) return instrument.expired;
  const int64_t at = as_of < 0 ? now : as_of;
  return instrument.expire_datetime != 0 ? instrument.expire_datetime <= at : instrument.expired;
}

bool MarketData::LoadInstrument(EngineContext& context, const std::string& symbol) {
  if (context.Db().GetNode<md::Instrument>(symbol)) return true;
  if (!data_set_) return false;
  const auto& instruments = data_set_->instruments();
  const auto found = instruments.find(symbol);
  if (found == instruments.end()) return false;
  auto record = std::make_shared<md::Instrument>(*found->second);
  const std::string& underlying = record->underlying_symbol;
  // A data set whose underlyings form a cycle must not recurse for ever: the cycle is cut unlinked.
  if (!underlying.empty() && loading_.insert(symbol).second) {
    if (LoadInstrument(context, underlying)) record->underlying = context.Db().GetNode<md::Instrument>(underlying);
    loading_.erase(symbol);
  }
  if (context.Db().GetNode<md::Instrument>(symbol)) return true;  // filed while loading a cycle
  if (backtest_) record->expired = IsExpired(*record, -1, context.Now());
  ReplaceRecordAndNotify<md::Instrument>(context, symbol, std::move(record));
  return true;
}

CommandOutcome MarketData::SubscribeObjectInfo(EngineContext& context, const md::SubscribeObjectInfo& command) {
  if (!data_set_) return CommandOutcome::Failure(kUnreachable, UnreachableText(address_));
  const auto& instruments = data_set_->instruments();
  for (const auto& symbol : command.symbols) {
    if (!instruments.count(symbol)) return CommandOutcome::Failure(kNotFound, "合约代码不存在: " + symbol);
  }
  const int64_t now = context.Now();
  std::vector<std::string> matches;
  for (const auto& [symbol, instrument] : instruments) {
    const auto& record = *instrument;
    if (!command.ins_classes.empty() &&
        std::find(command.ins_classes.begin(), command.ins_classes.end(), record.ins_class) == command.ins_classes.end()) {
      continue;
    }
    if (!command.symbols.empty() && !Contains(command.symbols, symbol)) continue;
    if (!command.exchange_ids.empty() && !Contains(command.exchange_ids, record.exchange_id)) continue;
    if (!command.product_ids.empty() && !Contains(command.product_ids, ProductOf(record)) &&
        !Contains(command.product_ids, record.product_id)) {
      continue;
    }
    if (command.expiry_filter == md::kLiveOnly && IsExpired(record, command.as_of_ns, now)) continue;
    if (command.night_filter == md::kWithNight && record.night_periods.empty()) continue;
    if (command.night_filter == md::kWithoutNight && !record.night_periods.empty()) continue;
    matches.push_back(symbol);
  }
  for (const auto& symbol : matches) LoadInstrument(context, symbol);
  return CommandOutcome::Success();
}

CommandOutcome MarketData::SubscribeOptions(EngineContext& context,
                                            const md::SubscribeOptionsByUnderlyingSymbol& command) {
  if (!data_set_) return CommandOutcome::Failure(kUnreachable, UnreachableText(address_));
  const bool all = command.underlying_symbols.empty() || Contains(command.underlying_symbols, "");
  std::vector<std::string> matches;
  for (const auto& [symbol, instrument] : data_set_->instruments()) {
    if (instrument->ins_class != md::kClassOption) continue;
    if (!all && !Contains(command.underlying_symbols, instrument->underlying_symbol)) continue;
    matches.push_back(symbol);
  }
  for (const auto& underlying : command.underlying_symbols) {
    if (!underlying.empty()) LoadInstrument(context, underlying);
  }
  for (const auto& symbol : matches) LoadInstrument(context, symbol);
  return CommandOutcome::Success();
}

CommandOutcome MarketData::SubscribeQuote(EngineContext& context, const md::SubscribeQuote& command) {
  if (!data_set_) return CommandOutcome::Failure(kUnreachable, UnreachableText(address_));
  std::string unknown;
  std::set<std::string> known;
  for (const auto& symbol : command.symbols) {
    if (LoadInstrument(context, symbol)) {
      known.insert(symbol);
    } else if (unknown.empty()) {
      unknown = symbol;
    }
  }
  // A symbol that cannot be fed is refused at once, so that the wait for its first quote ends with the reason
  // instead of a time-out; it stays out of the set, so the next subscription of the others goes through.
  std::string unfed;
  for (auto it = known.begin(); it != known.end();) {
    const std::string& problem = FeedProblem(*it);
    if (problem.empty()) {
      ++it;
      continue;
    }
    if (unfed.empty()) unfed = problem;
    it = known.erase(it);
  }
  quote_set_ = std::move(known);
  quote_feeds_.clear();
  for (const auto& symbol : quote_set_) quote_feeds_.emplace_back(&symbol, &feeds_[symbol]);
  if (!unknown.empty()) return CommandOutcome::Failure(kNotFound, "合约代码不存在: " + unknown);
  if (!unfed.empty()) return CommandOutcome::Failure(kNotFound, unfed);
  return CommandOutcome::Success();
}

void MarketData::PushTick(const std::string& symbol, TickRow tick) {
  auto& pushed = feeds_[symbol].pushed;
  // Ticks of a symbol nobody feeds wait here; a live push file must not grow memory without bound.
  if (pushed.size() >= kMaxWaitingPushedTicks) pushed.pop_front();
  pushed.push_back(std::move(tick));
}

void MarketData::FeedAll(EngineContext& context, const std::set<std::string>& engine_symbols,
                         std::vector<std::shared_ptr<const md::Instrument>>& updated) {
  if (down_) return;  // releases pause while the session is down
  const int64_t now = context.Now();
  for (const auto& [symbol, feed] : quote_feeds_) Feed(context, *symbol, Opened(*symbol, *feed), now, updated);
  for (const auto& symbol : engine_symbols) {
    if (quote_set_.count(symbol)) continue;
    if (LoadInstrument(context, symbol)) Feed(context, symbol, FeedOf(symbol), now, updated);
  }
}

void MarketData::TailPushFile(EngineContext& context, const std::set<std::string>& engine_symbols,
                              std::vector<std::shared_ptr<const md::Instrument>>& updated) {
  const auto too_long = [this](uint64_t number) {
    ++push_refused_;
    problems_.Report(push_file_->path(), static_cast<int64_t>(number), DataProblems::Kind::kUnreadable,
                     "a line longer than " + std::to_string(LineReader::kLongestLine) + " bytes");
  };
  push_file_->ReadNew([&](const std::string& line, uint64_t number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    PushEvent event;
    try {
      event = ParsePushLine(line, context.Now());
    } catch (const std::exception& error) {
      // A malformed line changes nothing; the lines after it still count.
      ++push_refused_;
      problems_.Report(push_file_->path(), static_cast<int64_t>(number), DataProblems::Kind::kUnreadable, error.what());
      return;
    }
    switch (event.kind) {
      case PushEvent::Kind::kTick:
        PushTick(event.symbol, std::move(event.tick));
        break;
      case PushEvent::Kind::kInstrument: {
        const std::string symbol = event.instrument->symbol;
        data_set_->PutInstrument(event.instrument);
        if (auto node = context.Db().GetNode<md::Instrument>(symbol); node && node->current) {
          auto record = std::make_shared<md::Instrument>(*node->current);
          CopyStaticHalf(*record, *event.instrument);
          ReplaceRecordAndNotify<md::Instrument>(context, symbol, std::move(record));
        }
        break;
      }
      case PushEvent::Kind::kNotice:
        context.AddNotice("", event.text);  // a pushed notice concerns every account
        break;
      case PushEvent::Kind::kMarketDataDown:
        FeedAll(context, engine_symbols, updated);  // ticks pushed before the outage still count
        down_ = true;
        break;
      case PushEvent::Kind::kMarketDataUp:
        down_ = false;
        break;
    }
  }, too_long);
  // A push file that is there but cannot be read is said once, when it becomes so: its pushes do not come.
  if (push_file_->problem() != push_problem_) {
    push_problem_ = push_file_->problem();
    if (!push_problem_.empty()) {
      problems_.Report(push_file_->path(), 0, DataProblems::Kind::kFileUnusable, "cannot be read: " + push_problem_);
    }
  }
}

void MarketData::Close() {
  if (closed_) return;
  closed_ = true;
  // The files go now, not with the object: Python may hold the api object long after close().
  for (auto& [symbol, feed] : feeds_) {
    if (feed.file) feed.file->Close();
  }
  if (push_file_) problems_.Skipped(push_file_->path(), push_refused_, 0);
}

const std::string& MarketData::FeedProblem(const std::string& symbol) {
  static const std::string kNone;
  if (!data_set_) return kNone;
  if (const auto found = feed_problems_.find(symbol); found != feed_problems_.end()) return found->second;
  const std::string path = data_set_->TickPathOf(symbol);
  if (path.empty() && !replay_range_) {
    // Live, pushed ticks may feed a symbol without a file of its own, and its first push may come at any time;
    // but they come only through the push file: without one nothing ever feeds the symbol, and its first wait
    // would end in the network time-out a minute later. Asked afresh each time: the push file may be created.
    std::string reason;
    const auto access = push_file_ ? push_file_->Check(reason) : PushFileTail::Access::kMissing;
    unfed_live_.clear();
    if (access != PushFileTail::Access::kReadable) {
      unfed_live_ = "the data set has no tick file " + directory_ + "/ticks/" + symbol + ".csv and ";
      unfed_live_ += access == PushFileTail::Access::kMissing
                         ? "no push file " + directory_ + "/push.jsonl to push its ticks"
                         : "its push file " + directory_ + "/push.jsonl cannot be read: " + reason;
      unfed_live_ += ": " + symbol + " 没有行情";
    }
    return unfed_live_;
  }
  // Each text leads with its cause, then says what it means for the symbol.
  std::string& problem = feed_problems_[symbol];
  const auto refuse = [&](const std::string& cause, const std::string& where = std::string()) -> const std::string& {
    problem = cause + ": " + symbol;
    if (replay_range_) {
      problem += " 在回测区间 [" + ChinaTimeText(replay_range_->first) + ", " + ChinaTimeText(replay_range_->second) +
                 "] 内没有行情";
    } else {
      problem += " 的行情无法读取";
    }
    if (!where.empty()) problem += ": " + where;
    return problem;
  };
  if (path.empty()) return refuse("the data set has no tick file " + directory_ + "/ticks/" + symbol + ".csv");
  TickFile file(path, nullptr);
  if (!file.unusable_reason().empty()) return refuse(file.unusable_reason(), file.unusable_where());
  if (!replay_range_) return problem;
  const auto [start, end] = *replay_range_;
  if (start > end) return refuse("the start of the back-test is after its end");
  std::optional<int64_t> first, last;
  const TickRow* tick = nullptr;
  while ((tick = file.Peek()) != nullptr && tick->datetime < start) {
    if (!first) first = tick->datetime;
    last = tick->datetime;
    file.Pop();
  }
  if (tick != nullptr && tick->datetime <= end) return problem;
  if (tick != nullptr) {
    return refuse("the first tick of " + path + " at or after the start is at " + ChinaTimeText(tick->datetime));
  }
  if (last) return refuse("the ticks of " + path + " run from " + ChinaTimeText(*first) + " to " + ChinaTimeText(*last));
  return refuse(path + " holds no readable tick");
}

MarketData::FeedState& MarketData::Opened(const std::string& symbol, FeedState& feed) {
  if (!feed.file) {
    // Only a fed symbol's file is ever opened, and it is read as the clock reaches its ticks.
    feed.path = data_set_->TickPathOf(symbol);
    if (!feed.path.empty()) data_set_->NoteTicksOpened(symbol);
    feed.file = std::make_unique<TickFile>(feed.path, &problems_);
  }
  return feed;
}

void MarketData::ReplayReleased(const std::string& symbol, const std::function<void(const TickRow&)>& each) {
  const auto found = feeds_.find(symbol);
  if (found == feeds_.end() || found->second.path.empty()) return;
  // The file is read again from its start rather than its ticks being kept: a replay's memory must not
  // grow with the ticks it has released.
  TickFile file(found->second.path, nullptr);
  std::string day;
  for (int64_t index = 0; index < found->second.file_released; ++index) {
    const TickRow* next = file.Peek();
    if (next == nullptr) break;
    TickRow tick = *next;
    file.Pop();
    if (tick.trading_day.empty()) tick.trading_day = day.empty() ? calendar::TradingDayOf(tick.datetime) : day;
    day = tick.trading_day;
    each(tick);
  }
}

bool MarketData::Feed(EngineContext& context, const std::string& symbol, FeedState& feed, int64_t now,
                      std::vector<std::shared_ptr<const md::Instrument>>& updated) {
  const TickRow* last = nullptr;
  const auto apply = [this, &context, &symbol, &feed, &last](TickRow& tick, bool from_file) {
    if (tick.trading_day.empty()) tick.trading_day = feed.trading_day.empty() ? calendar::TradingDayOf(tick.datetime) : feed.trading_day;
    if (tick.trading_day != feed.trading_day) {
      if (!feed.trading_day.empty()) {
        feed.pre_close = feed.last_price;
        feed.pre_settlement = std::isnan(feed.settlement) ? feed.last_price : feed.settlement;
        feed.pre_open_interest = feed.open_interest;
        feed.has_previous_day = true;
      }
      feed.trading_day = tick.trading_day;
      feed.open = feed.highest = feed.lowest = tick.last_price;
      feed.settlement = kNaN;
    } else {
      feed.highest = std::max(feed.highest, tick.last_price);
      feed.lowest = std::min(feed.lowest, tick.last_price);
    }
    // A day's high and low given with the tick stand for the ticks of the day not in the file.
    if (!std::isnan(tick.highest)) feed.highest = tick.highest;
    if (!std::isnan(tick.lowest)) feed.lowest = tick.lowest;
    feed.last_price = tick.last_price;
    feed.open_interest = tick.open_interest;
    if (!std::isnan(tick.settlement)) feed.settlement = tick.settlement;
    last = &tick;
    if (tick_sink_) tick_sink_(context, symbol, tick, from_file);
  };
  // A tick taken from the file stays valid through the next Peek: `last` may point to it.
  for (TickRow* next; (next = feed.file->Peek()) != nullptr && next->datetime <= now;) {
    feed.file->Pop();
    ++feed.file_released;
    apply(*next, true);
  }
  // Taken out before applying (a sink may push again); held here because `last` may point into it.
  std::vector<TickRow> pushed;
  if (!feed.pushed.empty()) {
    pushed.assign(std::make_move_iterator(feed.pushed.begin()), std::make_move_iterator(feed.pushed.end()));
    feed.pushed.clear();
  }
  for (auto& tick : pushed) apply(tick, false);
  if (last == nullptr) return false;

  const auto node = context.Db().GetNode<md::Instrument>(symbol);
  if (!node || !node->current) return false;
  // A tick changes only the quote half (set below): records of one symbol copied from one another share the rest.
  auto record = feed.records.CopyOf(*node->current, CopyQuoteHalf);
  const TickRow& tick = *last;
  record->datetime = tick.datetime;
  record->trading_day = tick.trading_day;  // the readiness text: never empty once a quote came
  double* asks[] = {&record->ask_price1, &record->ask_price2, &record->ask_price3, &record->ask_price4, &record->ask_price5};
  double* bids[] = {&record->bid_price1, &record->bid_price2, &record->bid_price3, &record->bid_price4, &record->bid_price5};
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
  record->last_price = tick.last_price;
  record->highest = feed.highest;
  record->lowest = feed.lowest;
  record->open = feed.open;
  record->amount = tick.amount;
  record->volume = ClampToInt32(tick.volume);
  record->open_interest = ClampToInt32(tick.open_interest);
  if (!std::isnan(tick.upper_limit)) record->upper_limit = tick.upper_limit;
  if (!std::isnan(tick.lower_limit)) record->lower_limit = tick.lower_limit;
  record->settlement = feed.settlement;
  record->close = std::isnan(feed.settlement) ? kNaN : feed.last_price;
  if (feed.has_previous_day) {
    record->pre_close = feed.pre_close;
    record->pre_settlement = feed.pre_settlement;
    record->pre_open_interest = ClampToInt32(feed.pre_open_interest);
  }
  const double multiple = record->volume_multiple > 0 ? record->volume_multiple : 1.0;
  record->average = !std::isnan(tick.average) ? tick.average
                    : tick.volume > 0       ? tick.amount / static_cast<double>(tick.volume) / multiple
                                            : kNaN;
  std::shared_ptr<const md::Instrument> filed = record;
  ReplaceRecordAndNotify<md::Instrument>(context, symbol, filed);
  updated.push_back(std::move(filed));
  return true;
}

void MarketData::Pass(EngineContext& context, const std::set<std::string>& engine_symbols,
                      std::vector<std::shared_ptr<const md::Instrument>>& updated) {
  if (!data_set_ || closed_) return;
  if (push_file_) TailPushFile(context, engine_symbols, updated);
  SetSession(context, ready_never_ || down_ ? md::kSessionDown : md::kSessionReady);
  FeedAll(context, engine_symbols, updated);
}

std::optional<int64_t> MarketData::NextEventAfter(const std::set<std::string>& engine_symbols, int64_t now) {
  if (!data_set_ || closed_) return std::nullopt;
  std::optional<int64_t> next;
  const auto consider = [&next, now](FeedState& feed) {
    const TickRow* head = feed.file->Peek();
    // A head at or before now is due in the next pass; the clock moves on to what lies beyond.
    if (head && head->datetime > now && (!next || head->datetime < *next)) next = head->datetime;
  };
  for (const auto& [symbol, feed] : quote_feeds_) consider(Opened(*symbol, *feed));
  for (const auto& symbol : engine_symbols) consider(FeedOf(symbol));
  const std::optional<int64_t> settlement = calendar_.NextSettlementAfter(now);
  if (settlement && (!next || *settlement < *next)) next = settlement;
  return next;
}

const std::string& MarketData::LastSettledDay(int64_t ns) {
  static const std::string kNoDay;
  return data_set_ ? calendar_.LastSettledDay(ns) : kNoDay;
}

int32_t MarketData::CalendarDayFrom(int32_t from) {
  // The calendar is the union of the tick files' trading days. A fed file's days show in its stream;
  // the other files are searched only for a gap the fed ones leave (a holiday, the end of their data).
  int32_t best = 0;
  const auto consider = [&best](int32_t day) {
    if (day != 0 && (best == 0 || day < best)) best = day;
  };
  std::set<std::string> covered;  // files whose first day at or after `from` is known from their stream
  for (auto& [symbol, feed] : feeds_) {
    if (!feed.file || feed.path.empty()) continue;
    const int32_t released = calendar::TradingDayNumber(feed.trading_day);
    if (released >= from) {
      consider(released);
      covered.insert(feed.path);
      continue;
    }
    const TickRow* head = feed.file->Peek();
    const int32_t head_day = !head                         ? 0
                             : head->trading_day.empty() ? calendar::TradingDayNumberOf(head->datetime)
                                                         : calendar::TradingDayNumber(head->trading_day);
    if (!head || head_day >= from) {
      consider(head_day);
      covered.insert(feed.path);
    }
  }
  if (best == from || (best != 0 && OnlyWeekendBetween(from, best))) return best;
  for (const auto& file_symbol : data_set_->TickFileSymbols()) {
    if (covered.count(data_set_->directory() + "/ticks/" + file_symbol + ".csv")) continue;
    consider(data_set_->FirstTradingDayFrom(file_symbol, from));
  }
  return best;
}

}  // namespace pxlib::standin
