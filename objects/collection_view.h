// What the six collections compute beyond a plain map: the trading unit and user key of the collection, its keys
// and its text form. One implementation serves every record kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/future_records.h"
#include "core/record_json.h"
#include "core/security_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

/// The map a collection binds: key text (ascending byte order) to a shared data node.
template <typename T>
using NodeMap = std::map<std::string, NodePtr<T>>;

/// Return the user key of a record: what its view shows as `_user_key` (futures) or `user_id` (securities).
inline const std::string& UserKeyOf(const pxlib::future::Order& r) { return r.user_key; }
inline const std::string& UserKeyOf(const pxlib::future::Trade& r) { return r.user_key; }
inline const std::string& UserKeyOf(const pxlib::future::Position& r) { return r.user_key; }
inline const std::string& UserKeyOf(const pxlib::security::Position& r) { return r.user_id; }
inline const std::string& UserKeyOf(const pxlib::security::Order& r) { return r.user_id; }
inline const std::string& UserKeyOf(const pxlib::security::Trade& r) { return r.user_id; }

/// Return the unit id of the first entry's current record: 0 for an empty map, an absent record or unit -1.
template <typename T>
std::int32_t CollectionUnitId(const NodeMap<T>& map) {
  if (map.empty()) return 0;
  const RecordPtr<T> record = CurrentOf(map.begin()->second);
  if (!record || record->unit_id == -1) return 0;
  return record->unit_id;
}

/// Return the user key of the first entry's first snapshot ("" for an empty map or an absent snapshot).
template <typename T>
std::string CollectionUserKey(const NodeMap<T>& map) {
  if (map.empty()) return {};
  const RecordPtr<T> record = FirstSnapshotOf(map.begin()->second);
  return record ? UserKeyOf(*record) : std::string();
}

/// Return every key in map order.
template <typename T>
std::vector<std::string> CollectionKeys(const NodeMap<T>& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

/// Return {'key': record text, ...} over every entry in key order, each record text written from the entry's first
/// snapshot ("{}" when it is absent); keys are written as stored, without escaping.
template <typename T>
std::string CollectionText(const NodeMap<T>& map) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, node] : map) {
    if (!first) text += ", ";
    first = false;
    text += "'";
    text += key;
    text += "': ";
    text += RecordJsonTextOrEmpty(FirstSnapshotOf(node));
  }
  text += "}";
  return text;
}

}  // namespace VxSdk2
