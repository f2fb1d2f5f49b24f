// JSON form of the commands: the command serialiser and one `DefineStruct` per command and base.
//
// Members carry the C++ field names, base members first. Passwords and auth codes are never written: the
// text of a command may end up in logs.
#pragma once

#include <set>
#include <string>

#include "core/commands.h"
#include "core/json_serdes.h"

namespace pxlib {

/// Serialiser of commands; adds the ordered-set item that quote subscriptions need.
class CommandSerializer : public json_serdes::Serializer<CommandSerializer> {
 public:
  CommandSerializer() = default;

  /// Add or read an ordered set of texts under `key`, as a JSON array in set order.
  void AddItemStringSet(std::set<std::string>& member, const char* key);

 private:
  bool ProcessStringSet(std::set<std::string>& member, rapidjson::Value& value);
};

}  // namespace pxlib

namespace json_serdes {

/// Describe the members common to every command.
void DefineStruct(pxlib::CommandSerializer* s, pxlib::UserCommand& command);
/// Describe the futures-account base: the common members, then the account key.
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::FutureCommand& command);
/// Describe the securities-account base: the common members, then the account key.
void DefineStruct(pxlib::CommandSerializer* s, pxlib::security::SecurityCommand& command);

/// Describe one command: its base's members, then its own.
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::ReqLogin& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::InsertOrder& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::CancelOrder& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::ConfirmSettlementInfo& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::TransferMoney& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::SetMarginRate& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::future::SetCommissionRate& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::security::ReqLogin& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::security::InsertOrder& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::security::CancelOrder& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::md::SubscribeObjectInfo& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::md::SubscribeOptionsByUnderlyingSymbol& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::md::SubscribeQuote& command);
void DefineStruct(pxlib::CommandSerializer* s, pxlib::md::SubscribeChartLatest& command);

}  // namespace json_serdes
