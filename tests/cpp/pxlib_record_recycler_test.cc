// Retired records are overwritten in place; a record anybody still holds never is; a record filed by somebody
// else is copied whole, so that no text of an older record survives in a reused one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pxlib/record_recycler.h"

namespace {

using pxlib::standin::RecordRecycler;

struct Record {
  std::string name;  // static: the same along copies of one another
  std::vector<std::vector<std::string>> periods;
  double price = 0;  // varying
};

Record MakeRecord(double price, const std::string& name = "an instrument name longer than a short string") {
  return Record{name, {{"09:00:00", "10:15:00"}}, price};
}

struct CountingCopy {
  int* calls;
  void operator()(Record& into, const Record& from) const {
    ++*calls;
    into.price = from.price;
  }
};

TEST(RecordRecycler, OverwritesOnlyRecordsNobodyElseHolds) {
  int varying_copies = 0;
  const CountingCopy copy{&varying_copies};
  RecordRecycler<Record, 2> recycler;
  auto first = recycler.CopyOf(MakeRecord(1), copy);
  const Record* first_address = first.get();
  auto second = recycler.CopyOf(MakeRecord(2), copy);
  // Both are held: a third copy is a new record and neither held one changes.
  auto third = recycler.CopyOf(MakeRecord(3), copy);
  EXPECT_NE(third.get(), first_address);
  EXPECT_NE(third.get(), second.get());
  EXPECT_EQ(first->price, 1);
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(third->price, 3);

  // The pool keeps `third` and `second` (`first` was dropped from it when `third` was made).
  first.reset();
  auto fourth = recycler.CopyOf(MakeRecord(4), copy);
  EXPECT_NE(fourth.get(), second.get());
  EXPECT_NE(fourth.get(), third.get());
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(third->price, 3);

  // `third` retires: the next copy is written into it, whole (its source is no record of the pool).
  const Record* third_address = third.get();
  third.reset();
  const auto fifth = recycler.CopyOf(MakeRecord(5, "another name"), copy);
  EXPECT_EQ(fifth.get(), third_address);
  EXPECT_EQ(fifth->price, 5);
  EXPECT_EQ(fifth->name, "another name");
  EXPECT_EQ(fifth->periods, MakeRecord(5).periods);
  EXPECT_EQ(second->price, 2);
  EXPECT_EQ(fourth->price, 4);
  EXPECT_EQ(varying_copies, 0);
}

TEST(RecordRecycler, CopiesOfOneAnotherTakeOnlyTheVaryingFieldsAndAForeignSourceIsCopiedWhole) {
  int varying_copies = 0;
  const CountingCopy copy{&varying_copies};
  RecordRecycler<Record> recycler;
  std::shared_ptr<const Record> current = std::make_shared<Record>(MakeRecord(0, "first name"));
  std::shared_ptr<const Record> reader;
  std::vector<const Record*> addresses;
  for (int tick = 1; tick <= 100; ++tick) {
    if (tick == 50) current = std::make_shared<Record>(MakeRecord(current->price, "second name"));  // filed elsewhere
    auto next = recycler.CopyOf(*current, copy);
    next->price = tick;  // what the user changes after each copy
    const std::shared_ptr<const Record> previous = current;  // a snapshot of the run before
    current = next;
    if (tick == 10) reader = current;  // a reader keeps one record for good
    if (std::find(addresses.begin(), addresses.end(), current.get()) == addresses.end()) {
      addresses.push_back(current.get());
    }
    ASSERT_EQ(current->price, tick);
    ASSERT_EQ(current->name, tick < 50 ? "first name" : "second name") << "tick " << tick;
    ASSERT_EQ(previous->price, tick - 1);
  }
  EXPECT_EQ(reader->price, 10);
  EXPECT_EQ(reader->name, "first name");
  // A few records go round instead of a new one per tick, and nearly every reuse copied only the price.
  EXPECT_LE(addresses.size(), 6U);
  EXPECT_GE(varying_copies, 90);
}

}  // namespace
