#include "pxlib/trading_engine.h"

#include "core/calendar.h"
#include "core/commands.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/change_path.h"
#include "pxlib/front_gate.h"
#include "pxlib/trading_records.h"

namespace pxlib::standin {
namespace {

CommandOutcome OutcomeOf(const TradeOutcome& outcome) {
  if (outcome.code == kNoError) return CommandOutcome::Success();
  return CommandOutcome::Failure(outcome.code, outcome.text);
}

// The futures and the securities login records carry the same two flags.
template <class Record>
void FileLogins(EngineContext& context, const std::vector<LoginStatus>& logins) {
  for (const LoginStatus& login : logins) {
    auto record = std::make_shared<Record>();
    record->connected = login.connected;
    record->ready = login.ready;
    ReplaceRecordAndNotify<Record>(context, login.key, std::move(record));
  }
}

// The fields every login command carries; the futures command adds its client's app id and auth code.
template <class Login>
LoginRequest LoginRequestOf(const Login& login, bool securities, std::string address) {
  LoginRequest request;
  request.kind = login.login_kind;
  request.securities = securities;
  request.user = login.user_name;
  request.password = login.password;
  request.broker_id = login.broker_id;
  request.address = std::move(address);
  return request;
}

// Ask the fronts about `request`; `log_in(decision)` opens the account in its engine when they admit it.
template <class LogIn>
CommandOutcome LogInIfAdmitted(EngineContext& context, const LoginRequest& request, LogIn&& log_in) {
  const LoginDecision decision = DecideLogin(context.Config(), context.IdentityUserName(), request);
  if (decision.code != 0) return CommandOutcome::Failure(decision.code, decision.text);
  log_in(decision);
  return CommandOutcome::Success();
}

// The engines key quotes by exchange id, "." and instrument id; a record's table key, its symbol, is that text as
// a rule.
bool KeyedByEngineSymbol(const md::Instrument& record) {
  const std::string& symbol = record.symbol;
  const size_t exchange = record.exchange_id.size();
  return symbol.size() == exchange + 1 + record.instrument_id.size() &&
         symbol.compare(0, exchange, record.exchange_id) == 0 && symbol[exchange] == '.' &&
         symbol.compare(exchange + 1, std::string::npos, record.instrument_id) == 0;
}

// Return the engines' symbol of a record: its symbol as a rule, which spares building it, else built in `scratch`.
const std::string& EngineSymbolOf(const md::Instrument& record, std::string& scratch) {
  if (KeyedByEngineSymbol(record)) return record.symbol;
  scratch = record.exchange_id + "." + record.instrument_id;
  return scratch;
}

}  // namespace

TradingEngine::TradingEngine(const VxApiOptions& options)
    : history_(std::make_shared<HistoryStore>()),
      units_(std::make_shared<UnitStore>(options.unit_db_path)),
      futures_(&units_->file(), &history_->history()) {}

std::vector<int32_t> TradingEngine::CommandIds() const {
  return {future::ReqLogin::kId,          future::InsertOrder::kId,   future::CancelOrder::kId,
          future::ConfirmSettlementInfo::kId, future::TransferMoney::kId, future::SetMarginRate::kId,
          future::SetCommissionRate::kId, security::ReqLogin::kId,    security::InsertOrder::kId,
          security::CancelOrder::kId};
}

CommandOutcome TradingEngine::HandleCommand(EngineContext& context, UserCommand& command) {
  CommandOutcome outcome = command.command_id >= kSecurityReqLoginId ? HandleSecurities(context, command)
                                                       : HandleFutures(context, command);
  FileChanges(context);
  return outcome;
}

CommandOutcome TradingEngine::HandleFutures(EngineContext& context, UserCommand& command) {
  switch (command.command_id) {
    case future::ReqLogin::kId: {
      auto& login = static_cast<future::ReqLogin&>(command);
      const bool by_front_list = login.login_kind == kLoginCtp || login.login_kind == kLoginRohon;
      LoginRequest request =
          LoginRequestOf(login, false,
                         by_front_list ? (login.front_addresses.empty() ? "" : login.front_addresses[0])
                                       : login.trading_front);
      request.app_id = login.app_id;
      request.auth_code = login.auth_code;
      return LogInIfAdmitted(context, request, [&](const LoginDecision& decision) {
        futures_.Login(login.account_key, login.login_kind, decision.balance, decision.ready);
      });
    }
    case future::InsertOrder::kId: {
      auto& insert = static_cast<future::InsertOrder&>(command);
      OrderRequest request;
      request.exchange_id = insert.exchange_id;
      request.instrument_id = insert.instrument_id;
      request.direction = insert.direction;
      request.offset = insert.offset;
      request.volume = insert.volume;
      request.price_type = insert.price_type;
      request.limit_price = insert.limit_price;
      request.time_condition = insert.time_condition;
      request.unit = insert.unit_id;
      TakeQuote(context, request.exchange_id + "." + request.instrument_id);
      return OutcomeOf(futures_.InsertOrder(insert.account_key, request, context.Now(),
                                            static_cast<uint64_t>(context.RunNumber()), &insert.order_id));
    }
    case future::CancelOrder::kId: {
      auto& cancel = static_cast<future::CancelOrder&>(command);
      return OutcomeOf(futures_.CancelOrder(cancel.account_key, cancel.order_id));
    }
    case future::ConfirmSettlementInfo::kId:
      return OutcomeOf(futures_.ConfirmSettlement(static_cast<future::FutureCommand&>(command).account_key));
    case future::TransferMoney::kId: {
      auto& transfer = static_cast<future::TransferMoney&>(command);
      return OutcomeOf(futures_.TransferMoney(transfer.account_key, transfer.amount, transfer.deposit));
    }
    case future::SetMarginRate::kId: {
      auto& rate = static_cast<future::SetMarginRate&>(command);
      return OutcomeOf(futures_.SetRate(rate.account_key, rate.instrument_id, true, rate.rate));
    }
    case future::SetCommissionRate::kId: {
      auto& rate = static_cast<future::SetCommissionRate&>(command);
      return OutcomeOf(futures_.SetRate(rate.account_key, rate.instrument_id, false, rate.rate));
    }
    default:
      return CommandOutcome::Failure(kUnknownCommand, "未知指令");
  }
}

CommandOutcome TradingEngine::HandleSecurities(EngineContext& context, UserCommand& command) {
  switch (command.command_id) {
    case security::ReqLogin::kId: {
      auto& login = static_cast<security::ReqLogin&>(command);
      return LogInIfAdmitted(context, LoginRequestOf(login, true, login.trading_front),
                             [&](const LoginDecision& decision) {
                               securities_.Login(login.account_key, decision.balance, decision.ready);
                             });
    }
    case security::InsertOrder::kId: {
      auto& insert = static_cast<security::InsertOrder&>(command);
      // Orders sent before the account learnt its key go to the one securities account there is.
      const std::string key = insert.account_key.empty() ? securities_.SoleAccount() : insert.account_key;
      StockOrderRequest request;
      request.exchange_id = insert.exchange_id;
      request.instrument_id = insert.instrument_id;
      request.direction = insert.direction;
      request.price_type = insert.price_type;
      request.volume = insert.volume;
      request.limit_price = insert.limit_price;
      TakeQuote(context, request.exchange_id + "." + request.instrument_id);
      return OutcomeOf(securities_.InsertOrder(key, request, context.Now(),
                                               static_cast<uint64_t>(context.RunNumber()), &insert.order_id));
    }
    case security::CancelOrder::kId: {
      auto& cancel = static_cast<security::CancelOrder&>(command);
      const std::string key = cancel.account_key.empty() ? securities_.SoleAccount() : cancel.account_key;
      return OutcomeOf(securities_.CancelOrder(key, cancel.order_id));
    }
    default:
      return CommandOutcome::Failure(kUnknownCommand, "未知指令");
  }
}

void TradingEngine::TakeQuote(EngineContext& context, const std::string& symbol) {
  auto record = context.Instrument(symbol);
  if (!record && !table_keys_.empty()) {
    if (const auto key = table_keys_.find(symbol); key != table_keys_.end()) record = context.Instrument(key->second);
  }
  if (!record) return;
  std::string scratch;
  const std::string& engine_symbol = EngineSymbolOf(*record, scratch);
  auto [taken, first] = taken_.try_emplace(engine_symbol);
  if (!first && taken->second == record) return;
  taken->second = record;
  const QuoteState quote = QuoteOf(*record);
  futures_.UpdateQuote(engine_symbol, quote);
  securities_.UpdateQuote(engine_symbol, quote);
}

void TradingEngine::OnInstrumentUpdated(EngineContext& context, const std::shared_ptr<const md::Instrument>& record) {
  if (!record) return;
  NoteReplayStart(context);
  // The first quote of a later trading day closes the open one (a replay settles it at its own hour), priced
  // with the quotes the engines hold: this record reaches them in the step, as every quote does.
  const std::string& quote_day = record->trading_day;
  if (!quote_day.empty() && quote_day > trading_day_) {
    if (!trading_day_.empty()) {
      SettleDay(context.IsBacktest() ? calendar::SettlementTimeOf(trading_day_).value_or(0) : context.Now());
      FileChanges(context);
    }
    trading_day_ = quote_day;
  }
  // An order names its instrument by "exchange.instrument": remember where a record filed under another key is.
  if (!KeyedByEngineSymbol(*record)) {
    table_keys_.insert_or_assign(record->exchange_id + "." + record->instrument_id, record->symbol);
  }
}

int64_t TradingEngine::OpenDaySettlement() {
  if (settlement_day_ != trading_day_) {
    settlement_day_ = trading_day_;
    settlement_at_ = calendar::SettlementTimeOf(trading_day_).value_or(0);
  }
  return settlement_at_;
}

void TradingEngine::NoteReplayStart(EngineContext& context) {
  if (replay_start_ < 0 && context.IsBacktest()) replay_start_ = context.Now();
}

void TradingEngine::SettleDay(int64_t at) {
  if (trading_day_.empty() || settled_day_ == trading_day_) return;
  settled_day_ = trading_day_;
  // The quote history a replay starts from closed before the replay: no snapshot for it, or the
  // report would count a day nobody traded.
  if (replay_start_ >= 0 && at < replay_start_) return;
  futures_.Settle(trading_day_, at);
  securities_.Settle(trading_day_);
}

void TradingEngine::Step(EngineContext& context) {
  NoteReplayStart(context);
  const int64_t now = context.Now();
  // The latest quotes first: a settlement in this step prices the day with them. A position without hands does
  // not keep its symbol fed, but while something else does (a quote, a chart) its last price follows the quotes
  // as a held position's does.
  const auto take = [&](const std::string& symbol) { TakeQuote(context, symbol); };
  futures_.ForEachQuotedSymbol(take);
  securities_.ForEachQuotedSymbol(take);
  if (context.IsBacktest()) SettlePassedDays(context, now);
  // Without a calendar the open day settles at its own 17:00.
  if (context.IsBacktest() && !trading_day_.empty()) {
    const int64_t settles_at = OpenDaySettlement();
    if (settles_at != 0 && now >= settles_at) SettleDay(settles_at);
  }
  const uint64_t run = static_cast<uint64_t>(context.RunNumber());
  futures_.Match(run, now);
  securities_.Match(run, now);
  FileChanges(context);
}

void TradingEngine::SettlePassedDays(EngineContext& context, int64_t now) {
  // What the calendar answers changes only when the clock passes a 17:00 (UTC+8), and a day once handled is
  // never handled again (the settled and open days only grow): ask again only past the next 17:00.
  if (now >= calendar_asked_at_ && now < next_settlement_hour_) return;
  calendar_asked_at_ = now;
  next_settlement_hour_ = calendar::NextSettlementHourAfter(now);
  // A replay settles each calendar day when the clock reaches its 17:00, also a day no fed symbol
  // traded on (its snapshot then shows a flat day).
  const std::string day = context.LastSettledDay(now);
  if (!day.empty() && day > settled_day_ && day >= trading_day_) {
    trading_day_ = day;
    SettleDay(calendar::SettlementTimeOf(day).value_or(0));
  }
}

void TradingEngine::SettleOpenDay(EngineContext& context) {
  // A replay that ends before the day's settlement hour closes the day at its end.
  SettleDay(context.Now());
  FileChanges(context);
}

void TradingEngine::CollectFedSymbols(std::set<std::string>& symbols) const {
  futures_.CollectSymbols(symbols);
  securities_.CollectSymbols(symbols);
}

void TradingEngine::FileChanges(EngineContext& context) {
  const bool futures_changed = futures_.HasChanges();
  const bool securities_changed = securities_.HasChanges();
  if (!futures_changed && !securities_changed) return;
  // The lists leave their members while in use: a filing started by this one gets fresh ones.
  FuturesChanges changes = std::move(futures_changes_);
  StockChanges stock = std::move(stock_changes_);
  if (futures_changed) futures_.TakeChanges(changes);
  if (securities_changed) securities_.TakeChanges(stock);
  if (!changes.empty() || !stock.empty()) FileRecords(context, changes, stock);
  changes.clear();
  stock.clear();
  futures_changes_ = std::move(changes);
  stock_changes_ = std::move(stock);
}

void TradingEngine::FileRecords(EngineContext& context, const FuturesChanges& changes, const StockChanges& stock) {
  NodeDb& db = context.Db();
  FileLogins<future::LoginState>(context, changes.logins);
  for (const RateState& rate : changes.rates) {
    ReplaceRecordAndNotify<future::RateRecord>(context, rate.key + "|" + rate.instrument_id, RateRecordOf(rate));
  }
  for (const OrderState& order : changes.orders) {
    ReplaceRecordAndNotify<future::Order>(context, OrderKeyOf(order.key, order.order_id), OrderRecord(order));
  }
  for (const TradeState& trade : changes.trades) {
    ReplaceRecordAndNotify<future::Trade>(context, trade.key + "|" + trade.exchange_trade_id, TradeRecord(trade));
  }
  for (const PositionState& position : changes.positions) {
    const std::string symbol = position.Symbol();
    ReplaceRecordAndNotify<future::Position>(context, PositionKeyOf(position.key, position.unit, symbol),
                                             PositionRecord(position, db.GetNode<md::Instrument>(symbol)));
  }
  for (const FundsState& funds : changes.funds) {
    ReplaceRecordAndNotify<future::Account>(context, funds.key + "|" + std::to_string(funds.unit) + "|CNY",
                                            AccountRecord(funds));
  }
  FileLogins<security::LoginState>(context, stock.logins);
  for (const StockOrderState& order : stock.orders) {
    ReplaceRecordAndNotify<security::Order>(context, OrderKeyOf(order.key, order.order_id),
                                            StockOrderRecord(order, db.GetNode<md::Instrument>(order.Symbol())));
  }
  for (const StockTradeState& trade : stock.trades) {
    ReplaceRecordAndNotify<security::Trade>(context, trade.trade_id, StockTradeRecord(trade));
  }
  for (const StockPositionState& position : stock.positions) {
    ReplaceRecordAndNotify<security::Position>(context, position.key + "|" + position.Symbol(),
                                               StockPositionRecord(position));
  }
  for (const StockFundsState& funds : stock.funds) {
    ReplaceRecordAndNotify<security::Account>(context, funds.key + "|CNY", StockAccountRecord(funds));
  }
  for (const NoticeText& notice : changes.notices) context.AddNotice(notice.account_key, notice.text);
  for (const NoticeText& notice : stock.notices) context.AddNotice(notice.account_key, notice.text);
}

}  // namespace pxlib::standin
