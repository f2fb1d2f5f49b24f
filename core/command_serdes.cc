// JSON form of the commands and the text that `ToJsonText` returns.
#include "core/command_serdes.h"

namespace pxlib {

// Hands the member, its key and ProcessStringSet to the base's AddItem, so this item is read and
// written by the function below.
void CommandSerializer::AddItemStringSet(std::set<std::string>& member, const char* key) {
  AddItem(member, key, &CommandSerializer::ProcessStringSet);
}

// Returns true on failure, the convention the base's Process functions follow. Writing never
// fails.
bool CommandSerializer::ProcessStringSet(std::set<std::string>& member, rapidjson::Value& value) {
  if (writing()) {
    // The set's order is sorted, so the array comes out ascending: {"b", "a"} is written as ["a",
    // "b"].
    value.SetArray();
    // The rapidjson string constructor with an allocator copies the text into the document, so the
    // array does not point into `member`.
    for (const std::string& text : member) value.PushBack(rapidjson::Value(text, allocator()), allocator());
    return false;
  }
  // A non-array value leaves `member` untouched and reports failure.
  if (!value.IsArray()) return true;
  // The set is built aside and moved into `member` at the end, so earlier contents never mix with
  // what was read. Duplicates collapse: ["a", "a"] reads as {"a"}.
  std::set<std::string> texts;
  bool failed = false;
  for (rapidjson::Value& element : value.GetArray()) {
    std::string text;
    // A null element is rejected here, before ProcessString sees it. A failing element does not
    // stop the loop; the others are still read.
    if (element.IsNull() || ProcessString(text, element)) {
      failed = true;
    } else {
      texts.insert(std::move(text));
    }
  }
  // Replaced even when some elements failed. ["a", null] yields {"a"} with a true return.
  member = std::move(texts);
  return failed;
}

namespace {

/// Write the command as a fresh document and return its compact text.
template <typename T>
std::string CommandJsonText(T& command) {
  // A fresh serialiser for each call, so no document or state is shared between commands or calls.
  CommandSerializer serializer;
  // Walks the DefineStruct overload that matches `T`, writing each member in the order listed
  // there.
  serializer.WriteStruct(command);
  serializer.set_current_value(nullptr);
  std::string text;
  serializer.SerializerToJsonText(text);
  return text;
}

}  // namespace

// One overload per concrete command instantiates the template with its exact type. ToJsonText
// reaches it through `static_cast<T&>`, so DefineStruct resolves to the concrete command rather
// than a base.
std::string WriteCommandJson(future::ReqLogin& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::InsertOrder& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::CancelOrder& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::ConfirmSettlementInfo& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::TransferMoney& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::SetMarginRate& command) { return CommandJsonText(command); }
std::string WriteCommandJson(future::SetCommissionRate& command) { return CommandJsonText(command); }
std::string WriteCommandJson(security::ReqLogin& command) { return CommandJsonText(command); }
std::string WriteCommandJson(security::InsertOrder& command) { return CommandJsonText(command); }
std::string WriteCommandJson(security::CancelOrder& command) { return CommandJsonText(command); }
std::string WriteCommandJson(md::SubscribeObjectInfo& command) { return CommandJsonText(command); }
std::string WriteCommandJson(md::SubscribeOptionsByUnderlyingSymbol& command) { return CommandJsonText(command); }
std::string WriteCommandJson(md::SubscribeQuote& command) { return CommandJsonText(command); }
std::string WriteCommandJson(md::SubscribeChartLatest& command) { return CommandJsonText(command); }

}  // namespace pxlib

