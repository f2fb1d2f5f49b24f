// The stand-in's api object; see standin_api.h.
#include "pxlib/standin_api.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>

#include "core/commands.h"
#include "core/deadline.h"
#include "core/node_db.h"
#include "pxlib/change_path.h"
#include "pxlib/clock.h"
#include "pxlib/identity.h"
#include "pxlib/publication.h"

namespace pxlib::standin {
namespace {

// The pause between passes of a run that may wait; RunOnce shortens the last pause to the time
// left before its deadline.
constexpr auto kPassInterval = std::chrono::milliseconds(5);

// Stores handed out when no engine keeps one: they hold nothing and delete nothing.
class EmptyAccountHisStore final : public AccountHisStore {
 public:
  // Leaves `records` untouched, so a history load through this store yields whatever the caller
  // passed in.
  void Load(Records&, int64_t, int64_t) override {}
  // Runs of consecutive records that `taken` accepts become groups; each record is judged against
  // the record before it, and the first against itself. A refused record closes the current group.
  // Example: with answers true, true, false, true for four records, the groups are {1,2} and {4}.
  void Group(std::vector<Records>& groups, Records records, int32_t, Predicate taken) override {
    Records group;
    const Record* previous = nullptr;
    for (const auto& record : records) {
      if (taken(previous ? *previous : record, record)) {
        group.push_back(record);
      } else if (!group.empty()) {
        groups.push_back(std::move(group));
        group.clear();
      }
      previous = &record;
    }
    if (!group.empty()) groups.push_back(std::move(group));
  }
  // The same walk as Group, but every accepted record is appended flat to `out`, which is not
  // cleared first.
  void Select(Records& out, Records records, int32_t, Predicate taken) override {
    const Record* previous = nullptr;
    for (const auto& record : records) {
      if (taken(previous ? *previous : record, record)) out.push_back(record);
      previous = &record;
    }
  }
};

class EmptyTradingUnitStore final : public TradingUnitStore {
 public:
  void Delete(const std::string&, int32_t) override {}
};

}  // namespace

// The order matters here. Market data is built before the charts and engines it feeds, and the
// command-id map is built before anything can dispatch. Market data starts only after its tick
// sink and refusal log are set.
StandinApi::StandinApi(const VxApiOptions& options, Configuration config, fieldlog::Logger& logger)
    : clock_(ApiClock::TakePending()),
      options_(options),
      config_(std::move(config)),
      logger_(logger),
      db_(std::make_shared<NodeDb>()),
      chart_(std::make_shared<ChartRoot>()) {
  // The third argument is true only when the configured readiness is exactly "never"; the fourth
  // tells market data whether a back-test service was given.
  market_ = std::make_unique<MarketData>(options_.md_url, config_.md_url, config_.md_ready == "never",
                                         options_.backtest != nullptr);
  // A data-set directory that cannot be used is the user's to mend: say so now, not as a market-data wait
  // that runs out later.
  if (!market_->open_error().empty()) throw std::runtime_error("行情数据集无效: " + market_->open_error());
  charts_ = std::make_unique<Charts>(chart_);
  // Ticks go straight from market data to the charts, with a flag saying whether they came from a
  // file.
  market_->SetTickSink([this](EngineContext& context, const std::string& symbol, const TickRow& tick, bool from_file) {
    charts_->AddTick(context, symbol, tick, from_file);
  });
  engines_ = MakeTradingEngines(*this);
  for (const auto& engine : engines_) {
    // emplace keeps the first entry, so when two engines claim one command id, the earlier engine
    // in engines_ handles it.
    for (const int32_t id : engine->CommandIds()) handlers_.emplace(id, engine.get());
  }
  // Each refused data line becomes one error-level log record that carries its reason.
  market_->SetRefusalLog([this](const std::string& text) {
    logger_.AppendField("level", "error");
    logger_.AppendField("msg", "data line refused");
    logger_.AppendField("reason", text);
    logger_.Emit(fieldlog::kLevelError);
  });
  market_->Start(*this);
  // The market-data state filed at creation is what the first snapshot shows before any run.
  EndRun();
  if (options_.backtest) {
    // A back-test service that is not a ReplayService is refused. Otherwise the replay's range
    // bounds the market data, and the clock reads the replay's time.
    replay_ = std::dynamic_pointer_cast<ReplayService>(options_.backtest);
    if (!replay_) throw std::invalid_argument("回测服务无效");
    replay_->Attach(this);
    market_->SetReplayRange(replay_->start_ns(), replay_->end_ns());
    clock_->FollowReplay([replay = replay_] { return replay->clock_ns(); });
  }
  ShowClock(clock_);
}

StandinApi::~StandinApi() { Close(); }

// The first engine that keeps a history store wins. With none, one empty store is made on first
// call and the same instance is returned afterwards.
std::shared_ptr<AccountHisStore> StandinApi::GetAccountHisStore() {
  for (const auto& engine : engines_) {
    if (auto store = engine->GetAccountHisStore()) return store;
  }
  if (!empty_history_) empty_history_ = std::make_shared<EmptyAccountHisStore>();
  return empty_history_;
}

// Follows the same rule as GetAccountHisStore, for trading-unit stores.
std::shared_ptr<TradingUnitStore> StandinApi::GetTradingUnitStore() {
  for (const auto& engine : engines_) {
    if (auto store = engine->GetTradingUnitStore()) return store;
  }
  if (!empty_units_) empty_units_ = std::make_shared<EmptyTradingUnitStore>();
  return empty_units_;
}

void StandinApi::FailNextCommand(int32_t command_id, int32_t code, std::string text, bool keep_record) {
  // A second call for the same id replaces a pending one; Dispatch uses each entry only once.
  forced_failures_[command_id] = ForcedFailure{code, std::move(text), keep_record};
}

StandinApi::Turn StandinApi::EnterTurn() {
  auto entry = turn_.TryEnter();
  // A second thread is refused with an exception rather than made to wait; the returned entry
  // holds the turn for the caller's scope.
  if (!entry) throw std::runtime_error("pxlib api object is in use by another thread");
  return std::move(*entry);
}

// A null command is dropped with no answer, and a closed object finishes the command at once with
// kClosed. A NeverAnswer mark for the id is consumed here, so it hits only the next command of
// that id.
std::optional<StandinApi::QueuedCommand> StandinApi::Accept(std::shared_ptr<UserCommand> command) {
  if (!command) return std::nullopt;
  if (closed_) {
    Finish(*command, kClosed, "接口已关闭");
    return std::nullopt;
  }
  // The send time is stamped here, and RunPass measures the time-out from it.
  QueuedCommand queued{std::move(command), std::chrono::steady_clock::now(), false};
  if (never_answer_.erase(queued.command->command_id)) queued.never_answer = true;
  return queued;
}

void StandinApi::SendCommand(std::shared_ptr<UserCommand> command) {
  const Turn turn = EnterTurn();
  if (auto queued = Accept(std::move(command))) queue_.push_back(std::move(*queued));
}

void StandinApi::Finish(UserCommand& command, int32_t code, std::string text) {
  command.error_code = code;
  command.error_text = std::move(text);
  command.status = kCommandFinished;  // last: the caller polls it
}

// Checks run in this order: the never-answer mark, then a one-shot forced failure, then the
// market-data and chart commands, then the engines' map. Any other id fails with kUnknownCommand.
CommandOutcome StandinApi::Dispatch(QueuedCommand& queued) {
  UserCommand& command = *queued.command;
  // The outcome stays pending forever, so only RunPass's time-out can end this command.
  if (queued.never_answer) return CommandOutcome::Pending();
  if (const auto forced = forced_failures_.find(command.command_id); forced != forced_failures_.end()) {
    ForcedFailure failure = std::move(forced->second);
    forced_failures_.erase(forced);
    // With keep_record, a refused order record is filed as well as the error.
    if (failure.keep_record) FileRefusedOrder(command, failure.text);
    return CommandOutcome::Failure(failure.code, std::move(failure.text));
  }
  // These ids are answered before the engine map is consulted, so an engine listing one of them
  // never receives it.
  switch (command.command_id) {
    case md::SubscribeObjectInfo::kId:
      return market_->SubscribeObjectInfo(*this, static_cast<md::SubscribeObjectInfo&>(command));
    case md::SubscribeOptionsByUnderlyingSymbol::kId:
      return market_->SubscribeOptions(*this, static_cast<md::SubscribeOptionsByUnderlyingSymbol&>(command));
    case md::SubscribeQuote::kId:
      return market_->SubscribeQuote(*this, static_cast<md::SubscribeQuote&>(command));
    case md::SubscribeChartLatest::kId:
      return charts_->Subscribe(*this, *market_, static_cast<md::SubscribeChartLatest&>(command));
    default:
      break;
  }
  if (const auto handler = handlers_.find(command.command_id); handler != handlers_.end()) {
    return handler->second->HandleCommand(*this, command);
  }
  return CommandOutcome::Failure(kUnknownCommand, "未知的命令: " + std::to_string(command.command_id));
}

// The order id comes from a per-object counter, so the seventh forced refusal gets "HK00000007".
// Commands that are neither insert kind get no record, though the counter still advances.
void StandinApi::FileRefusedOrder(UserCommand& command, const std::string& text) {
  char order_id[32];
  std::snprintf(order_id, sizeof order_id, "HK%08lld", static_cast<long long>(++forced_order_sequence_));
  if (command.command_id == future::InsertOrder::kId) {
    auto& insert = static_cast<future::InsertOrder&>(command);
    insert.order_id = order_id;
    auto order = MakeRefusedOrderRecord(insert, insert.order_id, text);
    // The investor and user ids both take the account key; only the futures record copies unit_id.
    order->investor_id = order->user_id = insert.account_key;
    order->insert_date_time = Now();
    order->unit_id = insert.unit_id;
    ReplaceRecordAndNotify<future::Order>(*this, std::shared_ptr<const future::Order>(std::move(order)));
  } else if (command.command_id == security::InsertOrder::kId) {
    auto& insert = static_cast<security::InsertOrder&>(command);
    insert.order_id = order_id;
    auto order = MakeRefusedOrderRecord(insert, insert.order_id, text);
    order->user_id = order->investor_id = insert.account_key;
    order->insert_date_time = Now();
    ReplaceRecordAndNotify<security::Order>(*this, std::shared_ptr<const security::Order>(std::move(order)));
  }
}

// Within a pass, queued commands are dispatched first, then market data is fed, then engines hear
// of new quotes, then engines step, then extensions step.
bool StandinApi::RunPass() {
  bool finished_any = false;
  // Commands sent while this pass runs (by callbacks or handlers) wait for the next pass.
  const size_t count = queue_.size();
  std::vector<QueuedCommand> still_queued;
  // Dispatching stops as soon as a handler or callback closes the object.
  for (size_t i = 0; i < count && !closed_; ++i) {
    QueuedCommand queued = std::move(queue_.front());
    queue_.pop_front();
    CommandOutcome outcome = Dispatch(queued);
    if (!outcome.finished) {
      const auto waited = std::chrono::steady_clock::now() - queued.sent;
      // A negative timeout counts as zero, so such a command times out on the first pass after any
      // time at all. Example: with timeout_ms 100 and 120 ms since it was sent, a pending outcome
      // becomes kTimedOut.
      if (waited > std::chrono::milliseconds(std::max<int32_t>(queued.command->timeout_ms, 0))) {
        outcome = CommandOutcome::Failure(kTimedOut, "请求超时");
      }
    }
    if (outcome.finished) {
      Finish(*queued.command, outcome.error_code, std::move(outcome.error_text));
      finished_any = true;
    } else {
      still_queued.push_back(std::move(queued));
    }
  }
  if (closed_) {
    // Closed by a handler or callback of this pass: what is still waiting ends now, like the rest.
    for (auto& queued : still_queued) Finish(*queued.command, kClosed, "接口已关闭");
    return true;
  }
  // Pushing in reverse onto the front keeps the survivors in their old order and ahead of commands
  // sent during the pass.
  for (auto it = still_queued.rbegin(); it != still_queued.rend(); ++it) queue_.push_front(std::move(*it));

  const std::set<std::string> fed = FedSymbols();
  updated_.clear();  // a pass cut short by an exception may have left some
  market_->Pass(*this, fed, updated_);
  // Every engine hears of every updated instrument before any engine steps.
  for (const auto& record : updated_) {
    for (const auto& engine : engines_) engine->OnInstrumentUpdated(*this, record);
  }
  updated_.clear();  // the records are not held past the pass
  for (const auto& engine : engines_) {
    engine->Step(*this);
  }
  StepExtensions();
  return finished_any;
}

// Symbols needed by several parties appear once, and extensions whose owners have let go add
// nothing.
std::set<std::string> StandinApi::FedSymbols() {
  std::set<std::string> fed;
  for (const auto& engine : engines_) engine->CollectFedSymbols(fed);
  charts_->CollectSymbols(fed);
  for (const auto& weak : extensions_) {
    if (const auto extension = weak.lock()) extension->CollectFedSymbols(fed);
  }
  return fed;
}

void StandinApi::StepExtensions() {
  // Dead entries are erased first, so the list does not keep growing with expired extensions.
  std::erase_if(extensions_, [](const std::weak_ptr<Extension>& weak) { return weak.expired(); });
  // Walk a copy: an extension's step may attach another one.
  const std::vector<std::weak_ptr<Extension>> extensions = extensions_;
  for (const auto& weak : extensions) {
    // A step that closes the object stops the walk, so no later extension runs on a closed object.
    if (closed_) return;
    if (const auto extension = weak.lock()) {
      if (extension->Step(*this, *this)) pass_changed_ = true;
    }
  }
}

// No turn is taken, because extensions call this from inside a pass. A command that finishes at
// once marks the pass as changed; a pending one joins the back of the queue and is dispatched
// again in a later pass.
void StandinApi::Send(std::shared_ptr<UserCommand> command) {
  auto queued = Accept(std::move(command));
  if (!queued) return;
  CommandOutcome outcome = Dispatch(*queued);
  if (outcome.finished) {
    Finish(*queued->command, outcome.error_code, std::move(outcome.error_text));
    pass_changed_ = true;
  } else {
    queue_.push_back(std::move(*queued));
  }
}

// Passes repeat until one finishes a command or reports a change, the object closes, or the
// deadline passes. A single-pass run makes exactly one pass, and a back-test run is always
// single-pass.
bool StandinApi::RunOnce(int64_t timeout_ms) {
  const Turn turn = EnterTurn();
  // A nested call on the same thread gets through EnterTurn, so this flag is what refuses
  // re-entry.
  if (in_run_) throw std::logic_error("RunOnce called inside a run of the same api object");
  if (closed_) return false;
  in_run_ = true;
  // The guard clears in_run_ on every exit, including an exception thrown from a pass.
  struct RunGuard {
    bool& flag;
    ~RunGuard() { flag = false; }
  } guard{in_run_};

  ++run_number_;
  chart_->update_mark = run_number_;
  if (replay_) replay_->BeginReplay();
  const bool single_pass = timeout_ms <= 0 || IsBacktest();
  // A single pass never reads its deadline: the clock is read only for runs that may wait.
  using Clock = std::chrono::steady_clock;
  const auto deadline = single_pass ? Clock::time_point{} : SaturatingDeadline<Clock>(Clock::now(), timeout_ms);
  bool changed = false;
  bool finished = false;
  for (;;) {
    pass_changed_ = false;
    // RunPass sits before the ||, so it runs on every loop even after an earlier pass finished a
    // command.
    finished = RunPass() || finished;
    changed = changed || pass_changed_;
    if (changed || finished || single_pass || closed_) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Example: with 12 ms left it sleeps 5 ms; with 3 ms left it sleeps 3 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPassInterval, deadline - now));
  }
  // Publication happens once per run, after all passes, and a run that only published still
  // reports true.
  const bool published = EndRun();
  const bool result = published || finished || changed;
  // An idle run at the end of a replay closes it; the last settlement is written before status 3.
  if (!result && replay_ && replay_->GetStatus() == md::kBackTestReplaying && replay_->AtEnd() && !closed_) {
    FinishReplay();
    return true;
  }
  return result;
}

