/*
 * Turns the engines' plain state into the records filed in the tables, and an instrument record
 * into the QuoteState the engines read. Each builder allocates a fresh record, copies fields
 * across and returns it through a pointer to const. An account key is copied into each user field
 * the record type carries (user_key, investor_id, user_id). The trading engine's FileRecords calls
 * these builders and forms each record's table key itself.
 */
#include "pxlib/trading_records.h"

#include "core/record_types.h"

namespace pxlib::standin {
namespace {

// Prices come from the side state's own methods, given the contract's volume multiple. The
// position cost is today's cost plus the historical cost, so 1200 and 800 give 2000.
void FillSide(future::PositionSide& side, const PositionSideState& state, double multiple) {
  side.volume_yd = state.volume_yd;
  side.volume_today = state.volume_today;
  side.volume_his = state.volume_his;
  side.volume_frozen_today = state.frozen_today;
  side.volume_frozen_his = state.frozen_his;
  side.open_price = state.OpenPrice(multiple);
  side.position_price = state.PositionPrice(multiple);
  side.float_profit = state.float_profit;
  side.position_profit = state.position_profit;
  side.close_profit = state.close_profit;
  side.margin = state.margin;
  side.market_value = state.market_value;
  side.open_cost = state.open_cost;
  side.position_cost = state.today_cost + state.his_cost;
}

}  // namespace

// A multiple of zero or below becomes 1, the same as QuoteState's default: 0 gives 1, -5 gives 1,
// and 10 stays 10.
QuoteState QuoteOf(const md::Instrument& i) {
  QuoteState q;
  q.exchange_id = i.exchange_id;
  q.instrument_id = i.instrument_id;
  q.ins_class = i.ins_class;
  q.volume_multiple = i.volume_multiple > 0 ? i.volume_multiple : 1;
  q.margin = i.margin;
  q.commission = i.commission;
  q.datetime = i.datetime;
  q.trading_day = i.trading_day;
  q.ask_price1 = i.ask_price1;
  q.bid_price1 = i.bid_price1;
  q.last_price = i.last_price;
  q.upper_limit = i.upper_limit;
  q.lower_limit = i.lower_limit;
  q.settlement = i.settlement;
  q.max_limit_order_volume = i.max_limit_order_volume;
  q.max_market_order_volume = i.max_market_order_volume;
  return q;
}

// Client equity adds market value to balance, so a balance of 100000 and a market value of 5000
// give 105000. The currency is always CNY, which matches the "|CNY" suffix FileRecords puts on the
// account key.
std::shared_ptr<const future::Account> AccountRecord(const FundsState& f) {
  auto r = std::make_shared<future::Account>();
  r->user_key = f.key;
  r->investor_id = f.key;
  r->currency = "CNY";
  r->pre_balance = f.pre_balance;
  r->deposit = f.deposit;
  r->withdraw = f.withdraw;
  r->close_profit = f.close_profit;
  r->commission = f.commission;
  r->premium = f.premium;
  r->position_profit = f.position_profit;
  r->float_profit = f.float_profit;
  r->client_equity = f.balance + f.market_value;
  r->balance = f.balance;
  r->margin = f.margin;
  r->frozen_margin = f.frozen_margin;
  r->frozen_commission = f.frozen_commission;
  r->frozen_premium = f.frozen_premium;
  r->available = f.available;
  r->risk_ratio = f.risk_ratio;
  r->market_value = f.market_value;
  r->unit_id = f.unit;
  r->user_id = f.key;
  return r;
}

// Both sides are filled with the position's single volume multiple. The instrument node the caller
// looked up is moved into the record.
std::shared_ptr<const future::Position> PositionRecord(const PositionState& p,
                                                       std::shared_ptr<ContentNode<md::Instrument>> instrument) {
  std::shared_ptr<future::Position> r = MakePositionRecord();
  r->user_key = p.key;
  r->investor_id = p.key;
  r->exchange_id = p.exchange_id;
  r->instrument_id = p.instrument_id;
  r->last_price = p.last_price;
  FillSide(r->long_a, p.long_side, p.volume_multiple);
  FillSide(r->short_a, p.short_side, p.volume_multiple);
  r->symbol = p.Symbol();
  r->instrument = std::move(instrument);
  r->unit_id = p.unit;
  return r;
}

// The volume condition is always set to kVolumeAny, whatever the order state holds.
std::shared_ptr<const future::Order> OrderRecord(const OrderState& o) {
  std::shared_ptr<future::Order> r = MakeOrderRecord();
  r->user_key = o.key;
  r->investor_id = o.key;
  r->user_id = o.key;
  r->exchange_id = o.exchange_id;
  r->instrument_id = o.instrument_id;
  r->order_id = o.order_id;
  r->direction = o.direction;
  r->offset = o.offset;
  r->price_type = o.price_type;
  r->limit_price = o.limit_price;
  r->volume_orign = o.volume_orign;
  r->volume_left = o.volume_left;
  r->volume_condition = future::kVolumeAny;
  r->time_condition = o.time_condition;
  r->status = o.status;
  r->exchange_order_id = o.exchange_order_id;
  r->last_msg = o.last_msg;
  r->insert_date_time = o.insert_date_time;
  r->unit_id = o.unit;
  return r;
}

// Unlike the order and position records, no investor id is set here.
std::shared_ptr<const future::Trade> TradeRecord(const TradeState& t) {
  auto r = std::make_shared<future::Trade>();
  r->user_key = t.key;
  r->user_id = t.key;
  r->exchange_trade_id = t.exchange_trade_id;
  r->exchange_id = t.exchange_id;
  r->instrument_id = t.instrument_id;
  r->order_id = t.order_id;
  r->direction = t.direction;
  r->offset = t.offset;
  r->volume = t.volume;
  r->price = t.price;
  r->trade_date_time = t.trade_date_time;
  r->commission = t.commission;
  r->unit_id = t.unit;
  r->seqno = t.seqno;
  return r;
}

// Only the two rates are stored. The account and instrument appear only in the table key the
// caller builds, "<key>|<instrument>".
std::shared_ptr<const future::RateRecord> RateRecordOf(const RateState& rate) {
  auto r = std::make_shared<future::RateRecord>();
  r->margin = rate.margin;
  r->commission = rate.commission;
  return r;
}

// Drawable repeats available, and today's profit repeats today's realized profit.
std::shared_ptr<const security::Account> StockAccountRecord(const StockFundsState& f) {
  auto r = std::make_shared<security::Account>();
  r->user_id = f.key;
  r->currency = "CNY";
  r->available = f.available;
  r->buy_frozen_balance = f.buy_frozen_balance;
  r->buy_frozen_fee = f.buy_frozen_fee;
  r->buy_balance_today = f.buy_balance_today;
  r->buy_fee_today = f.buy_fee_today;
  r->sell_balance_today = f.sell_balance_today;
  r->sell_fee_today = f.sell_fee_today;
  r->drawable = f.available;
  r->market_value = f.market_value;
  r->asset = f.asset;
  r->cost = f.cost;
  r->hold_profit = f.hold_profit;
  r->real_profit_today = f.real_profit_today;
  r->profit_today = f.real_profit_today;
  return r;
}

// Today's profit is filled with today's realized profit, as in the stock account record.
std::shared_ptr<const security::Position> StockPositionRecord(const StockPositionState& p) {
  auto r = std::make_shared<security::Position>();
  r->user_id = p.key;
  r->exchange_id = p.exchange_id;
  r->instrument_id = p.instrument_id;
  r->create_date = p.create_date;
  r->volume_his = p.volume_his;
  r->volume = p.volume;
  r->last_price = p.last_price;
  r->buy_volume_today = p.buy_volume_today;
  r->buy_balance_today = p.buy_balance_today;
  r->buy_fee_today = p.buy_fee_today;
  r->sell_volume_today = p.sell_volume_today;
  r->sell_balance_today = p.sell_balance_today;
  r->sell_fee_today = p.sell_fee_today;
  r->cost = p.cost;
  r->market_value = p.market_value;
  r->hold_profit = p.hold_profit;
  r->real_profit_today = p.real_profit_today;
  r->profit_today = p.real_profit_today;
  return r;
}

// The instrument node passed in is moved into the record, as in the futures position record.
std::shared_ptr<const security::Order> StockOrderRecord(const StockOrderState& o,
                                                        std::shared_ptr<ContentNode<md::Instrument>> instrument) {
  std::shared_ptr<security::Order> r = MakeSecurityOrderRecord();
  r->user_key = o.key;
  r->user_id = o.key;
  r->investor_id = o.key;
  r->exchange_id = o.exchange_id;
  r->instrument_id = o.instrument_id;
  r->order_id = o.order_id;
  r->direction = o.direction;
  r->volume_orign = o.volume_orign;
  r->price_type = o.price_type;
  r->limit_price = o.limit_price;
  r->insert_date_time = o.insert_date_time;
  r->status = o.status;
  r->volume_left = o.volume_left;
  r->status_msg = o.status_msg;
  r->instrument = std::move(instrument);
  return r;
}

// The state's single trade id fills both trade_id and exchange_trade_id. FileRecords also uses it
// alone as the table key.
std::shared_ptr<const security::Trade> StockTradeRecord(const StockTradeState& t) {
  auto r = std::make_shared<security::Trade>();
  r->user_id = t.key;
  r->trade_id = t.trade_id;
  r->exchange_id = t.exchange_id;
  r->instrument_id = t.instrument_id;
  r->order_id = t.order_id;
  r->exchange_trade_id = t.trade_id;
  r->direction = t.direction;
  r->volume = t.volume;
  r->price = t.price;
  r->fee = t.fee;
  r->trade_date_time = t.trade_date_time;
  return r;
}

}  // namespace pxlib::standin
