// The stand-in's own change path: every record it files goes through here, so that the change reaches
// the views exactly as a module change does, publishes at the end of the run, and the second callbacks
// of the views it concerns are called once after publication.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "core/node_db.h"
#include "pxlib/engine.h"

namespace pxlib::standin {

/// Queue the second callbacks of `view` for `node`: they run after this run's publication.
template <class T>
void QueueSecondCallbacks(EngineContext& context, const std::shared_ptr<NodeDbViewImpl<T>>& view,
                          const std::shared_ptr<ContentNode<T>>& node) {
  context.QueueSecondCallback(view.get(), node.get(), [weak = std::weak_ptr<NodeDbViewImpl<T>>(view), node] {
    const auto impl = weak.lock();
    if (!impl) return;
    // Walk a copy: a callback may add or deactivate registrations of this very map.
    const auto callbacks = impl->second_callbacks();
    for (const auto& [key, callback] : callbacks) {
      const auto live = impl->second_callbacks().find(key);
      if (live == impl->second_callbacks().end()) continue;
      if (!live->second.active) {
        impl->second_callbacks().erase(live);
        continue;
      }
      if (callback.function) callback.function(node);
    }
  });
}

/// File `record` under `key` (a new record: records are never changed in place) and note the views it
/// concerns for their second callbacks. Return the node.
template <class T>
std::shared_ptr<ContentNode<T>> ReplaceRecordAndNotify(EngineContext& context, const std::string& key,
                                                       std::shared_ptr<const T> record) {
  NodeDb& db = context.Db();
  auto node = db.template ReplaceRecordWithKey<T>(key, std::move(record));
  context.MarkChanged();
  NodeDbStore& store = *db.first_store();
  const auto relevant = [&node](const NodeDbViewImpl<T>& view) {
    const auto& filter = view.filter();
    return !filter || (node->current && filter(node->current)) ||
           (node->first_snapshot && filter(node->first_snapshot));
  };
  for (const auto& entry : store.plain_views()) {
    if (entry.index() != kRecordPosition<T>) continue;
    if (auto view = std::get<kRecordPosition<T>>(entry).lock()) {
      if (!view->second_callbacks().empty() && relevant(*view)) QueueSecondCallbacks(context, view, node);
    }
  }
  for (const auto& [id, entry] : store.shared_views()) {
    if (entry.index() != kRecordPosition<T>) continue;
    const auto& view = std::get<kRecordPosition<T>>(entry);
    if (!view->second_callbacks().empty() && relevant(*view)) QueueSecondCallbacks(context, view, node);
  }
  return node;
}

/// File `record` under its default key (orders, positions) through `ReplaceRecordAndNotify`.
template <class T>
std::shared_ptr<ContentNode<T>> ReplaceRecordAndNotify(EngineContext& context, std::shared_ptr<const T> record) {
  const std::string key = DefaultKey(*record);
  return ReplaceRecordAndNotify<T>(context, key, std::move(record));
}

}  // namespace pxlib::standin
