/*
 * Builds the futures account key and the JSON text of futures and security accounts, reading each
 * node's current record or first snapshot.
 */
#include "objects/account_view.h"

#include "core/record_json.h"

namespace VxSdk2 {

std::string AccountKey(const AccountNode& node) {
  const auto record = CurrentOf(node);
  if (!record) return {};
  // The currency part is always the literal CNY.
  return record->user_key + "|" + std::to_string(record->unit_id) + "|CNY";
}

std::string AccountRepr(const AccountNode& node) { return RecordJsonTextOrEmpty(FirstSnapshotOf(node)); }

std::string SecurityAccountRepr(const SecurityAccountNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

}  // namespace VxSdk2
