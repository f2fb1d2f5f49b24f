/*
 * Runs simulated stock accounts: an account opens at its first login, and each order is checked
 * and then either refused or accepted as ALIVE, with its money or shares reserved. `Match` fills
 * each ALIVE order in full at the opposite best quote, and `Settle` ends the day. The account
 * books, orders, positions, the ALIVE set and the per-symbol uses are shared state, and every
 * change to them marks a dirty set or appends a trade or notice. `TakeChanges` drains all of
 * these, so callers feed quotes, insert orders, call `Match`, then take the changes.
 */
#include "pxlib/securities_engine.h"

#include <algorithm>
#include <cmath>

#include "pxlib/eight_digits.h"
#include "pxlib/order_notices.h"
#include "pxlib/order_refusals.h"

namespace pxlib::standin {
namespace {

// The securities position key: account key, "|", symbol.
std::string StockPositionKeyOf(const std::string& key, const std::string& symbol) { return key + "|" + symbol; }

// Whether a fill of `volume` shares keeps the position's counts (held, bought or sold today) in 32 bits.
bool VolumesFit(const std::map<std::string, StockPositionState>& positions, const std::string& position_key,
                int32_t direction, int32_t volume) {
  // With no position yet there is no count to overflow, so any volume fits.
  const auto held = positions.find(position_key);
  if (held == positions.end()) return true;
  const StockPositionState& position = held->second;
  // A buy raises both the held count and today's bought count, while a sell only grows today's
  // sold count.
  if (direction == security::kBuy) {
    return HandsFit(position.volume, volume) && HandsFit(position.buy_volume_today, volume);
  }
  return HandsFit(position.sell_volume_today, volume);
}

}  // namespace

// The fee has a floor of 5: an amount of 10000 gives 0.0003 × 10000 = 3, so the fee is 5, while
// 100000 gives 30.
double SecuritiesEngine::Fee(double amount) { return std::max(5.0, 0.0003 * amount); }

void SecuritiesEngine::Login(const std::string& key, double balance, bool ready) {
  // `try_emplace` keeps the cash of an account that already exists, so `balance` only counts at
  // the first login.
  auto [it, opened] = accounts_.try_emplace(key);
  if (opened) {
    it->second.cash = balance;
    it->second.login.key = key;
  }
  it->second.login.connected = true;
  it->second.login.ready = ready;
  dirty_logins_.Mark(key);
  dirty_funds_.Mark(key);
}

bool SecuritiesEngine::IsLoggedIn(const std::string& key) const {
  auto it = accounts_.find(key);
  return it != accounts_.end() && it->second.login.connected;
}

// This counts every entry in `accounts_`, whatever its connected flag.
std::string SecuritiesEngine::SoleAccount() const { return accounts_.size() == 1 ? accounts_.begin()->first : ""; }

void SecuritiesEngine::UpdateQuote(const std::string& symbol, const QuoteState& quote) {
  quotes_[symbol] = quote;
  for (PositionEntry* entry : uses_.PositionsOf(symbol)) {
    StockPositionState& position = entry->second;
    // A NaN never equals itself, so while the last price is NaN every quote counts as a change.
    if (position.last_price == quote.last_price) continue;
    position.last_price = quote.last_price;
    Revalue(position);
    dirty_positions_.Mark(entry);
    // The owner's funds are marked too, because `Funds` sums the positions' market values and
    // profits.
    dirty_funds_.Mark(position.key);
  }
}

// `entry` must be a node of `orders_`, since `alive_` keeps it. Its account must already exist,
// because `at` throws otherwise.
void SecuritiesEngine::AddAlive(OrderMap::value_type& entry) {
  const StockOrderState& order = entry.second;
  alive_.Add(entry);
  AccountBook& book = accounts_.at(order.key);
  book.buy_frozen_balance.Add(order.frozen_balance);
  book.buy_frozen_fee.Add(order.frozen_fee);
  uses_.AddAliveOrder(order.Symbol());
}

void SecuritiesEngine::RemoveAlive(const std::string& order_key, const StockOrderState& order) {
  const auto entry = orders_.find(order_key);
  // A second call for the same order, or a call for an order that never went ALIVE, returns here,
  // so frozen sums are subtracted once only.
  if (entry == orders_.end() || !alive_.Remove(*entry)) return;
  AccountBook& book = accounts_.at(order.key);
  book.buy_frozen_balance.Subtract(order.frozen_balance);
  book.buy_frozen_fee.Subtract(order.frozen_fee);
  uses_.RemoveAliveOrder(order.Symbol());
}

TradeOutcome SecuritiesEngine::InsertOrder(const std::string& key, const StockOrderRequest& request, int64_t now,
                                           uint64_t run, std::string* order_id) {
  // The sequence moves on even for refused orders, so ids can have gaps. The id is handed out
  // before any check, so the caller learns it for a refusal too.
  ++order_sequence_;
  const std::string id = "PX" + Digits8(order_sequence_);
  if (order_id) *order_id = id;
  const std::string symbol = request.exchange_id + "." + request.instrument_id;

  // Refusals that leave no record, in this order.
  if (auto refused = RefuseLoggedOut(key, IsLoggedIn(key))) return *refused;
  if (auto refused = RefuseDirection(request.direction)) return *refused;
  if (auto refused = RefuseVolume(request.volume)) return *refused;
  const bool market = request.price_type == security::kPriceMarket;
  if (auto refused = RefuseLimitPrice(!market, request.limit_price)) return *refused;
  const auto quote = quotes_.find(symbol);
  if (auto refused = RefuseInstrument(symbol, quote == quotes_.end() ? nullptr : &quote->second, md::kClassStock,
                                      market, request.volume)) {
    return *refused;
  }

  StockOrderState order;
  order.key = key;
  order.order_id = id;
  order.exchange_id = request.exchange_id;
  order.instrument_id = request.instrument_id;
  order.direction = request.direction;
  order.price_type = request.price_type;
  // A market order keeps a NaN limit, and `RestingOrders::PlaceOf` places it by its market flag
  // instead.
  order.limit_price = market ? kNaN : request.limit_price;
  order.volume_orign = order.volume_left = request.volume;
  order.insert_date_time = now;
  order.insert_run = run;

  // From here on, refusals are filed as finished orders and come with a notice.
  if (!VolumesFit(positions_, StockPositionKeyOf(key, symbol), request.direction, request.volume)) {
    return RefuseWithRecord(std::move(order), "持仓数量超出上限");
  }
  if (request.direction == security::kBuy) {
    // For example, a limit buy of 1000 shares at 10.0 freezes 10000 plus a fee of 5, and needs
    // 10005 available. A non-finite market ask freezes an amount of 0 and only the fee of 5.
    const double price = market ? quote->second.ask_price1 : request.limit_price;
    const double amount = std::isfinite(price) ? price * request.volume : 0.0;
    order.frozen_balance = amount;
    order.frozen_fee = Fee(amount);
    if (amount + order.frozen_fee > Funds(key).available) return RefuseWithRecord(std::move(order), "可用资金不足");
  } else {
    auto held = positions_.find(StockPositionKeyOf(key, symbol));
    // Shares already frozen by this account's resting sells are not free, so two sells cannot
    // spend the same shares.
    const int32_t free = held == positions_.end() ? 0 : held->second.volume - held->second.frozen;
    if (request.volume > free) return RefuseWithRecord(std::move(order), "可卖数量不足");
    // The shares stay frozen until `Fill` or `Finish` releases them.
    held->second.frozen += request.volume;
    dirty_positions_.Mark(&*held);
  }
  order.status = security::kOrderAlive;
  order.status_msg = "报单已提交";
  const std::string order_key = OrderKeyOf(key, id);
  dirty_orders_.Mark(order_key);
  dirty_funds_.Mark(key);
  // `std::map` nodes never move, so the entry handed to `alive_` stays valid as other orders are
  // added.
  AddAlive(*orders_.insert_or_assign(order_key, std::move(order)).first);
  return {};
}

// A refused order holds nothing and never joins `alive_`, so no frozen sum or symbol count
// changes.
TradeOutcome SecuritiesEngine::RefuseWithRecord(StockOrderState order, std::string text) {
  order.status = security::kOrderFinished;
  order.status_msg = text;
  order.frozen_balance = order.frozen_fee = 0;
  new_notices_.push_back({order.key, RefusalNotice(order.order_id, order.Symbol(), text)});
  dirty_orders_.Mark(OrderKeyOf(order.key, order.order_id));
  orders_[OrderKeyOf(order.key, order.order_id)] = std::move(order);
  return {kBusinessRefusal, std::move(text)};
}

TradeOutcome SecuritiesEngine::CancelOrder(const std::string& key, const std::string& order_id) {
  return CancelAliveOrder(orders_, key, order_id,
                          [this](StockOrderState& order, const char* text) { Finish(order, text); });
}

// Only the unfilled `volume_left` of a sell is still frozen, so only that much is released.
void SecuritiesEngine::Finish(StockOrderState& order, std::string message) {
  if (order.direction == security::kSell) {
    auto held = positions_.find(StockPositionKeyOf(order.key, order.Symbol()));
    if (held != positions_.end()) {
      held->second.frozen -= order.volume_left;
      dirty_positions_.Mark(&*held);
    }
  }
  const std::string order_key = OrderKeyOf(order.key, order.order_id);
  // This must run before the frozen amounts are zeroed, because it subtracts the order's own
  // frozen balance and fee.
  RemoveAlive(order_key, order);
  order.frozen_balance = order.frozen_fee = 0;
  order.status = security::kOrderFinished;
  order.status_msg = std::move(message);
  dirty_orders_.Mark(order_key);
  dirty_funds_.Mark(order.key);
}

void SecuritiesEngine::Match(uint64_t run, int64_t now) {
  // Each symbol gets a pair of (ask, bid), or two NaNs when the symbol has no quote.
  const auto best = [this](const std::string& symbol) {
    const auto quote = quotes_.find(symbol);
    return quote == quotes_.end() ? std::make_pair(kNaN, kNaN)
                                  : std::make_pair(quote->second.ask_price1, quote->second.bid_price1);
  };
  alive_.Match(run, best, [&](StockOrderState& order) {
    auto quote = quotes_.find(order.Symbol());
    double price = kNaN;
    if (quote != quotes_.end()) {
      const double best = order.direction == security::kBuy ? quote->second.ask_price1 : quote->second.bid_price1;
      // A buy crosses when the ask is at or below its limit, and a sell when the bid is at or
      // above it. Comparisons with NaN are false, so a missing side never crosses a limit order.
      const bool crosses = order.IsMarket() ||
                           (order.direction == security::kBuy ? best <= order.limit_price : best >= order.limit_price);
      if (std::isfinite(best) && crosses) price = best;
    }
    if (std::isfinite(price)) {
      Fill(order, price, now);
    } else if (order.IsMarket()) {
      Finish(order, "已撤单: 市价委托无对手价");
    }
  });
}

void SecuritiesEngine::Fill(StockOrderState& order, double price, int64_t now) {
  if (!VolumesFit(positions_, StockPositionKeyOf(order.key, order.Symbol()), order.direction, order.volume_left)) {
    // Orders accepted one by one may together pass what the position's counts can hold.
    Finish(order, "持仓数量超出上限");
    return;
  }
  // The whole remaining volume fills at one price. For example, buying 1000 at 10.0 gives an
  // amount of 10000 and a fee of 5, so cash drops by 10005 and cost rises by 10005.
  const int32_t volume = order.volume_left;
  const double amount = price * volume;
  const double fee = Fee(amount);
  AccountBook& book = accounts_.at(order.key);
  // The first fill creates the position. `book.positions` and `uses_` keep pointers to the node,
  // which stay valid because map nodes never move.
  auto [it, created] = positions_.try_emplace(StockPositionKeyOf(order.key, order.Symbol()));
  StockPositionState& position = it->second;
  if (created) {
    position.key = order.key;
    position.exchange_id = order.exchange_id;
    position.instrument_id = order.instrument_id;
    book.positions.emplace(it->first, &position);
    uses_.AddPosition(order.Symbol(), &*it);
    auto quote = quotes_.find(order.Symbol());
    if (quote != quotes_.end()) {
      position.last_price = quote->second.last_price;
      position.create_date = quote->second.trading_day;
    }
  }
  if (order.direction == security::kBuy) {
    book.cash -= amount + fee;
    book.buy_balance_today += amount;
    book.buy_fee_today += fee;
    position.volume += volume;
    position.cost += amount + fee;
    position.buy_volume_today += volume;
    position.buy_balance_today += amount;
    position.buy_fee_today += fee;
  } else {
    // A sell realises profit against the average cost. For example, with 1000 shares costing
    // 10005, selling 400 at 12 gives 4800 − 5 − 10.005 × 400 = 793, and the cost left is 6003.
    const double cost_per_share = position.volume > 0 ? position.cost / position.volume : 0.0;
    const double profit = amount - fee - cost_per_share * volume;
    book.cash += amount - fee;
    book.sell_balance_today += amount;
    book.sell_fee_today += fee;
    book.real_profit_today += profit;
    // This releases the shares that were frozen when the sell was accepted.
    position.frozen -= volume;
    position.volume -= volume;
    // The history count is capped so that it never exceeds the shares held.
    position.volume_his = std::min(position.volume_his, position.volume);
    position.cost -= cost_per_share * volume;
    // An emptied position drops any cost left over from rounding the average.
    if (position.volume == 0) position.cost = 0;
    position.sell_volume_today += volume;
    position.sell_balance_today += amount;
    position.sell_fee_today += fee;
    position.real_profit_today += profit;
  }
  Revalue(position);
  dirty_positions_.Mark(&*it);

  StockTradeState trade;
  trade.key = order.key;
  trade.trade_id = "TR" + Digits8(++trade_sequence_);
  trade.order_id = order.order_id;
  trade.exchange_id = order.exchange_id;
  trade.instrument_id = order.instrument_id;
  trade.direction = order.direction;
  trade.volume = volume;
  trade.price = price;
  trade.fee = fee;
  trade.trade_date_time = now;
  new_notices_.push_back({order.key, FillNotice(order.order_id, order.Symbol(),
                                                 order.direction == security::kBuy ? "买入" : "卖出", volume, "股",
                                                 price)});
  new_trades_.push_back(std::move(trade));

  const std::string order_key = OrderKeyOf(order.key, order.order_id);
  // The order leaves the ALIVE set before its frozen amounts are zeroed, for the same reason as in
  // `Finish`.
  RemoveAlive(order_key, order);
  order.volume_left = 0;
  order.frozen_balance = order.frozen_fee = 0;
  order.status = security::kOrderFinished;
  order.status_msg = "全部成交";
  dirty_orders_.Mark(order_key);
  dirty_funds_.Mark(order.key);
}

void SecuritiesEngine::Revalue(StockPositionState& position) const {
  // A NaN last price values the shares at 0. Holding profit is market value minus cost, and 0 when
  // no shares are held.
  const double last = std::isfinite(position.last_price) ? position.last_price : 0.0;
  position.market_value = last * position.volume;
  position.hold_profit = position.volume > 0 ? position.market_value - position.cost : 0.0;
}

void SecuritiesEngine::Settle(const std::string& trading_day) {
  (void)trading_day;
  // ALIVE orders are finished first, so their frozen shares and money are released before the
  // daily counters reset.
  alive_.FinishAtDayEnd([this](StockOrderState& order, const char* text) { Finish(order, text); });
  for (auto& [key, book] : accounts_) {
    book.buy_balance_today = book.buy_fee_today = book.sell_balance_today = book.sell_fee_today = 0;
    book.real_profit_today = 0;
    dirty_funds_.Mark(key);
  }
  for (PositionEntry& entry : positions_) {
    StockPositionState& position = entry.second;
    // Every share held at day end becomes history, and every position is marked whether or not it
    // changed.
    position.volume_his = position.volume;
    position.buy_volume_today = position.sell_volume_today = 0;
    position.buy_balance_today = position.buy_fee_today = 0;
    position.sell_balance_today = position.sell_fee_today = 0;
    position.real_profit_today = 0;
    dirty_positions_.Mark(&entry);
  }
}

void SecuritiesEngine::CollectSymbols(std::set<std::string>& symbols) const {
  // Only symbols with ALIVE orders or held shares are added, so a position sold down to zero no
  // longer counts.
  ForEachFedSymbol([&](const std::string& symbol) { symbols.insert(symbol); });
}

StockFundsState SecuritiesEngine::Funds(const std::string& key) const {
  StockFundsState funds;
  funds.key = key;
  auto account = accounts_.find(key);
  // An unknown account gives zeroed funds that carry only its key.
  if (account == accounts_.end()) return funds;
  const AccountBook& book = account->second;
  funds.buy_frozen_balance = book.buy_frozen_balance.Value();
  funds.buy_frozen_fee = book.buy_frozen_fee.Value();
  for (const auto& [position_key, position] : book.positions) {
    funds.market_value += position->market_value;
    funds.cost += position->cost;
    funds.hold_profit += position->hold_profit;
  }
  // Cash still includes frozen money, so frozen money is taken off here. For example, cash of
  // 100000 with 10000 + 5 frozen leaves 89995 available, while the asset still counts the whole
  // 100000.
  funds.available = book.cash - funds.buy_frozen_balance - funds.buy_frozen_fee;
  funds.buy_balance_today = book.buy_balance_today;
  funds.buy_fee_today = book.buy_fee_today;
  funds.sell_balance_today = book.sell_balance_today;
  funds.sell_fee_today = book.sell_fee_today;
  funds.real_profit_today = book.real_profit_today;
  funds.asset = book.cash + funds.market_value;
  return funds;
}

const StockPositionState* SecuritiesEngine::FindPosition(const std::string& key, const std::string& symbol) const {
  auto it = positions_.find(StockPositionKeyOf(key, symbol));
  return it == positions_.end() ? nullptr : &it->second;
}

const StockOrderState* SecuritiesEngine::FindOrder(const std::string& key, const std::string& order_id) const {
  auto it = orders_.find(OrderKeyOf(key, order_id));
  return it == orders_.end() ? nullptr : &it->second;
}

bool SecuritiesEngine::HasChanges() const {
  return !dirty_logins_.empty() || !dirty_orders_.empty() || !dirty_positions_.empty() || !dirty_funds_.empty() ||
         !new_trades_.empty() || !new_notices_.empty();
}

StockChanges SecuritiesEngine::TakeChanges() {
  StockChanges changes;
  TakeChanges(changes);
  return changes;
}

void SecuritiesEngine::TakeChanges(StockChanges& changes) {
  // The lists are cleared first, so each swap below hands the engine back an empty vector that
  // keeps its room.
  changes.clear();
  // Logins and funds are read at take time, so they show the latest state however often the key
  // was marked.
  dirty_logins_.TakeEach([&](const std::string& key) { changes.logins.push_back(accounts_.at(key).login); });
  dirty_orders_.TakeStates(orders_, changes.orders);
  dirty_positions_.TakeEach([&](const PositionEntry* entry) { changes.positions.push_back(entry->second); });
  dirty_funds_.TakeEach([&](const std::string& key) { changes.funds.push_back(Funds(key)); });
  changes.trades.swap(new_trades_);
  changes.notices.swap(new_notices_);
}

}  // namespace pxlib::standin
