/*
 * Implements the node database's views over a store's table and its linked list of change entries.
 * A view takes the table nodes whose current record passes its filter, keyed by its key function
 * or by the table key, and holds key-bound callbacks that a dying NodeDbView switches off rather
 * than erases. A store holds plain views through weak entries, pruned on each creation, and holds
 * shared views by numeric id. NodeDb appends changes after a fixed initial entry; each entry
 * carries a pending count that must reach zero before ReleaseConsumedChanges unlinks it, and a few
 * released entries are kept for later appends.
 */
#include "core/node_db.h"

#include <stdexcept>
#include <utility>
#include <variant>

namespace pxlib {
namespace {

// Released change entries kept for reuse: about what one run of a back-test step files.
constexpr std::size_t kSpareChanges = 16;

}  // namespace

// --- NodeDbViewImpl: creation, reset, registration ---------------------------------------------

template <class T>
NodeDbViewImpl<T>::NodeDbViewImpl(Filter filter, KeyFunction key_function)
    : filter_(std::move(filter)), key_function_(std::move(key_function)) {}

template <class T>
std::string NodeDbViewImpl<T>::ViewKey(const Record& record, const std::string& table_key) const {
  return key_function_ ? key_function_(record) : table_key;
}

template <class T>
void NodeDbViewImpl<T>::Reset(const Table& table) {
  // Reset drops every callback along with the contents, so callbacks registered before a reset
  // must be added again.
  contents_.clear();
  changed_.clear();
  first_callbacks_.clear();
  second_callbacks_.clear();
  for (const auto& [table_key, node] : table) {
    // The filter and the key function see a copy of the node's current record taken here, while
    // the view keeps the node itself.
    const Record record = node->current;
    if (filter_ && !filter_(record)) continue;
    // When the key function maps two records to one key, the later one in table order replaces the
    // earlier.
    contents_[ViewKey(record, table_key)] = node;
  }
}

template <class T>
void NodeDbViewImpl<T>::AddCallback(const std::string& key, std::function<void(Node)> function) {
  // A second call for the same key replaces the function and turns the entry back on, even one
  // that a destroyed view switched off.
  Callback& entry = second_callbacks_[key];
  entry.active = true;
  entry.function = std::move(function);
}

// --- NodeDbView --------------------------------------------------------------------------------

namespace {

template <class CallbackMap>
void Deactivate(CallbackMap& callbacks, const std::set<std::string>& keys) {
  for (const auto& key : keys) {
    auto it = callbacks.find(key);
    // Keys with no entry, such as after Reset cleared the maps, are skipped. Entries are only
    // marked inactive, never erased.
    if (it != callbacks.end()) it->second.active = false;
  }
}

}  // namespace

template <class T>
NodeDbView<T>::~NodeDbView() {
  if (!impl_) return;
  // Only the keys this view recorded are switched off.
  Deactivate(impl_->first_callbacks(), first_callback_keys_);
  Deactivate(impl_->second_callbacks(), second_callback_keys_);
}

// --- NodeDbStore: views --------------------------------------------------------------------------

template <class T>
std::shared_ptr<NodeDbView<T>> NodeDbStore::CreateView(typename NodeDbViewImpl<T>::Filter filter,
                                                       typename NodeDbViewImpl<T>::KeyFunction key_function) {
  auto impl = MakeNodeDbViewImpl<T>(std::move(filter), std::move(key_function));
  // Each call builds a new impl filled from the store's current table.
  impl->Reset(table<T>());
  PruneDeadPlainViews();
  if (plain_views_.size() >= plain_views_.max_size()) throw std::length_error("list too long");
  plain_views_.emplace_back(std::in_place_index<kRecordPosition<T>>, impl);
  return MakeNodeDbView<T>(std::move(impl));
}

void NodeDbStore::PruneDeadPlainViews() {
  plain_views_.remove_if(
      [](const auto& entry) { return std::visit([](const auto& weak) { return weak.expired(); }, entry); });
}

template <class T>
std::shared_ptr<NodeDbView<T>> NodeDbStore::GetSharedView(int view_id, typename NodeDbViewImpl<T>::Filter filter,
                                                          typename NodeDbViewImpl<T>::KeyFunction key_function) {
  auto it = shared_views_.find(view_id);
  // On a hit the given filter and key function are ignored, and the impl made by the first caller
  // is returned.
  if (it == shared_views_.end()) {
    auto impl = MakeNodeDbViewImpl<T>(std::move(filter), std::move(key_function));
    impl->Reset(table<T>());
    it = shared_views_.emplace(view_id, RecordVariant<ViewImplPtr>(std::in_place_index<kRecordPosition<T>>, impl))
             .first;
  }
  // std::get throws std::bad_variant_access when view_id was first used with another record type.
  return MakeNodeDbView<T>(std::get<kRecordPosition<T>>(it->second));
}

// --- NodeDb: change list -------------------------------------------------------------------------

NodeDb::NodeDb(std::size_t store_count) : initial_(std::make_unique<ChangeEntry>()), last_(initial_.get()) {
  if (store_count == 0) throw std::invalid_argument("a node database needs at least one store");
  // The initial entry counts as applied by every store, like any entry that has a successor to wait for.
  initial_->pending.store(static_cast<std::int32_t>(store_count));
  stores_.reserve(store_count);
  for (std::size_t i = 0; i < store_count; ++i) stores_.push_back(std::make_shared<NodeDbStore>());
}

NodeDb::~NodeDb() {
  // Unlink iteratively: a long list freed through the nested unique pointers would recurse once per entry.
  std::unique_ptr<ChangeEntry> entry = std::move(initial_->next);
  while (entry) entry = std::move(entry->next);
}

const ChangeEntry& NodeDb::AppendChange(const std::string& key, RecordVariant<RecordPtr> record) {
  std::unique_ptr<ChangeEntry> entry;
  // Spares form a stack linked through next, and taking the top pops it.
  if (spare_changes_) {
    entry = std::move(spare_changes_);
    spare_changes_ = std::move(entry->next);
    --spare_change_count_;
  } else {
    entry = std::make_unique<ChangeEntry>();
  }
  entry->key = key;  // a spare entry's key buffer is reused
  entry->record = std::move(record);
  // A reused entry left ReleaseConsumedChanges with a count of zero, so here its count becomes the
  // store count.
  entry->pending.fetch_add(static_cast<std::int32_t>(stores_.size()));
  // The old tail loses one now that it has a successor. With two stores, an entry that no store
  // has lowered goes from 2 to 1.
  last_->pending.fetch_sub(1);
  last_->next = std::move(entry);
  last_ = last_->next.get();
  return *last_;
}

std::size_t NodeDb::ReleaseConsumedChanges() {
  std::size_t released = 0;
  // Release runs from the head and stops at the first entry still pending or at the tail, which
  // last_ points at. The initial entry itself always stays.
  while (initial_->next && initial_->next.get() != last_ && initial_->next->pending.load() == 0) {
    std::unique_ptr<ChangeEntry> entry = std::move(initial_->next);
    initial_->next = std::move(entry->next);
    // Past sixteen spares the entry is destroyed at the end of this pass, but it is still counted
    // in the return value.
    if (spare_change_count_ < kSpareChanges) {
      entry->record = RecordVariant<RecordPtr>();  // never keep a record alive through a spare
      entry->next = std::move(spare_changes_);
      spare_changes_ = std::move(entry);
      ++spare_change_count_;
    }
    ++released;
  }
  return released;
}

// --- explicit instantiations -------------------------------------------------------------------

#define PXLIB_INSTANTIATE_NODE_DB(T)                                                                      \
  template class NodeDbViewImpl<T>;                                                                       \
  template class NodeDbView<T>;                                                                           \
  template std::shared_ptr<NodeDbView<T>> NodeDbStore::CreateView<T>(NodeDbViewImpl<T>::Filter,            \
                                                                     NodeDbViewImpl<T>::KeyFunction);      \
  template std::shared_ptr<NodeDbView<T>> NodeDbStore::GetSharedView<T>(int, NodeDbViewImpl<T>::Filter,    \
                                                                        NodeDbViewImpl<T>::KeyFunction);
// The templates defined here are instantiated only for the types this list names, so other files
// can use views of those types alone.
PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_INSTANTIATE_NODE_DB)
#undef PXLIB_INSTANTIATE_NODE_DB

}  // namespace pxlib
