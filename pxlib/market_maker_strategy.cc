/*
 * Runs a market-making loop for one logged-in futures account: each Step settles answers to
 * earlier commands, drops its own orders that are no longer alive, hedges new fills of its quotes,
 * then either cancels its quotes while a pause reason holds or keeps one bid and one ask per level
 * at prices centred on the best bid and ask. orders_ holds the own orders believed live with their
 * role, roles_ maps every order id ever sent to its role so later trades can be routed, and
 * unanswered_ holds commands not yet finished. While any command is unanswered, Step sends nothing
 * new. Setup must run before Step does anything.
 */
#include "pxlib/market_maker_strategy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"
#include "core/node_db.h"
#include "pxlib/engine.h"
#include "pxlib/futures_engine.h"
#include "pxlib/futures_model.h"

namespace pxlib::standin {
namespace {

// Converts pause_seconds_when_trade into nanoseconds to compare with the time since the last fill.
constexpr int64_t kNanosPerSecond = 1'000'000'000;

using calendar::FloorDiv;

// A price as a whole number of ticks, rounded so that it compares equal to the same price read from data.
double TicksToPrice(int64_t ticks, double tick) { return std::round(static_cast<double>(ticks) * tick * 1e8) / 1e8; }

// Treats NaN, infinity, zero or a negative price as no price at all.
bool Known(double price) { return std::isfinite(price) && price > 0; }

// The time of day at UTC+8 as HHMMSS.
int32_t ChinaTimeOfDay(int64_t now_ns) {
  // For example, 21:30:05 at UTC+8 becomes 213005.
  const calendar::CalendarFields fields = calendar::ToCalendarFields(now_ns, 8);
  return fields.hour * 10000 + fields.minute * 100 + fields.second;
}

// Uses %g so that 5 prints as "5" and 2.5 as "2.5" in the pause text.
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// The offset of one order of `volume` hands in `direction`: closing the opposite side when its free hands
// cover the whole order (today's first where they are kept apart), else opening. Takes the hands it closes.
int32_t CloseFirstOffset(const std::string& exchange_id, PositionHands& hands, int32_t direction, int32_t volume) {
  // A buy closes short hands and a sell closes long ones.
  SideHands& opposite = direction == future::kBuy ? hands.short_side : hands.long_side;
  // Without separate close-today, one close may mix both kinds, historic first: volume 3 with
  // free_his 1 and free_today 5 takes 1 and 2, leaving 0 and 3.
  if (!HasCloseToday(exchange_id)) {
    if (opposite.free_today + opposite.free_his < volume) return future::kOpen;
    const int32_t from_his = std::min(volume, opposite.free_his);
    opposite.free_his -= from_his;
    opposite.free_today -= volume - from_his;
    return future::kClose;
  }
  // With today kept apart, the whole order must fit one kind: free_today 2 and free_his 2 give
  // kOpen for volume 3.
  if (opposite.free_today >= volume) {
    opposite.free_today -= volume;
    return future::kCloseToday;
  }
  if (opposite.free_his >= volume) {
    opposite.free_his -= volume;
    return future::kClose;
  }
  return future::kOpen;
}

// Takes the text before the first '.'; a symbol without one is returned whole.
std::string ExchangeOf(const std::string& symbol) { return symbol.substr(0, symbol.find('.')); }

}  // namespace

// Holds the api object weakly; Setup locks it and fails when it is gone.
StandinMarketMakerStrategy::StandinMarketMakerStrategy(std::weak_ptr<VxApi> api) : api_(std::move(api)) {
  // The documented defaults of the two limits the module does not set itself.
  spread_limit = 100;
  price_limit = 1;
}

void StandinMarketMakerStrategy::RunStep() {
  // Nothing to add: the strategy steps in every pass of the api object on its own.
}

// Refuses any key without a connected login state. A success still reports a pause until the
// quoting parameters are set.
void StandinMarketMakerStrategy::Setup(const std::string& account_key) {
  const auto api = api_.lock();
  const auto login = api ? api->GetNodeDb()->GetNode<future::LoginState>(account_key) : nullptr;
  if (!login || !login->current || !login->current->connected) {
    running = false;
    status_msg = "做市账户不是已登录的期货账户: " + account_key;
    return;
  }
  key_ = account_key;
  // Sorts before every trade key of this account, so the first upper_bound in FollowFills starts
  // at its first trade.
  last_trade_key_ = key_ + "|";
  running = true;
  status_msg = "暂停: 做市参数未设置";
}

void StandinMarketMakerStrategy::Stop(const std::string& reason) {
  running = false;
  status_msg = reason.empty() ? std::string("已停止") : "已停止: " + reason;
}

void StandinMarketMakerStrategy::StopAfterRefusal(const std::string& text) {
  running = false;
  status_msg = "已停止: 报单失败, " + text;
}

std::string StandinMarketMakerStrategy::Symbol() const {
  return quote && quote->current ? quote->current->symbol : std::string();
}

// A hedge id without an exchange takes the quoted symbol's: quoting "X.a1" with hedge "b1" gives
// "X.b1".
std::string StandinMarketMakerStrategy::HedgeSymbol() const {
  if (hedge_instrument_id.empty()) return Symbol();
  if (hedge_instrument_id.find('.') != std::string::npos) return hedge_instrument_id;
  return ExchangeOf(Symbol()) + "." + hedge_instrument_id;
}

// Adds nothing before Setup, so the strategy's symbols are fed only once it has an account.
void StandinMarketMakerStrategy::CollectFedSymbols(std::set<std::string>& symbols) const {
  if (key_.empty()) return;
  if (const std::string symbol = Symbol(); !symbol.empty()) symbols.insert(symbol);
  if (run_hedge) {
    if (const std::string symbol = HedgeSymbol(); !symbol.empty()) symbols.insert(symbol);
  }
}

bool StandinMarketMakerStrategy::Step(EngineContext& context, CommandSink& commands) {
  if (key_.empty()) return false;  // never set up
  bool acted = false;
  // A refusal stops the strategy, which counts as acting.
  if (!CollectAnswers(acted)) acted = true;
  if (!unanswered_.empty()) return acted;
  const NodeDb& db = context.Db();
  // Drops an order once its record is missing or no longer alive.
  const auto drop_finished = [&] {
    std::erase_if(orders_, [&](const OwnOrder& order) {
      const auto record = CurrentOrder(db, key_, order.order_id);
      return !record || record->status != future::kOrderAlive;
    });
  };
  drop_finished();
  acted = FollowFills(context, commands) || acted;
  // Once stopped, hedge orders are cancelled too.
  if (!running) {
    acted = CancelOrders(commands, true) || acted;
    drop_finished();
    return acted;
  }
  const std::string before = status_msg;
  const auto instrument = context.Instrument(Symbol());
  const std::string pause = PauseReason(context, instrument.get());
  if (!pause.empty()) {
    status_msg = pause;
    // A pause cancels only the quotes; hedge orders stay working.
    acted = CancelOrders(commands, false) || acted;
    drop_finished();
  } else {
    status_msg = kRunningText;
    acted = KeepQuotes(context, commands, WantedQuotes(*instrument)) || acted;
  }
  // A changed status alone also counts as acting.
  return acted || status_msg != before;
}

bool StandinMarketMakerStrategy::CollectAnswers(bool& acted) {
  bool refused = false;
  for (auto it = unanswered_.begin(); it != unanswered_.end();) {
    if (it->command->status != kCommandFinished) {
      ++it;
      continue;
    }
    const Unanswered answered = *it;
    it = unanswered_.erase(it);
    acted = true;
    // Only an insert answer records an order; a finished cancel just leaves the queue.
    if (answered.command->command_id != future::InsertOrder::kId) continue;
    const auto& insert = static_cast<const future::InsertOrder&>(*answered.command);
    if (insert.error_code != 0) {
      StopAfterRefusal(insert.error_text);
      refused = true;
      continue;
    }
    // roles_ keeps the role after the order is dropped, so fills arriving later are still routed.
    roles_[insert.order_id] = answered.role;
    orders_.push_back({insert.order_id, answered.role, insert.limit_price, insert.volume, false});
  }
  return !refused;
}

bool StandinMarketMakerStrategy::FollowFills(EngineContext& context, CommandSink& commands) {
  struct Fill {
    int32_t direction;
    int32_t volume;
    double price;
  };
  std::vector<Fill> fills;
  const auto& trades = context.Db().first_store()->table<future::Trade>();
  const std::string prefix = key_ + "|";
  // The cursor advances past every trade, including hedge fills and empty records, so each trade
  // is looked at once; the loop stops at the first key outside this account's prefix.
  for (auto it = trades.upper_bound(last_trade_key_); it != trades.end() && it->first.starts_with(prefix); ++it) {
    last_trade_key_ = it->first;
    const auto& trade = it->second->current;
    if (!trade) continue;
    const auto role = roles_.find(trade->order_id);
    if (role == roles_.end() || role->second == Role::kHedge) continue;
    fills.push_back({trade->direction, trade->volume, trade->price});
  }
  if (fills.empty()) return false;
  // Any quote fill restarts the pause window, even when hedging is off.
  last_fill_ns_ = context.Now();
  if (!run_hedge) return false;

  const std::string symbol = HedgeSymbol();
  const auto hedged = context.Instrument(symbol);
  const auto quoted = context.Instrument(Symbol());
  // Takes the hedge's tick, else the quoted one's; with neither, the hedge price gets no
  // adjustment.
  const double tick = hedged && hedged->price_tick > 0 ? hedged->price_tick
                      : quoted && quoted->price_tick > 0 ? quoted->price_tick
                                                          : 0.0;
  // Read once and consumed fill by fill, so two fills cannot both close the same hands.
  PositionHands hands = ReadHands(context.Db(), key_, 0, symbol);
  for (const Fill& fill : fills) {
    // Hedges the opposite way: a quote buy of 2 at 100.0 with adjust 2 and tick 0.5 sells 2 at
    // 99.0.
    const int32_t direction = fill.direction == future::kBuy ? future::kSell : future::kBuy;
    // Adjusting towards a fill: a buy pays more, a sell asks less.
    const double adjust = hedge_order_max_price_adjust * tick * (direction == future::kBuy ? 1.0 : -1.0);
    LimitOrder order{symbol, direction, CloseFirstOffset(ExchangeOf(symbol), hands, direction, fill.volume),
                     fill.volume, std::round((fill.price + adjust) * 1e8) / 1e8};
    // A refused hedge stops the strategy, so the remaining fills are not hedged.
    if (!Send(commands, Role::kHedge, order)) break;
  }
  return true;
}

// Checks run in order and the first reason that holds is returned.
std::string StandinMarketMakerStrategy::PauseReason(EngineContext& context, const md::Instrument* instrument) const {
  if (!instrument || quote_spread <= 0 || quote_volume <= 0 || time_range.empty() || !(instrument->price_tick > 0)) {
    return "暂停: 做市参数未设置";
  }
  const int32_t now = ChinaTimeOfDay(context.Now());
  // Night periods after midnight are written past 24 hours.
  const auto inside = [this](int32_t time_of_day) {
    // time_range maps a start time to whether quoting is on from then; the entry at or before the
    // time decides.
    auto it = time_range.upper_bound(time_of_day);
    return it != time_range.begin() && std::prev(it)->second;
  };
  // At 01:30:00 the time is also tried as 253000, to match night periods written past 24 hours.
  if (!inside(now) && !inside(now + 240000)) return "暂停: 当前时间不在做市时间段内";
  const double bid = instrument->bid_price1;
  const double ask = instrument->ask_price1;
  if (!Known(bid) || !Known(ask)) return "暂停: 单边市场";
  const double tick = instrument->price_tick;
  constexpr double kTickSlack = 1e-6;
  // Measures the spread in ticks: bid 100 and ask 103 with tick 0.5 give 6. The slack stops float
  // error from pausing exactly at the limit.
  if ((ask - bid) / tick > spread_limit + kTickSlack) return "暂停: 盘口价差超过阈值";
  if ((Known(instrument->upper_limit) && (instrument->upper_limit - ask) / tick <= price_limit + kTickSlack) ||
      (Known(instrument->lower_limit) && (bid - instrument->lower_limit) / tick <= price_limit + kTickSlack)) {
    return "暂停: 价格接近涨跌停板";
  }
  const NodeDb& db = context.Db();
  const std::string symbol = Symbol();
  if (std::abs(ReadHands(db, key_, 0, symbol).Net()) > net_position_limit) return "暂停: 净持仓超过阈值";
  const auto position = db.GetNode<future::Position>(PositionKeyOf(key_, 0, symbol));
  if (position && position->current &&
      -(position->current->long_a.close_profit + position->current->short_a.close_profit) > close_profit_limit) {
    return "暂停: 平仓亏损超过阈值";
  }
  // Pauses until pause_seconds_when_trade have passed since the last quote fill.
  if (pause_seconds_when_trade > 0 && last_fill_ns_ &&
      static_cast<double>(context.Now() - *last_fill_ns_) < pause_seconds_when_trade * kNanosPerSecond) {
    return "暂停: 报单成交, 暂停 " + SecondsText(pause_seconds_when_trade) + " 秒";
  }
  return {};
}

std::vector<StandinMarketMakerStrategy::Quote> StandinMarketMakerStrategy::WantedQuotes(
    const md::Instrument& instrument) const {
  const double tick = instrument.price_tick;
  // Works in whole ticks so the centring below is exact.
  const int64_t bid = std::llround(instrument.bid_price1 / tick);
  const int64_t ask = std::llround(instrument.ask_price1 / tick);
  std::vector<Quote> wanted;
  const auto level = [&](int32_t spread, int32_t volume, Role bid_role, Role ask_role) {
    // Centres the pair on the market: bid 200 and ask 203 ticks with spread 2 give 200 and 202.
    int64_t bid_ticks = FloorDiv(bid + ask - spread, 2);
    int64_t ask_ticks = bid_ticks + spread;
    // A thin side below its minimum volume is quoted one tick further out.
    if (bid_min_volume > 0 && instrument.bid_volume1 < bid_min_volume) --bid_ticks;
    if (ask_min_volume > 0 && instrument.ask_volume1 < ask_min_volume) ++ask_ticks;
    wanted.push_back({bid_role, future::kBuy, TicksToPrice(bid_ticks, tick), volume});
    wanted.push_back({ask_role, future::kSell, TicksToPrice(ask_ticks, tick), volume});
  };
  level(quote_spread, quote_volume, Role::kBid, Role::kAsk);
  if (quote_spread_2 > 0 && quote_volume_2 > 0) level(quote_spread_2, quote_volume_2, Role::kBid2, Role::kAsk2);
  return wanted;
}

bool StandinMarketMakerStrategy::CancelOrders(CommandSink& commands, bool everything) {
  bool acted = false;
  for (OwnOrder& order : orders_) {
    if (order.cancel_sent || (!everything && order.role == Role::kHedge)) continue;
    const auto sent = SendCancel(commands, key_, order.order_id);
    order.cancel_sent = true;
    acted = true;
    // A cancel that finished at once needs no answer; otherwise Step waits for it.
    if (sent->status != kCommandFinished) unanswered_.push_back({sent, order.role});
  }
  return acted;
}

bool StandinMarketMakerStrategy::KeepQuotes(EngineContext& context, CommandSink& commands,
                                            const std::vector<Quote>& wanted) {
  bool acted = false;
  std::set<Role> resting;
  for (OwnOrder& order : orders_) {
    if (order.role == Role::kHedge || order.cancel_sent) continue;
    const auto match = std::find_if(wanted.begin(), wanted.end(), [&](const Quote& q) { return q.role == order.role; });
    // Only the first order of a role can stay; another with the same role is cancelled.
    const bool right = match != wanted.end() && SamePrice(match->price, order.price) &&
                       match->volume == order.volume && !resting.contains(order.role);
    if (right) {
      resting.insert(order.role);
      continue;
    }
    const auto sent = SendCancel(commands, key_, order.order_id);
    order.cancel_sent = true;
    acted = true;
    if (sent->status != kCommandFinished) unanswered_.push_back({sent, order.role});
  }
  // A stale quote goes first: its replacement waits until the cancel is through.
  if (!unanswered_.empty()) return acted;
  const NodeDb& db = context.Db();
  // Prunes the cancelled and finished orders before the replacements are sent.
  std::erase_if(orders_, [&](const OwnOrder& order) {
    const auto record = CurrentOrder(db, key_, order.order_id);
    return !record || record->status != future::kOrderAlive;
  });
  const std::string symbol = Symbol();
  // Read once and consumed across all quotes, so a bid and an ask cannot close the same hands.
  PositionHands hands = ReadHands(db, key_, 0, symbol);
  for (const Quote& quote_wanted : wanted) {
    if (resting.contains(quote_wanted.role)) continue;
    const LimitOrder order{symbol, quote_wanted.direction,
                           CloseFirstOffset(ExchangeOf(symbol), hands, quote_wanted.direction, quote_wanted.volume),
                           quote_wanted.volume, quote_wanted.price};
    acted = true;
    // After a refusal the strategy is stopped and the remaining quotes are not sent.
    if (!Send(commands, quote_wanted.role, order)) break;
  }
  return acted;
}

// Returns false only on a refusal. A pending command goes to unanswered_, and an accepted one is
// recorded at once.
bool StandinMarketMakerStrategy::Send(CommandSink& commands, Role role, const LimitOrder& order) {
  const auto sent = SendLimitOrder(commands, key_, 0, order);
  if (sent->status != kCommandFinished) {
    unanswered_.push_back({sent, role});
    return true;
  }
  if (sent->error_code != 0) {
    StopAfterRefusal(sent->error_text);
    return false;
  }
  roles_[sent->order_id] = role;
  orders_.push_back({sent->order_id, role, order.price, order.volume, false});
  return true;
}

}  // namespace pxlib::standin

namespace pxlib::extension {

// Attaches the strategy to the api object, which then steps it in every pass.
std::shared_ptr<MarketMakerStrategy> MarketMakerStrategy::Create(std::shared_ptr<VxApi> api) {
  auto strategy = std::make_shared<standin::StandinMarketMakerStrategy>(api);
  standin::AttachExtension(api, strategy);
  return strategy;
}

}  // namespace pxlib::extension
