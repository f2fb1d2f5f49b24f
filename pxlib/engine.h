// The seam between the api object's run loop and the engines that trade on it (futures, securities,
// agents, market makers). The api object owns the engines and calls them; an engine never runs on its
// own and never touches the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/trading_codes.h"

namespace fieldlog {
class Logger;
}

namespace pxlib {
struct UserCommand;
struct VxApiOptions;
class NodeDb;
class AccountHisStore;
class TradingUnitStore;
namespace md {
struct Instrument;
}

namespace standin {

struct Configuration;

/// How a command handler left a command. `finished` false keeps the command queued: the handler is
/// offered it again in the next pass until it finishes or its own time-out ends it with code 7.
struct CommandOutcome {
  bool finished = true;
  int32_t error_code = 0;
  std::string error_text;

  /// Return a finished outcome without error.
  static CommandOutcome Success() { return {}; }
  /// Return a finished outcome carrying an error code and its text.
  static CommandOutcome Failure(int32_t code, std::string text) { return {true, code, std::move(text)}; }
  /// Return an outcome that keeps the command queued for the next pass.
  static CommandOutcome Pending() { return {false, 0, {}}; }
};

/// What the api object lends an engine while it runs: the data root and its change path, the current
/// quotes, the clock, the notice table and the settings. Valid only during the call it is passed to.
class EngineContext {
 public:
  virtual ~EngineContext() = default;

  /// Return the data root; write records only through `ReplaceRecordAndNotify` (change_path.h), which
  /// keeps publication and the second callbacks right.
  virtual NodeDb& Db() = 0;
  /// Note that the current pass changed something: the one signal that a pass did. The change path gives it for
  /// every record it files; call it only for a change that files no record.
  virtual void MarkChanged() = 0;
  /// Remember a second-callback call due after this run's publication, once per (view, node) pair
  /// (used by the change path; `call` runs the view's second callbacks with the node).
  virtual void QueueSecondCallback(const void* view, const void* node, std::function<void()> call) = 0;

  /// Return the current instrument record (static half and latest quote) of a symbol, or null.
  virtual std::shared_ptr<const md::Instrument> Instrument(const std::string& symbol) const = 0;
  /// Return the clock every engine reads: the replay clock in a back-test, else the (mocked) clock, ns.
  virtual int64_t Now() const = 0;
  /// Return the number of the current run (the chart root's update mark); it grows by one per run.
  virtual int64_t RunNumber() const = 0;
  /// Return true when the api object replays a back-test.
  virtual bool IsBacktest() const = 0;
  /// Return the latest trading day of the market data's calendar that settles (17:00 UTC+8) at or
  /// before `ns`, or "" when none is known: a replay settles every calendar day, traded or not.
  virtual std::string LastSettledDay(int64_t ns) const {
    (void)ns;
    return {};
  }
  /// File a `future::Notice` for `account_key` ("" for every account) with the next sequence number; it
  /// publishes with this run.
  virtual void AddNotice(const std::string& account_key, const std::string& content) = 0;

  /// Return the options the api object was created with (access token, unit store path, ...).
  virtual const VxApiOptions& Options() const = 0;
  /// Return the configuration read at `VxApi::Create` (fronts and their accounts).
  virtual const Configuration& Config() const = 0;
  /// Return the identity user name bound to the api object's access token, or "" when none.
  virtual std::string IdentityUserName() const = 0;
  /// Return the api object's logger copy (never log passwords, auth codes or tokens).
  virtual fieldlog::Logger& Logger() = 0;
};

/// One engine plugged into the api object. Every operation runs on the thread that runs the api
/// object, inside `RunOnce` (or `SendCommand` for nothing: commands are only queued there).
class Engine {
 public:
  virtual ~Engine() = default;

  /// Return the command ids this engine answers (e.g. 1, 3, 4, 6, 11, 30, 31, 10001-10003).
  virtual std::vector<int32_t> CommandIds() const = 0;
  /// Handle one queued command of an id from `CommandIds`. The api object sets status 2 and the error
  /// code and text from the outcome; effects made through the change path publish in the same run.
  /// The handler may write the command's own output fields (e.g. the order id of an insert).
  virtual CommandOutcome HandleCommand(EngineContext& context, UserCommand& command) = 0;
  /// Run one pass after commands and market data: matching, settlement, agents. What it changes reaches the
  /// tables through the change path, which marks the pass changed.
  virtual void Step(EngineContext& context) = 0;
  /// Note a new instrument record of a fed symbol, filed in this pass before `Step` runs.
  virtual void OnInstrumentUpdated(EngineContext& context, const std::shared_ptr<const md::Instrument>& record) {
    (void)context;
    (void)record;
  }
  /// Add the symbols this engine needs fed with ticks (ALIVE orders, positions, agents).
  virtual void CollectFedSymbols(std::set<std::string>& symbols) const { (void)symbols; }
  /// Return the account-history store this engine keeps, or null (the api object then hands out an
  /// empty one).
  virtual std::shared_ptr<AccountHisStore> GetAccountHisStore() { return nullptr; }
  /// Return the trading-unit store this engine keeps, or null (as above).
  virtual std::shared_ptr<TradingUnitStore> GetTradingUnitStore() { return nullptr; }
  /// Settle the open trading day at the end of a replay, writing its snapshot to the history; what it changes
  /// goes through the change path. Called once, in the run that finishes the replay.
  virtual void SettleOpenDay(EngineContext& context) { (void)context; }
  /// Stop for good: the api object closes. Later calls do not come.
  virtual void Close() {}
};

/// Make the trading engines of one api object (defined in trading_engines.cc by the trading side).
std::vector<std::unique_ptr<Engine>> MakeTradingEngines(EngineContext& context);

}  // namespace standin
}  // namespace pxlib