namespace json_serdes {

using pxlib::CommandSerializer;

// Status, error code and error text are written too, so the text also carries what the library
// reported for the command.
void DefineStruct(CommandSerializer* s, pxlib::UserCommand& c) {
  s->AddItemInt(c.command_id, "command_id");
  s->AddItemInt(c.reserved, "reserved");
  s->AddItemInt(c.timeout_ms, "timeout_ms");
  s->AddItemInt(c.status, "status");
  s->AddItemInt(c.error_code, "error_code");
  s->AddItemString(c.error_text, "error_text");
}

void DefineStruct(CommandSerializer* s, pxlib::future::FutureCommand& c) {
  // The cast selects the UserCommand overload. Calling DefineStruct on `c` itself would resolve
  // back to this function and recurse.
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  s->AddItemString(c.account_key, "account_key");
}

void DefineStruct(CommandSerializer* s, pxlib::security::SecurityCommand& c) {
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  s->AddItemString(c.account_key, "account_key");
}

// Futures commands.

void DefineStruct(CommandSerializer* s, pxlib::future::ReqLogin& c) {
  // `password` (between user_name and text_4) and `auth_code` (between app_id and text_13) have no
  // item here. Adding one would put it in the text.
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemInt(c.login_kind, "login_kind");
  s->AddItemString(c.user_name, "user_name");
  s->AddItemString(c.text_4, "text_4");
  s->AddItemBool(c.flag_5, "flag_5");
  s->AddItemString(c.text_6, "text_6");
  s->AddItemString(c.text_7, "text_7");
  s->AddItemString(c.counter_broker_id, "counter_broker_id");
  // A vector, so addresses keep their order and duplicates.
  s->AddItemArray(c.front_addresses, "front_addresses");
  s->AddItemString(c.client_product_info, "client_product_info");
  s->AddItemString(c.app_id, "app_id");
  s->AddItemString(c.text_13, "text_13");
  s->AddItemInt(c.number_14, "number_14");
  s->AddItemString(c.text_15, "text_15");
  s->AddItemString(c.client_product_id, "client_product_id");
  s->AddItemString(c.text_17, "text_17");
  s->AddItemString(c.trading_front, "trading_front");
  s->AddItemString(c.broker_id, "broker_id");
  s->AddItemString(c.text_20, "text_20");
  s->AddItemString(c.text_21, "text_21");
}

void DefineStruct(CommandSerializer* s, pxlib::future::InsertOrder& c) {
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemString(c.exchange_id, "exchange_id");
  s->AddItemString(c.instrument_id, "instrument_id");
  s->AddItemBool(c.flag_3, "flag_3");
  s->AddItemInt(c.number_4, "number_4");
  s->AddItemInt(c.direction, "direction");
  s->AddItemInt(c.offset, "offset");
  s->AddItemInt(c.volume, "volume");
  s->AddItemInt(c.price_type, "price_type");
  // The 64-bit members use the Int64 item, matching their declared int64_t type.
  s->AddItemInt64(c.number_9, "number_9");
  s->AddItemDouble(c.limit_price, "limit_price");
  s->AddItemInt(c.volume_condition, "volume_condition");
  s->AddItemInt(c.number_12, "number_12");
  s->AddItemInt(c.time_condition, "time_condition");
  s->AddItemInt(c.number_14, "number_14");
  s->AddItemInt(c.unit_id, "unit_id");
  s->AddItemString(c.order_id, "order_id");
  s->AddItemString(c.text_17, "text_17");
  s->AddItemInt64(c.number_18, "number_18");
  s->AddItemInt64(c.number_19, "number_19");
}

void DefineStruct(CommandSerializer* s, pxlib::future::CancelOrder& c) {
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemString(c.order_id, "order_id");
}

void DefineStruct(CommandSerializer* s, pxlib::future::ConfirmSettlementInfo& c) {
  // This command has no members of its own, so its text is the futures base alone.
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
}

// `amount` defaults to NaN; whatever the serialiser does with a NaN double decides how an unset
// amount appears.
void DefineStruct(CommandSerializer* s, pxlib::future::TransferMoney& c) {
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemString(c.text_1, "text_1");
  s->AddItemString(c.text_2, "text_2");
  s->AddItemString(c.text_3, "text_3");
  s->AddItemString(c.text_4, "text_4");
  s->AddItemString(c.text_5, "text_5");
  s->AddItemString(c.text_6, "text_6");
  s->AddItemDouble(c.amount, "amount");
  s->AddItemBool(c.deposit, "deposit");
}

void DefineStruct(CommandSerializer* s, pxlib::future::SetMarginRate& c) {
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemString(c.instrument_id, "instrument_id");
  s->AddItemDouble(c.rate, "rate");
  s->AddItemDouble(c.second_rate, "second_rate");
}

void DefineStruct(CommandSerializer* s, pxlib::future::SetCommissionRate& c) {
  DefineStruct(s, static_cast<pxlib::future::FutureCommand&>(c));
  s->AddItemString(c.instrument_id, "instrument_id");
  s->AddItemDouble(c.rate, "rate");
  s->AddItemDouble(c.second_rate, "second_rate");
}

// Securities commands.

void DefineStruct(CommandSerializer* s, pxlib::security::ReqLogin& c) {
  // As with the futures login, `password` has no item, so it stays out of the text.
  DefineStruct(s, static_cast<pxlib::security::SecurityCommand&>(c));
  s->AddItemInt(c.login_kind, "login_kind");
  s->AddItemString(c.user_name, "user_name");
  s->AddItemString(c.trading_front, "trading_front");
  s->AddItemString(c.broker_id, "broker_id");
  s->AddItemString(c.text_6, "text_6");
  s->AddItemString(c.text_7, "text_7");
}

void DefineStruct(CommandSerializer* s, pxlib::security::InsertOrder& c) {
  DefineStruct(s, static_cast<pxlib::security::SecurityCommand&>(c));
  s->AddItemString(c.order_id, "order_id");
  s->AddItemString(c.exchange_id, "exchange_id");
  s->AddItemString(c.instrument_id, "instrument_id");
  s->AddItemInt(c.direction, "direction");
  s->AddItemInt(c.price_type, "price_type");
  s->AddItemInt(c.volume, "volume");
  s->AddItemInt(c.number_7, "number_7");
  s->AddItemDouble(c.limit_price, "limit_price");
  s->AddItemString(c.text_9, "text_9");
  s->AddItemInt64(c.number_10, "number_10");
  s->AddItemInt64(c.number_11, "number_11");
}

void DefineStruct(CommandSerializer* s, pxlib::security::CancelOrder& c) {
  DefineStruct(s, static_cast<pxlib::security::SecurityCommand&>(c));
  s->AddItemString(c.order_id, "order_id");
}

// Market-data commands.

void DefineStruct(CommandSerializer* s, pxlib::md::SubscribeObjectInfo& c) {
  // Market-data commands derive from CommandT directly, so they start from the common members and
  // carry no account key.
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  s->AddItemString(c.request_id, "request_id");
  s->AddItemArray(c.ins_classes, "ins_classes");
  s->AddItemArray(c.symbols, "symbols");
  s->AddItemArray(c.exchange_ids, "exchange_ids");
  s->AddItemArray(c.product_ids, "product_ids");
  s->AddItemInt(c.expiry_filter, "expiry_filter");
  s->AddItemInt(c.night_filter, "night_filter");
  // The default −1 (now) is written as is.
  s->AddItemInt64(c.as_of_ns, "as_of_ns");
  s->AddItemBool(c.flag_9, "flag_9");
}

void DefineStruct(CommandSerializer* s, pxlib::md::SubscribeOptionsByUnderlyingSymbol& c) {
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  s->AddItemString(c.request_id, "request_id");
  s->AddItemArray(c.underlying_symbols, "underlying_symbols");
  s->AddItemInt64(c.as_of_ns, "as_of_ns");
}

void DefineStruct(CommandSerializer* s, pxlib::md::SubscribeQuote& c) {
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  s->AddItemString(c.request_id, "request_id");
  // Quote symbols are a std::set, hence the set item: a sorted JSON array without duplicates.
  s->AddItemStringSet(c.symbols, "symbols");
}

void DefineStruct(CommandSerializer* s, pxlib::md::SubscribeChartLatest& c) {
  DefineStruct(s, static_cast<pxlib::UserCommand&>(c));
  // Unlike quote subscriptions, chart symbols are a vector and keep the caller's order.
  s->AddItemArray(c.symbols, "symbols");
  s->AddItemString(c.chart_id, "chart_id");
  // 0 asks for ticks; any other value is a K-line duration in ns.
  s->AddItemInt64(c.duration_ns, "duration_ns");
  s->AddItemInt(c.length, "length");
}

}  // namespace json_serdes
