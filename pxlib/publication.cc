// End-of-run publication; see publication.h.
#include "pxlib/publication.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/node_db.h"

namespace pxlib::standin {
namespace {

// A run later, the second snapshot of a node the last publication moved stands for what the node held at the end of
// the run before: its first snapshot, unless this publication moves it again. Sharing that record lets the older
// version go (an order's ALIVE record once it is finished). A node published once keeps its absent second snapshot.
template <class T>
void SettleLastPublished(NodeDbStore& store) {
  auto& nodes = store.last_published<T>();
  for (const auto& node : nodes) {
    // A node that publishes again now gets its second snapshot from that; one published once has none.
    if (node->current != node->first_snapshot || !node->second_snapshot) continue;
    node->second_snapshot = node->first_snapshot;
  }
  nodes.clear();
}

template <class T>
std::size_t PublishTable(NodeDbStore& store) {
  auto& published = store.last_published<T>();
  auto& touched = store.touched<T>();
  for (const auto& node : touched) {
    if (node->current == node->first_snapshot) continue;
    node->second_snapshot = std::move(node->first_snapshot);
    node->first_snapshot = node->current;
    published.push_back(node);
  }
  store.ClearTouched<T>();
  if (!published.empty()) store.last_published_types() |= kRecordTypeBit<T>;
  return published.size();
}

// third := changed, clear changed; return whether the view must stay listed (its third map holds nodes).
template <class Impl>
bool MoveThird(Impl& view) {
  if (view.MoveChangedToThird()) return true;
  view.set_awaiting_move(false);
  return false;
}

}  // namespace

std::size_t PublishSnapshots(NodeDb& db) {
  std::size_t published = 0;
  for (const auto& store : db.stores()) {
    const RecordTypeMask settling = std::exchange(store->last_published_types(), RecordTypeMask{0});
    const RecordTypeMask types = store->TakeTouchedTypes();
    if ((settling | types) == 0) continue;
#define PXLIB_PUBLISH_TABLE(T)                                          \
  if (settling & kRecordTypeBit<T>) SettleLastPublished<T>(*store); \
  if (types & kRecordTypeBit<T>) published += PublishTable<T>(*store);
    PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_PUBLISH_TABLE)
#undef PXLIB_PUBLISH_TABLE
  }
  return published;
}

void MoveThirdMaps(NodeDb& db) {
  for (const auto& store : db.stores()) {
    std::erase_if(store->views_to_move(), [](const auto& entry) {
      return std::visit(
          [](const auto& weak) {
            const auto view = weak.lock();
            return !view || !MoveThird(*view);
          },
          entry);
    });
  }
}

}  // namespace pxlib::standin
