/*
 * Records finished order ids per account in two stores. Ids of the engine's own form go as numbers
 * into a per-account vector kept ascending, and any other id goes as "key|id" text into a set.
 * `Add` and `Has` both classify an id through `Number`, so a lookup always searches the store its
 * id was filed in.
 */
#include "pxlib/finished_orders.h"

#include <algorithm>

#include "pxlib/trading_model.h"

namespace pxlib::standin {

bool FinishedOrders::Number(const std::string& order_id, uint32_t& number) const {
  constexpr size_t kDigits = 8;
  // With prefix "PX", "PX00000042" is 10 characters and reads 42. Eight digits top out at
  // 99999999, which fits in uint32_t.
  if (order_id.size() != prefix_.size() + kDigits || order_id.compare(0, prefix_.size(), prefix_) != 0) return false;
  number = 0;
  for (size_t i = prefix_.size(); i < order_id.size(); ++i) {
    const char c = order_id[i];
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

void FinishedOrders::Add(const std::string& key, const std::string& order_id) {
  uint32_t number = 0;
  if (!Number(order_id, number)) {
    others_.insert(OrderKeyOf(key, order_id));
    return;
  }
  std::vector<uint32_t>& numbers = numbered_[key];
  if (numbers.empty() || numbers.back() < number) {
    // Appending only when the number exceeds the last one keeps the vector ascending, which
    // `binary_search` in `Has` needs.
    numbers.push_back(number);  // the usual case: ids count up
    return;
  }
  const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
  // An out-of-order number is inserted at its sorted place, and a number already present is not
  // added twice.
  if (at == numbers.end() || *at != number) numbers.insert(at, number);
}

bool FinishedOrders::Has(const std::string& key, const std::string& order_id) const {
  uint32_t number = 0;
  if (!Number(order_id, number)) return others_.count(OrderKeyOf(key, order_id)) > 0;
  const auto account = numbered_.find(key);
  return account != numbered_.end() && std::binary_search(account->second.begin(), account->second.end(), number);
}

}  // namespace pxlib::standin
