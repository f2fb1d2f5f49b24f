// A long replay: the calendar's work per replayed day does not grow with the day's index, a day only an
// unfed file trades on still settles, and only the fed symbol's tick file is opened for ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/testing.h"
#include "standin_kit.h"
#include "support/replay_run.h"

namespace {

using namespace pxlib;
using namespace test_support;
namespace hooks = pxlib::testing_hooks;

constexpr int kDays = 40;
constexpr int kGap = 17;  // the fed symbol does not trade on this day; the other file does

// Midnight (UTC+8) of the n-th weekday from 2024-03-04 on.
int64_t WeekdayMidnight(int n) { return kMarch4China + (n / 5 * 7 + n % 5) * kDay; }

std::string Text(int64_t china_midnight, int hour, int minute) {
  const int64_t days = (china_midnight + 8 * kHour) / kDay;
  const int64_t seconds = days * 86400;
  const std::time_t at = static_cast<std::time_t>(seconds);
  std::tm fields{};
  gmtime_r(&at, &fields);
  char text[64];  // room for any field values, so the text is never cut
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, hour, minute);
  return text;
}

std::string DayText(int64_t china_midnight) {
  const std::string text = Text(china_midnight, 0, 0);
  return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
}

TEST(LongReplay, CalendarWorkPerDayStaysFlatAndOnlyTheFedFileIsOpened) {
  std::vector<standin_kit::Tick> copper, meal;
  for (int n = 0; n < kDays; ++n) {
    const int64_t midnight = WeekdayMidnight(n);
    const std::string day = DayText(midnight);
    if (n != kGap) {
      for (const int hour : {9, 10, 14}) copper.push_back({Text(midnight, hour, 0), day, 69000.0 + n, 68990, 69010});
    }
    meal.push_back({Text(midnight, 9, 30), day, 3000, 2999, 3001});
  }
  const int64_t start = kMarch4China + 8 * kHour;
  const int64_t end = WeekdayMidnight(kDays - 1) + 20 * kHour;
  ReplayRun replay({{"SHFE.cu2405", copper}, {"DCE.m2409", meal}}, start, end, {"SHFE.cu2405"});
  VxApi& api = *replay.api;

  std::map<int, int64_t> work_by_day;  // weekday index -> calendar work done while the clock was in it
  std::set<int64_t> instants;
  for (int step = 0; step < 2000 && !replay.Finished(); ++step) {
    const int64_t before = hooks::CalendarWork(api);
    replay.Step();
    const int64_t now = NowAsEpochNano();
    instants.insert(now);
    const int64_t days = (now - kMarch4China) / kDay;
    work_by_day[static_cast<int>(days / 7 * 5 + std::min<int64_t>(days % 7, 4))] += hooks::CalendarWork(api) - before;
  }
  ASSERT_EQ(replay.service->GetStatus(), md::kBackTestFinished);
  // the day only the unfed file trades on settles all the same
  EXPECT_TRUE(instants.count(WeekdayMidnight(kGap) + 17 * kHour));
  int64_t early = 0, late = 0;
  for (int n = 0; n < 10; ++n) early = std::max(early, work_by_day[n]);
  for (int n = kDays - 12; n < kDays - 2; ++n) late = std::max(late, work_by_day[n]);
  EXPECT_GT(early, 0);
  EXPECT_LE(late, early);
  EXPECT_EQ(hooks::TickFilesOpened(api), (std::map<std::string, int32_t>{{"SHFE.cu2405", 1}}));
}

// The feeds of the quote set are kept between passes: a quote subscribed while the replay runs is fed from then
// on (its ticks up to the clock at once, the later ones one by one, each stopping the clock), and its file is opened
// only then.
TEST(LongReplay, AQuoteSubscribedDuringTheReplayIsFedFromThenOn) {
  const int64_t day = kMarch4China;
  const std::vector<standin_kit::Tick> copper = {{Text(day, 9, 0), "20240304", 69000, 68990, 69010},
                                                 {Text(day, 10, 0), "20240304", 69010, 69000, 69020},
                                                 {Text(day, 14, 0), "20240304", 69020, 69010, 69030}};
  const std::vector<standin_kit::Tick> meal = {{Text(day, 9, 30), "20240304", 3000, 2999, 3001},
                                               {Text(day, 11, 0), "20240304", 3010, 3009, 3011},
                                               {Text(day, 13, 0), "20240304", 3020, 3019, 3021}};
  ReplayRun replay({{"SHFE.cu2405", copper}, {"DCE.m2409", meal}}, day + 8 * kHour, day + 20 * kHour,
                   {"SHFE.cu2405"});
  VxApi& api = *replay.api;
  for (int step = 0; step < 100 && NowAsEpochNano() < day + 10 * kHour; ++step) replay.Step();
  ASSERT_EQ(NowAsEpochNano(), day + 10 * kHour);
  EXPECT_EQ(hooks::TickFilesOpened(api), (std::map<std::string, int32_t>{{"SHFE.cu2405", 1}}));

  auto quotes = std::make_shared<md::SubscribeQuote>();
  quotes->symbols = {"SHFE.cu2405", "DCE.m2409"};
  api.SendCommand(quotes);
  const auto meal_price = [&api]() {
    const auto node = api.GetNodeDb()->GetNode<md::Instrument>("DCE.m2409");
    return node && node->current ? node->current->last_price : 0.0;
  };
  std::map<int64_t, double> meal_at;  // clock -> meal's price after the run at it
  for (int step = 0; step < 100 && !replay.Finished(); ++step) {
    const int64_t now = NowAsEpochNano();
    replay.Step();
    meal_at[now] = meal_price();
  }
  ASSERT_TRUE(replay.Finished());
  EXPECT_EQ(meal_at[day + 10 * kHour], 3000);  // the tick before the subscription, released at once
  EXPECT_EQ(meal_at[day + 11 * kHour], 3010);
  EXPECT_EQ(meal_at[day + 13 * kHour], 3020);
  EXPECT_EQ(hooks::TickFilesOpened(api), (std::map<std::string, int32_t>{{"SHFE.cu2405", 1}, {"DCE.m2409", 1}}));
}

}  // namespace
