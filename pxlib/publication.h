// What the end of every run does to the node database: publish snapshots, move third maps, trim the
// change list. Second callbacks follow, called by the api object.
#pragma once

#include <cstddef>

namespace pxlib {
class NodeDb;
}

namespace pxlib::standin {

/// For each touched node whose current record is not its first snapshot: second := first, first :=
/// current; then forget the touched nodes. Walks only the types changes touched. Return how many nodes published.
std::size_t PublishSnapshots(NodeDb& db);
/// For every live view (plain, shared, merged): third := changed, clear changed. Only the views a store lists in
/// `views_to_move()` can hold anything, so only those are walked; a view whose third map ends empty is unlisted.
void MoveThirdMaps(NodeDb& db);

}  // namespace pxlib::standin
