// Retired records are overwritten in place; a record anybody still holds never is.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pxlib/record_recycler.h"

namespace {

using pxlib::standin::RecordRecycler;

struct Record {
  std::string name;
  std::vector<std::vector<std::string>> periods;
  double price = 0;
};

Record MakeRecord(double price) {
  return Record{"an instrument name longer than the short-string buffer", {{"09:00:00", "10:15:00"}}, price};
}

TEST(RecordRecycler, OverwritesOnlyRecordsNobodyElseHolds) {
  RecordRecycler<Record, 2> recycler;
  auto first = recycler.CopyOf(MakeRecord(1));
  const Record* first_address = first.get();
  auto second = recycler.CopyOf(MakeRecord(2));
  // Both are held: a third copy is a new record and neither held one changes.
  auto third = recycler.CopyOf(MakeRecord(3));
  EXPECT_NE(third.get(), first_address);
  EXPECT_NE(third.get(), second.get());
  EXPECT_EQ(first->price, 1);
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(third->price, 3);

  // The kept ones are `second` and `third` (`first` was dropped from the pool when `third` was made).
  first.reset();
  auto fourth = recycler.CopyOf(MakeRecord(4));
  EXPECT_NE(fourth.get(), second.get());
  EXPECT_NE(fourth.get(), third.get());
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(third->price, 3);

  // `third` retires: the next copy is written into it, whole.
  const Record* third_address = third.get();
  third.reset();
  const auto fifth = recycler.CopyOf(MakeRecord(5));
  EXPECT_EQ(fifth.get(), third_address);
  EXPECT_EQ(fifth->price, 5);
  EXPECT_EQ(fifth->name, MakeRecord(5).name);
  EXPECT_EQ(fifth->periods, MakeRecord(5).periods);
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(fourth->price, 4);
}

TEST(RecordRecycler, SteadyReplacementReusesAndNeverChangesWhatAReaderHolds) {
  RecordRecycler<Record> recycler;
  std::shared_ptr<const Record> current, previous, reader;
  std::vector<const Record*> addresses;
  for (int tick = 0; tick < 100; ++tick) {
    Record next = current ? *current : MakeRecord(0);
    next.price = tick;
    previous = current;  // a snapshot of the run before
    current = recycler.CopyOf(next);
    if (tick == 10) reader = current;  // a reader keeps one record for good
    if (std::find(addresses.begin(), addresses.end(), current.get()) == addresses.end()) {
      addresses.push_back(current.get());
    }
    EXPECT_EQ(current->price, tick);
    if (previous) {
      EXPECT_EQ(previous->price, tick - 1);
    }
  }
  EXPECT_EQ(reader->price, 10);
  // Two records in use at a time, one held by the reader: the pool's records go round, no new one per tick.
  EXPECT_LE(addresses.size(), 6U);
}

}  // namespace
