// End-of-run publication; see publication.h.
#include "pxlib/publication.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/node_db.h"

namespace pxlib::standin {
namespace {

// Counts only nodes whose current record differs from the first snapshot; unchanged nodes are
// skipped, yet the whole touched list is cleared.
template <class T>
std::size_t PublishTable(NodeDbStore& store) {
  std::size_t published = 0;
  auto& touched = store.touched<T>();
  for (const auto& node : touched) {
    if (node->current == node->first_snapshot) continue;
    // Second takes the old first by move before first copies current, which keeps the previous
    // publication.
    node->second_snapshot = std::move(node->first_snapshot);
    node->first_snapshot = node->current;
    ++published;
  }
  store.ClearTouched<T>();
  return published;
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
    const RecordTypeMask types = store->TakeTouchedTypes();
    if (types == 0) continue;
// The macro expands one test per record type, so only tables whose bit is set in the taken mask
// are walked.
#define PXLIB_PUBLISH_TABLE(T) \
  if (types & kRecordTypeBit<T>) published += PublishTable<T>(*store);
    PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_PUBLISH_TABLE)
#undef PXLIB_PUBLISH_TABLE
  }
  return published;
}

void MoveThirdMaps(NodeDb& db) {
  for (const auto& store : db.stores()) {
    // An entry is dropped when its view no longer exists or its third map ended empty; MoveThird
    // has already cleared the view's awaiting flag in that case.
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
