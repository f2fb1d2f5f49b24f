// Retired records are overwritten in place; a record anybody still holds never is; a record filed by somebody
// else is copied whole, so that no text of an older record survives in a reused one; a replay's reused quote
// records equal, tick by tick, the records copied afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/fieldlog.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "core/record_json.h"
#include "pxlib/record_recycler.h"
#include "standin_kit.h"
#include "support/replay_run.h"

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

// Two trading days of copper over every column a tick file can hold, every field moving from tick to tick:
// book levels that come and go, limits, a settlement price closing the first day, the second day's previous-day
// fields.
std::string EveryColumnTicks() {
  std::string text = "datetime,trading_day,last_price,volume,amount,open_interest,upper_limit,lower_limit,settlement";
  for (const char* side : {"bid", "ask"}) {
    for (int level = 1; level <= 5; ++level) {
      text += std::string(",") + side + "_price" + std::to_string(level) + "," + side + "_volume" + std::to_string(level);
    }
  }
  text += "\n";
  for (int day = 4; day <= 5; ++day) {
    for (int i = 0; i < 8; ++i) {
      const double last = 69000 + 100 * day + 10 * ((i * 7) % 5);
      char line[256];
      std::snprintf(line, sizeof line, "2024-03-%02d 09:%02d:%02d.%03d,202403%02d,%.1f,%d,%.1f,%d,", day, i, i * 7 % 60,
                    i * 125, day, last, 10 * (i + 1), last * 50 * (i + 1), 100 + i * (day - 3));
      text += line;
      if (i % 3 == 0) text += std::to_string(last * 1.1) + "," + std::to_string(last * 0.9);
      else text += ",";
      text += ",";
      if (day == 4 && i == 7) text += std::to_string(last - 5);
      for (int side = 0; side < 2; ++side) {
        for (int level = 1; level <= 5; ++level) {
          // deeper levels on every other tick only: the rest leave them unset
          if (level == 1 || i % 2 == 0) {
            text += "," + std::to_string(last + (side == 0 ? -10 : 10) * level) + "," + std::to_string(i + level);
          } else {
            text += ",,";
          }
        }
      }
      text += "\n";
    }
  }
  return text;
}

struct ReplayedQuotes {
  std::vector<std::string> json;  // the copper quote record's JSON after each step
  int reused = 0;                 // steps whose record lies where an earlier, retired one lay
};

// Replay the ticks; with `hold_all`, keep every quote record ever published, so that none retires and each is
// a fresh copy.
ReplayedQuotes Replay(bool hold_all) {
  using namespace test_support;
  standin_kit::ScopedConfig config{standin_kit::ScopedConfig::Unset{}};
  standin_kit::TempDir data;
  standin_kit::WriteFile(data.path() / "instruments.json", kCopperAndMealInstruments);
  standin_kit::WriteFile(data.path() / "ticks" / "SHFE.cu2405.csv", EveryColumnTicks());
  const auto service = pxlib::md::BackTestService::Create(kMarch4China + 8 * kHour, kMarch4China + kDay + 20 * kHour);
  pxlib::VxApiOptions options;
  options.md_url = data.path().string();
  options.backtest = service;
  const auto api = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
  auto quotes = std::make_shared<pxlib::md::SubscribeQuote>();
  quotes->symbols = {"SHFE.cu2405"};
  api->SendCommand(quotes);

  ReplayedQuotes result;
  std::vector<std::shared_ptr<const pxlib::md::Instrument>> held;
  std::set<const pxlib::md::Instrument*> seen;
  const pxlib::md::Instrument* last = nullptr;
  for (int step = 0; step < 500 && service->GetStatus() != pxlib::md::kBackTestFinished; ++step) {
    if (!api->RunOnce(0)) service->UpdateDateTime();
    const auto node = api->GetNodeDb()->GetNode<pxlib::md::Instrument>("SHFE.cu2405");
    auto record = node ? node->current : nullptr;
    if (!record) continue;
    result.json.push_back(VxSdk2::RecordJsonText(*record));
    if (record.get() != last && !seen.insert(record.get()).second) ++result.reused;
    last = record.get();
    if (hold_all) held.push_back(std::move(record));
  }
  api->Close();
  return result;
}

TEST(RecordRecycler, ReusedQuoteRecordsEqualFreshCopiesTickByTick) {
  const ReplayedQuotes reused = Replay(false);
  const ReplayedQuotes fresh = Replay(true);
  ASSERT_GT(reused.reused, 5);  // the recycler did overwrite retired records
  EXPECT_EQ(fresh.reused, 0);
  ASSERT_EQ(reused.json.size(), fresh.json.size());
  std::set<std::string> distinct;
  for (size_t step = 0; step < fresh.json.size(); ++step) {
    ASSERT_EQ(reused.json[step], fresh.json[step]) << "step " << step;
    distinct.insert(fresh.json[step]);
  }
  EXPECT_GE(distinct.size(), 16U);  // every tick showed
}

}  // namespace
