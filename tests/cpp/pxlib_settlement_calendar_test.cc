// The settlement-calendar cursor: the last day settled by an instant, the next settlement, days settled before the
// replay's first instant left out, and each day searched for once however often the clock asks.
#include "pxlib/settlement_calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using pxlib::standin::SettlementCalendar;

constexpr int64_t kHour = 3600LL * 1'000'000'000;
constexpr int64_t kDay = 24 * kHour;
// 2024-03-04 00:00 UTC+8, a Monday.
constexpr int64_t kMarch4China = 1'709'481'600LL * 1'000'000'000;

// 17:00 UTC+8 of March `day` 2024.
constexpr int64_t FivePm(int day) { return kMarch4China + (day - 4) * kDay + 17 * kHour; }

// A calendar over fixed trading days that counts its searches.
struct Days {
  std::set<int32_t> days;
  std::vector<int32_t> asked;
  SettlementCalendar Calendar() {
    return SettlementCalendar([this](int32_t from) {
      asked.push_back(from);
      const auto found = days.lower_bound(from);
      return found == days.end() ? 0 : *found;
    });
  }
};

TEST(SettlementCalendar, SettlesEachDayAtItsHourAcrossAGap) {
  // Monday, Tuesday, then Friday: Wednesday and Thursday are holidays.
  Days days{{20240301, 20240304, 20240305, 20240308}, {}};
  SettlementCalendar calendar = days.Calendar();
  const int64_t start = kMarch4China + 9 * kHour;  // Monday 09:00: Friday the 1st is history
  EXPECT_EQ(calendar.LastSettledDay(start), "");
  EXPECT_EQ(calendar.NextSettlementAfter(start), FivePm(4));
  EXPECT_EQ(calendar.LastSettledDay(FivePm(4) - 1), "");
  EXPECT_EQ(calendar.LastSettledDay(FivePm(4)), "20240304");
  EXPECT_EQ(calendar.NextSettlementAfter(FivePm(4)), FivePm(5));
  EXPECT_EQ(calendar.LastSettledDay(FivePm(6)), "20240305");  // no day on Wednesday
  EXPECT_EQ(calendar.NextSettlementAfter(FivePm(6)), FivePm(8));
  EXPECT_EQ(calendar.LastSettledDay(FivePm(8) + kHour), "20240308");
  EXPECT_EQ(calendar.NextSettlementAfter(FivePm(8) + kHour), std::nullopt);  // no day left
  EXPECT_EQ(calendar.LastSettledDay(FivePm(20)), "20240308");
}

TEST(SettlementCalendar, AReplayStartingAfterFivePmLeavesThatDayOut) {
  Days days{{20240304, 20240305}, {}};
  SettlementCalendar calendar = days.Calendar();
  EXPECT_EQ(calendar.LastSettledDay(FivePm(4)), "");  // settled at the very first instant: history
  EXPECT_EQ(calendar.NextSettlementAfter(FivePm(4)), FivePm(5));
  EXPECT_EQ(calendar.LastSettledDay(FivePm(5)), "20240305");
}

TEST(SettlementCalendar, SearchesEachDayOnceHoweverOftenAsked) {
  Days days{{20240304, 20240305, 20240308}, {}};
  SettlementCalendar calendar = days.Calendar();
  for (int64_t now = kMarch4China + 9 * kHour; now <= FivePm(9); now += kHour / 4) {
    calendar.NextSettlementAfter(now);
    calendar.LastSettledDay(now);
  }
  // from the first date, then the day after each settled day; none before the first settlement could be due
  EXPECT_EQ(days.asked, (std::vector<int32_t>{20240304, 20240305, 20240306, 20240309}));
  EXPECT_EQ(calendar.lookups(), 4);
}

}  // namespace