// Settlement and its publication come before replay_->Finish, so the last day is out before the
// status changes.
void StandinApi::FinishReplay() {
  for (const auto& engine : engines_) {
    engine->SettleOpenDay(*this);
  }
  EndRun();
  replay_->Finish();
}

std::string StandinApi::LastSettledDay(int64_t ns) const {
  // Without a reachable market, the result is the empty string.
  if (!market_ || !market_->reachable()) return {};
  return market_->LastSettledDay(ns);
}

std::optional<int64_t> StandinApi::NextEventAfter(int64_t now) {
  // A closed object reports no next event; otherwise the answer covers only the currently fed
  // symbols.
  if (closed_) return std::nullopt;
  return market_->NextEventAfter(FedSymbols(), now);
}

// Steps run in this order: take the keys of notices filed so far, publish, move third maps, run
// second callbacks, free those keys for reuse, then release consumed changes.
bool StandinApi::EndRun() {
  // The notices filed so far publish now; one a callback files waits for the next run.
  std::vector<std::string> delivered;
  // The swap takes this run's keys. A notice filed by a callback below lands in the fresh vector,
  // so its key is freed only after the next run.
  delivered.swap(notice_keys_in_run_);
  const bool published = PublishSnapshots(*db_) > 0;
  MoveThirdMaps(*db_);
  // Callbacks run after publication so that they meet a present first snapshot.
  if (!second_callbacks_.empty()) {
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(second_callbacks_);
    // Clearing the pair set with the list lets each (view, node) pair queue again; callbacks
    // queued from inside these calls wait for the next EndRun.
    second_callback_pairs_.clear();
    for (const auto& call : callbacks) call();
  }
  for (auto& key : delivered) free_notice_keys_.push_back(std::move(key));
  db_->ReleaseConsumedChanges();
  return published;
}

