#pragma once
// The node database: the data root with its change list and stores, each store with its tables and views.
//
// What the library (the stand-in) builds on top, at the end of each run, from what is exposed here:
// - publication: for each node in a store's `touched<T>()` set whose `current` differs from `first_snapshot`,
//   move `first_snapshot` to `second_snapshot` and `current` to `first_snapshot`; then clear the set. Only the
//   types `TakeTouchedTypes()` names can have a non-empty set, so an idle run walks no table;
// - third maps: for every live view, `third() = changed()` and clear `changed()`. A view off its store's
//   `views_to_move()` has both maps empty, so walking that list alone does it;
// - second callbacks: call the entries of each view's `second_callbacks()` (over a copy), erasing inactive ones;
// - change list: `ReleaseConsumedChanges()` frees leading entries that no store still needs.
// Its own changes go through `ReplaceRecordWithKey<T>(key, record)`, the same path as the module's changes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/content_node.h"
#include "core/node_db_view.h"
#include "core/record_types.h"
#include "core/spare_nodes.h"

namespace pxlib {

template <class T>
using NodeTable = std::map<std::string, std::shared_ptr<ContentNode<T>>>;
template <class T>
using TouchedNodeSet = std::set<std::shared_ptr<ContentNode<T>>>;
template <class T>
using SpareTouchedNodes = SpareNodes<TouchedNodeSet<T>>;
template <class T>
using ViewImplPtr = std::shared_ptr<NodeDbViewImpl<T>>;
template <class T>
using ViewImplWeakPtr = std::weak_ptr<NodeDbViewImpl<T>>;

/// Each view is on exactly one of: a store's plain list, its merged list, or its shared-view map.
using ViewList = std::list<RecordVariant<ViewImplWeakPtr>>;
/// Shared views by id; the map owns their implementations.
using SharedViewMap = std::map<int, RecordVariant<ViewImplPtr>>;
/// Views of any list of a store, observed weakly, in the order they were listed.
using ViewRefs = std::vector<RecordVariant<ViewImplWeakPtr>>;

/// A set of record types: bit `kRecordPosition<T>` stands for type T.
using RecordTypeMask = std::uint32_t;
static_assert(std::variant_size_v<RecordVariant<RecordPtr>> <= 32, "one bit per record position");
template <class T>
inline constexpr RecordTypeMask kRecordTypeBit = RecordTypeMask{1} << kRecordPosition<T>;

/// The id of the shared order view, the only shared view the module asks for.
inline constexpr int kOrderSharedViewId = 0;

/// One change of the data root's list: a table key and the record it files there.
struct ChangeEntry {
  std::string key;
  RecordVariant<RecordPtr> record;
  /// Changed with atomic read-modify-write only: stores consume the list independently.
  std::atomic<std::int32_t> pending{0};
  std::unique_ptr<ChangeEntry> next;
};

/// Hold one copy of every table, the views over them and the nodes changed since the last publication.
class NodeDbStore {
 public:
  NodeDbStore() = default;
  NodeDbStore(const NodeDbStore&) = delete;
  NodeDbStore& operator=(const NodeDbStore&) = delete;

  /// Return the table of record type T: table key to node.
  template <class T>
  NodeTable<T>& table() {
    return std::get<kRecordPosition<T>>(tables_);
  }
  template <class T>
  const NodeTable<T>& table() const {
    return std::get<kRecordPosition<T>>(tables_);
  }
  /// Return the nodes of type T that changes touched; the store only adds, the library clears.
  template <class T>
  TouchedNodeSet<T>& touched() {
    return std::get<kRecordPosition<T>>(touched_);
  }
  /// Return the types whose touched sets changes added to since the last call, and forget them.
  RecordTypeMask TakeTouchedTypes() { return std::exchange(touched_types_, RecordTypeMask{0}); }
  /// Empty `touched<T>()`, keeping some of its entries for the next changes to refill.
  template <class T>
  void ClearTouched() {
    std::get<kRecordPosition<T>>(spare_touched_).TakeAll(touched<T>(), [](auto& entry) { entry.value().reset(); });
  }
  /// Views whose changed or third map may hold nodes; every other view has both maps empty.
  ///
  /// A change lists each view whose changed map it left non-empty (once: the view's `awaiting_move()` says it is
  /// listed); the library unlists a view, clearing that flag, once its third map is empty.
  ViewRefs& views_to_move() { return views_to_move_; }
  SharedViewMap& shared_views() { return shared_views_; }
  ViewList& plain_views() { return plain_views_; }
  /// Views that merge several records into one node per view key; only the library appends here.
  ViewList& merged_views() { return merged_views_; }
  /// The change entry this store applied last; empty before the first change.
  const ChangeEntry* cursor() const { return cursor_; }

  /// Make a plain view over the table of type T, filled from the table, observed weakly by the store.
  ///
  /// Throws `std::length_error` "list too long" when the plain list cannot grow; exceptions of the filter or key
  /// function propagate and no view is returned.
  template <class T>
  std::shared_ptr<NodeDbView<T>> CreateView(typename NodeDbViewImpl<T>::Filter filter,
                                            typename NodeDbViewImpl<T>::KeyFunction key_function);

  /// Return a new view over the shared implementation under `view_id`, made from filter and key when absent.
  ///
  /// A present implementation ignores the filter and key given; one of another type throws
  /// `std::bad_variant_access`. The store keeps the implementation alive.
  template <class T>
  std::shared_ptr<NodeDbView<T>> GetSharedView(int view_id, typename NodeDbViewImpl<T>::Filter filter,
                                               typename NodeDbViewImpl<T>::KeyFunction key_function);

