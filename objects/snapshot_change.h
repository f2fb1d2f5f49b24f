// Whether a field differs between the two snapshots of its node, judged from the records themselves.
//
// `is_changing(obj, "field")` compares what the object's `_get_field(True)` and `_get_field(False)` return. Going
// through Python builds (and, for the quote time, formats) each value anew; a test registered here answers the
// same question from the two snapshot records without building any value.
#pragma once

#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "core/content_node.h"

namespace VxSdk2 {

/// Numbers closer than this are the same value to a change test.
inline constexpr double kFieldEpsilon = 1e-6;

/// Return whether two values of a field differ as `is_changing` judges them: numbers closer than kFieldEpsilon
/// are alike and so are two NaNs (an unset field that stayed unset; NaN against a number has changed); other
/// values compare exactly.
template <typename V>
bool FieldValuesDiffer(const V& older, const V& newer) {
  if constexpr (std::is_floating_point_v<V>) {
    if (std::isnan(older) && std::isnan(newer)) return false;
    return !(std::fabs(static_cast<double>(newer) - static_cast<double>(older)) < kFieldEpsilon);
  } else {
    return older != newer;
  }
}

/// The change tests of a record type's fields, by field name. The bindings register one beside each `_get_`
/// method whose answer it reproduces exactly; a field without one is compared through its Python getter.
template <typename T>
class SnapshotChangeTests {
 public:
  /// Whether the field differs between the node's first and second snapshots.
  using Test = bool (*)(const pxlib::ContentNode<T>& node);

  /// Register (or replace) the test of the field `name`; called while the module is imported.
  static void Add(const std::string& name, Test test) { Tests().insert_or_assign(name, test); }
  /// Return the test of the field `name`, or null when it has none.
  static Test Find(const std::string& name) {
    const auto found = Tests().find(name);
    return found == Tests().end() ? nullptr : found->second;
  }

 private:
  static std::unordered_map<std::string, Test>& Tests() {
    static std::unordered_map<std::string, Test> tests;
    return tests;
  }
};

}  // namespace VxSdk2
