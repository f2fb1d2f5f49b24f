// The securities engine behind the identity's simulated securities accounts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pxlib/alive_orders.h"
#include "pxlib/change_lists.h"
#include "pxlib/dirty_keys.h"
#include "pxlib/exact_sum.h"
#include "pxlib/trading_model.h"
#include "pxlib/symbol_uses.h"

namespace pxlib::standin {

/// A new securities order as the insert command carries it.
struct StockOrderRequest {
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = security::kInvalidDirection;
  int32_t price_type = security::kPriceUnset;  // anything but a market price is a limit
  int32_t volume = 0;
  double limit_price = kNaN;
};

/// Funds of one securities account ("key|CNY").
struct StockFundsState {
  std::string key;
  double available = 0;
  double buy_frozen_balance = 0;
  double buy_frozen_fee = 0;
  double buy_balance_today = 0;
  double buy_fee_today = 0;
  double sell_balance_today = 0;
  double sell_fee_today = 0;
  double market_value = 0;
  double cost = 0;
  double hold_profit = 0;
  double real_profit_today = 0;
  double asset = 0;
};

/// One securities position ("key|symbol").
struct StockPositionState {
  std::string key;
  std::string exchange_id;
  std::string instrument_id;
  std::string create_date;
  int32_t volume = 0;
  int32_t volume_his = 0;
  int32_t frozen = 0;
  int32_t buy_volume_today = 0;
  double buy_balance_today = 0;
  double buy_fee_today = 0;
  int32_t sell_volume_today = 0;
  double sell_balance_today = 0;
  double sell_fee_today = 0;
  double cost = 0;  // what the held shares cost, fees included
  double last_price = kNaN;
  double market_value = 0;
  double hold_profit = 0;
  double real_profit_today = 0;

  std::string Symbol() const { return exchange_id + "." + instrument_id; }
};

/// One securities order ("key|order id").
struct StockOrderState {
  std::string key;
  std::string order_id;
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = security::kBuy;
  int32_t price_type = security::kPriceUnset;
  double limit_price = kNaN;
  int32_t volume_orign = 0;
  int32_t volume_left = 0;
  int32_t status = security::kOrderAlive;
  std::string status_msg;
  int64_t insert_date_time = 0;
  double frozen_balance = 0;
  double frozen_fee = 0;
  uint64_t insert_run = 0;

  std::string Symbol() const { return exchange_id + "." + instrument_id; }
  bool IsMarket() const { return price_type == security::kPriceMarket; }
};

/// One securities fill (keyed by its trade id).
struct StockTradeState {
  std::string key;
  std::string trade_id;
  std::string order_id;
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = security::kBuy;
  int32_t volume = 0;
  double price = 0;
  double fee = 0;
  int64_t trade_date_time = 0;
};

/// What the securities engine changed since the last `TakeChanges`.
struct StockChanges : ChangeLists<StockChanges> {
  std::vector<LoginStatus> logins;
  std::vector<StockOrderState> orders;
  std::vector<StockTradeState> trades;
  std::vector<StockPositionState> positions;
  std::vector<StockFundsState> funds;
  std::vector<NoticeText> notices;

  /// Tie every list above, for `empty` and `clear`.
  template <class Self>
  static auto Lists(Self& self) {
    return std::tie(self.logins, self.orders, self.trades, self.positions, self.funds, self.notices);
  }
};

/// Match stock orders in full at the opposite best price. Fee: max(5, 0.03 % of the amount); no T+1,
/// lot or trading-hours rule.
class SecuritiesEngine {
 public:
  /// Return the fee of a fill of `amount`.
  static double Fee(double amount);