  /// Return a new view over the shared order implementation (id 0).
  std::shared_ptr<NodeDbView<future::Order>> GetSharedView(
      NodeDbViewImpl<future::Order>::Filter filter, NodeDbViewImpl<future::Order>::KeyFunction key_function) {
    return GetSharedView<future::Order>(kOrderSharedViewId, std::move(filter), std::move(key_function));
  }

  /// File `record` under the entry's key and offer the node to every view; return the node.
  ///
  /// The node's `current` is set before any view sees it, `last_seen` after all did. Throws
  /// `std::invalid_argument` for an empty record (removals are not supported) before changing anything.
  template <class T>
  std::shared_ptr<ContentNode<T>> ApplyChange(const ChangeEntry& entry, RecordPtr<T> record);

  /// Visit every entry of a view list for one change of type T, unlinking entries whose view has died.
  template <class T, class Handler>
  static void VisitViews(ViewList& views, Handler&& handler);

 private:
  /// Call `handler(*view)` for one change, then list the view when its changed map holds nodes, also when the
  /// handler throws.
  template <class T, class Handler>
  void OfferChange(const ViewImplPtr<T>& view, Handler&& handler);
  template <class T>
  void ListChangedView(const ViewImplPtr<T>& view);
  /// Enter `node` into `touched<T>()` and note its type.
  template <class T>
  void Touch(const std::shared_ptr<ContentNode<T>>& node);
  /// Unlink plain views that died, so that creating and dropping views never grows the list.
  void PruneDeadPlainViews();

  const ChangeEntry* cursor_ = nullptr;
  RecordTuple<NodeTable> tables_;
  RecordTuple<TouchedNodeSet> touched_;
  RecordTuple<SpareTouchedNodes> spare_touched_;
  RecordTypeMask touched_types_ = 0;
  ViewRefs views_to_move_;
  SharedViewMap shared_views_;
  ViewList plain_views_;
  ViewList merged_views_;
};

/// The data root: the change list and the stores; the module always uses the first store.
class NodeDb {
 public:
  /// Make a root with `store_count` stores (at least one).
  explicit NodeDb(std::size_t store_count = 1);
  NodeDb(const NodeDb&) = delete;
  NodeDb& operator=(const NodeDb&) = delete;
  ~NodeDb();

  const std::vector<std::shared_ptr<NodeDbStore>>& stores() const { return stores_; }
  const std::shared_ptr<NodeDbStore>& first_store() const { return stores_.front(); }

  /// Make a plain view over the first store's table of type T.
  template <class T>
  std::shared_ptr<NodeDbView<T>> CreateView(typename NodeDbViewImpl<T>::Filter filter,
                                            typename NodeDbViewImpl<T>::KeyFunction key_function) {
    return first_store()->CreateView<T>(std::move(filter), std::move(key_function));
  }

  /// Return the first store's node under `key`, or empty; never changes the table.
  template <class T>
  std::shared_ptr<ContentNode<T>> GetNode(const std::string& key) const {
    const auto& table = first_store()->table<T>();
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
  }

  /// File a record under its default key (orders: `OrderKey`; positions: `GetPositionKey`) and return its node.
  template <class T>
  std::shared_ptr<ContentNode<T>> ReplaceRecord(RecordPtr<T> record);

  /// Queue a change of `record` under `key` on the change list and apply it to the first store; return the node.
  ///
  /// Throws `std::invalid_argument` for an empty record before changing anything.
  template <class T>
  std::shared_ptr<ContentNode<T>> ReplaceRecordWithKey(const std::string& key, RecordPtr<T> record);

  /// The entry before the first change; never freed.
  const ChangeEntry* initial_change() const { return initial_.get(); }
  /// The oldest change still held, or empty when none is.
  const ChangeEntry* first_change() const { return initial_->next.get(); }
  /// The newest change, or the initial entry when no change was made.
  const ChangeEntry* last_change() const { return last_; }
  /// Free leading changes whose pending count is 0, always keeping the newest; return how many were freed.
  std::size_t ReleaseConsumedChanges();

 private:
  const ChangeEntry& AppendChange(const std::string& key, RecordVariant<RecordPtr> record);

  std::unique_ptr<ChangeEntry> initial_;
  ChangeEntry* last_;
  /// Released entries, emptied and linked through `next`, for the next changes to refill.
  std::unique_ptr<ChangeEntry> spare_changes_;
  std::size_t spare_change_count_ = 0;
  std::vector<std::shared_ptr<NodeDbStore>> stores_;
};

/// Return the first store's table of type T as a pointer that shares ownership of the whole root.
///
/// A holder of the table keeps the root alive after the api object that filled it let it go; the table then holds
/// the nodes as they were last filed.
template <class T>
std::shared_ptr<NodeTable<T>> SharedTable(const std::shared_ptr<NodeDb>& db) {
  return {db, &db->first_store()->table<T>()};
}

template <class T>
std::shared_ptr<ContentNode<T>> NodeDb::ReplaceRecord(RecordPtr<T> record) {
  if (!record) return ReplaceRecordWithKey<T>(std::string(), std::move(record));  // throws
  const std::string key = DefaultKey(*record);
  return ReplaceRecordWithKey<T>(key, std::move(record));
}

}  // namespace pxlib
