/*
 * Fills trade and account records from history JSON through the serializer base. Parse loads one
 * text into the document. Each reader then points the current value at a member and lets
 * ReadStruct walk the fields that a DefineStruct overload lists. Direction and offset names become
 * codes through small tables. A single parser is reused across records, so Parse clears the read
 * error first, and each reader sets the current value itself before reading.
 */
#include "api/profit_report_parser.h"

#include <utility>

#include "core/byte_order_mark.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace {

// Return the member `key` of `object` when both exist and the member is itself an object, else null.
rapidjson::Value* ObjectMember(rapidjson::Value* object, std::string_view key) {
  // A null or non-object input gives null, so chained calls stop quietly at the first missing
  // level.
  if (object == nullptr || !object->IsObject()) return nullptr;
  const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
  auto member = object->FindMember(name);
  if (member == object->MemberEnd() || !member->value.IsObject()) return nullptr;
  return &member->value;
}

// Replace `code` with the code of a name the table holds; other strings leave it as it was.
template <size_t N>
bool ProcessName(int32_t& code, rapidjson::Value& value, const std::pair<std::string_view, int32_t> (&table)[N]) {
  // Returns true only for a non-string value, the case the class describes as failing. Known and
  // unknown strings both return false; only a known one changes the code.
  if (!value.IsString()) return true;
  const std::string_view name(value.GetString(), value.GetStringLength());
  for (const auto& [known, known_code] : table) {
    if (name == known) {
      code = known_code;
      break;
    }
  }
  return false;
}

// The "datetime" member of a snapshot document.
struct SnapshotTime {
  int64_t datetime = 0;
};

// Only "datetime" is described, so a snapshot read for its time ignores every other member.
void DefineStruct(ProfitReportParser* parser, SnapshotTime& time) { parser->AddItemInt64(time.datetime, "datetime"); }

// The "trade" member of a trade document.
struct TradeDocument {
  pxlib::future::Trade trade;
};

void DefineStruct(ProfitReportParser* parser, TradeDocument& document) {
  parser->AddItemStruct(document.trade, "trade");
}

}  // namespace

bool ProfitReportParser::Parse(std::string_view text) {
  set_read_error(false);
  return ParseText(utf8::WithoutByteOrderMark(text));
}

pxlib::future::Trade ProfitReportParser::ReadTrade() {
  TradeDocument document;
  // The root is set explicitly, so the read never depends on where an earlier call left the
  // current value.
  set_current_value(&this->document());
  ReadStruct(document);
  return std::move(document.trade);
}

std::optional<pxlib::future::Account> ProfitReportParser::ReadSnapshot(const std::string& account_key) {
  // For example, {"snaps": {"k": {"account": {...}}}} with key "k" reaches the inner object. A
  // missing or non-object level at any step gives nothing.
  rapidjson::Value* account = ObjectMember(ObjectMember(ObjectMember(&document(), "snaps"), account_key), "account");
  if (account == nullptr) return std::nullopt;
  pxlib::future::Account record;
  set_current_value(account);
  ReadStruct(record);
  // Restoring the root leaves the parser pointing at the whole document for the ReadDateTime that
  // follows.
  set_current_value(&document());
  return record;
}

int64_t ProfitReportParser::ReadDateTime() {
  SnapshotTime time;
  set_current_value(&document());
  ReadStruct(time);
  return time.datetime;
}

bool ProfitReportParser::ProcessDirection(int32_t& code, rapidjson::Value& value) {
  // The tables are scanned linearly and the first equal name wins; a name outside them keeps the
  // code the field already had.
  static constexpr std::pair<std::string_view, int32_t> kNames[] = {{"kBuy", pxlib::future::kBuy},
                                                                     {"kSell", pxlib::future::kSell}};
  return ProcessName(code, value, kNames);
}

bool ProfitReportParser::ProcessOffset(int32_t& code, rapidjson::Value& value) {
  static constexpr std::pair<std::string_view, int32_t> kNames[] = {
      {"kOpen", pxlib::future::kOpen}, {"kClose", pxlib::future::kClose}, {"kCloseToday", pxlib::future::kCloseToday}};
  return ProcessName(code, value, kNames);
}

void DefineStruct(ProfitReportParser* parser, pxlib::future::Trade& trade) {
  parser->AddItemInt(trade.seqno, "seqno");
  parser->AddItemString(trade.user_id, "user_id");
  parser->AddItemString(trade.exchange_id, "exchange_id");
  parser->AddItemString(trade.instrument_id, "instrument_id");
  parser->AddItemString(trade.order_id, "order_id");
  parser->AddItemString(trade.exchange_trade_id, "exchange_trade_id");
  parser->AddItem(trade.direction, "direction", &ProfitReportParser::ProcessDirection);
  parser->AddItem(trade.offset, "offset", &ProfitReportParser::ProcessOffset);
  parser->AddItemInt(trade.volume, "volume");
  parser->AddItemDouble(trade.price, "price");
  parser->AddItemInt64(trade.trade_date_time, "trade_date_time");
  parser->AddItemDouble(trade.commission, "commission");
}

void DefineStruct(ProfitReportParser* parser, pxlib::future::Account& account) {
  parser->AddItemString(account.user_id, "user_id");
  parser->AddItemString(account.currency, "currency");
  parser->AddItemDouble(account.pre_balance, "pre_balance");
  parser->AddItemDouble(account.deposit, "deposit");
  parser->AddItemDouble(account.withdraw, "withdraw");
  parser->AddItemDouble(account.close_profit, "close_profit");
  parser->AddItemDouble(account.commission, "commission");
  parser->AddItemDouble(account.premium, "premium");
  parser->AddItemDouble(account.position_profit, "position_profit");
  parser->AddItemDouble(account.float_profit, "float_profit");
  parser->AddItemDouble(account.balance, "balance");
  parser->AddItemDouble(account.margin, "margin");
  parser->AddItemDouble(account.frozen_margin, "frozen_margin");
  parser->AddItemDouble(account.frozen_commission, "frozen_commission");
  parser->AddItemDouble(account.frozen_premium, "frozen_premium");
  parser->AddItemDouble(account.available, "available");
  parser->AddItemDouble(account.risk_ratio, "risk_ratio");
  parser->AddItemDouble(account.market_value, "option_market_value");
}

}  // namespace VxSdk2
