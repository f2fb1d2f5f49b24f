#pragma once
// Emptied nodes of a node-based container (std::map, std::set), kept for reuse.

#include <cstddef>
#include <utility>
#include <vector>

namespace pxlib {

/// Keep up to `kCapacity` nodes of emptied containers so that a container refilled on every run, one entry at a
/// time, allocates no node once it has run a while.
template <class Container, std::size_t kCapacity = 16>
class SpareNodes {
 public:
  using Node = typename Container::node_type;

  /// Empty `container`: keep its first nodes while there is room, after `release(node)` let go of what the value
  /// refers to; free the others.
  template <class Release>
  void TakeAll(Container& container, Release&& release) {
    while (!container.empty() && nodes_.size() < kCapacity) {
      Node node = container.extract(container.begin());
      release(node);
      nodes_.push_back(std::move(node));
    }
    container.clear();
  }

  /// Return a kept node to refill and insert, or an empty node when none is kept.
  Node Take() {
    if (nodes_.empty()) return Node();
    Node node = std::move(nodes_.back());
    nodes_.pop_back();
    return node;
  }

 private:
  std::vector<Node> nodes_;
};

}  // namespace pxlib
