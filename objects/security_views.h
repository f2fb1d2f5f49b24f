// Computed members of the `SecurityPosition`, `SecuritiesOrder` and `SecuritiesTrade` views.
#pragma once

#include <cstdint>
#include <string>

#include "core/security_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

using SecurityPositionNode = NodePtr<pxlib::security::Position>;
using SecurityOrderNode = NodePtr<pxlib::security::Order>;
using SecurityTradeNode = NodePtr<pxlib::security::Trade>;

/// Return exchange id "." instrument id of a securities position, nothing trimmed.
std::string GetSecurityPositionSymbol(const pxlib::security::Position& record);
/// Return the record JSON text of the current record ("{}" without one).
std::string SecurityPositionRepr(const SecurityPositionNode& node);

/// Return "BUY" for direction 0 (and without a current record), "SELL" for any other code.
std::string SecurityOrderDirection(const SecurityOrderNode& node);
/// Return "ANY" for price type 1, "LIMIT" for any other code (and without a current record).
std::string SecurityOrderPriceType(const SecurityOrderNode& node);
/// Return the current record's status name ("ALIVE" without one).
std::string SecurityOrderStatus(const SecurityOrderNode& node);
/// Return the status name of the second snapshot (true; "ALIVE" without one) or of the current record (false).
std::string SecurityOrderSnapshotStatus(const SecurityOrderNode& node, bool second);
/// Return the record JSON text of the current record ("{}" without one).
std::string SecurityOrderRepr(const SecurityOrderNode& node);

/// Return "BUY" for direction 0 (and without a current record), "SELL" for any other code.
std::string SecurityTradeDirection(const SecurityTradeNode& node);
/// Return the current record's trade time in nanoseconds (0 without one).
std::int64_t SecurityTradeDateTime(const SecurityTradeNode& node);
/// Return the trade amount: fee + volume × price for a buy, volume × price − fee otherwise, NaN for direction 2.
double SecurityTradeBalance(const pxlib::security::Trade& record);
/// Return the record JSON text of the current record ("{}" without one).
std::string SecurityTradeRepr(const SecurityTradeNode& node);

}  // namespace VxSdk2