// Until the next EndRun, only the first call for a (view, node) pair is kept; later calls for that
// pair are dropped, not merged.
void StandinApi::QueueSecondCallback(const void* view, const void* node, std::function<void()> call) {
  if (second_callback_pairs_.emplace(view, node).second) second_callbacks_.push_back(std::move(call));
}

std::shared_ptr<const md::Instrument> StandinApi::Instrument(const std::string& symbol) const {
  const auto node = db_->GetNode<md::Instrument>(symbol);
  // Returns null when the db has no node for the symbol.
  return node ? node->current : nullptr;
}

int64_t StandinApi::Now() const { return clock_->Now(); }

void StandinApi::AddNotice(const std::string& account_key, const std::string& content) {
  auto record = std::make_shared<future::Notice>();
  record->user_key = account_key;
  record->content = content;
  std::string key;
  // Freed keys are reused newest first, and only when none is free does the sequence grow.
  // Example: with no free key and notice_sequence_ at 4, the notice gets key "5".
  if (free_notice_keys_.empty()) {
    key = std::to_string(++notice_sequence_);
  } else {
    key = std::move(free_notice_keys_.back());
    free_notice_keys_.pop_back();
  }
  ReplaceRecordAndNotify<future::Notice>(*this, key, std::move(record));
  notice_keys_in_run_.push_back(std::move(key));
}

