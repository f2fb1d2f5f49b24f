/*
 * Renders fills and settlement snapshots as JSON history texts and keeps one account history
 * sorted by time. A fill added through AppendTrade is stored as its figures, with its account,
 * exchange and instrument texts interned in one name table. Load rebuilds a TradeState from those
 * figures and renders it, so the loaded text matches what TradeHistoryText gives for the fill
 * itself. Entries added as ready text come back unchanged.
 */
#include "pxlib/account_history.h"

#include <algorithm>

#include "core/rapidjson_config.h"

namespace pxlib::standin {
namespace {

// NaN-safe: a figure that is NaN is written as "-" and the text stays parseable.
using JsonWriter = json_serdes::JsonTextWriter;

// The length is passed explicitly, so the whole string is written, embedded NULs included.
void Text(JsonWriter& w, const char* name, const std::string& value) {
  w.Key(name);
  w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void Number(JsonWriter& w, const char* name, double value) {
  w.Key(name);
  w.Double(value);
}

// Every code other than kBuy is named "kSell", unknown codes included.
const char* DirectionName(int32_t direction) { return direction == future::kBuy ? "kBuy" : "kSell"; }

// The report knows three offsets; closing yesterday's hands reads as a plain close.
const char* OffsetName(int32_t offset) {
  switch (offset) {
    case future::kOpen: return "kOpen";
    case future::kCloseToday: return "kCloseToday";
    // Unknown offset codes also land here.
    default: return "kClose";
  }
}

}  // namespace

// Writes {"trade": {...}}, with the account key written as "user_id".
std::string TradeHistoryText(const TradeState& trade) {
  // Room for the whole text at once: a back-test's report renders every fill's text.
  constexpr size_t kTextRoom = 512;
  // This is only the starting capacity; the buffer still grows if a text runs longer.
  rapidjson::StringBuffer buffer(nullptr, kTextRoom);
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("trade");
  w.StartObject();
  w.Key("seqno");
  w.Int(trade.seqno);
  Text(w, "user_id", trade.key);
  Text(w, "exchange_id", trade.exchange_id);
  Text(w, "instrument_id", trade.instrument_id);
  Text(w, "order_id", trade.order_id);
  Text(w, "exchange_trade_id", trade.exchange_trade_id);
  w.Key("direction");
  w.String(DirectionName(trade.direction));
  w.Key("offset");
  w.String(OffsetName(trade.offset));
  w.Key("volume");
  w.Int(trade.volume);
  Number(w, "price", trade.price);
  w.Key("trade_date_time");
  w.Int64(trade.trade_date_time);
  Number(w, "commission", trade.commission);
  w.EndObject();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Each account becomes one member of "snaps", keyed by its key; the currency is always "CNY", and
// market_value is written as "option_market_value".
std::string SnapshotHistoryText(int64_t datetime, const std::vector<FundsState>& accounts) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("datetime");
  w.Int64(datetime);
  w.Key("snaps");
  w.StartObject();
  for (const FundsState& f : accounts) {
    w.Key(f.key.c_str(), static_cast<rapidjson::SizeType>(f.key.size()));
    w.StartObject();
    w.Key("account");
    w.StartObject();
    Text(w, "user_id", f.key);
    Text(w, "currency", "CNY");
    Number(w, "pre_balance", f.pre_balance);
    Number(w, "deposit", f.deposit);
    Number(w, "withdraw", f.withdraw);
    Number(w, "close_profit", f.close_profit);
    Number(w, "commission", f.commission);
    Number(w, "premium", f.premium);
    Number(w, "position_profit", f.position_profit);
    Number(w, "float_profit", f.float_profit);
    Number(w, "balance", f.balance);
    Number(w, "margin", f.margin);
    Number(w, "frozen_margin", f.frozen_margin);
    Number(w, "frozen_commission", f.frozen_commission);
    Number(w, "frozen_premium", f.frozen_premium);
    Number(w, "available", f.available);
    Number(w, "risk_ratio", f.risk_ratio);
    Number(w, "option_market_value", f.market_value);
    w.EndObject();
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

// Stored lists kind, time, content in that order, unlike HistoryEntry's kind, text, time.
void AccountHistory::Append(HistoryEntry entry) { Insert({entry.kind, entry.time, std::move(entry.text)}); }

// `time` places the entry in the history and is independent of the fill's own trade_date_time.
void AccountHistory::AppendTrade(const TradeState& trade, int64_t time) {
  StoredTrade stored;
  stored.key = NameIndex(trade.key);
  stored.exchange_id = NameIndex(trade.exchange_id);
  stored.instrument_id = NameIndex(trade.instrument_id);
  stored.seqno = trade.seqno;
  stored.order_id = trade.order_id;
  stored.exchange_trade_id = trade.exchange_trade_id;
  stored.direction = trade.direction;
  stored.offset = trade.offset;
  stored.volume = trade.volume;
  stored.price = trade.price;
  stored.trade_date_time = trade.trade_date_time;
  stored.commission = trade.commission;
  Insert({future::kHistoryTrade, time, std::move(stored)});
}

// The proposed index is the table's current size, so a new name lands at exactly that index. E.g.
// names X, Y, X get 0, 1, 0, and the table holds two names.
uint32_t AccountHistory::NameIndex(const std::string& name) {
  const auto [it, added] = name_indices_.try_emplace(name, static_cast<uint32_t>(names_.size()));
  if (added) names_.push_back(name);
  return it->second;
}

void AccountHistory::Insert(Stored stored) {
  // Entries mostly arrive in time order; upper_bound keeps equal times in arrival order.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), stored.time,
                             [](int64_t time, const Stored& e) { return time < e.time; });
  // E.g. for times 5, 7, 7, 9 a new 7 goes in at position 3, after both existing 7s; an entry
  // arriving in time order lands at the end.
  entries_.insert(at, std::move(stored));
}

HistoryEntry AccountHistory::Render(const Stored& stored) const {
  // Text entries are returned as stored; only fills are rendered.
  if (const auto* text = std::get_if<std::string>(&stored.content)) return {stored.kind, *text, stored.time};
  const auto& fill = std::get<StoredTrade>(stored.content);
  TradeState trade;
  trade.key = names_[fill.key];
  trade.exchange_id = names_[fill.exchange_id];
  trade.instrument_id = names_[fill.instrument_id];
  trade.seqno = fill.seqno;
  trade.order_id = fill.order_id;
  trade.exchange_trade_id = fill.exchange_trade_id;
  trade.direction = fill.direction;
  trade.offset = fill.offset;
  trade.volume = fill.volume;
  trade.price = fill.price;
  trade.trade_date_time = fill.trade_date_time;
  trade.commission = fill.commission;
  return {stored.kind, TradeHistoryText(trade), stored.time};
}

// Both bounds are inclusive; start greater than end gives an empty result. Every entry is scanned.
std::vector<HistoryEntry> AccountHistory::Load(int64_t start, int64_t end) const {
  std::vector<HistoryEntry> out;
  for (const Stored& e : entries_) {
    if (e.time >= start && e.time <= end) out.push_back(Render(e));
  }
  return out;
}

}  // namespace pxlib::standin
