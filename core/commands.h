// Commands sent to the trading library: the class tree, every command with its defaults, and their creation.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading_codes.h"

namespace pxlib {

/// Time-out of a command unless it says otherwise, in milliseconds.
inline constexpr int32_t kDefaultCommandTimeoutMs = 10000;
/// Time-out of the logins and of the instrument catalogue request at construction, in milliseconds.
inline constexpr int32_t kLongCommandTimeoutMs = 30000;

/// Part common to every command; the library sets status, error code and error text.
struct UserCommand {
  explicit UserCommand(int32_t id) : command_id(id) {}
  UserCommand(const UserCommand&) = default;
  UserCommand& operator=(const UserCommand&) = default;
  virtual ~UserCommand() = default;

  /// Return the command as JSON text (empty for the account-command bases).
  virtual std::string ToJsonText() = 0;

  int32_t command_id;
  int32_t reserved = 0;  ///< never read or written after construction
  int32_t timeout_ms = kDefaultCommandTimeoutMs;
  int32_t status = 0;      ///< kCommandFinished once the library is done with the command
  int32_t error_code = 0;  ///< 0 on success
  std::string error_text;
};

/// Template base of each market-data command `T`, carrying its id.
template <typename T, int32_t Id>
struct CommandT : UserCommand {
  static constexpr int32_t kId = Id;
  CommandT() : UserCommand(Id) {}
  std::string ToJsonText() override;
};

namespace future {

/// Base of the futures-account commands: adds the key of the sending account.
struct FutureCommand : UserCommand {
  FutureCommand(int32_t id, std::string key) : UserCommand(id), account_key(std::move(key)) {}
  std::string ToJsonText() override { return {}; }

  std::string account_key;
};

/// Template base of each futures command `T`, carrying its id.
template <typename T, int32_t Id>
struct FutureCommandT : FutureCommand {
  static constexpr int32_t kId = Id;
  explicit FutureCommandT(std::string key) : FutureCommand(Id, std::move(key)) {}
  std::string ToJsonText() override;
};

/// Log a futures account in.
struct ReqLogin : FutureCommandT<ReqLogin, kFutureReqLoginId> {
  explicit ReqLogin(std::string key) : FutureCommandT(std::move(key)) { timeout_ms = kLongCommandTimeoutMs; }

  int32_t login_kind = kLoginKindUnset;
  std::string user_name;
  std::string password;
  std::string text_4;
  bool flag_5 = false;
  std::string text_6;
  std::string text_7;
  std::string counter_broker_id;
  std::vector<std::string> front_addresses;
  std::string client_product_info;
  std::string app_id;
  std::string auth_code;
  std::string text_13;
  int32_t number_14 = 0;
  std::string text_15;
  std::string client_product_id;
  std::string text_17;
  std::string trading_front;
  std::string broker_id;
  std::string text_20;
  std::string text_21;
};

/// Insert a futures order; the library writes the id it gives the order into `order_id`.
struct InsertOrder : FutureCommandT<InsertOrder, kFutureInsertOrderId> {
  using FutureCommandT::FutureCommandT;

  std::string exchange_id;
  std::string instrument_id;
  bool flag_3 = false;
  int32_t number_4 = 1;
  int32_t direction = kInvalidDirection;
  int32_t offset = kInvalidOffset;
  int32_t volume = 0;
  int32_t price_type = kInvalidPriceType;
  int64_t number_9 = 0;
  double limit_price = 0;
  int32_t volume_condition = kVolumeAny;
  int32_t number_12 = 0;
  int32_t time_condition = kTimeGfd;
  int32_t number_14 = 0;
  int32_t unit_id = 0;
  std::string order_id;
  std::string text_17;
  int64_t number_18 = 0;
  int64_t number_19 = 0;
};

/// Cancel a futures order.
struct CancelOrder : FutureCommandT<CancelOrder, kFutureCancelOrderId> {
  using FutureCommandT::FutureCommandT;

  std::string order_id;
};

/// Confirm the settlement statement of a futures account.
struct ConfirmSettlementInfo : FutureCommandT<ConfirmSettlementInfo, kConfirmSettlementInfoId> {
  using FutureCommandT::FutureCommandT;
};

/// Move money into (deposit) or out of a futures account.
struct TransferMoney : FutureCommandT<TransferMoney, kTransferMoneyId> {
  using FutureCommandT::FutureCommandT;

  std::string text_1;
  std::string text_2;
  std::string text_3;
  std::string text_4;
  std::string text_5;
  std::string text_6;
  double amount = std::numeric_limits<double>::quiet_NaN();
  bool deposit = false;
};

/// Set the margin per hand of one instrument on a local simulated account.
struct SetMarginRate : FutureCommandT<SetMarginRate, kSetMarginRateId> {
  using FutureCommandT::FutureCommandT;

  std::string instrument_id;
  double rate = std::numeric_limits<double>::quiet_NaN();
  double second_rate = std::numeric_limits<double>::quiet_NaN();
};

/// Set the commission per hand of one instrument on a local simulated account.
struct SetCommissionRate : FutureCommandT<SetCommissionRate, kSetCommissionRateId> {
  using FutureCommandT::FutureCommandT;

  std::string instrument_id;
  double rate = std::numeric_limits<double>::quiet_NaN();
  double second_rate = std::numeric_limits<double>::quiet_NaN();
};

/// Make a settlement confirmation for the account.
std::shared_ptr<ConfirmSettlementInfo> MakeConfirmSettlementInfo(const std::string& account_key);

}  // namespace future

namespace security {

/// Base of the securities-account commands: adds the key of the sending account.
struct SecurityCommand : UserCommand {
  SecurityCommand(int32_t id, std::string key) : UserCommand(id), account_key(std::move(key)) {}
  std::string ToJsonText() override { return {}; }

