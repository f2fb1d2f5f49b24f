// The futures matching engine shared by every futures account of one api object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pxlib/account_history.h"
#include "pxlib/alive_orders.h"
#include "pxlib/change_lists.h"
#include "pxlib/dirty_keys.h"
#include "pxlib/exact_sum.h"
#include "pxlib/finished_orders.h"
#include "pxlib/futures_model.h"
#include "pxlib/symbol_uses.h"
#include "pxlib/trading_unit_file.h"

namespace pxlib::standin {

/// What the engine changed since the last `TakeChanges`, as whole new states (never deltas).
struct FuturesChanges : ChangeLists<FuturesChanges> {
  std::vector<LoginStatus> logins;
  std::vector<RateState> rates;
  std::vector<OrderState> orders;
  std::vector<TradeState> trades;
  std::vector<PositionState> positions;
  std::vector<FundsState> funds;
  std::vector<NoticeText> notices;

  /// Tie every list above, for `empty` and `clear`.
  template <class Self>
  static auto Lists(Self& self) {
    return std::tie(self.logins, self.rates, self.orders, self.trades, self.positions, self.funds, self.notices);
  }
};

/// Match futures and options orders of every logged-in account against the latest quotes, keep positions
/// and funds per trading unit, and settle at the trading-day boundary.
///
/// Orders fill in full at the opposite best price, in a run after the one that accepted them; there is no
/// queue, volume or trading-hours check. Money follows
/// balance = pre_balance + deposit − withdraw + close_profit + position_profit + premium − commission and
/// available = balance − margin − frozen figures.
class FuturesEngine {
 public:
  /// Starting balance of a local simulated account and of identity users without a configured balance.
  static constexpr double kDefaultBalance = 10'000'000;
  /// Order ids are this prefix and eight digits.
  static constexpr const char* kOrderIdPrefix = "PX";

  /// Create an engine writing unit data to `units` and history to `history` (both may be null).
  FuturesEngine(TradingUnitFile* units, AccountHistory* history);

  // --- accounts ---------------------------------------------------------------------------------
  /// Log an account in (again): the first login opens its funds with `balance`.
  void Login(const std::string& key, int32_t login_kind, double balance, bool ready);
  /// Tell whether an account has logged in.
  bool IsLoggedIn(const std::string& key) const;
  /// Move money in or out; before the first fill it becomes part of `pre_balance`.
  TradeOutcome TransferMoney(const std::string& key, double amount, bool deposit);
  /// Confirm the settlement statement of a logged-in account.
  TradeOutcome ConfirmSettlement(const std::string& key) const;
  /// Set the per-hand margin (or commission) of an instrument id for an account; NaN clears it.
  TradeOutcome SetRate(const std::string& key, const std::string& instrument_id, bool margin, double rate);
  /// Return the per-hand margin that applies: the rate set, else the instrument's, else 0.
  double MarginPerHand(const std::string& key, const QuoteState& quote) const;
  /// Return the per-hand commission that applies: the rate set, else the instrument's, else 0.
  double CommissionPerHand(const std::string& key, const QuoteState& quote) const;

  // --- market data ------------------------------------------------------------------------------
  /// Take the latest instrument and quote figures of a symbol and revalue its positions.
  void UpdateQuote(const QuoteState& quote) { UpdateQuote(quote.Symbol(), quote); }
  /// The same, for a caller that has the symbol ("EXCHANGE.instrument" of `quote`) at hand.
  void UpdateQuote(const std::string& symbol, const QuoteState& quote);
  /// Return the latest figures of a symbol, or null.
  const QuoteState* FindQuote(const std::string& symbol) const;

  // --- orders -----------------------------------------------------------------------------------
  /// Check and accept or refuse an order; `order_id` receives the id given to it (also when refused).
  TradeOutcome InsertOrder(const std::string& key, const OrderRequest& request, int64_t now, uint64_t run,
                             std::string* order_id);
  /// Cancel an ALIVE order of an account.
  TradeOutcome CancelOrder(const std::string& key, const std::string& order_id);
  /// Fill or expire the ALIVE orders accepted before run `run`; what happened shows in `TakeChanges`.
  void Match(uint64_t run, int64_t now);
  /// Settle the trading day: finish ALIVE orders, write a snapshot, roll today's hands into history.
  void Settle(const std::string& trading_day, int64_t now);
  /// Add every symbol with an ALIVE order or held hands.
  void CollectSymbols(std::set<std::string>& symbols) const;
  /// Call `visit(symbol)` for every symbol with an ALIVE order or a position, with hands or without.
  template <class Visit>
  void ForEachQuotedSymbol(Visit&& visit) const {
    uses_.ForEachUsed(std::forward<Visit>(visit));
  }
  /// Call `visit(symbol)` for every symbol with an ALIVE order or held hands, in symbol order.
  template <class Visit>
  void ForEachFedSymbol(Visit&& visit) const {
    uses_.ForEachFed(
        [](const PositionEntry* entry) { return entry->second.long_side.Hands() > 0 || entry->second.short_side.Hands() > 0; },
        std::forward<Visit>(visit));
  }

