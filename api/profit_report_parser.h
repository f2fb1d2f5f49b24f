// Reader of the account-history texts behind the back-test report: trade records and daily account snapshots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/future_records.h"
#include "core/json_serdes.h"

namespace VxSdk2 {

/// Read history texts into trade and account records (read mode only).
///
/// Missing members leave fields at their defaults (texts empty, numbers 0); read errors are noted in
/// `read_error()` and otherwise ignored, so a malformed history never stops a report.
class ProfitReportParser : public json_serdes::Serializer<ProfitReportParser> {
 public:
  /// Parse one history text, skipping a leading UTF-8 byte-order mark; false when it is not JSON.
  bool Parse(std::string_view text);

  /// Read the document's "trade" member into a fresh trade record.
  pxlib::future::Trade ReadTrade();
  /// Read the account snapshot of `account_key` ("snaps" -> key -> "account"); nothing when the document
  /// holds no such entry, so that an absent account is never taken for one with zero funds.
  std::optional<pxlib::future::Account> ReadSnapshot(const std::string& account_key);
  /// Return the document's "datetime" in ns since the epoch, 0 when missing.
  int64_t ReadDateTime();

  /// Convert a direction name: "kBuy" 0, "kSell" 1; another string leaves the code, a non-string fails.
  bool ProcessDirection(int32_t& code, rapidjson::Value& value);
  /// Convert an offset name: "kOpen" 0, "kClose" 1, "kCloseToday" 2; as `ProcessDirection` otherwise.
  bool ProcessOffset(int32_t& code, rapidjson::Value& value);
};

/// Describe the trade fields of a history text.
void DefineStruct(ProfitReportParser* parser, pxlib::future::Trade& trade);
/// Describe the account fields of a history snapshot ("option_market_value" fills `market_value`).
void DefineStruct(ProfitReportParser* parser, pxlib::future::Account& account);

}  // namespace VxSdk2