  std::string account_key;
};

/// Template base of each securities command `T`, carrying its id.
template <typename T, int32_t Id>
struct SecurityCommandT : SecurityCommand {
  static constexpr int32_t kId = Id;
  explicit SecurityCommandT(std::string key) : SecurityCommand(Id, std::move(key)) {}
  std::string ToJsonText() override;
};

/// Log a securities account in.
struct ReqLogin : SecurityCommandT<ReqLogin, kSecurityReqLoginId> {
  explicit ReqLogin(std::string key) : SecurityCommandT(std::move(key)) { timeout_ms = kLongCommandTimeoutMs; }

  int32_t login_kind = kLoginKindUnset;
  std::string user_name;
  std::string password;
  std::string trading_front;
  std::string broker_id;
  std::string text_6;
  std::string text_7;
};

/// Insert a securities order; the library writes the id it gives the order into `order_id`.
struct InsertOrder : SecurityCommandT<InsertOrder, kSecurityInsertOrderId> {
  using SecurityCommandT::SecurityCommandT;

  std::string order_id;
  std::string exchange_id;
  std::string instrument_id;
  int32_t direction = kInvalidDirection;
  int32_t price_type = kPriceUnset;
  int32_t volume = 0;
  int32_t number_7 = 0;
  double limit_price = std::numeric_limits<double>::quiet_NaN();
  std::string text_9;
  int64_t number_10 = 0;
  int64_t number_11 = 0;
};

/// Cancel a securities order.
struct CancelOrder : SecurityCommandT<CancelOrder, kSecurityCancelOrderId> {
  using SecurityCommandT::SecurityCommandT;

  std::string order_id;
};

}  // namespace security

namespace md {

/// Ask for the instrument records matching every given filter (an empty list filters nothing).
struct SubscribeObjectInfo : CommandT<SubscribeObjectInfo, kSubscribeObjectInfoId> {
  std::string request_id;
  std::vector<int32_t> ins_classes;
  std::vector<std::string> symbols;
  std::vector<std::string> exchange_ids;
  std::vector<std::string> product_ids;
  int32_t expiry_filter = kAnyExpiry;
  int32_t night_filter = kAnyNight;
  int64_t as_of_ns = -1;      ///< -1: now
  bool flag_9 = false;
};

/// Ask for the options on the given underlyings (empty: all).
struct SubscribeOptionsByUnderlyingSymbol
    : CommandT<SubscribeOptionsByUnderlyingSymbol, kSubscribeOptionsByUnderlyingSymbolId> {
  std::string request_id;
  std::vector<std::string> underlying_symbols;
  int64_t as_of_ns = -1;  ///< -1: now
};

/// Replace the set of symbols whose quotes are fed.
struct SubscribeQuote : CommandT<SubscribeQuote, kSubscribeQuoteId> {
  std::string request_id;
  std::set<std::string> symbols;
};

/// Ask for the latest chart of a symbol: ticks (duration 0) or K-lines of one duration.
struct SubscribeChartLatest : CommandT<SubscribeChartLatest, kSubscribeChartLatestId> {
  std::vector<std::string> symbols;
  std::string chart_id;
  int64_t duration_ns = 0;
  int32_t length = 0;
};

/// Make an instrument request with no filters.
std::shared_ptr<SubscribeObjectInfo> MakeSubscribeObjectInfo();
/// Make a chart request with no symbol.
std::shared_ptr<SubscribeChartLatest> MakeSubscribeChartLatest();

}  // namespace md

/// Return the request id for the next market-data command: the decimal text of the generator's next number.
std::string NextRequestId(std::mt19937& generator);
/// Return the exchange part of a symbol: the text before its first "." (the whole symbol without one).
std::string SymbolExchangeId(std::string_view symbol);
/// Return the instrument part of a symbol: the text after its first "." (the whole symbol without one).
std::string SymbolInstrumentId(std::string_view symbol);

// JSON text of each concrete command: its base's members, then its own (defined with the command serialiser).
std::string WriteCommandJson(future::ReqLogin& command);
std::string WriteCommandJson(future::InsertOrder& command);
std::string WriteCommandJson(future::CancelOrder& command);
std::string WriteCommandJson(future::ConfirmSettlementInfo& command);
std::string WriteCommandJson(future::TransferMoney& command);
std::string WriteCommandJson(future::SetMarginRate& command);
std::string WriteCommandJson(future::SetCommissionRate& command);
std::string WriteCommandJson(security::ReqLogin& command);
std::string WriteCommandJson(security::InsertOrder& command);
std::string WriteCommandJson(security::CancelOrder& command);
std::string WriteCommandJson(md::SubscribeObjectInfo& command);
std::string WriteCommandJson(md::SubscribeOptionsByUnderlyingSymbol& command);
std::string WriteCommandJson(md::SubscribeQuote& command);
std::string WriteCommandJson(md::SubscribeChartLatest& command);

template <typename T, int32_t Id>
std::string CommandT<T, Id>::ToJsonText() {
  return WriteCommandJson(static_cast<T&>(*this));
}

template <typename T, int32_t Id>
std::string future::FutureCommandT<T, Id>::ToJsonText() {
  return WriteCommandJson(static_cast<T&>(*this));
}

template <typename T, int32_t Id>
std::string security::SecurityCommandT<T, Id>::ToJsonText() {
  return WriteCommandJson(static_cast<T&>(*this));
}

}  // namespace pxlib
