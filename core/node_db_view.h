#pragma once
// Live, filtered, re-keyed maps of the nodes of one table: the view implementation and the views over it.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/content_node.h"
#include "core/record_types.h"
#include "core/spare_nodes.h"

namespace pxlib {

/// Keep the nodes of one table that pass a filter, keyed by a key function, current with every change.
///
/// Instantiated for the 14 record types of `PXLIB_FOR_EACH_RECORD_TYPE`. All maps are plain containers of the
/// thread that applies changes; no operation takes a lock.
template <class T>
class NodeDbViewImpl {
 public:
  using Record = RecordPtr<T>;
  using Node = std::shared_ptr<ContentNode<T>>;
  /// Empty means every record passes.
  using Filter = std::function<bool(Record)>;
  /// Empty means the table key is the view key.
  using KeyFunction = std::function<std::string(Record)>;
  using NodeMap = std::map<std::string, Node>;
  using Table = NodeMap;

  /// A registration; never erased at once: made inactive, then erased by the next walk that meets it.
  struct Callback {
    bool active = false;
    std::function<void(Node)> function;
  };
  using CallbackMap = std::map<std::string, Callback>;

  /// Keep copies of both functions; all maps start empty.
  NodeDbViewImpl(Filter filter, KeyFunction key_function);
  NodeDbViewImpl(const NodeDbViewImpl&) = delete;
  NodeDbViewImpl& operator=(const NodeDbViewImpl&) = delete;

  /// Refill the contents from a table; clears contents, changed and both callback maps, never the third map.
  ///
  /// When several table entries give one view key, the last of them in table order wins.
  void Reset(const Table& table);

  /// Register `function` under `key` in the second callback map, active, replacing an earlier function.
  void AddCallback(const std::string& key, std::function<void(Node)> function);

  /// Handle a change of a node of a plain or shared view; `table_key` is the key the node is filed under.
  ///
  /// Updates the contents under the view key (a node whose view key changed stays under its old key too). When the
  /// change concerns the view (no filter, or the current record or the first snapshot passes), enters the node into
  /// `changed` and calls the active first callbacks, erasing inactive ones.
  void OnNodeChanged(const std::string& table_key, const Node& node);

  /// Handle a change of a member node of a merged view: subtract its last-seen record from its old merged node,
  /// add its current record to its new one, and enter every merged node touched into `changed`. Calls no callback.
  void OnMergedNodeChanged(const std::string& table_key, const Node& node);

  /// Subtract a member record from the merged node under its view key; return that node, or empty when absent.
  Node RemoveFromMerged(const Record& record);

  /// Add a member record to the merged node under its view key, creating the node from the type's default record.
  Node AddToMerged(const Record& record);

  /// Call the filter; callers check first that one is set (else `std::bad_function_call`).
  bool PassesFilter(const Record& record) const { return filter_(record); }

  const Filter& filter() const { return filter_; }
  const KeyFunction& key_function() const { return key_function_; }
  /// The live contents: view key to node. Collections wrap this map.
  NodeMap& contents() { return contents_; }
  const NodeMap& contents() const { return contents_; }
  /// Nodes whose change concerned the view since the library last moved them to `third`.
  NodeMap& changed() { return changed_; }
  /// What changed in the library's last run; written only by the library.
  NodeMap& third() { return third_; }
  const NodeMap& third() const { return third_; }
  /// Callbacks walked by the plain handler at each change that concerns the view.
  CallbackMap& first_callbacks() { return first_callbacks_; }
  /// Callbacks filled by `AddCallback`; the library calls them after publishing.
  CallbackMap& second_callbacks() { return second_callbacks_; }
  /// Whether the view is on its store's `views_to_move()`; kept by the store and the library only.
  bool awaiting_move() const { return awaiting_move_; }
  void set_awaiting_move(bool awaiting) { awaiting_move_ = awaiting; }
  /// third := changed, then clear changed (the library's end of run); return whether `third` holds nodes.
  ///
  /// Some entries of the old third map are kept to enter later changes without allocating.
  bool MoveChangedToThird() {
    third_.swap(changed_);
    spare_entries_.TakeAll(changed_, [](auto& entry) { entry.mapped().reset(); });
    return !third_.empty();
  }

 private:
  std::string ViewKey(const Record& record, const std::string& table_key) const;
  /// changed[key] := node, refilling a spare entry rather than allocating one.
  void EnterChanged(const std::string& key, const Node& node);
  bool InView(const Record& record) const { return !filter_ || filter_(record); }

  Filter filter_;
  KeyFunction key_function_;
  NodeMap contents_;
  NodeMap changed_;
  NodeMap third_;
  CallbackMap first_callbacks_;
  CallbackMap second_callbacks_;
  SpareNodes<NodeMap> spare_entries_;
  bool awaiting_move_ = false;
};

/// Make a view implementation from copies of the two functions.
template <class T>
std::shared_ptr<NodeDbViewImpl<T>> MakeNodeDbViewImpl(typename NodeDbViewImpl<T>::Filter filter,
                                                      typename NodeDbViewImpl<T>::KeyFunction key_function) {
  return std::make_shared<NodeDbViewImpl<T>>(std::move(filter), std::move(key_function));
}

/// Own a share of a view implementation and the callback keys registered through it.
///
/// Destroying the view deactivates exactly the callbacks whose keys it recorded; other views over the same
/// implementation keep theirs.
template <class T>
class NodeDbView {
 public:
  using Impl = NodeDbViewImpl<T>;

  explicit NodeDbView(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  NodeDbView(const NodeDbView&) = delete;
  NodeDbView& operator=(const NodeDbView&) = delete;
  virtual ~NodeDbView();

  const std::shared_ptr<Impl>& impl() const { return impl_; }
  /// Keys this view registered in the implementation's first callback map.
  std::set<std::string>& first_callback_keys() { return first_callback_keys_; }
  /// Keys this view registered in the implementation's second callback map.
  std::set<std::string>& second_callback_keys() { return second_callback_keys_; }

  /// Register a second callback and record its key, so that this view's destruction deactivates it.
  void AddCallback(const std::string& key, std::function<void(typename Impl::Node)> function) {
    impl_->AddCallback(key, std::move(function));
    second_callback_keys_.insert(key);
  }

 private:
  std::shared_ptr<Impl> impl_;
  std::set<std::string> first_callback_keys_;
  std::set<std::string> second_callback_keys_;
};

/// Make a view over an implementation, with empty key sets.
template <class T>
std::shared_ptr<NodeDbView<T>> MakeNodeDbView(std::shared_ptr<NodeDbViewImpl<T>> impl) {
  return std::make_shared<NodeDbView<T>>(std::move(impl));
}

/// Return the view's live contents as a pointer that shares ownership of the view.
///
/// A holder of the contents keeps the view, and so its map, alive after everyone else let the view go (an account
/// that dropped it, a data root that was destroyed); it then reads the nodes as they were last filed.
template <class T>
std::shared_ptr<typename NodeDbViewImpl<T>::NodeMap> SharedContents(const std::shared_ptr<NodeDbView<T>>& view) {
  return {view, &view->impl()->contents()};
}

}  // namespace pxlib
