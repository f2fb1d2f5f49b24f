// End-of-run publication; see publication.h.
#include "pxlib/publication.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/node_db.h"

namespace pxlib::standin {
namespace {

template <class T>
std::size_t PublishTable(NodeDbStore& store) {
  std::size_t published = 0;
  auto& touched = store.touched<T>();
  for (const auto& node : touched) {
    if (node->current == node->first_snapshot) continue;
    node->second_snapshot = std::move(node->first_snapshot);
    node->first_snapshot = node->current;
    ++published;
  }
  touched.clear();
  return published;
}

template <class Impl>
void MoveThird(Impl& view) {
  view.third() = std::move(view.changed());
  view.changed().clear();
}

void MoveThirdMapsOfList(ViewList& views) {
  for (auto it = views.begin(); it != views.end();) {
    const bool alive = std::visit(
        [](auto& weak) {
          auto view = weak.lock();
          if (!view) return false;
          MoveThird(*view);
          return true;
        },
        *it);
    it = alive ? std::next(it) : views.erase(it);
  }
}

}  // namespace

std::size_t PublishSnapshots(NodeDb& db) {
  std::size_t published = 0;
  for (const auto& store : db.stores()) {
#define PXLIB_PUBLISH_TABLE(T) published += PublishTable<T>(*store);
    PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_PUBLISH_TABLE)
#undef PXLIB_PUBLISH_TABLE
  }
  return published;
}

void MoveThirdMaps(NodeDb& db) {
  for (const auto& store : db.stores()) {
    MoveThirdMapsOfList(store->plain_views());
    MoveThirdMapsOfList(store->merged_views());
    for (auto& [id, entry] : store->shared_views()) {
      std::visit(
          [](auto& view) {
            if (view) MoveThird(*view);
          },
          entry);
    }
  }
}

}  // namespace pxlib::standin
