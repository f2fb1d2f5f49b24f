// Computed members of the `Order` and `Trade` views over futures order and trade nodes.
#pragma once

#include <cstdint>
#include <string>

#include "core/future_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

using OrderNode = NodePtr<pxlib::future::Order>;
using TradeNode = NodePtr<pxlib::future::Trade>;

/// Status text for a code outside ALIVE and FINISHED.
inline constexpr const char* kUnknownOrderStatus = "Unknown ORDER_STATUS_TYPE";

/// Return "ALIVE" for 0, "FINISHED" for 1 and "Unknown ORDER_STATUS_TYPE" for any other code.
std::string OrderStatusName(std::int32_t code);

/// Return user key|unit id|order id of the current record ("" without one).
std::string OrderKey(const OrderNode& node);
/// Return the name of the current record's direction code ("" for an unnamed code or no record).
std::string OrderDirection(const OrderNode& node);
/// Return the name of the current record's offset code ("" for an unnamed code or no record).
std::string OrderOffset(const OrderNode& node);
/// Return the name of the current record's price-type code ("" for an unnamed code or no record).
std::string OrderPriceType(const OrderNode& node);
/// Return the name of the current record's volume-condition code ("" for an unnamed code or no record).
std::string OrderVolumeCondition(const OrderNode& node);
/// Return the name of the current record's time-condition code ("" for an unnamed code or no record).
std::string OrderTimeCondition(const OrderNode& node);
/// Return the current record's status name ("" without a record).
std::string OrderStatus(const OrderNode& node);
/// Return the status name of the second snapshot (true; the current record when there is none) or of the
/// current record (false); "ALIVE" when the chosen record is absent.
std::string OrderSnapshotStatus(const OrderNode& node, bool second);
/// Return true when the current record is FINISHED.
bool OrderIsDead(const OrderNode& node);
/// Return true when the current record is ALIVE and has an exchange order id.
bool OrderIsOnline(const OrderNode& node);
/// Return true when the current record is FINISHED without an exchange order id.
bool OrderIsError(const OrderNode& node);
/// Return the record JSON text of the first snapshot ("{}" without one).
std::string OrderRepr(const OrderNode& node);

/// Return the name of the current record's direction code ("" for an unnamed code or no record).
std::string TradeDirection(const TradeNode& node);
/// Return the name of the current record's offset code ("" for an unnamed code or no record).
std::string TradeOffset(const TradeNode& node);
/// Return the current record's trade time in nanoseconds (0 without a record).
std::int64_t TradeDateTime(const TradeNode& node);
/// Return one text field of the current record by name; throw `std::invalid_argument` for an unknown name.
std::string TradeItem(const TradeNode& node, const std::string& key);
/// Return the record JSON text of the first snapshot ("{}" without one).
std::string TradeRepr(const TradeNode& node);

}  // namespace VxSdk2
