// What an engine changed since its changes were last taken: the keys of the states it touched, and the items it
// appended (fills, notices). The api object publishes whole states, so a key marked twice is published once.
#pragma once

#include <set>
#include <utility>
#include <vector>

namespace pxlib::standin {

/// Keys of the states touched since the last take, each kept once and handed out in key order.
template <class Key>
class DirtyKeys {
 public:
  /// Note that the state under `key` changed.
  void Mark(const Key& key) { keys_.insert(key); }
  /// Tell whether no key was marked since the last take.
  bool empty() const { return keys_.empty(); }

  /// Call `take(key)` for every key marked since the last take, in key order, then forget them.
  template <class Take>
  void TakeEach(Take&& take) {
    for (const Key& key : keys_) take(key);
    keys_.clear();
  }

  /// Append to `out` the current state `states.at(key)` of every marked key, in key order, then forget them.
  template <class States, class State>
  void TakeStates(const States& states, std::vector<State>& out) {
    TakeEach([&](const Key& key) { out.push_back(states.at(key)); });
  }

 private:
  std::set<Key> keys_;
};

/// Return what was appended to `items` since the last take, leaving it empty.
template <class T>
std::vector<T> TakeAll(std::vector<T>& items) {
  return std::exchange(items, {});
}

}  // namespace pxlib::standin
