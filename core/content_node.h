#pragma once
// The data node that holds every version of one record that readers care about.

#include <memory>

namespace pxlib {

/// Hold the current, last-seen and snapshot versions of one record of type T.
///
/// Records are immutable once published: a change replaces a pointer, it never edits a record. The module writes
/// only `current` and `last_seen`; the stand-in alone writes the two snapshots and `fifth`. Any pointer may be
/// empty. Members are destroyed in reverse order of declaration, so `fifth` is released first.
template <class T>
class ContentNode {
 public:
  /// The newest record; set before any view sees the change.
  std::shared_ptr<const T> current;
  /// The record that every view has seen; set after all views were visited.
  std::shared_ptr<const T> last_seen;
  /// The record published at the end of the last run (snapshot getters with False).
  std::shared_ptr<const T> first_snapshot;
  /// The record published one run before `first_snapshot` (snapshot getters with True).
  std::shared_ptr<const T> second_snapshot;
  /// Reserved for the library; nobody reads it.
  std::shared_ptr<const T> fifth;
};

}  // namespace pxlib
