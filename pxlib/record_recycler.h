// Reuse of retired records for a record type that is replaced on every tick.
//
// Records are immutable once filed: each update files a new one and the old one lives on only as long as a
// node, a snapshot, a change entry or a reader still holds it. An instrument record carries a dozen texts and
// nested lists, so a fresh copy costs an allocation for each of them. The recycler keeps the last few records it
// handed out; one that nobody but the recycler holds any more is retired and is overwritten in place (the texts
// and lists keep their storage), so that a steady stream of updates allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace pxlib::standin {

template <typename Record, std::size_t kKept = 4>
class RecordRecycler {
 public:
  /// A record equal to `from`: a retired record overwritten when one is free, else a new one.
  std::shared_ptr<Record> CopyOf(const Record& from) {
    for (auto& kept : kept_) {
      // Only the recycler holds it: no node, snapshot, change or reader can see the overwrite.
      if (kept.use_count() == 1 && kept.get() != &from) {
        *kept = from;
        return kept;
      }
    }
    auto made = std::make_shared<Record>(from);
    if (kept_.size() < kKept) {
      kept_.push_back(made);
    } else {
      kept_[next_replaced_] = made;  // the one dropped is still held elsewhere and retires there
      next_replaced_ = (next_replaced_ + 1) % kKept;
    }
    return made;
  }

 private:
  std::vector<std::shared_ptr<Record>> kept_;
  std::size_t next_replaced_ = 0;
};

}  // namespace pxlib::standin
