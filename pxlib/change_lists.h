// The lists of what an engine changed between two filings, tested and emptied as one.
#pragma once

#include <tuple>

namespace pxlib::standin {

/// Give `Changes` (the derived struct) `empty` and `clear` over the lists its static `Lists(self)` ties together.
template <class Changes>
class ChangeLists {
 public:
  /// Tell whether every list is empty.
  bool empty() const {
    return std::apply([](const auto&... list) { return (list.empty() && ...); },
                      Changes::Lists(static_cast<const Changes&>(*this)));
  }
  /// Empty every list, keeping the room it had.
  void clear() {
    std::apply([](auto&... list) { (list.clear(), ...); }, Changes::Lists(static_cast<Changes&>(*this)));
  }
};

}  // namespace pxlib::standin
