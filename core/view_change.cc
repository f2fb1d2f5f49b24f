#include "core/view_change.h"

#include <stdexcept>
#include <utility>

namespace pxlib {

// --- plain handler ------------------------------------------------------------------------------

template <class T>
void NodeDbViewImpl<T>::EnterChanged(const std::string& key, const Node& node) {
  const auto at = changed_.lower_bound(key);
  if (at != changed_.end() && !changed_.key_comp()(key, at->first)) {
    at->second = node;
    return;
  }
  if (auto entry = spare_entries_.Take()) {
    entry.key() = key;  // reuses the spare key's buffer
    entry.mapped() = node;
    changed_.insert(at, std::move(entry));
  } else {
    changed_.emplace_hint(at, key, node);
  }
}

template <class T>
void NodeDbViewImpl<T>::OnNodeChanged(const std::string& table_key, const Node& node) {
  const Record& record = node->current;
  // Most views have no key function: use the table key in place rather than copying it at every change.
  std::string computed_key;
  if (key_function_) computed_key = key_function_(record);
  const std::string& key = key_function_ ? computed_key : table_key;
  const bool passes = !filter_ || filter_(record);
  if (passes) {
    contents_.insert_or_assign(key, node);
  } else {
    contents_.erase(key);
  }

  // A node that just left the filter still concerns the view when its published record passed it.
  const bool concerns = !filter_ || (record && passes) || (node->first_snapshot && filter_(node->first_snapshot));
  if (!concerns) return;
  EnterChanged(key, node);

  // A callback may register or (through a nested change) erase entries, so never keep an iterator across a call.
  for (auto it = first_callbacks_.begin(); it != first_callbacks_.end();) {
    if (!it->second.active) {
      it = first_callbacks_.erase(it);
      continue;
    }
    const std::string callback_key = it->first;
    auto function = it->second.function;  // survives a re-registration under the same key
    if (function) function(node);
    it = first_callbacks_.upper_bound(callback_key);
  }
}

// --- merged handler -----------------------------------------------------------------------------

template <class T>
typename NodeDbViewImpl<T>::Node NodeDbViewImpl<T>::RemoveFromMerged(const Record& record) {
  auto it = contents_.find(key_function_(record));
  if (it == contents_.end()) return nullptr;
  Node merged = it->second;
  auto copy = std::make_shared<T>(*merged->current);
  MergeRecord(*copy, *record, false);
  merged->current = std::move(copy);
  return merged;
}

template <class T>
typename NodeDbViewImpl<T>::Node NodeDbViewImpl<T>::AddToMerged(const Record& record) {
  const std::string key = key_function_(record);
  std::shared_ptr<T> merged_record;
  Node merged;
  auto it = contents_.find(key);
  if (it != contents_.end() && it->second->current) {
    merged = it->second;
    merged_record = std::make_shared<T>(*merged->current);
  } else {
    merged = std::make_shared<ContentNode<T>>();
    contents_[key] = merged;
    merged_record = MakeDefaultRecord<T>();
  }
  MergeRecord(*merged_record, *record, true);
  merged->current = std::move(merged_record);
  return merged;
}

template <class T>
void NodeDbViewImpl<T>::OnMergedNodeChanged(const std::string& table_key, const Node& node) {
  const Record last_seen = node->last_seen;
  const Record current = node->current;

  Node old_merged;
  std::string old_key;
  if (last_seen && InView(last_seen) && key_function_) {
    old_key = key_function_(last_seen);
    if (old_key != table_key) old_merged = RemoveFromMerged(last_seen);
  }

  Node new_merged;
  std::string new_key;
  const bool own_key = !key_function_ || (new_key = key_function_(current)) == table_key;
  if (filter_ && !InView(current)) {
    // A record with a view key of its own leaves only through the subtraction above.
    if (own_key) {
      contents_.erase(table_key);
      if (node->first_snapshot && InView(node->first_snapshot)) EnterChanged(table_key, node);
    }
  } else if (own_key) {
    contents_[table_key] = node;  // the view holds the store's node itself
    EnterChanged(table_key, node);
  } else {
    new_merged = AddToMerged(current);
  }

  // Report merged nodes under the key they are held by in the contents.
  if (old_merged && old_merged != new_merged) {
    old_merged->last_seen = old_merged->current;
    EnterChanged(old_key, old_merged);
  }
  if (new_merged) {
    new_merged->last_seen = new_merged->current;
    EnterChanged(new_key, new_merged);
  }
}

// --- store and root -----------------------------------------------------------------------------

template <class T, class Handler>
void NodeDbStore::VisitViews(ViewList& views, Handler&& handler) {
  for (auto it = views.begin(); it != views.end();) {
    if (it->index() == kRecordPosition<T>) {
      // Hold the implementation for the call: a callback may drop the last view over it.
      if (auto impl = std::get<kRecordPosition<T>>(*it).lock()) {
        handler(impl);
        ++it;
        continue;
      }
    } else if (!std::visit([](const auto& weak) { return weak.expired(); }, *it)) {
      ++it;
      continue;
    }
    it = views.erase(it);  // lazy pruning, whatever the type of the change
  }
}

template <class T>
void NodeDbStore::ListChangedView(const ViewImplPtr<T>& view) {
  if (view->awaiting_move() || view->changed().empty()) return;
  views_to_move_.emplace_back(std::in_place_index<kRecordPosition<T>>, view);
  view->set_awaiting_move(true);
}

template <class T, class Handler>
void NodeDbStore::OfferChange(const ViewImplPtr<T>& view, Handler&& handler) {
  // A first callback may throw after the handler entered the node: the view still has to reach its third map.
  try {
    handler(*view);
  } catch (...) {
    ListChangedView(view);
    throw;
  }
  ListChangedView(view);
}

template <class T>
void NodeDbStore::Touch(const std::shared_ptr<ContentNode<T>>& node) {
  touched_types_ |= kRecordTypeBit<T>;
  auto& nodes = touched<T>();
  const auto at = nodes.lower_bound(node);
  if (at != nodes.end() && *at == node) return;
  if (auto entry = std::get<kRecordPosition<T>>(spare_touched_).Take()) {
    entry.value() = node;
    nodes.insert(at, std::move(entry));
  } else {
    nodes.insert(at, node);
  }
}

template <class T>
std::shared_ptr<ContentNode<T>> NodeDbStore::ApplyChange(const ChangeEntry& entry, RecordPtr<T> record) {
  if (!record) throw std::invalid_argument("a change without a record cannot be applied");
  cursor_ = &entry;
  auto& nodes = table<T>();
  auto [it, inserted] = nodes.try_emplace(entry.key);
  if (inserted) it->second = std::make_shared<ContentNode<T>>();
  std::shared_ptr<ContentNode<T>> node = it->second;
  Touch(node);
  node->current = record;

  const std::string& key = entry.key;
  const auto plain = [&](NodeDbViewImpl<T>& view) { view.OnNodeChanged(key, node); };
  VisitViews<T>(plain_views_, [&](const ViewImplPtr<T>& view) { OfferChange(view, plain); });
  for (auto& [id, shared] : shared_views_) {
    if (shared.index() == kRecordPosition<T>) {
      ViewImplPtr<T> view = std::get<kRecordPosition<T>>(shared);
      OfferChange(view, plain);
    }
  }
  VisitViews<T>(merged_views_, [&](const ViewImplPtr<T>& view) {
    OfferChange(view, [&](NodeDbViewImpl<T>& merged) { merged.OnMergedNodeChanged(key, node); });
  });

  node->last_seen = std::move(record);
  return node;
}

template <class T>
std::shared_ptr<ContentNode<T>> NodeDb::ReplaceRecordWithKey(const std::string& key, RecordPtr<T> record) {
  if (!record) throw std::invalid_argument("a change without a record cannot be applied");
  const ChangeEntry& entry = AppendChange(key, RecordVariant<RecordPtr>(std::in_place_index<kRecordPosition<T>>, record));
  return first_store()->ApplyChange<T>(entry, std::move(record));
}

// --- explicit instantiations -------------------------------------------------------------------

#define PXLIB_INSTANTIATE_VIEW_CHANGE(T)                                                                    \
  template void NodeDbViewImpl<T>::OnNodeChanged(const std::string&, const NodeDbViewImpl<T>::Node&);       \
  template void NodeDbViewImpl<T>::OnMergedNodeChanged(const std::string&, const NodeDbViewImpl<T>::Node&); \
  template NodeDbViewImpl<T>::Node NodeDbViewImpl<T>::RemoveFromMerged(const NodeDbViewImpl<T>::Record&);   \
  template NodeDbViewImpl<T>::Node NodeDbViewImpl<T>::AddToMerged(const NodeDbViewImpl<T>::Record&);        \
  template std::shared_ptr<ContentNode<T>> NodeDbStore::ApplyChange<T>(const ChangeEntry&, RecordPtr<T>);   \
  template std::shared_ptr<ContentNode<T>> NodeDb::ReplaceRecordWithKey<T>(const std::string&, RecordPtr<T>);
PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_INSTANTIATE_VIEW_CHANGE)
#undef PXLIB_INSTANTIATE_VIEW_CHANGE

}  // namespace pxlib
