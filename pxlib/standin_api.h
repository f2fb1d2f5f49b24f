// The stand-in's api object: command queue, run loop, end-of-run publication, market data and the
// engines plugged in through the seam of engine.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/chart_data.h"
#include "core/fieldlog.h"
#include "core/thread_turn.h"
#include "core/pxlib_api.h"
#include "pxlib/backtest_service.h"
#include "pxlib/charts.h"
#include "pxlib/clock.h"
#include "pxlib/configuration.h"
#include "pxlib/engine.h"
#include "pxlib/extension.h"
#include "pxlib/market_data.h"

namespace pxlib::standin {

/// Implement `pxlib::VxApi` for one strategy: everything happens inside `RunOnce` on the caller's thread.
///
/// `RunOnce`, `SendCommand` and `Close` are entered by one thread at a time: while one thread is inside, another
/// thread's call throws std::runtime_error instead of racing it (calls nested on the same thread go ahead).
class StandinApi final : public VxApi, private EngineContext, private ReplaySource, private CommandSink {
 public:
  /// Make an api object logging through a copy of `logger`.
  StandinApi(const VxApiOptions& options, Configuration config, fieldlog::Logger& logger);
  ~StandinApi() override;

  bool RunOnce(int64_t timeout_ms) override;
  void SendCommand(std::shared_ptr<UserCommand> command) override;
  std::shared_ptr<NodeDb> GetNodeDb() override { return db_; }
  std::shared_ptr<ChartRoot> GetChartData() override { return chart_; }
  std::shared_ptr<AccountHisStore> GetAccountHisStore() override;
  std::shared_ptr<TradingUnitStore> GetTradingUnitStore() override;
  int64_t NowAsEpochNano() override { return clock_->Now(); }
  void Close() override;

  /// Return the market data (test hooks, benchmarks).
  MarketData& market_data() { return *market_; }
  /// Return the charts (test hooks).
  Charts& charts() { return *charts_; }
  /// Return the context engines get (test hooks file records through it).
  EngineContext& context() { return *this; }
  /// Keep the next command of `command_id` from being answered, so that its time-out ends it.
  void NeverAnswer(int32_t command_id) { never_answer_.insert(command_id); }
  /// Finish the next command of `command_id` with this error instead of handling it.
  void FailNextCommand(int32_t command_id, int32_t code, std::string text, bool keep_record);
  /// Run `extension` in every pass, after the engines, for as long as it lives.
  void AttachExtension(std::weak_ptr<Extension> extension) { extensions_.push_back(std::move(extension)); }

 private:
  struct QueuedCommand {
    std::shared_ptr<UserCommand> command;
    std::chrono::steady_clock::time_point sent;
    bool never_answer = false;
  };
  using Turn = ThreadTurn::Entry;
  struct ForcedFailure {
    int32_t code = 0;
    std::string text;
    bool keep_record = false;
  };

  // EngineContext
  NodeDb& Db() override { return *db_; }
  void MarkChanged() override { pass_changed_ = true; }
  void QueueSecondCallback(const void* view, const void* node, std::function<void()> call) override;
  std::shared_ptr<const md::Instrument> Instrument(const std::string& symbol) const override;
  int64_t Now() const override;
  int64_t RunNumber() const override { return run_number_; }
  bool IsBacktest() const override { return options_.backtest != nullptr; }
  std::string LastSettledDay(int64_t ns) const override;
  void AddNotice(const std::string& account_key, const std::string& content) override;
  const VxApiOptions& Options() const override { return options_; }
  const Configuration& Config() const override { return config_; }
  std::string IdentityUserName() const override;
  fieldlog::Logger& Logger() override { return logger_; }

  // CommandSink: an extension's command is handled at once, inside the pass that sends it.
  void Send(std::shared_ptr<UserCommand> command) override;

  // ReplaySource
  std::optional<int64_t> NextEventAfter(int64_t now) override;

  /// Add the symbols every engine, chart and live extension needs fed.
  std::set<std::string> FedSymbols();
  /// Step every live extension, forgetting those whose owners let go.
  void StepExtensions();
  /// Settle the open day in every engine, publish it and mark the replay finished.
  void FinishReplay();
  /// Enter the api object on the calling thread; throws std::runtime_error while another thread is inside.
  Turn EnterTurn();
  /// Take a command in: finish it at once (closed) or return it ready to queue or dispatch.
  std::optional<QueuedCommand> Accept(std::shared_ptr<UserCommand> command);
  /// Run one pass; return true when it finished a command.
  bool RunPass();
  /// Handle one command; return its outcome (pending keeps it queued).
  CommandOutcome Dispatch(QueuedCommand& queued);
  void Finish(UserCommand& command, int32_t code, std::string text);
  /// File the FINISHED order of a forced insert failure and give the command its order id.
  void FileRefusedOrder(UserCommand& command, const std::string& text);
  /// Publish, move third maps, call second callbacks, trim the change list; return whether anything published.
  bool EndRun();

  // First member: it takes the pending mock before anything can fail, so a failed construction drops it.
  std::shared_ptr<ApiClock> clock_;
  VxApiOptions options_;
  Configuration config_;
  fieldlog::Logger logger_;  // a copy: emitting through the caller's logger would rewind its pending fields
  std::shared_ptr<NodeDb> db_;
  std::shared_ptr<ChartRoot> chart_;
  std::unique_ptr<MarketData> market_;
  std::unique_ptr<Charts> charts_;
  std::shared_ptr<ReplayService> replay_;  // set in a back-test
  std::vector<std::unique_ptr<Engine>> engines_;
  std::map<int32_t, Engine*> handlers_;
  std::vector<std::weak_ptr<Extension>> extensions_;
  std::shared_ptr<AccountHisStore> empty_history_;  // handed out when no engine keeps a store
  std::shared_ptr<TradingUnitStore> empty_units_;
  std::deque<QueuedCommand> queue_;
  std::set<int32_t> never_answer_;
  std::map<int32_t, ForcedFailure> forced_failures_;
  std::vector<std::shared_ptr<const md::Instrument>> updated_;  // a pass's new quotes; its storage serves every pass
  std::vector<std::function<void()>> second_callbacks_;
  std::set<std::pair<const void*, const void*>> second_callback_pairs_;
  int64_t run_number_ = 0;
  int64_t notice_sequence_ = 0;
  // A notice is delivered once, by the callbacks of the run that publishes it; its table key is then filed
  // again by a later notice, so that the notice table holds no more than the notices of one run.
  std::vector<std::string> notice_keys_in_run_;  // keys of notices not yet delivered
  std::vector<std::string> free_notice_keys_;
  int64_t forced_order_sequence_ = 0;
  bool pass_changed_ = false;
  ThreadTurn turn_;
  bool in_run_ = false;  // touched only by the thread holding the turn
  bool closed_ = false;
};

}  // namespace pxlib::standin
