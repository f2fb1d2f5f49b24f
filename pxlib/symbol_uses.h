// Which symbols an engine's orders and positions refer to: per symbol, its positions and its count of ALIVE
// orders. An engine is fed a symbol's quotes only while an ALIVE order or held hands refer to it, and revalues
// only that symbol's positions on a quote, so neither walks the engine's whole tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pxlib::standin {

/// `PositionEntry` is the engine's position-table entry; entries are never erased, so pointers to them stay valid.
template <class PositionEntry>
class SymbolUses {
 public:
  /// Note a position created for `symbol`.
  void AddPosition(const std::string& symbol, PositionEntry* entry) { uses_[symbol].positions.push_back(entry); }
  /// Count an order of `symbol` that became ALIVE, or one that stopped being ALIVE.
  void AddAliveOrder(const std::string& symbol) { ++uses_[symbol].alive_orders; }
  void RemoveAliveOrder(const std::string& symbol) { --uses_[symbol].alive_orders; }

  /// Return the positions of `symbol` (empty when it has none).
  const std::vector<PositionEntry*>& PositionsOf(const std::string& symbol) const {
    static const std::vector<PositionEntry*> kNone;
    const auto use = uses_.find(symbol);
    return use == uses_.end() ? kNone : use->second.positions;
  }
  /// Call `visit(symbol)`, in symbol order, for every symbol with an ALIVE order or a position for which
  /// `held(entry)` is true.
  template <class Held, class Visit>
  void ForEachFed(Held&& held, Visit&& visit) const {
    for (const auto& [symbol, use] : uses_) {
      if (use.alive_orders > 0 || std::any_of(use.positions.begin(), use.positions.end(), held)) visit(symbol);
    }
  }

  /// Call `visit(symbol)`, in symbol order, for every symbol with an ALIVE order or a position, with hands or
  /// without.
  template <class Visit>
  void ForEachUsed(Visit&& visit) const {
    ForEachFed([](const PositionEntry*) { return true; }, std::forward<Visit>(visit));
  }

 private:
  struct Use {
    std::vector<PositionEntry*> positions;
    int32_t alive_orders = 0;
  };
  std::map<std::string, Use> uses_;  // kept once a symbol was used
};

}  // namespace pxlib::standin