  // --- reading ----------------------------------------------------------------------------------
  /// Compute the funds of an account's unit (0: the whole account).
  FundsState Funds(const std::string& key, int32_t unit) const;
  /// Return a position, or null.
  const PositionState* FindPosition(const std::string& key, int32_t unit, const std::string& symbol) const;
  /// Return an ALIVE order, or a finished one whose change was not taken yet; null for any other. Taking the
  /// changes lets go of a finished order, and of what this returned for it.
  const OrderState* FindOrder(const std::string& key, const std::string& order_id) const;
  /// Tell whether anything changed since the last `TakeChanges`.
  bool HasChanges() const;
  /// Return and forget what changed since the last call.
  FuturesChanges TakeChanges();
  /// The same into `changes`, whose lists are emptied first and keep their room.
  void TakeChanges(FuturesChanges& changes);

 private:
  // What ALIVE orders hold, kept as running sums so funds never walk the orders; exact sums, so that each figure
  // reads as the sum of what the orders resting now hold, however many came and went.
  struct FrozenSums {
    ExactSum margin;
    ExactSum commission;
    ExactSum premium;
  };
  struct UnitBook {
    double pre_balance = 0;
    double close_profit = 0;
    double commission = 0;
    double premium = 0;
    FrozenSums frozen;  // the unit's own ALIVE orders; kept for units 1 and up, read only for them
  };
  struct AccountBook {
    int32_t login_kind = kLoginCtp;
    bool has_fill = false;
    double pre_balance = 0;
    double deposit = 0;
    double withdraw = 0;
    std::map<int32_t, UnitBook> units;  // unit 0 always present
    // Every unit's ALIVE orders: the whole account's figures (unit 0) are one exact sum over all of them, not a
    // sum of the units' rounded ones.
    FrozenSums frozen;
    LoginStatus login;
    // The account's positions by table key: funds sum them in the order of the whole table.
    std::map<std::string, PositionState*> positions;
    // The funds last filed per unit: a record is filed again only when a figure moved.
    std::map<int32_t, FundsState> filed_funds;
  };
  // Where an ALIVE order waits for its match: market and immediate-or-cancel orders end at their first one.
  struct RestingOrders {
    static std::string Symbol(const OrderState& order) { return order.Symbol(); }
    static RestingPlace PlaceOf(const OrderState& order) {
      return {order.price_type != future::kPriceLimit || order.time_condition == future::kTimeIoc,
              order.direction == future::kBuy, order.limit_price};
    }
  };
  using OrderMap = std::map<std::string, OrderState>;  // key|order id
  using PositionMap = std::map<std::string, PositionState>;  // key|unit|symbol
  using PositionEntry = PositionMap::value_type;
  using AccountMap = std::map<std::string, AccountBook>;
  using AccountEntry = AccountMap::value_type;
  // A funds record: the account and the unit (0: the whole account), ordered as "key|unit".
  using FundsKey = std::pair<AccountEntry*, int32_t>;
  struct FundsKeyLess {
    bool operator()(const FundsKey& a, const FundsKey& b) const {
      return std::tie(a.first->first, a.second) < std::tie(b.first->first, b.second);
    }
  };
  PositionEntry& PositionFor(const std::string& key, int32_t unit, const QuoteState& quote);
  FundsState FundsOf(const std::string& key, const AccountBook& book, int32_t unit) const;
  void Revalue(PositionState& position) const { Revalue(position, FindQuote(position.Symbol())); }
  // Revalue a position with its symbol's latest figures (null when there are none).
  void Revalue(PositionState& position, const QuoteState* quote) const;
  void Fill(OrderState& order, double price, int64_t now);
  void Finish(OrderState& order, std::string message);
  void ReleaseFrozen(OrderState& order);
  // Add what an order holds to its account's and unit's frozen sums, or (`add` false) take it back.
  void AddFrozen(const OrderState& order, bool add);
  TradeOutcome RefuseWithRecord(OrderState order, std::string text);
  void TouchAccount(const std::string& key, int32_t unit);
  void TouchPosition(PositionEntry& entry);
  void TouchOrder(const OrderState& order);
  void SyncUnitFile(const PositionState& position);
  // Keep the ALIVE orders and the per-symbol count of ALIVE orders together.
  void AddAlive(OrderMap::value_type& entry);
  void RemoveAlive(const OrderState& order);
  // Hands the account holds in `symbol`, every unit together (views merge the units), on the side an opening
  // order in `direction` adds to.
  int64_t HandsOnOpenSide(const std::string& key, const std::string& symbol, int32_t direction) const;
  double RateOrFallback(const std::string& key, const QuoteState& quote, bool margin) const;

  TradingUnitFile* units_;
  AccountHistory* history_;
  AccountMap accounts_;
  std::map<std::string, QuoteState> quotes_;
  std::map<std::string, RateState> rates_;          // key|instrument id
  OrderMap orders_;                                 // until a finished order's change is taken
  FinishedOrders finished_{kOrderIdPrefix};         // the finished orders taken out of orders_
  AliveOrders<OrderState, RestingOrders> alive_;    // entries of orders_
  PositionMap positions_;
  SymbolUses<PositionEntry> uses_;  // positions under every account and unit, and ALIVE orders, by symbol
  uint32_t order_sequence_ = 0;
  int32_t trade_sequence_ = 0;

  DirtyKeys<std::string> dirty_logins_;
  DirtyKeys<std::string> dirty_rates_;
  DirtyKeys<std::string> dirty_orders_;
  DirtyEntries<PositionMap> dirty_positions_;
  DirtyKeys<FundsKey, FundsKeyLess> dirty_funds_;
  std::vector<TradeState> new_trades_;
  std::vector<NoticeText> new_notices_;
};

/// Return the position table key: key|unit|exchange.instrument.
std::string PositionKeyOf(const std::string& key, int32_t unit, const std::string& symbol);

}  // namespace pxlib::standin
