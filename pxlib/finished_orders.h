// The finished orders an engine no longer keeps: what a cancel needs to tell a finished order from an unknown one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pxlib::standin {

/// Remember, per account, the ids of orders that finished once their last state was filed. The tables keep what a
/// strategy reads of them; the engine needs only the fact. Ids of the engine's own form (its prefix and eight
/// digits) are kept as their number, a few bytes each, in the order they arrive (ascending, so a lookup bisects).
class FinishedOrders {
 public:
  explicit FinishedOrders(std::string prefix) : prefix_(std::move(prefix)) {}

  /// Note that the order `order_id` of account `key` finished.
  void Add(const std::string& key, const std::string& order_id);
  /// Tell whether the order `order_id` of account `key` was noted as finished.
  bool Has(const std::string& key, const std::string& order_id) const;

 private:
  // Return whether `order_id` is the prefix and eight digits, with the number in `number`.
  bool Number(const std::string& order_id, uint32_t& number) const;

  std::string prefix_;
  std::map<std::string, std::vector<uint32_t>> numbered_;  // by account key, ascending
  std::set<std::string> others_;                           // "key|id" of ids of another form
};

}  // namespace pxlib::standin
