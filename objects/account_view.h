// Computed members of the `Account` and `SecurityAccount` views over funds nodes.
#pragma once

#include <string>

#include "core/future_records.h"
#include "core/security_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

using AccountNode = NodePtr<pxlib::future::Account>;
using SecurityAccountNode = NodePtr<pxlib::security::Account>;

/// Return user key|unit id|CNY of the current record, whatever its currency ("" without one).
std::string AccountKey(const AccountNode& node);
/// Return the record JSON text of the first snapshot ("{}" without one).
std::string AccountRepr(const AccountNode& node);
/// Return the record JSON text of the current record ("{}" without one).
std::string SecurityAccountRepr(const SecurityAccountNode& node);

}  // namespace VxSdk2
