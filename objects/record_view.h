// What every data view shares: which record of its node a member reads, and the empty value it returns when that
// record (or the node) is absent. Views never fail for an absent record.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "core/content_node.h"

namespace VxSdk2 {

/// A view: shared ownership of one data node.
template <typename T>
using NodePtr = std::shared_ptr<pxlib::ContentNode<T>>;

/// A record held for the length of one read.
template <typename T>
using RecordPtr = std::shared_ptr<const T>;

/// Return the node's current record (null when the node or the record is absent).
template <typename T>
RecordPtr<T> CurrentOf(const NodePtr<T>& node) {
  return node ? node->current : nullptr;
}

/// Return the node's first snapshot (null when the node or the snapshot is absent).
template <typename T>
RecordPtr<T> FirstSnapshotOf(const NodePtr<T>& node) {
  return node ? node->first_snapshot : nullptr;
}

/// Return the second snapshot when `second` is true, else the first snapshot (null when absent).
template <typename T>
RecordPtr<T> SnapshotOf(const NodePtr<T>& node, bool second) {
  if (!node) return nullptr;
  return second ? node->second_snapshot : node->first_snapshot;
}

/// Empty values by field type: NaN for doubles, 0 for integers, false for flags, "" for texts.
struct DefaultEmpty {
  template <typename V>
  static V Value() {
    if constexpr (std::is_floating_point_v<V>) {
      return std::numeric_limits<V>::quiet_NaN();
    } else {
      return V{};
    }
  }
};

/// Empty value 0 for a double field that reads 0.0 rather than NaN when absent.
struct ZeroEmpty {
  template <typename V>
  static V Value() {
    return V{};
  }
};

/// Empty value "CNY" for the currency texts.
struct CnyEmpty {
  template <typename V>
  static V Value() {
    return V("CNY");
  }
};

/// Property and `_get_<field>` bodies of one record field: `Current` reads the current record, `Snapshot` the
/// second (true) or first (false) snapshot; both give `Empty`'s value when their record is absent.
template <typename T, typename V, V T::*Member, typename Empty = DefaultEmpty>
struct Field {
  /// The field of `record`, or the empty value without one.
  static V Of(const RecordPtr<T>& record) { return record ? (*record).*Member : Empty::template Value<V>(); }
  static V Current(const NodePtr<T>& node) { return Of(CurrentOf(node)); }
  static V Snapshot(const NodePtr<T>& node, bool second) { return Of(SnapshotOf(node, second)); }
};

/// Property and `_get_<field>` bodies of a value computed from one record by `Compute(const T&)`.
template <typename T, typename V, V (*Compute)(const T&), typename Empty = DefaultEmpty>
struct Computed {
  static V Current(const NodePtr<T>& node) {
    const RecordPtr<T> record = CurrentOf(node);
    return record ? Compute(*record) : Empty::template Value<V>();
  }
  static V Snapshot(const NodePtr<T>& node, bool second) {
    const RecordPtr<T> record = SnapshotOf(node, second);
    return record ? Compute(*record) : Empty::template Value<V>();
  }
};

/// Return 1: every single-record view counts as one record, whatever its node holds.
template <typename T>
std::int64_t SingleRecordLength(const NodePtr<T>& /*node*/) {
  return 1;
}

}  // namespace VxSdk2