  /// Log an account in; the first login opens it with `balance`.
  void Login(const std::string& key, double balance, bool ready);
  /// Tell whether an account has logged in.
  bool IsLoggedIn(const std::string& key) const;
  /// Return the single logged-in account key, or "" when there are none or several.
  std::string SoleAccount() const;
  /// Take the latest figures of a symbol and revalue its positions.
  void UpdateQuote(const QuoteState& quote) { UpdateQuote(quote.Symbol(), quote); }
  /// The same, for a caller that has the symbol ("EXCHANGE.instrument" of `quote`) at hand.
  void UpdateQuote(const std::string& symbol, const QuoteState& quote);
  /// Check and accept or refuse an order; `order_id` receives the id given to it.
  TradeOutcome InsertOrder(const std::string& key, const StockOrderRequest& request, int64_t now, uint64_t run,
                           std::string* order_id);
  /// Cancel an ALIVE order.
  TradeOutcome CancelOrder(const std::string& key, const std::string& order_id);
  /// Fill or expire the ALIVE orders accepted before run `run`; what happened shows in `TakeChanges`.
  void Match(uint64_t run, int64_t now);
  /// End the trading day: finish ALIVE orders, today's shares become history.
  void Settle(const std::string& trading_day);
  /// Add every symbol with an ALIVE order or held hands.
  void CollectSymbols(std::set<std::string>& symbols) const;
  /// Call `visit(symbol)` for every symbol with an ALIVE order or a position, with shares or without.
  template <class Visit>
  void ForEachQuotedSymbol(Visit&& visit) const {
    uses_.ForEachUsed(std::forward<Visit>(visit));
  }
  /// Call `visit(symbol)` for every symbol with an ALIVE order or held shares, in symbol order.
  template <class Visit>
  void ForEachFedSymbol(Visit&& visit) const {
    uses_.ForEachFed([](const PositionEntry* entry) { return entry->second.volume > 0; }, std::forward<Visit>(visit));
  }

  /// Return the funds of an account.
  StockFundsState Funds(const std::string& key) const;
  /// Return a position, or null.
  const StockPositionState* FindPosition(const std::string& key, const std::string& symbol) const;
  /// Return an order, or null.
  const StockOrderState* FindOrder(const std::string& key, const std::string& order_id) const;
  /// Tell whether anything changed since the last `TakeChanges`.
  bool HasChanges() const;
  /// Return and forget what changed.
  StockChanges TakeChanges();
  /// The same into `changes`, whose lists are emptied first and keep their room.
  void TakeChanges(StockChanges& changes);

 private:
  struct AccountBook {
    double cash = 0;  // money not spent on shares, frozen money included
    double buy_balance_today = 0;
    double buy_fee_today = 0;
    double sell_balance_today = 0;
    double sell_fee_today = 0;
    double real_profit_today = 0;
    LoginStatus login;
    // What the account's ALIVE orders hold, kept as running sums so that funds never walk the orders; exact
    // sums, so that they read as the sum of what the orders resting now hold, however many came and went.
    ExactSum buy_frozen_balance;
    ExactSum buy_frozen_fee;
    // The account's positions by table key: funds sum them in the order of the whole table.
    std::map<std::string, const StockPositionState*> positions;
  };
  // Where an ALIVE order waits for its match: a market order ends at its first one.
  struct RestingOrders {
    static std::string Symbol(const StockOrderState& order) { return order.Symbol(); }
    static RestingPlace PlaceOf(const StockOrderState& order) {
      return {order.IsMarket(), order.direction == security::kBuy, order.limit_price};
    }
  };
  using OrderMap = std::map<std::string, StockOrderState>;  // key|order id
  using PositionMap = std::map<std::string, StockPositionState>;  // key|symbol
  using PositionEntry = PositionMap::value_type;
  TradeOutcome RefuseWithRecord(StockOrderState order, std::string text);
  void Fill(StockOrderState& order, double price, int64_t now);
  void Finish(StockOrderState& order, std::string message);
  void Revalue(StockPositionState& position) const;
  // Keep the ALIVE orders, what they hold of their accounts' money and the per-symbol counts together.
  void AddAlive(OrderMap::value_type& entry);
  void RemoveAlive(const std::string& order_key, const StockOrderState& order);

  std::map<std::string, AccountBook> accounts_;
  std::map<std::string, QuoteState> quotes_;
  OrderMap orders_;
  PositionMap positions_;
  AliveOrders<StockOrderState, RestingOrders> alive_;    // entries of orders_
  SymbolUses<PositionEntry> uses_;  // positions under every account, and ALIVE orders, by symbol
  uint32_t order_sequence_ = 0;
  uint32_t trade_sequence_ = 0;

  DirtyKeys<std::string> dirty_logins_;
  DirtyKeys<std::string> dirty_orders_;
  DirtyEntries<PositionMap> dirty_positions_;
  DirtyKeys<std::string> dirty_funds_;
  std::vector<StockTradeState> new_trades_;
  std::vector<NoticeText> new_notices_;
};

}  // namespace pxlib::standin