std::string StandinApi::IdentityUserName() const { return UserNameOfToken(options_.access_token); }

// A second call returns at once. Queued commands finish with kClosed before the engines and market
// data shut down, so none is left without an answer.
void StandinApi::Close() {
  const Turn turn = EnterTurn();
  if (closed_) return;
  closed_ = true;
  while (!queue_.empty()) {
    Finish(*queue_.front().command, kClosed, "接口已关闭");
    queue_.pop_front();
  }
  for (const auto& engine : engines_) engine->Close();
  market_->Close();
  if (replay_) replay_->Detach(this);
  WithdrawClock(clock_.get());
}

}  // namespace pxlib::standin

namespace pxlib {

// Throws when `api` is not a StandinApi. The extension is held weakly, so it steps only while its
// owner keeps a shared_ptr to it.
void standin::AttachExtension(const std::shared_ptr<VxApi>& api, std::weak_ptr<Extension> extension) {
  const auto standin = std::dynamic_pointer_cast<StandinApi>(api);
  if (!standin) throw std::invalid_argument("交易接口实例无效");
  standin->AttachExtension(std::move(extension));
}

std::shared_ptr<VxApi> VxApi::Create(const VxApiOptions& options, fieldlog::Logger& logger) {
  // Every api made here is a StandinApi built with freshly loaded configuration.
  return std::make_shared<standin::StandinApi>(options, standin::LoadConfiguration(), logger);
}

}  // namespace pxlib
