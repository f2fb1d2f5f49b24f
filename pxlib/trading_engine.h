// The trading engine of one api object: futures and securities accounts, their logins, orders and stores,
// plugged into the api object's run loop.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pxlib/engine.h"
#include "pxlib/futures_engine.h"
#include "pxlib/securities_engine.h"
#include "pxlib/trading_stores.h"

namespace pxlib::standin {

/// Answer the login, order, cancel, confirmation, transfer and rate commands and keep the accounts'
/// tables, notices and stores current. Every change reaches the tables through the change path in the
/// run that made it.
class TradingEngine : public Engine {
 public:
  /// Make the engine for an api object created with `options` (the unit store path).
  explicit TradingEngine(const VxApiOptions& options);

  std::vector<int32_t> CommandIds() const override;
  CommandOutcome HandleCommand(EngineContext& context, UserCommand& command) override;
  void Step(EngineContext& context) override;
  void OnInstrumentUpdated(EngineContext& context, const std::shared_ptr<const md::Instrument>& record) override;
  void CollectFedSymbols(std::set<std::string>& symbols) const override;
  void SettleOpenDay(EngineContext& context) override;
  std::shared_ptr<AccountHisStore> GetAccountHisStore() override { return history_; }
  std::shared_ptr<TradingUnitStore> GetTradingUnitStore() override { return units_; }

  /// Return the futures engine (tests and benchmarks read it).
  FuturesEngine& futures() { return futures_; }
  /// Return the securities engine.
  SecuritiesEngine& securities() { return securities_; }

 private:
  CommandOutcome HandleFutures(EngineContext& context, UserCommand& command);
  CommandOutcome HandleSecurities(EngineContext& context, UserCommand& command);
  // The one way a quote reaches the engines: hand both the instrument table's current record of `symbol` unless
  // it is the record they took last. Each step does it for every symbol of an ALIVE order or a position (held or
  // not), and a new order for its own symbol before the order is checked.
  void TakeQuote(EngineContext& context, const std::string& symbol);
  // Settle the calendar days the replay clock passed.
  void SettlePassedDays(EngineContext& context, int64_t now);
  // Settle the open day once, at `at`.
  void SettleDay(int64_t at);
  // Remember where a replay starts: days that closed before it are history, not part of the run.
  void NoteReplayStart(EngineContext& context);
  // File what the engines changed into the tables (the run's end publishes it to the views).
  void FileChanges(EngineContext& context);
  // File the records of the changes taken, then the notices.
  void FileRecords(EngineContext& context, const FuturesChanges& changes, const StockChanges& stock);
  // Return the settlement time of the open day (0 when it has none), computed once per day.
  int64_t OpenDaySettlement();

  std::shared_ptr<HistoryStore> history_;
  std::shared_ptr<UnitStore> units_;
  FuturesEngine futures_;
  SecuritiesEngine securities_;
  std::string trading_day_;  // the latest trading day seen in a quote
  std::string settled_day_;  // the latest trading day settled; a day settles once
  std::string settlement_day_;  // the day whose settlement time settlement_at_ holds
  int64_t settlement_at_ = 0;
  int64_t replay_start_ = -1;  // a replay's clock when the engine first ran; -1 live or not yet known
  // The calendar was last asked at calendar_asked_at_; no day settles before next_settlement_hour_.
  int64_t calendar_asked_at_ = 0;
  int64_t next_settlement_hour_ = 0;
  // The instrument record whose figures the engines hold, per symbol (records are never changed in place, and no
  // engine changes the figures it took: settlement values positions at the settlement price only for its
  // snapshot and the next day's position price).
  std::map<std::string, std::shared_ptr<const md::Instrument>> taken_;
  // The table keys of records whose key is not their "exchange.instrument" symbol, by that symbol.
  std::map<std::string, std::string> table_keys_;
  // Lists a filing fills, kept empty between filings so that their room is reused.
  FuturesChanges futures_changes_;
  StockChanges stock_changes_;
};

}  // namespace pxlib::standin
