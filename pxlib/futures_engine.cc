/*
 * Runs simulated futures and options trading for every logged-in account. InsertOrder checks an
 * order and freezes money or hands for it. Match fills or expires ALIVE orders at the opposite
 * best quote through Fill or Finish, and Settle rolls the trading day. Each change marks a dirty
 * key (login, rate, order, position or funds) or queues a trade or notice. TakeChanges then turns
 * those marks into whole states, files finished orders away and skips funds records whose figures
 * did not move. Funds are derived on demand by FundsOf from the account books, the frozen exact
 * sums of ALIVE orders and the revalued positions.
 */
#include "pxlib/futures_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "pxlib/eight_digits.h"
#include "pxlib/order_notices.h"
#include "pxlib/order_refusals.h"

namespace pxlib::standin {
namespace {

// Any direction other than kBuy gets the sell word.
const char* DirectionText(int32_t direction) { return direction == future::kBuy ? "买" : "卖"; }

// Any offset not listed, kClose among them, gets the plain close word.
const char* OffsetText(int32_t offset) {
  switch (offset) {
    case future::kOpen: return "开";
    case future::kCloseToday: return "平今";
    case future::kCloseYesterday: return "平昨";
    default: return "平";
  }
}

// Compares every money figure at once through std::tie. Key and unit are left out because
// TakeChanges only compares records of the same account and unit. Comparison is exact, so a NaN
// figure makes two records differ.
bool SameFunds(const FundsState& a, const FundsState& b) {
  auto figures = [](const FundsState& f) {
    return std::tie(f.pre_balance, f.deposit, f.withdraw, f.close_profit, f.commission, f.premium,
                    f.position_profit, f.float_profit, f.balance, f.margin, f.frozen_margin, f.frozen_commission,
                    f.frozen_premium, f.available, f.risk_ratio, f.market_value);
  };
  return figures(a) == figures(b);
}

// The side an order's hands land on (opens) or come from (closes).
PositionSideState& SideOf(PositionState& position, const OrderState& order) {
  // Buy-open and sell-close both land on the long side. Example: kSell with kClose gives (false)
  // == (false), which is true, so the hands come from the long side.
  bool long_side = (order.direction == future::kBuy) == (order.offset == future::kOpen);
  return long_side ? position.long_side : position.short_side;
}

// Refusal of an order that would take a position past the 32-bit hand counts of the records.
constexpr const char* kTooManyHandsText = "持仓数量超出上限";

}  // namespace

// Example: key "a", unit 3 and symbol "EX.abc" give "a|3|EX.abc".
std::string PositionKeyOf(const std::string& key, int32_t unit, const std::string& symbol) {
  // Built in one piece: this runs for every position filed.
  char digits[16];
  // Sixteen chars hold any int32 with its sign (at most 11), so to_chars has room.
  const auto end = std::to_chars(digits, digits + sizeof digits, unit).ptr;
  std::string text;
  // The 2 is for the two '|' separators.
  text.reserve(key.size() + 2 + static_cast<size_t>(end - digits) + symbol.size());
  text.append(key).append(1, '|').append(digits, end).append(1, '|').append(symbol);
  return text;
}

// Both pointers may be null; every use below checks them first.
FuturesEngine::FuturesEngine(TradingUnitFile* units, AccountHistory* history) : units_(units), history_(history) {}

// --- accounts ---------------------------------------------------------------------------------------

void FuturesEngine::Login(const std::string& key, int32_t login_kind, double balance, bool ready) {
  // Only the first login opens the book. A later login keeps the balance, funds and positions and
  // only sets the connection and readiness again.
  auto [it, opened] = accounts_.try_emplace(key);
  AccountBook& book = it->second;
  if (opened) {
    book.login_kind = login_kind;
    book.pre_balance = balance;
    // Creates unit 0's book so that unit 0 is present for FundsOf and Settle.
    book.units[0];
    book.login.key = key;
  }
  book.login.connected = true;
  book.login.ready = ready;
  // Marks the login and the whole account's funds, so the next TakeChanges publishes both.
  dirty_logins_.Mark(key);
  TouchAccount(key, 0);
}

bool FuturesEngine::IsLoggedIn(const std::string& key) const {
  auto it = accounts_.find(key);
  return it != accounts_.end() && it->second.login.connected;
}

TradeOutcome FuturesEngine::TransferMoney(const std::string& key, double amount, bool deposit) {
  auto it = accounts_.find(key);
  if (it == accounts_.end()) return {kNotFound, "账户未登录: " + key};
  // NaN, infinities and negatives are refused before any figure changes; zero passes.
  if (!std::isfinite(amount) || amount < 0) return {kArgumentRefused, "转账金额错误"};
  AccountBook& book = it->second;
  // A withdrawal may take at most the whole account's available money: balance less margin and
  // every frozen figure.
  if (!deposit && amount > Funds(key, 0).available) return {kBusinessRefusal, "可用资金不足"};
  double signed_amount = deposit ? amount : -amount;
  // Money moved before any fill sets the starting balance, so the first day's return is not skewed.
  if (!book.has_fill) {
    // Example: pre_balance 10,000,000 and a deposit of 500 before any fill give pre_balance
    // 10,000,500, while deposit stays 0.
    book.pre_balance += signed_amount;
  } else if (deposit) {
    book.deposit += amount;
  } else {
    book.withdraw += amount;
  }
  TouchAccount(key, 0);
  return {};
}

// Only checks the login; nothing is recorded.
TradeOutcome FuturesEngine::ConfirmSettlement(const std::string& key) const {
  if (!IsLoggedIn(key)) return {kNotFound, "账户未登录: " + key};
  return {};
}

TradeOutcome FuturesEngine::SetRate(const std::string& key, const std::string& instrument_id, bool margin,
                                      double rate) {
  // The rate key uses the instrument id without the exchange, so it matches that instrument id on
  // any exchange.
  std::string rate_key = key + "|" + instrument_id;
  auto [it, created] = rates_.try_emplace(rate_key);
  RateState& state = it->second;
  if (created) {
    state.key = key;
    state.instrument_id = instrument_id;
  }
  (margin ? state.margin : state.commission) = {rate};
  dirty_rates_.Mark(rate_key);
  // Held positions follow the new margin at once.
  for (PositionEntry& entry : positions_) {
    if (entry.second.key == key && entry.second.instrument_id == instrument_id) {
      Revalue(entry.second);
      TouchPosition(entry);
    }
  }
  return {};
}

// Order of choice: the account's first rate if it is not NaN, then the quote's figure if finite,
// else 0. Example: rate NaN and quote margin 5000 give 5000; quote margin infinity gives 0.
double FuturesEngine::RateOrFallback(const std::string& key, const QuoteState& quote, bool margin) const {
  // Skips building the key string when no rate was ever set.
  if (!rates_.empty()) {
    auto it = rates_.find(key + "|" + quote.instrument_id);
    if (it != rates_.end()) {
      const std::vector<double>& list = margin ? it->second.margin : it->second.commission;
      if (!list.empty() && !std::isnan(list[0])) return list[0];
    }
  }
  double own = margin ? quote.margin : quote.commission;
  return std::isfinite(own) ? own : 0.0;
}

double FuturesEngine::MarginPerHand(const std::string& key, const QuoteState& quote) const {
  return RateOrFallback(key, quote, true);
}

double FuturesEngine::CommissionPerHand(const std::string& key, const QuoteState& quote) const {
  return RateOrFallback(key, quote, false);
}

// --- market data -------------------------------------------------------------------------------------

void FuturesEngine::UpdateQuote(const std::string& symbol, const QuoteState& quote) {
  // Stores the copy first and revalues against the stored figures.
  const QuoteState& stored = quotes_[symbol] = quote;
  // Only positions in this symbol, across all accounts and units.
  for (PositionEntry* entry : uses_.PositionsOf(symbol)) {
    PositionState& position = entry->second;
    double before = position.last_price;
    position.last_price = quote.last_price;
    // A position whose last price did not move keeps the figures it had.
    if (before == position.last_price) continue;  // NaN != NaN: a first price always revalues
    Revalue(position, &stored);
    TouchPosition(*entry);
  }
}

const QuoteState* FuturesEngine::FindQuote(const std::string& symbol) const {
  auto it = quotes_.find(symbol);
  return it == quotes_.end() ? nullptr : &it->second;
}

// --- orders ------------------------------------------------------------------------------------------

TradeOutcome FuturesEngine::InsertOrder(const std::string& key, const OrderRequest& request, int64_t now,
                                          uint64_t run, std::string* order_id) {
  // The sequence advances before any check, so refused orders use up an id too and ids stay
  // unique. The same eight digits serve the order id and the exchange order id.
  ++order_sequence_;
  const std::string digits = Digits8(order_sequence_);
  const std::string id = kOrderIdPrefix + digits;
  if (order_id) *order_id = id;
  const std::string symbol = request.exchange_id + "." + request.instrument_id;

  // Refusals that leave no record, in this order.
  auto account = accounts_.find(key);
  // Refusals from here to the record below return before any state changes. This first check also
  // guards the later use of `account`.
  if (auto refused = RefuseLoggedOut(key, account != accounts_.end() && account->second.login.connected)) {
    return *refused;
  }
  if (auto refused = RefuseDirection(request.direction)) return *refused;
  // Any offset outside the values kOpen to kCloseYesterday is refused.
  if (request.offset < future::kOpen || request.offset > future::kCloseYesterday) return {kArgumentRefused, "开平标志错误"};
  if (auto refused = RefuseVolume(request.volume)) return *refused;
  if (request.price_type != future::kPriceLimit && request.price_type != future::kPriceAny) {
    return {kArgumentRefused, "价格类型错误"};
  }
  if (auto refused = RefuseLimitPrice(request.price_type == future::kPriceLimit, request.limit_price)) {
    return *refused;
  }
  if (request.unit < 0 || request.unit > future::kMaxTradingUnit) return {kArgumentRefused, "交易单元错误"};
  const QuoteState* quote = FindQuote(symbol);
  // Passes the quote (possibly null), futures and options as the allowed classes, whether the
  // order is a market order, and the volume. The lines below read `quote` without a null check.
  if (auto refused = RefuseInstrument(symbol, quote, md::kClassFuture | md::kClassOption,
                                      request.price_type == future::kPriceAny, request.volume)) {
    return *refused;
  }
  // A limit is known when positive: records without price limits carry NaN or 0.
  auto known = [](double limit) { return std::isfinite(limit) && limit > 0; };
  // Only limit orders are bound. Example: upper limit 5000 and limit price 5001 are refused; an
  // upper limit of 0 or NaN sets no bound.
  if (request.price_type == future::kPriceLimit &&
      ((known(quote->upper_limit) && request.limit_price > quote->upper_limit) ||
       (known(quote->lower_limit) && request.limit_price < quote->lower_limit))) {
    return {kArgumentRefused, "委托价格超出涨跌停板"};
  }

  // The record built here is filed either as a FINISHED refusal or as an ALIVE order.
  OrderState order;
  order.key = key;
  order.order_id = id;
  order.exchange_id = request.exchange_id;
  order.instrument_id = request.instrument_id;
  order.direction = request.direction;
  order.offset = request.offset;
  order.price_type = request.price_type;
  order.limit_price = request.limit_price;
  order.volume_orign = request.volume;
  order.volume_left = request.volume;
  order.time_condition = request.time_condition;
  order.insert_date_time = now;
  order.unit = request.unit;
  order.insert_run = run;

  // Refusals that file a FINISHED record.
  if (account->second.login_kind == kLoginSim && request.unit != 0) {
    return RefuseWithRecord(std::move(order), "本地模拟账户不支持交易单元");
  }
  const double multiple = quote->volume_multiple;
  if (request.offset == future::kOpen) {
    // A bought option pays premium instead of margin; a sold option pays margin. Example: limit
    // 12.5, volume 2 and multiple 10 freeze a premium of 250. Market orders price at ask_price1,
    // and a NaN ask freezes no premium.
    const bool long_option = quote->IsOption() && request.direction == future::kBuy;
    order.frozen_margin = long_option ? 0.0 : MarginPerHand(key, *quote) * request.volume;
    order.frozen_commission = CommissionPerHand(key, *quote) * request.volume;
    if (long_option) {
      double price = request.price_type == future::kPriceLimit ? request.limit_price : quote->ask_price1;
      order.frozen_premium = std::isfinite(price) ? price * request.volume * multiple : 0.0;
    }
    // Example: margin 10,000 and commission 20 need 10,020, which is refused when available is
    // 10,000.
    double needed = order.frozen_margin + order.frozen_commission + order.frozen_premium;
    if (needed > Funds(key, 0).available) return RefuseWithRecord(std::move(order), "可用资金不足");
    // Counts hands across every unit as a 64-bit sum, so the check itself cannot overflow.
    if (!HandsFit(HandsOnOpenSide(key, symbol, request.direction), request.volume)) {
      return RefuseWithRecord(std::move(order), kTooManyHandsText);
    }
  } else {
    const PositionState* held = FindPosition(key, request.unit, symbol);
    PositionSideState side;
    // A sell closes long hands and a buy closes short hands. Without a held position the side
    // keeps its default values.
    if (held) side = request.direction == future::kSell ? held->long_side : held->short_side;
    // Free hands are held hands less those already frozen by other ALIVE close orders.
    const int32_t free_his = side.volume_his - side.frozen_his;
    const int32_t free_today = side.volume_today - side.frozen_today;
    int32_t take_his = 0;
    int32_t take_today = 0;
    // On exchanges with close-today, kClose and kCloseYesterday take only yesterday's hands, and
    // kCloseToday takes only today's. Anywhere else, yesterday's hands go first. Example: free_his
    // 3, free_today 5 and volume 4 give take_his 3 and take_today 1.
    if (request.offset == future::kCloseYesterday ||
        (request.offset == future::kClose && HasCloseToday(order.exchange_id))) {
      take_his = request.volume;
    } else if (request.offset == future::kCloseToday && HasCloseToday(order.exchange_id)) {
      take_today = request.volume;
    } else {
      take_his = std::min(request.volume, std::max(free_his, 0));
      take_today = request.volume - take_his;
    }
    // Refused when either part is more than its free hands.
    if (take_his > free_his || take_today > free_today) return RefuseWithRecord(std::move(order), "可平仓位不足");
    order.frozen_his = take_his;
    order.frozen_today = take_today;
    // The hands are frozen on the position side, so later close orders see them as taken.
    PositionEntry& entry = PositionFor(key, request.unit, *quote);
    PositionSideState& from = SideOf(entry.second, order);
    from.frozen_his += take_his;
    from.frozen_today += take_today;
    TouchPosition(entry);
  }

  order.exchange_order_id = "EX" + digits;
  order.status = future::kOrderAlive;
  order.last_msg = "报单已提交";
  // The unit file learns of each accepted order.
  if (units_) units_->AddOrder(key, order.unit, id);
  TouchOrder(order);
  TouchAccount(key, order.unit);
  // Adds the order's frozen amounts to the account's exact sums, and to its unit's sums for units
  // 1 and up.
  AddFrozen(order, true);
  // alive_ and uses_ are given the stored map entry, not the local `order` it was moved from.
  AddAlive(*orders_.insert_or_assign(OrderKeyOf(key, id), std::move(order)).first);
  return {};
}

// The record is never added to alive_ and never passes through AddFrozen. Zeroing its frozen
// figures keeps it from showing as held money or hands.
TradeOutcome FuturesEngine::RefuseWithRecord(OrderState order, std::string text) {
  order.status = future::kOrderFinished;
  order.exchange_order_id.clear();
  order.last_msg = text;
  order.frozen_margin = order.frozen_commission = order.frozen_premium = 0;
  order.frozen_his = order.frozen_today = 0;
  new_notices_.push_back({order.key, RefusalNotice(order.order_id, order.Symbol(), text)});
  TouchOrder(order);
  orders_[OrderKeyOf(order.key, order.order_id)] = std::move(order);
  return {kBusinessRefusal, std::move(text)};
}

// A found ALIVE order ends through Finish, which releases what it froze.
TradeOutcome FuturesEngine::CancelOrder(const std::string& key, const std::string& order_id) {
  TradeOutcome outcome = CancelAliveOrder(orders_, key, order_id,
                                          [this](OrderState& order, const char* text) { Finish(order, text); });
  // The orders let go of once finished are refused as the finished orders they are, not as unknown ones.
  if (outcome.code == kNotFound && finished_.Has(key, order_id)) return FinishedOrderRefusal(order_id);
  return outcome;
}

void FuturesEngine::ReleaseFrozen(OrderState& order) {
  // Only close orders freeze hands; they are given back on the side they were taken from.
  if (order.frozen_his > 0 || order.frozen_today > 0) {
    auto position = positions_.find(PositionKeyOf(order.key, order.unit, order.Symbol()));
    if (position != positions_.end()) {
      PositionSideState& side = SideOf(position->second, order);
      side.frozen_his -= order.frozen_his;
      side.frozen_today -= order.frozen_today;
      TouchPosition(*position);
    }
  }
  // Must run before the zeroing below, because AddFrozen subtracts the amounts the order still
  // holds.
  AddFrozen(order, false);
  order.frozen_margin = order.frozen_commission = order.frozen_premium = 0;
  order.frozen_his = order.frozen_today = 0;
}

void FuturesEngine::AddFrozen(const OrderState& order, bool add) {
  AccountBook& book = accounts_.at(order.key);
  // The member pointer picks Add or Subtract, so one lambda serves both directions.
  const auto change = add ? &ExactSum::Add : &ExactSum::Subtract;
  const auto apply = [&](FrozenSums& sums) {
    (sums.margin.*change)(order.frozen_margin);
    (sums.commission.*change)(order.frozen_commission);
    (sums.premium.*change)(order.frozen_premium);
  };
  // The account sums always change. A unit's own sums change only for units 1 and up.
  apply(book.frozen);
  // Unit 0's own figures are the whole account's.
  if (order.unit != 0) apply(book.units[order.unit].frozen);
}

// Releases before the status changes. RemoveAlive finds the order through orders_, so it runs
// while the record is still there.
void FuturesEngine::Finish(OrderState& order, std::string message) {
  ReleaseFrozen(order);
  order.status = future::kOrderFinished;
  order.last_msg = std::move(message);
  RemoveAlive(order);
  TouchOrder(order);
  TouchAccount(order.key, order.unit);
}

void FuturesEngine::Match(uint64_t run, int64_t now) {
  // Gives alive_ the best ask and bid of a symbol, or NaN for both when there is no quote.
  const auto best = [this](const std::string& symbol) {
    const QuoteState* quote = FindQuote(symbol);
    return quote ? std::make_pair(quote->ask_price1, quote->bid_price1) : std::make_pair(kNaN, kNaN);
  };
  alive_.Match(run, best, [&](OrderState& order) {
    const QuoteState* quote = FindQuote(order.Symbol());
    double price = kNaN;
    if (quote) {
      // Buys take the ask and sells take the bid, when the order is a market order or the price is
      // within the limit. Example: buy limit 100 fills at an ask of 99.5 but not at 100.5. A NaN
      // best price never fills.
      if (order.direction == future::kBuy) {
        double ask = quote->ask_price1;
        if (std::isfinite(ask) && (order.price_type == future::kPriceAny || ask <= order.limit_price)) price = ask;
      } else {
        double bid = quote->bid_price1;
        if (std::isfinite(bid) && (order.price_type == future::kPriceAny || bid >= order.limit_price)) price = bid;
      }
    }
    if (std::isfinite(price)) {
      Fill(order, price, now);
    } else if (order.time_condition == future::kTimeIoc) {
      Finish(order, "已撤单: 即时成交剩余指令未成交");
    }
  });
}

void FuturesEngine::Fill(OrderState& order, double price, int64_t now) {
  // Checked again at fill time with the whole remaining volume.
  if (order.offset == future::kOpen &&
      !HandsFit(HandsOnOpenSide(order.key, order.Symbol(), order.direction),
                order.volume_left)) {
    // Orders accepted one by one may together pass what a position can hold.
    Finish(order, kTooManyHandsText);
    return;
  }
  const QuoteState& quote = quotes_.at(order.Symbol());
  const double multiple = quote.volume_multiple;
  // The whole remaining volume fills as one trade.
  const int32_t volume = order.volume_left;
  // Read before ReleaseFrozen zeroes them; they say which hands the close takes.
  const int32_t take_his = order.frozen_his;
  const int32_t take_today = order.frozen_today;
  // Releases the frozen money and frozen hands before the real hands move.
  ReleaseFrozen(order);

  AccountBook& book = accounts_.at(order.key);
  // After the first fill, transfers count as deposit or withdraw instead of pre_balance.
  book.has_fill = true;
  UnitBook& unit = book.units[order.unit];
  // Commission is charged on opens and closes alike, to the order's unit.
  const double commission = CommissionPerHand(order.key, quote) * volume;
  unit.commission += commission;

  PositionEntry& entry = PositionFor(order.key, order.unit, quote);
  PositionState& position = entry.second;
  PositionSideState& side = SideOf(position, order);
  const double amount = price * volume * multiple;
  // Example: price 12.5, volume 2 and multiple 10 give an amount of 250. A buyer's premium falls
  // by 250 and a seller's rises by 250.
  if (quote.IsOption()) unit.premium += order.direction == future::kBuy ? -amount : amount;
  if (order.offset == future::kOpen) {
    side.volume_today += volume;
    side.today_cost += amount;
    side.open_cost += amount;
  } else {
    // Closing the side's hands: the profit is against their position price (open price today,
    // last settlement for history); options carry their result in the premium instead.
    const double sign = order.direction == future::kSell ? 1.0 : -1.0;
    double closed_cost = 0;
    const int32_t before = side.Hands();
    if (take_his > 0) {
      // Average cost times the hands taken. Example: his_cost 30,000 for 3 hands, take 2: 20,000
      // is closed and his_cost becomes 10,000.
      double per_hand = side.volume_his > 0 ? side.his_cost / side.volume_his : 0;
      closed_cost += per_hand * take_his;
      side.his_cost -= per_hand * take_his;
      side.volume_his -= take_his;
    }
    if (take_today > 0) {
      double per_hand = side.volume_today > 0 ? side.today_cost / side.volume_today : 0;
      closed_cost += per_hand * take_today;
      side.today_cost -= per_hand * take_today;
      side.volume_today -= take_today;
    }
    // Open cost shrinks in proportion. Example: 4 hands before, 1 after and open_cost 40,000 give
    // 10,000.
    side.open_cost = before > 0 ? side.open_cost * side.Hands() / before : 0;
    // An empty side drops any leftover cost.
    if (side.Hands() == 0) side.today_cost = side.his_cost = side.open_cost = 0;
    if (!quote.IsOption()) {
      // Example: a long hand of cost 50,000 sold for an amount of 51,000 gains 1,000; a short hand
      // bought back at 51,000 loses 1,000.
      double profit = sign * (amount - closed_cost);
      side.close_profit += profit;
      unit.close_profit += profit;
    }
  }
  Revalue(position, &quote);
  TouchPosition(entry);

  TradeState trade;
  trade.key = order.key;
  trade.seqno = ++trade_sequence_;
  trade.exchange_trade_id = "TR" + Digits8(static_cast<uint32_t>(trade.seqno));
  trade.order_id = order.order_id;
  trade.exchange_id = order.exchange_id;
  trade.instrument_id = order.instrument_id;
  trade.direction = order.direction;
  trade.offset = order.offset;
  trade.volume = volume;
  trade.price = price;
  trade.trade_date_time = now;
  trade.commission = commission;
  trade.unit = order.unit;
  // Every trade is written to history when history is present.
  if (history_) history_->AppendTrade(trade, now);
  const std::string action = std::string(DirectionText(order.direction)) + OffsetText(order.offset);
  new_notices_.push_back({order.key, FillNotice(order.order_id, order.Symbol(), action, volume, "手", price)});
  new_trades_.push_back(std::move(trade));

  // The order always completes in full.
  order.volume_left = 0;
  order.status = future::kOrderFinished;
  order.last_msg = "全部成交";
  RemoveAlive(order);
  TouchOrder(order);
  TouchAccount(order.key, order.unit);
}

FuturesEngine::PositionEntry& FuturesEngine::PositionFor(const std::string& key, int32_t unit,
                                                         const QuoteState& quote) {
  // A new position gets its identity, its place in the account's map and its place in uses_. The
  // multiple is refreshed on every call.
  auto [it, created] = positions_.try_emplace(PositionKeyOf(key, unit, quote.Symbol()));
  PositionState& position = it->second;
  if (created) {
    position.key = key;
    position.unit = unit;
    position.exchange_id = quote.exchange_id;
    position.instrument_id = quote.instrument_id;
    position.last_price = quote.last_price;
    // The account keeps a pointer into positions_; std::map does not move its elements.
    accounts_.at(key).positions.emplace(it->first, &position);
    uses_.AddPosition(quote.Symbol(), &*it);
  }
  position.volume_multiple = quote.volume_multiple;
  return *it;
}

// position_profit counts against today's and history cost, where history cost is the last
// settlement. float_profit counts against open_cost. Example: long 2 hands, multiple 10, last 105
// and both costs 2000 give a worth of 2100 and a profit of 100 in each. Without a quote, margin
// per hand is 0.
void FuturesEngine::Revalue(PositionState& position, const QuoteState* quote) const {
  const bool option = quote && quote->IsOption();
  const double margin_per_hand = quote ? MarginPerHand(position.key, *quote) : 0.0;
  const double multiple = position.volume_multiple;
  auto value = [&](PositionSideState& side, double sign, bool long_side) {
    const int32_t hands = side.Hands();
    // With no finite last price, the side's position price stands in, so the worth follows its
    // cost.
    const double last = std::isfinite(position.last_price) ? position.last_price : side.PositionPrice(multiple);
    const double worth = hands > 0 ? last * hands * multiple : 0.0;
    // Long options hold no margin.
    side.margin = (option && long_side) ? 0.0 : margin_per_hand * hands;
    side.position_profit = (option || hands == 0) ? 0.0 : sign * (worth - side.today_cost - side.his_cost);
    side.float_profit = hands == 0 ? 0.0 : sign * (worth - side.open_cost);
    side.market_value = option ? worth : 0.0;
  };
  value(position.long_side, 1.0, true);
  value(position.short_side, -1.0, false);
}

void FuturesEngine::Settle(const std::string& trading_day, int64_t now) {
  // Every ALIVE order ends, giving back its frozen amounts before the books are reset below.
  alive_.FinishAtDayEnd([this](OrderState& order, const char* text) { Finish(order, text); });
  // Value every position at the day's settlement price (the last price when the data has none).
  for (auto& [position_key, position] : positions_) {
    const QuoteState* quote = FindQuote(position.Symbol());
    if (quote) {
      // Uses the settlement price, else the last price. If neither is finite, the old last price
      // stays.
      double price = std::isfinite(quote->settlement) ? quote->settlement : quote->last_price;
      if (std::isfinite(price)) position.last_price = price;
    }
    Revalue(position, quote);
  }
  std::vector<FundsState> snapshot;
  // Takes each account's whole funds at settlement prices, before the roll.
  for (const auto& [key, book] : accounts_) snapshot.push_back(Funds(key, 0));
  if (history_ && !snapshot.empty()) {
    history_->Append({future::kHistorySnapshot, SnapshotHistoryText(now, snapshot), now});
  }

  // Roll the day: balances become tomorrow's pre-balances, today's hands join history at the settlement price.
  for (auto& [key, book] : accounts_) {
    // All balances are read before any book is reset, since Funds reads the books being cleared.
    std::map<int32_t, double> balances;
    for (const auto& [unit, unit_book] : book.units) balances[unit] = Funds(key, unit).balance;
    // Unit 0's next pre_balance comes from the account book. Units 1 and up keep theirs in their
    // own UnitBook.
    book.pre_balance = balances[0];
    book.deposit = book.withdraw = 0;
    for (auto& [unit, unit_book] : book.units) {
      // Also clears the unit's frozen sums and filed day figures (close profit, commission,
      // premium).
      unit_book = UnitBook{};
      if (unit != 0) unit_book.pre_balance = balances[unit];
    }
  }
  for (PositionEntry& entry : positions_) {
    PositionState& position = entry.second;
    for (PositionSideState* side : {&position.long_side, &position.short_side}) {
      // Today's hands join history, and volume_yd records yesterday's count for the new day.
      side->volume_his += side->volume_today;
      side->volume_today = 0;
      side->volume_yd = side->volume_his;
      const double price = std::isfinite(position.last_price) ? position.last_price : side->PositionPrice(position.volume_multiple);
      // History cost is re-based at the settlement price. Example: 3 hands, price 5000 and
      // multiple 10 give 150,000. open_cost is kept, so float_profit still counts from the open.
      side->his_cost = side->volume_his > 0 ? price * side->volume_his * position.volume_multiple : 0.0;
      side->today_cost = 0;
      side->close_profit = 0;
    }
    // The settlement price served the snapshot and the position price; from here on the position is valued at
    // its quote again, so funds run on across the settlement.
    const QuoteState* quote = FindQuote(position.Symbol());
    if (quote && std::isfinite(quote->last_price)) position.last_price = quote->last_price;
    Revalue(position, quote);
    TouchPosition(entry);
  }
  // Every funds record of every account moved to its new day.
  for (auto& [key, book] : accounts_) {
    // Marks every unit, each of which also marks unit 0.
    for (const auto& [unit, unit_book] : book.units) TouchAccount(key, unit);
  }
  if (!accounts_.empty()) new_notices_.push_back({"", "结算完成, 交易日 " + trading_day});  // every account
}

void FuturesEngine::CollectSymbols(std::set<std::string>& symbols) const {
  ForEachFedSymbol([&](const std::string& symbol) { symbols.insert(symbol); });
}

// --- reading -----------------------------------------------------------------------------------------

FundsState FuturesEngine::Funds(const std::string& key, int32_t unit) const {
  // An unknown account yields a record holding only key and unit.
  auto account = accounts_.find(key);
  if (account == accounts_.end()) {
    FundsState funds;
    funds.key = key;
    funds.unit = unit;
    return funds;
  }
  return FundsOf(key, account->second, unit);
}

FundsState FuturesEngine::FundsOf(const std::string& key, const AccountBook& book, int32_t unit) const {
  FundsState funds;
  funds.key = key;
  funds.unit = unit;
  // Unit 0 adds every unit's figures and uses the account's pre_balance, deposit, withdraw and
  // frozen sums. Any other unit uses only its own book.
  const bool whole = unit == 0;
  if (whole) {
    funds.pre_balance = book.pre_balance;
    funds.deposit = book.deposit;
    funds.withdraw = book.withdraw;
  }
  const FrozenSums* frozen = whole ? &book.frozen : nullptr;
  // For a unit missing from the map, frozen stays null and the frozen figures stay at their
  // defaults.
  for (const auto& [u, unit_book] : book.units) {
    if (!whole && u != unit) continue;
    if (!whole) {
      funds.pre_balance = unit_book.pre_balance;
      frozen = &unit_book.frozen;
    }
    funds.close_profit += unit_book.close_profit;
    funds.commission += unit_book.commission;
    funds.premium += unit_book.premium;
  }
  if (frozen) {
    funds.frozen_margin = frozen->margin.Value();
    funds.frozen_commission = frozen->commission.Value();
    funds.frozen_premium = frozen->premium.Value();
  }
  // Walks positions in table-key order, so the sums add in the same order each time.
  for (const auto& [position_key, position] : book.positions) {
    if (!whole && position->unit != unit) continue;
    for (const PositionSideState* side : {&position->long_side, &position->short_side}) {
      funds.position_profit += side->position_profit;
      funds.float_profit += side->float_profit;
      funds.margin += side->margin;
      funds.market_value += side->market_value;
    }
  }
  // Example: pre 1,000,000, close profit 2,000, position profit 500 and commission 30 give
  // 1,002,470. Margin 50,000 and frozen 10,000 then leave 942,470 available.
  funds.balance = funds.pre_balance + funds.deposit - funds.withdraw + funds.close_profit + funds.position_profit +
                  funds.premium - funds.commission;
  funds.available = funds.balance - funds.margin - funds.frozen_margin - funds.frozen_commission - funds.frozen_premium;
  // A zero or negative balance gives a ratio of 0.
  funds.risk_ratio = funds.balance > 0 ? (funds.margin + funds.frozen_margin) / funds.balance : 0.0;
  return funds;
}

const PositionState* FuturesEngine::FindPosition(const std::string& key, int32_t unit, const std::string& symbol) const {
  auto it = positions_.find(PositionKeyOf(key, unit, symbol));
  return it == positions_.end() ? nullptr : &it->second;
}

const OrderState* FuturesEngine::FindOrder(const std::string& key, const std::string& order_id) const {
  auto it = orders_.find(OrderKeyOf(key, order_id));
  return it == orders_.end() ? nullptr : &it->second;
}

void FuturesEngine::TouchAccount(const std::string& key, int32_t unit) {
  // Only a logged-in account has orders, positions or money to touch.
  auto account = accounts_.find(key);
  if (account == accounts_.end()) return;
  // Creates the unit's book if missing. Unit 0 is marked too, because the whole account sums every
  // unit.
  account->second.units[unit];
  dirty_funds_.Mark({&*account, unit});
  dirty_funds_.Mark({&*account, 0});
}

void FuturesEngine::TouchPosition(PositionEntry& entry) {
  dirty_positions_.Mark(&entry);
  TouchAccount(entry.second.key, entry.second.unit);
}

void FuturesEngine::AddAlive(OrderMap::value_type& entry) {
  alive_.Add(entry);
  uses_.AddAliveOrder(entry.second.Symbol());
}

void FuturesEngine::RemoveAlive(const OrderState& order) {
  const auto entry = orders_.find(OrderKeyOf(order.key, order.order_id));
  // Remove reports whether the order was ALIVE, so the symbol's count drops only once.
  if (entry != orders_.end() && alive_.Remove(*entry)) uses_.RemoveAliveOrder(order.Symbol());
}

int64_t FuturesEngine::HandsOnOpenSide(const std::string& key, const std::string& symbol, int32_t direction) const {
  int64_t hands = 0;
  for (const PositionEntry* entry : uses_.PositionsOf(symbol)) {
    const PositionState& held = entry->second;
    // Adds every unit of the account on the side an open in `direction` grows.
    if (held.key == key) hands += (direction == future::kBuy ? held.long_side : held.short_side).Hands();
  }
  return hands;
}

void FuturesEngine::TouchOrder(const OrderState& order) { dirty_orders_.Mark(OrderKeyOf(order.key, order.order_id)); }

void FuturesEngine::SyncUnitFile(const PositionState& position) {
  // Only units 1 and up are written to the unit file.
  if (!units_ || position.unit == 0) return;
  units_->SetHands(position.key, position.unit, position.Symbol(),
                   {position.long_side.Hands(), position.short_side.Hands()});
}

bool FuturesEngine::HasChanges() const {
  return !dirty_logins_.empty() || !dirty_rates_.empty() || !dirty_orders_.empty() || !dirty_positions_.empty() ||
         !dirty_funds_.empty() || !new_trades_.empty() || !new_notices_.empty();
}

FuturesChanges FuturesEngine::TakeChanges() {
  FuturesChanges changes;
  TakeChanges(changes);
  return changes;
}

void FuturesEngine::TakeChanges(FuturesChanges& changes) {
  changes.clear();
  dirty_logins_.TakeEach([&](const std::string& key) { changes.logins.push_back(accounts_.at(key).login); });
  dirty_rates_.TakeStates(rates_, changes.rates);
  dirty_orders_.TakeStates(orders_, changes.orders);
  // A finished order's last state is filed now and nothing changes it again: the tables keep what a strategy
  // reads; the engine keeps only the fact, for a later cancel.
  for (const OrderState& order : changes.orders) {
    // Finished orders leave orders_ once their last state is copied; finished_ keeps their ids.
    if (order.status == future::kOrderAlive) continue;
    finished_.Add(order.key, order.order_id);
    orders_.erase(OrderKeyOf(order.key, order.order_id));
  }
  dirty_positions_.TakeEach([&](const PositionEntry* entry) {
    // Each taken position also updates the unit file.
    SyncUnitFile(entry->second);
    changes.positions.push_back(entry->second);
  });
  // Funds are derived figures: file only those that moved, so an idle pass changes nothing.
  dirty_funds_.TakeEach([&](const FundsKey& unit_key) {
    AccountEntry& account = *unit_key.first;
    FundsState funds = FundsOf(account.first, account.second, unit_key.second);
    // A unit's first record is always published; later ones only when a figure moved.
    auto [it, first] = account.second.filed_funds.try_emplace(unit_key.second, funds);
    if (!first && SameFunds(it->second, funds)) return;
    it->second = funds;
    changes.funds.push_back(std::move(funds));
  });
  // Swapping hands over the queued items and leaves the engine with the emptied lists.
  changes.trades.swap(new_trades_);
  changes.notices.swap(new_notices_);
}

}  // namespace pxlib::standin
