// Reuse of retired records for a record type that is replaced on every tick.
//
// Records are immutable once filed: each update files a new one and the old one lives on only as long as a
// node, a snapshot, a change entry or a reader still holds it. An instrument record carries a dozen texts and
// nested lists, so a fresh copy costs an allocation for each of them. The recycler keeps the last few records it
// handed out; one that nobody but the recycler holds any more is retired and is overwritten in place, so that a
// steady stream of updates allocates nothing.
//
// Records copied one from another through the recycler form a lineage: they differ only in the fields the
// user changes after each copy (its "varying" fields). Overwriting a retired record of the same lineage as the
// source needs only those fields; any other source (a record filed by somebody else) starts a new lineage and
// is copied whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pxlib::standin {

template <typename Record, std::size_t kKept = 4>
class RecordRecycler {
 public:
  /// A record equal to `from`: a retired record overwritten when one is free, else a new one. `copy_varying`
  /// (into, from) copies the varying fields, the only ones that can differ within a lineage.
  template <typename CopyVarying>
  std::shared_ptr<Record> CopyOf(const Record& from, CopyVarying&& copy_varying) {
    uint64_t lineage = 0;
    for (const auto& kept : kept_) {
      if (kept.record.get() == &from) lineage = kept.lineage;  // held by the pool: its address is its own
    }
    if (lineage == 0) lineage = ++last_lineage_;
    for (auto& kept : kept_) {
      // Only the recycler holds it: no node, snapshot, change or reader can see the overwrite.
      if (kept.record.use_count() != 1 || kept.record.get() == &from) continue;
      if (kept.lineage == lineage) {
        copy_varying(*kept.record, from);
      } else {
        *kept.record = from;
        kept.lineage = lineage;
      }
      return kept.record;
    }
    Kept made{std::make_shared<Record>(from), lineage};
    if (kept_.size() < kKept) {
      kept_.push_back(made);
    } else {
      kept_[next_replaced_] = made;  // the one dropped is still held elsewhere and retires there
      next_replaced_ = (next_replaced_ + 1) % kKept;
    }
    return made.record;
  }

 private:
  struct Kept {
    std::shared_ptr<Record> record;
    uint64_t lineage = 0;
  };
  std::vector<Kept> kept_;
  std::size_t next_replaced_ = 0;
  uint64_t last_lineage_ = 0;
};

}  // namespace pxlib::standin
