// What an engine changed since its changes were last taken: the keys of the states it touched, and the items it
// appended (fills, notices). The engines file whole states, so a key marked twice is filed once.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace pxlib::standin {

/// Keys of the states touched since the last take, each handed out once and in `Less` order. A mark only
/// appends (a key marked again is dropped at the take), so a state touched on every quote costs no tree node.
template <class Key, class Less = std::less<Key>>
class DirtyKeys {
 public:
  /// Note that the state under `key` changed.
  void Mark(const Key& key) { keys_.push_back(key); }
  /// Tell whether no key was marked since the last take.
  bool empty() const { return keys_.empty(); }

  /// Call `take(key)` for every key marked since the last take, in key order, then forget them.
  template <class Take>
  void TakeEach(Take&& take) {
    std::vector<Key> keys;
    keys.swap(keys_);
    const Less less;
    std::sort(keys.begin(), keys.end(), less);
    keys.erase(std::unique(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return !less(a, b); }),
               keys.end());
    for (const Key& key : keys) take(key);
    keys.clear();
    if (keys_.empty()) keys_.swap(keys);  // keep the room for the next pass
  }

  /// Append to `out` the current state `states.at(key)` of every marked key, in key order, then forget them.
  template <class States, class State>
  void TakeStates(const States& states, std::vector<State>& out) {
    TakeEach([&](const Key& key) { out.push_back(states.at(key)); });
  }

 private:
  std::vector<Key> keys_;
};

/// Orders entries of a `std::map` by their keys.
template <class Map>
struct EntryKeyLess {
  bool operator()(const typename Map::value_type* a, const typename Map::value_type* b) const {
    return a->first < b->first;
  }
};

/// Entries of a `std::map` touched since the last take, handed out in key order. A map never moves its entries,
/// so marking one builds no key; an entry must stay in its map until it is taken.
template <class Map>
using DirtyEntries = DirtyKeys<typename Map::value_type*, EntryKeyLess<Map>>;

}  // namespace pxlib::standin
